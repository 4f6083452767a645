#pragma once
// Buffered output to a stream, with the conversions every command needs:
// Windows-1252 model text becomes UTF-8 on the way out.

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace sondar {

class Output {
public:
    explicit Output(std::FILE* stream) : m_stream(stream) {}
    // Collects the text in memory, for TakeText().
    Output() = default;
    ~Output() { Flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void Append(std::string_view utf8) {
        if (m_stream != nullptr && utf8.size() >= kFlushAt) {
            WriteThrough(utf8);  // a large text goes out without a copy
            return;
        }
        m_buffer.append(utf8);
        FlushIfFull();
    }
    void Append(char c) { m_buffer.push_back(c); }
    // Model text, decoded from Windows-1252; control characters show as "?".
    void AppendText(std::string_view cp1252);
    // printf-style, for the fixed number formats of the panes.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Writes what is buffered; false once any write failed.
    bool Flush();
    // Room for this many bytes, so a large text grows without being copied.
    void Reserve(std::size_t bytes) { m_buffer.reserve(bytes); }
    // What an in-memory output holds; it is empty afterwards.
    std::string TakeText() { return std::move(m_buffer); }

private:
    void WriteThrough(std::string_view utf8);
    void FlushIfFull() {
        if (m_stream != nullptr && m_buffer.size() >= kFlushAt) Flush();
    }
    static constexpr std::size_t kFlushAt = 1 << 20;
    std::FILE* m_stream = nullptr;
    std::string m_buffer;
    bool m_failed = false;
};

// printf into a std::string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sondar
