// sondar-measure: runs a command and reports its wall time and peak resident
// memory, so benchmark scripts need no separate timing tool.
//
//   sondar-measure [-o REPORT] -- CMD ARGS...
//
// The command's output passes through. The report is one line,
//   wall_seconds=1.234567 max_rss_kib=123456 exit=0
// written to REPORT, or to standard error. The exit status is the command's.

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
    const char* reportPath = nullptr;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "-o" && i + 1 < argc) {
            reportPath = argv[++i];
        } else {
            std::fputs("usage: sondar-measure [-o REPORT] -- CMD ARGS...\n", stderr);
            return 2;
        }
    }
    if (i >= argc) {
        std::fputs("usage: sondar-measure [-o REPORT] -- CMD ARGS...\n", stderr);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "sondar-measure: fork: %s\n", std::strerror(errno));
        return 2;
    }
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "sondar-measure: cannot run %s: %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "sondar-measure: wait4: %s\n", std::strerror(errno));
            return 2;
        }
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    std::FILE* report = stderr;
    if (reportPath != nullptr && (report = std::fopen(reportPath, "w")) == nullptr) {
        std::fprintf(stderr, "sondar-measure: cannot write %s: %s\n", reportPath,
                     std::strerror(errno));
        return 2;
    }
    std::fprintf(report, "wall_seconds=%.6f max_rss_kib=%ld exit=%d\n", wall.count(),
                 usage.ru_maxrss, exitCode);
    if (report != stderr) std::fclose(report);
    return exitCode;
}
