/*
 * Formats times, entry sources, error types and cache names as report text, with no state kept
 * between calls.
 */
#include "PaneText.h"

#include "analysis/ErrorType.h"
#include "export/Output.h"

namespace sondar::cli {

std::string SecondsText(std::uint64_t micros) {
    // The conversion yields a float, which selects the overload below instead of calling this one
    // again.
    return SecondsText(MicrosToSeconds(micros));
}

std::string SecondsText(float seconds) {
    return Printf("%08.6f", static_cast<double>(seconds));
}

std::string ClockText(std::uint64_t t) {
    const auto micros = static_cast<unsigned long long>(t);
    // Minutes and seconds wrap at 60 but hours do not wrap at 24. For example, 3661000001 gives 1
    // hour, 61 % 60 = 1 minute, 3661 % 60 = 1 second: "01:01:01.000001".
    return Printf("%02llu:%02llu:%02llu.%06llu", micros / 3'600'000'000ULL,
                  micros / 60'000'000ULL % 60, micros / 1'000'000ULL % 60, micros % 1'000'000ULL);
}

std::string SpanText(std::uint64_t start, std::uint64_t end) {
    return SecondsText(ElapsedMicros(start, end));
}

std::string StampText(const CLogDetail& e) {
    return Printf("%02d:%02d:%02d.%06d", e.Hour(), e.Minute(), e.Second(), e.Microsecond());
}

std::string SourceText(const CLogDetail& e, std::uint32_t format) {
    if (format == 1) return std::string(e.JasUser());
    return Printf("%u/%u", e.m_pid, e.m_tid);
}

std::string ErrorType(const CLogDetail& e) {
    return std::string(ErrorTypeName(ErrorTypeOf(e)));
}

std::string CacheLabel(const CCacheAnalysis::CCache& cache) {
    return cache.m_name + " Handle:[" + cache.m_handle + "]" + " Instance:[" + cache.m_instance +
           "]";
}

}  // namespace sondar::cli
