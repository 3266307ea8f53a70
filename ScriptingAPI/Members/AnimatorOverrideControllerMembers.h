// The internal-call members of VexraEngine.AnimatorOverrideController: made by its constructor over
// a controller, its base set, its clips read and replaced by name or by the clip they override.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_STATIC_METHOD(AnimatorOverrideController, void, Internal_CreateAnimatorOverrideController,
                    (VexraEngine::AnimatorOverrideController*, VexraEngine::RuntimeAnimatorController*),
                    "(VexraEngine.AnimatorOverrideController,VexraEngine.RuntimeAnimatorController)")
VEXRA_SETTER(AnimatorOverrideController, VexraEngine::RuntimeAnimatorController*, runtimeAnimatorController,
             "VexraEngine.RuntimeAnimatorController")
VEXRA_METHOD(AnimatorOverrideController, VexraEngine::AnimationClip*, Internal_GetClipByName, (cv::Str, bool),
             "(System.String,System.Boolean)")
VEXRA_METHOD(AnimatorOverrideController, void, Internal_SetClipByName, (cv::Str, VexraEngine::AnimationClip*),
             "(System.String,VexraEngine.AnimationClip)")
VEXRA_METHOD(AnimatorOverrideController, void, Internal_SetClip,
             (VexraEngine::AnimationClip*, VexraEngine::AnimationClip*, bool),
             "(VexraEngine.AnimationClip,VexraEngine.AnimationClip,System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
