#!/usr/bin/env bash
# Each program answers --help and --version with status 0 and nothing on
# stderr, and bad usage with status 2, the reason on stderr and nothing on stdout.
#
#   programs_test.sh PROGRAM PATH VERSION SOURCE_DIR
#
# PROGRAM is sondar-cli, jde-sim or sondar; VERSION the project's version.
set -u

program=$1
binary=$2
version=$3
root=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
cd "$root" || exit 1

# shellcheck source=tests/cli/checks.sh
source "$root/tests/cli/checks.sh"

# Runs the program with no display at all and a home of its own; leaves stdout
# in $work/out, stderr in $work/err, the status in $rc.
run() {
    rm -rf "${work:?}/home" && mkdir "$work/home"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
        "${prefix[@]}" "$binary" "$@" >"$work/out" 2>"$work/err" </dev/null
    rc=$?
    what="$program $*"
}
prefix=()

expect_rc() {
    if [[ $rc -eq $1 ]]; then pass; else fail "$what: exit $rc, expected $1"; fi
}
expect_out() {
    if [[ $(cat "$work/out") == "$1" ]]; then pass; else fail "$what: stdout '$(head -3 "$work/out")', expected '$1'"; fi
}
expect_out_starts() {
    if [[ $(head -n 1 "$work/out") == "$1" ]]; then pass; else fail "$what: stdout starts '$(head -n 1 "$work/out")', expected '$1'"; fi
}
expect_out_contains() {
    if grep -qF -- "$1" "$work/out"; then pass; else fail "$what: stdout lacks '$1'"; fi
}
expect_err() {
    if [[ $(head -n 1 "$work/err") == "$1" ]]; then pass; else fail "$what: stderr starts '$(head -n 1 "$work/err")', expected '$1'"; fi
}
expect_err_contains() {
    if grep -qF -- "$1" "$work/err"; then pass; else fail "$what: stderr lacks '$1'"; fi
}
expect_quiet() {
    if [[ ! -s $work/err ]]; then pass; else fail "$what: stderr not empty"; fi
}
expect_no_output() {
    if [[ ! -s $work/out ]]; then pass; else fail "$what: stdout not empty: $(head -3 "$work/out")"; fi
}
# Nothing was written to the home: no settings, no window state.
expect_home_untouched() {
    if [[ -z $(ls -A "$work/home") ]]; then pass; else fail "$what: wrote $(cd "$work/home" && find . -mindepth 1 | head -3)"; fi
}

answers() {
    local usage=$1
    for flag in --help -h; do
        run "$flag"
        expect_rc 0
        expect_out_starts "$usage"
        expect_out_contains "--version"
        expect_quiet
    done
    run --version
    expect_rc 0
    expect_out "$program $version"
    expect_quiet
}

# Status 2, the reason as the first stderr line, nothing on stdout.
refuses() {
    local message=$1
    shift
    run "$@"
    expect_rc 2
    expect_err "$message"
    expect_no_output
}

case $program in
    sondar-cli)
        answers "Usage: sondar-cli dump [--threshold S] [--no-cache-analysis] [--pid PID] FILE"
        # After a command too, as --help is.
        run report --version samples/kernel-sample.log
        expect_rc 0
        expect_out "sondar-cli $version"
        refuses "sondar-cli: unknown option '--version=1' for report" report --version=1 samples/kernel-sample.log
        refuses "sondar-cli: a command must come first: dump, report, find, trace or compare" --frob
        ;;
    jde-sim)
        answers "Usage: jde-sim [OPTION]..."
        refuses "jde-sim: --frob: unknown option (see --help)" --frob x
        refuses "jde-sim: stray: unknown option or missing value (see --help)" stray
        refuses "jde-sim: --rate 0: bad value (see --help)" --rate 0
        refuses "jde-sim: --tracing maybe: bad value (see --help)" --tracing maybe
        ;;
    sondar)
        # Help and the version need no display and open no window.
        answers "Usage: sondar [FILE]"
        expect_home_untouched
        run --version samples/kernel-sample.log
        expect_rc 0
        expect_out "sondar $version"
        expect_home_untouched
        # Bad usage is told once Qt has taken its own options, so it needs a
        # platform; it stops before any window or settings file.
        prefix=(env QT_QPA_PLATFORM=offscreen)
        refuses "sondar: unknown option '--frob'" --frob
        expect_err_contains "Try 'sondar --help' for more."
        expect_home_untouched
        refuses "sondar: unknown option '-x'" -x samples/kernel-sample.log
        refuses "sondar: too many operands: 'samples/jas-sample.log'" \
            samples/kernel-sample.log samples/jas-sample.log
        # Qt's own options are not ours to refuse.
        refuses "sondar: unknown option '--frob'" -style fusion --frob
        expect_home_untouched
        ;;
    *)
        echo "unknown program '$program'"
        exit 2
        ;;
esac

echo "programs.$program: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
