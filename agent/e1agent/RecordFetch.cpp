#include "RecordFetch.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "AgentClient.h"
#include "E1Agent.h"

namespace sondar::agent {
namespace {

// Records asked for per batch; the peer sends what fits one reply body.
constexpr std::uint32_t kBatchRecords = 4096;

// One batch of one process' cache: records `first` .. `first + count - 1`,
// the next one to serve at `served`. At most one reply body of memory.
struct ReadAhead {
    bool valid = false;
    std::uint32_t pid = 0;
    std::uint64_t cache = 0;
    std::uint64_t first = 0;
    std::uint32_t count = 0;
    std::uint32_t size = 0;
    std::uint32_t served = 0;
    std::vector<std::uint8_t> bytes;

    bool Holds(std::uint32_t p, std::uint64_t c, std::uint64_t cursor) const {
        return valid && pid == p && cache == c && first + served == cursor && served < count;
    }
};

std::mutex g_mutex;
ReadAhead g_readAhead;

// Longer records are cut to the caller's size, shorter ones zero-filled.
void CopyRecord(const std::uint8_t* bytes, std::size_t size, void* record,
                std::int32_t recordSize) {
    const auto want = static_cast<std::size_t>(recordSize);
    const std::size_t n = size < want ? size : want;
    if (n > 0) std::memcpy(record, bytes, n);
    if (want > n) std::memset(static_cast<std::uint8_t*>(record) + n, 0, want - n);
}

// Op 6: one record.
std::int32_t FetchSingle(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                         void* record, std::int32_t recordSize) {
    BodyWriter out;
    out.U64(cache);
    out.U64(*cursor);
    Frame reply;
    if (const std::int32_t r = CallProcess(pid, Op::CacheFetch, out.Take(), reply); r != 0)
        return r;
    BodyReader in(reply.body);
    const std::uint64_t next = in.U64();
    const std::uint32_t size = in.U32();
    const std::uint8_t* bytes = in.Bytes(size);
    if (!in.Done() || (next == 0 && size != 0)) return kAgentBadReply;
    if (next != 0) CopyRecord(bytes, size, record, recordSize);
    *cursor = next;
    return 0;
}

enum class Batch { Filled, End, Single };

// Op 7 from `cursor` into `into`. Single: the peer does not know op 7, or the
// record there does not fit a batch.
std::int32_t FetchBatch(std::uint32_t pid, std::uint64_t cache, std::uint64_t cursor,
                        ReadAhead& into, Batch& batch) {
    BodyWriter out;
    out.U64(cache);
    out.U64(cursor);
    out.U32(kBatchRecords);
    Frame reply;
    const std::int32_t r = CallProcess(pid, Op::CacheFetchBatch, out.Take(), reply);
    if (r == kAgentRefused && reply.status == static_cast<std::int32_t>(Status::BadRequest)) {
        batch = Batch::Single;
        return 0;
    }
    if (r != 0) return r;
    BodyReader in(reply.body);
    const std::uint64_t next = in.U64();
    const std::uint32_t count = in.U32();
    const std::uint32_t size = in.U32();
    const std::uint8_t* bytes = in.Bytes(std::uint64_t{count} * size);
    if (!in.Done() || count > kBatchRecords) return kAgentBadReply;
    if (count == 0) {
        if (next == 0) {
            batch = Batch::End;
            return 0;
        }
        if (next != cursor + 1) return kAgentBadReply;
        batch = Batch::Single;
        return 0;
    }
    // The cursor after the last record must be the one the peer names, and not wrap to 0.
    if (cursor > UINT64_MAX - count || next != cursor + count) return kAgentBadReply;
    into.valid = true;
    into.pid = pid;
    into.cache = cache;
    into.first = cursor;
    into.count = count;
    into.size = size;
    into.served = 0;
    into.bytes.assign(bytes, bytes + std::size_t{count} * size);
    batch = Batch::Filled;
    return 0;
}

}  // namespace

std::int32_t FetchRecord(std::uint32_t pid, std::uint64_t cache, std::uint64_t* cursor,
                         void* record, std::int32_t recordSize) {
    std::lock_guard lock(g_mutex);
    ReadAhead& ahead = g_readAhead;
    if (!ahead.Holds(pid, cache, *cursor)) {
        // Another process, cache or place in it: what is buffered is not what is asked for.
        ahead.valid = false;
        Batch batch = Batch::End;
        if (const std::int32_t r = FetchBatch(pid, cache, *cursor, ahead, batch); r != 0) return r;
        if (batch == Batch::Single) return FetchSingle(pid, cache, cursor, record, recordSize);
        if (batch == Batch::End) {
            *cursor = 0;
            return 0;
        }
    }
    CopyRecord(ahead.bytes.data() + std::size_t{ahead.served} * ahead.size, ahead.size, record,
               recordSize);
    ++ahead.served;
    *cursor = ahead.first + ahead.served;
    return 0;
}

void DropReadAhead() {
    std::lock_guard lock(g_mutex);
    g_readAhead.valid = false;
}

}  // namespace sondar::agent
