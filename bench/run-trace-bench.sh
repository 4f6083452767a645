#!/usr/bin/env bash
# Trace benchmark: on a 1 GiB kernel debug log (generated, or given with
# --log), runs `sondar-cli report --quiet` and `sondar-cli trace` (written to a
# file in a temporary folder) in interleaved pairs, page cache warm, and
# prints each run's wall and CPU seconds (user + sys) and peak RSS, the
# fastest `wc -l` as a floor, the best trace/report wall ratio, the largest
# peak RSS against the file size and the load average before and after.
#
#   bench/run-trace-bench.sh [--runs N] [--build-dir DIR] [--cli PATH]
#                            [--log FILE] [--size BYTES[K|M|G]] [--seed N]
#
# Targets: the trace at most twice the time of the report, its peak RSS at
# most 1.5 times the file size. Exits 0 when both are met, 1 when one is
# missed, 2 on an error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=load-bench-common.sh
source "$root/bench/load-bench-common.sh"
log=""
max_ratio=2
max_rss_ratio=1.5

args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --log) log=${2:?}; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
parse_options 2,14 "${args[@]+"${args[@]}"}"
build_tools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [[ -z $log ]]; then
    log=$work/kernel.log
    echo "== generating $size kernel log (seed $seed)"
    "$gen" --kind kernel --size "$size" --seed "$seed" -o "$log" >/dev/null
fi
bytes=$(stat -L -c %s "$log")
echo "== $log: $bytes bytes"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Runs a command under sondar-measure with bash's timer around it; sets
# $run_s, $run_rss (KiB) and $run_cpu (user + sys seconds).
# The command's stdout is left in $work/out.
timed() {
    local TIMEFORMAT='%U %S'
    { time measure_once "$@"; } 2>"$work/cpu"
    run_cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/cpu")
}

cat "$log" >/dev/null  # warm the page cache
floor=""
for ((i = 0; i < runs; i++)); do
    timed wc -l "$log"
    floor=$(awk -v a="$floor" -v b="$run_s" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')
done
echo "wc -l: fastest ${floor} s"

best_ratio=""
max_rss=0
printf '%-4s %-8s %9s %9s %12s\n' run command wall_s cpu_s peak_kib
for ((r = 1; r <= runs; r++)); do
    timed "$cli" report --quiet "$log"
    report_s=$run_s
    printf '%-4s %-8s %9s %9s %12s\n' "$r" report "$run_s" "$run_cpu" "$run_rss"
    timed "$cli" trace "$log"
    printf '%-4s %-8s %9s %9s %12s\n' "$r" trace "$run_s" "$run_cpu" "$run_rss"
    if ((run_rss > max_rss)); then max_rss=$run_rss; fi
    ratio=$(awk -v t="$run_s" -v r="$report_s" 'BEGIN { printf "%.2f", t / r }')
    best_ratio=$(awk -v a="$best_ratio" -v b="$ratio" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')
done
trace_bytes=$(stat -c %s "$work/out")
rss_ratio=$(awk -v k="$max_rss" -v b="$bytes" 'BEGIN { printf "%.2f", k * 1024 / b }')
echo "trace: $trace_bytes bytes written"
echo "trace/report wall (best pair): $best_ratio (target <= $max_ratio)"
echo "trace peak RSS / file: $rss_ratio (target <= $max_rss_ratio)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v r="$best_ratio" -v m="$rss_ratio" -v mr="$max_ratio" -v mm="$max_rss_ratio" \
    'BEGIN { exit !(r + 0 <= mr + 0 && m + 0 <= mm + 0) }' || exit 1
