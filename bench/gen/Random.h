#pragma once
// A small seeded generator (splitmix64). Its output is fixed by the seed on every
// platform and library, so a generated log is the same wherever it is made.

#include <cstddef>
#include <cstdint>
#include <span>

namespace sondar::gen {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; the modulo bias is far below anything a log could show.
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    // lo .. hi, both included.
    int Between(int lo, int hi) { return lo + static_cast<int>(Below(hi - lo + 1)); }
    bool Percent(int p) { return Below(100) < static_cast<std::uint32_t>(p); }
    bool PerMille(int p) { return Below(1000) < static_cast<std::uint32_t>(p); }

    template <class T>
    const T& Pick(std::span<const T> items) {
        return items[Below(static_cast<std::uint32_t>(items.size()))];
    }

private:
    std::uint64_t m_state;
};

}  // namespace sondar::gen
