// The internal-call members of VexraEngine.SpringJoint: spring, damper and maximum distance.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(SpringJoint, float, spring, "System.Single")
VEXRA_SETTER(SpringJoint, float, damper, "System.Single")
VEXRA_SETTER(SpringJoint, float, maxDistance, "System.Single")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
