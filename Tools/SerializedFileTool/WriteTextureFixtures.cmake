# Writes the texture sources into one file in both byte orders, checks the dumped fields and the
# streamed texture's resource file, and that a bad source stops the writer naming its line.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(MAKE_DIRECTORY ${WORK})
foreach(order little big)
  set(out ${WORK}/textures-${order}.assets)
  file(REMOVE ${WORK}/stone.resource)
  fixture_run(ignored "texture ${out}" ${TOOL} texture ${out} ${SOURCES}/checker.texture ${SOURCES}/sky.texture
              ${SOURCES}/stone.texture --${order})
  fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --fields)
  fixture_expect("${dump}" "dump of ${out}" "endian ${order}\n" "objects 3\n" "m_Name (string) = \"checker\""
                 "m_MipCount (int) = 7" "m_Aniso (int) = 4" "m_Name (string) = \"sky\"" "m_ImageCount (int) = 6"
                 "m_TextureFormat (int) = 7" "image data (TypelessData) = 48 bytes" "m_TextureFormat (int) = 45"
                 "image data (TypelessData) = 0 bytes" "path (string) = \"stone.resource\""
                 "size (unsigned int) = 696")
  file(SIZE ${WORK}/stone.resource size)
  if(NOT size EQUAL 696)
    message(FATAL_ERROR "stone.resource holds ${size} bytes, not the 696 of the ETC2 chain")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} texture ${WORK}/bad.assets ${HOSTILE}/bad-size.texture
                RESULT_VARIABLE result ERROR_VARIABLE error)
string(FIND "${error}" "bad-size.texture line 2: 'size=0x4' is not size=WxH with sides of 1 to 16384" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the bad source gave ${result}: ${error}")
endif()
