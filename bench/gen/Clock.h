#pragma once
// The time of day of a generated log: starts in the morning, only moves forward,
// and stops just before midnight so a log never wraps into the next day.

#include <algorithm>
#include <cstdint>

#include "Random.h"

namespace sondar::gen {

class Clock {
public:
    static constexpr std::uint64_t kSecond = 1'000'000;
    static constexpr std::uint64_t kLast = 24 * 3600 * kSecond - 1;

    // `lines` is the expected number of lines: the mean step shrinks so they fit the day.
    Clock(Rng& rng, std::uint64_t lines) : m_now((7 * 3600 + rng.Below(3 * 3600)) * kSecond) {
        const std::uint64_t room = (kLast - m_now) / 2;
        m_meanStep = std::clamp<std::uint64_t>(room / std::max<std::uint64_t>(lines, 1), 1, 150);
    }

    std::uint64_t Now() const { return m_now; }
    // One line later: a few microseconds to a few hundred.
    void Tick(Rng& rng) { Advance(rng.Below(static_cast<std::uint32_t>(2 * m_meanStep + 1))); }
    void Advance(std::uint64_t micros) { m_now = std::min(kLast, m_now + micros); }
    void AdvanceTo(std::uint64_t t) { m_now = std::clamp(t, m_now, kLast); }

    int Hour() const { return static_cast<int>(m_now / (3600 * kSecond)); }
    int Minute() const { return static_cast<int>(m_now / (60 * kSecond) % 60); }
    int Second() const { return static_cast<int>(m_now / kSecond % 60); }
    int Micro() const { return static_cast<int>(m_now % kSecond); }

private:
    std::uint64_t m_now;
    std::uint64_t m_meanStep = 100;
};

}  // namespace sondar::gen
