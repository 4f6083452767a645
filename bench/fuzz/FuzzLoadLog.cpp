// Fuzzes the whole load: the input is the log file, served from memory through a
// small read block so lines cross block boundaries; a short input is loaded a
// second time into the same document, as "Analyze" does.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "model/ByteSource.h"
#include "model/DocumentViews.h"

namespace {

class SilentNotifier final : public sondar::INotifier {
public:
    void Notify(std::string_view, std::string_view) override {}
};

class Progress final : public sondar::ILoadProgress {
public:
    bool OnProgress(std::uint64_t bytesRead, std::uint64_t) override {
        return m_stopAt == 0 || bytesRead < m_stopAt;
    }
    std::uint64_t m_stopAt = 0;  // 0: never stop
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondar;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CSondarSettings settings;
    SilentNotifier notifier;
    Progress progress;
    CSondarDoc doc(settings);
    doc.m_notifier = &notifier;
    doc.m_progress = &progress;
    doc.m_progressStep = 256;
    doc.m_logPath = "fuzz.log";
    doc.m_openFile = [&bytes](const std::string&, std::string&) {
        return std::unique_ptr<ByteSource>(std::make_unique<MemorySource>(bytes));
    };
    doc.m_readBlockSize = 64;
    doc.LoadLog();
    fuzz::WalkModel(doc);
    if (size < 4096) {
        // Again, with another block size and a load that stops part way.
        doc.m_readBlockSize = 7;
        progress.m_stopAt = size / 2;
        doc.LoadLog();
        fuzz::WalkModel(doc);
    }
    return 0;
}
