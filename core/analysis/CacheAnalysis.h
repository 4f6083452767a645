#pragma once
// jdeCache activity of one process, rebuilt from its cache trace lines: an
// API-call line announces an operation, the next cache line names the cache.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/LogDetail.h"

namespace sondar {

class CCacheAnalysis {
public:
    class CCache {
    public:
        struct CCacheOperation {
            CLogDetail* m_entry = nullptr;  // the API-call line
            std::string m_text;             // "09:05:03.000123    Cache Add"
            std::int32_t m_kind = 0;
            std::int32_t m_image = 0;
        };
        struct CCacheCursor {
            std::string m_handle;
            CLogDetail* m_openEntry = nullptr;
            CLogDetail* m_closeEntry = nullptr;  // null while open
        };

        void AddOperation(CLogDetail* entry, std::int32_t kind, const std::string& text,
                          std::string_view cursorHandle);

        std::string m_name;
        std::string m_handle;
        std::string m_instance;
        std::uint32_t m_processId = 0;
        std::vector<CCacheOperation> m_operations;
        std::vector<CCacheCursor> m_cursors;
    };

    CCacheAnalysis() = default;
    CCacheAnalysis(const CCacheAnalysis&) = delete;
    CCacheAnalysis& operator=(const CCacheAnalysis&) = delete;

    // Processes one CacheOperation entry; other kinds are ignored.
    void AddEntry(CLogDetail* entry);

    // Owned by pointer so a cache keeps its address while the list grows.
    std::vector<std::unique_ptr<CCache>> m_caches;
    std::string m_pendingName;
    std::string m_pendingCursor;
    std::int32_t m_pendingKind = 0;
    CLogDetail* m_pendingEntry = nullptr;

    // The text after the marker up to the next "]"; empty without a "]".
    static std::string_view Bracketed(std::string_view message, std::string_view marker);
};

}  // namespace sondar
