// Fuzzes the JAS line parser: the input is parsed as one raw line and, split into
// lines, into a fresh JAS document (so "Param" lines meet their statements).

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "model/LineReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondar;
    fuzz::FuzzInput in;
    if (!fuzz::ReadInput(data, size, in)) return 0;
    {
        CSondarDoc doc(in.settings);
        doc.m_format = 1;
        fuzz::Prepare(doc, in);
        ParseJasLine(doc, in.log.substr(0, LineReader::kMaxLine));
        fuzz::WalkModel(doc);
    }
    {
        CSondarDoc doc(in.settings);
        doc.m_format = 1;
        fuzz::Prepare(doc, in);
        for (std::string_view line : fuzz::SplitLines(in.log))
            ParseJasLine(doc, line);
        fuzz::WalkModel(doc);
    }
    return 0;
}
