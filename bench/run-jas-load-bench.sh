#!/usr/bin/env bash
# JAS load benchmark: on two freshly generated JAS logs, one with many "Param"
# lines (20 users, 85% of the statements with "?" markers) and one with few
# (500 users, 10%), times `wc -l` and `sondar-cli report --quiet` (best of N
# runs each, page cache warm) and reports the time ratio and sondar-cli's peak
# RSS against the file size.
#
#   bench/run-jas-load-bench.sh [--size BYTES[K|M|G]] [--seed N] [--runs N] [--build-dir DIR]
#                               [--cli PATH]   (another sondar-cli than the one built)
#
# Targets: load time at most 10 times that of `wc -l`, peak RSS at most 1.3 times
# the file size. Exits 0 when every target is met, 1 when one is missed, 2 on an error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
max_ratio=10
max_rss_ratio=1.3
mixes=("20 85" "500 10")  # users, percent of statements with markers

source "$root/bench/load-bench-common.sh"
parse_options '2,12' "$@"
build_tools

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-jas-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
for mix in "${mixes[@]}"; do
    read -r users markers <<<"$mix"
    log="$work/jas.log"
    echo "== a $size JAS log, $users users, $markers% of the statements with markers (seed $seed)"
    "$gen" --kind jas --size "$size" --seed "$seed" --users "$users" --markers "$markers" -o "$log"
    bytes=$(stat -c %s "$log")
    cat "$log" >/dev/null  # warm the page cache
    best_of wc -l "$log"
    wc_s=$best_s
    lines=$(awk '{ print $1 }' "$work/out")
    best_of "$cli" report --quiet "$log"
    echo "sondar-cli says:       $(head -c 400 "$work/out")"
    awk -v bytes="$bytes" -v lines="$lines" -v wc_s="$wc_s" -v s="$best_s" -v rss="$best_rss" \
        -v max_ratio="$max_ratio" -v max_rss="$max_rss_ratio" '
    BEGIN {
        mib = bytes / 1048576
        ratio = (wc_s > 0) ? s / wc_s : 0
        rss_ratio = rss * 1024 / bytes
        printf "file size:             %d bytes (%.1f MiB), %d lines\n", bytes, mib, lines
        printf "wc -l:                 %.3f s\n", wc_s
        printf "sondar-cli load:       %.3f s (%.0f MiB/s)\n", s, (s > 0) ? mib / s : 0
        printf "time ratio:            %.2f (target <= %s) %s\n", ratio, max_ratio, ratio <= max_ratio ? "PASS" : "FAIL"
        printf "peak RSS:              %d KiB (%.1f MiB)\n", rss, rss / 1024
        printf "RSS / file size:       %.2f (target <= %s) %s\n", rss_ratio, max_rss, rss_ratio <= max_rss ? "PASS" : "FAIL"
        exit (ratio <= max_ratio && rss_ratio <= max_rss) ? 0 : 1
    }' || status=1
    rm -f "$log"
done
exit $status
