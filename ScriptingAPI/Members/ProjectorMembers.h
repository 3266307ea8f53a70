// The internal-call members of VexraEngine.Projector: the projected material.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/RendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_PROPERTY(Projector, VexraEngine::Material*, material, "VexraEngine.Material")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
