#pragma once
// Buffered output of whole lines within a byte budget: the output never exceeds the
// requested size and always ends with a complete line.

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sondar::gen {

class LogWriter {
public:
    LogWriter(std::FILE* out, std::uint64_t budget) : m_out(out), m_budget(budget) {}
    // Collects the lines in `target` instead of a file (benchmarks, fuzzing seeds).
    LogWriter(std::string& target, std::uint64_t budget) : m_target(&target), m_budget(budget) {}
    ~LogWriter() { Flush(); }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Writes `line` and its terminator; false (nothing written) once it no longer fits.
    bool Emit(std::string_view line);
    bool Flush();
    std::uint64_t Written() const { return m_written; }
    std::uint64_t Lines() const { return m_lines; }
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_out = nullptr;
    std::string* m_target = nullptr;
    std::uint64_t m_budget;
    std::uint64_t m_written = 0;
    std::uint64_t m_lines = 0;
    std::string m_buffer;
    bool m_failed = false;
};

// printf into the end of `out`, or into a new string.
[[gnu::format(printf, 2, 3)]] void AppendF(std::string& out, const char* format, ...);
[[gnu::format(printf, 1, 2)]] std::string Printed(const char* format, ...);

}  // namespace sondar::gen
