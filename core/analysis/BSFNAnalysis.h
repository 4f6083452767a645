#pragma once
// Business-function call statistics of one process, thread or JAS user:
// calls matched with their returns by function name and nesting level.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/FrontList.h"
#include "base/LogDetail.h"
#include "shell/AnalysisSettings.h"

namespace sondar {

class CBSFNAnalysis {
public:
    class CBSFN {
    public:
        struct CBSFNInstance {
            CLogDetail* m_callEntry = nullptr;
            std::uint64_t m_start = 0;
            std::uint64_t m_end = 0;  // 0 while the call is open
            std::int32_t m_level = 0;
        };

        CBSFN(CBSFNAnalysis* analysis, std::string name)
            : m_analysis(analysis), m_name(std::move(name)) {}

        // Closes every open instance at this level, newest first, each measured
        // from its own start.
        void CloseInstances(const CLogDetail& returnEntry, std::int32_t level);

        CBSFNAnalysis* m_analysis;
        std::string m_name;
        std::vector<CBSFNInstance> m_instances;
        std::uint64_t m_longest = 0;
        std::uint64_t m_shortest = 0;  // 0: not set yet
        std::uint64_t m_total = 0;

    private:
        friend class CBSFNAnalysis;
        void Open(CLogDetail* call, std::int32_t level);
        // Indexes of the open instances of one level, oldest first: a return
        // closes them without walking every call the function ever had. Calls
        // at midnight are kept apart: a return at midnight leaves them open and
        // unchanged, so it must not walk them either.
        struct OpenCalls {
            std::int32_t level = 0;
            std::vector<std::uint32_t> timed;
            std::vector<std::uint32_t> untimed;  // m_start 0
        };
        OpenCalls* OpenAt(std::int32_t level);
        std::vector<OpenCalls> m_open;
    };

    // Calls longer than the settings' threshold are long calls.
    explicit CBSFNAnalysis(const AnalysisSettings& settings);
    CBSFNAnalysis(const CBSFNAnalysis&) = delete;
    CBSFNAnalysis& operator=(const CBSFNAnalysis&) = delete;

    // Kernel logs: a BsfnCall or BsfnReturn entry.
    void AddEntry(CLogDetail* entry);
    // The function name and level a kernel call or return line carries.
    struct Key {
        std::string_view name;
        std::int32_t level = 0;
        std::size_t hash = 0;  // of the name, taken once for every analysis that files it
        // The process' record of the function, once the process' analysis filed
        // the entry: its threads' analyses find their own record by it, without
        // reading the name again.
        const CBSFN* processFunction = nullptr;
        // The name interned in the document's pool, when it was: one storage
        // for each name, so two keys with one have the same name if they have the same.
        const void* nameId = nullptr;
    };
    static Key KeyOf(const CLogDetail& entry);
    // The same from an entry's kind and message text.
    static Key KeyOf(EntryKind kind, std::string_view message);
    // AddEntry with the key read already (a process and its thread both take the
    // entry); returns the function's record, null for an entry of another kind.
    // Keys that carry a processFunction must all come from one other analysis.
    const CBSFN* AddEntry(CLogDetail* entry, const Key& key);
    // JAS logs: an object call opens an instance at level 1 ...
    void AddObjectCall(CLogDetail* entry);
    // ... which the user's next entry closes.
    void CloseObjectCall(CLogDetail* pendingCall, const CLogDetail* entry);

    // Looked up with the name as a view into the message: no string per entry.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, CBSFN, NameHash, std::equal_to<>> m_functions;
    FrontList<CLogDetail*> m_longCalls;

    // The call durations this analysis measured, to be written into the call
    // entries later and in order (another thread files the same entries).
    struct DeferredDurations {
        struct Write {
            std::size_t at;  // the `at` that was current when it was measured
            CLogDetail* call;
            float seconds;
        };
        std::vector<Write> writes;
        std::size_t at = 0;  // set by the filer before each entry
    };
    // When set, measured durations go here instead of into the call entries.
    DeferredDurations* m_deferred = nullptr;

    // Name and level as the kernel call and return lines carry them.
    static std::string_view CallName(std::string_view message);
    static std::string_view ReturnName(std::string_view message);
    static std::int32_t Level(std::string_view message);
    // The bracketed "Application Name [..]" and "Version [..]" of a call line; empty without.
    static std::string_view Application(std::string_view message);
    static std::string_view Version(std::string_view message);
    static std::string_view ObjectCallName(std::string_view message);

private:
    CBSFN& FindOrCreate(std::string_view name, std::size_t hash);
    CBSFN& FindOrCreate(const Key& key);
    void Index(CBSFN* function, const Key& key);
    float m_threshold;  // seconds
    // m_functions by name hash, open addressing: a lookup costs no hashing of
    // its own and no walk through the map's nodes. The first functions stand in
    // the object (most threads call one or two, and a log may have a million
    // threads); the table is made when one more comes.
    // `source` is the other analysis' record of the same function and `nameId`
    // its interned name, when known.
    struct Slot {
        std::size_t hash = 0;
        CBSFN* function = nullptr;  // null: free
        const CBSFN* source = nullptr;
        const void* nameId = nullptr;
    };
    static bool Matches(Slot& slot, const Key& key);
    static constexpr std::size_t kInlineFunctions = 2;
    std::vector<Slot> m_slots;
    Slot m_inline[kInlineFunctions];  // the functions, while m_slots is empty
    void Insert(const Slot& slot);    // into m_slots
};

// Average in microseconds: total / calls, truncated; 0 without calls or time.
std::uint64_t AverageMicros(const CBSFNAnalysis::CBSFN& f);

}  // namespace sondar
