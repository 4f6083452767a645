#!/usr/bin/env bash
# End-to-end tests of sondar-cli on the samples and on small fixture logs.
#
#   cli_test.sh CASE SONDAR_CLI SOURCE_DIR
#
# CASE is one of: usage errors dump report find options trace compare. Outputs are compared
# with the files in expected/; SONDAR_UPDATE_EXPECTED=1 rewrites them instead
# (read the difference before committing it).
set -u

case_name=$1
cli=$2
root=$3
here=$root/tests/cli
expected=$here/expected
fixtures=$here/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$root" || exit 1

# shellcheck source=tests/cli/checks.sh
source "$root/tests/cli/checks.sh"

# Runs sondar-cli; leaves stdout in $work/out, stderr in $work/err, status in $rc.
run() {
    "$cli" "$@" >"$work/out" 2>"$work/err"
    rc=$?
    what="sondar-cli $*"
}

expect_rc() {
    if [[ $rc -eq $1 ]]; then pass; else fail "$what: exit $rc, expected $1"; fi
}

# The first stderr line is exactly the given text.
expect_message() {
    local first
    first=$(head -n 1 "$work/err")
    if [[ $first == "$1" ]]; then pass; else fail "$what: stderr starts '$first', expected '$1'"; fi
}

expect_err_contains() {
    if grep -qF -- "$1" "$work/err"; then pass; else fail "$what: stderr lacks '$1'"; fi
}

expect_out_contains() {
    if grep -qF -- "$1" "$work/out"; then pass; else fail "$what: stdout lacks '$1'"; fi
}

expect_out_empty() {
    if [[ ! -s $work/out ]]; then pass; else fail "$what: stdout not empty"; fi
}

expect_err_empty() {
    if [[ ! -s $work/err ]]; then pass; else fail "$what: stderr not empty"; fi
}

# stdout equals expected/NAME.
expect_output() {
    local file=$expected/$1
    if [[ ${SONDAR_UPDATE_EXPECTED:-0} == 1 ]]; then
        cp "$work/out" "$file"
        pass
    elif diff -u "$file" "$work/out" >"$work/diff"; then
        pass
    else
        fail "$what: output differs from expected/$1"
        head -40 "$work/diff"
    fi
}

# stdout is one valid JSON document (checked with whatever parser is installed).
expect_json() {
    local ok
    if command -v python3 >/dev/null && python3 -c 'import json' 2>/dev/null; then
        python3 -m json.tool "$work/out" >/dev/null 2>"$work/json-err" && ok=1 || ok=0
    elif command -v jq >/dev/null; then
        jq empty "$work/out" 2>"$work/json-err" && ok=1 || ok=0
    else
        # No parser here: at least one object, and the expected file was parsed when frozen.
        [[ $(head -c 1 "$work/out") == "{" && $(tail -c 2 "$work/out") == "}" ]] && ok=1 || ok=0
    fi
    if [[ $ok == 1 ]]; then pass; else fail "$what: not valid JSON: $(head -3 "$work/json-err")"; fi
}

# The usage error: status 2, the reason and the usage line on stderr, nothing on stdout.
expect_usage_error() {
    expect_rc 2
    expect_err_contains "Usage: sondar-cli"
    expect_message "sondar-cli: $1"
    expect_out_empty
}

kernel=samples/kernel-sample.log
jas=samples/jas-sample.log

case_usage() {
    run
    expect_usage_error "no command given"
    run frob "$kernel"
    expect_usage_error "unknown command 'frob'"
    run --pid 12 "$kernel"
    expect_usage_error "a command must come first: dump, report, find, trace or compare"
    run dump
    expect_usage_error "no FILE given"
    run trace
    expect_usage_error "no FILE given"
    run trace --top 2 "$kernel"
    expect_usage_error "unknown option '--top' for trace"
    run find call
    expect_usage_error "find needs a TEXT and a FILE"
    run report "$kernel" "$jas"
    expect_usage_error "too many operands: '$jas'"
    run dump --frob "$kernel"
    expect_usage_error "unknown option '--frob' for dump"
    run dump --all "$kernel"
    expect_usage_error "unknown option '--all' for dump"
    run find --quiet call "$kernel"
    expect_usage_error "unknown option '--quiet' for find"
    run report "$kernel" --threshold
    expect_usage_error "--threshold needs a value"
    run report --threshold abc "$kernel"
    expect_usage_error "--threshold needs a number of seconds, 0 or more, not 'abc'"
    run report --threshold=-1 "$kernel"
    expect_usage_error "--threshold needs a number of seconds, 0 or more, not '-1'"
    run report --threshold nan "$kernel"
    expect_usage_error "--threshold needs a number of seconds, 0 or more, not 'nan'"
    run dump --pid 0 "$kernel"
    expect_usage_error "--pid needs a process id from 1 to 4294967295, not '0'"
    run dump --pid=4294967296 "$kernel"
    expect_usage_error "--pid needs a process id from 1 to 4294967295, not '4294967296'"
    run dump --pid 12x "$kernel"
    expect_usage_error "--pid needs a process id from 1 to 4294967295, not '12x'"
    run report --top 0 "$kernel"
    expect_usage_error "--top needs a number of rows, 1 or more, not '0'"
    run report --no-cache-analysis=1 "$kernel"
    expect_usage_error "unknown option '--no-cache-analysis=1' for report"

    for args in "--help" "-h" "dump --help" "find -h x"; do
        # shellcheck disable=SC2086
        run $args
        expect_rc 0
        expect_out_contains "Usage: sondar-cli dump [--threshold S] [--no-cache-analysis] [--pid PID] FILE"
        expect_out_contains "Exit status: 0 done, 1 the file could not be loaded, 2 bad usage."
        expect_err_empty
    done
}

case_errors() {
    mkdir "$work/dir"
    : >"$work/empty.log"
    printf '\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x00>\x00\n\x00\xff\xfe\n' >"$work/binary.log"
    printf 'line one of a text file\nline two\nline three\n' >"$work/text.log"
    for command in dump report find trace; do
        local pre=()
        [[ $command == find ]] && pre=(call)
        run "$command" "${pre[@]}" "$work/missing.log"
        expect_rc 1
        expect_message "Failed to open file."
        expect_err_contains "$work/missing.log: No such file or directory"
        expect_out_empty

        run "$command" "${pre[@]}" "$work/dir"
        expect_rc 1
        expect_message "Failed to open file."
        expect_err_contains "$work/dir: Is a directory"
        expect_out_empty

        for f in empty binary text; do
            run "$command" "${pre[@]}" "$work/$f.log"
            expect_rc 1
            expect_message "Error: Cannot determine tracing log format"
            expect_err_contains "$work/$f.log"
            expect_out_empty
        done
    done
    # A file the user may not read (root reads everything, so only as another user).
    if [[ $(id -u) -ne 0 ]]; then
        cp "$kernel" "$work/locked.log"
        chmod 000 "$work/locked.log"
        run report "$work/locked.log"
        expect_rc 1
        expect_message "Failed to open file."
        expect_err_contains "Permission denied"
    fi
    # No private copy can be made either: the diagnostic goes to stderr, never
    # into the stdout that carries a dump, and the message names the first reason.
    TMPDIR=$work/no-such-dir run dump "$work/missing.log"
    expect_rc 1
    expect_out_empty
    expect_err_contains "GetTempFileName failed ("
    expect_err_contains "Failed to open file."
    expect_err_contains "$work/missing.log: No such file or directory"
    # The threshold only changes what counts as long; a load failure stays one.
    run report --threshold 0 "$work/empty.log"
    expect_rc 1
}

case_dump() {
    # A pipe cannot be rewound: what detection read is read again, so it gives
    # the model the file gives.
    for log in "$kernel" "$jas"; do
        run dump "$log"
        grep -v '^  "path": ' "$work/out" >"$work/from-file.json"
        run dump <(cat "$log")
        expect_rc 0
        grep -v '^  "path": ' "$work/out" >"$work/from-pipe.json"
        if cmp -s "$work/from-file.json" "$work/from-pipe.json"; then
            pass
        else
            fail "$what: a pipe of $log gives another model"
        fi
    done
    for log in "$kernel" "$jas"; do
        local name
        name=$(basename "$log" .log)
        run dump "$log"
        expect_rc 0
        expect_err_empty
        expect_json
        expect_output "$name.dump.json"
    done
}

case_report() {
    for log in "$kernel" "$jas"; do
        local name
        name=$(basename "$log" .log)
        run report "$log"
        expect_rc 0
        expect_err_empty
        expect_output "$name.report.txt"
    done

    run report --quiet "$kernel"
    expect_rc 0
    expect_err_empty
    if grep -qE '^samples/kernel-sample\.log: 86 entries, 3 processes, [0-9]+\.[0-9]{3} s, [0-9]+\.[0-9] MB/s$' "$work/out" &&
        [[ $(wc -l <"$work/out") -eq 1 ]]; then
        pass
    else
        fail "$what: summary line is '$(cat "$work/out")'"
    fi
    run report --quiet "$jas"
    if grep -qE '^samples/jas-sample\.log: 27 entries, 3 users, ' "$work/out"; then
        pass
    else
        fail "$what: summary line is '$(cat "$work/out")'"
    fi
}

case_find() {
    run find call "$kernel"
    expect_rc 0
    expect_err_empty
    expect_output kernel-find-call.txt

    run find ERROR "$jas"
    expect_rc 0
    expect_output jas-find-error.txt

    # No hit: the header and the count only.
    run find "no such text" "$kernel"
    expect_rc 0
    expect_output kernel-find-none.txt

    # An empty text lists every entry that is not plain.
    run find "" "$kernel"
    expect_rc 0
    if [[ $(tail -n 1 "$work/out") == "77 entries found" ]]; then pass; else
        fail "$what: last line '$(tail -n 1 "$work/out")'"
    fi

    # "--" ends the options, so a text may begin with a dash.
    run find -- "--UBE--" "$kernel"
    expect_rc 0
    expect_out_contains "3 entries found"

    # The typed text is UTF-8; the log is Windows-1252 and is printed as UTF-8.
    local latin=$fixtures/cp1252.log
    run find "numéro" "tests/cli/fixtures/cp1252.log"
    expect_rc 0
    expect_output cp1252-find.txt
    run find "NUMÉRO" "tests/cli/fixtures/cp1252.log"
    expect_output cp1252-find.txt
    run find "$(printf 'num\xe9ro')" "tests/cli/fixtures/cp1252.log"
    expect_output cp1252-find.txt
    run find "12 €" "$latin"
    expect_out_contains "Prix 12 € (BSFNLevel = 1)"
    expect_out_contains "1 entry found"
    # A character the code page cannot hold is in no log.
    run find "→" "$latin"
    expect_rc 0
    expect_out_contains "0 entries found"
    run dump "tests/cli/fixtures/cp1252.log"
    expect_json
    expect_out_contains '"message": "ERROR: Numéro de commande 42 absent"'

    # Escape sequences in a log never reach the terminal.
    printf 'Jan 05 09:07:03.000250 - 1/2 T\tEntering JDB_X\nJan 05 09:07:04 - 1/2 T\tERROR \033]0;title\007 \033[31mred\n' \
        >"$work/escape.log"
    run find error "$work/escape.log"
    expect_rc 0
    expect_out_contains "ERROR ?]0;title? ?[31mred"
    if grep -q $'\033' "$work/out"; then fail "$what: an escape reached the output"; else pass; fi
}

case_options() {
    # Only the lines of one process; UBE lines carry no process and are dropped too.
    run report --pid 6180 "$kernel"
    expect_rc 0
    expect_output kernel-report-pid.txt

    run dump --no-cache-analysis "$kernel"
    expect_rc 0
    expect_json
    if [[ $(grep -c '"cache": {"caches": \[\]}' "$work/out") -eq 3 &&
        $(grep -c '"kind": 11,' "$work/out") -eq 25 ]]; then
        pass
    else
        fail "$what: cache lines should stay entries and reach no cache"
    fi

    # A higher threshold: only the 2.632 s gap is long, and no call or statement.
    run report --threshold 2.5 "$kernel"
    expect_rc 0
    expect_out_contains "Timing gaps: 1"
    expect_out_contains "Threshold:   2.500000 s, cache analysis on"
    if [[ $(grep -c "Long tasks, longest first: none" "$work/out") -eq 3 ]]; then pass; else
        fail "$what: long tasks should be none for every process"
    fi
    run dump --threshold=2.5 "$kernel"
    expect_out_contains '"timingGaps": [72]'

    # Sections cut to the top N, with what was left out; --all shows everything.
    run report --top 2 "$kernel"
    expect_rc 0
    expect_output kernel-report-top2.txt
    run report --top 2 --all "$kernel"
    expect_output kernel-sample.report.txt
}

# stdout is a trace whose events are well formed, named and nested per thread.
expect_trace() {
    expect_json
    if ! command -v python3 >/dev/null; then return; fi
    if python3 "$here/check_trace.py" "$work/out" >"$work/check" 2>&1; then pass; else
        fail "$what: $(head -3 "$work/check")"
    fi
}

case_trace() {
    for log in "$kernel" "$jas"; do
        local name
        name=$(basename "$log" .log)
        run trace "$log"
        expect_rc 0
        expect_err_empty
        expect_trace
        expect_output "$name.trace.json"
    done

    # Nested calls with their returns, a statement with its end inside them, an
    # event-rule block around them, an error, a midnight crossing (a day is
    # added), a call and a statement that never end, Windows-1252 text.
    run trace "$fixtures/trace.log"
    expect_rc 0
    expect_trace
    expect_output trace-fixture.json

    # Only the chosen process; the others, UBE lines among them, are not read.
    run trace --pid 6180 "$kernel"
    expect_rc 0
    expect_trace
    if grep -q '"pid": 4576' "$work/out" || ! grep -q '"name": "Process 6180"' "$work/out"; then
        fail "$what: events of other processes"
    else
        pass
    fi
    # Lines are those of the file, not of the lines the filter kept.
    expect_out_contains '"args": {"line": 79, "entry": 1, "clock": "16:37:10.100400"
    # The threshold decides which ends are shown, not where events end.
    run trace --threshold 100 --no-cache-analysis "$kernel"
    expect_rc 0
    expect_trace

    # The line of each event's entry in the file, counted as an editor does: CR LF
    # ends one line, a blank line and a line without a time make no entry, and
    # a line longer than a raw line is still one line.
    {
        printf 'Jan 05 09:00:00.100000 - 1/2 T\tEntering JDB_X\r\n\r\n'
        printf 'Jan 05 09:00:00.200000 - 1/2 T\tSELECT * FROM F0101 WHERE ( X = %09000d )\r\n' 0
        printf 'a continuation line\r\n'
        printf 'Jan 05 09:00:00.300000 - 1/2 T\tERROR: record locked\r\n'
    } >"$work/lines.log"
    run trace "$work/lines.log"
    expect_rc 0
    expect_trace
    expect_out_contains '"args": {"line": 3, "entry": 1, "clock": "09:00:00.200000", "statement"'
    expect_out_contains '"args": {"line": 5, "entry": 3, "clock": "09:00:00.300000", "message"'

    # A log read in pieces: a line that crosses from one piece into the next
    # keeps the count right for the lines after it.
    awk 'BEGIN {
        long = "0000000000"
        while (length(long) < 120000) long = long long
        printf "Jan 05 09:00:00.000000 - 1/2 T\tEntering JDB_X\n"
        for (i = 2; i <= 21000; ++i) {
            if (i == 20960) { s = long } else { s = sprintf("%060d", i) }
            printf "Jan 05 09:00:01.000000 - 1/2 T\tFetched %s\n", s
        }
        printf "Jan 05 09:00:02.000000 - 1/2 T\tERROR: at the end\n"
    }' >"$work/pieces.log"
    run trace "$work/pieces.log"
    expect_rc 0
    expect_out_contains '"name": "Error", "cat": "error", "ph": "i", "ts": 32402000000, "s": "t", "pid": 1, "tid": 2, "args": {"line": 21001,'

    # Parameters without the padding that aligns the log's columns, values as written.
    {
        printf 'Jan 05 09:00:00.000000 - 1/2 T\tEntering JDB_X\n'
        printf 'Jan 05 09:00:00.100000 - 1/2 T\tCalling Business function B1 from Level 1 for JDE. (BSFNLevel = 1)\n'
        printf 'Jan 05 09:00:00.100010 - 1/2 T\t IN->[  4] szLineType                       [S ]\n'
        printf 'Jan 05 09:00:00.100020 - 1/2 T\t IN->[  5] mnQty      [12 ]  \n'
        printf 'Jan 05 09:00:00.200000 - 1/2 T\t OUT->[  1] cFlag  []\n'
        printf 'Jan 05 09:00:00.300000 - 1/2 T\tReturn value is 0 for B1. (BSFNLevel = 1)\n'
    } >"$work/parms.log"
    run trace "$work/parms.log"
    expect_rc 0
    expect_out_contains '"returnValue": 0, "in": ["szLineType [S ]", "mnQty [12 ]"], "out": ["cFlag []"]}'

    # Any bytes make valid JSON: control characters, quotes, backslashes, high bytes.
    printf 'Jan 05 09:07:03.000250 - 1/2 T\tEntering JDB_X\nJan 05 09:07:04 - 1/2 \x93T\\\x01"\tERROR \033[31m\x81\xff "x" \\ end\n' \
        >"$work/bytes.log"
    run trace "$work/bytes.log"
    expect_rc 0
    expect_trace
    expect_out_contains '"message": "ERROR \u001b[31m'
}

# Every figure of a comparison's JSON (stdout) changes by exactly b minus a,
# a side without the row counting as 0.
expect_change_is_b_minus_a() {
    local wrong
    if command -v python3 >/dev/null && python3 -c 'import json' 2>/dev/null; then
        wrong=$(python3 - "$work/out" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
def fig(side, key):
    return 0 if side is None else side[key]
for table, keys in (("functions", ("calls", "total", "average", "longest")),
                    ("tables", ("selects", "inserts", "updates", "deletes", "statements"))):
    for row in c[table]["rows"]:
        for key in keys:
            if fig(row["b"], key) - fig(row["a"], key) != row["change"][key]:
                print(table, row["name"], key)
for row in c["errors"]["rows"]:
    if row["b"] - row["a"] != row["change"]:
        print("errors", row["type"])
PY
        )
    else
        wrong=$(jq -r '
            ([.functions.rows[] | . as $r | ("calls", "total", "average", "longest") as $k
              | select(($r.b[$k] // 0) - ($r.a[$k] // 0) != $r.change[$k]) | "functions \($r.name) \($k)"]
             + [.tables.rows[] | . as $r | ("selects", "inserts", "updates", "deletes", "statements") as $k
              | select(($r.b[$k] // 0) - ($r.a[$k] // 0) != $r.change[$k]) | "tables \($r.name) \($k)"]
             + [.errors.rows[] | select(.b - .a != .change) | "errors \(.type)"])[]' "$work/out")
    fi
    if [[ -z $wrong ]]; then pass; else fail "$what: change is not b - a: $wrong"; fi
}

case_compare() {
    local before=tests/fixtures/compare/before.log
    local after=tests/fixtures/compare/after.log
    local users=tests/fixtures/jas-two-users.log

    # A function twice as slow, one gone, one new; a new table, one gone; error types.
    run compare "$before" "$after"
    expect_rc 0
    expect_err_empty
    expect_output compare-before-after.txt
    run compare --json --all "$before" "$after"
    expect_rc 0
    expect_json
    expect_output compare-before-after.json
    expect_change_is_b_minus_a

    # Times of thousands of seconds, where a float's step is half a millisecond:
    # the sides are the times shown, and the change is made from them.
    local long_a=tests/fixtures/compare/long-a.log
    local long_b=tests/fixtures/compare/long-b.log
    run compare --json --all "$long_a" "$long_b"
    expect_rc 0
    expect_json
    expect_change_is_b_minus_a
    expect_out_contains '"name": "Marathon", "presence": "both",'
    expect_out_contains '"a": {"calls": 1, "total": 6000000000, "shortest": 6000000000, "longest": 6000000000, "average": 6000000000}'
    expect_out_contains '"name": "Newcomer", "presence": "b", "a": null, "b": {"calls": 1, "total": 20000004,'
    # The text shows the same figures and the same change.
    run compare "$long_a" "$long_b"
    expect_rc 0
    expect_out_contains "  Marathon                 1        1        0  6000.000000  7200.000977  +1200.000977   +20.0%  6000.000000  7200.000977  +1200.000977  6000.000000  7200.000977  +1200.000977"
    expect_out_contains "  Newcomer                 -        1       +1            -    20.000004    +20.000004      new            -    20.000004    +20.000004            -    20.000004    +20.000004"

    # One process of each; --top cuts each table and says what it left out.
    run compare --pid-a 100 --pid-b=300 --top 2 "$before" "$after"
    expect_rc 0
    expect_output compare-pid-top2.txt

    # A log against itself: nothing changed anywhere.
    run compare "$before" "$before"
    expect_rc 0
    expect_output compare-same.txt
    run compare "$users" "$users"
    expect_rc 0
    expect_out_contains "  DecimalsTriggerGetbyCOCRCD        1        1        0  0.750000  0.750000  0.000000     0.0%"

    # What cannot be compared is refused, naming the files.
    run compare "$users" "$before"
    expect_rc 1
    expect_message "Cannot compare a JAS log with a kernel debug log: $users is a JAS log, $before is a kernel debug log."
    expect_out_empty
    # Process 0 is the kernel's own node of a kernel log, not "the whole log".
    sed 's| - 100/| - 0/|' "$before" >"$work/zero.log"
    run compare --pid-a 0 --pid-b=0 "$work/zero.log" "$work/zero.log"
    expect_rc 0
    expect_out_contains "A: $work/zero.log (process 0)"
    expect_out_contains "B: $work/zero.log (process 0)"
    expect_out_contains "Business functions by increase in total time: 3 (0 only in A, 0 only in B)"
    run compare --pid-a 0 "$before" "$after"
    expect_rc 1
    expect_message "$before has no process 0."
    run compare --pid-b 4242 "$before" "$after"
    expect_rc 1
    expect_message "$after has no process 4242."
    expect_out_empty
    run compare --pid-a 100 "$users" "$users"
    expect_rc 1
    expect_message "$users is a JAS log: it has no processes or threads."
    run compare "$before" "$work/missing.log"
    expect_rc 1
    expect_message "Failed to open file."
    expect_err_contains "$work/missing.log: No such file or directory"
    expect_out_empty

    run compare "$before"
    expect_usage_error "compare needs two FILEs, A and B"
    run compare "$before" "$after" "$after"
    expect_usage_error "too many operands: '$after'"
    run compare --pid-a -1 "$before" "$after"
    expect_usage_error "--pid-a needs a process id from 0 to 4294967295, not '-1'"
    run compare --pid-b 4294967296 "$before" "$after"
    expect_usage_error "--pid-b needs a process id from 0 to 4294967295, not '4294967296'"
    run compare --pid 100 "$before" "$after"
    expect_usage_error "unknown option '--pid' for compare"
    run compare --quiet "$before" "$after"
    expect_usage_error "unknown option '--quiet' for compare"
    run report --json "$before"
    expect_usage_error "unknown option '--json' for report"
    run dump --pid-a 100 "$before"
    expect_usage_error "unknown option '--pid-a' for dump"
}

case_archive() {
    # Each packed form of a sample gives the plain file's dump, but for the path.
    local form
    for log in "$kernel" "$jas"; do
        run dump "$log"
        grep -v '^  "path": ' "$work/out" >"$work/plain.json"
        cp "$log" "$work/log"
        (
            cd "$work" || exit 1
            rm -f packed.*
            gzip -c log >packed.gz && bzip2 -c log >packed.bz2 && xz -c log >packed.xz &&
                zstd -q -c log >packed.zst && zip -q packed.zip log && tar -czf packed.tgz log &&
                gzip -c log | cat >packed.pipe
        ) || fail "packing $log"
        for form in packed.gz packed.bz2 packed.xz packed.zst packed.zip packed.tgz; do
            run dump "$work/$form"
            expect_rc 0
            expect_err_empty
            expect_out_contains "  \"path\": \"$work/$form\","
            grep -v '^  "path": ' "$work/out" >"$work/packed.json"
            if cmp -s "$work/plain.json" "$work/packed.json"; then
                pass
            else
                fail "$what: $log as $form gives another model"
            fi
        done
        # A timeline gives each entry's line in the unpacked file.
        run trace "$work/packed.xz"
        expect_rc 0
        expect_output "$(basename "$log" .log).trace.json"
        run trace --pid 6180 "$log"
        mv "$work/out" "$work/plain-trace.json"
        run trace --pid 6180 "$work/packed.zip::log"
        if cmp -s "$work/plain-trace.json" "$work/out"; then pass; else fail "$what: another trace"; fi
        # Read from a pipe, which cannot be rewound.
        run dump <(cat "$work/packed.pipe")
        expect_rc 0
        grep -v '^  "path": ' "$work/out" >"$work/packed.json"
        if cmp -s "$work/plain.json" "$work/packed.json"; then pass; else fail "$what: a pipe"; fi
    done

    # A mailed archive of three logs and a layout: the entries, logs first.
    mkdir -p "$work/mail/server"
    cp "$kernel" "$work/mail/server/jde_6180.log"
    cp "$jas" "$work/mail/server/jas.log"
    cp "$kernel" "$work/mail/jdedebug.txt"
    cp samples/AddressBook.cds "$work/mail/AddressBook.cds"
    (cd "$work/mail" && zip -q -r ../mail.zip AddressBook.cds server jdedebug.txt) ||
        fail "zipping"
    run --list "$work/mail.zip"
    expect_rc 0
    expect_err_empty
    printf '%12s  %s\n' 3258 server/jas.log 11840 server/jde_6180.log 11840 jdedebug.txt \
        451 AddressBook.cds >"$work/listed"
    if diff -u "$work/listed" "$work/out"; then pass; else fail "$what: entries"; fi
    run --list "$work/packed.gz"
    expect_rc 0
    printf '%12s  %s\n' 3258 packed >"$work/listed"
    if diff -u "$work/listed" "$work/out"; then pass; else fail "$what: one stream"; fi
    run report --quiet "$work/mail.zip::server/jas.log"
    expect_rc 0
    expect_out_contains "$work/mail.zip::server/jas.log: 27 entries, 3 users"
    expect_out_contains " MB/s"  # of the bytes unpacked: an entry has no size on disk
    run report "$work/mail.zip"
    expect_rc 1
    expect_message "Failed to open file."
    expect_err_contains "$work/mail.zip: the archive holds 4 files: name one as ARCHIVE::ENTRY"
    run report "$work/mail.zip::AddressBook.cds"
    expect_rc 1
    expect_message "Error: Cannot determine tracing log format"
    run --list "$kernel"
    expect_rc 1
    expect_err_contains "$kernel: not a compressed file or archive"

    # Cut short: what was read is shown and the reason warned of; nothing read fails.
    # Copies of the sample, each with lines of random digits, pack like a real log.
    python3 -c '
import random, sys
log, r = open(sys.argv[1], "rb").read(), random.Random(7)
for _ in range(200):
    sys.stdout.buffer.write(log + b"".join(b"%064d\n" % r.randrange(10**64) for _ in range(60)))
' "$kernel" | xz -c >"$work/long.xz" || fail "packing a long log"
    head -c "$(($(stat -c %s "$work/long.xz") * 3 / 4))" "$work/long.xz" >"$work/cut.xz"
    run report --quiet "$work/cut.xz"
    expect_rc 0
    expect_message "sondar-cli: warning: $work/cut.xz: damaged or cut short (Lzma library error:  No progress is possible)"
    head -c 100 "$work/long.xz" >"$work/start.xz"
    run report --quiet "$work/start.xz"
    expect_rc 1
    expect_message "Failed to open file."
    expect_err_contains "$work/start.xz: damaged or cut short ("
    expect_out_empty

    # A bomb: a tiny file that would unpack to far more than it could hold.
    python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read() * 12000)' \
        "$kernel" | zstd -q -19 -c >"$work/bomb.zst" || fail "packing a bomb"
    run report --quiet "$work/bomb.zst"
    expect_rc 1
    expect_message "Failed to load file."
    expect_err_contains "$work/bomb.zst: refused: it unpacks to more than 1000 times its packed size (a decompression bomb)"
}

if ! declare -f "case_$case_name" >/dev/null; then
    echo "unknown case '$case_name'"
    exit 2
fi
"case_$case_name"
echo "cli.$case_name: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
