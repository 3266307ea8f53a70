// The internal-call members of VexraEngine.Experimental.Director.AnimationClipPlayable: its clip, speed and two flags.
// Each takes the playable's handle by reference.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/PlayableBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine::Experimental::Director
// Read when a row below expands, so it must stay defined until the last row. Adjacent string
// literals join it to the class and member, which is why it ends in a dot: the GetSpeed row
// registers a name starting
// "VexraEngine.Experimental.Director.AnimationClipPlayable::INTERNAL_CALL_GetSpeed(".
#define VEXRA_ROWS_NAMESPACE "VexraEngine.Experimental.Director."
// A handle written PlayableHandle* in the C++ types is spelled PlayableHandle& in the registered
// name; edit both together. The clip comes back as the direct result, so no trailing out-parameter
// is listed. The bool flags further down are System.Boolean in the name but cross to the native
// body as int32_t.
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, VexraEngine::AnimationClip*, GetAnimationClip, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, float, GetSpeed, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, void, SetSpeed, (VexraEngine::Experimental::Director::PlayableHandle*, float), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Single)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, bool, GetApplyFootIK, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, void, SetApplyFootIK, (VexraEngine::Experimental::Director::PlayableHandle*, bool), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Boolean)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, bool, GetRemoveStartOffset, (VexraEngine::Experimental::Director::PlayableHandle*), "(VexraEngine.Experimental.Director.PlayableHandle&)")
VEXRA_STATIC_INTERNAL_CALL(AnimationClipPlayable, void, SetRemoveStartOffset, (VexraEngine::Experimental::Director::PlayableHandle*, bool), "(VexraEngine.Experimental.Director.PlayableHandle&,System.Boolean)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
