#!/usr/bin/env bash
# JDE Processes pane benchmark: starts N jde-sim instances (50 by default) as
# activconsole.exe, each with its own log and tracing on, in a runtime
# directory of their own, then times one refresh of the pane over the whole
# machine's /proc with the real agent (median of R refreshes, every agent
# call and file size included), offscreen.
#
#   bench/run-process-bench.sh [--count N] [--runs R] [--build-dir DIR]
#                              [--sim PATH] [--agent PATH]
#
# Target: one refresh under 0.5 s. Exits 0 when it is met, 1 when missed,
# 2 on an error. The simulators are stopped however the script ends.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=bench/load-bench-common.sh
source "$root/bench/load-bench-common.sh"
count=50
runs=11
sim=""
agent=""

usage() {
    sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --count) count=${2:?}; shift 2 ;;
        --runs) runs=${2:?}; shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --sim) sim=${2:?}; shift 2 ;;
        --agent) agent=${2:?}; shift 2 ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done

targets=(sondar-process-bench)
[[ -z "$sim" ]] && targets+=(jde-sim)
[[ -z "$agent" ]] && targets+=(E1Agent)
build_tools "${targets[@]}"
sim=${sim:-"$build/agent/jdesim/jde-sim"}
agent=${agent:-"$build/gui/libE1Agent.so"}
bench="$build/bench/process/sondar-process-bench"
[[ -x "$sim" ]] || { echo "$sim: no simulator" >&2; exit 2; }
[[ -r "$agent" ]] || { echo "$agent: no agent library" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/sondar-process-bench.XXXXXX")
pids=()
stop() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap stop EXIT
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

echo "== starting $count jde-sim as activconsole.exe"
for ((i = 0; i < count; i++)); do
    "$sim" --name activconsole.exe --log "$work/jde-$i.log" --seed "$i" --user "BENCH$i" \
        >"$work/sim-$i.out" 2>&1 &
    pids+=($!)
done
for ((t = 0; t < 100; t++)); do
    ready=$(find "$work/runtime/sondar-agent" -name '*.sock' 2>/dev/null | wc -l)
    [[ $ready -ge $count ]] && break
    sleep 0.1
done
[[ $ready -ge $count ]] || { echo "only $ready of $count simulators answer" >&2; exit 2; }

echo "== one refresh of the pane (median of $runs), offscreen"
status=0
QT_QPA_PLATFORM=offscreen "$bench" --agent "$agent" --runs "$runs" --expect "$count" || status=$?
exit "$status"
