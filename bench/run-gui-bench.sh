#!/usr/bin/env bash
# Desktop program benchmark: on a 1 GiB kernel debug log (generated with seed 1
# unless --log names one), times `sondar-cli report --quiet LOG` with
# /usr/bin/time (median of N runs, page cache warm), then runs
# sondar-gui-bench offscreen once on the same log: the open against that time,
# the busiest thread and process nodes, a Find, and the peak memory.
#
#   bench/run-gui-bench.sh [--log FILE] [--runs N] [--find TEXT]
#                          [--build-dir DIR] [--size BYTES[K|M|G]]
#
# Targets: open at most 1.3 times sondar-cli, busiest thread under 0.5 s,
# busiest process under 1 s, Find under 0.5 s, peak RSS at most 1.6 times the
# file size. Then runs sondar-pane-bench offscreen: the Long Tasks and Timing
# Gaps panes on 200,000 rows each (fill, a numeric and a text sort, each under
# 0.3 s). Exits 0 when every target is met, 1 when one is missed, 2 on an error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/load-bench-common.sh
source "$root/bench/load-bench-common.sh"
log=""
find_args=()

usage() {
    sed -n '2,13p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --log) log=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --find) find_args=(--find "${2:?}"); shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --size) size=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
[[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

build_tools sondar-gui-bench sondar-pane-bench sondar-timeline-bench
bench="$build/bench/gui/sondar-gui-bench"
panes="$build/bench/gui/sondar-pane-bench"
timeline="$build/bench/gui/sondar-timeline-bench"

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-gui-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
if [[ -z "$log" ]]; then
    log="$work/kernel.log"
    echo "== generating a $size kernel log (seed 1)"
    "$gen" --kind kernel --size "$size" --seed 1 -o "$log"
fi
[[ -r "$log" ]] || { echo "$log: not readable" >&2; exit 2; }

# Warm the page cache so both programs read from memory.
cat "$log" >/dev/null
cat "$log" >/dev/null

echo "== timing sondar-cli report --quiet (median of $runs runs)"
walls=""
for ((i = 0; i < runs; i++)); do
    if ! /usr/bin/time -o "$work/time" -f '%e' "$cli" report --quiet "$log" >/dev/null 2>"$work/err"; then
        echo "failed: $cli report --quiet $log" >&2
        cat "$work/err" >&2
        exit 2
    fi
    walls+="$(cat "$work/time")"$'\n'
done
cli_wall=$(printf '%s' "$walls" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "sondar-cli report:  $cli_wall s"

echo "== the desktop program, offscreen"
status=0
QT_QPA_PLATFORM=offscreen "$bench" --cli-seconds "$cli_wall" "${find_args[@]}" "$log" || status=$?

echo "== the analysis panes on 200,000 rows, offscreen"
pane_status=0
QT_QPA_PLATFORM=offscreen taskset -c 0,1 "$panes" --rows 200000 || pane_status=$?
((pane_status > status)) && status=$pane_status

echo "== the Timeline on the busiest process, offscreen"
timeline_status=0
QT_QPA_PLATFORM=offscreen "$timeline" "$log" || timeline_status=$?
((timeline_status > status)) && status=$timeline_status
exit "$status"
