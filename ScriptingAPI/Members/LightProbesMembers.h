// The internal-call members of VexraEngine.LightProbes: the active scene's light probes read at a
// point (baked and realtime coefficients together).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/DynamicGIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(LightProbes, void, GetInterpolatedProbe, (Vector3f, VexraEngine::Renderer*, VexraEngine::Rendering::SphericalHarmonicsL2*), "(VexraEngine.Vector3&,VexraEngine.Renderer,VexraEngine.Rendering.SphericalHarmonicsL2&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
