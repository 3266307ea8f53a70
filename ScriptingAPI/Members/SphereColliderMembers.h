// The internal-call members of VexraEngine.SphereCollider: centre and radius.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_PROPERTY(SphereCollider, Vector3f, center, "VexraEngine.Vector3")
VEXRA_PROPERTY(SphereCollider, float, radius, "System.Single")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
