/*
 * Unpacks compressed files and archives through libarchive, which pulls packed bytes from a byte
 * source by callback, and hands out the bytes of one entry or lists them all. One reader struct
 * owns the library handle and serves both the load and the listing. It has to be begun first, then
 * moved to an entry, and only then can data be read. The callback also counts the packed bytes and
 * keeps the first and last few, which the size limits, the packing's name and the gzip check rely
 * on.
 */
#include "platform/Archive.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "platform/File.h"

namespace sondar::platform {
namespace {

// The offset is counted from the start of the file, because a tar's mark does not stand at its
// beginning.
struct Magic {
    std::size_t offset;
    std::string_view bytes;
    std::string_view packing;
};

using namespace std::string_view_literals;
// PackingOf takes the first match in this order. The sv suffix keeps a zero byte inside a literal
// as part of its length, and one literal is split because a hex escape would swallow the digit
// after it.
constexpr std::array kMagics{
    Magic{0, "\x1f\x8b"sv, "gzip"sv},
    Magic{0, "BZh"sv, "bzip2"sv},
    Magic{0,
          "\xfd"
          "7zXZ\0"sv,
          "xz"sv},
    Magic{0, "\x28\xb5\x2f\xfd"sv, "zstd"sv},
    Magic{0, "\x04\x22\x4d\x18"sv, "lz4"sv},
    Magic{0, "LZIP"sv, "lzip"sv},
    Magic{0, "\x1f\x9d"sv, "compress"sv},
    Magic{0, "PK\x03\x04"sv, "zip"sv},
    Magic{0, "PK\x05\x06"sv, "zip"sv},  // an empty zip
    Magic{0, "7z\xbc\xaf\x27\x1c"sv, "7-Zip"sv},
    Magic{0, "Rar!\x1a\x07"sv, "rar"sv},
    Magic{257, "ustar"sv, "tar"sv},
};

constexpr std::array kSuffixes{".gz"sv,  ".tgz"sv, ".bz2"sv, ".xz"sv,
                               ".zst"sv, ".lz4"sv, ".lz"sv,  ".Z"sv};

// One callback hands the library at most this much, 1 MiB.
constexpr std::size_t kPackedBlock = 1 << 20;

// Physical memory, not what is free now. When the system gives no usable figure the result is the
// largest value, which amounts to no limit.
std::uint64_t MachineMemory() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
}

// Empty while `out` bytes out of `in` bytes in stay within the limits, else why not.
std::string OverLimits(const UnpackLimits& limits, std::uint64_t out, std::uint64_t in) {
    // A maxBytes of 0 stands for the machine's memory. The shift by 20 turns bytes into whole MiB
    // for the message.
    const std::uint64_t most = limits.maxBytes != 0 ? limits.maxBytes : MachineMemory();
    if (out > most)
        return "refused: it unpacks to more than " + std::to_string(most >> 20) +
               " MiB, more than this machine can hold";
    // Below ratioFrom the ratio is not looked at, so a small, very repetitive file passes. With a
    // maxRatio of 100, for example, 2 MiB read would allow 200 MiB out.
    if (out > limits.ratioFrom && static_cast<double>(out) > limits.maxRatio * double(in))
        return "refused: it unpacks to more than " +
               std::to_string(static_cast<std::uint64_t>(limits.maxRatio)) +
               " times its packed size (a decompression bomb)";
    return {};
}

std::string ErrorOf(archive* a, std::string_view otherwise) {
    const char* text = archive_error_string(a);
    return text != nullptr && *text != '\0' ? std::string(text) : std::string(otherwise);
}

// The raw format presents a bare compressed stream as one entry. The format is settled only once a
// header has been read, so ask after NextFile.
bool IsStream(archive* a) {
    return archive_format(a) == ARCHIVE_FORMAT_RAW;
}

// Directories, links and other special entries are passed over.
bool HoldsData(archive* a, archive_entry* e) {
    return IsStream(a) || archive_entry_filetype(e) == AE_IFREG;
}

}  // namespace

// libarchive reading from a byte source through its callbacks: the packed
// file is read like any log, up to its size at open.
struct UnpackSource::Reader {
    archive* a = nullptr;
    // Borrowed, like the counter below: both must be set before Begin and outlive the library
    // handle.
    ByteSource* packed = nullptr;
    std::atomic<std::uint64_t>* read = nullptr;
    std::unique_ptr<char[]> block = std::make_unique_for_overwrite<char[]>(kPackedBlock);
    std::string head;   // the first bytes, for the packing's name
    char tail[8] = {};  // the last bytes read: a gzip stream's check sum and length

    ~Reader() { Close(); }
    void Close() {
        if (a != nullptr) archive_read_free(a);
        a = nullptr;
    }

    // Called by the library whenever it wants more packed bytes. The block must stay untouched
    // until the next call, and a return of 0 tells the library that the input has ended.
    static la_ssize_t Fill(archive* a, void* self, const void** buffer) {
        auto* r = static_cast<Reader*>(self);
        const long n = r->packed->Read(r->block.get(), kPackedBlock);
        if (n < 0) {
            archive_set_error(a, EIO, "the file could not be read");
            return -1;
        }
        // Short reads may fill the head bit by bit; it stops growing at kPackingHead.
        if (r->head.size() < kPackingHead)
            r->head.append(r->block.get(), std::min<std::size_t>(static_cast<std::size_t>(n),
                                                                 kPackingHead - r->head.size()));
        if (n >= 8) {
            std::memcpy(r->tail, r->block.get() + n - 8, 8);
        } else if (n > 0) {
            // A short read shifts the older bytes down to make room. With n = 3, bytes 3 to 7 move
            // to 0 to 4 and the new ones go to 5 to 7; the ranges overlap, hence memmove.
            std::memmove(r->tail, r->tail + n, static_cast<std::size_t>(8 - n));
            std::memcpy(r->tail + 8 - n, r->block.get(), static_cast<std::size_t>(n));
        }
        r->read->fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
        *buffer = r->block.get();
        return n;
    }

    // The next entry that holds data: 1 with `e` set, 0 at the end, -1 with
    // `error` set when the archive breaks off before its end.
    int NextFile(archive_entry*& e, std::string& error) {
        for (;;) {
            const int status = archive_read_next_header(a, &e);
            if (status == ARCHIVE_EOF) return 0;
            // A warning still leaves a usable header, so only the worse statuses end the walk.
            if (status < ARCHIVE_WARN) {
                error = "damaged or cut short (" + ErrorOf(a, "unreadable header") + ")";
                return -1;
            }
            if (archive_format(a) == ARCHIVE_FORMAT_EMPTY) return 0;
            // Data of an entry passed over need not be read here: the library skips it when asked
            // for the next header.
            if (HoldsData(a, e)) return 1;
        }
    }
    // An entry's name; a compressed file's one stream is named after the file.
    std::string NameOf(archive_entry* e, const std::string& path) const {
        if (IsStream(a)) return StreamEntryName(path);
        const char* name = archive_entry_pathname(e);
        return name != nullptr ? name : "";
    }

    // Only the packings named by PackingOf: no filter that runs another program.
    bool Begin(std::string& error) {
        // Frees an earlier handle, so that beginning again does not leak it.
        Close();
        a = archive_read_new();
        if (a == nullptr) {
            error = "not enough memory";
            return false;
        }
        archive_read_support_filter_gzip(a);
        archive_read_support_filter_bzip2(a);
        archive_read_support_filter_xz(a);
        archive_read_support_filter_zstd(a);
        archive_read_support_filter_lz4(a);
        archive_read_support_filter_lzip(a);
        archive_read_support_filter_compress(a);
        archive_read_support_format_zip(a);
        archive_read_support_format_7zip(a);
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        archive_read_support_format_tar(a);
        archive_read_support_format_empty(a);
        // Raw accepts input that no other format claims, even plain text. A successful Begin
        // therefore does not prove that the file is packed; callers ask PackingOf for that.
        archive_read_support_format_raw(a);
        // The open and close callbacks are null because the byte source is opened and owned
        // elsewhere.
        if (archive_read_open(a, this, nullptr, &Reader::Fill, nullptr) != ARCHIVE_OK) {
            error = "damaged or cut short (" + ErrorOf(a, "unreadable start") + ")";
            return false;
        }
        return true;
    }
};

namespace {

// A packed file on disk read through the library, to look into it.
struct PackedFile {
    std::unique_ptr<ByteSource> file;
    std::atomic<std::uint64_t> read{0};
    UnpackSource::Reader r;  // goes first: it reads from the two above

    bool Open(const std::string& path, std::string& error) {
        file = OpenShared(path, error);
        if (!file) return false;
        // Both pointers come before Begin, since opening the archive already calls Fill to
        // recognise the format.
        r.packed = file.get();
        r.read = &read;
        return r.Begin(error);
    }
};

}  // namespace

std::string_view PackingOf(std::string_view head) {
    for (const Magic& m : kMagics) {
        // The length test comes first because substr throws when the offset lies past the end. The
        // tar mark, for one, needs 257 + 5 = 262 bytes.
        if (head.size() >= m.offset + m.bytes.size() &&
            head.substr(m.offset, m.bytes.size()) == m.bytes)
            return m.packing;
    }
    return {};
}

std::string PackingOfFile(const std::string& path) {
    struct stat st {};
    // Checked before opening, so that a pipe or device is not opened just to be looked at. The
    // path may change in between, so the open does not block and fstat repeats the test on the
    // descriptor itself.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string head(kPackingHead, '\0');
    const ssize_t n =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, head.data(), head.size()) : -1;
    ::close(fd);
    // Cut to what was read, so the zero padding is not compared; a failed read leaves nothing to
    // match.
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return std::string(PackingOf(head));
}

std::string StreamEntryName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (std::string_view suffix : kSuffixes) {
        // Takes off one suffix at most: "/logs/a.log.gz" gives "a.log" and "b.tgz" gives "b.tar".
        // A name that is nothing but a suffix stays as it is.
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            name.resize(name.size() - suffix.size());
            if (suffix == ".tgz") name += ".tar";
            break;
        }
    }
    return name;
}

bool HoldsEntriesInside(const std::string& path) {
    std::string error;
    PackedFile packed;
    archive_entry* e = nullptr;
    // The order matters: the head is filled by opening, and the format is known after NextFile. A
    // gzipped log gives false and a gzipped tar true; any failure also gives false.
    return packed.Open(path, error) && !PackingOf(packed.r.head).empty() &&
           packed.r.NextFile(e, error) == 1 && !IsStream(packed.r.a);
}

void LogsFirst(std::vector<ArchiveEntry>& entries) {
    auto looksLikeLog = [](const ArchiveEntry& e) {
        std::string name = e.name;
        // Lower-cased through unsigned char, as tolower is undefined for negative values. The
        // words may match anywhere in the entry's name, its directories included.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (std::string_view word : {".log"sv, ".txt"sv, "debug"sv, "jas"sv, "jde"sv})
            if (name.find(word) != std::string::npos) return true;
        return false;
    };
    // Stable, so each of the two groups keeps the archive's order.
    std::stable_partition(entries.begin(), entries.end(), looksLikeLog);
}

EntryPath SplitEntryPath(const std::string& path) {
    struct stat st {};
    // An existing path wins whole, even when its name contains "::".
    if (::stat(path.c_str(), &st) == 0) return {path, {}};
    // Tries each "::" from the left until the part before it is an existing non-directory:
    // "/a/x.zip::dir/b.log" gives "/a/x.zip" and "dir/b.log". Without such a part the path comes
    // back unsplit.
    for (std::size_t at = path.find("::"); at != std::string::npos; at = path.find("::", at + 1)) {
        const std::string file = path.substr(0, at);
        if (::stat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return {file, path.substr(at + 2)};
    }
    return {path, {}};
}

// The size is asked of the member, since the move has left the parameter null; the caller must
// pass a source.
UnpackSource::UnpackSource(std::unique_ptr<ByteSource> packed, UnpackLimits limits)
    : m_packed(std::move(packed)),
      m_reader(std::make_unique<Reader>()),
      m_limits(limits),
      m_packedSize(m_packed->Size()) {
    m_reader->packed = m_packed.get();
    m_reader->read = &m_packedRead;
}

// Defined here, where Reader is a complete type and can be deleted.
UnpackSource::~UnpackSource() = default;

std::unique_ptr<UnpackSource> UnpackSource::Open(std::unique_ptr<ByteSource> packed,
                                                 const std::string& path, const std::string& entry,
                                                 std::string& error, const UnpackLimits& limits) {
    // Owns the packed source from here on, so an error return releases it too.
    std::unique_ptr<UnpackSource> source(new UnpackSource(std::move(packed), limits));
    Reader& r = *source->m_reader;
    if (!r.Begin(error)) return nullptr;
    // Which entry: the one named, else the only one that holds data.
    std::size_t files = 0;
    std::string first;
    archive_entry* e = nullptr;
    for (int next; (next = r.NextFile(e, error)) != 0;) {
        if (next < 0) return nullptr;
        const std::string here = r.NameOf(e, path);
        // Without a name, a bare stream is taken at once, while an archive is walked to its end to
        // count its files. With a name, the first entry that bears it wins.
        if (entry.empty() ? IsStream(r.a) : here == entry) {
            source->m_packing = std::string(PackingOf(r.head));
            // Only a bare stream is checked: for a gzipped tar, the bytes of one entry are not the
            // whole of what the check sum covers.
            source->m_checkGzip = IsStream(r.a) && source->m_packing == "gzip";
            source->m_entry = here;
            return source;
        }
        if (entry.empty() && ++files == 1) first = here;
        // Filter 0 gives the position in the unpacked data. Walking past entries can unpack them
        // as well, so the limits hold here too.
        const std::string over = OverLimits(
            limits, static_cast<std::uint64_t>(archive_filter_bytes(r.a, 0)), source->PackedRead());
        if (!over.empty()) {
            error = over;
            return nullptr;
        }
    }
    if (!entry.empty()) {
        error = "no entry \"" + entry + "\" in the archive";
        return nullptr;
    }
    if (files == 0) {
        error = "the archive holds no file";
        return nullptr;
    }
    if (files > 1) {
        error = "the archive holds " + std::to_string(files) + " files: name one as ARCHIVE::ENTRY";
        return nullptr;
    }
    // The one file there is: read again up to it.
    if (!source->m_packed->Rewind()) {
        error = "the archive can be read only once: name its entry as ARCHIVE::ENTRY";
        return nullptr;
    }
    source->m_packedRead.store(0);
    r.head.clear();
    // A new object takes over the rewound source and looks for the file by name.
    return Open(std::move(source->m_packed), path, first, error, limits);
}

// The library does not check a gzip stream against its trailer: its CRC-32
// and length (modulo 4 GiB) are compared here with what came out.
void UnpackSource::CheckGzipTrailer() {
    if (!m_checkGzip) return;
    // Builds the value from the highest byte down, whatever the machine's byte order: the bytes 01
    // 02 00 00 give 513.
    auto le32 = [](const char* p) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(p[i]);
        return v;
    };
    const std::uint32_t crc = le32(m_reader->tail);
    const std::uint32_t length = le32(m_reader->tail + 4);
    // Casting the count to 32 bits takes it modulo 4 GiB, as the trailer's length is.
    if (crc != static_cast<std::uint32_t>(m_crc) || length != static_cast<std::uint32_t>(m_out))
        Fail("damaged (what it unpacks to does not match its check sum)", false);
}

// The first failure ends the source for good: later reads see m_ended and return -1. The flag
// tells a limit refusal from damage.
void UnpackSource::Fail(std::string reason, bool refused) {
    m_fault = std::move(reason);
    m_refused = refused;
    m_ended = true;
}

long UnpackSource::Read(char* buffer, std::size_t n) {
    if (m_ended) return m_fault.empty() ? 0 : -1;
    // In small pieces: the library drops what it unpacked towards a piece
    // when the data breaks off, so a cut file loses less than one piece.
    constexpr std::size_t kPiece = 64 << 10;
    std::size_t got = 0;
    while (got < n && !m_ended) {
        const la_ssize_t k =
            archive_read_data(m_reader->a, buffer + got, std::min(n - got, kPiece));
        // The entry is complete only here, so the check sum can be compared no earlier. If it
        // fails, bytes already gathered in this call are still returned first.
        if (k == 0) {
            m_ended = true;
            CheckGzipTrailer();
        } else if (k < 0) {
            Fail("damaged or cut short (" + ErrorOf(m_reader->a, "unreadable data") + ")", false);
        } else {
            // Continues the running check sum over just the k new bytes, before got moves past
            // them.
            if (m_checkGzip)
                m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef*>(buffer + got),
                                static_cast<z_size_t>(k));
            got += static_cast<std::size_t>(k);
            m_out += static_cast<std::uint64_t>(k);
            if (std::string over = OverLimits(m_limits, m_out, PackedRead()); !over.empty()) {
                Fail(std::move(over), true);
                // A refusal returns at once, without reporting the bytes this call has already
                // gathered; damage lets them out first.
                return -1;
            }
        }
    }
    // What came before a fault is handed out; the fault ends the next read.
    if (got > 0) return static_cast<long>(got);
    return m_fault.empty() ? 0 : -1;
}

// After a false return, entries may still hold those listed before the failure.
bool ListArchive(const std::string& path, std::vector<ArchiveEntry>& entries, std::string& error,
                 const UnpackLimits& limits) {
    entries.clear();
    PackedFile packed;
    if (!packed.Open(path, error)) return false;
    UnpackSource::Reader& r = packed.r;
    const std::atomic<std::uint64_t>& read = packed.read;
    std::vector<char> scratch(1 << 16);
    archive_entry* e = nullptr;
    for (int next; (next = r.NextFile(e, error)) != 0;) {
        if (next < 0) return false;
        // Tested at the first entry, because the raw format would otherwise list a plain text file
        // as a stream.
        if (entries.empty() && PackingOf(r.head).empty()) {
            error = "not a compressed file or archive";
            return false;
        }
        ArchiveEntry entry;
        entry.name = r.NameOf(e, path);
        if (!IsStream(r.a) && archive_entry_size_is_set(e)) {
            entry.size = static_cast<std::uint64_t>(archive_entry_size(e));
        } else {
            // No header says: counted, within the limits, as the load would read it.
            const auto base = static_cast<std::uint64_t>(archive_filter_bytes(r.a, 0));
            for (;;) {
                const la_ssize_t k = archive_read_data(r.a, scratch.data(), scratch.size());
                if (k == 0) break;
                if (k < 0) {
                    error = "damaged or cut short (" + ErrorOf(r.a, "unreadable data") + ")";
                    return false;
                }
                entry.size += static_cast<std::uint64_t>(k);
                if (std::string over = OverLimits(limits, base + entry.size, read.load());
                    !over.empty()) {
                    error = std::move(over);
                    return false;
                }
            }
        }
        entries.push_back(std::move(entry));
    }
    // With no entry the test inside the loop never ran. An empty file fails here, while an empty
    // zip still has a known packing and gives an empty list.
    if (entries.empty() && PackingOf(r.head).empty()) {
        error = "not a compressed file or archive";
        return false;
    }
    return true;
}

}  // namespace sondar::platform
