#!/usr/bin/env bash
# Installs a build tree into a scratch prefix and checks the installed tree.
#
#   install_test.sh CMAKE BUILD_DIR VERSION SOURCE_DIR
set -u
cmake=$1
build=$2
version=$3
root=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    { cat "$prefix/install.log"; exit 1; }
bash "$root/tests/cli/install_check.sh" "$prefix" "$version" "$root"
