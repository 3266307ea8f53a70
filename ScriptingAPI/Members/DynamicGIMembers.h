// The internal-call members of VexraEngine.DynamicGI: the realtime GI of the loaded scenes (a
// renderer's emissive colour as the realtime lightmaps and probes see it).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/DynamicGIBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_INTERNAL_CALL(DynamicGI, void, SetEmissive, (VexraEngine::Renderer*, ColorRGBAf), "(VexraEngine.Renderer,VexraEngine.Color&)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
