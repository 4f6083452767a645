#!/bin/sh
# Records what the JDE client's reader, Wine's profile services, reads from the
# profile files of tests/fixtures before and after each write, and writes the
# table tests/core/ProfileClientReads.inc that ProfileClientTest checks
# ProfileFile against. Not part of the test command: it needs Debian's wine
# and mingw-w64 (apt-get install wine gcc-mingw-w64-x86-64). Run it from
# anywhere; review the change with git diff.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out="$root/tests/core/ProfileClientReads.inc"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

x86_64-w64-mingw32-gcc -O1 -Wall -Wextra -o "$work/profile-reads.exe" "$here/profile-reads.c"

# A fresh prefix of our own, so no setting of the user's changes the reads.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export LANG=C.UTF-8 LC_ALL=C.UTF-8
wine wineboot -i >/dev/null 2>&1 || true
mkdir -p "$work/files"

version=$(wine --version)
rows="$work/rows"
wine "$work/profile-reads.exe" "Z:$here/profile-cases.txt" "Z:$root/tests/fixtures" \
    "Z:$work/files" >"$rows"
wineserver -w || true

{
    echo "// What the client reads, recorded by tests/tools/record-profile-reads.sh with"
    echo "// $version (GetPrivateProfileStringA, GetPrivateProfileIntA,"
    echo "// GetPrivateProfileSectionNamesA, WritePrivateProfileStringA) from"
    echo "// tests/tools/profile-cases.txt. Do not edit: record it again."
    echo "// {file, operation, section, key, default or value, number, result}"
    cat "$rows"
} >"$out"
echo "wrote $out ($(wc -l <"$rows") rows)"
