# Writes the fixture source in every version, byte order and type-tree form the player reads, and
# checks that each dump shows the header, the types and the object table.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(MAKE_DIRECTORY ${WORK})
foreach(version 9 14 15 16 17)
  foreach(order little big)
    foreach(trees typetrees no-typetrees)
      set(out ${WORK}/fixture-${version}-${order}-${trees}.assets)
      fixture_run(ignored "write ${out}" ${TOOL} write ${SOURCE} ${out} --version ${version} --${order} --${trees})
      fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --trees)
      fixture_expect("${dump}" "dump of ${out}" "version ${version}\n" "endian ${order}\n" "objects 2\n"
                     "externals 1\n" "  external 1 \"library/other.assets\"")
    endforeach()
  endforeach()
endforeach()
