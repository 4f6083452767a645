#pragma once
// Cuts a log into jobs of whole raw lines. Every CR or LF ends a line, so the
// byte after one always starts a line; a run without any is cut into
// 8,192-byte lines from its start.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "load/LineJob.h"
#include "platform/ByteSource.h"

namespace sondar {

class LineChunker {
public:
    LineChunker(ByteSource& source, std::size_t jobBytes);

    // Fills `bytes` with the next run of whole lines of about the job size;
    // `endOffset` is the bytes of the file read up to its end. False at the end
    // of the data: the last, unterminated piece shorter than a whole line is
    // never handed out, as the line reader drops it too.
    bool Next(ByteBuffer& bytes, std::uint64_t& endOffset);
    std::uint64_t BytesRead() const { return m_offset; }

private:
    static std::size_t Cut(const ByteBuffer& bytes);  // bytes of whole lines at its start

    ByteSource& m_source;
    std::size_t m_jobBytes;
    ByteBuffer m_carry;  // the start of a line that the next job begins with
    std::uint64_t m_offset = 0;
    bool m_eof = false;
};

}  // namespace sondar
