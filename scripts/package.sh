#!/usr/bin/env bash
# Builds the Debian package sondar_<version>_<arch>.deb: a Release tree with the
# prefix /usr holding only what the package ships, then cpack. With --check it
# also unpacks the package into a scratch folder and runs the programs from there.
#
#   scripts/package.sh [--check] [--build-dir DIR] [--jobs N]
#
# The package lands in DIR/package/ (DIR is build-pkg by default); its path is
# the last line printed. Exits 0 when done (and checked), 1 otherwise.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build-pkg
check=0
jobs=${SONDAR_JOBS:-$(nproc)}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --check) check=1; shift ;;
        --build-dir) build=$(realpath -m "${2:?}"); shift 2 ;;
        --jobs) jobs=${2:?}; shift 2 ;;
        -h|--help) sed -n '2,9p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "package.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done

# Runs a step with its output in a log, shown only when the step fails.
step() {
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        echo "package.sh: failed: $*" >&2
        grep -E -A5 'error|Error|FAILED' "$log" | head -60 >&2 || tail -40 "$log" >&2
        echo "(the whole output is in $log)" >&2
        exit 1
    fi
}

mkdir -p "$build"
echo "== building the package in $build (Release, $jobs jobs)"
step "$build/configure.log" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DSONDAR_TESTS=OFF -DSONDAR_BENCH=OFF
step "$build/build.log" cmake --build "$build" --parallel "$jobs"
rm -rf "$build/package"
step "$build/cpack.log" cpack -G DEB --config "$build/CPackConfig.cmake"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$build/package/sondar_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "package.sh: cpack made no $deb" >&2; ls "$build/package" >&2; exit 1; }

if [[ $check == 1 ]]; then
    echo "== checking $(basename "$deb") unpacked"
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/sondar-package.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    dpkg -x "$deb" "$scratch"
    depends=$(dpkg-deb -f "$deb" Depends)
    status=0
    # Computed from the binaries: the C++ runtime and Qt's widgets at least.
    for needed in libc6 libstdc++6 libqt6widgets6 libqt6svg6 libarchive13; do
        [[ $depends == *"$needed "* || $depends == *"$needed," || $depends == *"$needed" ]] ||
            { echo "FAIL: Depends lacks $needed: $depends"; status=1; }
    done
    unexpected=$(find "$scratch" -type f -printf '/%P\n' |
        grep -vE '^/usr/(bin|lib/sondar|share/(applications|icons|metainfo|man|doc))/' || true)
    [[ -z $unexpected ]] || { echo "FAIL: files outside the program's folders: $unexpected"; status=1; }
    bash "$root/tests/cli/install_check.sh" "$scratch/usr" "$version" "$root" || status=1
    [[ $status == 0 ]] || exit 1
fi
echo "$deb"
