// The internal-call members of VexraEngine.GUIUtility: control ids, the hot and keyboard controls
// and the depth of GUI calls of the current display, its pixels per point and mouse-used flag, the
// program's copy buffer, the built-in default skin, and the input manager's text-field-input flag.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(GUIUtility, int32_t, GetControlID, (int32_t, int32_t), "(System.Int32,VexraEngine.FocusType)")
VEXRA_STATIC_METHOD(GUIUtility, int32_t, Internal_GetHotControl, (), "()")
VEXRA_STATIC_METHOD(GUIUtility, void, Internal_SetHotControl, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(GUIUtility, int32_t, Internal_GetKeyboardControl, (), "()")
VEXRA_STATIC_METHOD(GUIUtility, void, Internal_SetKeyboardControl, (int32_t), "(System.Int32)")
VEXRA_STATIC_METHOD(GUIUtility, int32_t, Internal_GetGUIDepth, (), "()")
VEXRA_STATIC_INTERNAL_CALL(GUIUtility, int32_t, Internal_GetNextControlID2, (int32_t, int32_t, Rectf), "(System.Int32,VexraEngine.FocusType,VexraEngine.Rect&)")
VEXRA_STATIC_METHOD(GUIUtility, float, Internal_GetPixelsPerPoint, (), "()")
VEXRA_STATIC_GETTER(GUIUtility, bool, mouseUsed)
VEXRA_STATIC_METHOD(GUIUtility, void, set_mouseUsed, (bool), "(System.Boolean)")
VEXRA_STATIC_GETTER(GUIUtility, cv::Str, systemCopyBuffer)
VEXRA_STATIC_METHOD(GUIUtility, void, set_systemCopyBuffer, (cv::Str), "(System.String)")
VEXRA_STATIC_METHOD(GUIUtility, void, Internal_ExitGUI, (), "()")
VEXRA_STATIC_METHOD(GUIUtility, void, set_textFieldInput, (bool), "(System.Boolean)")
VEXRA_STATIC_METHOD(GUIUtility, VexraEngine::GUISkin*, Internal_GetDefaultSkin, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
