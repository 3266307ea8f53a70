#!/usr/bin/env bash
# Precomputes a red wall beside a white floor, checks the files it writes, and solves them back:
# the floor takes red from the wall, the probe at the centre gets a red ambient term, and bad
# scene text is refused without writing anything.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/box.txt" <<'SCENE'
system box
quad wall 4 4 0 0 0  0 2 0  0 0 2  albedo 0.9 0.1 0.1
quad floor 4 4 0 0 0  0 0 2  2 0 0  albedo 0.8 0.8 0.8
probe 1 1 1
light point 1.2 1.5 1  4 4 4  6
SCENE
"$tool" "$work/box.txt" "$work/gi"
hash="$(awk '/^system/ {print $4}' "$work/gi/gi-mapping.txt")"
probes="$(awk '/^probes/ {print $2}' "$work/gi/gi-mapping.txt")"
test "${#hash}" -eq 32
for kind in iws.neo rsc.neo caw rgb vis ecm; do test -s "$work/gi/${hash:0:2}/$hash.$kind"; done
for kind in rpc.neo pos; do test -s "$work/gi/${probes:0:2}/$probes.$kind"; done
grep -q "^chart floor 4 0 4 4$" "$work/gi/gi-mapping.txt"
# Kit object files start with the magic 74 51 10 AD.
test "$(head -c 4 "$work/gi/${hash:0:2}/$hash.iws.neo" | od -An -tx1 | tr -d ' ')" = "745110ad"
"$tool" --report "$work/box.txt" "$work/gi" | tee "$work/report.txt"
# The floor's red is above its green by at least 10 percent (the wall bounces red only).
awk '/^chart floor/ { if (!($4 > 1.10 * $5)) exit 1; found = 1 } END { exit !found }' "$work/report.txt"
awk '/^probe 0/ { if (!($4 > $6)) exit 1; found = 1 } END { exit !found }' "$work/report.txt"
printf 'quad a 0 4 0 0 0 0 1 0 0 0 1 albedo 1 1 1\n' > "$work/bad.txt"
if "$tool" "$work/bad.txt" "$work/bad" 2>"$work/err.txt"; then exit 1; fi
grep -q "line 1: " "$work/err.txt"
test ! -e "$work/bad"
