#include "process/AgentFunctions.h"

#include "model/DocumentViews.h"

#include <charconv>
#include <vector>

namespace sondar {

namespace {

void AppendCodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::string Utf16ToUtf8(const char16_t* text, std::size_t units) {
    std::string out;
    for (std::size_t i = 0; i < units && text[i] != 0; ++i) {
        const char16_t c = text[i];
        if (IsHigh(c) && i + 1 < units && IsLow(text[i + 1])) {
            AppendCodePoint(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHigh(c) || IsLow(c)) {
            AppendCodePoint(out, 0xFFFD);
        } else {
            AppendCodePoint(out, c);
        }
    }
    return out;
}

void TellProcInfoError(INotifier& notifier, std::int32_t result) {
    notifier.Notify("Error JDEGetSetProcInfo returned: " + std::to_string(result), {});
}

std::optional<bool> ToggleTracing(JDEGetSetProcInfoFn procInfo, std::uint32_t pid,
                                  INotifier& notifier) {
    ProcInfoBuffers buffers;
    const std::int32_t result = buffers.Call(procInfo, pid, kProcInfoToggleTrace);
    if (result != 0) {
        TellProcInfoError(notifier, result);
        return std::nullopt;
    }
    return buffers.m_tracing != 0;
}

bool ClearCaches(JDEClearCacheProcessorFn clear, std::uint32_t pid, INotifier& notifier) {
    const std::int32_t result = clear(pid, 1);
    if (result == 0) return true;
    notifier.Notify("Error JDEClearCache returned: " + std::to_string(result), {});
    return false;
}

bool CacheExists(JDECacheFetchProcessorFn fetch, std::uint32_t pid, const std::string& handleText) {
    // Like the C library's hexadecimal parse: leading blanks and "0x" are
    // allowed, the number ends at the first other character, none reads as 0.
    std::string_view text = handleText;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    std::uint64_t handle = 0;
    std::from_chars(text.data(), text.data() + text.size(), handle, 16);
    constexpr std::int32_t kProbeBytes = 100;
    std::vector<unsigned char> record(kProbeBytes, 0);
    std::uint64_t cursor = 0;
    return fetch(pid, handle, &cursor, record.data(), kProbeBytes, kCacheCheck) == 0;
}

}  // namespace sondar
