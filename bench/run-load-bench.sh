#!/usr/bin/env bash
# Load benchmark: on one freshly generated kernel debug log, times `wc -l` and
# `sondar-cli report --quiet` (best of N runs each, page cache warm) and reports
# the time ratio and sondar-cli's peak RSS against the file size.
#
#   bench/run-load-bench.sh [--size BYTES[K|M|G]] [--seed N] [--runs N] [--build-dir DIR]
#                           [--cli PATH]   (another sondar-cli than the one built)
#
# Targets: load time at most 8 times that of `wc -l`, peak RSS at most 1.5 times
# the file size. Exits 0 when both are met, 1 when one is missed, 2 on an error.
set -euo pipefail

size=1G
seed=1
runs=3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
max_ratio=8
max_rss_ratio=1.5
cli=""

usage() {
    sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --size) size=${2:?}; shift 2 ;;
        --seed) seed=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --cli) cli=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done

echo "== building (Release) in $build"
if [[ ! -f "$build/build.ninja" ]]; then
    mkdir -p "$build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
        >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
fi
ninja -C "$build" sondar-cli sondar-gen sondar-measure >"$build/build.log" 2>&1 ||
    { tail -50 "$build/build.log" >&2; exit 2; }
cli=${cli:-"$build/cli/sondar-cli"}
gen="$build/bench/gen/sondar-gen"
measure="$build/bench/gen/sondar-measure"

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/kernel.log"

echo "== generating a $size kernel log (seed $seed)"
"$gen" --kind kernel --size "$size" --seed "$seed" -o "$log"
bytes=$(stat -c %s "$log")

# Warm the page cache so both tools read from memory.
cat "$log" >/dev/null
cat "$log" >/dev/null

# Runs a command under sondar-measure and sets $run_s and $run_rss (KiB); the
# command's stdout is left in $work/out. Stops the benchmark when the command fails.
measure_once() {
    if ! "$measure" -o "$work/report" -- "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2
        cat "$work/err" "$work/report" >&2 2>/dev/null || true
        exit 2
    fi
    read -r run_s run_rss < <(sed -E 's/wall_seconds=([0-9.]+) max_rss_kib=([0-9]+).*/\1 \2/' \
        "$work/report")
}

# Sets $best_s to the best wall time and $best_rss to the largest peak RSS of $runs runs.
best_of() {
    best_s=""
    best_rss=0
    for ((i = 0; i < runs; i++)); do
        measure_once "$@"
        best_s=$(awk -v a="$best_s" -v b="$run_s" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')
        if ((run_rss > best_rss)); then best_rss=$run_rss; fi
    done
}

echo "== timing wc -l and sondar-cli (best of $runs)"
best_of wc -l "$log"
wc_s=$best_s
lines=$(awk '{ print $1 }' "$work/out")
best_of "$cli" report --quiet "$log"
sondar_s=$best_s
sondar_rss=$best_rss
echo "sondar-cli says:       $(head -c 400 "$work/out")"

awk -v bytes="$bytes" -v lines="$lines" -v wc_s="$wc_s" -v s="$sondar_s" -v rss="$sondar_rss" \
    -v max_ratio="$max_ratio" -v max_rss="$max_rss_ratio" '
BEGIN {
    mib = bytes / 1048576
    ratio = (wc_s > 0) ? s / wc_s : 0
    rss_bytes = rss * 1024
    rss_ratio = rss_bytes / bytes
    printf "file size:             %d bytes (%.1f MiB)\n", bytes, mib
    printf "lines:                 %d\n", lines
    printf "wc -l:                 %.3f s (%.0f MiB/s)\n", wc_s, (wc_s > 0) ? mib / wc_s : 0
    printf "sondar-cli load:       %.3f s (%.0f MiB/s)\n", s, (s > 0) ? mib / s : 0
    printf "time ratio:            %.2f (target <= %s) %s\n", ratio, max_ratio, ratio <= max_ratio ? "PASS" : "FAIL"
    printf "peak RSS:              %d KiB (%.1f MiB)\n", rss, rss / 1024
    printf "RSS / file size:       %.2f (target <= %s) %s\n", rss_ratio, max_rss, rss_ratio <= max_rss ? "PASS" : "FAIL"
    exit (ratio <= max_ratio && rss_ratio <= max_rss) ? 0 : 1
}'
