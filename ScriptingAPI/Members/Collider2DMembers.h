// The internal-call members of VexraEngine.Collider2D: the trigger flag and the offset.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Physics2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(Collider2D, bool, isTrigger, "System.Boolean")
VEXRA_METHOD(Collider2D, void, INTERNAL_set_offset, (Vector2f), "(VexraEngine.Vector2&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
