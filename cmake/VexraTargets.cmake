# Helpers shared by every area's CMakeLists.

# Warnings and definitions for the project's own code.
function(vexra_code_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(VEXRA_SYSTEM_HEAP)
    target_compile_definitions(${target} PUBLIC VEXRA_SYSTEM_HEAP=1)
  endif()
endfunction()

# One static library per area: every .cpp below DIR except its Tests folder.
function(vexra_area_library target dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  list(FILTER sources EXCLUDE REGEX "/Tests/")
  if(NOT sources)
    # An area whose code has not landed yet still links: it holds one empty unit.
    set(sources "${PROJECT_SOURCE_DIR}/cmake/Empty.cpp")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  vexra_code_options(${target})
endfunction()

# One test executable per area from DIR/Tests/*.cpp, labelled with the area's name.
function(vexra_area_tests target dir label)
  if(NOT VEXRA_BUILD_TESTS)
    return()
  endif()
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/Tests/*.cpp")
  list(FILTER sources EXCLUDE REGEX "/TestMain\\.cpp$")
  if(NOT sources)
    return()
  endif()
  # Every test program starts the engine core the same way.
  add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/Runtime/Core/Tests/TestMain.cpp")
  target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gmock Threads::Threads)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <string> <vector>)
  vexra_code_options(${target})
  gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
endfunction()
