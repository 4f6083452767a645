// sondar-gen: writes a deterministic, realistic kernel debug log or JAS log of a
// given size, for benchmarks and fuzzing seeds.

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "JasLog.h"
#include "KernelLog.h"
#include "LogWriter.h"

namespace {

// Printed to stderr with exit code 2 for any argument that is unknown, malformed or lacks its
// value.
constexpr const char* kUsage =
    "usage: sondar-gen --kind kernel|jas --size BYTES[K|M|G] [--seed N]\n"
    "                  [--mix mixed|sql] [--users N] [--markers PERCENT] [--real-lines]\n"
    "                  -o FILE\n"
    "  --mix sql          kernel: mostly table I/O with long statements, calls with\n"
    "                     many parameter lines (default mixed)\n"
    "  --users N          jas: web users beside the system (default 20)\n"
    "  --markers PERCENT  jas: statements with \"?\" markers and \"Param\" lines (default 85)\n"
    "  --real-lines       jas: a \"[Line -1]\" column, long \"IN:\" parameter lines and error\n"
    "                     bodies on lines without a header, as some web clients write\n";

// "4096", "64K", "1G" (binary units).
bool ParseSize(std::string_view text, std::uint64_t& size) {
    // Stays 1 without a suffix, which is also how the code below knows that there is nothing to
    // strip. "64K" becomes 64 times 1024, or 65536.
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'K':
            case 'k':
                unit = 1ULL << 10;
                break;
            case 'M':
            case 'm':
                unit = 1ULL << 20;
                break;
            case 'G':
            case 'g':
                unit = 1ULL << 30;
                break;
            default:
                break;
        }
        if (unit != 1) text.remove_suffix(1);
    }
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be digits: "12x" stops early, and a lone "K" is empty once its suffix is
    // gone. `size` is written only on success.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    size = n * unit;
    return true;
}

}  // namespace

// Returns 2 for bad usage, 1 when the file cannot be created or written, and 0 on success.
int main(int argc, char** argv) {
    std::string_view kind;
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t seed = 1;
    bool sizeGiven = false;
    sondar::gen::JasLogOptions jas;
    auto mix = sondar::gen::KernelMix::Mixed;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option that comes last without its value matches no branch that needs one and ends in
        // the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--kind" && hasValue) {
            kind = argv[++i];
        } else if (arg == "--size" && hasValue) {
            // A bad size is not reported here but by the check after the loop, through sizeGiven.
            sizeGiven = ParseSize(argv[++i], size);
        } else if (arg == "--seed" && hasValue) {
            // Seeds share the size syntax, so "1K" is seed 1024.
            if (!ParseSize(argv[++i], seed)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if ((arg == "--users" || arg == "--markers") && hasValue) {
            std::uint64_t n = 0;
            const bool users = arg == "--users";
            // The upper limits make the cast to int below lossless. Zero is refused for users but
            // allowed for markers, where it means no statement has any.
            if (!ParseSize(argv[++i], n) || n > (users ? 1'000'000u : 100u) || (users && n == 0)) {
                std::fputs(kUsage, stderr);
                return 2;
            }
            (users ? jas.users : jas.markerPercent) = static_cast<int>(n);
        } else if (arg == "--real-lines") {
            jas.realLines = true;
        } else if (arg == "--mix" && hasValue) {
            const std::string_view name = argv[++i];
            if (name != "mixed" && name != "sql") {
                std::fputs(kUsage, stderr);
                return 2;
            }
            mix = name == "sql" ? sondar::gen::KernelMix::Sql : sondar::gen::KernelMix::Mixed;
        } else if (arg == "-o" && hasValue) {
            path = argv[++i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Checked after the loop, so options can come in any order. JAS options given with the kernel
    // kind are accepted and have no effect.
    if ((kind != "kernel" && kind != "jas") || !sizeGiven || path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Binary mode keeps Windows from turning each LF into CR LF, which would make the file larger
    // than the bytes counted.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "sondar-gen: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return 1;
    }
    sondar::gen::LogWriter out(file, size);
    if (kind == "kernel")
        sondar::gen::WriteKernelLog(out, seed, size, mix);
    else
        sondar::gen::WriteJasLog(out, seed, size, jas);
    // Flush comes first, as it needs the file open. The result of fclose counts too, because stdio
    // may report a failed write only when it closes.
    const bool ok = out.Flush() && std::fclose(file) == 0;
    if (!ok) {
        std::fprintf(stderr, "sondar-gen: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s: %llu bytes, %llu lines\n", path.c_str(),
                static_cast<unsigned long long>(out.Written()),
                static_cast<unsigned long long>(out.Lines()));
    return 0;
}
