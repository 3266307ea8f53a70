// The internal-call members of VexraEngine.Animator.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(Animator, int32_t, StringToHash, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, void, SetFloatString, (cv::Str, float), "(System.String,System.Single)")
VEXRA_METHOD(Animator, void, SetBoolString, (cv::Str, bool), "(System.String,System.Boolean)")
VEXRA_METHOD(Animator, void, SetTriggerString, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, void, SetLayerWeight, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_STRUCT_GETTER(Animator, Vector3f, deltaPosition, "VexraEngine.Vector3")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
