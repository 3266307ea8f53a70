// The internal-call members of VexraEngine.TextGenerator: the native generator's creation and
// release, one layout, and its results.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TextRenderingBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// The two lists of Populate_Internal_cpp have 23 entries each and must stay aligned position by
// position. Enums are int32_t in C++: the eighth entry is FontStyle in the text and the sixteenth
// is TextAnchor. The colour is a value in C++ but a reference in the text, and the last entry is a
// pointer for System.UInt32&. The Get...Internal rows take a plain System::Object, so the
// signature does not tell which collection they expect.
VEXRA_METHOD(TextGenerator, void, Init, (), "()")
VEXRA_METHOD(TextGenerator, void, Dispose_cpp, (), "()")
VEXRA_STATIC_INTERNAL_CALL(TextGenerator, bool, Populate_Internal_cpp, (VexraEngine::TextGenerator*, cv::Str, VexraEngine::Font*, ColorRGBAf, int32_t, float, float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float, float, float, float, bool, bool, uint32_t*), "(VexraEngine.TextGenerator,System.String,VexraEngine.Font,VexraEngine.Color&,System.Int32,System.Single,System.Single,VexraEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,VexraEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)")
VEXRA_STRUCT_GETTER(TextGenerator, Rectf, rectExtents, "VexraEngine.Rect")
VEXRA_METHOD(TextGenerator, void, GetVerticesInternal, (System::Object*), "(System.Object)")
VEXRA_GETTER(TextGenerator, int32_t, characterCount)
VEXRA_METHOD(TextGenerator, void, GetCharactersInternal, (System::Object*), "(System.Object)")
VEXRA_GETTER(TextGenerator, int32_t, lineCount)
VEXRA_METHOD(TextGenerator, void, GetLinesInternal, (System::Object*), "(System.Object)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
