# Writes the physics fixtures' bundle from Samples/PhysicsBundle and checks that the first scene
# holds the physics components with the values its source gives them.
include(${CMAKE_CURRENT_LIST_DIR}/FixtureSteps.cmake)
file(REMOVE_RECURSE ${WORK})
fixture_run(ignored "bundle ${SOURCES}" ${TOOL} bundle ${SOURCES} ${WORK})
fixture_run(dump "dump level0" ${TOOL} dump ${WORK}/Data/level0 --fields)
fixture_expect("${dump}" "dump of level0" "class 65 (BoxCollider)" "class 54 (Rigidbody)" "class 135 (SphereCollider)"
               "class 145 (SpringJoint)" "m_IsTrigger (bool) = 1" "m_Radius (float) = 0.25" "m_Spring (float) = 100"
               "m_BreakForce (float) = 15")
