// Fuzzes the cache definition reader: any bytes either read as a structure
// that writes back and reads again to the same structure, or fail and leave
// the structure they were read into as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cache/CdsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondar;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CCacheDS before;
    before.ParseStructure(u"JCHAR szName[11]; MATH_NUMERIC mn;");
    CCacheDS read = before;
    std::string error;
    if (!ReadCds(bytes, read, error)) {
        if (error.empty() || !(read == before)) __builtin_trap();
        return 0;
    }
    // What was read is usable: its sizes and rows do not overflow or crash.
    (void)read.RecordSize();
    (void)read.Offsets();
    (void)read.MemberRows();
    (void)CheckedRecordSize(read, error);
    CCacheDS again;
    if (!ReadCds(WriteCds(read), again, error) || !(again == read)) __builtin_trap();
    return 0;
}
