// The internal-call members of VexraEngine.GUIClip: a clip pushed onto and popped from the current
// display's clip stack, relative to its current event.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(GUIClip, void, Internal_Push, (Rectf, Vector2f, Vector2f, bool), "(VexraEngine.Rect&,VexraEngine.Vector2&,VexraEngine.Vector2&,System.Boolean)")
VEXRA_STATIC_METHOD(GUIClip, void, Internal_Pop, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
