#!/usr/bin/env bash
# Load benchmark: on generated 1 GiB kernel debug logs of each mix (and a 256 MiB
# one for memory), times `wc -l` and `sondar-cli report --quiet` in interleaved
# pairs, with every core and limited to two cores (`taskset -c 0,1`), page
# cache warm. Prints, per log, the load's median wall time against the fastest
# `wc -l` (the floor), the median of the pair ratios, the CPU seconds (user +
# sys) of the load and per GiB, and sondar-cli's peak RSS against the file size.
#
#   bench/run-load-bench.sh [--runs N] [--mix "mixed sql"] [--build-dir DIR] [--cli PATH]
#                           [--baseline PATH]   (another sondar-cli, timed in the same pairs)
#                           [--big FILE] [--small FILE]   (use these logs, not fresh ones)
#                           [--size BYTES[K|M|G]] [--small-size BYTES[K|M|G]]
#
# Targets: load at most 4 times `wc -l` with every core, at most 12 times on
# two cores, peak RSS at most 1.3 times the file size on every log.
# Exits 0 when every target is met, 1 when one is missed, 2 on an error.
set -euo pipefail

size=1G
small_size=256M
runs=9
mixes="mixed sql"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
cli=""
baseline=""
big=""
small=""
max_ratio=4
max_ratio_two=12
max_rss_ratio=1.3
two_cores=0,1

usage() {
    sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --size) size=${2:?}; shift 2 ;;
        --small-size) small_size=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --mix) mixes=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --cli) cli=${2:?}; shift 2 ;;
        --baseline) baseline=${2:?}; shift 2 ;;
        --big) big=${2:?}; shift 2 ;;
        --small) small=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
# shellcheck source=bench/time-common.sh
source "$root/bench/time-common.sh"
check_tools
build_cli_and_gen

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The logs, as "name path" lines.
logs=()
if [[ -n "$big" ]]; then
    logs+=("given $big")
else
    for mix in $mixes; do
        echo "== generating a $size kernel log of the $mix mix (seed 1)"
        "$gen" --kind kernel --mix "$mix" --size "$size" --seed 1 -o "$work/kernel-$mix.log"
        logs+=("$mix $work/kernel-$mix.log")
    done
fi
if [[ -z "$small" ]]; then
    small="$work/kernel-small.log"
    echo "== generating a $small_size kernel log (seed 2)"
    "$gen" --kind kernel --size "$small_size" --seed 2 -o "$small"
fi

# Times `wc -l` and each load in turn, $runs times, on one log, with the
# prefix given (taskset or nothing). Sets wc_floor (fastest wc -l), load_wall,
# load_cpu, pair_ratio (medians), load_rss (largest) and, with a baseline,
# base_wall, base_cpu and base_pair.
time_pairs() {
    local file=$1
    shift
    local wcs="" walls="" cpus="" pairs="" bwalls="" bcpus="" bpairs=""
    load_rss=0
    for ((i = 0; i < runs; i++)); do
        measure_once "$@" wc -l "$file"
        local wc=$run_wall
        wcs+="$wc"$'\n'
        measure_once "$@" "$cli" report --quiet "$file"
        walls+="$run_wall"$'\n'
        cpus+="$run_cpu"$'\n'
        pairs+="$(awk -v a="$run_wall" -v b="$wc" 'BEGIN { print (b > 0 ? a / b : 0) }')"$'\n'
        if ((run_rss > load_rss)); then load_rss=$run_rss; fi
        if [[ -n "$baseline" ]]; then
            measure_once "$@" "$baseline" report --quiet "$file"
            bwalls+="$run_wall"$'\n'
            bcpus+="$run_cpu"$'\n'
            bpairs+="$(awk -v a="$run_wall" -v b="$wc" 'BEGIN { print (b > 0 ? a / b : 0) }')"$'\n'
        fi
    done
    wc_floor=$(printf '%s' "$wcs" | fastest)
    load_wall=$(printf '%s' "$walls" | median)
    load_cpu=$(printf '%s' "$cpus" | median)
    pair_ratio=$(printf '%s' "$pairs" | median)
    if [[ -n "$baseline" ]]; then
        base_wall=$(printf '%s' "$bwalls" | median)
        base_cpu=$(printf '%s' "$bcpus" | median)
        base_pair=$(printf '%s' "$bpairs" | median)
    fi
}

# Prints one line of figures and its verdict; $1 the label, $2 the target ratio.
report_line() {
    awk -v label="$1" -v target="$2" -v bytes="$bytes" -v wc="$wc_floor" -v wall="$load_wall" \
        -v cpu="$load_cpu" -v pair="$pair_ratio" -v base="$baseline" -v bwall="${base_wall:-0}" \
        -v bcpu="${base_cpu:-0}" -v bpair="${base_pair:-0}" '
    BEGIN {
        gib = bytes / 1073741824
        r = wc > 0 ? wall / wc : 0
        printf "  %-22s wc -l %.3f s (fastest), load %.3f s, ratio %.2f (pairs %.2f), cpu %.2f s = %.2f s/GiB",
            label, wc, wall, r, pair, cpu, (gib > 0 ? cpu / gib : 0)
        ok = wc > 0 && r <= target
        if (wc <= 0) printf "\n  %-22s wc -l under the 0.01 s /usr/bin/time can tell: use a bigger log\n", ""
        else printf " (target <= %s) %s\n", target, (ok ? "PASS" : "FAIL")
        if (base != "")
            printf "  %-22s baseline: load %.3f s, ratio %.2f (pairs %.2f), cpu %.2f s = %.2f s/GiB\n",
                "", bwall, (wc > 0 ? bwall / wc : 0), bpair, bcpu, (gib > 0 ? bcpu / gib : 0)
        exit ok ? 0 : 1
    }' || failed=1
}

rss_line() {
    awk -v label="$1" -v rss="$2" -v bytes="$3" -v target="$max_rss_ratio" 'BEGIN {
        m = bytes > 0 ? rss * 1024 / bytes : 0
        printf "  %-22s peak RSS %d KiB, %.2f of the file (target <= %s) %s\n", label, rss, m,
            target, (m <= target ? "PASS" : "FAIL")
        exit m <= target ? 0 : 1
    }' || failed=1
}

failed=0
echo "== timing: $runs interleaved pairs per figure; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
for entry in "${logs[@]}"; do
    name=${entry%% *}
    file=${entry#* }
    warm_cache "$file"
    bytes=$(stat -c %s "$file")
    lines=$(wc -l <"$file")
    echo "$name: $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB), $lines lines"
    time_pairs "$file"
    echo "  sondar-cli says: $(head -c 300 "$work/out")"
    report_line "all cores" "$max_ratio"
    rss_line "" "$load_rss" "$bytes"
    time_pairs "$file" taskset -c "$two_cores"
    report_line "two cores ($two_cores)" "$max_ratio_two"
done
cat "$small" "$small" >/dev/null
measure_once "$cli" report --quiet "$small"
rss_line "$(awk -v b="$(stat -c %s "$small")" 'BEGIN { printf "%.0f MiB log", b / 1048576 }')" \
    "$run_rss" "$(stat -c %s "$small")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$failed"
