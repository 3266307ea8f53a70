// The managed curve's construction and finalizer: the native curve comes from Init and goes
// through Cleanup (the members that forward to internal calls come from the rows:
// EngineMembers.cpp).
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{
AnimationCurve* AnimationCurve::Create(cv::Array<Keyframe>* keys)
{
    AnimationCurve* curve = cv::New<AnimationCurve>();
    curve->Init(keys);
    return curve;
}

AnimationCurve* AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    const float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
    cv::Array<Keyframe>* keys = cv::Array<Keyframe>::New(2);
    (*keys)[0] = Keyframe(timeStart, valueStart, 0.0f, tangent);
    (*keys)[1] = Keyframe(timeEnd, valueEnd, tangent, 0.0f);
    return Create(keys);
}

AnimationCurve* AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
{
    cv::Array<Keyframe>* keys = cv::Array<Keyframe>::New(2);
    (*keys)[0] = Keyframe(timeStart, valueStart, 0.0f, 0.0f);
    (*keys)[1] = Keyframe(timeEnd, valueEnd, 0.0f, 0.0f);
    return Create(keys);
}

void AnimationCurve::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        Cleanup();
    }
    catch (System::Exception*)
    {
        ErrorString("AnimationCurve: its native curve could not be released (Cleanup is not registered).");
    }
}
}  // namespace VexraEngine
