// Fuzzes the JAS line parser: the input is parsed as one raw line and, split into
// lines, into a fresh JAS document (so "Param" lines meet their statements).

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/LogLoad.h"
#include "parse/JasParser.h"
#include "platform/LineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondar;
    fuzz::FuzzInput in;
    if (!fuzz::ReadInput(data, size, in)) return 0;
    {
        CLogModel doc(in.settings);
        doc.m_format = 1;
        fuzz::Prepare(doc, in);
        const LoadOptions options;
        LogLoad load(doc, options);
        ParseJasLine(load, in.log.substr(0, LineReader::kMaxLine));
        doc.IndexProcesses();
        fuzz::WalkModel(doc);
    }
    {
        CLogModel doc(in.settings);
        doc.m_format = 1;
        fuzz::Prepare(doc, in);
        const LoadOptions options;
        LogLoad load(doc, options);
        for (std::string_view line : fuzz::SplitLines(in.log))
            ParseJasLine(load, line);
        doc.IndexProcesses();
        fuzz::WalkModel(doc);
    }
    return 0;
}
