# Writes the controller fixtures and checks that the dump lists the clips (class 74), the
# controllers (class 91) with their constant and string table, and the override controllers
# (class 221) with their override tables.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(MAKE_DIRECTORY ${WORK})
set(out ${WORK}/controllers.assets)
fixture_run(ignored "write ${out}" ${TOOL} write ${SOURCE} ${out})
fixture_run(dump "dump ${out}" ${TOOL} dump ${out} --trees)
fixture_expect("${dump}" "dump of ${out}" "objects 9\n" "AnimationClip" "AnimatorController" "AnimatorOverrideController"
               "m_Controller" "m_TOS" "m_AnimationClips" "m_Clips" "m_StateMachineBehaviourVectorDescription")
