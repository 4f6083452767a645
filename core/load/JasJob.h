#pragma once
// The unit of work of a threaded JAS load: a run of whole raw lines, read on a
// worker thread into finished entries as far as the lines of the run decide
// them. Only the lines before the run's first statement depend on a statement
// of an earlier run still waiting for its "Param" lines; filing settles those.

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/LogDetail.h"
#include "base/RecentCache.h"
#include "base/TextKeyTable.h"
#include "base/TextStore.h"
#include "load/LineJob.h"
#include "load/MessageStore.h"
#include "model/EntryList.h"
#include "parse/JasLine.h"
#include "parse/JasParser.h"

namespace sondar {

class CJASUser;
class CLogModel;

// The model's pools, shared by the reading threads of one JAS load: the
// interned header of each level, user and component, and the extra record of
// each header and statement table. Any thread may call it. What is known is
// found in one of many shards, each with a lock of its own; only what is new
// takes the lock of the model's pools too.
class JasDictionary {
public:
    struct Header {
        CLogExtra extra;                   // level, user ("SYSTEM LEVEL" for none) and component
        const CLogExtra* plain = nullptr;  // of a line that carries nothing else
        mutable CJASUser* user = nullptr;  // set by the filing thread alone, in file order
    };

    explicit JasDictionary(CLogModel& model) : m_model(model) {}

    struct HeaderQuery {
        const JasHeader* header;
        const Header* found = nullptr;
    };
    // The extra record of a statement with this header and table, and time
    // fields the time of day gives back.
    struct StatementQuery {
        const Header* header;
        std::string_view table;
        const CLogExtra* found = nullptr;
    };
    void Find(std::vector<HeaderQuery>& queries);
    const Header& Find(const JasHeader& header);
    void Find(std::vector<StatementQuery>& queries);
    // The extra record of a line with this header and these texts.
    const CLogExtra* Extra(const Header& header, const JasLine& line, std::string_view eventText,
                           std::string_view sqlTable);
    // Takes over the blocks of `texts` into the model's texts.
    void Adopt(TextArena& texts);

    template <class Map>
    struct Shard {
        std::mutex mutex;
        Map map;
    };
    static constexpr std::size_t kShards = 64;

private:
    CLogModel& m_model;
    std::mutex m_pools;  // the model's texts, text pool and extra pool
    // By a key of the three texts; the headers keep their addresses.
    Shard<std::unordered_map<std::string, Header>> m_headers[kShards];
    Shard<TextKeyTable<const CLogExtra*>> m_statements[kShards];  // by header and table
};

// True when the line's level, user and component are the header's.
bool SameHeader(const JasDictionary::Header& header, const JasHeader& line);

// Where the filed message of a line comes from.
enum class JasText : std::uint8_t {
    Own,      // the header's message
    Trimmed,  // the "Param" line without its trailing spaces and commas
    Kept,     // a numbered or completed statement, in `completed`
};

struct JasJob {
    JasDictionary* dictionary = nullptr;
    ByteBuffer bytes;  // filled by the line chunker
    std::uint64_t endOffset = 0;
    std::vector<JasLine> lines;  // views into `bytes`
    EntryVector entries;
    std::vector<const JasDictionary::Header*> headers;  // of each entry
    // Lines up to `firstStatement` were read as if no statement waited; the
    // statement state after the last line, when the job has a statement.
    std::size_t firstStatement = 0;
    JasParamState stateAfter;
    std::exception_ptr error;
    bool done = false;

    CLogDetail* first = nullptr;  // the entries, once the model owns them: set by filing

    // Scratch of the reading thread.
    struct Settled {
        JasText text = JasText::Own;
        std::uint32_t at = 0;  // Kept: in `completed`
        std::uint32_t size = 0;
    };
    std::vector<Settled> settled;
    std::string completed;
    std::vector<std::size_t> hashes;      // of each line's message
    std::vector<std::string_view> cuts;   // the raw lines of `bytes`
    std::vector<std::size_t> paramMarks;  // where "Param" starts in `bytes`
};

// What one reading thread keeps from job to job: the messages it stored, and
// the headers and records of the dictionary it found lately, since headers and
// statement tables repeat through a log. Kept by the thread, not by the jobs,
// which pass from thread to thread, so the tables stay in the thread's own cache.
struct JasReader {
    MessageStore messages;
    struct KnownHeader {
        std::uint64_t hash = 0;
        const JasDictionary::Header* header = nullptr;
    };
    struct KnownStatement {
        const JasDictionary::Header* header = nullptr;
        const CLogExtra* extra = nullptr;
    };
    RecentCache<KnownHeader, 16384> knownHeaders;        // by the header's hash
    RecentCache<KnownStatement, 65536> knownStatements;  // by header and table
    RecentCache<KnownStatement, 4096> knownEvents;       // by header and event text
};

// Reads the job's lines into entries, their messages stored by the reading
// thread's store, which shares each with an equal message stored lately.
void ReadJasJob(JasJob& job, JasReader& reader);

}  // namespace sondar
