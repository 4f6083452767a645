/*
 * Gathers text in m_buffer and passes it to the stream in large blocks. Formatting and model text
 * are added to the buffer first, and FlushIfFull then empties it once it holds kFlushAt bytes.
 * Without a stream the text stays in the buffer until TakeText. A failed write sets m_failed,
 * which is not reset.
 */
#include "export/Output.h"

#include <cstdarg>

#include "text/Cp1252.h"

namespace sondar {
namespace {

void AppendV(std::string& out, const char* format, std::va_list args) {
    char small[128];
    std::va_list again;
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n leaves out the terminator: 127 characters fit in small, 128 do not.
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else {
        const std::size_t at = out.size();
        // One byte more than the text, for the terminator vsnprintf writes; the last resize cuts
        // it off.
        out.resize(at + static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, format, again);
        out.resize(at + static_cast<std::size_t>(n));
    }
    va_end(again);
}

}  // namespace

void Output::AppendText(std::string_view cp1252) {
    // A log may hold control characters, escape sequences among them; they
    // must not reach the terminal, so each shows as "?".
    const auto control = [](char ch) {
        const auto b = static_cast<unsigned char>(ch);
        return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F ||
               b == 0x90 || b == 0x9D;
    };
    std::size_t from = 0;
    for (std::size_t i = 0; i < cp1252.size(); ++i) {
        // Tab is kept, but a line feed counts as a control character: "a\nb" becomes "a?b".
        if (!control(cp1252[i])) continue;
        AppendUtf8(m_buffer, cp1252.substr(from, i - from));
        m_buffer.push_back('?');
        from = i + 1;
    }
    AppendUtf8(m_buffer, cp1252.substr(from));
    FlushIfFull();
}

void Output::Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    AppendV(m_buffer, format, args);
    va_end(args);
    FlushIfFull();
}

bool Output::Flush() {
    if (m_stream == nullptr) return !m_failed;
    if (!m_buffer.empty()) {
        if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_stream) != m_buffer.size()) {
            m_failed = true;
        }
        // The buffer is emptied after a failed write too, so those bytes are not tried again.
        m_buffer.clear();
    }
    if (std::fflush(m_stream) != 0) m_failed = true;
    return !m_failed;
}

void Output::WriteThrough(std::string_view utf8) {
    // Buffered text was appended earlier, so it must reach the stream first.
    Flush();
    if (std::fwrite(utf8.data(), 1, utf8.size(), m_stream) != utf8.size()) m_failed = true;
}

std::string Printf(const char* format, ...) {
    std::string out;
    std::va_list args;
    va_start(args, format);
    AppendV(out, format, args);
    va_end(args);
    return out;
}

}  // namespace sondar
