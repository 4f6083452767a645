/*
 * Turns argv into SimOptions and composes the help text. ParseOptions walks the arguments once,
 * takes flags alone and other options with the argument after them, and stops at the first error;
 * numeric values pass through Number, which checks form and range together. HelpText appends a
 * section for each cache layout to a fixed text, so the caches it lists follow the layout table.
 */
#include "SimOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CacheLayouts.h"

namespace sondar::jdesim {
namespace {

// Accepts plain decimal digits within low..high, both included. `value` may be written even when
// the result is false, so callers must go by the result.
bool Number(const char* text, std::uint64_t low, std::uint64_t high, std::uint64_t& value) {
    // strtoull itself would skip blanks and take a sign, turning "-1" into the largest value.
    if (text == nullptr || *text < '0' || *text > '9') return false;
    // strtoull reports overflow through errno and never clears it, so an old error would reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    // The end check refuses trailing text such as "12x".
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

}  // namespace

// Options start from their defaults and a repeated one overrides the earlier value. On false `o`
// may be partly filled and must not be used.
bool ParseOptions(int argc, char** argv, SimOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            o.help = true;
            // Parsing goes on, so a bad option after --help is still an error.
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        // All options from here on need a value, so an unknown word in last place also ends up
        // here, hence the double wording.
        if (i + 1 >= argc) {
            error = arg + ": unknown option or missing value (see --help)";
            return false;
        }
        const char* value = argv[++i];
        std::uint64_t n = 0;
        bool ok = true;
        if (arg == "--log") {
            o.logPath = value;
            ok = !o.logPath.empty();
        } else if (arg == "--tracing") {
            ok = std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0;
            o.tracing = std::strcmp(value, "on") == 0;
        } else if (arg == "--user") {
            o.user = value;
        } else if (arg == "--env") {
            o.environment = value;
        } else if (arg == "--threads") {
            ok = Number(value, 1, 64, n);
            // The narrowing cannot lose anything that counts: above 64 `ok` is already false and
            // the call fails below.
            o.threads = static_cast<int>(n);
        } else if (arg == "--rate") {
            ok = Number(value, 1, 1000000, n);
            o.rate = static_cast<int>(n);
        } else if (arg == "--seed") {
            ok = Number(value, 0, UINT64_MAX, o.seed);
            // Tells "--seed 0" from no seed at all, for which main takes the process id.
            o.seedGiven = true;
        } else if (arg == "--name") {
            o.name = value;
            ok = !o.name.empty();
        } else if (arg == "--big-cache") {
            ok = Number(value, 0, 100000, o.bigCache);
        } else {
            error = arg + ": unknown option (see --help)";
            return false;
        }
        // One check for every branch: each only sets `ok`, and the message names both option and
        // value.
        if (!ok) {
            error = arg + " " + value + ": bad value (see --help)";
            return false;
        }
    }
    return true;
}

std::string HelpText() {
    std::string text =
        "Usage: jde-sim [OPTION]...\n"
        "       jde-sim --help | --version\n"
        "\n"
        "Behaves like a JDE client program: writes a kernel debug log while tracing is\n"
        "on and answers the process agent (libE1Agent.so) on its endpoint\n"
        "$XDG_RUNTIME_DIR/sondar-agent/<pid>.sock (else ~/.cache/sondar-agent/<pid>.sock).\n"
        "SIGTERM or SIGINT end it, removing the endpoint and keeping the log.\n"
        "\n"
        "  --log PATH         debug log file (default $TMPDIR/jde-sim-<pid>.log, /tmp\n"
        "                     without TMPDIR); lines are appended\n"
        "  --tracing on|off   debug tracing at start (default on)\n"
        "  --user NAME        JDE user (default JDE)\n"
        "  --env NAME         JDE environment (default DV920)\n"
        "  --threads N        threads writing to the log, 1 to 64 (default 3)\n"
        "  --rate N           log lines a second while tracing (default 200)\n"
        "  --seed N           seed of the log's content (default: from the pid)\n"
        "  --name NAME        run again under argv[0] NAME (e.g. activconsole.exe)\n"
        "  --big-cache N      also hold BigCache with N records, up to 100000 (default 0)\n"
        "  -h, --help         this text\n"
        "  --version          the program's version\n"
        "\n"
        "Caches (handle, name, records; a record is its members back to back, no\n"
        "padding; long 4 bytes, bool 4, JCHAR UTF-16LE, MATH_NUMERIC 50, JDEDATE three\n"
        "int16 year, month, day, VOID 8). Clearing the caches through the agent drops\n"
        "every record for good; the caches and their handles stay.\n";
    const auto& layouts = Layouts();
    // Layouts before kBigCacheLayout have a fixed count in kSmallCacheRecords; from there on the
    // count is the user's, shown as "N", and the table must not be indexed.
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const CacheLayout& l = layouts[i];
        char head[160];
        // The string behind c_str() is a temporary that lasts until this whole call ends, so its
        // pointer is still good while snprintf reads it.
        std::snprintf(head, sizeof head, "\n%s: handle 0x%08llX, %s records, %d bytes each\n",
                      l.cacheName, static_cast<unsigned long long>(l.handle),
                      i < kBigCacheLayout ? std::to_string(kSmallCacheRecords[i]).c_str() : "N",
                      RecordSize(l));
        text += head;
        text += Declaration(l);
        text += std::string(l.values) + "\n";
    }
    return text;
}

}  // namespace sondar::jdesim
