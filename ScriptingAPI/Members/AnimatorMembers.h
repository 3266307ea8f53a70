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
VEXRA_METHOD(Animator, void, INTERNAL_SetIKPosition, (int32_t, Vector3f), "(System.Int32,VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, Vector3f, INTERNAL_GetIKPosition, (int32_t), "(System.Int32,VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, void, SetIKPositionWeight, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_METHOD(Animator, void, INTERNAL_SetLookAtPosition, (Vector3f), "(VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, void, SetLookAtWeight, (float, float, float, float, float),
             "(System.Single,System.Single,System.Single,System.Single,System.Single)")
VEXRA_PROPERTY(Animator, bool, stabilizeFeet, "System.Boolean")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
