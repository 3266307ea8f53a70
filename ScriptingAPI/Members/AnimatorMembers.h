// The internal-call members of VexraEngine.Animator.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Animator, int32_t, StringToHash, (cv::Str), "(System.String)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
