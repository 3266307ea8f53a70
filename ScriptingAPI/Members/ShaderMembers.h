// The internal-call members of VexraEngine.Shader.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ShaderBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Shader, int32_t, PropertyToID, (cv::Str), "(System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
