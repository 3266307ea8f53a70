// The internal-call members of VexraEngine.GUILayer: the GUI element under a screen position (x
// and y are used), or null.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TextRenderingBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_INTERNAL_CALL(GUILayer, VexraEngine::GUIElement*, HitTest, (Vector3f), "(VexraEngine.GUILayer,VexraEngine.Vector3&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
