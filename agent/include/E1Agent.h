#pragma once
// The process agent: reads and changes the state of a running JDE program.
// Loaded at run time (dlopen) by file name; every function takes the target's
// process id first and returns 0 on success. Text is null-terminated UTF-16.

#include <cstdint>

extern "C" {

// Buffer sizes the caller provides, in UTF-16 units (extra: in bytes).
constexpr int kAgentDebugFileUnits = 260;
constexpr int kAgentUserUnits = 11;
constexpr int kAgentEnvironmentUnits = 11;
constexpr int kAgentExtraBytes = 512;

// Modes of JDEGetSetProcInfo.
constexpr std::int32_t kProcInfoReadDebug = 1;    // fills debugFile and tracing
constexpr std::int32_t kProcInfoToggleTrace = 2;  // sets tracing to the new state
constexpr std::int32_t kProcInfoReadSignOn = 3;   // fills user and environment

// Modes of JDECacheFetchProcessor.
constexpr std::int32_t kCacheFetchNext = 0;  // *cursor != 0 after the call: a record was written
constexpr std::int32_t kCacheCheck = 1;      // result 0: the cache exists

// Non-zero results of libE1Agent.so, one per reason.
constexpr std::int32_t kAgentBadArgument = 1;    // a null buffer, a bad mode or size
constexpr std::int32_t kAgentNoEndpoint = 2;     // no endpoint for the pid, or nobody listens
constexpr std::int32_t kAgentUnsafeDir = 3;      // runtime directory not ours, not 0700, a symlink
constexpr std::int32_t kAgentPeerMismatch = 4;   // the answering process is another pid or user
constexpr std::int32_t kAgentTimedOut = 5;       // no complete reply within the time-out
constexpr std::int32_t kAgentBadReply = 6;       // malformed, wrong version, oversized or cut short
constexpr std::int32_t kAgentRefused = 7;        // the process answered with an error status
constexpr std::int32_t kAgentConnectFailed = 8;  // any other socket failure

std::int32_t JDEGetSetProcInfo(std::uint32_t pid, char16_t* debugFile, char16_t* user,
                               char16_t* environment, void* extra, std::int32_t mode,
                               std::int32_t* tracing);

// Clears every jdeCache cache of the process; `all` is always 1.
std::int32_t JDEClearCacheProcessor(std::uint32_t pid, std::int32_t all);

std::int32_t JDECacheFetchProcessor(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                                    void* record, std::int32_t recordSize, std::int32_t mode);

using JDEGetSetProcInfoFn = decltype(&JDEGetSetProcInfo);
using JDEClearCacheProcessorFn = decltype(&JDEClearCacheProcessor);
using JDECacheFetchProcessorFn = decltype(&JDECacheFetchProcessor);
}
