// The internal-call members of VexraEngine.Experimental.Director.AnimatorControllerPlayable: its controller, layers, states, clips and parameters
// (StringToHash: the parameter and state hash of a name, as the animator's).
// Each takes the playable's handle by reference.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PlayableBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Experimental::Director
// Must keep its trailing dot and stay defined through the last row, because each row pastes it in
// when it expands. With the class name and "::" added, a VEXRA_STATIC_INTERNAL_CALL row then gets
// the prefix INTERNAL_CALL_ before its member name, both in the registered string and in the
// native body's name. StringToHash is the one VEXRA_STATIC_METHOD row: it has no such prefix and
// takes no handle, so it registers as
// "VexraEngine.Experimental.Director.AnimatorControllerPlayable::StringToHash(System.String)" and
// its body is AnimatorControllerPlayable_StringToHash.
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Experimental.Director."
// The String and ID rows are separate members rather than overloads, so each has its own native
// body: SetFloatString takes a cv::Str, SetFloatID an int32_t. Parameter order has to match
// between the C++ list and the signature text, since nothing here derives one from the other.
// SetFloatID has three C++ types, so the count picks VEXRA_ROW_NAMED_3 and declares p1 to p3.
// GetAnimatorClipInfoInternal has five, the playable itself coming before the handle, and its
// signature is two literals that the compiler joins into one.
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, VexraEngine::RuntimeAnimatorController*, GetAnimatorControllerInternal, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetLayerCountInternal, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, cv::Str, GetLayerNameInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetLayerIndexInternal, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, float, GetLayerWeightInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetLayerWeightInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, VexraEngine::AnimatorStateInfo, GetCurrentAnimatorStateInfoInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, VexraEngine::AnimatorStateInfo, GetNextAnimatorStateInfoInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, VexraEngine::AnimatorTransitionInfo, GetAnimatorTransitionInfoInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, cv::Array<VexraEngine::AnimatorClipInfo>*, GetCurrentAnimatorClipInfoInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetAnimatorClipInfoCountInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, bool), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, cv::Array<VexraEngine::AnimatorClipInfo>*, GetNextAnimatorClipInfoInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, GetAnimatorClipInfoInternal,
                           (VexraEngine::Experimental::Director::AnimatorControllerPlayable*, VexraEngine::Experimental::Director::PlayableHandle*,
                            int32_t, bool, System::Object*),
                           "(VexraEngine.Experimental.Director.AnimatorControllerPlayable&,VexraEngine.Experimental.Director.PlayableHandle&,"
                           "System.Int32,System.Boolean,System.Object)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, cv::Str, ResolveHashInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, IsInTransitionInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetParameterCountInternal, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, cv::Array<VexraEngine::AnimatorControllerParameter*>*, GetParametersArrayInternal, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_METHOD(AnimatorControllerPlayable, int32_t, StringToHash, (cv::Str), "(System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, CrossFadeInFixedTimeInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, float, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, CrossFadeInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, float, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, PlayInFixedTimeInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, PlayInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, HasStateInternal, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetFloatString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetFloatID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, float, GetFloatString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, float, GetFloatID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetBoolString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str, bool), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetBoolID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, bool), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, GetBoolString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, GetBoolID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetIntegerString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetIntegerID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetIntegerString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, int32_t, GetIntegerID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetTriggerString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, SetTriggerID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, ResetTriggerString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, void, ResetTriggerID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, IsParameterControlledByCurveString, (VexraEngine::Experimental::Director::PlayableHandle*, cv::Str), "(VexraEngine.Experimental.Director.PlayableHandle&,System.String)")
VEXRA_STATIC_INTERNAL_CALL(AnimatorControllerPlayable, bool, IsParameterControlledByCurveID, (VexraEngine::Experimental::Director::PlayableHandle*, int32_t), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Int32)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
