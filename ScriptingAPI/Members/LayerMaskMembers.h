// The internal-call members of VexraEngine.LayerMask.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/GameObjectBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(LayerMask, int32_t, NameToLayer, (cv::Str), "(System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
