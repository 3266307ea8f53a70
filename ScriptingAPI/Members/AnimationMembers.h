// The internal-call members of VexraEngine.Animation.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(Animation, bool, PlayDefaultAnimation, (int32_t), "(VexraEngine.PlayMode)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
