#!/usr/bin/env bash
# Installs what is needed, builds Sondar in build-release (sondar-cli, jde-sim
# and, when there is a display to show it on, the desktop program) and opens a
# log in the desktop program: the bundled kernel debug log sample, or LOG (a
# path from the folder you run this in). With no usable display it prints the
# log's text report instead, and says why.
#
#   scripts/run.sh [LOG]
#
# SONDAR_JOBS sets the parallel build jobs (default: every core).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-release

case ${1:-} in
    -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
[[ $# -le 1 ]] || { echo "run.sh: one log at most (see --help)" >&2; exit 2; }
log=${1:-$root/samples/kernel-sample.log}
[[ -e $log ]] || { echo "run.sh: $log: no such file" >&2; exit 1; }
[[ -f $log && -r $log ]] || { echo "run.sh: $log: not a readable file" >&2; exit 1; }
log=$(realpath "$log")

"$root/scripts/setup.sh"

# Why the desktop program cannot be shown here, or nothing when it can.
display_problem() {
    if [[ -n ${WAYLAND_DISPLAY:-} ]]; then
        local socket=$WAYLAND_DISPLAY
        [[ $socket == /* ]] || socket=${XDG_RUNTIME_DIR:-/nonexistent}/$socket
        [[ -S $socket ]] && return 0
        [[ -z ${DISPLAY:-} ]] && { echo "the Wayland display $WAYLAND_DISPLAY is not there"; return 0; }
    fi
    if [[ -z ${DISPLAY:-} ]]; then
        echo "no display (DISPLAY is not set)"
    elif command -v xdotool >/dev/null && ! timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1; then
        echo "the display $DISPLAY does not answer"
    fi
}
why=$(display_problem)

targets=(sondar-cli jde-sim)
[[ -z $why ]] && targets+=(sondar)
mkdir -p "$build"
first=""
[[ -f $build/build.ninja ]] || first=" (a first build takes a few minutes)"
printf 'Building %s in %s%s ... ' "${targets[*]}" "$build" "$first" >&2
started=$SECONDS
if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
    -DSONDAR_BENCH=OFF >"$build/configure.log" 2>&1; then
    echo "failed" >&2
    cat "$build/configure.log" >&2
    exit 1
fi
if [[ -z $why && ! -d $build/gui ]]; then
    why="the desktop program is not built here (Qt 6 was not found)"
    targets=(sondar-cli jde-sim)
fi
if ! cmake --build "$build" --parallel "${SONDAR_JOBS:-$(nproc)}" --target "${targets[@]}" >"$build/build.log" 2>&1; then
    echo "failed" >&2
    # The compiler's own words: each failed step and what it printed.
    sed -n '/^FAILED:/,/^\(ninja: build stopped\|\[[0-9]*\/[0-9]*\]\)/p' "$build/build.log" |
        head -100 >&2
    echo "(the whole build output is in $build/build.log)" >&2
    exit 1
fi
if grep -q '^ninja: no work to do' "$build/build.log"; then
    echo "up to date" >&2
else
    echo "done in $((SECONDS - started)) s" >&2
fi

if [[ -z $why ]]; then
    exec "$build/gui/sondar" "$log"
fi
echo "Not opening the desktop program: $why. The text report of $log instead:" >&2
exec "$build/cli/sondar-cli" report "$log"
