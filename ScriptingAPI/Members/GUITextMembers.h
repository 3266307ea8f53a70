// The internal-call members of VexraEngine.GUIText: its text.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TextRenderingBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(GUIText, cv::Str, text, "System.String")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
