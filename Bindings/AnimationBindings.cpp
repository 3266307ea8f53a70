// The native side of VexraEngine.Animation, VexraEngine.AnimationState and VexraEngine.Animator:
// the legacy animation's play, cross-fade, queued play, stop and sample, its states by name with
// their time and name, the managed AnimationEvent handed to event handlers that take one, and the
// animator's parameter-name hash (the CRC-32 of the name's UTF-8 bytes up to the first zero byte,
// as a signed integer; 0 for a null name), its parameters and layer weights set by name and index
// and its last root motion, and the playable handle's validity
// (Runtime/Animation/PlayableHandle.h).
//
// A state's managed object is made on first request and kept by the state: its m_Ptr is the state,
// the state holds it through a strong handle (its managed reference), and the state's destruction
// clears m_Ptr and lets the handle go, so a script holding it gets "GetRef" instead of a freed state.
#include <cstring>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/PlayableHandle.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
void ReleaseStateWrapper(void* reference)
{
    ScriptingGCHandle* handle = static_cast<ScriptingGCHandle*>(reference);
    if (ScriptingObject* wrapper = ScriptingGCHandle::Resolve(*handle))
        static_cast<VexraEngine::TrackedReference*>(wrapper)->m_Ptr = nullptr;
    ScriptingGCHandle::Release(*handle);
    VEXRA_DELETE(handle, MemLabel::Animation);
}

ScriptingObject* StateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    auto* handle = static_cast<ScriptingGCHandle*>(state->GetManagedReference());
    if (handle != nullptr)
        if (ScriptingObject* existing = ScriptingGCHandle::Resolve(*handle))
            return existing;
    ScriptingObject* wrapper = Scripting::NewObjectNoException(VexraEngine::AnimationState::StaticClass());
    if (wrapper == nullptr)
        return nullptr;
    if (handle == nullptr)
    {
        handle = VEXRA_NEW(ScriptingGCHandle, MemLabel::Animation)();
        state->SetManagedReference(handle);
    }
    ScriptingGCHandle::AcquireStrong(*handle, wrapper);
    static_cast<VexraEngine::TrackedReference*>(wrapper)->m_Ptr = state;
    return wrapper;
}

AnimationState& StateOf(ScriptingObject* self)
{
    void* state = self != nullptr ? static_cast<VexraEngine::TrackedReference*>(self)->m_Ptr : nullptr;
    if (state == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<AnimationState*>(state);
}

Animation& ThisAnimation(ScriptingObject* self) { return *ScriptingObjectToNative<Animation>(&self); }

// The event as the handler gets it, filled in the order of its fields; the firing state's wrapper
// when a legacy state fired it.
System::Object* NewManagedAnimationEvent(const AnimationEvent& event, AnimationState* state)
{
    auto* managed = cv::New<VexraEngine::AnimationEvent>();
    managed->m_Time = event.time;
    managed->m_FunctionName = cv::Str(Scripting::NewStringWithLength(event.functionName.c_str(), event.functionName.size()));
    managed->m_StringParameter = cv::Str(Scripting::NewStringWithLength(event.data.c_str(), event.data.size()));
    managed->m_ObjectReferenceParameter = static_cast<VexraEngine::Object*>(
        Scripting::WrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
    managed->m_FloatParameter = event.floatParameter;
    managed->m_IntParameter = event.intParameter;
    managed->m_MessageOptions = event.messageOptions;
    managed->m_Source = state != nullptr ? 1 : 0;
    managed->m_StateSender = static_cast<VexraEngine::AnimationState*>(StateWrapper(state));
    return managed;
}
}  // namespace

void InstallAnimationScriptingHooks()
{
    AnimationState::SetManagedReferenceReleaser(&ReleaseStateWrapper);
    SetManagedAnimationEventFactory(&NewManagedAnimationEvent);
}

void Animation_INTERNAL_CALL_Stop(ScriptingObject* self) { ThisAnimation(self).Stop(); }
void Animation_INTERNAL_CALL_Sample(ScriptingObject* self) { ThisAnimation(self).Sample(); }

ScriptingObject* Animation_GetState(ScriptingObject* self, ScriptingStringPtr name)
{
    Animation& animation = ThisAnimation(self);
    return StateWrapper(animation.GetState(Scripting::StringToCoreString(name).c_str()));
}

int32_t Animation_PlayDefaultAnimation(ScriptingObject* self, int32_t playMode)
{
    return ThisAnimation(self).PlayDefaultAnimation(playMode) ? 1 : 0;
}

int32_t Animation_Play(ScriptingObject* self, ScriptingStringPtr name, int32_t playMode)
{
    Animation& animation = ThisAnimation(self);
    return animation.Play(Scripting::StringToCoreString(name).c_str(), playMode) ? 1 : 0;
}

void Animation_CrossFade(ScriptingObject* self, ScriptingStringPtr name, float fadeLength, int32_t playMode)
{
    Animation& animation = ThisAnimation(self);
    animation.CrossFade(Scripting::StringToCoreString(name).c_str(), fadeLength, playMode);
}

ScriptingObject* Animation_PlayQueued(ScriptingObject* self, ScriptingStringPtr name, int32_t queueMode, int32_t playMode)
{
    Animation& animation = ThisAnimation(self);
    return StateWrapper(animation.PlayQueued(Scripting::StringToCoreString(name).c_str(), queueMode, playMode, 0.0f));
}

float AnimationState_get_time(ScriptingObject* self) { return static_cast<float>(StateOf(self).GetTime()); }
void AnimationState_set_time(ScriptingObject* self, float time) { StateOf(self).SetTime(time); }

ScriptingStringPtr AnimationState_get_name(ScriptingObject* self)
{
    const core::string& name = StateOf(self).GetName();
    return Scripting::NewStringWithLength(name.c_str(), name.size());
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const core::string text = Scripting::StringToCoreString(name);
    return static_cast<int32_t>(CRC32::Compute(text.c_str(), std::strlen(text.c_str())));
}

static Animator& ThisAnimator(ScriptingObject* self) { return *ScriptingObjectToNative<Animator>(&self); }

void Animator_SetFloatString(ScriptingObject* self, ScriptingStringPtr name, float value)
{
    ThisAnimator(self).SetFloatByName(Scripting::StringToCoreString(name).c_str(), value);
}

void Animator_SetBoolString(ScriptingObject* self, ScriptingStringPtr name, int32_t value)
{
    ThisAnimator(self).SetBoolByName(Scripting::StringToCoreString(name).c_str(), value != 0);
}

void Animator_SetTriggerString(ScriptingObject* self, ScriptingStringPtr name)
{
    ThisAnimator(self).SetTriggerByName(Scripting::StringToCoreString(name).c_str());
}

void Animator_SetLayerWeight(ScriptingObject* self, int32_t layer, float weight) { ThisAnimator(self).SetLayerWeight(layer, weight); }

void Animator_INTERNAL_get_deltaPosition(ScriptingObject* self, Vector3f* value) { *value = ThisAnimator(self).GetDeltaPosition(); }

void Animator_INTERNAL_SetIKPosition(ScriptingObject* self, int32_t goal, const Vector3f* position)
{
    ThisAnimator(self).SetIKPosition(goal, *position);
}
void Animator_INTERNAL_GetIKPosition(ScriptingObject* self, int32_t goal, Vector3f* position)
{
    *position = ThisAnimator(self).GetIKPosition(goal);
}
void Animator_SetIKPositionWeight(ScriptingObject* self, int32_t goal, float weight) { ThisAnimator(self).SetIKPositionWeight(goal, weight); }
void Animator_INTERNAL_SetLookAtPosition(ScriptingObject* self, const Vector3f* position)
{
    ThisAnimator(self).SetLookAtPosition(*position);
}
void Animator_SetLookAtWeight(ScriptingObject* self, float weight, float body, float head, float eyes, float clamp)
{
    ThisAnimator(self).SetLookAtWeight(weight, body, head, eyes, clamp);
}
int32_t Animator_get_stabilizeFeet(ScriptingObject* self) { return ThisAnimator(self).GetStabilizeFeet() ? 1 : 0; }
void Animator_set_stabilizeFeet(ScriptingObject* self, int32_t on) { ThisAnimator(self).SetStabilizeFeet(on != 0); }

// The managed handle has the native one's layout: the node's pointer, then the version.
static_assert(sizeof(VexraEngine::Experimental::Director::PlayableHandle) == sizeof(HandleOfPlayable));
static_assert(offsetof(VexraEngine::Experimental::Director::PlayableHandle, m_Version) == offsetof(HandleOfPlayable, m_Version));
int32_t PlayableHandle_INTERNAL_CALL_IsValidInternal(VexraEngine::Experimental::Director::PlayableHandle* handle)
{
    return handle != nullptr && reinterpret_cast<const HandleOfPlayable*>(handle)->IsValid() ? 1 : 0;
}
