/*
 * Sorts kernel log messages into entry kinds and takes the verb and table out of SQL statements.
 * ClassifyKernelMessage tries the rules on the first word, then looks through the whole text for
 * error codes, cache words and end markers. To spare those searches, one pass builds a 64-bit set
 * of the byte classes in the message, and a phrase is looked for once the set shows it could be
 * there. ParseSqlStatement stores what SplitSqlStatement finds in an entry already classified as a
 * statement. No state is kept between messages.
 */
#include "parse/KernelClassifier.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "model/LogModel.h"
#include "text/Search.h"

namespace sondar {
namespace {

using namespace std::string_view_literals;

constexpr std::array kOleDbVerbs = {"SELECT"sv, "UPDATE"sv, "INSERT"sv, "DELETE"sv,
                                    "ALTER"sv,  "DROP"sv,   "CREATE"sv};

// Every JDB and CAC message code that marks an error line; all lead to the same kind.
constexpr std::array kErrorCodes = {"CAC0001111"sv, "CAC0001025"sv, "CAC0001036"sv, "JDB3100001"sv,
                                    "JDB3100060"sv, "JDB3100076"sv, "JDB3100080"sv, "JDB3300020"sv,
                                    "JDB3400009"sv, "JDB3500011"sv, "JDB3600011"sv, "JDB3700001"sv,
                                    "JDB4100005"sv, "JDB4100006"sv, "JDB9900401"sv, "JDB9901232"sv};

// A code at some occurrence of `prefix` (three bytes or more).
bool ContainsCodeAt(std::string_view msg, std::string_view prefix) {
    const char* const begin = msg.data();
    const char* const end = begin + msg.size();
    // The bound leaves room for a whole prefix, so memchr gets a length above zero and the scan
    // stops where no code could fit.
    for (const char* p = begin; end - p >= static_cast<std::ptrdiff_t>(prefix.size());) {
        p = static_cast<const char*>(std::memchr(p, prefix[0], static_cast<std::size_t>(end - p)));
        if (p == nullptr) return false;
        // Every code goes on with digits after its first three bytes: most hits
        // ("JDB_InitUser") end at the fourth, with no compare of the prefix.
        const std::string_view candidate(p, std::min<std::size_t>(10, end - p));
        if (candidate.size() > 3 && candidate[3] >= '0' && candidate[3] <= '9' &&
            candidate.starts_with(prefix)) {
            // The candidate is cut to ten bytes, the length of each listed code, so "JDB3100001:
            // failed" matches on "JDB3100001". A code of another length would need a different
            // cut.
            for (auto code : kErrorCodes) {
                if (candidate == code) return true;
            }
        }
        ++p;
    }
    return false;
}

// Which of 64 byte classes (a byte's low six bits) a text holds. A needle
// with a class the message lacks cannot stand in it, so one pass over the
// message spares most of the searches below.
constexpr std::uint64_t ClassOf(char c) {
    return std::uint64_t{1} << (static_cast<unsigned char>(c) & 63);
}
constexpr std::uint64_t ClassesOf(std::string_view s) {
    // Four bytes at a time into four sets, so that the bytes do not wait on
    // one another.
    std::uint64_t bits[4] = {};
    std::size_t i = 0;
    for (; i + 4 <= s.size(); i += 4) {
        bits[0] |= ClassOf(s[i]);
        bits[1] |= ClassOf(s[i + 1]);
        bits[2] |= ClassOf(s[i + 2]);
        bits[3] |= ClassOf(s[i + 3]);
    }
    // The one to three bytes left over go into the first set; the order does not matter, as all
    // four are joined.
    for (; i < s.size(); ++i)
        bits[0] |= ClassOf(s[i]);
    return bits[0] | bits[1] | bits[2] | bits[3];
}

class MessageClasses {
public:
    explicit MessageClasses(std::string_view message) : m_bits(ClassesOf(message)) {}
    // Every class of the needle must be present. True means "perhaps", as different bytes can
    // share a class; false is certain.
    bool MayHold(std::uint64_t needle) const { return (m_bits & needle) == needle; }

private:
    std::uint64_t m_bits;
};

// 'J', 'D' and 'B' have the low six bits 10, 4 and 2, so this set is 0x414. A line feed also falls
// in class 10, one way a text without a "J" can still pass.
constexpr std::uint64_t kJdb = ClassesOf("JDB");
constexpr std::uint64_t kCac = ClassesOf("CAC0001");
constexpr std::uint64_t kCacheWords[] = {ClassesOf("jdeCache"), ClassesOf("hCache:"),
                                         ClassesOf("hCursor:"), ClassesOf("Found existing cache")};
constexpr std::uint64_t kSqlEnd = ClassesOf("Exiting DBPerformRequest");
constexpr std::uint64_t kUbe = ClassesOf("--UBE--");

bool MayBeCacheMessage(const MessageClasses& classes) {
    // One possible word is enough. A message that rules out all four is not given to
    // IsCacheMessage, so this list must cover what that function accepts.
    for (const std::uint64_t word : kCacheWords) {
        if (classes.MayHold(word)) return true;
    }
    return false;
}

// The codes all begin "CAC0001" or "JDB": look only where those stand.
bool ContainsErrorCode(std::string_view msg, const MessageClasses& classes) {
    return (classes.MayHold(kJdb) && ContainsCodeAt(msg, "JDB")) ||
           (classes.MayHold(kCac) && ContainsCodeAt(msg, "CAC0001"));
}

}  // namespace

Classification ClassifyEventRule(std::string_view message) {
    Classification r;
    // For "RT: >>>Beginning ER:\tButton Clicked\tForm:P01012\t" the text between the first space
    // and the tab is the phrase, the next field is the event and the form is "P01012", giving
    // "Form: P01012 - Button Clicked".
    const auto space = message.find(' ');
    if (space == std::string_view::npos) return r;
    const auto tab = message.find('\t', space + 1);
    const std::string_view s = tab == std::string_view::npos
                                   ? std::string_view{}
                                   : message.substr(space + 1, tab - space - 1);
    // The two spaces before "ER:" are part of the phrase; the comparison is exact.
    if (s == "<<<Finished  ER:") {
        r.kind = EntryKind::ErEventEnd;
        return r;
    }
    if (s != ">>>Beginning ER:") return r;
    r.kind = EntryKind::ErEventBegin;
    const auto second = message.find('\t', tab + 1);
    const std::string_view event = second == std::string_view::npos
                                       ? std::string_view{}
                                       : message.substr(tab + 1, second - tab - 1);
    std::string_view form;
    const auto at = message.find("Form:");
    if (at != std::string_view::npos && at >= 1) {
        const auto start = at + 5;
        const auto end = message.find('\t', start);
        // A form name without a closing tab is not taken, and the event then stands alone.
        if (end != std::string_view::npos) form = message.substr(start, end - start);
    }
    // False for an empty form and for a single space, so neither leaves an empty "Form: " label.
    if (form > " "sv) {
        // The 9 is "Form: " and " - " together.
        r.eventText.reserve(form.size() + event.size() + 9);
        r.eventText.append("Form: ").append(form).append(" - ").append(event);
    } else {
        r.eventText = event;
    }
    return r;
}

Classification ClassifyKernelMessage(std::string_view msg) {
    Classification r;
    const std::string_view f = FirstWord(msg);
    if (!f.empty()) {
        if (IsSqlVerb(f)) {
            r.kind = EntryKind::SqlStatement;
            return r;
        }
        if (f == "[JDBOLEDB]") {
            // Takes a verb anywhere after the tag; with none, the message keeps the default kind
            // and no later rule is tried.
            const std::string_view rest = msg.substr(f.size());
            for (auto v : kOleDbVerbs) {
                if (Contains(rest, v)) {
                    r.kind = EntryKind::SqlStatement;
                    break;
                }
            }
            return r;
        }
        if (f == "Calling") {
            if (msg != "Calling legacy API" && msg != "Calling sqlplus.exe") {
                r.kind = EntryKind::BsfnCall;
            }
            return r;
        }
        if (ClassifyByFirstWord(f, msg, r)) return r;
        if (f == "RT:") return ClassifyEventRule(msg);
    }
    // Built after the first-word rules, so a message they settle is spared the pass.
    const MessageClasses classes(msg);
    // The order of these tests is the precedence: a message with an error code and a cache word is
    // an ErrorCode. A message that begins with "JDB" counts as an error even without a listed
    // code.
    if (ContainsErrorCode(msg, classes) || msg.starts_with("JDB")) {
        r.kind = EntryKind::ErrorCode;
    } else if (MayBeCacheMessage(classes) && IsCacheMessage(msg)) {
        r.kind = EntryKind::CacheOperation;
    } else if (classes.MayHold(kSqlEnd) && Contains(msg, "Exiting DBPerformRequest", 8)) {
        r.kind = EntryKind::SqlEnd;
    } else if (classes.MayHold(kUbe) && Contains(msg, "--UBE--", 2)) {
        r.kind = EntryKind::UbeLine;
    } else if (f == "[SONDAR") {
        r.kind = EntryKind::MarkerMessage;
    }
    return r;
}

SqlParts SplitSqlStatement(std::string_view msg) {
    SqlParts parts;
    const std::string_view f = FirstWord(msg);
    std::string_view keyword;
    if (f == "SELECT") {
        parts.verb = 1;
        keyword = "FROM";
    } else if (f == "UPDATE") {
        parts.verb = 2;
        keyword = "UPDATE";
    } else if (f == "INSERT") {
        parts.verb = 3;
        keyword = "INTO";
    } else if (f == "DELETE") {
        parts.verb = 4;
        keyword = "FROM";
    } else {
        // Another first word, such as "CREATE", gives no table.
        return parts;
    }
    // The table part starts one character after the keyword; a missing keyword
    // counts as found at -1, as the statement reader always did.
    const auto at = msg.find(keyword);
    const std::size_t start =
        at == std::string_view::npos ? keyword.size() : at + keyword.size() + 1;
    std::string_view rest = start < msg.size() ? msg.substr(start) : std::string_view{};
    const auto first = rest.find_first_not_of(' ');
    rest = first == std::string_view::npos ? std::string_view{} : rest.substr(first);
    // When nothing but blanks is left, find_last_not_of gives npos, which wraps to 0 on adding 1
    // and yields an empty text.
    rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
    std::string_view table = rest.substr(0, rest.find(' '));
    // A select with aliases may name several tables, so all up to "WHERE" is kept: "F0101 T0,F0116
    // T1 WHERE ..." has it at 18 and gives the first 17 characters, without the blank. With no
    // "WHERE" the first word stands.
    if (parts.verb == 1 && Contains(rest, "T0")) {
        const auto where = rest.find("WHERE");
        if (where != std::string_view::npos) table = rest.substr(0, where == 0 ? 0 : where - 1);
    }
    // Cuts a column list written against the name: "F0101(ABAN8)" becomes "F0101". Without a
    // bracket the name stays whole.
    if (parts.verb == 3) table = table.substr(0, table.find('('));
    parts.table = table;
    return parts;
}

void ParseSqlStatement(CLogModel& model, CLogDetail* entry) {
    // The kind must be set beforehand; a null entry or another kind is left untouched.
    if (entry == nullptr || entry->m_kind != EntryKind::SqlStatement) return;
    const SqlParts parts = SplitSqlStatement(entry->m_message.view());
    entry->m_sqlVerb = parts.verb;
    // A copy, as the interned record may serve other entries as well.
    CLogExtra extra = entry->Extra();
    extra.m_sqlTable = model.Pool().Intern(parts.table);
    entry->m_extra = model.Extras().Intern(extra);
}

}  // namespace sondar
