/*
 * Turns the words of the command line into a ParseResult, which carries either the filled options
 * or the text of an error. The first argument picks the command, the loop in Run() then sorts the
 * rest into options and operands, and TakeOperands() hands out the operands once their number
 * fits. The command has to be known first because ParseOption() accepts several options for
 * certain commands only. Parsing stops at the first mistake, and nothing is printed or opened
 * here.
 */
#include "CliOptions.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace sondar::cli {
namespace {

constexpr const char* kUsage =
    "Usage: sondar-cli {dump | report | find TEXT | trace} [OPTIONS] FILE\n"
    "       sondar-cli compare [OPTIONS] FILE_A FILE_B\n"
    "       sondar-cli --list ARCHIVE\n";

// Kept by hand beside ParseOption(): a new option or a changed default has to be entered here too.
// The defaults quoted, 1.0 seconds and 10 rows, are the initial values of threshold and top in
// CliOptions.
constexpr const char* kHelp =
    "Usage: sondar-cli dump [--threshold S] [--no-cache-analysis] [--pid PID] FILE\n"
    "       sondar-cli report [--threshold S] [--no-cache-analysis] [--pid PID]\n"
    "                         [--top N | --all] [--quiet] FILE\n"
    "       sondar-cli find [--threshold S] [--no-cache-analysis] [--pid PID] TEXT FILE\n"
    "       sondar-cli trace [--threshold S] [--no-cache-analysis] [--pid PID] FILE\n"
    "       sondar-cli compare [--pid-a PID] [--pid-b PID] [--json] [--top N | --all]\n"
    "                          [--threshold S] [--no-cache-analysis] FILE_A FILE_B\n"
    "       sondar-cli --list ARCHIVE\n"
    "       sondar-cli --help | --version\n"
    "\n"
    "sondar-cli reads a JDE kernel debug log or JAS log and shows its model.\n"
    "A FILE may be compressed (gzip, bzip2, xz, zstd, lz4, lzip, compress) or an\n"
    "archive (zip, tar, 7-Zip, rar), told by its content: ARCHIVE::ENTRY names\n"
    "one entry of an archive that holds several.\n"
    "\n"
    "Commands:\n"
    "  dump FILE        write the whole model as one JSON object\n"
    "  report FILE      a readable report: processes and threads (or JAS users),\n"
    "                   business functions, SQL tables, long tasks, errors,\n"
    "                   caches and timing gaps\n"
    "  find TEXT FILE   the entries that are not plain whose message contains TEXT,\n"
    "                   ignoring case, in file order\n"
    "  trace FILE       the log as a timeline (Trace Event Format JSON) for trace\n"
    "                   viewers: calls, SQL statements and event rules as nested\n"
    "                   spans per thread (or JAS user), errors and warnings as marks\n"
    "  compare A B      what changed from log A to log B: business functions, SQL\n"
    "                   tables and error types side by side, largest increase first\n"
    "  --list ARCHIVE   the entries of a compressed file or archive, with the bytes\n"
    "                   each unpacks to, logs first\n"
    "\n"
    "Options:\n"
    "  --threshold S         long-running threshold in seconds (default 1.0): longer\n"
    "                        calls, statements and gaps are long\n"
    "  --no-cache-analysis   do not analyse jdeCache lines\n"
    "  --pid PID             keep only the kernel lines of this process\n"
    "  --top N               report, compare: rows per section (default 10)\n"
    "  --all                 report, compare: every row of every section\n"
    "  --quiet               report: load, then print one summary line (entries,\n"
    "                        processes or users, seconds, MB/s)\n"
    "  --pid-a PID           compare: only this process of log A (default: the\n"
    "                        whole log; 0 is the kernel's own process)\n"
    "  --pid-b PID           compare: only this process of log B (default: the\n"
    "                        whole log)\n"
    "  --json                compare: one JSON object instead of text tables\n"
    "  -h, --help            this text\n"
    "  --version             the program's version\n"
    "  --                    ends the options (for a TEXT that begins with -)\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be loaded, 2 bad usage.\n"
    "compare exits with 1 too when the logs cannot be compared.\n";

// The whole string has to be a finite number, 0 or more. from_chars stops at the first character
// it cannot use, so the test of end turns away "1.5s"; isfinite turns away "inf" and "nan", which
// from_chars reads as numbers. An empty string fails with an error code.
bool ParseThreshold(std::string_view s, float& out) {
    float v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) || v < 0) {
        return false;
    }
    // Written only on success, so a bad value leaves the caller's default in place.
    out = v;
    return true;
}

// Reads decimal digits only: a sign or a leading space is refused, and a number too large for T is
// an error and does not wrap, so 4294967296 fails for a 32-bit T. 0 passes here; callers that
// cannot take it test for it themselves.
template <class T>
bool ParseUnsigned(std::string_view s, T& out) {
    T v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
    out = v;
    return true;
}

// The command as the user types it, for error messages. There is no default label, so a compiler
// can warn when a new command is not handled.
std::string_view CommandName(Command c) {
    switch (c) {
        case Command::Dump:
            return "dump";
        case Command::Report:
            return "report";
        case Command::Find:
            return "find";
        case Command::Trace:
            return "trace";
        case Command::Compare:
            return "compare";
        case Command::List:
            return "--list";
        case Command::Help:
        case Command::Version:
            break;
    }
    return "help";
}

// Holds the state of one parse. Run() is meant to be called once, since it adds to m_result and
// does not reset it. m_args only views the argv strings, which must outlive the parser, while the
// result owns copies of what it keeps.
class Parser {
public:
    Parser(int argc, const char* const* argv) : m_args(argv + 1, argv + argc) {}

    ParseResult Run() {
        if (m_args.empty()) return Fail("no command given");
        const std::string_view first = m_args[0];
        if (first == "-h" || first == "--help") return Done();
        if (first == "--version") return Version();
        if (first == "dump") {
            m_result.options.command = Command::Dump;
        } else if (first == "report") {
            m_result.options.command = Command::Report;
        } else if (first == "find") {
            m_result.options.command = Command::Find;
        } else if (first == "trace") {
            m_result.options.command = Command::Trace;
        } else if (first == "compare") {
            m_result.options.command = Command::Compare;
        } else if (first == "--list") {
            m_result.options.command = Command::List;
        } else if (first.starts_with("-")) {
            return Fail("a command must come first: dump, report, find, trace or compare");
        } else {
            return Fail("unknown command '" + std::string(first) + "'");
        }
        std::vector<std::string> operands;
        bool optionsEnded = false;
        // Starts after the command. The index is a member because Value() moves it on when an
        // option takes the next word.
        for (m_i = 1; m_i < m_args.size(); ++m_i) {
            const std::string_view arg = m_args[m_i];
            // A lone - is an operand, and so is each word after --: "find -- -x log" searches for
            // the TEXT -x.
            if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
                operands.emplace_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (!ParseOption(arg)) {
                return m_result;
            }
            // Help or version among the options ends the parse at once, before the operands are
            // counted, so "dump --help" is good without a FILE. A mistake further left has already
            // been returned.
            if (m_result.options.command == Command::Help ||
                m_result.options.command == Command::Version)
                return Done();
        }
        return TakeOperands(operands);
    }

private:
    // False when the option is bad; m_result.error then says why.
    bool ParseOption(std::string_view arg) {
        CliOptions& o = m_result.options;
        std::string_view name = arg;
        std::string_view inlineValue;
        bool hasInline = false;
        // Splits --name=value at the first =, so --threshold=2.5 gives the name --threshold and
        // the value 2.5, and a later = stays in the value. A word with a single dash is not split.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
            hasInline = true;
        }
        // An option tied to a command is tested together with it and otherwise falls through to
        // the unknown option error, as --top does under dump. Flags such as --json also demand
        // that no value is attached, so --json=1 is unknown too.
        const bool report = o.command == Command::Report;
        const bool compare = o.command == Command::Compare;
        if (name == "-h" || name == "--help") {
            o.command = Command::Help;
        } else if (name == "--version" && !hasInline) {
            o.command = Command::Version;
        } else if (name == "--no-cache-analysis" && !hasInline) {
            o.cacheAnalysis = false;
        } else if (name == "--threshold") {
            std::string_view v;
            if (!Value(name, hasInline, inlineValue, v)) return false;
            if (!ParseThreshold(v, o.threshold)) {
                return Error("--threshold needs a number of seconds, 0 or more, not '" +
                             std::string(v) + "'");
            }
        } else if (compare && (name == "--pid-a" || name == "--pid-b")) {
            std::string_view v;
            if (!Value(name, hasInline, inlineValue, v)) return false;
            // Read into a local first, so that the optional stays empty unless a good number was
            // given. 0 is allowed here, where it names a process and not the whole log.
            std::uint32_t pid = 0;
            if (!ParseUnsigned(v, pid)) {
                return Error(std::string(name) + " needs a process id from 0 to 4294967295, not '" +
                             std::string(v) + "'");
            }
            (name == "--pid-a" ? o.pidA : o.pidB) = pid;
        } else if (compare && name == "--json" && !hasInline) {
            o.json = true;
        } else if (name == "--pid" && !compare) {
            std::string_view v;
            if (!Value(name, hasInline, inlineValue, v)) return false;
            // 0 parses but is refused, since a pid of 0 in the options stands for every process.
            if (!ParseUnsigned(v, o.pid) || o.pid == 0) {
                return Error("--pid needs a process id from 1 to 4294967295, not '" +
                             std::string(v) + "'");
            }
        } else if ((report || compare) && name == "--top") {
            std::string_view v;
            if (!Value(name, hasInline, inlineValue, v)) return false;
            if (!ParseUnsigned(v, o.top) || o.top == 0) {
                return Error("--top needs a number of rows, 1 or more, not '" + std::string(v) +
                             "'");
            }
        } else if ((report || compare) && name == "--all" && !hasInline) {
            o.all = true;
        } else if (report && name == "--quiet" && !hasInline) {
            o.quiet = true;
        } else {
            return Error("unknown option '" + std::string(arg) + "' for " +
                         std::string(CommandName(o.command)));
        }
        return true;
    }

    // Gives the text after the = or, without one, the next word, and moves m_i onto that word so
    // that the loop does not take it for an operand. The next word is taken whatever it begins
    // with: "--top --all" reports --all as a bad number. An empty value, as in "--top=", counts as
    // given and is left to the number parsers to refuse.
    bool Value(std::string_view name, bool hasInline, std::string_view inlineValue,
               std::string_view& value) {
        if (hasInline) {
            value = inlineValue;
            return true;
        }
        if (m_i + 1 >= m_args.size()) return Error(std::string(name) + " needs a value");
        value = m_args[++m_i];
        return true;
    }

    // Counts the operands before moving any of them out, so that the error text can still quote
    // them.
    ParseResult TakeOperands(std::vector<std::string>& operands) {
        CliOptions& o = m_result.options;
        const bool two = o.command == Command::Find || o.command == Command::Compare;
        const std::size_t wanted = two ? 2 : 1;
        if (operands.size() < wanted) {
            if (o.command == Command::Compare) return Fail("compare needs two FILEs, A and B");
            return Fail(o.command == Command::Find ? "find needs a TEXT and a FILE"
                                                   : "no FILE given");
        }
        // Quotes the first operand beyond those wanted: "dump a b c" names b.
        if (operands.size() > wanted) return Fail("too many operands: '" + operands[wanted] + "'");
        if (o.command == Command::Find) o.text = std::move(operands[0]);
        if (o.command == Command::Compare) {
            o.file = std::move(operands[0]);
            o.fileB = std::move(operands[1]);
            return Done();
        }
        // The second operand for find, after its TEXT, and the only one for the other commands
        // that get here.
        o.file = std::move(operands.back());
        return Done();
    }

    // Returns false so that an option can store its reason and fail in one return statement.
    bool Error(std::string message) {
        m_result.error = std::move(message);
        return false;
    }
    // Options read before the mistake stay in the result, so a caller has to look at error before
    // using them.
    ParseResult Fail(std::string message) {
        m_result.error = std::move(message);
        return m_result;
    }
    ParseResult Done() { return m_result; }
    ParseResult Version() {
        m_result.options.command = Command::Version;
        return m_result;
    }

    std::vector<std::string_view> m_args;
    std::size_t m_i = 0;
    ParseResult m_result;
};

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
    return Parser(argc, argv).Run();
}

const char* UsageText() {
    return kUsage;
}
const char* HelpText() {
    return kHelp;
}

}  // namespace sondar::cli
