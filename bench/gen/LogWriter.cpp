/*
 * Collects lines in a buffer under a byte budget, and formats printf-style text into strings. Emit
 * charges a line and its newline to the budget as soon as it enters the buffer; Flush later moves
 * the buffer to the target string or the file. A failed file write stays recorded, so later
 * flushes keep returning false.
 */
#include "LogWriter.h"

namespace sondar::gen {
namespace {
constexpr std::size_t kFlushAt = 1 << 20;
}

bool LogWriter::Emit(std::string_view line) {
    if (m_written + line.size() + 1 > m_budget) return false;
    m_buffer.append(line);
    m_buffer.push_back('\n');
    m_written += line.size() + 1;
    ++m_lines;
    if (m_buffer.size() >= kFlushAt) return Flush();
    return true;
}

bool LogWriter::Flush() {
    if (m_target != nullptr)
        m_target->append(m_buffer);
    else if (!m_buffer.empty() &&
             std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
    return !m_failed;
}

namespace {
void AppendV(std::string& out, const char* format, va_list args) {
    char small[512];
    va_list again;
    // The first vsnprintf uses up args, so a result of 512 bytes or more, too long for the stack
    // buffer, needs this copy for its second pass.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}
}  // namespace

void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
}

std::string Printed(const char* format, ...) {
    std::string out;
    va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
    return out;
}

}  // namespace sondar::gen
