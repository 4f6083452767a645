#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test; then
# builds the core and its tests again with ThreadSanitizer and runs those.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=${SONDAR_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONDAR_WERROR=ON -DSONDAR_SANITIZE=ON
cmake --build "$build" --parallel
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"

# The threaded load and search under ThreadSanitizer: its own tree, as its
# runtime cannot share a program with AddressSanitizer's. The desktop program
# stays out of it: Debian's Qt is not built for ThreadSanitizer, so Qt's own
# threads (the test watchdog, its thread pool) show races it cannot see through.
tsan=${SONDAR_TEST_TSAN_BUILD:-$build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONDAR_WERROR=ON -DSONDAR_TSAN=ON \
    -DSONDAR_CLI=OFF -DSONDAR_BENCH=OFF -DSONDAR_GUI=OFF
cmake --build "$tsan" --parallel
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$tsan" --output-on-failure --parallel "$(nproc)"
