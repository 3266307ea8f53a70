// The native side of VexraEngine.Animation, VexraEngine.AnimationState, VexraEngine.Animator and
// VexraEngine.AnimatorOverrideController: the legacy animation's play, cross-fade, queued play,
// stop and sample, its states by name and by index (the list built first when stale; an index out
// of range raises VexraException "Animation State out of bounds!") with their time, speed, length,
// weight, layer, clip and name, the managed AnimationEvent handed to event handlers that take one;
// the animator's parameter-name hash (the CRC-32 of the name's UTF-8 bytes up to the first zero
// byte, as a signed integer; 0 for a null name), its parameters by name and by hash (a failing
// code reported by name, or as "Hash %d"), layer weights, state and clip records, Play and
// CrossFade (the animator's GotoState; Play with no transition), controller, IK and look-at calls
// and its last root motion; the override controller made from script and its clips; and the
// playable handle's validity (Runtime/Animation/PlayableHandle.h).
//
// A state's managed object is made on first request and kept by the state: its m_Ptr is the state,
// the state holds it through a strong handle (its managed reference), and the state's destruction
// clears m_Ptr and lets the handle go, so a script holding it gets "GetRef" instead of a freed state.
#include <cstring>

#include "Bindings/AnimatorStateConversion.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/PlayableHandle.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/LegacyAnimation/AnimationEvents.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
// The counterpart of StateWrapper, run through the hook when a state lets its managed reference
// go. The void pointer must be the ScriptingGCHandle that StateWrapper allocated, because it is
// cast back without a check and then freed.
void ReleaseStateWrapper(void* reference)
{
    ScriptingGCHandle* handle = static_cast<ScriptingGCHandle*>(reference);
    // The wrapper has to be resolved while the handle is still held; after the release there would
    // be no way to reach it, and its m_Ptr would go on pointing at the dead state. A handle that
    // resolves to nothing just skips this step.
    if (ScriptingObject* wrapper = ScriptingGCHandle::Resolve(*handle))
        static_cast<VexraEngine::TrackedReference*>(wrapper)->m_Ptr = nullptr;
    ScriptingGCHandle::Release(*handle);
    // The label matches the one used for the allocation in StateWrapper; the two must stay the
    // same.
    VEXRA_DELETE(handle, MemLabel::Animation);
}

// Gives the same managed object for the same state on each request, so scripts can compare states
// by reference. A null state gives null, which lets callers pass a lookup's result straight in.
ScriptingObject* StateWrapper(AnimationState* state)
{
    if (state == nullptr)
        return nullptr;
    auto* handle = static_cast<ScriptingGCHandle*>(state->GetManagedReference());
    // A handle whose object no longer resolves falls through: a new wrapper is made below and the
    // existing handle is reused for it.
    if (handle != nullptr)
        if (ScriptingObject* existing = ScriptingGCHandle::Resolve(*handle))
            return existing;
    ScriptingObject* wrapper = Scripting::NewObjectNoException(VexraEngine::AnimationState::StaticClass());
    // Nothing has been stored on the state yet, so a failed creation leaves it as it was and a
    // later request can try again.
    if (wrapper == nullptr)
        return nullptr;
    // The handle lives on the native heap and the state keeps its address as an untyped pointer.
    // It is allocated once per state and freed by ReleaseStateWrapper.
    if (handle == nullptr)
    {
        handle = VEXRA_NEW(ScriptingGCHandle, MemLabel::Animation)();
        state->SetManagedReference(handle);
    }
    // The strong hold keeps the wrapper from being collected while the state lives, even when no
    // script refers to it. The pointer set next is a plain one and does not keep the state alive
    // in return.
    ScriptingGCHandle::AcquireStrong(*handle, wrapper);
    static_cast<VexraEngine::TrackedReference*>(wrapper)->m_Ptr = state;
    return wrapper;
}

// Turns a script's AnimationState into the native state for the accessors below. A null self and a
// wrapper whose state was destroyed are treated alike, and the final dereference relies on the
// raise not returning.
AnimationState& StateOf(ScriptingObject* self)
{
    void* state = self != nullptr ? static_cast<VexraEngine::TrackedReference*>(self)->m_Ptr : nullptr;
    if (state == nullptr)
        Scripting::RaiseNullReferenceException("GetRef");
    return *static_cast<AnimationState*>(state);
}

// The lookup helper takes the address of a reference, so it is given the address of the local
// parameter. The result refers to the native component, not to that parameter, and stays good
// after this returns.
Animation& ThisAnimation(ScriptingObject* self) { return *ScriptingObjectToNative<Animation>(&self); }

// The event as the handler gets it, filled in the order of its fields; the firing state's wrapper
// when a legacy state fired it.
System::Object* NewManagedAnimationEvent(const AnimationEvent& event, AnimationState* state)
{
    auto* managed = cv::New<VexraEngine::AnimationEvent>();
    managed->m_Time = event.time;
    // The size is passed along with the characters, so the length does not depend on a search for
    // a zero byte.
    managed->m_FunctionName = cv::Str(Scripting::NewStringWithLength(event.functionName.c_str(), event.functionName.size()));
    managed->m_StringParameter = cv::Str(Scripting::NewStringWithLength(event.data.c_str(), event.data.size()));
    // The event stores an object reference, and its instance id is turned into a managed object
    // only now, when the event is delivered. The cast does not check the wrapper's type.
    managed->m_ObjectReferenceParameter = static_cast<VexraEngine::Object*>(
        Scripting::WrapperForInstanceID(event.objectReferenceParameter.GetInstanceID()));
    managed->m_FloatParameter = event.floatParameter;
    managed->m_IntParameter = event.intParameter;
    managed->m_MessageOptions = event.messageOptions;
    // 1 marks an event from a legacy state and 0 one without a state. It follows the native
    // pointer, so it is 1 even if the wrapper below could not be made.
    managed->m_Source = state != nullptr ? 1 : 0;
    managed->m_StateSender = static_cast<VexraEngine::AnimationState*>(StateWrapper(state));
    return managed;
}
}  // namespace

// Connects the runtime to the two functions above. The releaser belongs with StateWrapper, since
// only these two know that the untyped reference on a state is a ScriptingGCHandle, so it must be
// in place before a state with a wrapper is destroyed.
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
    // The converted name is a temporary that lives to the end of this statement, long enough for
    // the call but no longer. A null state from the lookup reaches the script as null, not as an
    // exception.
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

// Unlike Play, this has no result, so a script is not told whether the fade began.
void Animation_CrossFade(ScriptingObject* self, ScriptingStringPtr name, float fadeLength, int32_t playMode)
{
    Animation& animation = ThisAnimation(self);
    animation.CrossFade(Scripting::StringToCoreString(name).c_str(), fadeLength, playMode);
}

ScriptingObject* Animation_PlayQueued(ScriptingObject* self, ScriptingStringPtr name, int32_t queueMode, int32_t playMode)
{
    Animation& animation = ThisAnimation(self);
    // Scripts supply the name and the two modes; the last argument is fixed at 0. The returned
    // state is wrapped like any other, so a null one gives the script null.
    return StateWrapper(animation.PlayQueued(Scripting::StringToCoreString(name).c_str(), queueMode, playMode, 0.0f));
}

int32_t Animation_get_isPlaying(ScriptingObject* self) { return ThisAnimation(self).IsPlayingAny() ? 1 : 0; }

int32_t Animation_IsPlaying(ScriptingObject* self, ScriptingStringPtr name)
{
    Animation& animation = ThisAnimation(self);
    return animation.IsPlaying(Scripting::StringToCoreString(name).c_str()) ? 1 : 0;
}

ScriptingObject* Animation_GetStateAtIndex(ScriptingObject* self, int32_t index)
{
    Animation& animation = ThisAnimation(self);
    // The rebuild must come before the list is read, because a stale list could have another
    // length or hold other states.
    animation.EnsureStatesBuilt();
    const std::vector<AnimationState*, stl_allocator<AnimationState*>>& states = animation.GetStates();
    // With three states, 0 to 2 pass, while 3 and -1 raise. The sign is tested before the cast,
    // since -1 as a size_t would be a huge number. The indexing below relies on the raise not
    // returning.
    if (index < 0 || static_cast<size_t>(index) >= states.size())
        Scripting::RaiseVexraException("Animation State out of bounds!");
    return StateWrapper(states[static_cast<size_t>(index)]);
}

int32_t Animation_GetStateCount(ScriptingObject* self)
{
    Animation& animation = ThisAnimation(self);
    // The same rebuild as in GetStateAtIndex, so a script looping from 0 to this count uses bounds
    // that fit the list it will index.
    animation.EnsureStatesBuilt();
    return static_cast<int32_t>(animation.GetStateCount());
}

float AnimationState_get_time(ScriptingObject* self) { return static_cast<float>(StateOf(self).GetTime()); }
void AnimationState_set_time(ScriptingObject* self, float time) { StateOf(self).SetTime(time); }

float AnimationState_get_speed(ScriptingObject* self) { return StateOf(self).GetSpeed(); }
void AnimationState_set_speed(ScriptingObject* self, float speed) { StateOf(self).SetSpeed(speed); }
float AnimationState_get_length(ScriptingObject* self) { return StateOf(self).GetLength(); }
float AnimationState_get_weight(ScriptingObject* self) { return StateOf(self).GetWeight(); }
void AnimationState_set_layer(ScriptingObject* self, int32_t layer) { StateOf(self).SetLayer(layer); }
ScriptingObject* AnimationState_get_clip(ScriptingObject* self)
{
    return Scripting::WrapperForObject(StateOf(self).GetClip());
}

ScriptingStringPtr AnimationState_get_name(ScriptingObject* self)
{
    // A reference into the state itself, used only until the managed string is made on the next
    // line.
    const core::string& name = StateOf(self).GetName();
    return Scripting::NewStringWithLength(name.c_str(), name.size());
}

int32_t Animator_StringToHash(ScriptingStringPtr name)
{
    if (name == nullptr)
        return 0;
    const core::string text = Scripting::StringToCoreString(name);
    // The length comes from strlen and not from the string's own size, so a name holding a, b, a
    // zero byte and c hashes as ab. The cast keeps the bits: a checksum of 0xFFFFFFFF is returned
    // as -1.
    return static_cast<int32_t>(CRC32::Compute(text.c_str(), std::strlen(text.c_str())));
}

static Animator& ThisAnimator(ScriptingObject* self) { return *ScriptingObjectToNative<Animator>(&self); }

// The controller playable the animator's own queries read (its own output's); null while the
// animator has no controller or cannot be initialized.
static AnimatorControllerPlayable* QueriedControllerPlayable(Animator& animator)
{
    // The initialization test comes first, so the playable is not asked for on an animator that is
    // not ready. Callers must still test the result for null.
    if (!animator.IsInitialized())
        return nullptr;
    return animator.GetControllerPlayable();
}

// The unsigned ids keep their bits when cast to signed, so a script can compare them directly with
// Animator_StringToHash: an id of 0x80000000 reads as -2147483648 on both sides. All nine fields
// are assigned, so nothing in the returned record is left unset.
VexraEngine::AnimatorStateInfo ToManagedStateInfo(const AnimatorStateInfo& info)
{
    VexraEngine::AnimatorStateInfo out;
    out.m_ShortNameHash = static_cast<int32_t>(info.nameID);
    out.m_PathHash = static_cast<int32_t>(info.pathID);
    out.m_FullPathHash = static_cast<int32_t>(info.fullPathID);
    out.m_NormalizedTime = info.normalizedTime;
    out.m_Length = info.length;
    out.m_Speed = info.speed;
    out.m_SpeedMultiplier = info.speedMultiplier;
    out.m_TagHash = static_cast<int32_t>(info.tagID);
    out.m_Loop = info.loop ? 1 : 0;
    return out;
}

// A new managed array of the clips' (instance id, weight) pairs.
static ScriptingArrayPtr ManagedClipInfos(const std::vector<AnimatorClipInfo>& clips)
{
    // Sized before filling, one element per clip; an empty list gives an array of length 0, not
    // null, so scripts can loop over it without a check.
    auto* array = cv::Array<VexraEngine::AnimatorClipInfo>::New(static_cast<int32_t>(clips.size()));
    for (size_t i = 0; i < clips.size(); ++i)
    {
        array->Elements()[i].m_ClipInstanceID = clips[i].clipInstanceID;
        array->Elements()[i].m_Weight = clips[i].weight;
    }
    return array;
}

void Animator_SetFloatString(ScriptingObject* self, ScriptingStringPtr name, float value)
{
    ThisAnimator(self).SetFloatByName(Scripting::StringToCoreString(name).c_str(), value);
}

void Animator_SetFloatID(ScriptingObject* self, int32_t id, float value)
{
    // The setter by hash returns a code, and anything but kParameterOK is reported along with the
    // hash, since no name is known here. The variants by name leave that reporting to the
    // animator.
    if (const int32_t code = ThisAnimator(self).SetFloat(id, value); code != kParameterOK)
        ThisAnimator(self).ReportParameterErrorByID(code, id);
}

void Animator_SetBoolString(ScriptingObject* self, ScriptingStringPtr name, int32_t value)
{
    // Scripts pass booleans as 32-bit integers, and any nonzero value, such as 2, counts as true.
    ThisAnimator(self).SetBoolByName(Scripting::StringToCoreString(name).c_str(), value != 0);
}

void Animator_SetBoolID(ScriptingObject* self, int32_t id, int32_t value)
{
    if (const int32_t code = ThisAnimator(self).SetBool(id, value != 0); code != kParameterOK)
        ThisAnimator(self).ReportParameterErrorByID(code, id);
}

int32_t Animator_GetBoolString(ScriptingObject* self, ScriptingStringPtr name)
{
    return ThisAnimator(self).GetBoolByName(Scripting::StringToCoreString(name).c_str()) ? 1 : 0;
}

int32_t Animator_GetBoolID(ScriptingObject* self, int32_t id)
{
    // Starts as false so that a lookup that fails without writing it returns 0 after the error is
    // reported.
    bool value = false;
    if (const int32_t code = ThisAnimator(self).GetBool(id, value); code != kParameterOK)
        ThisAnimator(self).ReportParameterErrorByID(code, id);
    return value ? 1 : 0;
}

void Animator_SetTriggerString(ScriptingObject* self, ScriptingStringPtr name)
{
    ThisAnimator(self).SetTriggerByName(Scripting::StringToCoreString(name).c_str());
}

void Animator_ResetTriggerString(ScriptingObject* self, ScriptingStringPtr name)
{
    ThisAnimator(self).ResetTriggerByName(Scripting::StringToCoreString(name).c_str());
}

void Animator_SetLayerWeight(ScriptingObject* self, int32_t layer, float weight) { ThisAnimator(self).SetLayerWeight(layer, weight); }

void Animator_GetCurrentAnimatorStateInfo(ScriptingObject* self, int32_t layer, VexraEngine::AnimatorStateInfo* result)
{
    AnimatorStateInfo info;
    // Without a controller playable the query is skipped, yet the result is still written, from
    // info as it was declared.
    if (AnimatorControllerPlayable* controller = QueriedControllerPlayable(ThisAnimator(self)))
        controller->GetStateInfo(layer, kStateCurrent, info);
    *result = ToManagedStateInfo(info);
}

ScriptingArrayPtr Animator_GetCurrentAnimatorClipInfo(ScriptingObject* self, int32_t layer)
{
    // Stays empty when there is no controller playable, and the script then gets an empty array.
    std::vector<AnimatorClipInfo> clips;
    if (AnimatorControllerPlayable* controller = QueriedControllerPlayable(ThisAnimator(self)))
        controller->GetClipInfo(layer, true, clips);
    return ManagedClipInfos(clips);
}

int32_t Animator_IsInTransition(ScriptingObject* self, int32_t layer)
{
    Animator& animator = ThisAnimator(self);
    // The conditional applies to the whole and-expression. The playable is checked first, so the
    // animator is asked about the layer only when it has a controller, and otherwise the answer is
    // 0.
    return QueriedControllerPlayable(animator) != nullptr && animator.IsInTransition(layer) ? 1 : 0;
}

float Animator_get_speed(ScriptingObject* self) { return ThisAnimator(self).GetSpeed(); }
void Animator_set_speed(ScriptingObject* self, float speed) { ThisAnimator(self).SetSpeed(speed); }

void Animator_CrossFade(ScriptingObject* self, int32_t stateHash, float transitionDuration, int32_t layer, float normalizedTime)
{
    Animator& animator = ThisAnimator(self);
    // GotoState takes its arguments in another order than scripts do: a cross-fade with duration
    // 0.25, layer 0 and time 0.5 becomes GotoState(0, stateHash, 0.5, 0.25, 0). Without a
    // controller playable the call does nothing and reports nothing.
    if (QueriedControllerPlayable(animator) != nullptr)
        animator.GotoState(layer, stateHash, normalizedTime, transitionDuration, 0.0f);
}

void Animator_Play(ScriptingObject* self, int32_t stateHash, int32_t layer, float normalizedTime)
{
    // A zero duration is what makes this a direct switch. The controller check in
    // Animator_CrossFade covers this call too.
    Animator_CrossFade(self, stateHash, 0.0f, layer, normalizedTime);
}

ScriptingObject* Animator_get_runtimeAnimatorController(ScriptingObject* self)
{
    return Scripting::WrapperForObject(ThisAnimator(self).GetRuntimeAnimatorController());
}

void Animator_set_runtimeAnimatorController(ScriptingObject* self, ScriptingObject* controller)
{
    Animator& animator = ThisAnimator(self);
    // A null controller is accepted and passed on as null, which is how a script takes the
    // controller away.
    animator.SetRuntimeAnimatorController(NativeOrNull<RuntimeAnimatorController>(controller));
}

int32_t Animator_get_hasBoundPlayables(ScriptingObject* self) { return ThisAnimator(self).HasBoundPlayables() ? 1 : 0; }
int32_t Animator_get_logWarnings(ScriptingObject* self) { return ThisAnimator(self).GetLogWarnings() ? 1 : 0; }
int32_t Animator_CheckIfInIKPassInternal(ScriptingObject* self) { return ThisAnimator(self).CheckIfInIKPass() ? 1 : 0; }
void Animator_Update(ScriptingObject* self, float deltaTime) { ThisAnimator(self).Update(deltaTime); }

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
void Animator_INTERNAL_CALL_SetLookAtPositionInternal(ScriptingObject* self, const Vector3f* position)
{
    // The position is copied out of the caller's storage first, so the animator is given a native
    // local.
    const Vector3f copy = *position;
    ThisAnimator(self).SetLookAtPosition(copy);
}
// The animator scales the body, head and eyes weights by the weight; the clamp weight is its own.
void Animator_SetLookAtWeightInternal(ScriptingObject* self, float weight, float body, float head, float eyes, float clamp)
{
    ThisAnimator(self).SetLookAtWeight(weight, body, head, eyes, clamp);
}
int32_t Animator_get_stabilizeFeet(ScriptingObject* self) { return ThisAnimator(self).GetStabilizeFeet() ? 1 : 0; }
void Animator_set_stabilizeFeet(ScriptingObject* self, int32_t on) { ThisAnimator(self).SetStabilizeFeet(on != 0); }

// --- AnimatorOverrideController ---

static AnimatorOverrideController& ThisOverride(ScriptingObject* self)
{
    return *ScriptingObjectToNative<AnimatorOverrideController>(&self);
}

// Controllers and clips are handed to the override controller as instance ids, with 0 standing for
// none; ClipWrapperOf turns 0 back into null.
static int32_t InstanceIDOrZero(Object* object) { return object != nullptr ? object->GetInstanceID() : 0; }

// The clip of an instance id: found in memory or loaded; null for 0.
static ScriptingObject* ClipWrapperOf(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    return Scripting::WrapperForObject(PPtr<AnimationClip>::FromInstanceID(instanceID).Get());
}

// Builds the native object behind a managed one that already exists. The object is reset, tied to
// its wrapper and woken before it gets a controller, so SetAnimatorController works on a finished
// object. A null controller leads to id 0.
void AnimatorOverrideController_Internal_CreateAnimatorOverrideController(ScriptingObject* self, ScriptingObject* controller)
{
    AnimatorOverrideController* made = Object::Produce<AnimatorOverrideController>(MemLabel::BaseObject);
    made->Reset();
    Scripting::AttachWrapper(self, made);
    made->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    made->SetAnimatorController(InstanceIDOrZero(ResolveUnderlyingController(NativeOrNull<RuntimeAnimatorController>(controller))));
}

void AnimatorOverrideController_set_runtimeAnimatorController(ScriptingObject* self, ScriptingObject* controller)
{
    AnimatorOverrideController& overrides = ThisOverride(self);
    // The id is that of the controller exactly as passed, without the ResolveUnderlyingController
    // step used at creation.
    overrides.SetAnimatorController(InstanceIDOrZero(NativeOrNull<RuntimeAnimatorController>(controller)));
}

ScriptingObject* AnimatorOverrideController_Internal_GetClipByName(ScriptingObject* self, ScriptingStringPtr name, int32_t effective)
{
    AnimatorOverrideController& overrides = ThisOverride(self);
    return ClipWrapperOf(overrides.GetClipByName(Scripting::StringToCoreString(name), effective != 0));
}

void AnimatorOverrideController_Internal_SetClipByName(ScriptingObject* self, ScriptingStringPtr name, ScriptingObject* clip)
{
    AnimatorOverrideController& overrides = ThisOverride(self);
    // A null clip is passed as id 0. The final true asks for the notification each time, whereas
    // Internal_SetClip lets the script decide.
    overrides.SetClipByName(Scripting::StringToCoreString(name), InstanceIDOrZero(NativeOrNull<AnimationClip>(clip)), true);
}

void AnimatorOverrideController_Internal_SetClip(ScriptingObject* self, ScriptingObject* original, ScriptingObject* clip, int32_t notify)
{
    AnimatorOverrideController& overrides = ThisOverride(self);
    // Both clips go in as ids, 0 for a null one. A script that changes several pairs can pass 0
    // for notify on all but the last.
    overrides.SetClip(InstanceIDOrZero(NativeOrNull<AnimationClip>(original)), InstanceIDOrZero(NativeOrNull<AnimationClip>(clip)),
                      notify != 0);
}

// The managed handle has the native one's layout: the node's pointer, then the version.
static_assert(sizeof(VexraEngine::Experimental::Director::PlayableHandle) == sizeof(HandleOfPlayable));
// The reinterpret_cast below reads managed memory as a HandleOfPlayable, so a change to either
// type's size or version offset must stop the build here instead of giving wrong reads.
static_assert(offsetof(VexraEngine::Experimental::Director::PlayableHandle, m_Version) == offsetof(HandleOfPlayable, m_Version));
int32_t PlayableHandle_INTERNAL_CALL_IsValidInternal(VexraEngine::Experimental::Director::PlayableHandle* handle)
{
    // The null test comes first, so a null handle counts as not valid and is never read.
    return handle != nullptr && reinterpret_cast<const HandleOfPlayable*>(handle)->IsValid() ? 1 : 0;
}
