#!/usr/bin/env bash
# Packs a folder with the archive tool, lists it, extracts it and compares every file with cmp.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in/sub/deeper" "$work/in/empty"
head -c 400000 /dev/urandom > "$work/in/random.bin"
{ yes "compressible line of text" || true; } | head -c 700000 > "$work/in/sub/text.txt"
printf 'level zero' > "$work/in/level0"
: > "$work/in/sub/deeper/zero-length.assets"
"$tool" pack "$work/in" "$work/out.vexra"
"$tool" list "$work/out.vexra" | tee "$work/list.txt"
grep -q " sub/text.txt$" "$work/list.txt"
grep -q " 4 level0$" "$work/list.txt"
"$tool" extract "$work/out.vexra" "$work/x"
for f in random.bin sub/text.txt level0 sub/deeper/zero-length.assets; do
  cmp "$work/in/$f" "$work/x/$f"
done
test -d "$work/x/empty"
echo "archive tool: pack, list and extract agree"
