#!/usr/bin/env bash
# Times one process-agent call (JDEGetSetProcInfo, mode 1) to a live jde-sim:
# median over the calls, target under 5 ms; with --idle or --busy beside that
# many other clients, target every call under 50 ms. Builds a Release tree first.
#   bench/run-agent-bench.sh [--calls 1000] [--idle N] [--busy N] [--batch]
#                            [--build-dir build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
calls=1000
idle=0
busy=0
kind=mixed
build=build-bench
while [[ $# -gt 0 ]]; do
    case "$1" in
        --calls) calls=$2; shift 2 ;;
        --idle) idle=$2; shift 2 ;;
        --busy) busy=$2; shift 2 ;;
        --batch) kind=batch; shift ;;
        --build-dir) build=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 6 --target sondar-agent-bench jde-sim >/dev/null
/usr/bin/time -f "wall %e s, user %U s, sys %S s, peak RSS %M KiB" \
    "$build/bench/agent/sondar-agent-bench" "$build/agent/jdesim/jde-sim" "$calls" \
    "$idle" "$busy" "$kind"
