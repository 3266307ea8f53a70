// The internal-call members of VexraEngine.TextMesh: its text, its font and its colour (passed by
// reference to the native side).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TextRenderingBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_SETTER(TextMesh, cv::Str, text, "System.String")
VEXRA_GETTER(TextMesh, VexraEngine::Font*, font)
VEXRA_ROW(0, TextMesh, void, set_color, TextMesh_INTERNAL_set_color,
          VEXRA_ROWS_NAMESPACE "TextMesh::INTERNAL_set_color(VexraEngine.Color&)", (ColorRGBAf))
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
