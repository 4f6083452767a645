#pragma once
// Mode 0 of the fetch function. The caller asks for one record at a time and
// goes on where it left off, so records come from a read-ahead buffer of one
// batch (op 7): one connection serves a few hundred calls.

#include <cstdint>

namespace sondar::agent {

// The record at `*cursor` of `cache` into `record`, cut or zero-filled to
// `recordSize`, and `*cursor` past it; `*cursor` 0 when there is none. Served
// from the read-ahead buffer when it holds that record of that process and
// cache, else from a new batch. Thread-safe. The caller checks the arguments
// and sets the cursor to 0 on failure.
std::int32_t FetchRecord(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                         void* record, std::int32_t recordSize);

// Forgets the read-ahead batch: a check (mode 1) or a clear starts afresh.
void DropReadAhead();

}  // namespace sondar::agent
