#!/usr/bin/env bash
# Installs what building and testing Sondar needs on Debian 12; does nothing
# when everything is already there, so it is safe to run every time.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev)
# Compressed logs and archives are read with libarchive; the tests make their
# packed fixtures with the command-line packers.
packages+=(libarchive-dev zlib1g-dev gzip xz-utils bzip2 zstd lz4 zip)
# The benchmarks time with /usr/bin/time; the Debian package is made by cpack,
# whose dependency list needs dpkg-shlibdeps (dpkg-dev) and file.
packages+=(time dpkg-dev file)
# node and npm for the check that a trace viewer's engine reads our traces;
# a machine may already have them from another source (whose nodejs holds npm
# and conflicts with Debian's npm), and then those serve.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    packages+=(nodejs npm)
fi
# The desktop program, and a virtual display with input and screenshot tools
# for looking at it on a machine without a screen.
if [[ "${SONDAR_WITH_GUI:-1}" == 1 ]]; then
    packages+=(qt6-base-dev qt6-svg-dev xvfb xdotool imagemagick)
    # The checkers of the installed desktop entry and AppStream metainfo.
    packages+=(desktop-file-utils appstream)
fi
if [[ "${SONDAR_WITH_FUZZ:-0}" == 1 ]]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
