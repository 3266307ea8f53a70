// The internal-call members of VexraEngine.Input (the touch part).
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/InputBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_GETTER(Input, int32_t, touchCount)
VEXRA_STATIC_GETTER(Input, bool, touchSupported)
VEXRA_STATIC_GETTER(Input, bool, mousePresent)
VEXRA_STATIC_METHOD(Input, VexraEngine::Touch, GetTouch, (int32_t), "(System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
