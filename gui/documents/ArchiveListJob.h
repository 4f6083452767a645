#pragma once
// The entries of a packed file, listed on a worker thread: an archive is read
// through to its end to list them; a compressed file's one stream is only
// told apart, never unpacked here. The result reaches the UI thread through
// a queued call; deleting the job waits for the worker, and nothing arrives late.

#include "platform/Archive.h"

#include <QObject>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace sondar::gui {

class CArchiveListJob final : public QObject {
    Q_OBJECT
public:
    struct Result {
        bool stream = false;  // a compressed file's one stream: nothing to choose
        bool whole = false;   // every entry listed; else `error` says why not
        std::vector<platform::ArchiveEntry> entries;
        std::string error;
    };
    using Done = std::function<void(const Result&)>;

    // Starts at once; `done` runs on the UI thread, once, unless the job is deleted first.
    CArchiveListJob(std::string path, Done done, QObject* parent = nullptr);
    ~CArchiveListJob() override;

private:
    std::thread m_worker;
};

}  // namespace sondar::gui
