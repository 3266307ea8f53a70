// The internal-call members of VexraEngine.AnimationState.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Expands to two rows, registered as get_time() and set_time(System.Single); the managed type
// string is used by the setter alone. A plain getter row therefore needs no type string.
VEXRA_PROPERTY(AnimationState, float, time, "System.Single")
VEXRA_GETTER(AnimationState, cv::Str, name)
VEXRA_PROPERTY(AnimationState, float, speed, "System.Single")
VEXRA_GETTER(AnimationState, float, length)
VEXRA_GETTER(AnimationState, float, weight)
VEXRA_SETTER(AnimationState, int32_t, layer, "System.Int32")
VEXRA_GETTER(AnimationState, VexraEngine::AnimationClip*, clip)
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
