// The internal-call members of VexraEngine.AnimationCurve: the native curve's creation and
// release, evaluation, and its keys.
// (row kinds: ScriptingAPI/MemberRows.h; native bodies: Bindings/AnimationCurveBindings.cpp)
#define VEXRA_ROWS_SCOPE VexraEngine
#define VEXRA_ROWS_NAMESPACE "VexraEngine."
VEXRA_METHOD(AnimationCurve, void, Init, (cv::Array<VexraEngine::Keyframe>*), "(VexraEngine.Keyframe[])")
VEXRA_METHOD(AnimationCurve, void, Cleanup, (), "()")
VEXRA_METHOD(AnimationCurve, float, Evaluate, (float), "(System.Single)")
VEXRA_GETTER(AnimationCurve, int32_t, length)
VEXRA_METHOD(AnimationCurve, void, SetKeys, (cv::Array<VexraEngine::Keyframe>*), "(VexraEngine.Keyframe[])")
VEXRA_INTERNAL_CALL(AnimationCurve, VexraEngine::Keyframe, GetKey_Internal, (int32_t), "(System.Int32,VexraEngine.Keyframe&)")
VEXRA_METHOD(AnimationCurve, cv::Array<VexraEngine::Keyframe>*, GetKeys, (), "()")
VEXRA_METHOD(AnimationCurve, void, SmoothTangents, (int32_t, float), "(System.Int32,System.Single)")
#undef VEXRA_ROWS_NAMESPACE
#undef VEXRA_ROWS_SCOPE
