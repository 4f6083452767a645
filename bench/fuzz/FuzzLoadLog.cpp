// Fuzzes the whole load: the input is the log file, served from memory. It is
// loaded line by line through a 64-byte read block, and again on reading
// threads with tiny jobs from a source that yields a few bytes per read; both
// must give the same model. A short input is then
// loaded once more into the first document, as "Analyze" does, stopping part way.
// The timeline of every thread of the model must nest.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "base/LoadProgress.h"
#include "base/Notifier.h"
#include "load/SondarDoc.h"
#include "platform/ByteSource.h"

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

// Memory handed out a few bytes per read, so even a short input is cut into
// several jobs by the threaded load.
class TrickleSource final : public sondar::ByteSource {
public:
    TrickleSource(const std::string& bytes, std::size_t step) : m_bytes(bytes), m_step(step) {}
    long Read(char* buffer, std::size_t n) override {
        const std::size_t k = std::min({n, m_step, m_bytes.size() - m_pos});
        std::memcpy(buffer, m_bytes.data() + m_pos, k);
        m_pos += k;
        return static_cast<long>(k);
    }
    bool Rewind() override {
        m_pos = 0;
        return true;
    }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    const std::string& m_bytes;
    std::size_t m_step;
    std::size_t m_pos = 0;
};

struct Loader {
    Loader(const std::string& bytes, unsigned threads, std::size_t step) {
        doc.m_notifier = &notifier;
        doc.m_progress = &progress;
        doc.m_options.progressStep = 256;
        doc.m_logPath = "fuzz.log";
        doc.m_options.openFile = [&bytes, step](const std::string&, std::string&) {
            return std::unique_ptr<sondar::ByteSource>(
                std::make_unique<TrickleSource>(bytes, step));
        };
        doc.m_options.threads = threads;
    }
    SilentNotifier notifier;
    Progress progress;
    sondar::CSondarDoc doc;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondar;
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    Loader serial(bytes, 1, bytes.size() + 1);
    serial.doc.m_options.readBlockSize = 64;
    const bool loaded = serial.doc.LoadLog();
    fuzz::WalkModel(serial.doc.Model());
    fuzz::CheckSpans(serial.doc.Model());

    Loader threaded(bytes, 3, 1 + size % 61);
    threaded.doc.m_options.readBlockSize = 7;
    threaded.doc.m_options.jobBytes = 1 + size % 97;
    // Processes filed in halves, whole, or as the load goes.
    threaded.doc.m_options.processFiling = static_cast<ProcessFiling>(size % 3);
    if (threaded.doc.LoadLog() != loaded) __builtin_trap();
    fuzz::WalkModel(threaded.doc.Model());
    fuzz::ExpectSameModel(serial.doc.Model(), threaded.doc.Model());

    if (size < 4096) {
        serial.doc.m_options.readBlockSize = 7;
        serial.progress.m_stopAt = size / 2;
        serial.doc.LoadLog();
        fuzz::WalkModel(serial.doc.Model());
    }
    return 0;
}
