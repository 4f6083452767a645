#!/usr/bin/env bash
# Times the cache browser's Refresh Data on a live jde-sim: every record of a
# big cache fetched, then shown in a table and painted, offscreen; medians of
# the runs, target fetch + show under 2 s. Builds a Release tree first.
#   bench/run-cache-bench.sh [--records 100000] [--runs 5] [--build-dir build-bench]
set -euo pipefail
cd "$(dirname "$0")/.."
records=100000
runs=5
build=build-bench
while [[ $# -gt 0 ]]; do
    case "$1" in
        --records) records=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --build-dir) build=$2; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF >/dev/null
cmake --build "$build" --parallel 6 --target sondar-cache-bench >/dev/null
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "wall %e s, user %U s, sys %S s, peak RSS %M KiB" \
    "$build/bench/cache/sondar-cache-bench" --records "$records" --runs "$runs" \
    "$build/agent/jdesim/jde-sim" samples/BigCache.cds
