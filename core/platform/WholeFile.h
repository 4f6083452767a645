#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside
// the target, are flushed to disk, and the temporary file is renamed over the
// target. A crash, a full disk or a refused write leaves the old file as it was.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace sondar::platform {

// Replaces (or creates) `path` with `bytes`. A symbolic link is written
// through: its final target is replaced, so the link and every other link to
// that file see the new contents. An existing file keeps its permission bits
// and, where the process may set them, its owner and group; a new one gets
// 0666 less the umask. Refused at once, before anything is written: a target
// that is not a regular file (a folder, a FIFO, a device) and a file whose
// mode has no write bit at all (a read-only file, for every user, root
// included). False with `error` set (the path and the reason) when anything
// fails; the temporary file is removed then.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string& error);

// The same for bytes made a piece at a time: they are written to Stream(),
// the temporary file beside the target, and Commit() puts it in the target's
// place. Dropped before that, the temporary file is removed and the target
// stays as it was.
class WholeFileWriter {
public:
    // Refused as WriteFileWhole refuses: null with `error` set.
    static std::unique_ptr<WholeFileWriter> Open(const std::string& path, std::string& error);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    std::FILE* Stream() const { return m_stream; }
    // Flushes the stream to disk and renames the file over the target. False
    // with `error` set (the path and the reason) when a write or that fails;
    // the temporary file is removed then. Once only.
    bool Commit(std::string& error);

private:
    WholeFileWriter() = default;

    std::string m_path;    // as given, for messages
    std::string m_target;  // the file replaced
    std::string m_temp;
    std::FILE* m_stream = nullptr;
    unsigned m_mode = 0;
};

}  // namespace sondar::platform
