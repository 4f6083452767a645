#pragma once
// The record layouts of the simulator's jdeCache caches and the values of
// their records. A record is its members' bytes back to back, no padding,
// with the member sizes of the cache structure types (long is 4 bytes,
// bool 4, JCHAR 2, MATH_NUMERIC 50, JDEDATE 6, VOID 8).

#include <cstdint>
#include <string>
#include <vector>

namespace sondar::jdesim {

struct Member {
    const char* type;  // a cache structure type word
    bool isUnsigned;
    const char* name;
    int count;  // array length, 1 for a scalar
};

struct CacheLayout {
    const char* cacheName;   // the Name:[] of its jdeCacheInit line
    const char* structName;  // the typedef name of its declaration
    std::uint64_t handle;
    std::vector<Member> members;
    // Record `index` (0-based) of the cache.
    std::vector<std::uint8_t> (*makeRecord)(std::uint64_t index);
    const char* values;  // what the records hold, for --help
};

int TypeSize(const char* type);
int RecordSize(const CacheLayout& layout);
// The C declaration of the record, as agent/jdesim/caches/<cacheName>.h holds it.
std::string Declaration(const CacheLayout& layout);

// The three small caches, then the big one.
const std::vector<CacheLayout>& Layouts();
constexpr std::size_t kBigCacheLayout = 3;

// Record counts of the small caches, in Layouts() order.
constexpr std::uint64_t kSmallCacheRecords[] = {12, 25, 8};

}  // namespace sondar::jdesim
