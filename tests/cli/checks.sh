# shellcheck shell=bash
# Shared by the end-to-end test scripts (sourced, not run): counts the checks
# and reports a failure with the stderr of the last run, when it left one in
# $work/err.
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() {
    failed=$((failed + 1))
    echo "FAIL: $*"
    if [[ -n ${work:-} && -s $work/err ]]; then
        echo "  stderr:"
        sed 's/^/    /' "$work/err" | head -20
    fi
}
