// The internal-call member of VexraEngine.GUISettings: the text cursor's flash speed.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(GUISettings, float, Internal_GetCursorFlashSpeed, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
