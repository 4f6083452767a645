#!/usr/bin/env bash
# The load of a gzip-compressed kernel log against decompression alone.
#
#   bench/run-archive-bench.sh --log FILE [--work DIR] [--runs 3] [--cli PATH] [--build-dir DIR]
#
# Packs FILE (a plain log; no default, it is big) with gzip into DIR (default
# /tmp, kept between runs), then times in interleaved pairs `zcat FILE.gz >
# /dev/null` and `sondar-cli report --quiet FILE.gz`, and once the plain load
# of FILE: wall and CPU seconds, peak memory, and the load's ratios to zcat's
# wall time and to FILE's size. The machine's load average is printed before
# each pair, as a shared machine changes the figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/load-bench-common.sh
source "$root/bench/load-bench-common.sh"
log=""
work=/tmp
args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --log) log=${2:?}; shift 2 ;;
        --work) work=${2:?}; shift 2 ;;
        *) args+=("$1"); shift ;;
    esac
done
parse_options 3,11 "${args[@]+"${args[@]}"}"
[[ -n $log && -f $log ]] || { echo "--log FILE names the plain log to pack" >&2; exit 2; }
[[ -n $cli ]] || build_tools
packed="$work/$(basename "$log").gz"
[[ -f $packed && $packed -nt $log ]] || { echo "== packing $log"; gzip -c "$log" >"$packed"; }
size=$(stat -c %s "$log")
timed() {  # label, command...: one line of figures
    local label=$1 figures wall user sys rss
    shift
    figures=$(mktemp)
    /usr/bin/time -o "$figures" -f '%e %U %S %M' "$@" >/dev/null 2>&1
    read -r wall user sys rss <"$figures"
    rm -f "$figures"
    printf '%-10s wall %6.2f s  cpu %6.2f s  peak %6d MiB (%.2f x the log)\n' "$label" "$wall" \
        "$(echo "$user + $sys" | bc)" $((rss / 1024)) "$(echo "$rss * 1024 / $size" | bc -l)"
    last_wall=$wall
}
echo "== $packed: $(stat -c %s "$packed") bytes, unpacking to $size"
for ((i = 1; i <= runs; i++)); do
    echo "-- pair $i, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    timed zcat sh -c "zcat '$packed' >/dev/null"
    zcat_wall=$last_wall
    timed load-gz "$cli" report --quiet "$packed"
    echo "           load / zcat: $(echo "scale=2; $last_wall / $zcat_wall" | bc)"
done
echo "-- the plain log, load average $(cut -d' ' -f1-3 /proc/loadavg)"
timed load-plain "$cli" report --quiet "$log"
