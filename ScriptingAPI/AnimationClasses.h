#pragma once
// The engine assembly's managed classes of one area (AnimationClasses.h): legacy and animator animation: keyframes, clips, states, animators and their controllers,
// animation events, curves, gradients, skinned mesh renderers, the director's playables and the state
// machine behaviours.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RendererClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A keyframe of a float curve, laid out as the native key (time, value, in- and out-slope).
struct Keyframe
{
    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;
    Keyframe() = default;
    Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
        : m_Time(time), m_Value(value), m_InTangent(inTangent), m_OutTangent(outTangent)
    {
    }
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // Not stored: always 0, and a write does nothing.
    int32_t get_tangentMode() const { return 0; }
    void set_tangentMode(int32_t) {}
    CV_STRUCT(Keyframe, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
              CV_SERIALIZED(m_Time, m_Value, m_InTangent, m_OutTangent));
};

// A reference to a native record that is not an engine object: m_Ptr is the record, zero once the
// record is gone (the native side clears it). Present only while it is not null and not zero.
// Equality: two nulls are equal, a null equals a reference whose record is gone, otherwise the
// records are compared; the hash is the record's address cut to 32 bits.
class TrackedReference : public System::Object
{
public:
    void* m_Ptr = nullptr;
    static bool IsPresent(const TrackedReference* reference)
    {
        return reference != nullptr && reference->m_Ptr != nullptr;
    }
    static bool op_Equality(const TrackedReference* x, const TrackedReference* y)
    {
        if (x == nullptr && y == nullptr)
            return true;
        if (x == nullptr)
            return y->m_Ptr == nullptr;
        if (y == nullptr)
            return x->m_Ptr == nullptr;
        return x->m_Ptr == y->m_Ptr;
    }
    static bool op_Inequality(const TrackedReference* x, const TrackedReference* y) { return !op_Equality(x, y); }
    // Equality with the object taken as a tracked reference (null when it is none).
    bool Equals(System::Object* other) const
    {
        return op_Equality(dynamic_cast<const TrackedReference*>(other), this);
    }
    int32_t GetHashCode() const { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_Ptr)); }
    static bool op_Implicit(const TrackedReference* reference) { return op_Inequality(reference, nullptr); }
    CV_CLASS(TrackedReference, System::Object, CV_NATIVE(m_Ptr),
             CV_METHODS(op_Equality, op_Inequality, Equals, GetHashCode, op_Implicit));
};
CV_ASSERT_OFFSET(TrackedReference, m_Ptr, 16)

// An animation asset (the native AnimationClip), played by the legacy animation and by animators.
class AnimationClip final : public Object
{
public:
    CV_CLASS(AnimationClip, Object);
};

// A state of a legacy animation component: its time (seconds, read and written), speed, length,
// weight, layer (set), clip and name. The component returns the same object for a state every time;
// a state it has freed raises NullReferenceException "GetRef".
class AnimationState final : public TrackedReference
{
public:
#include "ScriptingAPI/Members/AnimationStateMembers.h"
    CV_CLASS(AnimationState, TrackedReference);
};

// The animator's state record of an animation event (nine 32-bit fields; the animator fills it).
struct AnimatorStateInfo
{
    int32_t m_ShortNameHash = 0;
    int32_t m_PathHash = 0;
    int32_t m_FullPathHash = 0;
    float m_NormalizedTime = 0;
    float m_Length = 0;
    float m_Speed = 0;
    float m_SpeedMultiplier = 0;
    int32_t m_TagHash = 0;
    int32_t m_Loop = 0;
    int32_t get_fullPathHash() const { return m_FullPathHash; }
    int32_t get_nameHash() const { return m_PathHash; }
    int32_t get_shortNameHash() const { return m_ShortNameHash; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_TagHash; }
    bool get_loop() const { return m_Loop != 0; }
    // The name's hash against the full path, then the short name, then the path form.
    bool IsName(cv::Str name) const;
    bool IsTag(cv::Str tag) const;
    CV_STRUCT(AnimatorStateInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic),
              CV_NONSERIALIZED(m_ShortNameHash, m_PathHash, m_FullPathHash, m_NormalizedTime, m_Length, m_Speed, m_SpeedMultiplier, m_TagHash, m_Loop));
};
static_assert(sizeof(AnimatorStateInfo) == 36);

// A clip the animator plays and its weight (the animator fills it).
struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0.0f;
    CV_STRUCT(AnimatorClipInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic), CV_NONSERIALIZED(m_ClipInstanceID, m_Weight));
};
static_assert(sizeof(AnimatorClipInfo) == 8);

// A layer's transition as the controller playable reports it (six 32-bit fields; zero while the
// layer is not in a transition).
struct AnimatorTransitionInfo
{
    int32_t m_FullPath = 0;
    int32_t m_UserName = 0;
    int32_t m_Name = 0;
    float m_NormalizedTime = 0.0f;
    int32_t m_AnyState = 0;
    int32_t m_TransitionType = 0;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return (m_AnyState & 0xff) != 0; }
    bool get_entry() const { return (m_TransitionType & 2) != 0; }
    bool get_exit() const { return (m_TransitionType & 4) != 0; }
    // The name's hash against the name hash, then the full path.
    bool IsName(cv::Str name) const;
    bool IsUserName(cv::Str name) const;
    CV_STRUCT(AnimatorTransitionInfo, cvb.SetTypeAttributes(cv::kTypeAttrPublic),
              CV_NONSERIALIZED(m_FullPath, m_UserName, m_Name, m_NormalizedTime, m_AnyState, m_TransitionType));
};
static_assert(sizeof(AnimatorTransitionInfo) == 24);

// A controller parameter as a script reads it: its name, type (1 float, 3 int, 4 bool, 9 trigger)
// and default values.
class AnimatorControllerParameter final : public System::Object
{
public:
    cv::Str m_Name;
    int32_t m_Type = 0;
    float m_DefaultFloat = 0.0f;
    int32_t m_DefaultInt = 0;
    bool m_DefaultBool = false;
    cv::Str get_name() { return m_Name; }
    int32_t get_type() { return m_Type; }
    float get_defaultFloat() { return m_DefaultFloat; }
    int32_t get_defaultInt() { return m_DefaultInt; }
    bool get_defaultBool() { return m_DefaultBool; }
    // Equal only to a parameter of exactly this class with all five fields equal.
    bool Equals(System::Object* other);
    // The name's hash code (a null name is a null-reference error).
    int32_t GetHashCode();
    CV_CLASS(AnimatorControllerParameter, System::Object,
             CV_NONSERIALIZED(m_Name, m_Type, m_DefaultFloat, m_DefaultInt, m_DefaultBool),
             CV_METHODS(Equals, GetHashCode));
};

// A clip event as a handler with an AnimationEvent parameter receives it: the engine fills the
// fields when it fires the event (m_Source 1 for the legacy animation, whose firing state is
// m_StateSender; 2 for the animator). animationState reports an error unless the legacy animation
// fired the event, and returns the field in every case.
class AnimationEvent final : public System::Object
{
public:
    float m_Time = 0.0f;
    cv::Str m_FunctionName;
    cv::Str m_StringParameter;
    Object* m_ObjectReferenceParameter = nullptr;
    float m_FloatParameter = 0.0f;
    int32_t m_IntParameter = 0;
    int32_t m_MessageOptions = 0;
    int32_t m_Source = 0;
    AnimationState* m_StateSender = nullptr;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    float get_time() { return m_Time; }
    void set_time(float value) { m_Time = value; }
    cv::Str get_functionName() { return m_FunctionName; }
    void set_functionName(cv::Str value) { m_FunctionName = value; }
    cv::Str get_stringParameter() { return m_StringParameter; }
    void set_stringParameter(cv::Str value) { m_StringParameter = value; }
    Object* get_objectReferenceParameter() { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    float get_floatParameter() { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    int32_t get_messageOptions() { return m_MessageOptions; }
    void set_messageOptions(int32_t value) { m_MessageOptions = value; }
    bool get_isFiredByLegacy() { return m_Source == 1; }
    bool get_isFiredByAnimator() { return m_Source == 2; }
    cv::Str get_data() { return m_StringParameter; }
    void set_data(cv::Str value) { m_StringParameter = value; }
    AnimationState* get_animationState();
    // Each logs an error unless the animator fired the event, and returns its field in every case.
    AnimatorStateInfo get_animatorStateInfo();
    AnimatorClipInfo get_animatorClipInfo();
    // The function name's hash code times 33 plus the time's bit pattern (wrapping); a null
    // function name raises NullReferenceException.
    int32_t GetHashCode();
    CV_CLASS(AnimationEvent, System::Object,
             CV_NONSERIALIZED(m_Time, m_FunctionName, m_StringParameter, m_ObjectReferenceParameter, m_FloatParameter,
                              m_IntParameter, m_MessageOptions, m_Source, m_StateSender, m_AnimatorStateInfo,
                              m_AnimatorClipInfo),
             CV_METHODS(GetHashCode));
};

// The legacy animation component: PlayDefaultAnimation plays its default clip from the start
// (play mode 0 stops the other clips of its layer), false when it has no default clip; Play,
// CrossFade and PlayQueued play a clip by name (play mode 0, queue mode 0 by default), PlayQueued
// returning the state it made for the queued clip; GetState finds a state by name (null when
// none); Stop stops every state and Sample writes the pose of the states' times without advancing.
// isPlaying is true while any state plays, IsPlaying asks of one by name; GetStateCount and
// GetStateAtIndex walk the states (the list rebuilt first when its clips changed; an index out of
// range raises VexraException "Animation State out of bounds!").
// The enumerator walks the states by index: each step reads the count first, so a state added
// while enumerating is seen; the element before the first step is index -1, which raises.
// GetClip is the named state's clip, null without such a state. The indexer is GetState.
class Animation final : public Behaviour
{
public:
    class StateEnumerator final : public System::Object
    {
    public:
        Animation* m_Outer = nullptr;
        int32_t m_CurrentIndex = -1;
        static StateEnumerator* Create(Animation* outer);
        System::Object* get_Current();
        bool MoveNext();
        void Reset() { m_CurrentIndex = -1; }
        CV_CLASS(StateEnumerator, System::Object, cvb.SetDeclaringClass(Animation::StaticClass()),
                 CV_PRIVATE(m_Outer, m_CurrentIndex), CV_METHODS(get_Current, MoveNext, Reset));
    };
#include "ScriptingAPI/Members/AnimationMembers.h"
    bool Play() { return PlayDefaultAnimation(0); }
    bool Play(int32_t mode) { return PlayDefaultAnimation(mode); }
    bool Play(cv::Str animation) { return Play(animation, 0); }
    void CrossFade(cv::Str animation, float fadeLength) { CrossFade(animation, fadeLength, 0); }
    AnimationState* PlayQueued(cv::Str animation) { return PlayQueued(animation, 0, 0); }
    AnimationState* get_Item(cv::Str name) { return GetState(name); }
    StateEnumerator* GetEnumerator() { return StateEnumerator::Create(this); }
    AnimationClip* GetClip(cv::Str name);
    CV_CLASS(Animation, Behaviour, CV_METHODS(GetEnumerator, GetClip));
};

// What an animator plays: an animator controller (native only) or an override controller.
class RuntimeAnimatorController : public Object
{
public:
    CV_CLASS(RuntimeAnimatorController, Object);
};

// A controller that plays its base controller's state machine with some clips replaced. The
// constructor makes its native controller (over the plain controller at the end of the given
// controller's chain of overrides; none for null); the indexer reads and replaces a clip by name
// (the clip the base plays) or by the original clip.
class AnimatorOverrideController final : public RuntimeAnimatorController
{
public:
#include "ScriptingAPI/Members/AnimatorOverrideControllerMembers.h"
    void Construct() { Internal_CreateAnimatorOverrideController(this, nullptr); }
    void Construct(RuntimeAnimatorController* controller) { Internal_CreateAnimatorOverrideController(this, controller); }
    AnimationClip* get_Item(cv::Str name) { return Internal_GetClipByName(name, true); }
    void set_Item(cv::Str name, AnimationClip* clip) { Internal_SetClipByName(name, clip); }
    void set_Item(AnimationClip* original, AnimationClip* clip) { Internal_SetClip(original, clip, true); }
    CV_CLASS(AnimatorOverrideController, RuntimeAnimatorController);
};

// The animator component as far as scripts use it: StringToHash gives the 32-bit id that names an
// animator parameter or state (the CRC-32 of the name's UTF-8 bytes; 0 for null); SetFloat, SetBool,
// GetBool, SetTrigger and ResetTrigger reach a parameter by name or id (an unknown one, one of
// another type or one a clip curve drives logs a warning and changes nothing; a failed get is
// false), SetLayerWeight a layer's weight. Play is CrossFade with no transition: both go to a state
// by name or hash on a layer (-1: the layer that has it) at a normalized time (-infinity: the time
// the state is at). GetCurrentAnimatorStateInfo and GetCurrentAnimatorClipInfo describe a layer's
// current state and its weighted clips, IsInTransition whether the layer blends into another
// state. deltaPosition is the last evaluation's root motion. In "OnAnimatorIK" a human animator's
// script sets its IK goals (0 left foot, 1 right foot, 2 left hand, 3 right hand) and look-at
// target in world space with their weights (SetLookAtWeight's body, head and eyes weights are
// scaled by its weight); stabilizeFeet holds the feet where they stand. Update advances the
// animator by a delta time outside the frame.
class Animator final : public Behaviour
{
public:
#include "ScriptingAPI/Members/AnimatorMembers.h"
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void SetFloat(cv::Str name, float value) { SetFloatString(name, value); }
    void SetFloat(int32_t id, float value) { SetFloatID(id, value); }
    void SetBool(cv::Str name, bool value) { SetBoolString(name, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(id, value); }
    bool GetBool(cv::Str name) { return GetBoolString(name); }
    bool GetBool(int32_t id) { return GetBoolID(id); }
    void SetTrigger(cv::Str name) { SetTriggerString(name); }
    void ResetTrigger(cv::Str name) { ResetTriggerString(name); }
    void Play(cv::Str stateName, int32_t layer = -1, float normalizedTime = kKeepTime)
    {
        Play(StringToHash(stateName), layer, normalizedTime);
    }
    void Play(int32_t stateNameHash) { Play(stateNameHash, -1, kKeepTime); }
    void Play(int32_t stateNameHash, int32_t layer) { Play(stateNameHash, layer, kKeepTime); }
    void CrossFade(cv::Str stateName, float transitionDuration, int32_t layer = -1, float normalizedTime = kKeepTime)
    {
        CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void CrossFade(int32_t stateNameHash, float transitionDuration) { CrossFade(stateNameHash, transitionDuration, -1, kKeepTime); }
    void SetIKPosition(int32_t goal, const Vector3f& position) { INTERNAL_SetIKPosition(goal, position); }
    Vector3f GetIKPosition(int32_t goal) { return INTERNAL_GetIKPosition(goal); }
    void SetLookAtPosition(const Vector3f& position)
    {
        CheckIfInIKPass();
        SetLookAtPositionInternal(position);
    }
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f)
    {
        CheckIfInIKPass();
        SetLookAtWeightInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
    }
    // Warns (when the animator logs warnings) that a look-at call came outside "OnAnimatorIK";
    // the call goes on.
    void CheckIfInIKPass();
    CV_CLASS(Animator, Behaviour);
};


// A float curve a script owns: its one field is the native curve (created by Init, from the
// constructor, destroyed by Cleanup or the finalizer). A curve whose native curve is gone raises
// a null-reference exception ("GetRef") on every call.
class AnimationCurve final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/AnimationCurveMembers.h"
    // A curve with the given keys (none for a null array), sorted, non-finite keys dropped.
    static AnimationCurve* Create(cv::Array<Keyframe>* keys = nullptr);
    void Construct() { Init(nullptr); }
    cv::Array<Keyframe>* get_keys() { return GetKeys(); }
    void set_keys(cv::Array<Keyframe>* keys) { SetKeys(keys); }
    Keyframe get_Item(int32_t index) { return GetKey_Internal(index); }
    // A straight line between the two keys (the slope unchecked: equal times give a tangent that
    // is not finite) and a curve flat at both keys.
    static AnimationCurve* Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve* EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    void Finalize();
    CV_CLASS(AnimationCurve, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(Linear, EaseInOut));
};
CV_ASSERT_OFFSET(AnimationCurve, m_Ptr, 16)

// A colour gradient a script owns: its one field is the native gradient (two white keys of each
// kind at 0 and 1, blended), made by Init from the constructor and destroyed by Cleanup (once: the
// field is cleared), which the finalizer calls.
class Gradient final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/GradientMembers.h"
    static Gradient* Create();
    void Construct() { Init(); }
    void Finalize();
    CV_CLASS(Gradient, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(Gradient, m_Ptr, 16)

// --- Particle systems ----------------------------------------------------------------------------
// The renderer of a skinned mesh (the native SkinnedMeshRenderer), in its least form: only what
// the particle shape takes as its emitting mesh; its own members are not bound yet.
class SkinnedMeshRenderer final : public Renderer
{
public:
    CV_CLASS(SkinnedMeshRenderer, Renderer);
};
}  // namespace VexraEngine

namespace VexraEngine::Experimental::Director
{
CV_NAMESPACE("VexraEngine.Experimental.Director");

// A playable's handle: the node and the version it had when the handle was made; valid while the
// node lives with that version.
struct PlayableHandle
{
    void* m_Handle = nullptr;
    int32_t m_Version = 0;
#include "ScriptingAPI/Members/PlayableHandleMembers.h"
    bool IsValid() { return IsValidInternal(this); }
    // Equal when both the node and the version are; a boxed value of another type is unequal.
    static bool op_Equality(PlayableHandle x, PlayableHandle y) { return x.m_Handle == y.m_Handle && x.m_Version == y.m_Version; }
    static bool op_Inequality(PlayableHandle x, PlayableHandle y) { return !op_Equality(x, y); }
    bool Equals(System::Object* other);
    // The pointer's hash XOR the version's.
    int32_t GetHashCode() const;
    CV_STRUCT(PlayableHandle, CV_FIELD(m_Handle, {cv::kFieldAttrPrivate}), CV_FIELD(m_Version, {cv::kFieldAttrPrivate}),
              CV_METHODS(op_Equality, op_Inequality, Equals, GetHashCode));
};

// A playable of any kind as scripts hold it, and the value form of a script-defined playable: a
// value of the node's handle (the native side finds both by name).
struct Playable
{
    PlayableHandle handle;
    CV_STRUCT(Playable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};
struct ScriptPlayable
{
    PlayableHandle handle;
    CV_STRUCT(ScriptPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// The animation playables as scripts hold them: a value of the playable's handle. Every call
// checks the handle first: a default handle raises ArgumentException ("... please use the
// appropriate Create method"), a null node ArgumentNullException, a deleted playable
// InvalidOperationException ("... It may have been deleted.").
struct AnimationPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// A clip played at a speed, with the foot IK and the start offset removal flags.
struct AnimationClipPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimationClipPlayableMembers.h"
    AnimationClip* get_clip() { return GetAnimationClip(&handle); }
    float get_speed() { return GetSpeed(&handle); }
    void set_speed(float value) { SetSpeed(&handle, value); }
    bool get_applyFootIK() { return GetApplyFootIK(&handle); }
    void set_applyFootIK(bool value) { SetApplyFootIK(&handle, value); }
    bool get_removeStartOffset() { return GetRemoveStartOffset(&handle); }
    void set_removeStartOffset(bool value) { SetRemoveStartOffset(&handle, value); }
    CV_STRUCT(AnimationClipPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

struct AnimationMixerPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationMixerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

struct AnimationLayerMixerPlayable
{
    PlayableHandle handle;
    CV_STRUCT(AnimationLayerMixerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// Offsets its inputs' result by a position and a rotation.
struct AnimationOffsetPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimationOffsetPlayableMembers.h"
    Vector3f get_position() { return GetPosition(&handle); }
    void set_position(const Vector3f& value) { SetPosition(&handle, value); }
    Quaternionf get_rotation() { return GetRotation(&handle); }
    void set_rotation(const Quaternionf& value) { SetRotation(&handle, value); }
    CV_STRUCT(AnimationOffsetPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};

// A controller played in a graph: its layers, states, clips and parameters as the animator's.
// Parameters by name or hash log their warnings ("Parameter '%s' does not exist.", "Hash %d" for
// hashes, "Animator has not been initialized." while the controller is not bound) and answer
// their neutral values. States go by name (hashed here with the animator's hash) or by hash; the
// shorter forms take layer -1 and, for the fixed-time cross-fade, time 0, otherwise -infinity.
// Clip information into a null list raises ArgumentNullException ("clips") before any call; a
// parameter index outside the parameters raises IndexOutOfRangeException.
struct AnimatorControllerPlayable
{
    PlayableHandle handle;
#include "ScriptingAPI/Members/AnimatorControllerPlayableMembers.h"
    RuntimeAnimatorController* get_animatorController() { return GetAnimatorControllerInternal(&handle); }
    int32_t GetLayerCount() { return GetLayerCountInternal(&handle); }
    cv::Str GetLayerName(int32_t layer) { return GetLayerNameInternal(&handle, layer); }
    int32_t GetLayerIndex(cv::Str name) { return GetLayerIndexInternal(&handle, name); }
    float GetLayerWeight(int32_t layer) { return GetLayerWeightInternal(&handle, layer); }
    void SetLayerWeight(int32_t layer, float weight) { SetLayerWeightInternal(&handle, layer, weight); }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layer) { return GetCurrentAnimatorStateInfoInternal(&handle, layer); }
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layer) { return GetNextAnimatorStateInfoInternal(&handle, layer); }
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int32_t layer) { return GetAnimatorTransitionInfoInternal(&handle, layer); }
    cv::Array<AnimatorClipInfo>* GetCurrentAnimatorClipInfo(int32_t layer) { return GetCurrentAnimatorClipInfoInternal(&handle, layer); }
    cv::Array<AnimatorClipInfo>* GetNextAnimatorClipInfo(int32_t layer) { return GetNextAnimatorClipInfoInternal(&handle, layer); }
    void GetCurrentAnimatorClipInfo(int32_t layer, System::Object* clips);
    void GetNextAnimatorClipInfo(int32_t layer, System::Object* clips);
    int32_t GetCurrentAnimatorClipInfoCount(int32_t layer) { return GetAnimatorClipInfoCountInternal(&handle, layer, true); }
    int32_t GetNextAnimatorClipInfoCount(int32_t layer) { return GetAnimatorClipInfoCountInternal(&handle, layer, false); }
    cv::Str ResolveHash(int32_t hash) { return ResolveHashInternal(&handle, hash); }
    AnimatorControllerParameter* GetParameter(int32_t index);
    bool IsInTransition(int32_t layer) { return IsInTransitionInternal(&handle, layer); }
    int32_t get_parameterCount() { return GetParameterCountInternal(&handle); }
    cv::Array<AnimatorControllerParameter*>* get_parameters() { return GetParametersArrayInternal(&handle); }
    bool HasState(int32_t layer, int32_t stateID) { return HasStateInternal(&handle, layer, stateID); }
    void Play(int32_t stateNameHash, int32_t layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInternal(&handle, stateNameHash, layer, normalizedTime);
    }
    void Play(cv::Str stateName, int32_t layer = -1, float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInternal(&handle, StringToHash(stateName), layer, normalizedTime);
    }
    void CrossFade(cv::Str stateName, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        CrossFadeInternal(&handle, StringToHash(stateName), transitionDuration, layer, normalizedTime);
    }
    void PlayInFixedTime(cv::Str stateName, int32_t layer = -1, float fixedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInFixedTimeInternal(&handle, StringToHash(stateName), layer, fixedTime);
    }
    void CrossFadeInFixedTime(cv::Str stateName, float transitionDuration, int32_t layer = -1, float fixedTime = 0.0f)
    {
        CrossFadeInFixedTimeInternal(&handle, StringToHash(stateName), transitionDuration, layer, fixedTime);
    }
    void CrossFade(int32_t stateNameHash, float transitionDuration, int32_t layer = -1,
                   float normalizedTime = -std::numeric_limits<float>::infinity())
    {
        CrossFadeInternal(&handle, stateNameHash, transitionDuration, layer, normalizedTime);
    }
    void PlayInFixedTime(int32_t stateNameHash, int32_t layer = -1, float fixedTime = -std::numeric_limits<float>::infinity())
    {
        PlayInFixedTimeInternal(&handle, stateNameHash, layer, fixedTime);
    }
    void CrossFadeInFixedTime(int32_t stateNameHash, float transitionDuration, int32_t layer = -1, float fixedTime = 0.0f)
    {
        CrossFadeInFixedTimeInternal(&handle, stateNameHash, transitionDuration, layer, fixedTime);
    }
    void SetFloat(cv::Str name, float value) { SetFloatString(&handle, name, value); }
    void SetFloat(int32_t id, float value) { SetFloatID(&handle, id, value); }
    float GetFloat(cv::Str name) { return GetFloatString(&handle, name); }
    float GetFloat(int32_t id) { return GetFloatID(&handle, id); }
    void SetBool(cv::Str name, bool value) { SetBoolString(&handle, name, value); }
    void SetBool(int32_t id, bool value) { SetBoolID(&handle, id, value); }
    bool GetBool(cv::Str name) { return GetBoolString(&handle, name); }
    bool GetBool(int32_t id) { return GetBoolID(&handle, id); }
    void SetInteger(cv::Str name, int32_t value) { SetIntegerString(&handle, name, value); }
    void SetInteger(int32_t id, int32_t value) { SetIntegerID(&handle, id, value); }
    int32_t GetInteger(cv::Str name) { return GetIntegerString(&handle, name); }
    int32_t GetInteger(int32_t id) { return GetIntegerID(&handle, id); }
    void SetTrigger(cv::Str name) { SetTriggerString(&handle, name); }
    void SetTrigger(int32_t id) { SetTriggerID(&handle, id); }
    void ResetTrigger(cv::Str name) { ResetTriggerString(&handle, name); }
    void ResetTrigger(int32_t id) { ResetTriggerID(&handle, id); }
    bool IsParameterControlledByCurve(cv::Str name) { return IsParameterControlledByCurveString(&handle, name); }
    bool IsParameterControlledByCurve(int32_t id) { return IsParameterControlledByCurveID(&handle, id); }
    CV_STRUCT(AnimatorControllerPlayable, CV_FIELD(handle, {cv::kFieldAttrPrivate}));
};
}  // namespace VexraEngine::Experimental::Director

namespace VexraEngine
{
// The base of the scripts a controller's states and state machines carry. Its own message methods
// are empty and never called: the animator calls a derived class's methods of these names.
class StateMachineBehaviour : public ScriptableObject
{
public:
    void OnStateEnter(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateUpdate(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateExit(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMove(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateIK(Animator*, AnimatorStateInfo, int32_t) {}
    void OnStateMachineEnter(Animator*, int32_t) {}
    void OnStateMachineExit(Animator*, int32_t) {}
    // The same messages with the controller playable that runs the state (C++ names of their own).
    using ControllerPlayable = Experimental::Director::AnimatorControllerPlayable;
    void OnStateEnterInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateUpdateInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateExitInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMoveInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateIKInGraph(Animator*, AnimatorStateInfo, int32_t, ControllerPlayable) {}
    void OnStateMachineEnterInGraph(Animator*, int32_t, ControllerPlayable) {}
    void OnStateMachineExitInGraph(Animator*, int32_t, ControllerPlayable) {}
    CV_CLASS(StateMachineBehaviour, ScriptableObject, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract),
             CV_METHODS(OnStateEnter, OnStateUpdate, OnStateExit, OnStateMove, OnStateIK, OnStateMachineEnter,
                        OnStateMachineExit),
             CV_METHOD_AS(OnStateEnterInGraph, "OnStateEnter"),
             CV_METHOD_AS(OnStateUpdateInGraph, "OnStateUpdate"),
             CV_METHOD_AS(OnStateExitInGraph, "OnStateExit"),
             CV_METHOD_AS(OnStateMoveInGraph, "OnStateMove"),
             CV_METHOD_AS(OnStateIKInGraph, "OnStateIK"),
             CV_METHOD_AS(OnStateMachineEnterInGraph, "OnStateMachineEnter"),
             CV_METHOD_AS(OnStateMachineExitInGraph, "OnStateMachineExit"));
};
}  // namespace VexraEngine

#undef VEXRA_ROW
