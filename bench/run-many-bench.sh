#!/usr/bin/env bash
# Memory of logs with very many processes or threads. Generates kernel debug
# logs of N lines (default 1,000,000) in a temporary directory: every line in
# a process of its own ("processes"), every line in a thread of its own of one
# process ("threads"), and the same two with an SQL statement on every line
# ("processes-sql", "threads-sql"), and processes with a business-function
# call each ("processes-bsfn"). Loads each with `sondar-cli report --quiet`
# under /usr/bin/time, page cache warm, and prints the peak RSS against the
# file size with the wall and CPU seconds (user + sys), the fastest of the runs.
#
#   bench/run-many-bench.sh [--count N] [--runs N] [--cli PATH] [--baseline PATH]
#                           [--build-dir DIR] [--keep DIR]
#
# --baseline loads every log with another sondar-cli too, each of its runs
# right before one of the measured build's, and prints its figures beside.
# --keep writes the logs to DIR and leaves them there.
# Target: peak RSS under 4 times the file on "processes" and "threads".
# Exits 0 when both are met, 1 when one is missed, 2 on an error.
set -euo pipefail

count=1000000
runs=3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
cli=""
baseline=""
keep=""
max_ratio=4

usage() {
    sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --count) count=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --cli) cli=${2:?}; shift 2 ;;
        --baseline) baseline=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --keep) keep=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

if [[ -z $cli ]]; then
    echo "== building sondar-cli (Release) in $build"
    if [[ ! -f "$build/build.ninja" ]]; then
        mkdir -p "$build"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
            >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
    fi
    cmake --build "$build" --parallel 4 --target sondar-cli >"$build/build.log" 2>&1 ||
        { tail -50 "$build/build.log" >&2; exit 2; }
    cli="$build/cli/sondar-cli"
fi

if [[ -n $keep ]]; then
    dir=$keep
    mkdir -p "$dir"
else
    dir=$(mktemp -d "${TMPDIR:-/tmp}/sondar-many.XXXXXX")
    trap 'rm -rf "$dir"' EXIT
fi

# One line per process or thread, a microsecond apart, after a first line that
# detection reads as any log's; about 110 bytes a line, near the length of a
# real log's lines (the generated 32 MiB kernel log has 116).
generate() {
    local name=$1 shape=$2 message=$3
    awk -v n="$count" -v shape="$shape" -v message="$message" 'BEGIN {
        printf "Sep 22 08:21:05.000000 - 100/7 WRK:Starting jdeCallObject\tEntering JDB_InitUser with (MANUAL commit mode)\n"
        for (i = 0; i < n; i++) {
            us = 5000001 + i
            if (shape == "processes") { pid = 100000 + i; tid = 7 } else { pid = 4242; tid = 100000 + i }
            printf "Sep 22 08:%02d:%02d.%06d - %d/%d WRK:Starting jdeCallObject\t%s\n", 21 + int(us / 60000000),
                int(us / 1000000) % 60, us % 1000000, pid, tid, message
        }
    }' >"$dir/$name.log"
}
plain="Entering JDB_InitUser with (MANUAL commit mode)"
sql=" SELECT  *  FROM PRODDTA.F4211 WHERE  ( SDKCOO = '00001' ) "
call="Calling Business function F4211FSBeginDoc from Level 1 for JDE. (BSFNLevel = 1)"
echo "== generating logs of $count lines in $dir"
generate processes processes "$plain"
generate threads threads "$plain"
generate processes-sql processes "$sql"
generate threads-sql threads "$sql"
generate processes-bsfn processes "$call"

# "WALL CPU RSS_KIB" of one load.
measure() {
    /usr/bin/time -f "%e %U %S %M" -o "$dir/time.txt" "$1" report --quiet "$2" >/dev/null
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$dir/time.txt"
}

# The fastest of the runs' times and the largest of their peaks.
best() {
    sort -n | awk 'NR == 1 { wall = $1; cpu = $2 } { if ($3 > rss) rss = $3 }
                   END { print wall, cpu, rss }'
}

echo "== load average: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
for name in processes threads processes-sql threads-sql processes-bsfn; do
    log="$dir/$name.log"
    cat "$log" >/dev/null
    bytes=$(stat -c %s "$log")
    : >"$dir/new.txt"
    : >"$dir/old.txt"
    for ((r = 0; r < runs; r++)); do
        [[ -n $baseline ]] && measure "$baseline" "$log" >>"$dir/old.txt"
        measure "$cli" "$log" >>"$dir/new.txt"
    done
    read -r wall cpu rss < <(best <"$dir/new.txt")
    ratio=$(awk -v r="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", r * 1024 / b }')
    verdict=""
    if [[ $name == processes || $name == threads ]]; then
        if awk -v x="$ratio" -v m="$max_ratio" 'BEGIN { exit !(x < m) }'; then
            verdict="PASS (under $max_ratio)"
        else
            verdict="FAIL (target under $max_ratio)"
            status=1
        fi
    fi
    printf '%-14s %6.1f MB  peak RSS %7.1f MB = %5.2f x  wall %5.2f s  cpu %5.2f s  %s\n' \
        "$name" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" \
        "$(awk -v r="$rss" 'BEGIN { print r * 1024 / 1e6 }')" "$ratio" "$wall" "$cpu" "$verdict"
    if [[ -n $baseline ]]; then
        read -r wall cpu rss < <(best <"$dir/old.txt")
        printf '%-14s %6s     baseline %7.1f MB = %5.2f x  wall %5.2f s  cpu %5.2f s\n' "" "" \
            "$(awk -v r="$rss" 'BEGIN { print r * 1024 / 1e6 }')" \
            "$(awk -v r="$rss" -v b="$bytes" 'BEGIN { printf "%.2f", r * 1024 / b }')" "$wall" "$cpu"
    fi
done
echo "== load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
