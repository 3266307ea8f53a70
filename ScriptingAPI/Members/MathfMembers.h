// The internal-call members of VexraEngine.Mathf.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ShaderBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Mathf, float, GammaToLinearSpace, (float), "(System.Single)")
VEXRA_STATIC_METHOD(Mathf, float, PerlinNoise, (float, float), "(System.Single,System.Single)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
