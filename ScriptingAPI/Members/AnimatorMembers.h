// The internal-call members of VexraEngine.Animator.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
// The scope above is the C++ spelling of the namespace and this string the managed one, ending in
// a dot so that a class name can follow directly. Both are defined before the first row and
// undefined after the last, because a member file for another namespace gives them other values,
// and C++ does not allow a macro to be redefined differently while it is still defined.
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// A method row states its parameters twice, as C++ types and as the managed signature, and the two
// must change together: (cv::Str, float) pairs with "(System.String,System.Single)". Structs
// differ on purpose. INTERNAL_SetIKPosition takes a Vector3f by value where the managed side
// passes Vector3&, and INTERNAL_GetIKPosition returns the Vector3f that the managed side receives
// through its last reference parameter. The VEXRA_INTERNAL_CALL row also names the Animator first
// in its string, though the C++ list leaves it out.
VEXRA_STATIC_METHOD(Animator, int32_t, StringToHash, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, void, SetFloatString, (cv::Str, float), "(System.String,System.Single)")
VEXRA_METHOD(Animator, void, SetFloatID, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_METHOD(Animator, void, SetBoolString, (cv::Str, bool), "(System.String,System.Boolean)")
VEXRA_METHOD(Animator, void, SetBoolID, (int32_t, bool), "(System.Int32,System.Boolean)")
VEXRA_METHOD(Animator, bool, GetBoolString, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, bool, GetBoolID, (int32_t), "(System.Int32)")
VEXRA_METHOD(Animator, void, SetTriggerString, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, void, ResetTriggerString, (cv::Str), "(System.String)")
VEXRA_METHOD(Animator, void, SetLayerWeight, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_METHOD(Animator, VexraEngine::AnimatorStateInfo, GetCurrentAnimatorStateInfo, (int32_t), "(System.Int32)")
VEXRA_METHOD(Animator, cv::Array<VexraEngine::AnimatorClipInfo>*, GetCurrentAnimatorClipInfo, (int32_t), "(System.Int32)")
VEXRA_METHOD(Animator, bool, IsInTransition, (int32_t), "(System.Int32)")
VEXRA_PROPERTY(Animator, float, speed, "System.Single")
VEXRA_METHOD(Animator, void, CrossFade, (int32_t, float, int32_t, float), "(System.Int32,System.Single,System.Int32,System.Single)")
VEXRA_METHOD(Animator, void, Play, (int32_t, int32_t, float), "(System.Int32,System.Int32,System.Single)")
VEXRA_PROPERTY(Animator, VexraEngine::RuntimeAnimatorController*, runtimeAnimatorController,
               "VexraEngine.RuntimeAnimatorController")
VEXRA_GETTER(Animator, bool, hasBoundPlayables)
VEXRA_GETTER(Animator, bool, logWarnings)
VEXRA_METHOD(Animator, bool, CheckIfInIKPassInternal, (), "()")
VEXRA_METHOD(Animator, void, Update, (float), "(System.Single)")
VEXRA_STRUCT_GETTER(Animator, Vector3f, deltaPosition, "VexraEngine.Vector3")
VEXRA_METHOD(Animator, void, INTERNAL_SetIKPosition, (int32_t, Vector3f), "(System.Int32,VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, Vector3f, INTERNAL_GetIKPosition, (int32_t), "(System.Int32,VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, void, SetIKPositionWeight, (int32_t, float), "(System.Int32,System.Single)")
VEXRA_INTERNAL_CALL(Animator, void, SetLookAtPositionInternal, (Vector3f), "(VexraEngine.Animator,VexraEngine.Vector3&)")
VEXRA_METHOD(Animator, void, SetLookAtWeightInternal, (float, float, float, float, float),
             "(System.Single,System.Single,System.Single,System.Single,System.Single)")
VEXRA_PROPERTY(Animator, bool, stabilizeFeet, "System.Boolean")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
