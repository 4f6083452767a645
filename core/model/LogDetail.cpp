/*
 * Packs a line's month word into two bytes and back, and measures the time between entries that
 * carry only a time of day.
 */
#include "model/LogDetail.h"

namespace sondar {
namespace {
constexpr std::string_view kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
constexpr std::uint64_t kBackStep = 46'799'999'999ULL;
constexpr std::uint64_t kDay = 86'400'000'000ULL;
}  // namespace

bool MonthText::IsMonthWord(std::string_view word) {
    return !word.empty() && kMonths.find(word) != std::string_view::npos;
}

MonthText MonthText::FromWord(std::string_view word) {
    if (word.size() == 3) {
        // The usual case: a whole month, found at its own place.
        for (std::size_t at = 0; at < kMonths.size(); at += 3) {
            if (kMonths.substr(at, 3) == word)
                return MonthText(static_cast<std::uint16_t>(at * 64 + 3));
        }
    }
    if (!IsMonthWord(word)) return MonthText();
    const auto at = kMonths.find(word);
    // The length is 1 to 36, so it stays below 64 and the code is never 0: "an" gives 1 * 64 + 2 =
    // 66.
    return MonthText(static_cast<std::uint16_t>(at * 64 + word.size()));
}

std::string_view MonthText::view() const {
    if (m_code == 0) return "MONTH";
    return kMonths.substr(m_code / 64, m_code % 64);
}

std::uint64_t ElapsedMicros(std::uint64_t earlier, std::uint64_t later) {
    if (later >= earlier) return later - earlier;
    const std::uint64_t back = earlier - later;
    // From 23:59:59 to 00:00:01, back is 86,398,000,000, which leaves 2,000,000.
    if (back > kBackStep) return kDay - back;  // later - earlier + one day
    // One second back gives 46,798,999,999; the test above keeps this subtraction from wrapping.
    return kBackStep - back;
}

}  // namespace sondar
