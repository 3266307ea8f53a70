# Writes the clip fixtures in both byte orders and checks that each dump lists the three clips
# (class 74) with their stored layout.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(MAKE_DIRECTORY ${WORK})
foreach(order little big)
  set(out ${WORK}/clips-${order}.assets)
  fixture_run(ignored "write ${out}" ${TOOL} write ${SOURCE} ${out} --${order})
  fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --trees)
  fixture_expect("${dump}" "dump of ${out}" "endian ${order}\n" "objects 3\n" "AnimationClip" "m_MuscleClip"
                 "m_CompressedRotationCurves" "m_ClipBindingConstant")
endforeach()
