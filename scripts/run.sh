#!/usr/bin/env bash
# Installs what is needed, builds Sondar and opens the bundled kernel debug log
# sample in the desktop program (pass another log file to open that one). With
# no display it prints the text report of the log instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF -DSONDAR_BENCH=OFF >/dev/null
log=${1:-samples/kernel-sample.log}
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -d build-release/gui ]]; then
    cmake --build build-release --parallel --target sondar >/dev/null
    exec build-release/gui/sondar "$log"
fi
echo "No display: the text report of $log instead of the desktop program." >&2
cmake --build build-release --parallel --target sondar-cli >/dev/null
exec build-release/cli/sondar-cli report "$log"
