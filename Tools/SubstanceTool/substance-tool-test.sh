#!/usr/bin/env bash
# Builds a package from graph text, lists it, and checks that bad text and a damaged package are
# refused without leaving a file.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/bricks.txt" <<'GRAPH'
graph bricks
input 1 color float4 default=0.7,0.3,0.2,1
input 2 pattern int default=0 item=0:running item=1:stack
input 3 $outputsize int2 default=5,5
node wall bricks p=8,4,0.1,0.5
node tint uniform bind=color
node albedo blend in=tint,wall p=1,1
node normal normal in=wall p=2
output 10 baseColor albedo
output 11 normal normal format=17
GRAPH
"$tool" build "$work/bricks.txt" "$work/bricks.vxsb"
"$tool" list "$work/bricks.vxsb" | tee "$work/list.txt"
grep -q "^graph bricks nodes=4$" "$work/list.txt"
grep -q "^input 2 pattern type=4 items=2$" "$work/list.txt"
grep -q "^output 11 normal format=17$" "$work/list.txt"
printf 'graph g\nnode a blend in=b\n' > "$work/bad.txt"
if "$tool" build "$work/bad.txt" "$work/bad.vxsb" 2>"$work/err.txt"; then exit 1; fi
grep -q "line 2: the node setting \"in=b\" is not understood" "$work/err.txt"
test ! -e "$work/bad.vxsb"
head -c 40 "$work/bricks.vxsb" > "$work/short.vxsb"
if "$tool" list "$work/short.vxsb" 2>"$work/err.txt"; then exit 1; fi
grep -q "is refused: " "$work/err.txt"
echo "substance tool: build and list agree"
