// The native side of VexraEngine.AnimationCurve: each managed curve owns one float AnimationCurve
// in its first field (Init creates it with the default fields and then sets the given keys,
// Cleanup destroys it). Every other entry first checks that the curve is there (a null-reference
// exception "GetRef" when it is gone); a key index outside the keys raises index-out-of-range
// naming the call and leaves the curve unchanged. Managed keys and native keys share one layout.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/EngineClasses.h"

static_assert(sizeof(VexraEngine::Keyframe) == sizeof(Keyframe) && offsetof(VexraEngine::Keyframe, m_Value) == offsetof(Keyframe, value) &&
              offsetof(VexraEngine::Keyframe, m_InTangent) == offsetof(Keyframe, inSlope) &&
              offsetof(VexraEngine::Keyframe, m_OutTangent) == offsetof(Keyframe, outSlope));

namespace
{
void*& CurveField(ScriptingObject* self) { return static_cast<VexraEngine::AnimationCurve*>(self)->m_Ptr; }

AnimationCurve& Curve(ScriptingObject* self)
{
    if (self == nullptr || CurveField(self) == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<AnimationCurve*>(CurveField(self));
}

void SetKeysFrom(AnimationCurve& curve, ScriptingArrayPtr keys)
{
    const int32_t count = ScriptingArrayLengthOrZero(keys);
    const Keyframe* first =
        count > 0 ? static_cast<const Keyframe*>(ScriptingArray::ElementAddress(keys, 0, sizeof(Keyframe))) : nullptr;
    curve.SetKeys(first, static_cast<size_t>(count));
}
}  // namespace

void AnimationCurve_Init(ScriptingObject* self, ScriptingArrayPtr keys)
{
    void*& field = CurveField(Scripting::NullCheck(self));
    if (field != nullptr)
        VEXRA_DELETE(static_cast<AnimationCurve*>(field), MemLabel::Animation);
    AnimationCurve* curve = VEXRA_NEW(AnimationCurve, MemLabel::Animation)(MemLabel::Animation);
    field = curve;
    SetKeysFrom(*curve, keys);
}

void AnimationCurve_Cleanup(ScriptingObject* self)
{
    void*& field = CurveField(Scripting::NullCheck(self));
    if (field == nullptr)
        return;
    VEXRA_DELETE(static_cast<AnimationCurve*>(field), MemLabel::Animation);
    field = nullptr;
}

float AnimationCurve_Evaluate(ScriptingObject* self, float time) { return Curve(self).Evaluate(time); }

int32_t AnimationCurve_get_length(ScriptingObject* self) { return Curve(self).GetKeyCount(); }

void AnimationCurve_SetKeys(ScriptingObject* self, ScriptingArrayPtr keys) { SetKeysFrom(Curve(self), keys); }

void AnimationCurve_INTERNAL_CALL_GetKey_Internal(ScriptingObject* self, int32_t index, VexraEngine::Keyframe* out)
{
    const AnimationCurve& curve = Curve(self);
    if (index < 0 || index >= curve.GetKeyCount())
        Scripting::RaiseIndexOutOfRangeException("GetKey");
    std::memcpy(static_cast<void*>(out), &curve.GetKey(index), sizeof(Keyframe));
}

ScriptingArrayPtr AnimationCurve_GetKeys(ScriptingObject* self)
{
    const AnimationCurve& curve = Curve(self);
    const int32_t count = curve.GetKeyCount();
    ScriptingArrayPtr keys = cv::Array<VexraEngine::Keyframe>::New(count);
    if (count > 0)
        std::memcpy(ScriptingArray::ElementAddress(keys, 0, sizeof(Keyframe)), curve.GetKeys().data(),
                    sizeof(Keyframe) * static_cast<size_t>(count));
    return keys;
}

void AnimationCurve_SmoothTangents(ScriptingObject* self, int32_t index, float weight)
{
    AnimationCurve& curve = Curve(self);
    if (index < 0 || index >= curve.GetKeyCount())
        Scripting::RaiseIndexOutOfRangeException("SmoothTangents");
    curve.SmoothTangents(index, weight);
}
