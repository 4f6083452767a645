#!/usr/bin/env bash
# Load benchmark: on a generated 1 GiB kernel debug log (and a 256 MiB one for
# memory), times `wc -l` and `sondar-cli report --quiet` with every core and
# limited to two cores (`taskset -c 0,1`), page cache warm, median of N runs.
# Prints the time ratios to `wc -l`, the CPU seconds (user + sys) of the load,
# and sondar-cli's peak RSS against the file size on both logs.
#
#   bench/run-load-bench.sh [--runs N] [--build-dir DIR] [--cli PATH]
#                           [--big FILE] [--small FILE]   (use these logs, not fresh ones)
#                           [--size BYTES[K|M|G]] [--small-size BYTES[K|M|G]]
#
# Targets: load at most 4 times `wc -l` with every core, at most 12 times on
# two cores, peak RSS at most 1.3 times the file size on both logs.
# Exits 0 when every target is met, 1 when one is missed, 2 on an error.
set -euo pipefail

size=1G
small_size=256M
runs=3
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
cli=""
big=""
small=""
max_ratio=4
max_ratio_two=12
max_rss_ratio=1.3
two_cores=0,1

usage() {
    sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --size) size=${2:?}; shift 2 ;;
        --small-size) small_size=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --cli) cli=${2:?}; shift 2 ;;
        --big) big=${2:?}; shift 2 ;;
        --small) small=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
command -v taskset >/dev/null || { echo "needs taskset (util-linux)" >&2; exit 2; }

echo "== building (Release) in $build"
if [[ ! -f "$build/build.ninja" ]]; then
    mkdir -p "$build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
        >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
fi
ninja -C "$build" sondar-cli sondar-gen >"$build/build.log" 2>&1 ||
    { tail -50 "$build/build.log" >&2; exit 2; }
cli=${cli:-"$build/cli/sondar-cli"}
gen="$build/bench/gen/sondar-gen"

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [[ -z "$big" ]]; then
    big="$work/kernel-big.log"
    echo "== generating a $size kernel log (seed 1)"
    "$gen" --kind kernel --size "$size" --seed 1 -o "$big"
fi
if [[ -z "$small" ]]; then
    small="$work/kernel-small.log"
    echo "== generating a $small_size kernel log (seed 2)"
    "$gen" --kind kernel --size "$small_size" --seed 2 -o "$small"
fi

# Runs a command under /usr/bin/time; sets run_wall, run_cpu (user + sys) and
# run_rss (KiB). The command's stdout is left in $work/out.
measure_once() {
    if ! /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2
        cat "$work/err" >&2
        exit 2
    fi
    read -r run_wall user sys run_rss <"$work/time"
    run_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Sets med_wall, med_cpu (medians) and max_rss (largest) of $runs runs.
median_of() {
    local walls="" cpus=""
    max_rss=0
    for ((i = 0; i < runs; i++)); do
        measure_once "$@"
        walls+="$run_wall"$'\n'
        cpus+="$run_cpu"$'\n'
        if ((run_rss > max_rss)); then max_rss=$run_rss; fi
    done
    med_wall=$(printf '%s' "$walls" | median)
    med_cpu=$(printf '%s' "$cpus" | median)
}

# Warm the page cache so every tool reads from memory.
cat "$big" "$small" >/dev/null
cat "$big" "$small" >/dev/null

echo "== timing (median of $runs runs each)"
median_of wc -l "$big"
wc_all=$med_wall
lines=$(awk '{ print $1 }' "$work/out")
median_of "$cli" report --quiet "$big"
load_all=$med_wall
cpu_all=$med_cpu
rss_big=$max_rss
echo "sondar-cli says:       $(head -c 300 "$work/out")"
median_of taskset -c "$two_cores" wc -l "$big"
wc_two=$med_wall
median_of taskset -c "$two_cores" "$cli" report --quiet "$big"
load_two=$med_wall
cpu_two=$med_cpu
median_of "$cli" report --quiet "$small"
rss_small=$max_rss

awk -v big="$(stat -c %s "$big")" -v small="$(stat -c %s "$small")" -v lines="$lines" \
    -v wc_all="$wc_all" -v load_all="$load_all" -v cpu_all="$cpu_all" \
    -v wc_two="$wc_two" -v load_two="$load_two" -v cpu_two="$cpu_two" \
    -v rss_big="$rss_big" -v rss_small="$rss_small" -v cores="$(nproc)" \
    -v max_ratio="$max_ratio" -v max_two="$max_ratio_two" -v max_rss="$max_rss_ratio" '
function verdict(ok) { if (!ok) failed = 1; return ok ? "PASS" : "FAIL" }
function ratio(a, b) { return b > 0 ? a / b : 0 }
BEGIN {
    mib = big / 1048576
    r_all = ratio(load_all, wc_all)
    r_two = ratio(load_two, wc_two)
    m_big = ratio(rss_big * 1024, big)
    m_small = ratio(rss_small * 1024, small)
    printf "log:                   %d bytes (%.1f MiB), %d lines\n", big, mib, lines
    printf "all cores (%d):\n", cores
    printf "              wc -l    %.3f s\n", wc_all
    printf "              load     %.3f s (%.0f MiB/s), cpu %.2f s\n", load_all, ratio(mib, load_all), cpu_all
    printf "              ratio    %.2f (target <= %s) %s\n", r_all, max_ratio, verdict(wc_all > 0 && r_all <= max_ratio)
    printf "two cores (taskset -c 0,1):\n"
    printf "              wc -l    %.3f s\n", wc_two
    printf "              load     %.3f s (%.0f MiB/s), cpu %.2f s\n", load_two, ratio(mib, load_two), cpu_two
    printf "              ratio    %.2f (target <= %s) %s\n", r_two, max_two, verdict(wc_two > 0 && r_two <= max_two)
    printf "peak RSS:     big log  %d KiB, %.2f of the file (target <= %s) %s\n", rss_big, m_big, max_rss, verdict(m_big <= max_rss)
    printf "              %.0f MiB   %d KiB, %.2f of the file (target <= %s) %s\n", small / 1048576, rss_small, m_small, max_rss, verdict(m_small <= max_rss)
    if (wc_all == 0 || wc_two == 0) print "wc -l took less than the 0.01 s /usr/bin/time can tell: use a bigger log"
    exit failed ? 1 : 0
}'
