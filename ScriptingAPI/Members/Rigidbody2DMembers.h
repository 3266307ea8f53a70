// The internal-call members of VexraEngine.Rigidbody2D: the body type.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Physics2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(Rigidbody2D, int32_t, bodyType, "VexraEngine.RigidbodyType2D")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
