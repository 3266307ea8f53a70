# Writes the fixture source in every version, byte order and type-tree form the player reads, and
# checks that each dump shows the header, the types and the object table. Each file with type trees
# is rewritten with its objects' class changed, the first copied and the second dropped, and its
# fields read back; a little-endian one also without edits, byte for byte. (The fixture's two text
# assets share the class's one stored type, whose tree is the first's layout: the second's bytes
# cannot be walked by it, so a big-endian copy that keeps it cannot be turned into native order.)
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
      if(trees STREQUAL "typetrees")
        if(order STREQUAL "little")
          fixture_run(ignored "rewrite ${out}" ${TOOL} rewrite ${out} ${out}.copy)
          file(SHA256 ${out} original)
          file(SHA256 ${out}.copy copy)
          if(NOT original STREQUAL copy)
            message(FATAL_ERROR "the rewrite of ${out} without edits differs from it")
          endif()
        endif()
        fixture_run(ignored "rewrite ${out} with edits" ${TOOL} rewrite ${out} ${out}.edited --class 49 115 --copy 1 5
                    --drop 2)
        fixture_run(edited "dump ${out}.edited" ${TOOL} dump ${out}.edited --fields)
        fixture_expect("${edited}" "dump of ${out}.edited" "version ${version}\n" "endian ${order}\n"
                       "class 115 (MonoScript)" "objects 2\n  object 1 " "\n  object 5 " "externals 1\n"
                       "object 5\n  m_Name (string) = \"readme\"\n  m_Count (int) = 3\n  m_Small (SInt16) = -2\n")
      endif()
    endforeach()
  endforeach()
endforeach()
