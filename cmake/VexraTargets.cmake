# Helpers shared by every area's CMakeLists.

# Warnings and definitions for the project's own code; with VEXRA_WARNINGS_AS_ERRORS a warning
# fails the build.
function(vexra_code_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEXRA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(VEXRA_SYSTEM_HEAP)
    target_compile_definitions(${target} PUBLIC VEXRA_SYSTEM_HEAP=1)
  endif()
endfunction()

# The options of a test program's own sources (VEXRA_TEST_COMPILE_OPTIONS, set by the presets), for
# test programs and the precompiled-header holders they share.
function(vexra_test_code_options target)
  target_compile_options(${target} PRIVATE ${VEXRA_TEST_COMPILE_OPTIONS})
endfunction()

# The areas of cmake/Layers.txt, lowest first: adds each area's folder that has a CMakeLists.txt,
# in that order, and records the folders (VEXRA_AREA_FOLDERS) so that an area's sources leave out
# the areas nested in its folder.
function(vexra_add_areas)
  file(STRINGS "${PROJECT_SOURCE_DIR}/cmake/Layers.txt" lines)
  set(folders "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX MATCH "^[^ \t]+" folder "${line}")
    list(APPEND folders "${folder}")
  endforeach()
  set_property(GLOBAL PROPERTY VEXRA_AREA_FOLDERS "${folders}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/cmake/Layers.txt")
  foreach(folder IN LISTS folders)
    if(EXISTS "${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt")
      add_subdirectory("${PROJECT_SOURCE_DIR}/${folder}" "${PROJECT_BINARY_DIR}/${folder}")
    endif()
  endforeach()
endfunction()

# The files below DIR matching the patterns, outside its Tests folders and the folders of the
# areas nested in it, into OUT as paths relative to the source root (so that the filters match the
# table's folder names whatever characters the clone's own path holds).
function(vexra_area_files out dir)
  list(TRANSFORM ARGN PREPEND "${dir}/" OUTPUT_VARIABLE patterns)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}" ${patterns})
  list(FILTER files EXCLUDE REGEX "/Tests/")
  file(RELATIVE_PATH area "${PROJECT_SOURCE_DIR}" "${dir}")
  get_property(folders GLOBAL PROPERTY VEXRA_AREA_FOLDERS)
  foreach(folder IN LISTS folders)
    string(FIND "${folder}" "${area}/" at)
    if(at EQUAL 0)
      list(FILTER files EXCLUDE REGEX "^${folder}/")
    endif()
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

# One static library per area: every .cpp below DIR except its Tests folder and the folders of the
# areas nested in it.
function(vexra_area_library target dir)
  vexra_area_files(sources "${dir}" "*.cpp" "*.c")
  list(TRANSFORM sources PREPEND "${PROJECT_SOURCE_DIR}/")
  if(NOT sources)
    # An area whose code has not landed yet still links: it holds one empty unit.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/Empty.cpp")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  vexra_code_options(${target})
  # The standard headers that most units read, precompiled once for every area library: they were
  # most of what a batch parsed. An area that includes the managed interface reuses that header
  # instead (vexra_precompile_managed_interface). The header check compiles without either.
  vexra_reuse_precompiled_headers(${target} VexraStdPch <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib>
                                  <cstring> <functional> <limits> <map> <memory> <string> <utility> <vector>)
  vexra_batch_sources(${target})
  vexra_header_check(${target} "${dir}")
endfunction()

# Batches: with VEXRA_BATCH_SIZE above 1, the .cpp files of TARGET are compiled in batches of that
# many, each batch one generated unit that includes its files by their path from the source root
# (so that a batch reads the same in every clone and the compiler cache keys it on contents).
# Files with compile properties of their own, generated files and files given the source property
# VEXRA_OWN_UNIT (whose includes cannot share a unit with the rest of the target's) stay units of
# their own. The batches are written when the folder's CMakeLists.txt has been read, so that they
# see every source and property the folder gives the target; a batch file is rewritten only when
# its list changes. File-local names must therefore be unique within a target (CONTRIBUTING.md).
function(vexra_batch_sources target)
  if(VEXRA_BATCH_SIZE GREATER 1)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL vexra_write_batches [[${target}]])")
  endif()
endfunction()

function(vexra_write_batches target)
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  set(kept "")
  foreach(source IN LISTS sources)
    set(path "${source}")
    if(NOT IS_ABSOLUTE "${path}")
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${path}")
    endif()
    set(own FALSE)
    foreach(property GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES VEXRA_OWN_UNIT)
      get_source_file_property(value "${path}" ${property})
      if(value)
        set(own TRUE)
      endif()
    endforeach()
    # Sources of the tree only: not the build folder's (which may lie inside the tree).
    string(FIND "${path}" "${PROJECT_SOURCE_DIR}/" inTree)
    string(FIND "${path}" "${PROJECT_BINARY_DIR}/" inBuild)
    if(path MATCHES "\\.cpp$" AND NOT own AND inTree EQUAL 0 AND NOT inBuild EQUAL 0
       AND NOT path STREQUAL "${PROJECT_SOURCE_DIR}/cmake/Empty.cpp")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
      list(APPEND batched "${relative}")
    else()
      list(APPEND kept "${source}")
      get_source_file_property(leftOut "${path}" VEXRA_TESTS_LEFT_OUT)
      if(leftOut)
        set_property(SOURCE "${path}" APPEND PROPERTY COMPILE_OPTIONS -include "${PROJECT_SOURCE_DIR}/cmake/TestsLeftOut.h")
      endif()
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batched)
  set(batches "")
  math(EXPR last "(${count} - 1) / ${VEXRA_BATCH_SIZE}")
  foreach(index RANGE ${last})
    math(EXPR first "${index} * ${VEXRA_BATCH_SIZE}")
    list(SUBLIST batched ${first} ${VEXRA_BATCH_SIZE} members)
    set(content "// Generated: a batch of ${target}'s sources.\n")
    foreach(relative IN LISTS members)
      get_source_file_property(leftOut "${PROJECT_SOURCE_DIR}/${relative}" VEXRA_TESTS_LEFT_OUT)
      if(leftOut)
        string(APPEND content "#pragma push_macro(\"TEST\")\n#pragma push_macro(\"TEST_F\")\n"
               "#include \"cmake/TestsLeftOut.h\"\n#include \"${relative}\"\n"
               "#undef TEST\n#undef TEST_F\n#pragma pop_macro(\"TEST\")\n#pragma pop_macro(\"TEST_F\")\n")
      else()
        string(APPEND content "#include \"${relative}\"\n")
      endif()
    endforeach()
    set(file "${CMAKE_CURRENT_BINARY_DIR}/Batches/${target}-${index}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "${content}" @ONLY)
    list(APPEND batches "${file}")
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  # Each file of a batch is an included file to the compiler, which then warns of every class that
  # uses a type of the file's own anonymous namespace (as it would in a header shared by many units).
  # (A warning of g++'s only.)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
endfunction()

# The header check (VEXRA_HEADER_CHECK): every header of the area's folder that is included once
# (#pragma once; row lists, expanded once per use, have none) compiles alone and twice in a row, in
# a unit of its own, with the area library's include folders and definitions and none of the build's
# precompiled headers: a batch, or an area's precompiled header, would hide a header that needs an
# include its first includer happens to have before it.
#   Each unit starts from the standard headers most headers use, precompiled once
# (VEXRA_HEADER_CHECK_STANDARD): parsing them again for every one of some 1,600 headers was half of
# the check's time. A header that uses a standard name without including its header, itself or
# through the project headers it includes, is then found by the layer check (Tools/LayerCheck),
# which reads every header's includes for the names of a table, not by the compiler.
#   Besides, a header whose first line of code (after `#pragma once`, blank lines and `//` comments)
# includes one of VEXRA_HEADER_CHECK_LEADS reads that header first either way, so its unit starts
# from the standard headers and that header precompiled, and the header's own include of it is then
# skipped as a repeat. A target's units use the lead that most of them start with.
set(VEXRA_HEADER_CHECK_LEADS "Game/Common/GameNamespace.h")
set(VEXRA_HEADER_CHECK_STANDARD
    <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <deque> <functional>
    <initializer_list> <limits> <map> <memory> <mutex> <new> <optional> <set> <string> <string_view>
    <type_traits> <unordered_map> <utility> <vector>)

# The lead of HEADER (one of VEXRA_HEADER_CHECK_LEADS), or "" if its first line of code includes none.
function(vexra_header_lead out header)
  set(${out} "" PARENT_SCOPE)
  # Conservative: a line that is not blank, a // comment or #pragma once ends the search (as do a
  # `;` in a comment, which splits the line here, and a line continued by a backslash).
  file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" lines LIMIT_COUNT 60)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line MATCHES "\\\\$")
      return()
    endif()
    if(line STREQUAL "" OR line MATCHES "^//" OR line STREQUAL "#pragma once")
      continue()
    endif()
    if(line MATCHES "^#include \"([^\"]+)\"$" AND CMAKE_MATCH_1 IN_LIST VEXRA_HEADER_CHECK_LEADS)
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    endif()
    return()
  endforeach()
endfunction()

# The object library NAME of the header check's UNITS for TARGET, starting from the standard
# headers and LEAD (may be empty) precompiled.
function(vexra_header_check_units name target lead)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${name} PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS> -O0 -g0)
  set(headers ${VEXRA_HEADER_CHECK_STANDARD})
  set(holder "VexraHeaderCheckPch")
  if(lead)
    list(APPEND headers "<${lead}>")
    string(MAKE_C_IDENTIFIER "${lead}" suffix)
    string(APPEND holder "_${suffix}")
  endif()
  if(NOT TARGET ${holder})
    set(fresh TRUE)
  endif()
  vexra_reuse_precompiled_headers(${name} ${holder} ${headers})
  if(fresh)
    target_compile_options(${holder} PRIVATE -O0 -g0)
  endif()
endfunction()

function(vexra_header_check target dir)
  if(NOT VEXRA_HEADER_CHECK)
    return()
  endif()
  vexra_area_files(headers "${dir}" "*.h")
  set(units "")
  set(leads "")
  foreach(header IN LISTS headers)
    file(STRINGS "${PROJECT_SOURCE_DIR}/${header}" once REGEX "^#pragma once")
    if(NOT once)
      continue()
    endif()
    set(unit "${CMAKE_CURRENT_BINARY_DIR}/HeaderCheck/${header}.cpp")
    file(CONFIGURE OUTPUT "${unit}" CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
    list(APPEND units "${unit}")
    vexra_header_lead(lead "${header}")
    list(APPEND leads "${lead}")
    if(lead)
      set_property(SOURCE "${unit}" PROPERTY VEXRA_HEADER_LEAD "${lead}")
    endif()
  endforeach()
  if(NOT units)
    return()
  endif()
  # The lead most units start with, if two or more do.
  set(best "")
  set(bestCount 1)
  foreach(lead IN LISTS VEXRA_HEADER_CHECK_LEADS)
    set(count 0)
    foreach(each IN LISTS leads)
      if(each STREQUAL lead)
        math(EXPR count "${count} + 1")
      endif()
    endforeach()
    if(count GREATER bestCount)
      set(best "${lead}")
      set(bestCount ${count})
    endif()
  endforeach()
  set(plain "")
  set(led "")
  foreach(unit IN LISTS units)
    get_property(lead SOURCE "${unit}" PROPERTY VEXRA_HEADER_LEAD)
    if(best AND lead STREQUAL best)
      list(APPEND led "${unit}")
    else()
      list(APPEND plain "${unit}")
    endif()
  endforeach()
  if(plain)
    vexra_header_check_units(${target}HeaderCheck ${target} "" ${plain})
  endif()
  if(led)
    vexra_header_check_units(${target}HeaderCheckLed ${target} "${best}" ${led})
  endif()
endfunction()

# The bundle writer of the bundles written at build time and of the player runs' test bundles
# (Tools/LoopbackServer): this build's own vexra-serialized-file, or the one VEXRA_BUNDLE_WRITER
# names. A sanitizer build given an uninstrumented writer (.ci/run hands it the `default` build's)
# writes a game bundle in about a second instead of some 25 (ThreadSanitizer) or 8 (AddressSanitizer)
# for each of the scripted runs: the player that reads the bundles is still this build's, and the
# writer's own tests (Tools/SerializedFileTool) still run this build's writer.
set(VEXRA_BUNDLE_WRITER "" CACHE FILEPATH "A vexra-serialized-file program that writes the bundles (empty: this build's own)")
if(VEXRA_BUNDLE_WRITER)
  if(NOT EXISTS "${VEXRA_BUNDLE_WRITER}")
    message(FATAL_ERROR "VEXRA_BUNDLE_WRITER names no file: ${VEXRA_BUNDLE_WRITER}")
  endif()
  set(VEXRA_BUNDLE_WRITER_PROGRAM "${VEXRA_BUNDLE_WRITER}")
  set(VEXRA_BUNDLE_WRITER_DEPENDS "${VEXRA_BUNDLE_WRITER}")
else()
  set(VEXRA_BUNDLE_WRITER_PROGRAM "$<TARGET_FILE:vexra-serialized-file>")
  set(VEXRA_BUNDLE_WRITER_DEPENDS vexra-serialized-file)
endif()

# The game's sources as every game bundle is written from them: Samples/Game/Scenes copied into the
# build folder with the drawn interface art added (atlases, their sprite tables and the backgrounds,
# which Samples/Game/Tools/make-ui-art.py draws from ui-art.txt; none of it is in the repository).
# The game-sources target (Tools/SerializedFileTool) writes the folder; the game bundle, the
# scripted runs and the tests that write the bundle read it. The tool needs a Python with Pillow:
# Debian's (python3-pil, Tools/setup.sh), not whatever python3 comes first on the PATH.
set(VEXRA_GAME_SOURCES ${CMAKE_BINARY_DIR}/GameSources)
set(VEXRA_ART_PYTHON "" CACHE FILEPATH "A Python 3 with Pillow that draws the game's interface art (empty: found)")
if(NOT VEXRA_ART_PYTHON)
  find_program(vexra_path_python python3 NO_CACHE)
  foreach(python /usr/bin/python3 ${vexra_path_python})
    if(EXISTS ${python})
      execute_process(COMMAND ${python} -c "import PIL.Image, PIL.ImageDraw, PIL.ImageFont"
                      RESULT_VARIABLE no_pillow OUTPUT_QUIET ERROR_QUIET)
      if(no_pillow EQUAL 0)
        set(VEXRA_ART_PYTHON ${python} CACHE FILEPATH "A Python 3 with Pillow that draws the game's interface art" FORCE)
        break()
      endif()
    endif()
  endforeach()
  if(NOT VEXRA_ART_PYTHON)
    message(FATAL_ERROR "No python3 with Pillow draws the game's art: install python3-pil (Tools/setup.sh) "
                        "or name one with -DVEXRA_ART_PYTHON=")
  endif()
endif()

# The fixture shaders of an area's test program: vexra-shader writes each DIR/Tests/Shaders/*.shader
# (with the GLSL files beside it) to <build>/OUTPUT/<name>.bin under the target SHADERS_TARGET; the
# program gets that folder as the definition DEFINITION and the built-in shaders' folder as
# VEXRA_BUILT_SHADERS_DIR. The builder runs the GL driver's compiler threads, so a tsan build runs it
# with the thread sanitizer's suppressions, as the tests are.
function(vexra_test_shaders target dir output definition shadersTarget)
  set(fixtures ${CMAKE_BINARY_DIR}/${output})
  file(GLOB descriptions CONFIGURE_DEPENDS ${dir}/Tests/Shaders/*.shader)
  file(GLOB glsl CONFIGURE_DEPENDS ${dir}/Tests/Shaders/*.glsl)
  set(outputs)
  foreach(description IN LISTS descriptions)
    get_filename_component(stem ${description} NAME_WE)
    add_custom_command(OUTPUT ${fixtures}/${stem}.bin
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${fixtures}
                       COMMAND ${CMAKE_COMMAND} -E env EGL_PLATFORM=surfaceless ASAN_OPTIONS=detect_leaks=0
                               TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan-suppressions.txt
                               $<TARGET_FILE:vexra-shader> ${description} ${fixtures}/${stem}.bin
                       DEPENDS vexra-shader ${description} ${glsl}
                       COMMENT "Building test shader ${stem}")
    list(APPEND outputs ${fixtures}/${stem}.bin)
  endforeach()
  add_custom_target(${shadersTarget} DEPENDS ${outputs})
  add_dependencies(${target} ${shadersTarget} built-shaders)
  target_compile_definitions(${target} PRIVATE ${definition}="${fixtures}"
                             VEXRA_BUILT_SHADERS_DIR="${CMAKE_BINARY_DIR}/Shaders")
endfunction()

# One test executable per area from DIR/Tests/*.cpp, labelled with the area's name, linking the
# libraries that follow. An engine area's program starts the engine core as the player does (the
# shared Runtime/Core/Tests/TestMain.cpp); a kit's program (option KIT) links nothing of the engine
# and runs its tests from the test framework's own main.
# The test environment of a collector stress run that collects after sampled intervals of EVERY
# managed allocations on average (CORVIC_GC_STRESS=~n: pseudo-random intervals from a fixed seed,
# so a run repeats and meets every statement of a repeating allocation pattern), into OUT.
# Every collection scans the program's static data, and under the sanitizers that holds their own
# records too (the undefined-behaviour checks' source and type records are some 70 MB in a large
# test program): there a stress run collects ten times less often, or one test runs for minutes.
# TARGET's collector stress run runs every test of the program but those its gtest filter
# LEFT_OUT names (a negative filter without its "-": "Suite.*:Suite.Test"; empty: none): its other
# suites' own CTest tests are labelled GC_STRESS_COVERED (vexra_test_suites). Under
# AddressSanitizer a stress run collects ten times less often and is the same tests again, so the
# asan test preset leaves those out and keeps the stress run.
function(vexra_gc_stress_covers target left_out)
  set_target_properties(${target} PROPERTIES VEXRA_GC_STRESS_RUN ON VEXRA_GC_STRESS_LEFT_OUT "${left_out}")
endfunction()

function(vexra_gc_stress_environment out every)
  if(CMAKE_CXX_FLAGS MATCHES "fsanitize")
    math(EXPR every "${every} * 10")
  endif()
  set(${out} "CORVIC_GC_STRESS=~${every}" PARENT_SCOPE)
endfunction()

# The environment of the leak-checked runs (the player runs, the native-record and field-walk
# checks), which the sanitizer test preset gives every test too: set on these, they are checked
# however ctest is started. The sanitizer of this toolchain tracks the dynamic TLS blocks of
# loaded libraries by guessing glibc's old block header; with this glibc the guess reads garbage
# whenever a block happens to start 16 bytes into a page, and the leak checker's thread tracer
# then faults at exit (about one player run in twenty). Not intercepting __tls_get_addr leaves those blocks unscanned;
# they belong to the GL driver's libraries, which hold no pointer to the engine's memory.
set(VEXRA_LEAK_CHECK_ENVIRONMENT
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan-suppressions.txt")

# The test programs whose every test runs on the calling thread alone (no test of theirs starts a
# second thread, directly or through the code it tests), which the thread sanitizer's preset neither
# builds nor runs, and the suites of the others that start none, which it does not run: it has
# nothing to watch there. Tools/tsan-single-threaded.sh writes the list (docs/Build.md).
include("${CMAKE_CURRENT_LIST_DIR}/TsanSingleThreaded.cmake")
option(VEXRA_TSAN_ALL_PROGRAMS "Build and run every test program and suite under the thread sanitizer too" OFF)
if(VEXRA_TSAN_ALL_PROGRAMS)
  set(VEXRA_TSAN_SINGLE_THREADED_PROGRAMS "")
endif()

# Under the thread sanitizer, the test sources of TARGET that only define suites its preset leaves
# out (SKIP, with the generated list's suites of TARGET) are marked VEXRA_TESTS_LEFT_OUT: their
# batch compiles their tests as bodies nothing calls (vexra_write_batches), which emit no code, while
# the rest of the file (fixtures, registrations and helpers the program's other files use) compiles
# and links as always. A file is marked only when every test it defines is a TEST or TEST_F whose
# suite is on its line and left out; files with parameterised or typed tests stay as they are.
# VEXRA_TSAN_ALL_PROGRAMS marks none.
function(vexra_tsan_test_sources sources target)
  if(NOT CMAKE_CXX_FLAGS MATCHES "fsanitize=thread" OR VEXRA_TSAN_ALL_PROGRAMS)
    return()
  endif()
  set(skip ${ARGN} ${VEXRA_TSAN_SINGLE_THREADED_SUITES_${target}})
  if(NOT skip)
    return()
  endif()
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*[A-Z_]*TEST[A-Z_]*[ \t]*\\(")
    set(tests 0)
    set(runs FALSE)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*GTEST_(SKIP|FLAG_SET)")
        continue()
      endif()
      math(EXPR tests "${tests} + 1")
      if(line MATCHES "^[ \t]*TEST(_F)?[ \t]*\\([ \t]*([A-Za-z0-9_]+)[ \t]*,")
        if(NOT CMAKE_MATCH_2 IN_LIST skip)
          set(runs TRUE)
        endif()
      else()
        set(runs TRUE)
      endif()
    endforeach()
    if(NOT runs AND tests GREATER 0)
      set_source_files_properties("${source}" PROPERTIES VEXRA_TESTS_LEFT_OUT ON)
    endif()
  endforeach()
endfunction()

function(vexra_area_tests target dir label)
  if(NOT VEXRA_BUILD_TESTS)
    return()
  endif()
  if(CMAKE_CXX_FLAGS MATCHES "fsanitize=thread" AND target IN_LIST VEXRA_TSAN_SINGLE_THREADED_PROGRAMS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 arg "KIT" "" "TSAN_SKIP")
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/Tests/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/TestMain\\.cpp$")
  vexra_tsan_test_sources("${sources}" ${target} ${arg_TSAN_SKIP})
  if(NOT sources)
    return()
  endif()
  if(arg_KIT)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest_main GTest::gtest GTest::gmock
                          Threads::Threads)
  else()
    add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/Runtime/Core/Tests/TestMain.cpp")
    target_link_libraries(${target} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock Threads::Threads)
    # Tests that check the device's work call GL by its linked names, so every unit of a test
    # program reads the GL headers with their prototypes (the engine's own units read them without:
    # Runtime/GfxDevice/opengles/GlHeaders.h); a batch may include the engine's headers first.
    target_compile_definitions(${target} PRIVATE GL_GLES_PROTOTYPES=1)
  endif()
  vexra_reuse_precompiled_headers(${target} VexraTestPch <gtest/gtest.h> <string> <vector>)
  set_property(TARGET ${target} PROPERTY VEXRA_TEST_PROGRAM ON)
  vexra_code_options(${target})
  vexra_test_code_options(${target})
  vexra_batch_sources(${target})
  # TSAN_SKIP names suites that run on the calling thread alone: the thread sanitizer has nothing
  # to watch there, and its preset leaves them out (README, Build, lists them and why).
  set(skip "")
  if(CMAKE_CXX_FLAGS MATCHES "fsanitize=thread")
    set(skip SKIP ${arg_TSAN_SKIP})
  endif()
  vexra_test_suites(${target} LABEL ${label} ${skip})
endfunction()

# Registers the tests of the test program TARGET with CTest, one CTest test per suite: the test
# "<TARGET>.<suite>" runs the program with --gtest_filter=<suite>.* in the current binary folder.
# After every link the program lists its tests (cmake/ListTestSuites.cmake), and CTest reads that
# list when it starts, so a suite added or removed needs no new configure.
#   A suite's tests share one process: a test may not count on a process of its own, and one that
#   leaves state behind fails its suite's later tests, which is the same fault the player would
#   meet. Starting the engine for every test cost more than running most of them (some 3,000
#   processes a preset, a tenth of a second each under the sanitizers).
#   Options: LABEL <label> (required), ENVIRONMENT <NAME=value>... for every suite, SKIP <suite>...
#   suites left out. A suite's CTest cost is its test count, so on a cold run (no timing data yet)
#   the large suites start first.
function(vexra_test_suites target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LABEL" "ENVIRONMENT;SKIP")
  if(NOT arg_LABEL)
    message(FATAL_ERROR "vexra_test_suites(${target}) needs a LABEL")
  endif()
  # Under the thread sanitizer, the suites the generated list finds on one thread alone are left out too.
  if(CMAKE_CXX_FLAGS MATCHES "fsanitize=thread" AND NOT VEXRA_TSAN_ALL_PROGRAMS)
    list(APPEND arg_SKIP ${VEXRA_TSAN_SINGLE_THREADED_SUITES_${target}})
  endif()
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -D "PROGRAM=$<TARGET_FILE:${target}>" -D "OUTPUT=${list_file}"
                             -D "WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}"
                             -P "${PROJECT_SOURCE_DIR}/cmake/ListTestSuites.cmake"
                     BYPRODUCTS "${list_file}"
                     VERBATIM)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_tests.cmake")
  # A suite that the program's collector stress run runs too (vexra_gc_stress_covers) is labelled
  # GC_STRESS_COVERED as well: the asan test preset runs it there only.
  file(GENERATE OUTPUT "${include_file}" CONTENT
"if(EXISTS [==[${list_file}]==])
  include([==[${list_file}]==])
  set(skip [==[${arg_SKIP}]==])
  set(stressed [==[$<TARGET_PROPERTY:${target},VEXRA_GC_STRESS_RUN>]==])
  set(stress_left_out [==[:$<TARGET_PROPERTY:${target},VEXRA_GC_STRESS_LEFT_OUT>:]==])
  list(LENGTH vexra_suites length)
  set(index 0)
  while(index LESS length)
    list(GET vexra_suites \${index} suite)
    math(EXPR index \"\${index} + 1\")
    list(GET vexra_suites \${index} count)
    math(EXPR index \"\${index} + 1\")
    list(FIND skip \"\${suite}\" skipped)
    if(skipped EQUAL -1)
      set(labels [==[${arg_LABEL}]==])
      string(FIND \"\${stress_left_out}\" \":\${suite}.\" left_out)
      if(stressed AND left_out EQUAL -1)
        list(APPEND labels GC_STRESS_COVERED)
      endif()
      add_test(\"${target}.\${suite}\" [==[$<TARGET_FILE:${target}>]==] \"--gtest_filter=\${suite}.*\")
      set_tests_properties(\"${target}.\${suite}\" PROPERTIES LABELS \"\${labels}\" COST \${count}
                           WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                           ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
    endif()
  endwhile()
else()
  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Precompiled headers are built once per set of headers and shared by every target that uses that
# set: the first call for a set makes its holder target HOLDER (an object library of one empty unit,
# with the project's options), and TARGET reuses the holder's header instead of precompiling its
# own copy. Units of the reusing targets may add options of their own; only -m options must match,
# and those are the project's (CMakeLists.txt).
function(vexra_reuse_precompiled_headers target holder)
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT "${PROJECT_SOURCE_DIR}/cmake/Empty.cpp")
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR})
    target_precompile_headers(${holder} PRIVATE ${ARGN})
    get_target_property(launcher ${holder} CXX_COMPILER_LAUNCHER)
    if(launcher)
      set_target_properties(${holder} PROPERTIES CXX_COMPILER_LAUNCHER
                            "sh;${PROJECT_SOURCE_DIR}/cmake/FreshPrecompiledHeader.sh;${launcher}")
    endif()
    vexra_code_options(${holder})
    foreach(header IN LISTS ARGN)
      if(header MATCHES "^<g(test|mock)/")
        # A test framework's header is shared by test programs only: it is compiled as their sources are.
        vexra_test_code_options(${holder})
        target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      elseif(header MATCHES "^<Kits/Corvic/")
        target_link_libraries(${holder} PRIVATE VexraCorvic)
      endif()
    endforeach()
  endif()
  set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${holder})
  add_dependencies(${target} ${holder})
endfunction()

# Precompiles the headers of the managed interface, which every file written against it parses,
# for the given targets of an area (targets that are not built, such as tests with tests off, are
# skipped): an area whose files include the managed runtime or the engine assembly calls it for
# its library and its test program. A test program's shared header holds the test framework too.
function(vexra_precompile_managed_interface)
  # Named through the include path, so that the generated header reads the same in every clone
  # and the compiler cache keys it on the headers' contents alone.
  set(managed <Kits/Corvic/Class.h> <Kits/Corvic/Collections.h> <Kits/Corvic/Coroutine.h> <Kits/Corvic/Delegate.h>
              <ScriptingAPI/EngineClasses.h>)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_property(is_test TARGET ${target} PROPERTY VEXRA_TEST_PROGRAM)
    if(is_test)
      vexra_reuse_precompiled_headers(${target} VexraManagedTestPch <gtest/gtest.h> <string> <vector> ${managed})
    else()
      vexra_reuse_precompiled_headers(${target} VexraManagedPch ${managed})
    endif()
  endforeach()
endfunction()

# One layer of the game, managed code, with the settings every layer shares: single-precision
# steps that truncate as the game's stored results expect (no contraction into fused multiply-adds,
# no fast-math), the undefined-behaviour sanitizer's dynamic-type check off for its classes, and
# the managed interface precompiled.
function(vexra_game_library target dir)
  vexra_area_library(${target} "${dir}")
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
  if(CMAKE_CXX_FLAGS MATCHES "fsanitize=[^ ]*undefined")
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
  vexra_precompile_managed_interface(${target})
  # The master tables' generated declarations (Game/Data/MasterRows.cmake) come before the header
  # check of every game layer above the master data: its headers include them.
  foreach(check IN ITEMS ${target}HeaderCheck ${target}HeaderCheckLed)
    if(TARGET VexraGameDataMasterRows AND TARGET ${check})
      add_dependencies(${check} VexraGameDataMasterRows)
    endif()
  endforeach()
endfunction()

# Gives the named test files of the current folder the source root as VEXRA_SOURCE_DIR. Only those
# files are compiled with the clone's absolute path, so the rest of the test program still hits
# the compiler cache from another clone.
function(vexra_source_root_definition)
  foreach(file IN LISTS ARGN)
    set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${file}" APPEND PROPERTY COMPILE_DEFINITIONS
                 "VEXRA_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\"")
  endforeach()
endfunction()

# Gives the named test files of the current folder the build's copy of the game's sources, with its
# drawn art (VEXRA_GAME_SOURCES), as VEXRA_GAME_SOURCES_DIR; the program waits for the game-sources
# target.
function(vexra_game_sources_definition target)
  foreach(file IN LISTS ARGN)
    set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/${file}" APPEND PROPERTY COMPILE_DEFINITIONS
                 "VEXRA_GAME_SOURCES_DIR=\"${VEXRA_GAME_SOURCES}\"")
  endforeach()
  add_dependencies(${target} game-sources)
endfunction()
