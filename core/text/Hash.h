#pragma once
// A quick hash of text for the tables of a load (recent messages, names):
// sixteen bytes a step, where the library's hash takes eight in a longer chain.
// Not stable between versions: nothing stored may depend on it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sondar {

namespace hash_detail {

inline std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline std::uint64_t Load4(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The two halves of the 128-bit product folded together.
inline std::uint64_t Fold(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
}
constexpr std::uint64_t kSeed0 = 0xa0761d6478bd642full;
constexpr std::uint64_t kSeed1 = 0xe7037ed1a0b428dbull;
constexpr std::uint64_t kSeed2 = 0x8ebc6af09c88c6e3ull;

}  // namespace hash_detail

inline std::size_t HashText(std::string_view s) {
    using namespace hash_detail;
    const char* p = s.data();
    std::size_t n = s.size();
    std::uint64_t seed = kSeed0 ^ n;
    while (n > 16) {
        seed = Fold(Load8(p) ^ kSeed1, Load8(p + 8) ^ seed);
        p += 16;
        n -= 16;
    }
    // The last one to sixteen bytes, read as two words that may overlap.
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (n > 8) {
        a = Load8(p);
        b = Load8(p + n - 8);
    } else if (n >= 4) {
        a = Load4(p);
        b = Load4(p + n - 4);
    } else if (n > 0) {
        a = static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) << 16 |
            static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
            static_cast<unsigned char>(p[n - 1]);
    }
    return Fold(Fold(a ^ kSeed1, b ^ seed) ^ kSeed2, s.size() ^ kSeed1);
}

}  // namespace sondar
