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
