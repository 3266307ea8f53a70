// The internal-call members of VexraEngine.GUIStyle: the native style record's creation and
// release, its name, text and layout options, and its measurement.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/IMGUIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// The enum-valued properties fontStyle, alignment, clipping and imagePosition are int32_t in C++,
// so the quoted type is the only place that tells them apart. Quoting System.Int32 there would
// describe a different managed signature, as fontSize rightly does.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// The row kind decides whether the string names the style itself. Internal_CalcHeight, a
// VEXRA_METHOD, lists only its GUIContent and Single. Internal_CalcSize, a VEXRA_INTERNAL_CALL,
// starts with VexraEngine.GUIStyle and ends with Vector2& for the result, giving three entries for
// one C++ parameter. Changing a row's kind therefore means rewriting its string too.
// SetDefaultFont is the one static row and takes no style.
VEXRA_METHOD(GUIStyle, void, Init, (), "()")
VEXRA_METHOD(GUIStyle, void, Cleanup, (), "()")
VEXRA_PROPERTY(GUIStyle, cv::Str, name, "System.String")
VEXRA_PROPERTY(GUIStyle, int32_t, fontSize, "System.Int32")
VEXRA_PROPERTY(GUIStyle, int32_t, fontStyle, "VexraEngine.FontStyle")
VEXRA_PROPERTY(GUIStyle, int32_t, alignment, "VexraEngine.TextAnchor")
VEXRA_PROPERTY(GUIStyle, bool, wordWrap, "System.Boolean")
VEXRA_PROPERTY(GUIStyle, bool, richText, "System.Boolean")
VEXRA_PROPERTY(GUIStyle, int32_t, clipping, "VexraEngine.TextClipping")
VEXRA_PROPERTY(GUIStyle, int32_t, imagePosition, "VexraEngine.ImagePosition")
VEXRA_PROPERTY(GUIStyle, float, fixedWidth, "System.Single")
VEXRA_PROPERTY(GUIStyle, float, fixedHeight, "System.Single")
VEXRA_PROPERTY(GUIStyle, bool, stretchWidth, "System.Boolean")
VEXRA_PROPERTY(GUIStyle, bool, stretchHeight, "System.Boolean")
VEXRA_GETTER(GUIStyle, float, lineHeight)
VEXRA_STATIC_METHOD(GUIStyle, void, SetDefaultFont, (VexraEngine::Font*), "(VexraEngine.Font)")
VEXRA_INTERNAL_CALL(GUIStyle, void, Internal_SetTextColor, (int32_t, ColorRGBAf), "(VexraEngine.GUIStyle,System.Int32,VexraEngine.Color&)")
VEXRA_METHOD(GUIStyle, int32_t, Internal_GetOffsetEdge, (int32_t, int32_t), "(System.Int32,System.Int32)")
VEXRA_METHOD(GUIStyle, void, Internal_SetOffset, (int32_t, int32_t, int32_t, int32_t, int32_t), "(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)")
VEXRA_INTERNAL_CALL(GUIStyle, Vector2f, Internal_CalcSize, (VexraEngine::GUIContent*), "(VexraEngine.GUIStyle,VexraEngine.GUIContent,VexraEngine.Vector2&)")
VEXRA_METHOD(GUIStyle, float, Internal_CalcHeight, (VexraEngine::GUIContent*, float), "(VexraEngine.GUIContent,System.Single)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
