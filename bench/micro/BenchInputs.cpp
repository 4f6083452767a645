/*
 * Generates one kernel log and one JAS log from a fixed seed and size, splits each into line
 * views, and keeps them for the rest of the process. Each accessor builds its input on first call
 * and then returns the same object. The kernel messages are cut from the kernel input's lines, so
 * asking for them first builds that log too.
 */
#include "BenchInputs.h"

#include "JasLog.h"
#include "KernelLog.h"
#include "LogWriter.h"
#include "platform/ByteSource.h"
#include "platform/LineReader.h"

namespace sondar::bench {
namespace {

constexpr std::uint64_t kSize = 8 << 20;
constexpr std::uint64_t kSeed = 42;

LogInput Make(bool jas) {
    LogInput in;
    {
        gen::LogWriter out(in.text, kSize);
        if (jas)
            gen::WriteJasLog(out, kSeed, kSize);
        else
            gen::WriteKernelLog(out, kSeed, kSize);
    }
    // Split as the loader does, then point into the text instead of the reader's block.
    MemorySource source(in.text);
    LineReader reader(source);
    std::string_view raw;
    std::size_t offset = 0;
    while (reader.ReadLogLine(raw) != -1) {
        in.lines.push_back(std::string_view(in.text).substr(offset, raw.size()));
        // The extra 1 steps over the newline, which raw leaves out: lines of 5 and 3 bytes start
        // at offsets 0 and 6.
        offset += raw.size() + 1;
    }
    return in;
}

}  // namespace

const LogInput& KernelInput() {
    static const LogInput input = Make(false);
    return input;
}

const LogInput& JasInput() {
    static const LogInput input = Make(true);
    return input;
}

const std::vector<std::string_view>& KernelMessages() {
    static const std::vector<std::string_view> messages = [] {
        std::vector<std::string_view> m;
        for (std::string_view line : KernelInput().lines) {
            const auto tab = line.find('\t');
            m.push_back(tab == std::string_view::npos ? line : line.substr(tab + 1));
        }
        return m;
    }();
    return messages;
}

}  // namespace sondar::bench
