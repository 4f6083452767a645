#pragma once
// The command line of jde-sim.

#include <cstdint>
#include <string>

namespace sondar::jdesim {

struct SimOptions {
    std::string logPath;  // empty: $TMPDIR/jde-sim-<pid>.log
    bool tracing = true;
    std::string user = "JDE";
    std::string environment = "DV920";
    int threads = 3;
    int rate = 200;  // lines a second while tracing
    std::uint64_t seed = 0;
    bool seedGiven = false;
    std::string name;  // run again with this argv[0]
    std::uint64_t bigCache = 0;
    bool help = false;
    bool version = false;
};

// Parses argv; false with `error` set on a bad option or value.
bool ParseOptions(int argc, char** argv, SimOptions& options, std::string& error);
std::string HelpText();

}  // namespace sondar::jdesim
