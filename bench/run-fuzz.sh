#!/usr/bin/env bash
# Fuzzes the kernel and JAS line parsers, the whole loader and the cache
# definition (.cds) reader with libFuzzer (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer), each target for a bounded time, all at once.
#
#   bench/run-fuzz.sh [--time SECONDS] [--jobs N] [--target NAME]... [--build-dir DIR]
#                     [--no-setup]
#
# --time is per target (default 60); --jobs runs N fuzzing processes per target
# (libFuzzer's fork mode; default 1). Targets: FuzzKernelLine, FuzzJasLine,
# FuzzLoadLog, FuzzCdsFile (default all). Inputs that crash, hang (10 s) or
# exhaust memory are saved as BUILD/fuzz-crashes/TARGET-crash-HASH (or
# -timeout-, -oom-, -leak-), out of the work tree; replay one with
# `BUILD/bench/fuzz/TARGET FILE`.
# The growing corpus stays in BUILD/fuzz-corpus. Exits 0 when nothing was
# found, 1 when something was.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds=60
jobs=1
targets=()
setup=1

usage() {
    sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
    exit 2
}

while [[ $# -gt 0 ]]; do
    case "$1" in
        --time) seconds=${2:?}; shift 2 ;;
        --jobs) jobs=${2:?}; shift 2 ;;
        --target) targets+=("${2:?}"); shift 2 ;;
        --build-dir) build=${2:?}; shift 2 ;;
        --no-setup) setup=0; shift ;;
        -h|--help) usage ;;
        *) echo "unknown option: $1" >&2; usage ;;
    esac
done
[[ ${#targets[@]} -gt 0 ]] || targets=(FuzzKernelLine FuzzJasLine FuzzLoadLog FuzzCdsFile)

if [[ $setup == 1 && -x "$root/scripts/setup.sh" ]]; then
    SONDAR_WITH_FUZZ=1 "$root/scripts/setup.sh"
fi

echo "== building with clang++ in $build"
if [[ ! -f "$build/build.ninja" ]]; then
    mkdir -p "$build"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONDAR_FUZZ=ON -DSONDAR_WERROR=ON \
        >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
fi
# Everything, not only the fuzz targets: the whole project must build with clang.
ninja -C "$build" >"$build/build.log" 2>&1 || { tail -50 "$build/build.log" >&2; exit 2; }

# Seeds: the published real log pieces and small generated logs. The line targets
# read their first four bytes as the document's set-up, so their seeds carry a few
# set-ups in front: tab column in the "-" style, nothing learnt, a message column.
seeds="$build/fuzz-seeds"
rm -rf "$seeds"
mkdir -p "$seeds/load" "$seeds/line" "$seeds/cds"
cp "$root"/bench/fuzz/corpus/* "$seeds/load/"
for seed in 1 2 3; do
    "$build/bench/gen/sondar-gen" --kind kernel --size $((seed * 1500)) --seed $seed \
        -o "$seeds/load/gen-kernel-$seed.log" >/dev/null
    "$build/bench/gen/sondar-gen" --kind jas --size $((seed * 1500)) --seed $seed \
        -o "$seeds/load/gen-jas-$seed.log" >/dev/null
done
prefixes=('\x01\x00\x01\x00' '\x00\x00\x00\x00' '\x00\x01\x00\x00' '\x01\x00\x07\x00')
for f in "$seeds"/load/*; do
    for i in "${!prefixes[@]}"; do
        { printf "${prefixes[$i]}"; cat "$f"; } >"$seeds/line/$(basename "$f").$i"
    done
done

# The .cds seeds: the shipped definition files and the reader's own test files.
cp "$root"/bench/fuzz/cds-corpus/*.cds "$seeds/cds/"
for f in "$root"/samples/*.cds; do
    [[ -e $f ]] && cp "$f" "$seeds/cds/"
done

crashes="$build/fuzz-crashes"
mkdir -p "$crashes" "$build/fuzz-logs"
before=$(ls "$crashes" | wc -l)

echo "== fuzzing ${targets[*]} for ${seconds} s each"
pids=()
for t in "${targets[@]}"; do
    bin="$build/bench/fuzz/$t"
    [[ -x "$bin" ]] || { echo "no such target: $t" >&2; exit 2; }
    kind=line
    max_len=16384
    if [[ $t == FuzzLoadLog ]]; then
        kind=load
        max_len=32768
    elif [[ $t == FuzzCdsFile ]]; then
        kind=cds
        max_len=4096
    fi
    mkdir -p "$build/fuzz-corpus/$t"
    fork=()
    ((jobs > 1)) && fork=(-fork="$jobs")
    "$bin" "${fork[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
        -print_final_stats=1 -artifact_prefix="$crashes/$t-" \
        "$build/fuzz-corpus/$t" "$seeds/$kind" >"$build/fuzz-logs/$t.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    if wait "${pids[$i]}"; then
        result=ok
    else
        result="FOUND SOMETHING (see $build/fuzz-logs/$t.log)"
        status=1
    fi
    # The last status line, "#RUNS ... cov: N ...", in either mode.
    last=$(grep -E '^#[0-9]+' "$build/fuzz-logs/$t.log" | tail -1 || true)
    runs=$(sed -E 's/^#([0-9]+).*/\1/' <<<"$last")
    cov=$(grep -oE 'cov: [0-9]+' <<<"$last" || true)
    printf '%-16s %-10s runs %-10s %s\n' "$t" "${cov:-cov: ?}" "${runs:-?}" "$result"
done

after=$(ls "$crashes" | wc -l)
if ((after > before)); then
    echo "== new reproducers in $crashes:"
    ls -t "$crashes" | head -n $((after - before))
fi
exit $status
