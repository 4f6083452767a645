#pragma once
// One trace entry: one accepted line of a kernel debug log or a JAS log.

#include <cstdint>
#include <string_view>

#include "model/TextStore.h"

namespace sondar {

class CSondarDoc;

// The fixed numeric entry kinds; 9 and 16 are never produced.
enum class EntryKind : std::uint8_t {
    Plain = 0,
    SqlStatement = 1,
    BsfnCall = 2,
    OnMessage = 3,
    BsfnReturn = 4,
    ParamIn = 5,
    ParamOut = 6,
    ErEventBegin = 7,
    ErEventEnd = 8,
    ErrorLine = 10,
    CacheOperation = 11,
    JasMandatory = 12,
    JasWarning = 13,
    JasSevere = 14,
    JasErLine = 15,
    SqlEnd = 17,
    JasObjectCall = 18,
    UbeLine = 19,
    ErrorCode = 20,
    TimingGap = 21,
    MarkerMessage = 22,
};

constexpr std::uint32_t ToNumber(EntryKind k) {
    return static_cast<std::uint32_t>(k);
}

// The month word of a line: any piece of "JanFebMarAprMayJunJulAugSepOctNovDec"
// (so "an" and "ebM" too), or "MONTH" for any other word. Two bytes instead of a string.
class MonthText {
public:
    MonthText() = default;
    // The word itself when it is a piece of the month string, else "MONTH".
    static MonthText FromWord(std::string_view word);
    // True when the word is a piece of the month string (an empty word is not).
    static bool IsMonthWord(std::string_view word);
    std::string_view view() const;
    operator std::string_view() const { return view(); }

private:
    explicit MonthText(std::uint16_t code) : m_code(code) {}
    std::uint16_t m_code = 0;  // 0: "MONTH"; else offset * 64 + length
};

// Microseconds since midnight; the day and month take no part in any computation.
constexpr std::uint64_t TimeOfDay(std::int32_t hour, std::int32_t minute, std::int32_t second,
                                  std::int32_t microsecond) {
    const std::int64_t t =
        ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1'000'000 + microsecond;
    return static_cast<std::uint64_t>(t);
}

// The one rule for the time between two entries. When the later time is the
// smaller, 46,799,999,999 us is added; a step back too large for that (a
// midnight crossing) adds a whole day instead of wrapping through 2^64.
std::uint64_t ElapsedMicros(std::uint64_t earlier, std::uint64_t later);

// Microseconds as single-precision seconds, as every duration is stored.
inline float MicrosToSeconds(std::uint64_t micros) {
    return static_cast<float>(micros) / 1'000'000.0f;
}

// Kept small: a log of a few gigabytes holds tens of millions of these.
// Texts point into the owning document's text store.
struct CLogDetail {
    std::uint64_t m_timeOfDay = 0;
    CSondarDoc* m_document = nullptr;
    Text m_message;
    Text m_threadName;
    Text m_eventText;
    Text m_sqlTable;
    Text m_jasLevel;
    Text m_jasUser;
    Text m_jasComponent;
    std::uint32_t m_pid = 0;
    std::uint32_t m_tid = 0;
    float m_duration = 0.0f;
    float m_gap = 0.0f;
    std::int32_t m_day = 0;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
    std::int32_t m_second = 0;
    std::int32_t m_microsecond = 0;
    std::uint32_t m_index = 0;  // position in the document's entries, file order
    MonthText m_month;
    EntryKind m_kind = EntryKind::Plain;
    std::uint8_t m_sqlVerb = 0;     // 1 SELECT, 2 UPDATE, 3 INSERT, 4 DELETE
    std::int8_t m_returnValue = 0;  // the single digit of a BSFN return
    std::int8_t m_ubeLevel = 0;     // the single digit of a UBE line
    bool m_isUbe = false;
};

}  // namespace sondar
