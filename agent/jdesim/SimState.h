#pragma once
// What the simulator's endpoint and its trace writer share.

#include <atomic>
#include <string>

#include "CacheStore.h"

namespace sondar::jdesim {

struct SimState {
    SimState(std::string log, std::u16string u, std::u16string e, bool on, std::uint64_t big)
        : logPath(std::move(log)),
          user(std::move(u)),
          environment(std::move(e)),
          tracing(on),
          caches(big) {}

    const std::string logPath;
    const std::u16string user;
    const std::u16string environment;
    std::atomic<bool> tracing;
    // Clears the writer has still to trace.
    std::atomic<int> clearsToTrace{0};
    CacheStore caches;
};

// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16(const std::string& text);

}  // namespace sondar::jdesim
