#!/usr/bin/env bash
# Runs the row-source generator on small sources: a good one is turned into its declarations and
# rows, and each bad one stops with the file, line and field named, and leaves no output behind.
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
grep -qF 'return Add(id, 0, no, cvRecord);' "$work/good/SampleTableMembers.inc"
# The declarations: the record's fields in header order with their registration, and the table
# with the row-adding function over the same fields.
grep -qF 'class SampleRecord final : public System::Object, public IMasterRecord' "$work/good/SampleTable.h"
grep -qF '    int16_t no = 0;' "$work/good/SampleTable.h"
grep -qF '    cv::Str name = cv::EmptyString();' "$work/good/SampleTable.h"
grep -qF 'GAME_MASTER_RECORD(SampleRecord, no, id, no, name, rate)' "$work/good/SampleTable.h"
grep -qF 'class SampleTable final : public MasterTable<SampleRecord>, public IMasterTableJson' "$work/good/SampleTable.h"
grep -qF 'bool AddRow(int32_t id, int16_t no, cv::Str name, float rate);' "$work/good/SampleTable.h"
# A second run over the same source leaves every output as it was (nothing that includes it rebuilds).
touch -d '2001-01-01' "$work/good/"*
"$tool" "$work/SampleTable.tsv" "$work/good" "$vocabulary=Game::MasterTexts"
[ -z "$(find "$work/good" -type f -newermt '2001-01-02')" ] || { echo "an unchanged output was rewritten"; exit 1; }

# The directives: a field added to the header reaches the record and AddRow with its #doc line; a
# plain record without a number, a constructor, and classes that hand-written members join.
run() {
  rm -rf "$work/out" && mkdir "$work/out"
  printf '%s\n' "$@" > "$work/SampleTable.tsv"
  "$tool" "$work/SampleTable.tsv" "$work/out" "$vocabulary=Game::MasterTexts"
}
run '#record SampleRecord' '#doc planted The field only this source names.' '#doc SampleTable The samples.' \
    $'id:i32\tno:i32\tplanted:i16' $'7\t1\t-3'
grep -B1 -F '    int16_t planted = 0;' "$work/out/SampleTable.h" | grep -qF '    // The field only this source names.'
grep -B1 -F 'class SampleTable final' "$work/out/SampleTable.h" | grep -qF '// The samples.'
grep -qF 'GAME_MASTER_RECORD(SampleRecord, no, id, no, planted)' "$work/out/SampleTable.h"
grep -qF 'bool AddRow(int32_t id, int32_t no, int16_t planted);' "$work/out/SampleTable.h"
grep -qF '    cvRecord->planted = planted;' "$work/out/SampleTableMembers.inc"
run '#record SampleRecord' '#plain' '#number none' '#constructor' $'id:i32\tname:text' $'7\tx'
grep -qF 'class SampleRecord final : public System::Object' "$work/out/SampleTable.h"
grep -qF 'CV_CLASS(SampleRecord, System::Object, CV_SERIALIZED(id, name));' "$work/out/SampleTable.h"
grep -qF 'CV_CLASS(SampleTable, MasterTable<SampleRecord>);' "$work/out/SampleTable.h"
if grep -qF 'IMasterTableJson' "$work/out/SampleTable.h"; then echo "a plain table has JSON entry points"; exit 1; fi
grep -qF '    SampleRecord(int32_t id, cv::Str name);' "$work/out/SampleTable.h"
grep -qF 'SampleRecord::SampleRecord(int32_t id, cv::Str name)' "$work/out/SampleTableMembers.inc"
grep -qF 'return Add(id, 0, 0, cvRecord);' "$work/out/SampleTableMembers.inc"
run '#record SampleRecord' '#extras record table' '#doc name Its name.' $'id:i32\tno:i32\tname:text'
grep -qF '#define GAME_ROWS_SampleRecord(...)' "$work/out/SampleTable.h"
grep -qF '#define GAME_ROWS_SampleTable(cvItems, ...)' "$work/out/SampleTable.h"
grep -qF '/* Its name. */' "$work/out/SampleTable.h"
[ "$(grep -c '__VA_ARGS__' "$work/out/SampleTable.h")" -eq 2 ]
# A line comment inside a macro would swallow the rest of it.
if sed -n '/^#define/,/^    }$/p' "$work/out/SampleTable.h" | grep -qF '//'; then echo "a line comment in a macro"; exit 1; fi
run '#record SampleRecord' '#extras record' $'id:i32\tno:i32'
# The table's class follows its record in the record's macro.
sed -n '/^#define GAME_ROWS_SampleRecord/,/^    }$/p' "$work/out/SampleTable.h" | grep -qF 'class SampleTable final'

# Each case: what, the line of the source that fails, the message expected, then the source's lines
# (the sample header by default, with the row given).
refuse() {
  local what="$1" line="$2" message="$3"
  shift 3
  if [ $# -eq 1 ]; then
    printf '%s\n%s\n' "$header" "$1" > "$work/SampleTable.tsv"
  else
    printf '%s\n' "$@" > "$work/SampleTable.tsv"
  fi
  set +e
  "$tool" "$work/SampleTable.tsv" "$work/bad" "$vocabulary=Game::MasterTexts" 2> "$work/err.txt"
  local status=$?
  set -e
  if [ "$status" -ne 1 ] || [ -n "$(ls -A "$work/bad")" ]; then
    echo "$what: status $status"; cat "$work/err.txt"; exit 1
  fi
  grep -qF "SampleTable.tsv:$line: $message" "$work/err.txt" || { echo "$what:"; cat "$work/err.txt"; exit 1; }
}
refuse "a missing cell" 4 "holds 3 cells, the header 4 fields" $'1\t2\tx'
refuse "an extra cell" 4 "holds 5 cells, the header 4 fields" $'1\t2\tx\t0\t9'
refuse "a 16-bit number above 32767" 4 "field no: 32768 does not fit 16 bits" $'1\t32768\tx\t0'
refuse "an id past 32 bits" 4 "field id: 3000000000 does not fit 32 bits" $'3000000000\t1\tx\t0'
refuse "a word for a number" 4 "field no: 'one' is not an integer" $'1\tone\tx\t0'
refuse "an empty number" 4 "field id: '' is not an integer" $'\t1\tx\t0'
refuse "an unknown vocabulary name" 4 "field name: unknown vocabulary name \$kNoSuchText" $'1\t1\t$kNoSuchText\t0'
refuse "a float that is not finite" 4 "field rate: 'inf' is not a finite float" $'1\t1\tx\tinf'
refuse "a float past its range" 4 "field rate: '1e39' is not a finite float" $'1\t1\tx\t1e39'
refuse "an unknown type" 2 "field rate: type must be i32, i16, f32 or text, not 'f64'" \
  '#record SampleRecord' $'id:i32\tno:i32\trate:f64'
refuse "a field without a type" 2 "field rate: type must be i32, i16, f32 or text, not ''" \
  '#record SampleRecord' $'id:i32\tno:i32\trate'
refuse "a field named twice" 2 "field name: named twice in the header" \
  '#record SampleRecord' $'id:i32\tno:i32\tname:text\tname:i32'
refuse "a keyword for a field" 2 "field class:text: not a field name" '#record SampleRecord' $'id:i32\tno:i32\tclass:text'
refuse "the runtime's prefix" 2 "field cvName:text: not a field name" '#record SampleRecord' $'id:i32\tno:i32\tcvName:text'
refuse "no id first" 2 "field no: the first field must be id:i32" '#record SampleRecord' $'no:i32\tid:i32'
refuse "a text number field" 3 "field name: the number field must be an integer field of the header" \
  '#record SampleRecord' '#number name' $'id:i32\tname:text'
refuse "an unknown directive" 2 "unknown directive #extra" '#record SampleRecord' '#extra table' $'id:i32\tno:i32'
refuse "extras of nothing known" 2 "#extras takes record and/or table, not 'rows'" \
  '#record SampleRecord' '#extras rows' $'id:i32\tno:i32'
refuse "a doc of nothing" 2 "#doc names nmae, neither a field nor SampleRecord nor SampleTable" \
  '#record SampleRecord' '#doc nmae The name.' $'id:i32\tno:i32\tname:text'
refuse "a doc without a text" 2 "#doc needs a name and a text" '#record SampleRecord' '#doc name' $'id:i32\tno:i32\tname:text'
refuse "a doc that would swallow a line" 2 "a #doc text may not end in a backslash or hold */" \
  '#record SampleRecord' '#doc name The name \' $'id:i32\tno:i32\tname:text'
refuse "a directive after the header" 3 "#doc comes after the header; directives come before it" \
  '#record SampleRecord' $'id:i32\tno:i32\tname:text' '#doc name The name.'
refuse "no record" 2 "no #record line names the record class" '# A source without its record line.' $'id:i32\tno:i32'
echo "row sources: a good source is written, bad ones stop with their file, line and field"
