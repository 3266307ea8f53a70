// The internal-call members of VexraEngine.Screen: the current resolution.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/ApplicationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Screen, int32_t, width)
VEXRA_STATIC_GETTER(Screen, int32_t, height)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
