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
