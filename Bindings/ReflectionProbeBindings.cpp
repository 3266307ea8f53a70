// The native side of VexraEngine.ReflectionProbe: RenderProbe unwraps `this` (System.NullReferenceException
// with an empty message for a null or destroyed probe) and asks the probe for a render now with its
// own time slicing, into the given texture by instance id (0, the probe's own, for null or
// destroyed), without forcing; the answer is the probe's render id (the frame it was scheduled for).
#include "Bindings/BindingsCalls.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Textures/RenderTexture.h"

int32_t ReflectionProbe_RenderProbe(ScriptingObject* self, ScriptingObject* target)
{
    ReflectionProbe& probe = *ScriptingObjectToNative<ReflectionProbe>(&self);
    const RenderTexture* texture = NativeOrNull<RenderTexture>(target);
    return probe.RenderProbe(probe.GetTimeSlicingMode(), texture != nullptr ? texture->GetInstanceID() : 0, false);
}
