#pragma once
// One trace entry: one accepted line of a kernel debug log or a JAS log.

#include <cstdint>
#include <string_view>

#include "base/TextStore.h"

namespace sondar {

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

// A business function's call or return: the entries the call statistics file,
// and those a reading thread reads a key for.
constexpr bool IsBsfn(EntryKind k) {
    return k == EntryKind::BsfnCall || k == EntryKind::BsfnReturn;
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

    // A whole month as 1 to 12 and "MONTH" as 0 fit in four bits; a piece of
    // a month gives kPiece and is kept in full elsewhere.
    static constexpr std::uint8_t kPiece = 15;
    std::uint8_t Small() const {
        // A whole month is found at a multiple of three, three letters long.
        if (m_code == 0) return 0;
        const unsigned at = m_code / 64u;
        return m_code % 64u == 3 && at % 3u == 0 ? static_cast<std::uint8_t>(at / 3u + 1) : kPiece;
    }
    static MonthText FromSmall(std::uint8_t small);
    bool operator==(const MonthText&) const = default;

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
// midnight crossing) adds a whole day instead of wrapping through 2^64, and a
// step back of more than a day gives 0.
std::uint64_t ElapsedMicros(std::uint64_t earlier, std::uint64_t later);

// Microseconds as single-precision seconds, as every duration is stored.
inline float MicrosToSeconds(std::uint64_t micros) {
    return static_cast<float>(micros) / 1'000'000.0f;
}

// The fields few entries carry. Entries that carry the same ones share one
// record (the texts are interned), so an entry pays one pointer for all of them.
struct CLogExtra {
    Text m_eventText;  // ErEventBegin: "Form: %s - %s" or the event name
    Text m_sqlTable;   // SqlStatement: the table part
    Text m_jasLevel;
    Text m_jasUser;
    Text m_jasComponent;
    // The time fields as the line wrote them, kept only when the time of day
    // cannot give them back (a minute of 75, a negative hour).
    bool m_ownTime = false;
    std::int32_t m_hour = 0;
    std::int32_t m_minute = 0;
    std::int32_t m_second = 0;
    std::int32_t m_microsecond = 0;
    // The date as the line wrote it, kept only when the entry cannot hold it
    // (a piece of a month, a day beyond a byte).
    bool m_ownDate = false;
    MonthText m_month;
    std::int32_t m_day = 0;

    bool IsEmpty() const;
    bool operator==(const CLogExtra& o) const;
};

// True when hour, minute, second and microsecond can be read back from the time of day.
constexpr bool TimeFieldsFit(std::int32_t hour, std::int32_t minute, std::int32_t second,
                             std::int32_t microsecond) {
    return hour >= 0 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
           microsecond >= 0 && microsecond < 1'000'000;
}

// True when the entry itself can hold the month and the day.
inline bool DateFits(MonthText month, std::int32_t day) {
    return month.Small() != MonthText::kPiece && day >= -128 && day <= 127;
}

// Kept small: a log of a few gigabytes holds tens of millions of these.
// Texts point into the owning model's text store; the fields few entries
// carry are in m_extra, read through the accessors below.
struct CLogDetail {
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    std::uint64_t m_timeOfDay = 0;
    // Where the entry is shown: the number of its thread within its process (a
    // kernel log) or of its JAS user in the model, and its position in that
    // owner's m_entries; kNone when it has no owner or was not kept there.
    std::uint32_t m_owner = kNone;
    std::uint32_t m_position = kNone;
    Text m_message;
    Text m_threadName;
    const CLogExtra* m_extra = nullptr;
    std::uint32_t m_pid = 0;
    std::uint32_t m_tid = 0;
    float m_duration = 0.0f;
    float m_gap = 0.0f;
    std::uint32_t m_index = 0;  // position in the model's entries, file order
    EntryKind m_kind = EntryKind::Plain;
    std::uint8_t m_sqlVerb : 3 = 0;  // 1 SELECT, 2 UPDATE, 3 INSERT, 4 DELETE
    bool m_isUbe : 1 = false;
    std::uint8_t m_ubeLevel : 4 = 0;     // the single digit of a UBE line
    std::uint8_t m_returnValue : 4 = 0;  // the single digit of a BSFN return

    MonthText Month() const {
        return m_month == MonthText::kPiece ? m_extra->m_month : MonthText::FromSmall(m_month);
    }
    std::int32_t Day() const { return m_month == MonthText::kPiece ? m_extra->m_day : m_day; }
    // A date that does not fit (DateFits) is read from the extra record, which
    // must then carry it (SetDateFields).
    void SetDate(MonthText month, std::int32_t day) {
        const bool fits = DateFits(month, day);
        m_month = fits ? month.Small() : MonthText::kPiece;
        m_day = static_cast<std::int8_t>(fits ? day : 0);
    }

    std::int32_t Hour() const {
        return OwnTime() ? m_extra->m_hour : static_cast<std::int32_t>(m_timeOfDay / 3'600'000'000);
    }
    std::int32_t Minute() const {
        return OwnTime() ? m_extra->m_minute
                         : static_cast<std::int32_t>(m_timeOfDay / 60'000'000 % 60);
    }
    std::int32_t Second() const {
        return OwnTime() ? m_extra->m_second
                         : static_cast<std::int32_t>(m_timeOfDay / 1'000'000 % 60);
    }
    std::int32_t Microsecond() const {
        return OwnTime() ? m_extra->m_microsecond
                         : static_cast<std::int32_t>(m_timeOfDay % 1'000'000);
    }
    std::string_view EventText() const { return m_extra ? m_extra->m_eventText.view() : ""; }
    std::string_view SqlTable() const { return m_extra ? m_extra->m_sqlTable.view() : ""; }
    std::string_view JasLevel() const { return m_extra ? m_extra->m_jasLevel.view() : ""; }
    std::string_view JasUser() const { return m_extra ? m_extra->m_jasUser.view() : ""; }
    std::string_view JasComponent() const { return m_extra ? m_extra->m_jasComponent.view() : ""; }
    // The extra fields, or an empty record, to change and intern again.
    CLogExtra Extra() const { return m_extra ? *m_extra : CLogExtra{}; }

private:
    bool OwnTime() const { return m_extra != nullptr && m_extra->m_ownTime; }

    std::uint8_t m_month : 4 = 0;  // MonthText::Small(); kPiece: the date is in m_extra
    std::int8_t m_day = 0;
};

// The extra record of an entry whose time fields were read from its line:
// the time fields are kept only when the time of day cannot give them back.
void SetTimeFields(CLogExtra& extra, std::int32_t hour, std::int32_t minute, std::int32_t second,
                   std::int32_t microsecond);

// The extra record of an entry whose date was read from its line: the date is
// kept only when the entry cannot hold it.
void SetDateFields(CLogExtra& extra, MonthText month, std::int32_t day);

}  // namespace sondar
