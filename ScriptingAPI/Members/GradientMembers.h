// The internal-call members of VexraEngine.Gradient: the native gradient's creation and release.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GradientRectOffsetBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Gradient, void, Init, (), "()")
VEXRA_METHOD(Gradient, void, Cleanup, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
