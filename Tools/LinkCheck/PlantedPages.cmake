cmake_minimum_required(VERSION 3.25)
# Writes a small tree of pages with good and broken links and paths (across a line end, in a
# reference definition, an image, paths beside the page and from the root) next to what is no link
# (anchors, web links, code, patterns, sandbox and build paths, a page that is neither a README nor
# in docs/); runs the link check on it and expects exactly the broken ones.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/Area/Code.h "")
file(WRITE ${WORK}/Area/Tests/Case.cpp "")
file(WRITE ${WORK}/README.md [=[
# Planted
A [good link](docs/Guide.md), a [broken one](docs/Missing.md) and an [anchor](#planted), a
[web page](https://example.invalid/none), a [section](docs/Guide.md#usage) and a [folder](Area).
![a picture](docs/missing.svg)
A [link whose text
runs over a line](Gone.md) and one [with a title](Area/Code.h "the code").
`Area/Code.h` exists, `Area/Lost.h` does not, `Area/<Name>.h` and `Area/*.cpp` are patterns,
`System/Library/Sandbox.plist` is none of the tree's, `build/default/Out.txt` is built, and
`Area/Tests/Case.cpp:12` is a place in a file. `[code](Nowhere.md)` and ``[`code`](Nowhere.md)``
are code.

    [indented code](Nowhere.md) `Area/Indented.h`

```text
[fenced code](Nowhere.md)

`Area/Fenced.h`
```
- A list item

    continued [after a blank line](Area/Lost.md).

[ref]: docs/NoRef.md
]=])
file(WRITE ${WORK}/docs/Guide.md "Back [up](../README.md), [sideways](Other.md), [from the root](/Area/Code.h).\n")
file(WRITE ${WORK}/Area/README.md "`Tests/Case.cpp` and `Tests/Gone.cpp` beside it, `Area/Code.h` from the root; [up](../README.md).\n")
file(WRITE ${WORK}/Area/Notes.md "[not checked](Nowhere.md)\n")
file(WRITE ${WORK}/build/README.md "[not checked](Nowhere.md)\n")
execute_process(COMMAND ${CHECK} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output)
set(expected
"Area/README.md:1: Tests/Gone.cpp does not exist
README.md:2: docs/Missing.md does not exist
README.md:4: docs/missing.svg does not exist
README.md:6: Gone.md does not exist
README.md:7: Area/Lost.h does not exist
README.md:21: Area/Lost.md does not exist
README.md:23: docs/NoRef.md does not exist
docs/Guide.md:1: Other.md does not exist
link check: 8 broken link(s) or path(s)
")
if(NOT result EQUAL 1 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "the link check exited with ${result} and reported:\n${output}\nexpected:\n${expected}")
endif()
