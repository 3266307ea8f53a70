// The internal-call members of VexraEngine.TrailRenderer: emptying the recorded points.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/LineRendererBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(TrailRenderer, void, Clear, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
