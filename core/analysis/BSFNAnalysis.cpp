/*
 * Matches business-function calls with their returns and keeps duration figures per function. A
 * line is read into a key of name, level and name hash; the key finds or creates the function's
 * record, and then a call opens an instance there while a return closes what is open at its level.
 * Entries must arrive in log order, since a return closes only what was filed before it. Object
 * calls take the same path at a fixed level of 1. The records live in m_functions, with a small
 * hash index beside it that has to learn of each new one.
 */
#include "analysis/BSFNAnalysis.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <limits>

#include "text/Hash.h"
#include "text/Scan.h"

namespace sondar {
namespace {

constexpr std::string_view kCallPhrase = "Calling Business function";
constexpr std::size_t kCallNameOffset = 26;  // the phrase and one blank
constexpr std::string_view kReturnMarker = "for ";
constexpr std::string_view kLevelMarker = "BSFNLevel = ";
constexpr std::string_view kApplicationMarker = "Application Name [";
constexpr std::string_view kVersionMarker = "Version [";
constexpr std::string_view kObjectMarker = "Object Called:";
constexpr std::size_t kObjectNameOffset = 15;  // the marker and one blank

// The text from `start` up to the next blank; empty when there is no blank.
std::string_view UpToBlank(std::string_view message, std::size_t start) {
    // substr throws when the start lies past the end, which happens when a message stops right
    // after the call phrase.
    if (start > message.size()) return {};
    const auto end = message.find(' ', start);
    if (end == std::string_view::npos) return {};
    return message.substr(start, end - start);
}

// The text after `marker` up to the next "]"; empty when either is missing.
std::string_view Bracketed(std::string_view message, std::string_view marker) {
    const auto at = message.find(marker);
    if (at == std::string_view::npos) return {};
    const auto start = at + marker.size();
    const auto end = message.find(']', start);
    if (end == std::string_view::npos) return {};
    return message.substr(start, end - start);
}

std::size_t HashOf(std::string_view name) {
    return HashText(name);
}

}  // namespace

std::string_view CBSFNAnalysis::CallName(std::string_view message) {
    const auto at = message.find(kCallPhrase);
    if (at == std::string_view::npos) return {};
    return UpToBlank(message, at + kCallNameOffset);
}

// Takes the word after the first "for " and drops its trailing dots: "for EditLine... (BSFNLevel =
// 2)" gives "EditLine". A word with no blank after it gives an empty name.
std::string_view CBSFNAnalysis::ReturnName(std::string_view message) {
    const auto at = message.find(kReturnMarker);
    if (at == std::string_view::npos) return {};
    std::string_view name = UpToBlank(message, at + kReturnMarker.size());
    while (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    return name;
}

// Without the marker the level is 0, so a call and a return that both lack it still meet at level
// 0.
std::int32_t CBSFNAnalysis::Level(std::string_view message) {
    const auto at = message.find(kLevelMarker);
    if (at == std::string_view::npos) return 0;
    // The level ends at ")", which stops the number anyway.
    return LeadingInt(message.substr(at + kLevelMarker.size()));
}

std::string_view CBSFNAnalysis::Application(std::string_view message) {
    return Bracketed(message, kApplicationMarker);
}

std::string_view CBSFNAnalysis::Version(std::string_view message) {
    return Bracketed(message, kVersionMarker);
}

// The library part before the first dot is cut off: "Object Called: Lib.Func" gives "Func", and a
// text without a dot is taken whole.
std::string_view CBSFNAnalysis::ObjectCallName(std::string_view message) {
    if (message.find(kObjectMarker) == std::string_view::npos) return {};
    if (message.size() <= kObjectNameOffset) return {};
    const std::string_view text = message.substr(kObjectNameOffset);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return text;
    return text.substr(dot + 1);
}

CBSFNAnalysis::CBSFNAnalysis(const AnalysisSettings& settings)
    : m_functions(17), m_threshold(settings.m_threshold) {}

// Compares from cheap to dear: the hash, then the other analysis' record, then the interned name,
// and the text only when one side lacks an id. A match can also write the key's pointers into the
// slot, so the next lookup need not compare text.
bool CBSFNAnalysis::Matches(Slot& slot, const Key& key) {
    if (slot.hash != key.hash) return false;
    // Two records of the other analysis have two names, as have two interned names.
    if (key.processFunction != nullptr && slot.source != nullptr) {
        // The pointer alone decides here, which is why keys from two different source analyses
        // must not be mixed: the same name would then look like two functions.
        return slot.source == key.processFunction;
    }
    const bool same = key.nameId != nullptr && slot.nameId != nullptr
                          ? slot.nameId == key.nameId
                          : slot.function->m_name == key.name;
    if (!same) return false;
    // Found by them from now on.
    if (key.processFunction != nullptr) slot.source = key.processFunction;
    if (key.nameId != nullptr) slot.nameId = key.nameId;
    return true;
}

CBSFNAnalysis::CBSFN& CBSFNAnalysis::FindOrCreate(std::string_view name, std::size_t hash) {
    Key key;
    key.name = name;
    key.hash = hash;
    return FindOrCreate(key);
}

CBSFNAnalysis::CBSFN& CBSFNAnalysis::FindOrCreate(const Key& key) {
    if (!m_slots.empty()) {
        // The table size is a power of two, so the mask acts as the remainder: in a table of 16,
        // hash 37 starts at slot 5.
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = key.hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.function == nullptr) break;
            if (Matches(slot, key)) return *slot.function;
        }
    } else {
        // Without a table there are at most kInlineFunctions records, placed in order of creation,
        // so the map's size tells how many inline slots are in use.
        for (std::size_t i = 0; i < m_functions.size(); ++i) {
            Slot& slot = m_inline[i];
            if (Matches(slot, key)) return *slot.function;
        }
    }
    // The map's nodes keep their addresses, so the index may point at them.
    CBSFN& created =
        m_functions.try_emplace(std::string(key.name), this, std::string(key.name)).first->second;
    // Must follow the insertion into the map, because Index works from the map's new size.
    Index(&created, key);
    return created;
}

// Does not look for an equal entry and loops until it meets a free slot, so the caller must know
// the function is new and the table has room.
void CBSFNAnalysis::Insert(const Slot& slot) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].function != nullptr)
        i = (i + 1) & mask;
    m_slots[i] = slot;
}

void CBSFNAnalysis::Index(CBSFN* function, const Key& key) {
    // `function` is the newest of m_functions.
    const Slot slot{key.hash, function, key.processFunction, key.nameId};
    if (m_slots.empty() && m_functions.size() <= kInlineFunctions) {
        // The new function is counted already, so the first goes to slot 0 and the second to slot
        // 1.
        m_inline[m_functions.size() - 1] = slot;
        return;
    }
    // At most half full, so probes stay short and always end at a free slot.
    if (2 * m_functions.size() > m_slots.size()) {
        // The third function makes a table of 16 (4 * 3 = 12, rounded up); the ninth, as 2 * 9
        // exceeds 16, makes one of 64.
        std::vector<Slot> old(std::bit_ceil(std::max<std::size_t>(8, 4 * m_functions.size())));
        old.swap(m_slots);
        // After the swap an empty `old` means this is the first table, so the inline records move
        // into it. Their stored hashes are reused and no name is read again.
        if (old.empty()) old.assign(std::begin(m_inline), std::end(m_inline));
        for (const Slot& s : old) {
            if (s.function != nullptr) Insert(s);
        }
    }
    Insert(slot);
}

CBSFNAnalysis::Key CBSFNAnalysis::KeyOf(const CLogDetail& entry) {
    // The kind first: most entries are neither, and their text need not be read.
    if (!IsBsfn(entry.m_kind)) return {};
    return KeyOf(entry.m_kind, entry.m_message.view());
}

// The name is a view into `message`, so the key must not outlive that text.
CBSFNAnalysis::Key CBSFNAnalysis::KeyOf(EntryKind kind, std::string_view message) {
    if (kind == EntryKind::BsfnCall) {
        const std::string_view name = CallName(message);
        return {name, Level(message), HashOf(name)};
    }
    if (kind == EntryKind::BsfnReturn) {
        const std::string_view name = ReturnName(message);
        return {name, Level(message), HashOf(name)};
    }
    return {};
}

void CBSFNAnalysis::AddEntry(CLogDetail* entry) {
    AddEntry(entry, KeyOf(*entry));
}

const CBSFNAnalysis::CBSFN* CBSFNAnalysis::AddEntry(CLogDetail* entry, const Key& key) {
    if (entry->m_kind == EntryKind::BsfnCall) {
        CBSFN& function = FindOrCreate(key);
        function.Open(entry, key.level);
        return &function;
    }
    if (entry->m_kind == EntryKind::BsfnReturn) {
        // A return whose call was never seen still creates a record, one without instances.
        CBSFN& function = FindOrCreate(key);
        function.CloseInstances(*entry, key.level);
        return &function;
    }
    return nullptr;
}

void CBSFNAnalysis::AddObjectCall(CLogDetail* entry) {
    const std::string_view name = ObjectCallName(entry->m_message.view());
    FindOrCreate(name, HashOf(name)).Open(entry, 1);
}

void CBSFNAnalysis::CloseObjectCall(CLogDetail* pendingCall, const CLogDetail* entry) {
    // The name comes from the pending call, as the closing entry may be about anything; it
    // supplies only the end time.
    const std::string_view name = ObjectCallName(pendingCall->m_message.view());
    FindOrCreate(name, HashOf(name)).CloseInstances(*entry, 1);
}

// The pointer leads into m_open and is invalid once a new level is added there. A level stays
// listed after its calls are closed and is used again.
CBSFNAnalysis::CBSFN::OpenCalls* CBSFNAnalysis::CBSFN::OpenAt(std::int32_t level) {
    auto slot = std::find_if(m_open.begin(), m_open.end(),
                             [level](const OpenCalls& s) { return s.level == level; });
    return slot == m_open.end() ? nullptr : &*slot;
}

void CBSFNAnalysis::CBSFN::Open(CLogDetail* call, std::int32_t level) {
    // An index and not a pointer is kept, since m_instances moves its elements when it grows.
    const auto index = static_cast<std::uint32_t>(m_instances.size());
    m_instances.push_back({call, call->m_timeOfDay, 0, level});
    OpenCalls* open = OpenAt(level);
    if (open == nullptr) {
        open = &m_open.emplace_back();
        open->level = level;
    }
    (call->m_timeOfDay == 0 ? open->untimed : open->timed).push_back(index);
}

void CBSFNAnalysis::CBSFN::CloseInstances(const CLogDetail& returnEntry, std::int32_t level) {
    OpenCalls* open = OpenAt(level);
    if (open == nullptr) return;
    const std::uint64_t end = returnEntry.m_timeOfDay;
    const float threshold = m_analysis->m_threshold;
    // Newest first: the long calls are put at the front in that order.
    for (auto it = open->timed.rbegin(); it != open->timed.rend(); ++it) {
        CBSFNInstance& instance = m_instances[*it];
        instance.m_end = end;
        const std::uint64_t elapsed = ElapsedMicros(instance.m_start, end);
        const float seconds = MicrosToSeconds(elapsed);
        // With deferral on, the call entry is left untouched, because another thread files the
        // same entries; the figures below are still updated at once.
        if (m_analysis->m_deferred != nullptr) {
            m_analysis->m_deferred->writes.push_back(
                {m_analysis->m_deferred->at, instance.m_callEntry, seconds});
        } else {
            instance.m_callEntry->m_duration = seconds;
        }
        if (seconds > threshold) m_analysis->m_longCalls.push_front(instance.m_callEntry);
        m_total += elapsed;
        m_longest = std::max(m_longest, elapsed);
        // The first measured call sets the shortest time outright; a minimum with the unset 0
        // would stay 0. Calls of 3 s and 1 s closed together give a longest of 3 s, a shortest of
        // 1 s and a total of 4 s.
        m_shortest = m_shortest == 0 ? elapsed : std::min(m_shortest, elapsed);
    }
    // A return at time 0 leaves m_end at 0, so these calls still count as open;
    // the calls without a start time are then left exactly as they were.
    if (end == 0) return;
    // Calls without a start time get an end but no duration, and add nothing to the totals.
    for (std::uint32_t i : open->untimed)
        m_instances[i].m_end = end;
    open->timed.clear();
    open->untimed.clear();
}

std::uint64_t AverageMicros(const CBSFNAnalysis::CBSFN& f) {
    // Keeps a function known only from returns from dividing by zero. Open and untimed calls do
    // count in the divisor.
    if (f.m_instances.empty()) return 0;
    return f.m_total / f.m_instances.size();
}

}  // namespace sondar
