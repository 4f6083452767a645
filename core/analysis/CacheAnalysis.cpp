/*
 * Rebuilds the history of each cache from pairs of log lines: one line announces an operation, and
 * the next cache line tells which cache it worked on. Each cache line therefore first completes
 * the pending operation and then may announce its own, so lines must come in log order. What is
 * pending sits in members shared by the two steps. Caches are found by handle, ignoring case, or
 * by a cursor they hold open; both indexes store positions in m_caches and favour the cache
 * created last.
 */
#include "analysis/CacheAnalysis.h"

#include <algorithm>
#include <cstdio>

#include "text/Cp1252.h"
#include "text/Hash.h"
#include "text/Search.h"

namespace sondar {
namespace {

constexpr std::string_view kCacheMarker = "hCache:[";
constexpr std::string_view kInstanceMarker = "Nm:[";
constexpr std::string_view kCursorMarker = "hCursor:[";
constexpr std::string_view kNameMarker = "Name:[";

// Related kinds share an image: delete and delete all both give 2, close and reset cursor both
// give 8. A kind not listed, such as 4, gives 0.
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
        // Fetch and the cursor operations end here, as their labels are built with CursorText
        // instead.
        default:
            return {};
    }
}

// The label brings the opening bracket and this adds the closing one: "Open Cursor [" with cursor
// "12" gives "Open Cursor [12]".
std::string CursorText(std::string_view label, std::string_view cursor) {
    std::string text;
    text.reserve(label.size() + cursor.size() + 1);
    text.append(label).append(cursor).append("]");
    return text;
}

// Which jdeCache calls a message names, found in one pass over its
// "jdeCache" words instead of one search per call.
struct CacheCalls {
    bool init = false, fetch = false, terminate = false, terminateAll = false, add = false,
         update = false, remove = false, removeAll = false, reset = false, close = false;
};

CacheCalls FindCacheCalls(std::string_view message) {
    CacheCalls c;
    constexpr std::string_view kWord = "jdeCache";
    for (auto at = message.find(kWord); at != std::string_view::npos;
         at = message.find(kWord, at + 1)) {
        // Flags are only ever switched on, so a message naming several calls sets several of them.
        const std::string_view call = message.substr(at + kWord.size());
        c.init = c.init || call.starts_with("Init");
        c.fetch = c.fetch || call.starts_with("Fetch");
        c.terminate = c.terminate || call.starts_with("Terminate");
        // The longer names also match the shorter prefix: "jdeCacheTerminateAll" sets both
        // terminate and terminateAll, and "jdeCacheDeleteAll" both remove and removeAll. Whoever
        // reads the flags must ask for the "All" one as well.
        c.terminateAll = c.terminateAll || call.starts_with("TerminateAll");
        c.add = c.add || call.starts_with("Add");
        c.update = c.update || call.starts_with("Update");
        c.remove = c.remove || call.starts_with("Delete");
        c.removeAll = c.removeAll || call.starts_with("DeleteAll");
        c.reset = c.reset || call.starts_with("ResetCursor");
        c.close = c.close || call.starts_with("CloseCursor");
    }
    return c;
}

}  // namespace

namespace {

// The text of a bracketed value whose marker was found at `at`, up to the next "]".
std::string_view BracketedAt(std::string_view message, std::size_t at, std::size_t markerSize) {
    // Without the marker the value starts at its length less one, as if found at -1.
    const std::size_t start = (at == std::string_view::npos ? std::size_t{0} - 1 : at) + markerSize;
    // find also reports nothing when the start lies past the end, so substr is not reached with a
    // start that would make it throw.
    const auto close = message.find(']', start);
    if (close == std::string_view::npos) return {};
    return message.substr(start, close - start);
}

}  // namespace

std::string_view CCacheAnalysis::Bracketed(std::string_view message, std::string_view marker) {
    return BracketedAt(message, message.find(marker), marker.size());
}

void CCacheAnalysis::AddEntry(CLogDetail* entry) {
    // Other entries leave the pending operation waiting, so the two lines of a pair need not be
    // neighbours in the log.
    if (entry->m_kind != EntryKind::CacheOperation) return;
    const std::string_view message = entry->m_message.view();
    if (m_pendingKind != 0) {
        Complete(*entry, message);
        // Cleared before Announce runs, since the same line may set a new kind. An announcement
        // gets just one completion line, even if that line names no cache.
        m_pendingKind = 0;
    }
    Announce(entry, message);
}

// The line after an API call names the cache the call worked on.
void CCacheAnalysis::Complete(const CLogDetail& entry, std::string_view message) {
    const std::size_t instanceAt = message.find(kInstanceMarker);
    if (instanceAt == std::string_view::npos) {
        // Of the operations completed by a line without an instance, only a fetch is kept. It is
        // shown as failed, under the cache that holds its cursor open, and dropped when there is
        // none.
        if (m_pendingKind != 6) return;  // dropped: no cache named
        if (CCache* cache = CacheWithOpenCursor(m_pendingCursor)) {
            cache->AddOperation(m_pendingEntry, 6,
                                CursorText("Fetch Failed.  Cursor [", m_pendingCursor), {});
        }
        return;
    }
    const std::string_view handle = Bracketed(message, kCacheMarker);
    const std::string_view instance = BracketedAt(message, instanceAt, kInstanceMarker.size());
    CCache* cache = FindCache(handle);
    // A handle with no known cache gets one on the spot, with the handle also serving as its name.
    if (cache == nullptr) cache = &AppendCache(handle, handle, instance, entry.m_pid);
    // A cache made by Announce has no instance yet; the first completion line that names one fills
    // it in.
    if (cache->m_instance.empty()) cache->m_instance = instance;

    // The cursor is named on the announcing line, so it is read from there and not from the line
    // being completed.
    const auto pendingCursor = [this] {
        return Bracketed(m_pendingEntry->m_message.view(), kCursorMarker);
    };
    switch (m_pendingKind) {
        case 6:
            // The operation is filed under the announcing entry, so its time label is that of the
            // API call. A fetch passes no cursor handle because it changes no cursor's state.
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
    const CacheCalls calls = FindCacheCalls(message);
    // The name is remembered beyond this line, until the next Init call replaces it, so a later
    // "Created new cache" line can use it.
    if (calls.init) m_pendingName = Bracketed(message, kNameMarker);
    if (Contains(message, "Created new cache")) {
        // Created here, so the completion line that follows finds it by its handle.
        AppendCache(m_pendingName, Bracketed(message, kCacheMarker), {}, entry->m_pid);
        m_pendingKind = 1;
    }
    if (Contains(message, "Found existing cache")) m_pendingKind = 2;
    if (calls.fetch) {
        // Kept apart from the entry because a failed fetch has only this cursor to find its cache
        // by.
        m_pendingCursor = Bracketed(message, kCursorMarker);
        m_pendingKind = 6;
    }
    // Set for each cache line, whether or not it announces something; Complete runs only when the
    // kind is not 0, so an entry without an operation is not used.
    m_pendingEntry = entry;

    // These tests come last and override the kinds set above: a line with both a fetch and a
    // delete call ends as 5. When none applies, the earlier kind stands.
    if (calls.terminate) {
        m_pendingKind = calls.terminateAll ? 10 : 9;
    } else if (calls.add) {
        m_pendingKind = 3;
    } else if (calls.update) {
        m_pendingKind = 4;
    } else if (calls.remove) {
        // The wider flag is set in both cases, so the "All" flag picks between 12 and 5.
        m_pendingKind = calls.removeAll ? 12 : 5;
    } else if (Contains(message, "Open Cursor Success")) {
        m_pendingKind = 7;
    } else if (calls.reset) {
        m_pendingKind = 11;
    } else if (calls.close) {
        m_pendingKind = 8;
    }
}

// The result is the shared buffer m_folded, valid until the next call. Hashing the upper-case form
// gives handles that differ only in case the same hash, as the comparison that ignores case
// requires.
const std::string& CCacheAnalysis::Folded(std::string_view handle) {
    m_folded.assign(handle);
    for (char& c : m_folded) {
        c = UpperChar(c);
    }
    return m_folded;
}

// The slot of the handle, or the free slot where it would go.
CCacheAnalysis::Latest* CCacheAnalysis::LatestSlot(std::string_view handle, std::size_t hash) {
    // The table must not be empty: with size 0 the mask would have all bits set and the first
    // access would be out of bounds.
    const std::size_t mask = m_latest.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Latest& slot = m_latest[i];
        if (slot.cache == kNoCache) return &slot;
        // The stored hash rules out most other handles without touching their cache; the text
        // still decides, as two handles can share a hash.
        if (slot.hash == hash && EqualsNoCase(m_caches[slot.cache]->m_handle, handle)) return &slot;
    }
}

// Creates a cache even when the handle is in use already; the handle then leads to the new one,
// while the older cache stays in m_caches with its operations.
CCacheAnalysis::CCache& CCacheAnalysis::AppendCache(std::string_view name, std::string_view handle,
                                                    std::string_view instance,
                                                    std::uint32_t processId) {
    auto cache = std::make_unique<CCache>();
    cache->m_name = name;
    cache->m_handle = handle;
    cache->m_instance = instance;
    cache->m_processId = processId;
    cache->m_owner = this;
    // Taken before the push, so it is the position the cache is about to get.
    cache->m_index = static_cast<std::uint32_t>(m_caches.size());
    m_caches.push_back(std::move(cache));
    // The remembered lookup may now be out of date: it could hold an older cache with this handle,
    // or the answer that there is none.
    m_lastKnown = false;
    // Keeps the table at most half full so that probes end at a free slot. The first cache makes
    // 16 slots; with 8 handles known, the next cache makes 32, as 2 * 9 exceeds 16.
    if (2 * (m_handles + 1) > m_latest.size()) {
        std::vector<Latest> old(std::max<std::size_t>(16, 2 * m_latest.size()));
        old.swap(m_latest);
        const std::size_t mask = m_latest.size() - 1;
        for (const Latest& s : old) {
            if (s.cache == kNoCache) continue;
            // The handles in the old table are distinct, so moving them needs only their hash and
            // a free slot, no comparison.
            std::size_t i = s.hash & mask;
            while (m_latest[i].cache != kNoCache)
                i = (i + 1) & mask;
            m_latest[i] = s;
        }
    }
    const std::size_t hash = HashText(Folded(handle));
    Latest* slot = LatestSlot(handle, hash);
    // Only a free slot means a new handle; a repeated one overwrites its slot and must not raise
    // the count that drives growth.
    if (slot->cache == kNoCache) ++m_handles;
    *slot = {hash, m_caches.back()->m_index};
    return *m_caches.back();
}

// The last created cache whose handle equals this one ignoring case.
CCacheAnalysis::CCache* CCacheAnalysis::FindCache(std::string_view handle) {
    // A run of lines about one cache skips folding and hashing. The comparison is exact, so
    // another spelling of the same handle merely takes the full lookup, and a failed search is
    // remembered too.
    if (!m_lastKnown || handle != m_lastHandle) {
        m_lastFound = kNoCache;
        if (!m_latest.empty()) m_lastFound = LatestSlot(handle, HashText(Folded(handle)))->cache;
        m_lastHandle.assign(handle);
        m_lastKnown = true;
    }
    return m_lastFound == kNoCache ? nullptr : m_caches[m_lastFound].get();
}

// The last created cache holding an open cursor with exactly this handle.
CCacheAnalysis::CCache* CCacheAnalysis::CacheWithOpenCursor(std::string_view cursorHandle) {
    const auto it = m_openCursorCaches.find(cursorHandle);
    if (it == m_openCursorCaches.end()) return nullptr;
    // The set is ordered by position, so its last element is the newest cache. It is not empty
    // here, because CursorChanged removes an entry along with its last cache.
    return m_caches[*it->second.rbegin()].get();
}

// Call this after the cache has updated its own cursors: it asks HasOpenCursor for the new state
// and adds or removes the cache to match.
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
    // A close marks only the first cursor opened with a handle, so once a handle was opened twice,
    // a later one still counts as open. With a single cursor its close entry decides.
    return it->second.m_count > 1 || m_cursors[it->second.m_first].m_closeEntry == nullptr;
}

namespace {

// "%02d:%02d:%02d.%06d    ": by hand for the usual fields, as this runs for
// every cache operation of a log.
void AppendTimeLabel(std::string& out, const CLogDetail& e) {
    const std::int32_t h = e.Hour(), m = e.Minute(), s = e.Second(), us = e.Microsecond();
    // Hours above 99 need a third digit, which the two-digit path below cannot write.
    if (!TimeFieldsFit(h, m, s, us) || h > 99) {
        // Four integers of at most 11 characters, three separators and four blanks come to 51, so
        // the text fits and n is its true length.
        char time[64];
        const int n = std::snprintf(time, sizeof time, "%02d:%02d:%02d.%06d    ", h, m, s, us);
        out.append(time, static_cast<std::size_t>(n));
        return;
    }
    // Exactly the 15 characters of "09:05:07.001234", with no terminator, hence the append by
    // size.
    char t[15] = {};
    const auto two = [&t](int at, std::int32_t v) {
        t[at] = static_cast<char>('0' + v / 10);
        t[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, h);
    t[2] = ':';
    two(3, m);
    t[5] = ':';
    two(6, s);
    t[8] = '.';
    // Fills the six digits from the right, which pads with zeros: 1234 becomes "001234".
    for (int i = 14, v = us; i >= 9; --i, v /= 10)
        t[i] = static_cast<char>('0' + v % 10);
    out.append(t, sizeof t).append(4, ' ');
}

}  // namespace

void CCacheAnalysis::CCache::AddOperation(CLogDetail* entry, std::int32_t kind,
                                          const std::string& text, std::string_view cursorHandle) {
    CCacheOperation operation{entry, {}, kind, ImageOf(kind)};
    std::string local;
    // The label is put together in a buffer shared by the owner's caches, which saves an
    // allocation per operation; a cache without an owner uses a local one.
    std::string& label = m_owner != nullptr ? m_owner->m_label : local;
    label.clear();
    AppendTimeLabel(label, *entry);
    label.append(text);
    TextArena* labels = m_owner != nullptr ? &m_owner->m_labels : nullptr;
    if (labels == nullptr) {
        if (!m_ownLabels) m_ownLabels = std::make_unique<TextArena>(4096);
        labels = m_ownLabels.get();
    }
    // The view refers to the arena's text and not to the label, which the next operation
    // overwrites. The arena must therefore live as long as the operations.
    operation.m_text = labels->Store(label).view();

    if (kind == 7) {
        auto [slot, added] = m_cursorSlots.try_emplace(std::string(cursorHandle));
        // Only the first opening sets the position: with three cursors listed, a new handle gets 3
        // and keeps it when opened again, while the count goes to 2.
        if (added) slot->second.m_first = static_cast<std::uint32_t>(m_cursors.size());
        ++slot->second.m_count;
        m_cursors.push_back({std::string(cursorHandle), entry, nullptr});
        // Comes after the push, since the check behind it reads the cursor just added.
        if (m_owner != nullptr) m_owner->CursorChanged(*this, cursorHandle);
    } else if (kind == 8 || kind == 11) {
        // The first cursor opened with this handle, even when already closed.
        if (auto slot = m_cursorSlots.find(cursorHandle); slot != m_cursorSlots.end()) {
            // Set before the owner is told, or the cursor would still look open. A handle this
            // cache never opened changes nothing.
            m_cursors[slot->second.m_first].m_closeEntry = entry;
            if (m_owner != nullptr) m_owner->CursorChanged(*this, cursorHandle);
        }
    }
    // The operation is recorded even when its cursor is unknown here.
    m_operations.push_back(std::move(operation));
}

}  // namespace sondar
