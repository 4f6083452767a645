/*
 * Packs month words, decides which time and date fields an extra record must keep, and measures
 * the time between two entries. SetTimeFields and SetDateFields keep a line's own values only
 * where the entry's compact form cannot give them back. Otherwise they reset them, so that records
 * alike in everything else compare equal and can be shared.
 */
#include "base/LogDetail.h"

namespace sondar {

// A log of a few gigabytes holds tens of millions of entries: keep them this small.
static_assert(sizeof(void*) != 8 || sizeof(CLogDetail) <= 64);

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
    // A piece is coded by the first place it occurs: "an" is at 1, so its code is 1 * 64 + 2 = 66.
    // Lengths reach at most 36 and so stay below 64.
    const auto at = kMonths.find(word);
    return MonthText(static_cast<std::uint16_t>(at * 64 + word.size()));
}

std::string_view MonthText::view() const {
    if (m_code == 0) return "MONTH";
    return kMonths.substr(m_code / 64, m_code % 64);
}

MonthText MonthText::FromSmall(std::uint8_t small) {
    if (small == 0 || small > 12) return MonthText();
    // For 3 this gives 2 * 3 * 64 + 3 = 387, which is offset 6 and length 3: "Mar".
    return MonthText(static_cast<std::uint16_t>((small - 1) * 3 * 64 + 3));
}

bool CLogExtra::IsEmpty() const {
    return m_eventText.empty() && m_sqlTable.empty() && m_jasLevel.empty() && m_jasUser.empty() &&
           m_jasComponent.empty() && !m_ownTime && !m_ownDate;
}

bool CLogExtra::operator==(const CLogExtra& o) const {
    // Texts are compared by address, which is right only when both records were interned in the
    // same pool.
    return m_eventText.id() == o.m_eventText.id() && m_sqlTable.id() == o.m_sqlTable.id() &&
           m_jasLevel.id() == o.m_jasLevel.id() && m_jasUser.id() == o.m_jasUser.id() &&
           m_jasComponent.id() == o.m_jasComponent.id() && m_ownTime == o.m_ownTime &&
           m_hour == o.m_hour && m_minute == o.m_minute && m_second == o.m_second &&
           m_microsecond == o.m_microsecond && m_ownDate == o.m_ownDate && m_month == o.m_month &&
           m_day == o.m_day;
}

void SetTimeFields(CLogExtra& extra, std::int32_t hour, std::int32_t minute, std::int32_t second,
                   std::int32_t microsecond) {
    extra.m_ownTime = !TimeFieldsFit(hour, minute, second, microsecond);
    extra.m_hour = extra.m_ownTime ? hour : 0;
    extra.m_minute = extra.m_ownTime ? minute : 0;
    extra.m_second = extra.m_ownTime ? second : 0;
    extra.m_microsecond = extra.m_ownTime ? microsecond : 0;
}

// CLogDetail::SetDate makes the same DateFits test, so an entry marked kPiece finds its date here.
void SetDateFields(CLogExtra& extra, MonthText month, std::int32_t day) {
    extra.m_ownDate = !DateFits(month, day);
    extra.m_month = extra.m_ownDate ? month : MonthText();
    extra.m_day = extra.m_ownDate ? day : 0;
}

std::uint64_t ElapsedMicros(std::uint64_t earlier, std::uint64_t later) {
    if (later >= earlier) return later - earlier;
    const std::uint64_t back = earlier - later;
    // The smaller step must be tested first, as it would pass the day test too. From 23:59:59 to
    // 00:00:01 the step back is 86,398,000,000, so the day rule gives 2 seconds.
    if (back <= kBackStep) return kBackStep - back;
    if (back <= kDay) return kDay - back;  // later - earlier + one day
    return 0;  // times no day can join (an hour of 30): no duration, no gap
}

}  // namespace sondar
