# Shared by the load benchmarks that time with /usr/bin/time (sourced, not
# run): the tools they need, the Release build of sondar-cli and sondar-gen,
# one timed run and the median and fastest of a column of figures.

# Stops the benchmark when /usr/bin/time or taskset is missing.
check_tools() {
    [[ -x /usr/bin/time ]] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
    command -v taskset >/dev/null || { echo "needs taskset (util-linux)" >&2; exit 2; }
}

# Builds sondar-cli and sondar-gen in $build (configured on first use) from the
# tree $root; sets $cli (unless given) and $gen.
build_cli_and_gen() {
    echo "== building (Release) in $build"
    if [[ ! -f "$build/build.ninja" ]]; then
        mkdir -p "$build"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
            >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
    fi
    ninja -C "$build" sondar-cli sondar-gen >"$build/build.log" 2>&1 ||
        { tail -50 "$build/build.log" >&2; exit 2; }
    cli=${cli:-"$build/cli/sondar-cli"}
    gen="$build/bench/gen/sondar-gen"
}

# The timed run below writes into $work, the caller's scratch directory.

# Runs a command under /usr/bin/time; sets run_wall, run_cpu (user + sys) and
# run_rss (KiB). The command's stdout is left in $work/out. The wall time is
# taken from the nanosecond clock: /usr/bin/time gives hundredths, too coarse
# for a `wc -l` of 0.07 s.
measure_once() {
    local start end
    start=$(date +%s%N)
    if ! /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2
        cat "$work/err" >&2
        exit 2
    fi
    end=$(date +%s%N)
    read -r _ user sys run_rss <"$work/time"
    run_wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    run_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
}

# Reads the file into the page cache afresh, whole, so every tool reads it from
# memory in the same large pieces: pages read back one by one after memory
# was short are held in small ones, and `wc -l` then takes twice as long.
warm_cache() {
    dd if="$1" iflag=nocache count=0 status=none 2>/dev/null || true
    cat "$1" >/dev/null
    cat "$1" >/dev/null
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
fastest() { sort -g | head -1; }
