#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test; then
# builds the Debian package and checks it unpacked; then builds the core and
# its tests again with ThreadSanitizer and runs those. SONDAR_JOBS sets the
# parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Every include runs down the folder order the README gives.
scripts/check-includes.sh
jobs=${SONDAR_JOBS:-$(nproc)}
build=${SONDAR_TEST_BUILD:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONDAR_WERROR=ON -DSONDAR_SANITIZE=ON
cmake --build "$build" --parallel "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure --parallel "$jobs"

# The package as a user installs it: a Release build of what it ships, made
# into a .deb, unpacked into a scratch folder and run from there.
(unset ASAN_OPTIONS UBSAN_OPTIONS && scripts/package.sh --check --jobs "$jobs" \
    --build-dir "${SONDAR_TEST_PACKAGE_BUILD:-$build-pkg}")

# The threaded load and search under ThreadSanitizer: its own tree, as its
# runtime cannot share a program with AddressSanitizer's. The desktop program
# stays out of it: Debian's Qt is not built for ThreadSanitizer, so Qt's own
# threads (the test watchdog, its thread pool) show races it cannot see through.
tsan=${SONDAR_TEST_TSAN_BUILD:-$build-tsan}
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSONDAR_WERROR=ON -DSONDAR_TSAN=ON \
    -DSONDAR_CLI=OFF -DSONDAR_BENCH=OFF -DSONDAR_GUI=OFF
cmake --build "$tsan" --parallel "$jobs"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$tsan" --output-on-failure --parallel "$jobs"
