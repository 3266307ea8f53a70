// The internal-call members of VexraEngine.GUILayoutUtility: a window's rectangle on the current
// display, read and moved.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(GUILayoutUtility, Rectf, Internal_GetWindowRect, (int32_t), "(System.Int32,VexraEngine.Rect&)")
VEXRA_STATIC_INTERNAL_CALL(GUILayoutUtility, void, Internal_MoveWindow, (int32_t, Rectf), "(System.Int32,VexraEngine.Rect&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
