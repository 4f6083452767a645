#pragma once
// jdeCache activity of one process, rebuilt from its cache trace lines: an
// API-call line announces an operation, the next cache line names the cache.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/LogDetail.h"
#include "base/TextStore.h"

namespace sondar {

class CCacheAnalysis {
    // Handles are looked up as views into the message.
    struct HandleHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    template <class V>
    using HandleMap = std::unordered_map<std::string, V, HandleHash, std::equal_to<>>;

public:
    class CCache {
    public:
        struct CCacheOperation {
            CLogDetail* m_entry = nullptr;  // the API-call line
            std::string_view m_text;        // "09:05:03.000123    Cache Add", in the labels store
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

    private:
        friend class CCacheAnalysis;
        // A close marks only the first cursor of its handle, so a handle opened
        // twice on this cache has an open cursor for good.
        struct CursorSlots {
            std::uint32_t m_first = 0;
            std::uint32_t m_count = 0;
        };
        bool HasOpenCursor(std::string_view handle) const;

        HandleMap<CursorSlots> m_cursorSlots;
        CCacheAnalysis* m_owner = nullptr;  // told when a cursor opens or closes; keeps the labels
        std::unique_ptr<TextArena> m_ownLabels;  // the labels of a cache without an owner
        std::uint32_t m_index = 0;               // position in the owner's m_caches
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

private:
    // Both searches below go from the last created cache to the first; these
    // indexes answer them without walking every cache and cursor of the process.
    CCache& AppendCache(std::string_view name, std::string_view handle, std::string_view instance,
                        std::uint32_t processId);
    CCache* FindCache(std::string_view handle);
    CCache* CacheWithOpenCursor(std::string_view cursorHandle);
    void CursorChanged(const CCache& cache, std::string_view cursorHandle);
    void Complete(const CLogDetail& entry, std::string_view message);
    void Announce(CLogDetail* entry, std::string_view message);
    const std::string& Folded(std::string_view handle);

    // The latest cache of each handle ignoring case, open addressing by the
    // hash of the upper-cased handle: a slot holds the hash and the cache's
    // position, the handle is the cache's own. At most half the slots are used.
    struct Latest {
        std::size_t hash = 0;
        std::uint32_t cache = kNoCache;  // kNoCache: free
    };
    static constexpr std::uint32_t kNoCache = 0xFFFFFFFF;
    std::vector<Latest> m_latest;
    std::size_t m_handles = 0;  // slots used
    Latest* LatestSlot(std::string_view handle, std::size_t hash);
    // The last handle FindCache was asked for and its answer, good until a cache is made:
    // an operation's lines most often name the cache of the one before.
    std::string m_lastHandle;
    std::uint32_t m_lastFound = kNoCache;
    bool m_lastKnown = false;
    HandleMap<std::set<std::uint32_t>> m_openCursorCaches;  // caches with an open cursor
    std::string m_folded;
    // Operation labels: one store for the whole analysis instead of a string each.
    TextArena m_labels{64 << 10};
    std::string m_label;
};

}  // namespace sondar
