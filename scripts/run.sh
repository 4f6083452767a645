#!/usr/bin/env bash
# Installs what is needed, builds Sondar and shows the report of the bundled
# kernel debug log sample (pass another log file to see that one instead).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF -DSONDAR_BENCH=OFF >/dev/null
cmake --build build-release --parallel --target sondar-cli >/dev/null
exec build-release/cli/sondar-cli report "${1:-samples/kernel-sample.log}"
