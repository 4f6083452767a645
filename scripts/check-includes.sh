#!/usr/bin/env bash
# Fails when a source file includes a header of a folder above its own. The
# order is the README's: its lines "core: ..." and "gui: ..." under "Folders,
# from the bottom up" list each layer's folders from the bottom; a folder may
# include its own headers and those of the folders before it, and gui/ and
# cli/ (and tests, benchmarks) may include every core folder.
set -euo pipefail
cd "$(dirname "$0")/.."

order_of() {  # the folders of one layer, from the README
    awk -v layer="$1" '
        /^## Folders, from the bottom up/ { on = 1; next }
        on && /^## / { on = 0 }
        on && $1 == layer ":" { for (i = 2; i <= NF; ++i) print $i }
    ' README.md
}

failed=0
for layer in core gui; do
    mapfile -t folders < <(order_of "$layer")
    if [[ ${#folders[@]} -eq 0 ]]; then
        echo "README.md names no \"$layer:\" folders under \"Folders, from the bottom up\"" >&2
        exit 1
    fi
    declare -A rank=()
    for i in "${!folders[@]}"; do rank[${folders[$i]}]=$i; done
    # Every folder of the layer must have its place.
    for dir in "$layer"/*/; do
        name=$(basename "$dir")
        [[ -n ${rank[$name]+x} ]] || { echo "$layer/$name: not in the README's folder order" >&2; failed=1; }
    done
    while IFS= read -r -d '' file; do
        folder=${file#"$layer"/}
        folder=${folder%%/*}
        [[ -n ${rank[$folder]+x} ]] || continue
        # A header of this layer (gui/cache/ and core/cache/ share a name, so
        # the header must be there), in a folder after this file's.
        while IFS=: read -r line header; do
            target=${header%%/*}
            [[ -n ${rank[$target]+x} && -f "$layer/$header" ]] || continue
            if (( rank[$target] > rank[$folder] )); then
                echo "$file:$line: $folder/ includes $header, from $target/ above it" >&2
                failed=1
            fi
        done < <(grep -n -o '^#include "[a-z]*/[^"]*"' "$file" | sed 's|#include "||; s|"$||')
    done < <(find "$layer" -name '*.h' -print0 -o -name '*.cpp' -print0)
    unset rank
done
# core is standard C++ and knows no layer above it.
if grep -rn --include='*.h' --include='*.cpp' -E '#include <Q|#include "(frame|views|panes|models|documents)/' core; then
    echo "core/ includes Qt or a gui folder" >&2
    failed=1
fi
exit "$failed"
