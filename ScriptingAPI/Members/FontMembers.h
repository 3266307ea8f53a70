// The internal-call members of VexraEngine.Font: the font's material, the glyph queries and
// requests, and the font's names, size and kind.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/TextRenderingBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(Font, VexraEngine::Material*, material)
VEXRA_METHOD(Font, bool, HasCharacter, (char16_t), "(System.Char)")
VEXRA_GETTER(Font, cv::Array<System::String*>*, fontNames)
VEXRA_METHOD(Font, void, RequestCharactersInTexture, (cv::Str, int32_t, int32_t), "(System.String,System.Int32,VexraEngine.FontStyle)")
VEXRA_METHOD(Font, bool, GetCharacterInfo, (char16_t, VexraEngine::CharacterInfo*, int32_t, int32_t), "(System.Char,VexraEngine.CharacterInfo&,System.Int32,VexraEngine.FontStyle)")
VEXRA_GETTER(Font, bool, dynamic)
VEXRA_GETTER(Font, int32_t, fontSize)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
