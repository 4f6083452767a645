#pragma once
// Following a log that a running program appends to: the model of a finished
// load carried on with the lines appended since, so that it is always the
// model a whole load of the grown file would give. A read of the new bytes
// runs on any thread; filing them changes the model and runs where the model
// is read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "load/LoadLog.h"
#include "model/LogLoad.h"
#include "platform/GrowingFile.h"

namespace sondar {

// What format detection found, as far as a later line can change it.
struct DetectedFormat {
    bool known = false;
    std::uint32_t format = 0;
    std::int32_t messageColumn = 0;
    std::int32_t tabCount = 0;
    bool operator==(const DetectedFormat&) const = default;
};

// Where the next read starts and what it checks against: a plain value, so a
// worker reads with a copy while the model's thread files the last read.
struct FollowCursor {
    std::string path;
    platform::FileStamp file;     // the file followed, its size as last seen
    std::uint64_t filed = 0;      // the bytes of the lines filed; the rest waits for its line end
    bool settled = false;         // `filed` and `detected` worked out from the first load
    std::uint64_t loadSize = 0;   // the bytes the first load read
    DetectionFields previous;     // what detection starts from
    DetectedFormat detected;      // of the lines filed
    bool detectionFinal = false;  // the lines filed are enough that no later one changes it
    bool continuable = false;     // the first load read the whole file as it was then
    bool plainFile = false;       // a file that can be followed at all
    std::uint64_t stepBytes = 4 << 20;  // the most one read takes
};

enum class FollowChange {
    None,     // nothing new, or only the start of a line
    Grew,     // whole lines were appended
    Restart,  // the file was cut, replaced, or its format reads differently now
};

struct FollowRead {
    FollowChange change = FollowChange::None;
    std::string reason;   // Restart: why, in the program's words
    std::string bytes;    // Grew: the whole lines after the cursor's `filed`
    FollowCursor cursor;  // the cursor once they are filed
    bool more = false;    // the file held more than one read takes: read again soon
};

// Reads what was appended past the cursor; any thread, touches no model.
FollowRead ReadAppended(const FollowCursor& cursor);

// What one filing changed. Only the lists of these threads and users grew or
// changed at their end (their last entry may have been dropped or become a
// timing gap); processes, threads and users were only ever appended.
struct FollowGrowth {
    std::size_t entriesBefore = 0;
    std::size_t processesBefore = 0;         // processes from here on are new
    std::size_t usersBefore = 0;             // JAS users by number from here on are new
    std::size_t gapsBefore = 0;              // timing gaps from here on are new
    std::vector<const CProcess*> processes;  // every process that got an entry
    std::vector<const CThread*> threads;     // every thread that got an entry
    std::vector<const CJASUser*> users;      // every JAS user that got an entry
    bool Empty() const { return processes.empty() && users.empty(); }
};

class CFollowLog {
public:
    // Carries on `model`, which a load built and whose outcome said `resume`;
    // `options` are the load's (the model keeps its own analysis settings). A model of no known
    // format is never filed into: a read asks for a restart once the file reads as a log.
    CFollowLog(std::shared_ptr<CLogModel> model, const LoadOptions& options,
               const LoadOutcome::Resume& resume, bool formatKnown);
    CFollowLog(const CFollowLog&) = delete;
    CFollowLog& operator=(const CFollowLog&) = delete;

    const FollowCursor& Cursor() const { return m_cursor; }
    const std::shared_ptr<CLogModel>& Model() const { return m_model; }
    // The most bytes one read takes (at least a line's worth); 4 MiB unless set.
    void SetStepBytes(std::uint64_t bytes);

    // Takes a read made from Cursor(): files its lines when it grew and moves
    // the cursor on; a restart changes nothing.
    FollowGrowth File(FollowRead read);
    // Reads and files on the calling thread.
    FollowChange Step(FollowGrowth* growth = nullptr, std::string* reason = nullptr);

private:
    std::shared_ptr<CLogModel> m_model;
    LoadOptions m_options;
    LogLoad m_load;
    FollowCursor m_cursor;
};

}  // namespace sondar
