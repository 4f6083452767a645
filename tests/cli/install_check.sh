#!/usr/bin/env bash
# Checks an installed tree as a user would meet it: the files in their places,
# the programs run from there, the desktop program finds its libraries through
# its own location and starts.
#
#   install_check.sh PREFIX VERSION SOURCE_DIR
#
# PREFIX is what was installed to (/usr of an unpacked package, or the prefix
# given to cmake --install). Exits 0 when every check passes, 1 otherwise.
set -u

prefix=$(cd "$1" && pwd) || exit 1
version=$2
root=$(cd "$3" && pwd) || exit 1
work=$(mktemp -d)
sondar_pid=""
cleanup() {
    [[ -n $sondar_pid ]] && kill "$sondar_pid" 2>/dev/null && wait "$sondar_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$root" || exit 1

# shellcheck source=tests/cli/checks.sh
source "$root/tests/cli/checks.sh"
check() {
    local what=$1
    shift
    if "$@"; then pass; else fail "$what"; fi
}

app=example.norvane.Sondar
for file in bin/sondar bin/sondar-cli bin/jde-sim; do
    check "$file is an executable" test -x "$prefix/$file"
done
for file in lib/sondar/libE1Agent.so lib/sondar/libjdekrnl.so \
    "share/applications/$app.desktop" share/icons/hicolor/scalable/apps/sondar.svg \
    "share/metainfo/$app.metainfo.xml" share/man/man1/sondar.1.gz \
    share/man/man1/sondar-cli.1.gz share/man/man1/jde-sim.1.gz; do
    check "$file is installed" test -f "$prefix/$file"
done
check "no library in bin/" test -z "$(find "$prefix/bin" -name '*.so*')"
# Found through the program's own location, not a run path or LD_LIBRARY_PATH.
for file in bin/sondar bin/sondar-cli bin/jde-sim lib/sondar/libE1Agent.so; do
    check "$file has no run path" test -z "$(readelf -d "$prefix/$file" 2>/dev/null | grep -E 'RPATH|RUNPATH')"
done

# The programs as installed.
unset LD_LIBRARY_PATH
check "sondar-cli --version" test "$("$prefix/bin/sondar-cli" --version)" == "sondar-cli $version"
check "jde-sim --version" test "$("$prefix/bin/jde-sim" --version)" == "jde-sim $version"
check "sondar --version" test "$(env -u DISPLAY "$prefix/bin/sondar" --version)" == "sondar $version"
if "$prefix/bin/sondar-cli" report samples/kernel-sample.log >"$work/report" 2>"$work/err" &&
    diff -u tests/cli/expected/kernel-sample.report.txt "$work/report" >"$work/diff"; then
    pass
else
    fail "sondar-cli report samples/kernel-sample.log differs from the expected report"
    head -20 "$work/diff" "$work/err"
fi

# The man pages carry the version and render without warnings.
for program in sondar sondar-cli jde-sim; do
    page=$prefix/share/man/man1/$program.1.gz
    check "man page of $program names version $version" \
        grep -qF "\"Sondar $version\"" <(gzip -dc "$page")
    if command -v man >/dev/null; then
        check "man page of $program renders cleanly" \
            test -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
    fi
done
# sondar-cli's man page has every command and option of its --help.
cli_page=$(gzip -dc "$prefix/share/man/man1/sondar-cli.1.gz" | sed 's/\\-/-/g')
for word in $("$prefix/bin/sondar-cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u) \
    dump report find trace compare; do
    check "man page of sondar-cli has $word" grep -qF -- "$word" <<<"$cli_page"
done
check "the package's copyright is installed" \
    grep -qx 'Copyright: 2026 Norvane Group Inc' "$prefix/share/doc/sondar/copyright"
check "the package's changelog names version $version" \
    grep -qF "sondar ($version)" <(gzip -dc "$prefix/share/doc/sondar/changelog.gz")

check "the metainfo lists release $version" \
    grep -qF "<release version=\"$version\"" "$prefix/share/metainfo/$app.metainfo.xml"
if command -v appstreamcli >/dev/null; then
    check "the metainfo validates" appstreamcli validate --no-net --pedantic \
        "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null
fi
if command -v desktop-file-validate >/dev/null; then
    check "the desktop entry validates" \
        test -z "$(desktop-file-validate "$prefix/share/applications/$app.desktop" 2>&1)"
fi
check "the desktop entry starts sondar" grep -qx 'Exec=sondar %f' "$prefix/share/applications/$app.desktop"

# The desktop program starts offscreen on the sample with both libraries loaded
# from the private folder. A library it cannot load would show a message box
# and stop start-up there; a log it cannot open would end it.
# No watched programs: a JDE program of someone else's on this machine must
# not be asked about (and answer with a message box).
settings="$work/home/.config/Norvane Group Inc/Sondar.ini"
mkdir -p "$(dirname "$settings")" "$work/runtime"
chmod 700 "$work/runtime"
printf '[Settings]\nAutoRefresh=0\n' >"$settings"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime \
    QT_QPA_PLATFORM=offscreen "$prefix/bin/sondar" samples/kernel-sample.log \
    >"$work/sondar.out" 2>&1 </dev/null &
sondar_pid=$!
loaded=0
for _ in $(seq 1 120); do
    if grep -qF "$prefix/lib/sondar/libE1Agent.so" "/proc/$sondar_pid/maps" 2>/dev/null &&
        grep -qF "$prefix/lib/sondar/libjdekrnl.so" "/proc/$sondar_pid/maps" 2>/dev/null; then
        loaded=1
        break
    fi
    kill -0 "$sondar_pid" 2>/dev/null || break
    sleep 0.25
done
check "sondar loaded libE1Agent.so and libjdekrnl.so from $prefix/lib/sondar" test $loaded == 1
sleep 1
if kill -0 "$sondar_pid" 2>/dev/null; then
    pass
else
    wait "$sondar_pid"
    fail "sondar ended at start (status $?)"
    sondar_pid=""
    head -20 "$work/sondar.out"
fi
check "sondar wrote its first-start settings in its home" grep -qx 'Rate=10' "$settings"

echo "install check of $prefix: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
