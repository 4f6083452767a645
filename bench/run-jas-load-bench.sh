#!/usr/bin/env bash
# JAS load benchmark: on freshly generated JAS logs of four mixes (20 users
# with 85% of the statements with "?" markers, 30 users with 50%, the same in
# the generator's real-lines form, 500 users with 10%), times `wc -l FILE` and
# `sondar-cli report --quiet FILE` in turn,
# page cache warm, N pairs, then the load again on two cores (`taskset -c 0,1`).
# Prints the fastest `wc -l` (the floor), the median load and its ratio to the
# floor, the median of the pair ratios, the CPU seconds (user + sys) per GiB,
# and the peak RSS against the file size.
#
#   bench/run-jas-load-bench.sh [--size BYTES[K|M|G]] [--seed N] [--runs N] [--build-dir DIR]
#                               [--cli PATH]       (another sondar-cli than the one built)
#                               [--baseline PATH]  (a sondar-cli timed beside, run for run)
#                               [--mix USERS/PERCENT[/real]]... (these mixes instead; repeatable)
#
# Targets: load at most 8 times the fastest `wc -l`, at most 5 CPU seconds per
# GiB, peak RSS at most 1.3 times the file size. Exits 0 when every target is
# met, 1 when one is missed, 2 on an error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size=1G
seed=1
runs=3
build="$root/build-bench"
cli=""
baseline=""
mixes=()
max_ratio=8
max_cpu_per_gib=5
max_rss_ratio=1.3
two_cores=0,1

usage() {
    sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --size) size=${2:?}; shift 2 ;;
        --seed) seed=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --cli) cli=${2:?}; shift 2 ;;
        --baseline) baseline=${2:?}; shift 2 ;;
        --mix) mixes+=("${2:?}"); shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
((${#mixes[@]} > 0)) || mixes=(20/85 30/50 30/50/real 500/10)
# shellcheck source=bench/time-common.sh
source "$root/bench/time-common.sh"
check_tools
build_cli_and_gen

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-jas-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One load's figures of the runs: appends wall, CPU and RSS to the files of $1.
record() {
    echo "$run_wall" >>"$work/$1.wall"
    echo "$run_cpu" >>"$work/$1.cpu"
    echo "$run_rss" >>"$work/$1.rss"
    awk -v w="$run_wall" -v f="$wc_wall" 'BEGIN { print (f > 0) ? w / f : 0 }' >>"$work/$1.pair"
}

# Prints one program's figures; the exit status says whether every target is met.
summary() {
    local name=$1 tag=$2
    awk -v name="$name" -v bytes="$bytes" -v floor="$(fastest <"$work/wc.wall")" \
        -v wall="$(median <"$work/$tag.wall")" -v pair="$(median <"$work/$tag.pair")" \
        -v cpu="$(median <"$work/$tag.cpu")" -v rss="$(sort -n "$work/$tag.rss" | tail -1)" \
        -v two="$(median <"$work/$tag.two.wall")" -v two_cpu="$(median <"$work/$tag.two.cpu")" \
        -v max_ratio="$max_ratio" -v max_cpu="$max_cpu_per_gib" -v max_rss="$max_rss_ratio" '
    function verdict(ok) { return ok ? "PASS" : "FAIL" }
    BEGIN {
        gib = bytes / 1073741824
        ratio = (floor > 0) ? wall / floor : 0
        per_gib = cpu / gib
        rss_ratio = rss * 1024 / bytes
        printf "%s:\n", name
        timed = floor > 0
        printf "  load:                %.3f s, %.2f x wc -l (target <= %s) %s; pairs %.2f x\n",
            wall, ratio, max_ratio, verdict(timed && ratio <= max_ratio), pair
        if (!timed) printf "                       wc -l under the 0.01 s /usr/bin/time can tell: use a bigger log\n"
        printf "  CPU (user + sys):    %.2f s, %.2f s per GiB (target <= %s) %s\n",
            cpu, per_gib, max_cpu, verdict(per_gib <= max_cpu)
        printf "  two cores:           %.3f s, %.2f x wc -l, CPU %.2f s\n",
            two, (floor > 0) ? two / floor : 0, two_cpu
        printf "  peak RSS:            %.1f MiB, %.2f x the file (target <= %s) %s\n",
            rss / 1024, rss_ratio, max_rss, verdict(rss_ratio <= max_rss)
        exit (timed && ratio <= max_ratio && per_gib <= max_cpu && rss_ratio <= max_rss) ? 0 : 1
    }'
}

status=0
for mix in "${mixes[@]}"; do
    IFS=/ read -r users markers form <<<"$mix"
    log="$work/jas.log"
    real=()
    [[ "$form" == real ]] && real=(--real-lines)
    echo "== a $size JAS log, $users users, $markers% of the statements with markers${form:+, $form lines} (seed $seed)"
    "$gen" --kind jas --size "$size" --seed "$seed" --users "$users" --markers "$markers" \
        "${real[@]}" -o "$log"
    bytes=$(stat -c %s "$log")
    warm_cache "$log"
    rm -f "$work"/*.wall "$work"/*.cpu "$work"/*.rss "$work"/*.pair
    for ((i = 0; i < runs; i++)); do
        measure_once wc -l "$log"
        wc_wall=$run_wall
        echo "$wc_wall" >>"$work/wc.wall"
        lines=$(awk '{ print $1 }' "$work/out")
        measure_once "$cli" report --quiet "$log"
        record cli
        said=$(head -c 400 "$work/out")
        if [[ -n "$baseline" ]]; then
            measure_once "$baseline" report --quiet "$log"
            record base
        fi
    done
    for ((i = 0; i < runs; i++)); do
        measure_once taskset -c "$two_cores" "$cli" report --quiet "$log"
        record cli.two
        if [[ -n "$baseline" ]]; then
            measure_once taskset -c "$two_cores" "$baseline" report --quiet "$log"
            record base.two
        fi
    done
    echo "sondar-cli says:       $said"
    awk -v bytes="$bytes" -v lines="$lines" -v floor="$(fastest <"$work/wc.wall")" 'BEGIN {
        printf "file size:             %d bytes (%.1f MiB), %d lines\n", bytes, bytes / 1048576, lines
        printf "wc -l (fastest of the runs): %.3f s\n", floor
    }'
    summary "sondar-cli ($cli)" cli || status=1
    if [[ -n "$baseline" ]]; then summary "baseline ($baseline)" base || true; fi
    rm -f "$log"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
