// The three entry points of libE1Agent.so; everything else stays hidden.
#pragma GCC visibility push(default)
#include "E1Agent.h"
#pragma GCC visibility pop

#include <cstring>

#include "AgentClient.h"
#include "RecordFetch.h"

namespace {

using namespace sondar::agent;

// Copies `text` into a buffer of `units`, cut to fit, zero-terminated and
// zero-filled to its end, whatever length the peer sent.
void CopyText(const std::u16string& text, char16_t* out, int units) {
    // One unit is kept for the terminator: with `units` 11 at most 10 are copied, and a text of 4
    // is followed by 7 zeros. `units` must be at least 1, or units - 1 turns into a huge size.
    const std::size_t n = text.size() < static_cast<std::size_t>(units - 1)
                              ? text.size()
                              : static_cast<std::size_t>(units - 1);
    std::memcpy(out, text.data(), n * sizeof(char16_t));
    std::memset(out + n, 0, (static_cast<std::size_t>(units) - n) * sizeof(char16_t));
}

// The body is a 32-bit trace flag followed by the path. Both are read and Done() is checked before
// either output is written, so on failure the caller's buffers keep their old contents.
std::int32_t ReadDebug(std::uint32_t pid, char16_t* debugFile, std::int32_t* tracing) {
    if (debugFile == nullptr || tracing == nullptr) return kAgentBadArgument;
    Frame reply;
    if (const std::int32_t r = CallProcess(pid, Op::ReadDebug, {}, reply); r != 0) return r;
    BodyReader in(reply.body);
    const std::int32_t on = in.I32();
    const std::u16string path = in.Text();
    if (!in.Done()) return kAgentBadReply;
    CopyText(path, debugFile, kAgentDebugFileUnits);
    *tracing = on != 0 ? 1 : 0;
    return 0;
}

// The reply holds the flag alone; any non-zero value is handed on as 1.
std::int32_t ToggleTrace(std::uint32_t pid, std::int32_t* tracing) {
    if (tracing == nullptr) return kAgentBadArgument;
    Frame reply;
    if (const std::int32_t r = CallProcess(pid, Op::ToggleTrace, {}, reply); r != 0) return r;
    BodyReader in(reply.body);
    const std::int32_t on = in.I32();
    if (!in.Done()) return kAgentBadReply;
    *tracing = on != 0 ? 1 : 0;
    return 0;
}

// The body is two texts, user first, so the order of the two reads matters.
std::int32_t ReadSignOn(std::uint32_t pid, char16_t* user, char16_t* environment) {
    if (user == nullptr || environment == nullptr) return kAgentBadArgument;
    Frame reply;
    if (const std::int32_t r = CallProcess(pid, Op::ReadSignOn, {}, reply); r != 0) return r;
    BodyReader in(reply.body);
    const std::u16string u = in.Text();
    const std::u16string e = in.Text();
    if (!in.Done()) return kAgentBadReply;
    CopyText(u, user, kAgentUserUnits);
    CopyText(e, environment, kAgentEnvironmentUnits);
    return 0;
}

}  // namespace

extern "C" {

// Only the buffers of the chosen mode are tested for null: mode 3 ignores debugFile and tracing,
// modes 1 and 2 ignore user and environment.
std::int32_t JDEGetSetProcInfo(std::uint32_t pid, char16_t* debugFile, char16_t* user,
                               char16_t* environment, void* /*extra*/, std::int32_t mode,
                               std::int32_t* tracing) {
    switch (mode) {
        case kProcInfoReadDebug:
            return ReadDebug(pid, debugFile, tracing);
        case kProcInfoToggleTrace:
            return ToggleTrace(pid, tracing);
        case kProcInfoReadSignOn:
            return ReadSignOn(pid, user, environment);
        default:
            return kAgentBadArgument;
    }
}

// The buffered batch goes before the call, so even after a failed clear the next fetch asks the
// process again. A successful reply has an empty body; bytes in it make the result kAgentBadReply.
std::int32_t JDEClearCacheProcessor(std::uint32_t pid, std::int32_t /*all*/) {
    DropReadAhead();
    Frame reply;
    const std::int32_t r = CallProcess(pid, Op::ClearCaches, {}, reply);
    return r != 0 || reply.body.empty() ? r : kAgentBadReply;
}

// Mode 1 sends just the handle and looks at neither cursor nor record. In mode 0, result 0 with a
// cursor of 0 means the end, and result 0 with any other cursor means a record was delivered.
std::int32_t JDECacheFetchProcessor(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                                    void* record, std::int32_t recordSize, std::int32_t mode) {
    if (mode == kCacheCheck) {
        DropReadAhead();
        BodyWriter out;
        out.U64(cache);
        Frame reply;
        const std::int32_t r = CallProcess(pid, Op::CacheCheck, out.Take(), reply);
        return r != 0 || reply.body.empty() ? r : kAgentBadReply;
    }
    // Tested on its own because the next branch writes through the pointer.
    if (cursor == nullptr) return kAgentBadArgument;
    // A null record passes with size 0: the cursor then moves on and nothing is copied.
    if (mode != kCacheFetchNext || recordSize < 0 || (record == nullptr && recordSize > 0)) {
        // A caller loops until the cursor is 0: an error must end its loop.
        *cursor = 0;
        return kAgentBadArgument;
    }
    const std::int32_t r = FetchRecord(pid, cache, cursor, record, recordSize);
    // FetchRecord returns its errors with the cursor still at the old place.
    if (r != 0) *cursor = 0;
    return r;
}

}  // extern "C"
