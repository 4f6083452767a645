# Shared by the load benchmarks that time with /usr/bin/time (sourced, not
# run): one timed run and the median and fastest of a column of figures.
# The caller sets $work, a scratch directory.

# Runs a command under /usr/bin/time; sets run_wall, run_cpu (user + sys) and
# run_rss (KiB). The command's stdout is left in $work/out.
measure_once() {
    if ! /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2
        cat "$work/err" >&2
        exit 2
    fi
    read -r run_wall user sys run_rss <"$work/time"
    run_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest() { sort -g | head -1; }
