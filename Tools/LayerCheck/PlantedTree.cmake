cmake_minimum_required(VERSION 3.25)
# Writes a small tree of areas (a low one with a nested one, the managed interface, managed
# foundations, a high one, managed code over the foundations, and an area nested in the high one's
# folder but listed after the managed code) with allowed and upward includes, an upward link,
# managed code that reaches into the engine, managed code that includes system headers besides the
# standard library's and the mapped libraries' (its test, and the engine, may), a test file no test
# program builds, a file in no area, and a framework listed as an interface over the interface that
# includes the interface (allowed), the engine and a system header (both faults, as for managed code),
# and headers with standard names: one reaching <vector> through a project header (allowed), naming
# others only in a comment and a string (allowed) and std::unique_ptr twice without <memory> (one
# fault), a row list without #pragma once and a source file (neither checked); runs the layer check
# on it and expects exactly those faults.
# With REQUIRE_README (the check's --require-readme) it also expects the areas without a README.md.
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/cmake/Layers.txt "# folder library kind\nLow VexraLow\nLow/Inner VexraInner\nApi VexraApi interface\nBase VexraBase managed\nHigh VexraHigh\nGame VexraGame managed\nHigh/Far VexraFar\nFrame VexraFrame interface\n")
file(WRITE ${WORK}/Low/Base.h "#pragma once\n#include <vector>\n#include \"Low/Inner/Deep.h\"\n")
file(WRITE ${WORK}/Low/Names.h "#pragma once\n#include \"Low/Base.h\"\n// std::map in a comment\ninline const char* kText = \"std::deque in a string\";\nstd::vector<int> Values();\nstd::unique_ptr<int> Owned();\nstd::unique_ptr<int> Again();\n")
file(WRITE ${WORK}/Low/Rows.h "// no pragma: a row list\nstd::set<int> Row();\n")
file(WRITE ${WORK}/Low/Names.cpp "#include \"Low/Names.h\"\nstd::string Name();\n")
file(WRITE ${WORK}/Low/Inner/Deep.h "#pragma once\n#include \"Low/Base.h\"\n")
file(WRITE ${WORK}/Low/Uses.cpp "#include \"Low/Base.h\"\n\n  #  include \"High/Top.h\"\n#include <sys/socket.h>\n")
file(WRITE ${WORK}/Low/CMakeLists.txt "# VexraHigh in a comment is no link\ntarget_link_libraries(VexraLow PUBLIC\n  Threads::Threads\n  VexraHigh)\n")
file(WRITE ${WORK}/High/Top.h "#pragma once\n#include \"Low/Base.h\"\n#include \"Api/Api.h\"\n")
file(WRITE ${WORK}/High/CMakeLists.txt "vexra_area_tests(HighTests dir High VexraHigh VexraLow)\n")
file(WRITE ${WORK}/Api/Api.h "#pragma once\n#include \"Low/Base.h\"\n")
file(WRITE ${WORK}/Game/Game.cpp "#include \"Api/Api.h\"\n#include \"Low/Base.h\"\n#include \"Base/Base.h\"\n")
file(WRITE ${WORK}/Game/Net.cpp "#include <vector>\n#include <string.h>\n#include <rapidjson/document.h>\n#include <zlib.h>\n#include <sys/socket.h>\n#include <experimental/simd>\n#include <strings.h>  // not <string.h>\n")
file(WRITE ${WORK}/Game/Tests/NetTests.cpp "#include <gtest/gtest.h>\n#include <sys/socket.h>\n")
file(WRITE ${WORK}/Base/Base.h "#pragma once\n#include \"Api/Api.h\"\n#include \"Game/Game.h\"\n")
file(WRITE ${WORK}/Base/CMakeLists.txt "")
file(WRITE ${WORK}/Game/CMakeLists.txt "")
file(WRITE ${WORK}/Api/CMakeLists.txt "")
file(WRITE ${WORK}/High/Tests/Deeper/Lost.cpp "")
file(WRITE ${WORK}/Stray/Stray.cpp "")
file(WRITE ${WORK}/Frame/Frame.cpp "#include \"Api/Api.h\"\n#include <vector>\n#include \"Low/Base.h\"\n#include <sys/socket.h>\n")
file(WRITE ${WORK}/Frame/Tests/FrameTests.cpp "#include <gtest/gtest.h>\n#include \"Api/Api.h\"\n")
file(WRITE ${WORK}/Frame/CMakeLists.txt "")
file(WRITE ${WORK}/Frame/README.md "# Frame\n")
file(WRITE ${WORK}/Low/README.md "# Low\n")
file(WRITE ${WORK}/Api/README.md "# Api\n")
file(WRITE ${WORK}/Game/README.md "# Game\n")
file(WRITE ${WORK}/High/Tests/README.md "# Not the area's\n")
if(REQUIRE_README)
  set(options --require-readme)
endif()
execute_process(COMMAND ${CHECK} ${options} ${WORK} RESULT_VARIABLE result OUTPUT_VARIABLE output)
set(expected
"Low/Base.h:3: Low includes Low/Inner (layer 1 may not use layer 2)
Low/Names.h:6: uses std::unique_ptr without including <memory> (itself or through the project headers it includes)
Low/Uses.cpp:3: Low includes High (layer 1 may not use layer 5)
Low/CMakeLists.txt:4: VexraLow (Low) links VexraHigh (High) (layer 1 may not use layer 5)
Game/Game.cpp:2: Game includes Low (managed code includes only the managed interface, kits and managed code below it)
Base/Base.h:3: Base includes Game (layer 4 may not use layer 6)
Game/Net.cpp:5: Game includes <sys/socket.h> (managed code reaches the system only through kits: of its headers only the C++ standard library, RapidJSON, protocol buffers, zlib and nettle)
Game/Net.cpp:6: Game includes <experimental/simd> (managed code reaches the system only through kits: of its headers only the C++ standard library, RapidJSON, protocol buffers, zlib and nettle)
Game/Net.cpp:7: Game includes <strings.h> (managed code reaches the system only through kits: of its headers only the C++ standard library, RapidJSON, protocol buffers, zlib and nettle)
High/Tests/Deeper/Lost.cpp:1: a sub-folder of a Tests folder: no test program builds this file
Stray/Stray.cpp:1: in no area of the area table: nothing builds or checks this file
Frame/Frame.cpp:3: Frame includes Low (code written against the managed interface includes only the interface and kits below it)
Frame/Frame.cpp:4: Frame includes <sys/socket.h> (managed code reaches the system only through kits: of its headers only the C++ standard library, RapidJSON, protocol buffers, zlib and nettle)
cmake/Layers.txt:8: High/Far lies inside High (layer 5) but is layer 7: a nested area is listed right after its parent or its parent's other nested areas
")
if(REQUIRE_README)
  string(APPEND expected
"cmake/Layers.txt:3: Low/Inner has no README.md
cmake/Layers.txt:5: Base has no README.md
cmake/Layers.txt:6: High has no README.md
cmake/Layers.txt:8: High/Far has no README.md
layer check: 18 fault(s)
")
else()
  string(APPEND expected "layer check: 14 fault(s)\n")
endif()
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the layer check exited with ${result} on the planted tree:\n${output}")
endif()
# The order of the lines follows the areas, then the files: compare them as sorted sets.
string(REPLACE "\n" ";" got_lines "${output}")
string(REPLACE "\n" ";" expected_lines "${expected}")
list(SORT got_lines)
list(SORT expected_lines)
if(NOT got_lines STREQUAL expected_lines)
  message(FATAL_ERROR "the layer check reported:\n${output}\nexpected:\n${expected}")
endif()
