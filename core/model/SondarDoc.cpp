/*
 * Loads a log into the document's model. LoadLog opens the file, or a temporary copy of it, clears
 * the old model and has DetectFormat judge the first lines. Worker threads or ParseAll then turn
 * the lines into entries, and PostPass derives the end times from them. A load cut short still
 * returns true from LoadLog; m_loadStopped tells it from a full one.
 */
#include "model/SondarDoc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>

#include "model/JasLoad.h"
#include "model/KernelLoad.h"
#include "model/LineReader.h"
#include "platform/File.h"

namespace sondar {
namespace {

constexpr int kDetectLines = 5001;

// The temporary copy of a log is removed however the load ends.
class TempCopy {
public:
    TempCopy() = default;
    ~TempCopy() {
        if (!m_path.empty()) platform::RemoveFile(m_path);
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    std::string m_path;
};

// The fifth space-separated word begins with "[" (the JAS level column).
bool HasJasLevelColumn(std::string_view text) {
    // Runs of spaces count as one separator: "a b  c d [x" has "[x" as its fifth word and matches.
    // A line of fewer than five words does not.
    int token = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        if (pos >= text.size()) break;
        if (++token == 5) return text[pos] == '[';
        while (pos < text.size() && text[pos] != ' ')
            ++pos;
    }
    return false;
}

}  // namespace

// The settings are held by reference, so they must outlive the document.
CSondarDoc::CSondarDoc(const CSondarSettings& settings)
    : m_openFile(platform::OpenShared),
      m_readBlockSize(LineReader::kDefaultBlock),
      m_settings(settings) {}

CSondarDoc::~CSondarDoc() {
    ClearModel();
}

void CSondarDoc::Notify(std::string_view text, std::string_view detail) {
    if (m_notifier != nullptr) m_notifier->Notify(text, detail);
}

// Threads and processes go before the entries, and the entries before the pools and texts. The
// process index and the recent-process cache hold plain pointers to processes, so they must be
// emptied along with them.
void CSondarDoc::ClearModel() {
    for (auto& process : m_processes) {
        for (auto& thread : process->m_threads)
            thread.reset();
        process->m_threads.clear();
        process->m_threadMap.clear();
        process.reset();
    }
    m_processes.clear();
    m_processIndex.clear();
    for (CProcess*& p : m_recentProcesses)
        p = nullptr;
    m_timingGaps.clear();
    m_entries.clear();
    m_jasUserIndex.clear();
    m_jasUsers.clear();
    m_extras.Clear();
    m_pool.Clear();
    m_texts.Clear();
}

// The first pass looks for kernel markers, and one is enough. If there is none, a second pass from
// the start counts lines with a JAS level column and needs at least six. Blank lines use up the
// line limit in the first pass but not in the second.
bool CSondarDoc::DetectFormat(LineReader& reader) {
    std::string_view raw;
    int markers = 0;
    int tabCount = 0;
    for (int lines = 0; lines < kDetectLines && reader.ReadLogLine(raw) != -1; ++lines) {
        const std::string_view text = LineText(raw);
        const auto p = text.find("Entering JDB");
        if (p != std::string_view::npos && p >= 1) {
            ++markers;
            tabCount = 0;
            std::size_t start = 0;
            // Counts the tabs before the marker. With the marker at 10 and tabs at 3 and 7, the
            // count is 2 and, as no later tab follows, the column becomes 10. A further tab at 9
            // makes the count 3 and ends the loop at start 10, with the column left alone. The
            // count restarts at each marker line, so the last one decides.
            do {
                const auto tab = text.find('\t', start);
                if (tab == std::string_view::npos) {
                    m_messageColumn = static_cast<std::int32_t>(p);
                    break;
                }
                if (tab <= p) ++tabCount;
                start = tab + 1;
            } while (start < p);
        }
        if (text.find("--UBE--") != std::string_view::npos) ++markers;
    }
    if (tabCount > 0) {
        m_tabCount = tabCount;
        return true;
    }
    if (m_messageColumn > 0 || markers > 0) return true;

    reader.Rewind();
    int examined = 0;
    int matching = 0;
    int n;
    while (examined < kDetectLines && (n = reader.ReadLogLine(raw)) != -1) {
        if (n == 0) continue;
        ++examined;
        if (HasJasLevelColumn(LineText(raw))) ++matching;
    }
    if (matching > 5) {
        m_format = 1;
        return true;
    }
    return false;
}

bool CSondarDoc::LoadLog() {
    m_loadStopped = false;
    std::string error;
    // Declared before the source, so on an early return the source is destroyed first and the copy
    // is removed after that.
    TempCopy copy;
    std::unique_ptr<ByteSource> source = m_openFile(m_logPath, error);
    if (!source) {
        // A file the system will not share is read from a private copy.
        std::string tempError;
        copy.m_path = platform::MakeTempFile("NEW", tempError);
        if (copy.m_path.empty()) {
            std::printf("GetTempFileName failed (%d)\n", errno);
            std::fflush(stdout);
            return false;
        }
        std::string copyError;
        if (platform::CopyFile(m_logPath, copy.m_path, copyError)) {
            source = m_openFile(copy.m_path, copyError);
        }
        if (!source) {
            // The message gives the reason the original file did not open, not what went wrong
            // with the copy.
            Notify("Failed to open file.", m_logPath + ": " + error);
            return false;
        }
    }

    ClearModel();
    if (m_threadView != nullptr) {
        m_threadView->SetRedraw(false);
        m_threadView->RemoveSelection();
        m_threadView->DeleteAllNodes();
        m_threadView->SetRedraw(true);
    }
    if (m_detailView != nullptr) {
        m_detailView->SetRedraw(false);
        m_detailView->ClearDetail();
    }

    LineReader reader(*source, m_readBlockSize);
    if (!DetectFormat(reader)) {
        Notify("Error: Cannot determine tracing log format", m_logPath);
        return false;
    }
    // "Param" lines at the start of this log must not be joined to a statement left waiting by an
    // earlier load.
    m_jasParams = JasParamState{};
    const unsigned workers = LoadWorkers(source->Size());
    // Detection has already read from the source, so whichever way is taken starts with a rewind.
    // The two threaded loaders get the source itself, while ParseAll goes on with the reader.
    if (m_format == 0 && workers > 0) {
        source->Rewind();
        m_loadStopped = !LoadKernelLines(*this, *source, source->Size(), workers);
    } else if (m_format == 1 && workers > 0 && m_pidFilter == 0) {
        // Under a process filter no JAS line is kept: nothing to share out.
        source->Rewind();
        m_loadStopped = !LoadJasLines(*this, *source, source->Size(), workers);
    } else {
        reader.Rewind();
        ParseAll(reader, source->Size());
    }
    source.reset();
    PostPass();
    return true;
}

void CSondarDoc::ParseAll(LineReader& reader, std::uint64_t fileSize) {
    std::string_view raw;
    std::uint64_t nextReport = m_progressStep;
    const bool jas = m_format == 1;
    while (reader.ReadLogLine(raw) != -1) {
        if (jas) {
            ParseJasLine(*this, raw);
        } else {
            ParseKernelLine(*this, raw);
        }
        if (m_progress != nullptr && reader.BytesRead() >= nextReport) {
            // The next report is set from the bytes really read, so a long jump gives one report,
            // not several. With a step of 8,388,608, a report at 9,000,000 puts the next at
            // 17,388,608.
            nextReport = reader.BytesRead() + m_progressStep;
            if (!m_progress->OnProgress(reader.BytesRead(), fileSize)) {
                m_loadStopped = true;
                return;
            }
        }
    }
    // The answer is ignored here, as no lines are left to stop.
    if (m_progress != nullptr) m_progress->OnProgress(reader.BytesRead(), fileSize);
}

// m_loadThreads includes the calling thread, so 4 gives 3 workers. Left at 0, a file under 4 MiB
// gets none, 8 cores give 7 and 32 cores give 10. hardware_concurrency may return 0 when the
// number is unknown, which also means no workers.
unsigned CSondarDoc::LoadWorkers(std::uint64_t fileSize) const {
    if (m_loadThreads == 1) return 0;
    if (m_loadThreads > 1) return m_loadThreads - 1;
    // Starting threads costs more than a small log takes to read.
    constexpr std::uint64_t kThreadsFrom = 4 << 20;
    if (fileSize < kThreadsFrom) return 0;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 1 ? 0 : std::min(cores - 1, 10u);
}

// A thread ends at the time of its last entry, or at 0 without entries, and a process at the
// largest end of its threads: ends of 100 and 250 give 250.
void CSondarDoc::PostPass() {
    for (auto& process : m_processes) {
        for (auto& thread : process->m_threads) {
            thread->m_end = thread->m_entries.empty() ? 0 : thread->m_entries.back()->m_timeOfDay;
            if (thread->m_end > process->m_end) process->m_end = thread->m_end;
        }
    }
}

// Only the file is cut; the model loaded from it stays as it is.
void CSondarDoc::OnClearDebugFile() {
    platform::TruncateFile(m_logPath);
}

}  // namespace sondar
