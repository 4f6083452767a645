#pragma once
// Compressed logs and archives, read as a stream of the bytes they hold:
// nothing is unpacked to disk. What a file is comes from its first bytes,
// never from its name.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ByteSource.h"

namespace sondar::platform {

// The bytes PackingOf looks at (a tar header names itself at 257).
inline constexpr std::size_t kPackingHead = 512;

// The packing told by a file's first bytes: "gzip", "bzip2", "xz", "zstd",
// "lz4", "lzip", "compress", "zip", "7-Zip", "rar" or "tar"; empty for
// anything else, a plain log among it.
std::string_view PackingOf(std::string_view head);
// PackingOf the first bytes of a regular file; empty for anything else (a
// folder, a FIFO or a device is never opened) and for a file that cannot be read.
std::string PackingOfFile(const std::string& path);

// What unpacking may produce before it is refused as a decompression bomb.
// The count is of the bytes actually produced, never of what a header claims.
struct UnpackLimits {
    // More than this many bytes out for each byte in...
    double maxRatio = 1000;
    // ...once this many bytes came out (a small file of one repeated line is no bomb).
    std::uint64_t ratioFrom = std::uint64_t{64} << 20;
    // Never more than this many bytes in all (0: the machine's memory).
    std::uint64_t maxBytes = 0;
};

struct ArchiveEntry {
    std::string name;  // the path inside the archive; for a compressed file, its own name unpacked
    std::uint64_t size = 0;  // bytes it unpacks to
};

// The entries of the packed file at `path` that hold data (folders and links
// are left out), with the bytes each unpacks to, counted where no header says.
// A compressed file has one, named after the file less its packing suffix.
// False with `error` set (the reason, not the path) when the file cannot be
// read, is not packed, or is damaged before its end.
bool ListArchive(const std::string& path, std::vector<ArchiveEntry>& entries, std::string& error,
                 const UnpackLimits& limits = {});

// True when the packed file at `path` is an archive of entries (a zip, or a
// tar inside gzip), false for a compressed file's one stream and for a file
// that cannot be read; only the start of it is unpacked to tell.
bool HoldsEntriesInside(const std::string& path);

// Entries that look like logs (by name: ".log", ".txt", "debug", "jas",
// "jde") first, each group in the archive's order.
void LogsFirst(std::vector<ArchiveEntry>& entries);

// The name of a compressed file's one entry: its base name less the packing suffix.
std::string StreamEntryName(const std::string& path);

// "ARCHIVE::ENTRY" split into the file and the entry: the first "::" before
// which an existing file stands. A path naming an existing file is that file
// (entry empty), whatever it holds.
struct EntryPath {
    std::string file;
    std::string entry;
};
EntryPath SplitEntryPath(const std::string& path);

// The bytes of one entry of a packed file, read once from start to end. A
// damaged or cut file ends early: what came is kept and Fault says why. A
// stream that grows past the limits ends at once and is Refused.
class UnpackSource final : public ByteSource {
public:
    ~UnpackSource() override;
    UnpackSource(const UnpackSource&) = delete;
    UnpackSource& operator=(const UnpackSource&) = delete;

    long Read(char* buffer, std::size_t n) override;
    bool Rewind() override { return false; }
    // Unknown until the end: a stream has no size up front.
    std::uint64_t Size() const override { return 0; }
    bool CanRewind() const override { return false; }
    bool Changed() const override { return m_packed->Changed(); }

    // The packed file's size when it was opened, and how much of it was taken
    // so far (safe to ask from any thread): the share read of a stream.
    std::uint64_t PackedSize() const { return m_packedSize; }
    std::uint64_t PackedRead() const { return m_packedRead.load(std::memory_order_relaxed); }
    std::uint64_t BytesOut() const { return m_out; }
    // Why the data ended before its end; empty when it was read whole.
    const std::string& Fault() const { return m_fault; }
    bool Refused() const { return m_refused; }
    const std::string& Packing() const { return m_packing; }
    const std::string& Entry() const { return m_entry; }

    // Opens the entry `entry` of `packed` (named `path`, for a compressed
    // file's entry name); an empty `entry` takes the one entry there is. Null
    // with `error` set (the reason) when the file is not packed, the entry is
    // not there, or several entries leave the choice open.
    static std::unique_ptr<UnpackSource> Open(std::unique_ptr<ByteSource> packed,
                                              const std::string& path, const std::string& entry,
                                              std::string& error, const UnpackLimits& limits = {});

    struct Reader;  // the library's reading state

private:
    UnpackSource(std::unique_ptr<ByteSource> packed, UnpackLimits limits);
    bool Start(std::string& error);  // the first header
    void Fail(std::string reason, bool refused);
    void CheckGzipTrailer();

    std::unique_ptr<ByteSource> m_packed;
    std::unique_ptr<Reader> m_reader;
    UnpackLimits m_limits;
    std::uint64_t m_packedSize;
    std::atomic<std::uint64_t> m_packedRead{0};
    std::uint64_t m_out = 0;
    std::string m_fault;
    std::string m_packing;
    std::string m_entry;
    bool m_refused = false;
    bool m_ended = false;
    bool m_checkGzip = false;  // a gzip stream, checked against its trailer at the end
    unsigned long m_crc = 0;
};

}  // namespace sondar::platform
