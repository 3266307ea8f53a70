# Writes a material source with the current and the earlier property-sheet layout, checks the
# dumped fields of both, and that a bad source stops the writer naming its line.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(MAKE_DIRECTORY ${WORK})
foreach(sheets 3 2)
  set(out ${WORK}/materials-${sheets}.assets)
  fixture_run(ignored "material ${out}" ${TOOL} material ${out} ${SOURCES}/red.material --material-sheets ${sheets})
  fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --trees --fields)
  fixture_expect("${dump}" "dump of ${out}" "objects 1\n" "m_Name (string) = \"Red\"" "m_CustomRenderQueue (int) = 2450"
                 "m_ShaderKeywords (string) = \"_EMISSION\"" "\"TransparentCutout\"" "\"SHADOWCASTER\"" "\"_Color\""
                 "\"_Cutoff\"" "\"_MainTex\"")
  string(FIND "${dump}" "FastPropertyName" at)
  if((sheets EQUAL 2 AND at EQUAL -1) OR (sheets EQUAL 3 AND NOT at EQUAL -1))
    message(FATAL_ERROR "the layout of version ${sheets} sheets is not the one written:\n${dump}")
  endif()
endforeach()
file(WRITE ${WORK}/bad.material "name Bad\nfloat _Cutoff\n")
execute_process(COMMAND ${TOOL} material ${WORK}/bad.assets ${WORK}/bad.material RESULT_VARIABLE result ERROR_VARIABLE error)
string(FIND "${error}" "bad.material line 2: malformed float statement" at)
if(result EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the bad source gave ${result}: ${error}")
endif()
