// The internal-call members of VexraEngine.GUIStyleState: an own native state's creation and
// release, its background texture and its text colour.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(GUIStyleState, void, Init, (), "()")
VEXRA_METHOD(GUIStyleState, void, Cleanup, (), "()")
VEXRA_METHOD(GUIStyleState, void, SetBackgroundInternal, (VexraEngine::Texture2D*), "(VexraEngine.Texture2D)")
VEXRA_METHOD(GUIStyleState, VexraEngine::Texture2D*, GetBackgroundInternal, (), "()")
VEXRA_METHOD(GUIStyleState, VexraEngine::Texture2D*, GetBackgroundInternalFromDeserialization, (), "()")
VEXRA_METHOD(GUIStyleState, void, INTERNAL_set_textColor, (ColorRGBAf), "(VexraEngine.Color&)")
VEXRA_METHOD(GUIStyleState, ColorRGBAf, INTERNAL_get_textColor, (), "(VexraEngine.Color&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
