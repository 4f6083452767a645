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

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
max_ratio=8
max_rss_ratio=1.5

source "$root/bench/load-bench-common.sh"
parse_options '2,10' "$@"
build_tools

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/kernel.log"

echo "== generating a $size kernel log (seed $seed)"
"$gen" --kind kernel --size "$size" --seed "$seed" -o "$log"
bytes=$(stat -c %s "$log")

# Warm the page cache so both tools read from memory.
cat "$log" >/dev/null
cat "$log" >/dev/null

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
