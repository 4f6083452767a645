#include "analysis/CacheAnalysis.h"

#include <cstdio>

#include "text/Cp1252.h"

namespace sondar {
namespace {

constexpr std::string_view kCacheMarker = "hCache:[";
constexpr std::string_view kInstanceMarker = "Nm:[";
constexpr std::string_view kCursorMarker = "hCursor:[";
constexpr std::string_view kNameMarker = "Name:[";

bool Contains(std::string_view message, std::string_view word) {
    return message.find(word) != std::string_view::npos;
}

std::int32_t ImageOf(std::int32_t kind) {
    switch (kind) {
        case 1:
        case 2:
            return 4;
        case 3:
            return 1;
        case 5:
        case 12:
            return 2;
        case 6:
            return 5;
        case 7:
            return 9;
        case 8:
        case 11:
            return 8;
        case 9:
        case 10:
            return 10;
        default:
            return 0;
    }
}

// The fixed label of an operation that names no cursor.
std::string_view FixedText(std::int32_t kind) {
    switch (kind) {
        case 1:
            return "Cache Init (New)";
        case 2:
            return "Cache Init (Existing)";
        case 3:
            return "Cache Add";
        case 5:
            return "Cache Delete";
        case 9:
            return "Cache Terminate";
        case 10:
            return "Cache Terminate All";
        case 12:
            return "Cache Delete All";
        default:
            return {};
    }
}

std::string CursorText(std::string_view label, std::string_view cursor) {
    std::string text;
    text.reserve(label.size() + cursor.size() + 1);
    text.append(label).append(cursor).append("]");
    return text;
}

}  // namespace

std::string_view CCacheAnalysis::Bracketed(std::string_view message, std::string_view marker) {
    // Without the marker the value starts at its length less one, as if found at -1.
    const auto at = message.find(marker);
    const std::size_t start =
        (at == std::string_view::npos ? std::size_t{0} - 1 : at) + marker.size();
    const auto close = message.find(']', start);
    if (close == std::string_view::npos) return {};
    return message.substr(start, close - start);
}

void CCacheAnalysis::AddEntry(CLogDetail* entry) {
    if (entry->m_kind != EntryKind::CacheOperation) return;
    const std::string_view message = entry->m_message.view();
    if (m_pendingKind != 0) {
        Complete(*entry, message);
        m_pendingKind = 0;
    }
    Announce(entry, message);
}

// The line after an API call names the cache the call worked on.
void CCacheAnalysis::Complete(const CLogDetail& entry, std::string_view message) {
    if (!Contains(message, kInstanceMarker)) {
        if (m_pendingKind != 6) return;  // dropped: no cache named
        if (CCache* cache = CacheWithOpenCursor(m_pendingCursor)) {
            cache->AddOperation(m_pendingEntry, 6,
                                CursorText("Fetch Failed.  Cursor [", m_pendingCursor), {});
        }
        return;
    }
    const std::string_view handle = Bracketed(message, kCacheMarker);
    const std::string_view instance = Bracketed(message, kInstanceMarker);
    CCache* cache = FindCache(handle);
    if (cache == nullptr) cache = &AppendCache(handle, handle, instance, entry.m_pid);
    if (cache->m_instance.empty()) cache->m_instance = instance;

    const auto pendingCursor = [this] {
        return Bracketed(m_pendingEntry->m_message.view(), kCursorMarker);
    };
    switch (m_pendingKind) {
        case 6:
            cache->AddOperation(m_pendingEntry, 6,
                                CursorText("Cache Fetch. Cursor [", m_pendingCursor), {});
            break;
        case 7:
            cache->AddOperation(m_pendingEntry, 7, CursorText("Open Cursor [", pendingCursor()),
                                pendingCursor());
            break;
        case 8:
            cache->AddOperation(m_pendingEntry, 8, CursorText("Close Cursor [", pendingCursor()),
                                pendingCursor());
            break;
        case 11:
            cache->AddOperation(m_pendingEntry, 11, CursorText("Reset Cursor [", pendingCursor()),
                                {});
            break;
        case 1:
        case 2:
        case 3:
        case 5:
        case 9:
        case 10:
        case 12:
            cache->AddOperation(m_pendingEntry, m_pendingKind,
                                std::string(FixedText(m_pendingKind)), {});
            break;
        default:  // 4: an update shows nothing
            break;
    }
}

// An API-call line announces the operation that the next cache line completes.
void CCacheAnalysis::Announce(CLogDetail* entry, std::string_view message) {
    if (Contains(message, "jdeCacheInit")) m_pendingName = Bracketed(message, kNameMarker);
    if (Contains(message, "Created new cache")) {
        // Created here, so the completion line that follows finds it by its handle.
        AppendCache(m_pendingName, Bracketed(message, kCacheMarker), {}, entry->m_pid);
        m_pendingKind = 1;
    }
    if (Contains(message, "Found existing cache")) m_pendingKind = 2;
    if (Contains(message, "jdeCacheFetch")) {
        m_pendingCursor = Bracketed(message, kCursorMarker);
        m_pendingKind = 6;
    }
    m_pendingEntry = entry;

    if (Contains(message, "jdeCacheTerminate")) {
        m_pendingKind = Contains(message, "jdeCacheTerminateAll") ? 10 : 9;
    } else if (Contains(message, "jdeCacheAdd")) {
        m_pendingKind = 3;
    } else if (Contains(message, "jdeCacheUpdate")) {
        m_pendingKind = 4;
    } else if (Contains(message, "jdeCacheDelete")) {
        m_pendingKind = Contains(message, "jdeCacheDeleteAll") ? 12 : 5;
    } else if (Contains(message, "Open Cursor Success")) {
        m_pendingKind = 7;
    } else if (Contains(message, "jdeCacheResetCursor")) {
        m_pendingKind = 11;
    } else if (Contains(message, "jdeCacheCloseCursor")) {
        m_pendingKind = 8;
    }
}

const std::string& CCacheAnalysis::Folded(std::string_view handle) {
    m_folded.assign(handle);
    for (char& c : m_folded) {
        c = UpperChar(c);
    }
    return m_folded;
}

CCacheAnalysis::CCache& CCacheAnalysis::AppendCache(std::string_view name, std::string_view handle,
                                                    std::string_view instance,
                                                    std::uint32_t processId) {
    auto cache = std::make_unique<CCache>();
    cache->m_name = name;
    cache->m_handle = handle;
    cache->m_instance = instance;
    cache->m_processId = processId;
    cache->m_owner = this;
    cache->m_index = static_cast<std::uint32_t>(m_caches.size());
    m_latestByHandle.insert_or_assign(Folded(handle), cache->m_index);
    m_caches.push_back(std::move(cache));
    return *m_caches.back();
}

// The last created cache whose handle equals this one ignoring case.
CCacheAnalysis::CCache* CCacheAnalysis::FindCache(std::string_view handle) {
    const auto it = m_latestByHandle.find(Folded(handle));
    return it == m_latestByHandle.end() ? nullptr : m_caches[it->second].get();
}

// The last created cache holding an open cursor with exactly this handle.
CCacheAnalysis::CCache* CCacheAnalysis::CacheWithOpenCursor(std::string_view cursorHandle) {
    const auto it = m_openCursorCaches.find(cursorHandle);
    if (it == m_openCursorCaches.end()) return nullptr;
    return m_caches[*it->second.rbegin()].get();
}

void CCacheAnalysis::CursorChanged(const CCache& cache, std::string_view cursorHandle) {
    if (cache.HasOpenCursor(cursorHandle)) {
        auto it = m_openCursorCaches.find(cursorHandle);
        if (it == m_openCursorCaches.end()) {
            it = m_openCursorCaches.try_emplace(std::string(cursorHandle)).first;
        }
        it->second.insert(cache.m_index);
    } else if (auto it = m_openCursorCaches.find(cursorHandle); it != m_openCursorCaches.end()) {
        it->second.erase(cache.m_index);
        if (it->second.empty()) m_openCursorCaches.erase(it);
    }
}

bool CCacheAnalysis::CCache::HasOpenCursor(std::string_view handle) const {
    const auto it = m_cursorSlots.find(handle);
    if (it == m_cursorSlots.end()) return false;
    return it->second.m_count > 1 || m_cursors[it->second.m_first].m_closeEntry == nullptr;
}

void CCacheAnalysis::CCache::AddOperation(CLogDetail* entry, std::int32_t kind,
                                          const std::string& text, std::string_view cursorHandle) {
    CCacheOperation operation{entry, {}, kind, ImageOf(kind)};
    char time[64];
    const int n = std::snprintf(time, sizeof time, "%02d:%02d:%02d.%06d    ", entry->m_hour,
                                entry->m_minute, entry->m_second, entry->m_microsecond);
    operation.m_text.reserve(static_cast<std::size_t>(n) + text.size());
    operation.m_text.append(time, static_cast<std::size_t>(n)).append(text);

    if (kind == 7) {
        auto [slot, added] = m_cursorSlots.try_emplace(std::string(cursorHandle));
        if (added) slot->second.m_first = static_cast<std::uint32_t>(m_cursors.size());
        ++slot->second.m_count;
        m_cursors.push_back({std::string(cursorHandle), entry, nullptr});
        if (m_owner != nullptr) m_owner->CursorChanged(*this, cursorHandle);
    } else if (kind == 8 || kind == 11) {
        // The first cursor opened with this handle, even when already closed.
        if (auto slot = m_cursorSlots.find(cursorHandle); slot != m_cursorSlots.end()) {
            m_cursors[slot->second.m_first].m_closeEntry = entry;
            if (m_owner != nullptr) m_owner->CursorChanged(*this, cursorHandle);
        }
    }
    m_operations.push_back(std::move(operation));
}

}  // namespace sondar
