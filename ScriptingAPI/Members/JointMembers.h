// The internal-call members of VexraEngine.Joint: the connected body and the anchor.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PhysicsBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Joint, VexraEngine::Rigidbody*, connectedBody, "VexraEngine.Rigidbody")
VEXRA_METHOD(Joint, void, INTERNAL_set_anchor, (Vector3f), "(VexraEngine.Vector3&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
