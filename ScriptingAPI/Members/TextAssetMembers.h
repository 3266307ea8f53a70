// The internal-call members of VexraEngine.TextAsset: its text and its bytes.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ResourcesBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_GETTER(TextAsset, cv::Str, text)
VEXRA_GETTER(TextAsset, cv::Array<uint8_t>*, bytes)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
