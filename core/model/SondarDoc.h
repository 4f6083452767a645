#pragma once
// The log document: owns every entry, process, thread and JAS user of one log,
// and loads them from a file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/ByteSource.h"
#include "model/DocumentViews.h"
#include "model/EntryList.h"
#include "model/ExtraPool.h"
#include "model/JasParser.h"
#include "model/JasUser.h"
#include "model/LogDetail.h"
#include "model/Process.h"
#include "model/TextStore.h"
#include "shell/Settings.h"

namespace sondar {

class LineReader;

class CSondarDoc {
public:
    // Opens a log for shared reading; null with `error` set when it cannot.
    using FileOpener =
        std::function<std::unique_ptr<ByteSource>(const std::string& path, std::string& error)>;

    explicit CSondarDoc(const CSondarSettings& settings);
    ~CSondarDoc();
    CSondarDoc(const CSondarDoc&) = delete;
    CSondarDoc& operator=(const CSondarDoc&) = delete;

    // The whole load of m_logPath. False when the file cannot be opened (the
    // model is then unchanged) or is of neither format (the model is then empty).
    bool LoadLog();
    // Decides the format from the start of the file; on success m_format is set.
    bool DetectFormat(LineReader& reader);
    // Empties the model; the format fields are kept.
    void ClearModel();
    // Truncates the log file to length 0; silently does nothing when it cannot.
    void OnClearDebugFile();

    const CSondarSettings& Settings() const { return m_settings; }
    // Texts owned by the document (messages, interned names).
    TextArena& Texts() { return m_texts; }
    TextPool& Pool() { return m_pool; }
    ExtraPool& Extras() { return m_extras; }

    // The model.
    EntryList m_entries;
    std::vector<std::unique_ptr<CProcess>> m_processes;
    std::unordered_map<std::string, std::unique_ptr<CJASUser>> m_jasUsers;
    std::vector<CLogDetail*> m_timingGaps;
    std::uint32_t m_format = 0;  // 0 kernel debug log, 1 JAS log
    std::string m_logPath;
    std::string m_processName;
    std::uint32_t m_pidFilter = 0;  // 0 keeps every line
    bool m_hasUbe = false;
    std::uint32_t m_headerStyle = 0;  // 0 after "**", 1 after "-"
    std::int32_t m_messageColumn = 0;
    std::int32_t m_tabCount = 0;

    // Who is told what.
    IThreadView* m_threadView = nullptr;
    IDetailView* m_detailView = nullptr;
    INotifier* m_notifier = nullptr;
    ILoadProgress* m_progress = nullptr;

    // State of the load in progress: the JAS statement waiting for its "Param" lines.
    JasParamState m_jasParams;
    // True when the last load was asked to stop before the end of the file.
    bool m_loadStopped = false;

    // Lookup for DispatchEntry: a map, and a small cache in front of it, as
    // the lines of a few processes interleave.
    std::unordered_map<std::uint32_t, CProcess*> m_processIndex;
    CProcess* m_recentProcesses[64] = {};
    // The JAS user of each interned user name's storage.
    std::unordered_map<const char*, CJASUser*> m_jasUserIndex;

    // How files are opened; tests replace it to stand in for a locked file.
    FileOpener m_openFile;
    // Block size of the line reader; tests shrink it so lines cross blocks.
    std::size_t m_readBlockSize;
    // Threads that read log lines: 0 picks by the machine and the file
    // size, 1 reads on the calling thread alone.
    unsigned m_loadThreads = 0;
    // Bytes of lines a reading thread takes at a time; tests shrink it.
    std::size_t m_loadJobBytes = 1 << 20;
    // Bytes read between two progress reports.
    std::uint64_t m_progressStep = 8 << 20;

private:
    void Notify(std::string_view text, std::string_view detail);
    void ParseAll(LineReader& reader, std::uint64_t fileSize);
    void PostPass();
    unsigned LoadWorkers(std::uint64_t fileSize) const;  // 0: read on the calling thread

    const CSondarSettings& m_settings;
    TextArena m_texts;
    TextPool m_pool{m_texts};
    ExtraPool m_extras;
};

// One accepted kernel line becomes an entry of the document (or nothing).
void ParseKernelLine(CSondarDoc& doc, std::string_view raw);
// One accepted JAS line becomes an entry of the document (or nothing).
void ParseJasLine(CSondarDoc& doc, std::string_view raw);

}  // namespace sondar
