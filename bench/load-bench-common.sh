# Shared by the load benchmarks (sourced, not run): the Release build of the
# tools and the timing of a command.

# Defaults; $root is the source tree.
size=1G
seed=1
runs=3
build="$root/build-bench"
cli=""

# Reads --size, --seed, --runs, --build-dir and --cli into $size, $seed, $runs,
# $build and $cli; -h prints the lines $1 (sed's range) of the calling script.
parse_options() {
    local help=$1
    shift
    while [[ $# -gt 0 ]]; do
        case "$1" in
            --size) size=${2:?}; shift 2 ;;
            --seed) seed=${2:?}; shift 2 ;;
            --runs) runs=${2:?}; shift 2 ;;
            --build-dir) build=${2:?}; shift 2 ;;
            --cli) cli=${2:?}; shift 2 ;;
            -h|--help) sed -n "${help}p" "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
            *) echo "unknown option: $1" >&2; sed -n "${help}p" "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
        esac
    done
}

# Builds sondar-cli, sondar-gen, sondar-measure and the targets given in
# $build (configured on first use) and sets $cli (unless given), $gen and $measure.
build_tools() {
    echo "== building (Release) in $build"
    if [[ ! -f "$build/build.ninja" ]]; then
        mkdir -p "$build"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSONDAR_TESTS=OFF \
            >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
    fi
    ninja -C "$build" -j6 sondar-cli sondar-gen sondar-measure "$@" >"$build/build.log" 2>&1 ||
        { tail -50 "$build/build.log" >&2; exit 2; }
    cli=${cli:-"$build/cli/sondar-cli"}
    gen="$build/bench/gen/sondar-gen"
    measure="$build/bench/gen/sondar-measure"
}

# Runs a command under sondar-measure and sets $run_s and $run_rss (KiB); the
# command's stdout is left in $work/out. Stops the benchmark when the command fails.
measure_once() {
    if ! "$measure" -o "$work/report" -- "$@" >"$work/out" 2>"$work/err"; then
        echo "failed: $*" >&2
        cat "$work/err" "$work/report" >&2 2>/dev/null || true
        exit 2
    fi
    read -r run_s run_rss < <(sed -E 's/wall_seconds=([0-9.]+) max_rss_kib=([0-9]+).*/\1 \2/' \
        "$work/report")
}

# Sets $best_s to the best wall time and $best_rss to the largest peak RSS of $runs runs.
best_of() {
    best_s=""
    best_rss=0
    for ((i = 0; i < runs; i++)); do
        measure_once "$@"
        best_s=$(awk -v a="$best_s" -v b="$run_s" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }')
        if ((run_rss > best_rss)); then best_rss=$run_rss; fi
    done
}
