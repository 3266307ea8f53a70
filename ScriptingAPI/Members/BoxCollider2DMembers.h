// The internal-call members of VexraEngine.BoxCollider2D: the size.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/Physics2DBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(BoxCollider2D, void, INTERNAL_set_size, (Vector2f), "(VexraEngine.Vector2&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
