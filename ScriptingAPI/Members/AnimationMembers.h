// The internal-call members of VexraEngine.Animation.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
// Stop and Sample have empty C++ parameter lists, yet their registered names spell out the
// Animation, which is the `this` an instance row passes first; the VEXRA_METHOD rows leave it out
// of theirs. PlayMode and QueueMode arguments are int32_t here and keep their enum names only in
// the signature. The isPlaying getter registers as get_isPlaying(), so it doesn't clash with
// IsPlaying(System.String).
VEXRA_INTERNAL_CALL(Animation, void, Stop, (), "(VexraEngine.Animation)")
VEXRA_INTERNAL_CALL(Animation, void, Sample, (), "(VexraEngine.Animation)")
VEXRA_METHOD(Animation, VexraEngine::AnimationState*, GetState, (cv::Str), "(System.String)")
VEXRA_METHOD(Animation, bool, PlayDefaultAnimation, (int32_t), "(VexraEngine.PlayMode)")
VEXRA_METHOD(Animation, bool, Play, (cv::Str, int32_t), "(System.String,VexraEngine.PlayMode)")
VEXRA_METHOD(Animation, void, CrossFade, (cv::Str, float, int32_t), "(System.String,System.Single,VexraEngine.PlayMode)")
VEXRA_METHOD(Animation, VexraEngine::AnimationState*, PlayQueued, (cv::Str, int32_t, int32_t),
             "(System.String,VexraEngine.QueueMode,VexraEngine.PlayMode)")
VEXRA_GETTER(Animation, bool, isPlaying)
VEXRA_METHOD(Animation, bool, IsPlaying, (cv::Str), "(System.String)")
VEXRA_METHOD(Animation, VexraEngine::AnimationState*, GetStateAtIndex, (int32_t), "(System.Int32)")
VEXRA_METHOD(Animation, int32_t, GetStateCount, (), "()")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
