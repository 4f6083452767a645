#!/usr/bin/env bash
# Remakes the README's picture: the desktop program on a virtual display
# (Xvfb), the bundled kernel debug log sample open, its first thread selected
# and the BSFN Calls pane showing that thread's business functions. Run it
# again when the look changes.
#
#   scripts/screenshot.sh [--build-dir DIR] [OUT.png]
#
# OUT.png is docs/sondar-thread.png by default; DIR is build-release, where
# the program is built first when it is not there. Needs xvfb, xdotool and
# imagemagick (scripts/setup.sh installs them).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-release
out=$root/docs/sondar-thread.png
while [[ $# -gt 0 ]]; do
    case "$1" in
        --build-dir) build=$(realpath -m "${2:?}"); shift 2 ;;
        -h|--help) sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "screenshot.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
        *) out=$(realpath -m "$1"); shift ;;
    esac
done
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshot.sh: needs $tool (scripts/setup.sh)" >&2; exit 2; }
done

if [[ ! -x $build/gui/sondar ]]; then
    echo "Building sondar in $build ..." >&2
    mkdir -p "$build"
    { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
        -DSONDAR_BENCH=OFF && cmake --build "$build" --parallel "${SONDAR_JOBS:-$(nproc)}" --target sondar; } \
        >"$build/screenshot-build.log" 2>&1 ||
        { tail -40 "$build/screenshot-build.log" >&2; exit 1; }
fi

width=1280
height=800
for n in $(seq 90 199); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { display=:$n; break; }
done
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 40); do
    xdotool getdisplaygeometry --display "$display" >/dev/null 2>&1 && break
    sleep 0.25
done

# A home of its own: the first-start layout, whatever the user's settings are,
# and no watched programs, so no JDE program running here has a say.
settings="$work/home/.config/Norvane Group Inc/Sondar.ini"
mkdir -p "$(dirname "$settings")" "$work/runtime"
chmod 700 "$work/runtime"
printf '[Settings]\nAutoRefresh=0\n' >"$settings"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime \
    DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/gui/sondar" "$root/samples/kernel-sample.log" \
    >"$work/sondar.log" 2>&1 &
app_pid=$!
window=""
for _ in $(seq 1 80); do
    window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.25
done
[[ -n $window ]] || { echo "screenshot.sh: no window showed" >&2; cat "$work/sondar.log" >&2; exit 1; }

export DISPLAY=$display
xdotool windowmove "$window" 0 0 windowsize "$window" "$width" "$height"
sleep 1.5
# A click in the empty part of the thread tree gives it the focus; Home and
# Down then select the first process' first thread. Tab goes on to the
# detail view, where Down takes its first entry and * opens all it holds.
xdotool mousemove --window "$window" 60 $((height / 2)) click 1
sleep 0.3
xdotool key Home Down
sleep 1
xdotool key Tab Down asterisk
sleep 1.5
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "$out"
