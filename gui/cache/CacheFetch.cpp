/*
 * Copies records out of a live cache by calling the agent repeatedly with one cursor and one
 * buffer, and parses the process field. The cursor alone says whether a fetch call delivered a
 * record; the return value counts only for the first, checking call.
 */
#include "cache/CacheFetch.h"

#include <cstring>

namespace sondar::gui {

namespace {

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// How often the progress callback hears of the count.
constexpr std::size_t kProgressStep = 4096;

}  // namespace

FetchResult FetchRecords(JDECacheFetchProcessorFn fetch, std::uint32_t pid, std::uint64_t handle,
                         std::int32_t recordSize, FetchedRecords& out,
                         const std::atomic<bool>* stop,
                         const std::function<void(std::size_t)>& progress) {
    out = FetchedRecords{};
    // A negative size would turn into a huge one when cast to std::size_t.
    out.m_recordSize = recordSize < 0 ? 0 : recordSize;
    const std::size_t size = std::size_t(out.m_recordSize);
    std::vector<unsigned char> record(size);
    std::uint64_t cursor = 0;
    out.m_checkResult = fetch(pid, handle, &cursor, record.data(), out.m_recordSize, kCacheCheck);
    if (out.m_checkResult != 0) return FetchResult::InvalidCache;
    // Fetched ahead of the loop, so an empty cache leaves the cursor 0 and gives a count of 0 with
    // Fetched.
    fetch(pid, handle, &cursor, record.data(), out.m_recordSize, kCacheFetchNext);
    while (cursor != 0) {
        // The record in the buffer is not kept: there is at least one more than fetched.
        if (stop && stop->load(std::memory_order_relaxed)) {
            out.m_more = true;
            return FetchResult::Stopped;
        }
        out.m_bytes.insert(out.m_bytes.end(), record.begin(), record.end());
        ++out.m_count;
        // 10000 records are reported twice, at 4096 and at 8192.
        if (progress && out.m_count % kProgressStep == 0) progress(out.m_count);
        fetch(pid, handle, &cursor, record.data(), out.m_recordSize, kCacheFetchNext);
    }
    return FetchResult::Fetched;
}

std::uint32_t ParseProcessId(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    std::uint32_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + std::uint32_t(text[i] - u'0');
    // Unsigned arithmetic wraps, so "-1" gives 4294967295, the id that the browser shows as -1.
    return negative ? 0u - value : value;
}

}  // namespace sondar::gui
