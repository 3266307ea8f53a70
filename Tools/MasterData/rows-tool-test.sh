#!/usr/bin/env bash
# Runs the row-source generator on small sources: a good one is turned into rows, and each bad one
# stops with the file, line and field named, and leaves no output behind.
set -euo pipefail
tool="$1"
vocabulary="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

header=$'#record SampleRecord\n#number no\nid:i32\tno:i16\tname:text\trate:f32'
printf '%s\n1\t-5\tplain "quoted" \\\\ text\t0.5\n2\t2\t$kAbsent\t3\n' "$header" > "$work/SampleTable.tsv"
mkdir "$work/good" "$work/bad"
"$tool" "$work/SampleTable.tsv" "$work/good" "$vocabulary=Game::MasterTexts"
# The row unit holds plain numbers (a text is an index into the table's text list) and includes
# only the row header, which includes only <cstdint>.
grep -qF 'extern const SampleTableRow kSampleTableRows[2];' "$work/good/SampleTableRows.h"
grep -qF '    int16_t no;' "$work/good/SampleTableRows.h"
grep -qF '    int32_t name;' "$work/good/SampleTableRows.h"
[ "$(grep -c '#include' "$work/good/SampleTableRows.h")" -eq 1 ] && grep -qF '#include <cstdint>' "$work/good/SampleTableRows.h"
grep -qF '{1, -5, 0, 0.5f},' "$work/good/SampleTableRows.cpp"
grep -qF '{2, 2, 1, 3.0f},' "$work/good/SampleTableRows.cpp"
[ "$(grep -c '#include' "$work/good/SampleTableRows.cpp")" -eq 1 ]
grep -qF 'GAME_ROW_TEXT(kText0, u"plain \"quoted\" \\\\ text");' "$work/good/SampleTableMembers.inc"
grep -qF '    &Game::MasterTexts::kAbsent,' "$work/good/SampleTableMembers.inc"
grep -qF 'AddRow(row.id, row.no, RowText(Rows::SampleTableTexts::kAll[row.name]), row.rate);' "$work/good/SampleTableMembers.inc"
grep -qF 'return Add(id, 0, no, r);' "$work/good/SampleTableMembers.inc"

# Each case: what, the row (after the header), the message expected.
refuse() {
  local what="$1" row="$2" message="$3"
  printf '%s\n%s\n' "$header" "$row" > "$work/SampleTable.tsv"
  set +e
  "$tool" "$work/SampleTable.tsv" "$work/bad" "$vocabulary=Game::MasterTexts" 2> "$work/err.txt"
  local status=$?
  set -e
  if [ "$status" -ne 1 ] || [ -n "$(ls -A "$work/bad")" ]; then
    echo "$what: status $status"; cat "$work/err.txt"; exit 1
  fi
  grep -qF "SampleTable.tsv:4: $message" "$work/err.txt" || { echo "$what:"; cat "$work/err.txt"; exit 1; }
}
refuse "a missing cell" $'1\t2\tx' "holds 3 cells, the header 4 fields"
refuse "an extra cell" $'1\t2\tx\t0\t9' "holds 5 cells, the header 4 fields"
refuse "a 16-bit number above 32767" $'1\t32768\tx\t0' "field no: 32768 does not fit 16 bits"
refuse "an id past 32 bits" $'3000000000\t1\tx\t0' "field id: 3000000000 does not fit 32 bits"
refuse "a word for a number" $'1\tone\tx\t0' "field no: 'one' is not an integer"
refuse "an empty number" $'\t1\tx\t0' "field id: '' is not an integer"
refuse "an unknown vocabulary name" $'1\t1\t$kNoSuchText\t0' "field name: unknown vocabulary name \$kNoSuchText"
refuse "a float that is not finite" $'1\t1\tx\tinf' "field rate: 'inf' is not a finite float"
refuse "a float past its range" $'1\t1\tx\t1e39' "field rate: '1e39' is not a finite float"
echo "row sources: a good source is written, bad ones stop with their file, line and field"
