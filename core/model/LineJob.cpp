#include "model/LineJob.h"

#include <algorithm>
#include <cstring>

#include "model/LineReader.h"

namespace sondar {
namespace {

// At most this many entries come from the bytes: every LF, every CR not
// followed by LF, and the pieces of lines longer than the longest line.
std::size_t MaxEntries(const std::vector<char>& bytes) {
    std::size_t n = bytes.size() / LineReader::kMaxLine + 1;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', end - q)));) {
        ++n;
        ++q;
    }
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\r', end - q)));) {
        if (q + 1 == end || q[1] != '\n') ++n;
        ++q;
    }
    return n;
}

}  // namespace

// Reads the job's lines into entries and stores their messages in storage
// sized exactly, so nothing but the interning is left for the filing thread.
void ReadLineJob(LineJob& job) {
    try {
        KernelLineState state = job.assumed;
        LineReader reader(std::string_view(job.bytes.data(), job.bytes.size()));
        const std::size_t most = MaxEntries(job.bytes);
        job.entries.reserve(most);
        job.pooled.reserve(most);
        std::string_view raw;
        KernelLine line;
        std::size_t textBytes = 0;
        const std::uint32_t noStyle = 2;
        while (reader.ReadLogLine(raw) != -1) {
            state.headerStyle = noStyle;
            const bool keep = ReadKernelLine(raw, state, line);
            if (state.headerStyle != noStyle) {
                job.styleSeen = true;
                job.result.headerStyle = state.headerStyle;
            }
            if (!keep) continue;
            CLogDetail& e = job.entries.emplace_back();
            FillEntry(e, line);
            job.pooled.push_back({line.message, line.threadName, line.sql.table});
            if (!line.message.empty()) textBytes += sizeof(std::uint32_t) + line.message.size();
            if (!line.kind.eventText.empty() ||
                !TimeFieldsFit(line.hour, line.minute, line.second, line.microsecond)) {
                job.special.emplace_back(job.entries.size() - 1, std::move(line));
            }
        }
        job.result.messageColumn = state.messageColumn;
        job.result.hasUbe = state.hasUbe;

        job.texts = TextArena(std::max<std::size_t>(textBytes, 1));
        for (std::size_t i = 0; i < job.entries.size(); ++i) {
            PooledTexts& p = job.pooled[i];
            const Text message = job.texts.Store(p.message);
            job.entries[i].m_message = message;
            if (!p.sqlTable.empty()) {
                // The table is a piece of the message: point at the stored copy.
                const auto offset = static_cast<std::size_t>(p.sqlTable.data() - p.message.data());
                p.sqlTable = message.view().substr(offset, p.sqlTable.size());
            }
        }
    } catch (...) {
        job.error = std::current_exception();
    }
}

}  // namespace sondar
