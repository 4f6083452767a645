#pragma once
// Small helpers shared by the core tests: documents loaded from text in
// memory, models fed one line at a time, and a notifier that records what the
// user would have been told.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/Notifier.h"
#include "load/SondarDoc.h"
#include "model/LogLoad.h"
#include "platform/ByteSource.h"

namespace sondar::test {

class RecordingNotifier : public INotifier {
public:
    void Notify(std::string_view text, std::string_view detail) override {
        messages.emplace_back(text);
        details.emplace_back(detail);
    }
    std::vector<std::string> messages;
    std::vector<std::string> details;
};

// Makes loads read `bytes` instead of a file, whatever its path.
inline void ServeFromMemory(LoadOptions& options, std::string bytes) {
    options.openFile = [bytes = std::move(bytes)](const std::string&, std::string&) {
        return std::unique_ptr<ByteSource>(std::make_unique<MemorySource>(bytes));
    };
}

// Loads `bytes` as the document's log; returns LoadLog's result.
inline bool LoadText(CSondarDoc& doc, std::string bytes, std::size_t blockSize = 1 << 20) {
    ServeFromMemory(doc.m_options, std::move(bytes));
    doc.m_logPath = "memory.log";
    doc.m_options.readBlockSize = blockSize;
    return doc.LoadLog();
}

// A model fed lines one at a time by the parsers, as a load would feed it.
class LineModel : public CLogModel {
public:
    explicit LineModel(const AnalysisSettings& settings = {}) : CLogModel(settings) {
        options.analysis = settings;
    }
    LoadOptions options;
    LogLoad load{*this, options};
};

// A kernel line in the "-" style with a thread column and a tab before the message.
inline std::string KLine(const std::string& time, unsigned pid, unsigned tid,
                         const std::string& msg, const std::string& thread = "WRK:Main") {
    return "Jan 05 " + time + " - " + std::to_string(pid) + "/" + std::to_string(tid) + " " +
           thread + "\t" + msg + "\n";
}

// The first line every kernel fixture starts with, so detection finds a tab
// column; it is an ordinary Plain entry.
inline std::string KHeaderLine(unsigned pid = 1200, unsigned tid = 3400) {
    return KLine("09:00:00.000001", pid, tid, "Entering JDB_InitUser with commit mode 0.");
}

// A small deterministic generator for test logs, the same on every platform.
class XorShift {
public:
    explicit XorShift(std::uint64_t seed) : m_x(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // A number below n.
    std::uint64_t Below(std::uint64_t n) {
        m_x ^= m_x << 13;
        m_x ^= m_x >> 7;
        m_x ^= m_x << 17;
        return m_x % n;
    }

private:
    std::uint64_t m_x;
};

// "HH:MM:SS.ffffff" of a time of day in microseconds.
inline std::string ClockText(std::uint64_t micros) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%06d", int(micros / 3'600'000'000ULL),
                  int(micros / 60'000'000 % 60), int(micros / 1'000'000 % 60),
                  int(micros % 1'000'000));
    return time;
}

}  // namespace sondar::test
