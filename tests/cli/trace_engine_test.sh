#!/usr/bin/env bash
# Traces read by a consumer nobody here wrote: the DevTools trace engine from
# npm must parse the traces of the samples, of a statement that ends inside a
# call and of a generated log with no error, and build as many spans per
# thread as each trace holds.
#
#   trace_engine_test.sh setup ENGINE_DIR
#   trace_engine_test.sh check ENGINE_DIR SONDAR_CLI SOURCE_DIR [SONDAR_GEN]
#
# "setup" installs the engine into ENGINE_DIR (under the build tree) when npm
# is there; it never fails, so a machine without npm or network still runs
# the check, which then exits 77: ctest reports it skipped, never passed.
set -u

engine_version=0.0.71
mode=$1
engine=$2

if [[ $mode == setup ]]; then
    if [[ -d $engine/node_modules/@paulirish/trace_engine ]]; then
        echo "trace engine already in $engine"
    elif command -v npm >/dev/null; then
        mkdir -p "$engine"
        npm install --prefix "$engine" --no-audit --no-fund --no-save \
            "@paulirish/trace_engine@$engine_version" ||
            echo "npm could not install the trace engine; the check will be skipped"
    else
        echo "npm not found; the check will be skipped"
    fi
    exit 0
fi

cli=$3
root=$4
gen=${5:-}
if ! command -v node >/dev/null; then
    echo "SKIPPED: node not found"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

logs=("$root/samples/kernel-sample.log" "$root/samples/jas-sample.log"
      "$root/tests/cli/fixtures/trace.log" "$root/tests/cli/fixtures/crossing.log")
if [[ -n $gen ]]; then
    "$gen" --kind kernel --size 2M --seed 5 -o "$work/generated-kernel.log" >/dev/null &&
        "$gen" --kind jas --size 1M --seed 5 -o "$work/generated-jas.log" >/dev/null || exit 1
    logs+=("$work/generated-kernel.log" "$work/generated-jas.log")
fi
traces=()
for log in "${logs[@]}"; do
    trace=$work/$(basename "$log" .log).json
    if ! "$cli" trace "$log" >"$trace"; then
        echo "FAIL: sondar-cli trace $log"
        exit 1
    fi
    traces+=("$trace")
done
node "$root/tests/cli/check_trace_engine.mjs" "$engine" "${traces[@]}"
