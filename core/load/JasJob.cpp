#include "load/JasJob.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "model/LogModel.h"
#include "platform/LineReader.h"
#include "text/Hash.h"

namespace sondar {
namespace {

constexpr std::string_view kSystemLevel = "SYSTEM LEVEL";
constexpr std::size_t kNoStatement = static_cast<std::size_t>(-1);
constexpr std::string_view kParamMark = "Param";

std::string_view UserOf(const JasHeader& h) {
    return h.user.empty() ? kSystemLevel : h.user;
}

// Lengths first, so no text of one field can pass for part of another.
void KeyOf(const JasHeader& h, std::string& key) {
    const std::string_view user = UserOf(h);
    const std::uint32_t sizes[] = {static_cast<std::uint32_t>(h.level.size()),
                                   static_cast<std::uint32_t>(user.size())};
    key.assign(reinterpret_cast<const char*>(sizes), sizeof sizes);
    key.append(h.level).append(user).append(h.component);
}

// Settles the statement rules of the job's next line as if no statement waited
// before the job: exact from the first statement on.
void SettleLine(JasJob& job, std::size_t i, JasParamState& state, std::string& scratch) {
    JasLine& line = job.lines[i];
    JasJob::Settled& s = job.settled.emplace_back();
    if (line.shape == JasShape::Statement && job.firstStatement == kNoStatement)
        job.firstStatement = i;
    const std::string_view own = JasMessageText(line, scratch);
    EntryKind kind;
    std::string_view message;
    s.size = static_cast<std::uint32_t>(own.size());
    if (SettleJasStatement(line, own, state, kind, message)) {
        line.kind = Classification{};
        line.kind.kind = kind;
        if (message.data() == state.pendingJasSql.data() || message.data() == scratch.data()) {
            s.text = JasText::Kept;
            s.at = static_cast<std::uint32_t>(job.completed.size());
            job.completed.append(message);
        } else if (line.hasParam) {
            s.text = JasText::Trimmed;
        }
        s.size = static_cast<std::uint32_t>(message.size());
    }
}

// The message line i files, as settled.
std::string_view MessageOf(const JasJob& job, std::size_t i) {
    const JasJob::Settled& s = job.settled[i];
    switch (s.text) {
        case JasText::Trimmed:
            return job.lines[i].trimmed;
        case JasText::Kept:
            return std::string_view(job.completed).substr(s.at, s.size);
        case JasText::Own:
            break;
    }
    return job.lines[i].header.message;
}

// How far ahead of the line being stored the store's slot, and then the text
// in it, are fetched: most messages repeat one stored long before.
constexpr std::size_t kSlotAhead = 8;
constexpr std::size_t kTextAhead = 4;

// Makes the entry of line i with its message; `hashes` are the messages' hashes.
CLogDetail& StoreLine(JasJob& job, MessageStore& messages, const std::vector<std::size_t>& hashes,
                      std::size_t i) {
    const std::size_t n = hashes.size();
    if (i + kSlotAhead < n) messages.Prefetch(hashes[i + kSlotAhead]);
    if (i + kTextAhead < n) messages.PrefetchText(hashes[i + kTextAhead]);
    CLogDetail& e = job.entries.emplace_back();
    FillJasEntry(e, job.lines[i]);
    e.m_message = messages.Store(MessageOf(job, i), hashes[i]);
    return e;
}

// A statement's extra record by its header and table, for the lines of one job.
struct TableKey {
    const JasDictionary::Header* header;
    std::string_view table;
    bool operator==(const TableKey& o) const { return header == o.header && table == o.table; }
};
std::size_t TableHash(const JasDictionary::Header* header, std::string_view table) {
    return HashText(table) ^
           (reinterpret_cast<std::uintptr_t>(header) * 0x9E3779B97F4A7C15ull >> 17);
}
struct TableKeyHash {
    std::size_t operator()(const TableKey& k) const { return TableHash(k.header, k.table); }
};

void KeyOf(const JasDictionary::StatementQuery& q, std::string& key) {
    key.assign(reinterpret_cast<const char*>(&q.header), sizeof q.header).append(q.table);
}
void KeyOf(const JasDictionary::HeaderQuery& q, std::string& key) {
    KeyOf(*q.header, key);
}

// Finds every query in its shard. Those not there are made by `make`
// together, with the lock of the pools taken once, then entered; one entered
// meanwhile by another thread is the one found.
template <class Value>
const Value* FindIn(const std::unordered_map<std::string, Value>& map, const std::string& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
template <class Value>
const Value& EnterIn(std::unordered_map<std::string, Value>& map, std::string&& key,
                     Value&& value) {
    return map.try_emplace(std::move(key), std::move(value)).first->second;
}
template <class Value>
const Value* FindIn(const TextKeyTable<Value>& map, const std::string& key) {
    return map.Find(key);
}
template <class Value>
Value EnterIn(TextKeyTable<Value>& map, std::string&& key, Value&& value) {
    return map.Emplace(key, value);
}

template <class Map, class Query, class Found, class Make>
void FindAll(JasDictionary::Shard<Map>* shards, std::mutex& pools, std::vector<Query>& queries,
             Found found, Make make) {
    using Value = std::remove_cvref_t<decltype(*FindIn(shards[0].map, std::string()))>;
    std::string key;
    const std::hash<std::string> hash;
    struct Missing {
        std::size_t query;
        std::size_t shard;
        std::string key;
        Value value{};
    };
    std::vector<Missing> missing;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        KeyOf(queries[i], key);
        const std::size_t shard = hash(key) % JasDictionary::kShards;
        std::lock_guard lock(shards[shard].mutex);
        if (const Value* known = FindIn(shards[shard].map, key)) {
            queries[i].found = found(*known);
        } else {
            missing.push_back({i, shard, key});
        }
    }
    if (missing.empty()) return;
    {
        std::lock_guard lock(pools);
        for (Missing& m : missing)
            make(queries[m.query], m.value);
    }
    for (Missing& m : missing) {
        std::lock_guard lock(shards[m.shard].mutex);
        queries[m.query].found =
            found(EnterIn(shards[m.shard].map, std::move(m.key), std::move(m.value)));
    }
}

// The dictionary's header of the line's hash, asked of the dictionary only when not at hand.
const JasDictionary::Header* FindHeader(JasJob& job, JasReader& reader, const JasLine& line) {
    const std::uint64_t hash = line.headerHash;
    const auto matches = [hash](const JasReader::KnownHeader& k) {
        return k.header != nullptr && k.hash == hash;
    };
    const auto find = [&] {
        return JasReader::KnownHeader{hash, &job.dictionary->Find(line.header)};
    };
    return reader.knownHeaders.Get(hash, matches, find).header;
}

// The statements a few lines ahead of the line being stored. Lines of many
// users interleave, so each user's recent header and table records are cold
// when its next line comes: each statement's table is cut kTableAhead lines
// ahead, and its recent record, by the header its header hash holds then (a
// guess, which the line checks when it comes), fetched in steps that each
// wait for the one before: the slot, the record it names, the record's text.
class StatementsAhead {
public:
    static constexpr std::size_t kHeaderAhead = 16;
    static constexpr std::size_t kTableAhead = 8;

    StatementsAhead(const JasJob& job, const JasReader& reader) : m_job(job), m_reader(reader) {
        const std::size_t n = job.lines.size();
        for (std::size_t i = 0; i < kHeaderAhead && i < n; ++i)
            reader.knownHeaders.Prefetch(job.lines[i].headerHash);
        for (std::size_t i = 0; i < kTableAhead && i < n; ++i)
            Cut(i);
    }
    // Before line i is stored.
    void Advance(std::size_t i) {
        const std::size_t n = m_job.lines.size();
        if (i + kHeaderAhead < n)
            m_reader.knownHeaders.Prefetch(m_job.lines[i + kHeaderAhead].headerHash);
        if (i + kTableAhead < n) Cut(i + kTableAhead);
        if (i + kRecordAhead < n) {
            if (const CLogExtra* extra = Record(i + kRecordAhead)) __builtin_prefetch(extra);
        }
        if (i + kTextAhead < n) {
            const CLogExtra* extra = Record(i + kTextAhead);
            if (extra != nullptr && extra->m_sqlTable.id() != nullptr)
                __builtin_prefetch(extra->m_sqlTable.id());
        }
    }
    // Statement line i's verb and table, a piece of `message`, its stored message.
    std::uint8_t Verb(std::size_t i) const { return m_cuts[i % kRing].verb; }
    std::string_view Table(std::size_t i, std::string_view message) const {
        const Piece& p = m_cuts[i % kRing];
        return message.substr(p.at, p.size);
    }

private:
    static constexpr std::size_t kRecordAhead = 4;
    static constexpr std::size_t kTextAhead = 2;
    static constexpr std::size_t kRing = 16;  // more than kTableAhead
    struct Piece {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
        std::uint8_t verb = 0;
        std::size_t guess = 0;  // the hash of the recent record; 0 for none
    };
    void Cut(std::size_t i) {
        Piece& p = m_cuts[i % kRing];
        p = {};
        const JasLine& line = m_job.lines[i];
        if (line.kind.kind != EntryKind::SqlStatement) return;
        const std::string_view message = MessageOf(m_job, i);
        const SqlParts parts = SplitSqlStatement(message);
        p.verb = parts.verb;
        if (!parts.table.empty()) {
            p.at = static_cast<std::uint32_t>(parts.table.data() - message.data());
            p.size = static_cast<std::uint32_t>(parts.table.size());
        }
        const JasReader::KnownHeader& known = m_reader.knownHeaders.Peek(line.headerHash);
        if (known.header == nullptr || known.hash != line.headerHash) return;
        p.guess = TableHash(known.header, message.substr(p.at, p.size));
        m_reader.knownStatements.Prefetch(p.guess);
    }
    const CLogExtra* Record(std::size_t i) const {
        const Piece& p = m_cuts[i % kRing];
        return p.guess == 0 ? nullptr : m_reader.knownStatements.Peek(p.guess).extra;
    }

    const JasJob& m_job;
    const JasReader& m_reader;
    Piece m_cuts[kRing];
};

// Makes the entries with their messages and extra records. Each header of the
// job and each table of its statements is found once, the tables together;
// only lines with an event text or odd time fields are found one by one.
void StoreEntries(JasJob& job, JasReader& reader) {
    MessageStore& messages = reader.messages;
    JasDictionary& dictionary = *job.dictionary;
    const std::size_t n = job.lines.size();
    job.entries = {};
    job.entries.reserve(n);
    job.headers.assign(n, nullptr);
    std::unordered_map<TableKey, std::size_t, TableKeyHash> byTable;  // query of the key
    std::vector<JasDictionary::StatementQuery> statements;
    std::vector<std::pair<std::size_t, std::size_t>> tabled;  // line, query
    struct Special {
        std::size_t line;
        std::string_view table;  // of a statement
        bool usual;              // of a known header, its time and date held by the entry
    };
    std::vector<Special> special;
    // Most lines repeat the header of a line just before them.
    const JasDictionary::Header* last = nullptr;
    std::uint64_t lastHash = 0;
    std::vector<std::size_t>& hashes = job.hashes;
    hashes.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        hashes[i] = MessageStore::HashOf(MessageOf(job, i));
    for (std::size_t i = 0; i < kSlotAhead && i < n; ++i)
        messages.Prefetch(hashes[i]);
    StatementsAhead ahead(job, reader);
    for (std::size_t i = 0; i < n; ++i) {
        const JasLine& line = job.lines[i];
        ahead.Advance(i);
        CLogDetail& e = StoreLine(job, messages, hashes, i);
        if (last == nullptr || line.headerHash != lastHash) {
            last = FindHeader(job, reader, line);
            lastHash = line.headerHash;
        }
        // Two headers of one hash: the line's own is found below.
        job.headers[i] = SameHeader(*last, line.header) ? last : nullptr;
        std::string_view table;
        if (e.m_kind == EntryKind::SqlStatement) {
            e.m_sqlVerb = ahead.Verb(i);
            table = ahead.Table(i, e.m_message.view());
        }
        const JasHeader& h = line.header;
        const bool usual = job.headers[i] != nullptr &&
                           TimeFieldsFit(h.hour, h.minute, h.second, line.microsecond) &&
                           DateFits(h.month, h.day);
        const std::string_view eventText = line.kind.eventText;
        if (usual && eventText.empty() && table.empty()) {
            e.m_extra = last->plain;
        } else if (usual && eventText.empty()) {
            const JasReader::KnownStatement& known =
                reader.knownStatements.Peek(TableHash(last, table));
            if (known.header == last && known.extra->m_sqlTable.view() == table) {
                e.m_extra = known.extra;
            } else {
                auto [it, added] = byTable.try_emplace({last, table}, statements.size());
                if (added) statements.push_back({last, table});
                tabled.emplace_back(i, it->second);
            }
        } else if (const JasReader::KnownStatement& known =
                       reader.knownEvents.Peek(TableHash(last, eventText));
                   usual && known.header == last && known.extra->m_eventText.view() == eventText &&
                   known.extra->m_sqlTable.view() == table) {
            e.m_extra = known.extra;
        } else {
            special.push_back({i, table, usual});
        }
    }
    if (!statements.empty()) dictionary.Find(statements);
    for (const JasDictionary::StatementQuery& q : statements)
        reader.knownStatements.Put(TableHash(q.header, q.table), {q.header, q.found});
    for (const auto& [i, q] : tabled)
        job.entries[i].m_extra = statements[q].found;
    for (const Special& x : special) {
        const JasLine& line = job.lines[x.line];
        const JasDictionary::Header*& header = job.headers[x.line];
        if (header == nullptr) header = &dictionary.Find(line.header);
        const CLogExtra* extra = dictionary.Extra(*header, line, line.kind.eventText, x.table);
        job.entries[x.line].m_extra = extra;
        if (x.usual)
            reader.knownEvents.Put(TableHash(header, line.kind.eventText), {header, extra});
    }
}

}  // namespace

const JasDictionary::Header& JasDictionary::Find(const JasHeader& header) {
    std::vector<HeaderQuery> one{{&header}};
    Find(one);
    return *one[0].found;
}

void JasDictionary::Find(std::vector<HeaderQuery>& queries) {
    FindAll(
        m_headers, m_pools, queries, [](const Header& h) { return &h; },
        [this](const HeaderQuery& q, Header& h) {
            InternJasHeader(m_model, *q.header, h.extra, h.plain);
        });
}

void JasDictionary::Find(std::vector<StatementQuery>& queries) {
    static const JasLine kUsualTime;
    FindAll(
        m_statements, m_pools, queries, [](const CLogExtra* x) { return x; },
        [this](const StatementQuery& q, const CLogExtra*& x) {
            x = JasLineExtra(m_model, q.header->extra, kUsualTime, {}, q.table);
        });
}

const CLogExtra* JasDictionary::Extra(const Header& header, const JasLine& line,
                                      std::string_view eventText, std::string_view sqlTable) {
    std::lock_guard lock(m_pools);
    return JasLineExtra(m_model, header.extra, line, eventText, sqlTable);
}

void JasDictionary::Adopt(TextArena& texts) {
    std::lock_guard lock(m_pools);
    m_model.Texts().Adopt(texts);
}

namespace {

// Levels, users and components are a few bytes long: compared by a plain
// loop, not a call of memcmp for each.
bool SameShortText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    constexpr std::size_t kShort = 16;
    if (a.size() > kShort) return a == b;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace

bool SameHeader(const JasDictionary::Header& header, const JasHeader& line) {
    return SameShortText(header.extra.m_jasLevel.view(), line.level) &&
           SameShortText(header.extra.m_jasUser.view(), UserOf(line)) &&
           SameShortText(header.extra.m_jasComponent.view(), line.component);
}

void ReadJasJob(JasJob& job, JasReader& reader) {
    try {
        // The job is cut into lines in one pass, which also notes whether it
        // holds a zero byte (which ends a line's text) and where "Param"
        // stands: only a line one starts in can be a "Param" line.
        const std::string_view all(job.bytes.data(), job.bytes.size());
        job.cuts.clear();
        job.paramMarks.clear();
        const bool anyZero = CutLogLines(all, job.cuts, kParamMark, 0, job.paramMarks);
        MarksInLines params(all, job.paramMarks);
        job.settled.clear();
        job.completed.clear();
        job.firstStatement = kNoStatement;
        JasParamState state;
        std::string scratch;
        // Each line is settled as it is read, while it is at hand. The lines of
        // the job's last run are read into again rather than made anew.
        std::size_t count = 0;
        for (const std::string_view raw : job.cuts) {
            const bool mayHaveParam = params.StartsIn(raw);
            if (count == job.lines.size()) job.lines.emplace_back();
            if (ReadJasLineText(anyZero ? LineText(raw) : raw, job.lines[count], mayHaveParam)) {
                SettleLine(job, count, state, scratch);
                ++count;
            }
        }
        job.lines.resize(count);
        job.stateAfter = std::move(state);
        if (job.firstStatement == kNoStatement) job.firstStatement = job.lines.size();
        StoreEntries(job, reader);
    } catch (...) {
        job.error = std::current_exception();
    }
}

}  // namespace sondar
