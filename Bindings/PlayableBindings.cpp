// The native side of the animation playables scripts hold as handles
// (VexraEngine.Experimental.Director.AnimationClipPlayable, AnimationOffsetPlayable and
// AnimatorControllerPlayable). Every entry checks the handle before it touches the playable, in
// this order: version 0 (a default handle) raises System.ArgumentException ("... To create a valid
// playable, please use the appropriate Create method"), a null node System.ArgumentNullException
// (its parameter name the "Call IsValid()" text), a node of another version (the playable was
// deleted) System.InvalidOperationException ("... It may have been deleted."). A live playable of
// another kind than the entry's raises InvalidOperationException as well.
//
// Design notes: the layer count and the parameter entries of the controller playable check the
// handle too (taken straight from the node, a default handle would reach the parameter look-up
// through a null node and a deleted one through a reused slot). Parameter failures are the
// controller playable's warnings, one per bit of the status, and the call answers 0, false or 0.0;
// IsParameterControlledByCurve answers true for status 16 without a warning. Layer indices are the
// controller playable's to check ("Invalid Layer Index '%d'", neutral answer).
#include <cstring>
#include <vector>

#include "Bindings/AnimatorStateConversion.h"
#include "Bindings/BindingsCalls.h"
#include "Bindings/ListOutput.h"
#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/PlayableHandle.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"

namespace
{
using ManagedHandle = VexraEngine::Experimental::Director::PlayableHandle;

// Reads the managed struct in place as the native handle, so both types must keep the same layout
// for m_Node and m_Version. The reference aliases the caller's struct; nothing is copied or
// checked here, and handle must point at a real handle struct.
const HandleOfPlayable& NativeHandle(const ManagedHandle* handle) { return *reinterpret_cast<const HandleOfPlayable*>(handle); }

// The handle check; true when the handle names a live playable (or is null and null is allowed).
bool CheckPlayableHandle(const ManagedHandle* handle, bool allowNull)
{
    const HandleOfPlayable& native = NativeHandle(handle);
    // The version goes first because a default handle has a null node as well; with the node
    // tested first it would raise the null exception instead. allowNull does not relax this test,
    // so version 0 raises either way.
    if (native.m_Version == 0)
        Scripting::RaiseArgumentException(
            "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method");
    // From here on the code relies on the raise calls not returning: if the one below came back,
    // the version comparison would read through the null node.
    if (native.m_Node == nullptr)
    {
        // A true answer on this path comes with a null node, so a caller that passes allowNull
        // must test m_Node itself before using it.
        if (allowNull)
            return true;
        Scripting::RaiseArgumentNullException(
            "The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.");
    }
    // The handle keeps the version its node had when the handle was made. If it holds 3 and the
    // node now says 4, the node no longer stands for the same playable. The test reads the node
    // itself, so node memory has to stay readable after its playable is gone.
    if (native.m_Node->m_Version != native.m_Version)
        Scripting::RaiseInvalidOperationException("The playable passed as an argument is invalid. It may have been deleted.");
    return true;
}

// Turns a script's handle into the native playable of kind T, or raises. The reference is borrowed
// from the node: the entries below use it within a single call and do not keep it, since a later
// call may find the playable deleted.
template <class T>
T& PlayableOf(const ManagedHandle* handle)
{
    // The result is not read, because failures leave by raising. Passing false rules out the null
    // node, which the next line dereferences without a test.
    CheckPlayableHandle(handle, false);
    // dynamic_cast tests the object's real type, so a class derived from T passes too. A node
    // without an object also ends as a null pointer and raises the same exception as a wrong kind.
    T* playable = dynamic_cast<T*>(static_cast<Playable*>(NativeHandle(handle).m_Node->m_Object));
    if (playable == nullptr)
        Scripting::RaiseInvalidOperationException("The playable passed as an argument is not of the kind this call takes.");
    return *playable;
}

// The way in for the AnimatorControllerPlayable entries that take a handle. Going through it keeps
// the handle check ahead of any use of the controller.
AnimatorControllerPlayable& ControllerOf(const ManagedHandle* handle) { return PlayableOf<AnimatorControllerPlayable>(handle); }

// Gives the parameter ID for a name. The by-name entries and StringToHash share it, so an ID a
// script got from StringToHash reaches the same parameter as the name does. Changing the hash here
// alone would break that match with the IDs the controller looks up.
uint32_t NameHash(ScriptingStringPtr name)
{
    // A null name becomes ID 0 and goes through the look-up like another ID; it does not raise
    // here.
    if (name == nullptr)
        return 0;
    const core::string text = Scripting::StringToCoreString(name);
    // The length comes from strlen, so hashing stops at the first zero character: "Speed" followed
    // by a zero and more text hashes the same as "Speed".
    return CRC32::Compute(text.c_str(), std::strlen(text.c_str()));
}

// A parameter call's status: reported when it is not success (by name or by hash).
void ReportByName(const AnimatorControllerPlayable& controller, int32_t status, ScriptingStringPtr name)
{
    // The name is converted only on failure, so a successful call pays for the hash conversion
    // alone. The converted text is a temporary that lives until the report call returns, so the
    // pointer must not be kept beyond it.
    if (status != kParameterOK)
        controller.ReportParameterResult(status, Scripting::StringToCoreString(name).c_str());
}
void ReportByID(const AnimatorControllerPlayable& controller, int32_t status, int32_t id)
{
    // With only a hash at hand, the ID itself goes into the report. The cast keeps the bits, so a
    // script's -1 is reported as 4294967295.
    if (status != kParameterOK)
        controller.ReportParameterResultByID(status, static_cast<uint32_t>(id));
}

// Copies native clip infos into a new managed array of exactly that length. No clips gives an
// array of length 0 rather than null, so scripts can loop over the result without a null test.
ScriptingArrayPtr NewClipInfoArray(const std::vector<AnimatorClipInfo>& clips)
{
    auto* array = cv::Array<VexraEngine::AnimatorClipInfo>::New(static_cast<int32_t>(clips.size()));
    // The elements are values written straight into the array. They carry the clip's instance ID,
    // not a pointer to the clip.
    for (size_t i = 0; i < clips.size(); ++i)
        array->Elements()[i] = VexraEngine::AnimatorClipInfo{clips[i].clipInstanceID, clips[i].weight};
    return array;
}
}  // namespace

// --- AnimationClipPlayable ---

ScriptingObject* AnimationClipPlayable_INTERNAL_CALL_GetAnimationClip(ManagedHandle* handle)
{
    return Scripting::WrapperForObject(PlayableOf<AnimationClipPlayable>(handle).GetAnimationClip());
}
float AnimationClipPlayable_INTERNAL_CALL_GetSpeed(ManagedHandle* handle)
{
    // The playable works with a double and scripts with a float. Widening a float in SetSpeed is
    // exact, so narrowing here gives back the same float as long as the playable holds the value
    // unchanged.
    return static_cast<float>(PlayableOf<AnimationClipPlayable>(handle).GetSpeed());
}
void AnimationClipPlayable_INTERNAL_CALL_SetSpeed(ManagedHandle* handle, float speed)
{
    PlayableOf<AnimationClipPlayable>(handle).SetSpeed(static_cast<double>(speed));
}
int32_t AnimationClipPlayable_INTERNAL_CALL_GetApplyFootIK(ManagedHandle* handle)
{
    // Booleans cross to scripts as int32_t, so the getters here answer exactly 1 or 0.
    return PlayableOf<AnimationClipPlayable>(handle).GetApplyFootIK() ? 1 : 0;
}
void AnimationClipPlayable_INTERNAL_CALL_SetApplyFootIK(ManagedHandle* handle, int32_t value)
{
    // Any value other than zero counts as true, so 2 switches foot IK on just as 1 does.
    PlayableOf<AnimationClipPlayable>(handle).SetApplyFootIK(value != 0);
}
int32_t AnimationClipPlayable_INTERNAL_CALL_GetRemoveStartOffset(ManagedHandle* handle)
{
    return PlayableOf<AnimationClipPlayable>(handle).GetRemoveStartOffset() ? 1 : 0;
}
void AnimationClipPlayable_INTERNAL_CALL_SetRemoveStartOffset(ManagedHandle* handle, int32_t value)
{
    PlayableOf<AnimationClipPlayable>(handle).SetRemoveStartOffset(value != 0);
}

// --- AnimationOffsetPlayable ---

void AnimationOffsetPlayable_INTERNAL_CALL_GetPosition(ManagedHandle* handle, Vector3f* position)
{
    // The value is fetched before the output is written, so a handle that raises leaves *position
    // as it was.
    const orvane::math::float3 value = PlayableOf<AnimationOffsetPlayable>(handle).GetPosition();
    *position = Vector3f(value.x, value.y, value.z);
}
void AnimationOffsetPlayable_INTERNAL_CALL_SetPosition(ManagedHandle* handle, const Vector3f* position)
{
    const Vector3f value = *position;
    // The float3 is filled with four components; the fourth has no counterpart in Vector3f and is
    // set to 0.
    PlayableOf<AnimationOffsetPlayable>(handle).SetPosition(orvane::math::float3{value.x, value.y, value.z, 0.0f});
}
void AnimationOffsetPlayable_INTERNAL_CALL_GetRotation(ManagedHandle* handle, Quaternionf* rotation)
{
    const orvane::math::float4 value = PlayableOf<AnimationOffsetPlayable>(handle).GetRotation();
    *rotation = Quaternionf(value.x, value.y, value.z, value.w);
}
void AnimationOffsetPlayable_INTERNAL_CALL_SetRotation(ManagedHandle* handle, const Quaternionf* rotation)
{
    const Quaternionf value = *rotation;
    // The components keep their x, y, z, w order and are passed on as given. Nothing normalizes
    // the quaternion at this point.
    PlayableOf<AnimationOffsetPlayable>(handle).SetRotation(orvane::math::float4{value.x, value.y, value.z, value.w});
}

// --- AnimatorControllerPlayable: controller, layers, states and clips ---

ScriptingObject* AnimatorControllerPlayable_INTERNAL_CALL_GetAnimatorControllerInternal(ManagedHandle* handle)
{
    return Scripting::WrapperForObject(ControllerOf(handle).GetController());
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetLayerCountInternal(ManagedHandle* handle)
{
    return ControllerOf(handle).GetLayerCount();
}
ScriptingStringPtr AnimatorControllerPlayable_INTERNAL_CALL_GetLayerNameInternal(ManagedHandle* handle, int32_t layer)
{
    return NewStringOf(ControllerOf(handle).GetLayerName(layer));
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetLayerIndexInternal(ManagedHandle* handle, ScriptingStringPtr name)
{
    // The controller is resolved in a statement of its own so that a bad handle raises before the
    // name is converted.
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    return controller.GetLayerIndex(Scripting::StringToCoreString(name).c_str());
}
float AnimatorControllerPlayable_INTERNAL_CALL_GetLayerWeightInternal(ManagedHandle* handle, int32_t layer)
{
    return ControllerOf(handle).GetLayerWeight(layer);
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetLayerWeightInternal(ManagedHandle* handle, int32_t layer, float weight)
{
    // The weight is handed over without clamping, so any range limit is the controller playable's
    // to apply.
    ControllerOf(handle).SetLayerWeight(layer, weight);
}
void AnimatorControllerPlayable_INTERNAL_CALL_GetCurrentAnimatorStateInfoInternal(ManagedHandle* handle, int32_t layer,
                                                                                  VexraEngine::AnimatorStateInfo* result)
{
    AnimatorStateInfo info;
    // Whatever this call leaves in info is copied out, also for a layer it refuses. Once the
    // handle has passed, *result is therefore overwritten.
    ControllerOf(handle).GetStateInfo(layer, kStateCurrent, info);
    *result = ToManagedStateInfo(info);
}
void AnimatorControllerPlayable_INTERNAL_CALL_GetNextAnimatorStateInfoInternal(ManagedHandle* handle, int32_t layer,
                                                                               VexraEngine::AnimatorStateInfo* result)
{
    AnimatorStateInfo info;
    // Differs from the current-state entry only in the kStateNext selector. No test for a running
    // transition is made here; scripts can ask IsInTransition first.
    ControllerOf(handle).GetStateInfo(layer, kStateNext, info);
    *result = ToManagedStateInfo(info);
}
void AnimatorControllerPlayable_INTERNAL_CALL_GetAnimatorTransitionInfoInternal(ManagedHandle* handle, int32_t layer,
                                                                                VexraEngine::AnimatorTransitionInfo* result)
{
    AnimatorTransitionInfo info;
    // The three hashes are cast to signed below with their bits kept, so 0x80000001 becomes
    // -2147483647. StringToHash casts the same way, which lets scripts compare the two directly.
    // The initializer is positional: its order must follow the fields of the managed struct.
    ControllerOf(handle).GetTransitionInfo(layer, info);
    *result = VexraEngine::AnimatorTransitionInfo{static_cast<int32_t>(info.fullPathID), static_cast<int32_t>(info.userID),
                                                  static_cast<int32_t>(info.nameID),   info.normalizedTime,
                                                  info.anyState ? 1 : 0,               static_cast<int32_t>(info.transitionType)};
}
ScriptingArrayPtr AnimatorControllerPlayable_INTERNAL_CALL_GetCurrentAnimatorClipInfoInternal(ManagedHandle* handle, int32_t layer)
{
    std::vector<AnimatorClipInfo> clips;
    // The flag selects the state: true asks for the clips of the current state, false for those of
    // the next one.
    ControllerOf(handle).GetClipInfo(layer, true, clips);
    return NewClipInfoArray(clips);
}
ScriptingArrayPtr AnimatorControllerPlayable_INTERNAL_CALL_GetNextAnimatorClipInfoInternal(ManagedHandle* handle, int32_t layer)
{
    std::vector<AnimatorClipInfo> clips;
    ControllerOf(handle).GetClipInfo(layer, false, clips);
    return NewClipInfoArray(clips);
}
// The list-output form: the list's array reused when it is long enough.
void AnimatorControllerPlayable_INTERNAL_CALL_GetAnimatorClipInfoInternal(
    VexraEngine::Experimental::Director::AnimatorControllerPlayable*, ManagedHandle* handle, int32_t layer, int32_t current,
    System::Object* list)
{
    // The handle in the second argument identifies the playable; the managed object in the first
    // is not used. Resolving it first means a bad handle raises before the list is looked at.
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    auto& clips = ListOutput::ListOf<VexraEngine::AnimatorClipInfo>(list, "clips");
    // The clips are gathered natively first because the list can only be sized once their number
    // is known.
    std::vector<AnimatorClipInfo> found;
    controller.GetClipInfo(layer, current != 0, found);
    // The write pointer has to be taken from this call, since growing the list may replace its
    // array. With 2 clips found, the list is resized to 2 and entries 0 and 1 are filled.
    VexraEngine::AnimatorClipInfo* out = ListOutput::Resize(clips, static_cast<int32_t>(found.size()));
    for (size_t i = 0; i < found.size(); ++i)
        out[i] = VexraEngine::AnimatorClipInfo{found[i].clipInstanceID, found[i].weight};
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetAnimatorClipInfoCountInternal(ManagedHandle* handle, int32_t layer, int32_t current)
{
    return ControllerOf(handle).GetClipInfoCount(layer, current != 0);
}
ScriptingStringPtr AnimatorControllerPlayable_INTERNAL_CALL_ResolveHashInternal(ManagedHandle* handle, int32_t hash)
{
    // A playable may have no controller to look the hash up in; the answer is then an empty string
    // instead of a null dereference.
    RuntimeAnimatorController* controller = ControllerOf(handle).GetController();
    return NewStringOf(controller != nullptr ? controller->GetStringFromHash(static_cast<uint32_t>(hash)) : core::string());
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_IsInTransitionInternal(ManagedHandle* handle, int32_t layer)
{
    return ControllerOf(handle).IsInTransition(layer) ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetParameterCountInternal(ManagedHandle* handle)
{
    std::vector<AnimatorControllerParameter> parameters;
    // Builds the whole parameter list just to take its size. This costs about as much as
    // GetParametersArrayInternal without the managed objects, so calling it on every pass of a
    // script loop is wasteful.
    ControllerOf(handle).GetParameters(parameters);
    return static_cast<int32_t>(parameters.size());
}
ScriptingArrayPtr AnimatorControllerPlayable_INTERNAL_CALL_GetParametersArrayInternal(ManagedHandle* handle)
{
    std::vector<AnimatorControllerParameter> parameters;
    ControllerOf(handle).GetParameters(parameters);
    // An array of references, unlike the clip info arrays: every slot needs its own managed
    // object. The objects are copies made anew for each call, so a script that edits one does not
    // change the controller.
    auto* array = cv::Array<VexraEngine::AnimatorControllerParameter*>::New(static_cast<int32_t>(parameters.size()));
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* managed = cv::New<VexraEngine::AnimatorControllerParameter>();
        // Stored before the name string is allocated, so the new object is already reachable
        // through the array when that further managed allocation runs. Keep this order.
        array->Elements()[i] = managed;
        managed->m_Name = cv::Str(NewStringOf(parameters[i].name));
        // The type crosses as a bare number, so the native and managed parameter type enumerations
        // must use the same values.
        managed->m_Type = static_cast<int32_t>(parameters[i].type);
        // All three defaults are copied whatever the type is; the reader picks the one that fits
        // m_Type.
        managed->m_DefaultFloat = parameters[i].defaultFloat;
        managed->m_DefaultInt = parameters[i].defaultInt;
        managed->m_DefaultBool = parameters[i].defaultBool;
    }
    return array;
}
// Takes no handle and touches no playable, so scripts can compute and store IDs before any
// controller playable exists.
int32_t AnimatorControllerPlayable_StringToHash(ScriptingStringPtr name) { return static_cast<int32_t>(NameHash(name)); }

int32_t AnimatorControllerPlayable_INTERNAL_CALL_CrossFadeInFixedTimeInternal(ManagedHandle* handle, int32_t stateHash,
                                                                             float transitionDuration, int32_t layer, float fixedTime)
{
    // GotoState takes the start time before the transition duration, the reverse of this entry's
    // own order. Both are floats, so swapping them would compile without complaint. The true flag
    // marks the time as fixed.
    return ControllerOf(handle).GotoState(layer, static_cast<uint32_t>(stateHash), true, fixedTime, transitionDuration, 0.0f) ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_CrossFadeInternal(ManagedHandle* handle, int32_t stateHash, float transitionDuration,
                                                                  int32_t layer, float normalizedTime)
{
    // Same path with the flag false for normalized time. A call with duration 0.25, layer 0 and
    // time 0.5 becomes GotoState(0, hash, false, 0.5, 0.25, 0).
    return ControllerOf(handle).GotoState(layer, static_cast<uint32_t>(stateHash), false, normalizedTime, transitionDuration, 0.0f) ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_PlayInFixedTimeInternal(ManagedHandle* handle, int32_t stateHash, int32_t layer,
                                                                        float fixedTime)
{
    // Play is the cross fade call with a transition duration of 0; only the state, the layer and
    // the start time come from the script.
    return ControllerOf(handle).GotoState(layer, static_cast<uint32_t>(stateHash), true, fixedTime, 0.0f, 0.0f) ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_PlayInternal(ManagedHandle* handle, int32_t stateHash, int32_t layer, float normalizedTime)
{
    return ControllerOf(handle).GotoState(layer, static_cast<uint32_t>(stateHash), false, normalizedTime, 0.0f, 0.0f) ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_HasStateInternal(ManagedHandle* handle, int32_t layer, int32_t stateID)
{
    // Layer and state come in the opposite order to the Play entries, and both are int32_t, so a
    // mix-up would not be caught by the compiler.
    return ControllerOf(handle).HasState(layer, static_cast<uint32_t>(stateID)) ? 1 : 0;
}

// --- AnimatorControllerPlayable: parameters (by name: the name's hash, then as by hash) ---

void AnimatorControllerPlayable_INTERNAL_CALL_SetFloatString(ManagedHandle* handle, ScriptingStringPtr name, float value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // The inner call runs first and its status goes to the report; the name is passed along only
    // for the text of a possible warning. The other by-name setters follow the same pattern.
    ReportByName(controller, controller.SetFloat(NameHash(name), value), name);
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetFloatID(ManagedHandle* handle, int32_t id, float value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // Skips the string work of the by-name form. The cast back to unsigned undoes the one in
    // StringToHash, so the controller sees the original hash.
    ReportByID(controller, controller.SetFloat(static_cast<uint32_t>(id), value), id);
}
float AnimatorControllerPlayable_INTERNAL_CALL_GetFloatString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // Starting at zero gives the neutral answer for a failed look-up, provided GetFloat leaves
    // value alone when it fails. The getters below depend on the same rule.
    float value = 0.0f;
    // Must stay a statement of its own ahead of the return, because GetFloat fills value by
    // reference while the arguments are evaluated.
    ReportByName(controller, controller.GetFloat(NameHash(name), value), name);
    return value;
}
float AnimatorControllerPlayable_INTERNAL_CALL_GetFloatID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    float value = 0.0f;
    ReportByID(controller, controller.GetFloat(static_cast<uint32_t>(id), value), id);
    return value;
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetBoolString(ManagedHandle* handle, ScriptingStringPtr name, int32_t value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    ReportByName(controller, controller.SetBool(NameHash(name), value != 0), name);
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetBoolID(ManagedHandle* handle, int32_t id, int32_t value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // The ID stays signed for the report, which makes its own cast, and is cast here for the
    // look-up; both end up with the same bits.
    ReportByID(controller, controller.SetBool(static_cast<uint32_t>(id), value != 0), id);
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetBoolString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    bool value = false;
    ReportByName(controller, controller.GetBool(NameHash(name), value), name);
    return value ? 1 : 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetBoolID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    bool value = false;
    ReportByID(controller, controller.GetBool(static_cast<uint32_t>(id), value), id);
    return value ? 1 : 0;
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetIntegerString(ManagedHandle* handle, ScriptingStringPtr name, int32_t value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    ReportByName(controller, controller.SetInteger(NameHash(name), value), name);
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetIntegerID(ManagedHandle* handle, int32_t id, int32_t value)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // ID and value are both int32_t at this boundary, so their order has to be kept by hand here
    // and in the declaration scripts bind to.
    ReportByID(controller, controller.SetInteger(static_cast<uint32_t>(id), value), id);
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetIntegerString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    int32_t value = 0;
    ReportByName(controller, controller.GetInteger(NameHash(name), value), name);
    return value;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_GetIntegerID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    int32_t value = 0;
    ReportByID(controller, controller.GetInteger(static_cast<uint32_t>(id), value), id);
    return value;
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetTriggerString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    // A trigger takes no value from the script, so a wrong name or type shows up only as the
    // reported warning.
    ReportByName(controller, controller.SetTrigger(NameHash(name)), name);
}
void AnimatorControllerPlayable_INTERNAL_CALL_SetTriggerID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    ReportByID(controller, controller.SetTrigger(static_cast<uint32_t>(id)), id);
}
void AnimatorControllerPlayable_INTERNAL_CALL_ResetTriggerString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    ReportByName(controller, controller.ResetTrigger(NameHash(name)), name);
}
void AnimatorControllerPlayable_INTERNAL_CALL_ResetTriggerID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    ReportByID(controller, controller.ResetTrigger(static_cast<uint32_t>(id)), id);
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_IsParameterControlledByCurveString(ManagedHandle* handle, ScriptingStringPtr name)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    const int32_t status = controller.IsParameterControlledByCurve(NameHash(name));
    // Has to come before the report, which would treat this status as a failure and warn. The
    // comparison is for equality, not a bit test: a status of 17 would be reported and answered
    // with 0.
    if (status == kParameterIsControlledByCurve)
        return 1;
    // Reached for kParameterOK too, where the report does nothing. A 0 therefore means either that
    // no curve drives the parameter or that the look-up failed, and only the warning tells them
    // apart.
    ReportByName(controller, status, name);
    return 0;
}
int32_t AnimatorControllerPlayable_INTERNAL_CALL_IsParameterControlledByCurveID(ManagedHandle* handle, int32_t id)
{
    AnimatorControllerPlayable& controller = ControllerOf(handle);
    const int32_t status = controller.IsParameterControlledByCurve(static_cast<uint32_t>(id));
    // Same order as in the by-name form: the curve status is answered before the report can see
    // it.
    if (status == kParameterIsControlledByCurve)
        return 1;
    ReportByID(controller, status, id);
    return 0;
}
