#pragma once
// Reading every record of a live cache through the agent's fetch function:
// one existence check, then one call per record until the cursor says no more.

#include "E1Agent.h"
#include "process/CacheHandle.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace sondar::gui {

// The records of one fetch, back to back, each `m_recordSize` bytes.
struct FetchedRecords {
    std::int32_t m_recordSize = 0;
    std::size_t m_count = 0;
    std::vector<unsigned char> m_bytes;
    std::int32_t m_checkResult = 0;  // the agent's answer to the existence check
    bool m_more = false;             // stopped while the agent still had records

    const unsigned char* Record(std::size_t row) const {
        return m_bytes.data() + row * std::size_t(m_recordSize);
    }
};

enum class FetchResult { Fetched, InvalidCache, Stopped };

// Calls `fetch` in check mode, then in fetch mode until the cursor is 0. The
// record buffer is zeroed once, not between records, as the agent expects. A
// stop keeps the records fetched so far. `progress` sees the count now and then
// (on the calling thread).
FetchResult FetchRecords(JDECacheFetchProcessorFn fetch, std::uint32_t pid, std::uint64_t handle,
                         std::int32_t recordSize, FetchedRecords& out,
                         const std::atomic<bool>* stop = nullptr,
                         const std::function<void(std::size_t)>& progress = {});

// The "Process" field as a decimal integer: blanks, a sign and digits, up to
// the first other character; 0 without digits.
std::uint32_t ParseProcessId(std::u16string_view text);
// The "Handle" field is read by ParseCacheHandle, as the cache probe reads it.

}  // namespace sondar::gui
