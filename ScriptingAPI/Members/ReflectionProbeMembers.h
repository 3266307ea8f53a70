// The internal-call members of VexraEngine.ReflectionProbe: a render asked for by a script.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ReflectionProbeBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(ReflectionProbe, int32_t, RenderProbe, (VexraEngine::RenderTexture*), "(VexraEngine.RenderTexture)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
