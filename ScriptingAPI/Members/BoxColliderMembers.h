// The internal-call members of VexraEngine.BoxCollider: centre and size.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STRUCT_PROPERTY(BoxCollider, Vector3f, center, "VexraEngine.Vector3")
VEXRA_STRUCT_PROPERTY(BoxCollider, Vector3f, size, "VexraEngine.Vector3")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
