#pragma once
// Animation playables: the playables whose trees an animator evaluates into one EvaluationOutput
// (values with the mask of those written, root motion, human poses). A clip playable samples one
// clip through the clip binding set of the animator's evaluation constant, a mixer averages its
// inputs by weight, a layer mixer stacks its inputs as override or additive layers restricted by
// value and body masks. The animation output connects a graph to its consumer (the animator): it
// names the tree to evaluate and asks the director for the consumer's evaluate and write passes.
//
// Evaluation reads the input-port weights of the playables themselves; the director's traversal
// only advances their times. A port is resolved through non-animation playables by their input
// port 0 (the pass-through rule); an input that resolves to nothing is skipped.
//
// Threads: binding (Allocate, DeallocateMemory), collections and connection changes on the main
// thread; Evaluate on the consumer's job, one tree by one job at a time, touching only the tree's
// own records and the buffers passed in.
#include <cstdint>
#include <vector>

#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/HumanPoseOps.h"
#include "Runtime/AnimationEvaluation/MotionOutput.h"
#include "Runtime/Director/Playable.h"

class AnimationClip;
struct AnimationManagedClassTable;
struct ClipBindingSet;
struct ClipBindingSetEntry;

namespace orvane::animation
{
struct AvatarConstant;
struct SkeletonTQSMap;
struct ClipMemory;
struct ClipMotionInput;
struct ClipMuscleConstant;
struct ClipValueBinding;
struct ControllerConstant;
struct StateMachineMemory;
}
namespace cv
{
class Class;
}

// What the animator binds a tree to (its evaluation constant).
struct AnimationEvaluationConstant
{
    const orvane::animation::ValueArrayConstant* valueConstant = nullptr;
    const orvane::animation::ValueArray* defaultValues = nullptr;
    const orvane::animation::AvatarConstant* avatar = nullptr;  // null: no avatar
    const ClipBindingSet* clipBindingSet = nullptr;
    // Per avatar skeleton node the value indexes of its position, rotation and scale in the value
    // layout (the animator's binding); null: no root-motion bone compensation.
    const orvane::animation::SkeletonTQSMap* avatarValueIndexes = nullptr;
    // The layout's float bindings (value k of the float section is binding k): what a controller
    // finds its curve-driven parameters by (class 95 bindings naming them). Null: none.
    const struct GenericBinding* floatBindings = nullptr;
    uint64_t floatBindingCount = 0;
    bool curveCountsFromBindingSet = false;
    bool isGenericWithRootMotion = false;
    bool isHuman = false;
    bool excludeBasePose = false;  // evaluation outputs are made without a base pose
    bool valid = false;
};

struct AnimationEvaluationInput
{
    const orvane::animation::AvatarInput* avatarInput = nullptr;
    bool additive = false;
    bool wholeCycles = false;                            // handed to the clip motion
    const orvane::human::HumanPoseMask* bodyMask = nullptr;  // null: the full mask
    const orvane::animation::ValueArray* defaultValues = nullptr;  // null: the constant's
    const orvane::animation::ValueArray* baseValues = nullptr;     // beneath the current layer
};

struct AnimationEvaluationResult
{
    orvane::animation::EvaluationOutput* output = nullptr;
    bool applyFootIK = false;
};

class AnimationClipPlayable;
class AnimationPosePlayable;

// What the animator needs to fire one clip's events for a frame: the clip, the state it plays for,
// its weight, and the range of clip time covered since the previous advance.
struct AnimationClipState
{
    AnimationClip* clip = nullptr;
    uint32_t stateInfo[2][4] = {};
    int32_t stateInt = 0;
    int32_t instanceID = 0;
    float weight = 0.0f;
    float speed = 1.0f;
    bool fire = true;
    float previousTime = 0.0f;  // clip seconds
    float currentTime = 0.0f;   // clip seconds, whole cycles crossed since the previous included
};

enum AnimationClipEventFlags : int32_t
{
    kClipEventsFromPreviousTime = 1,   // the range starts at the previous time inclusive
    kClipEventsClampToTransition = 2,  // the range ends with the transition in progress
    kClipEventsIdle = 128,
};

class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    ~AnimationPlayable() override;

    void Allocate(const AnimationEvaluationConstant& constant) { AllocateMemory(constant); }
    // Base: every resolved input in port order into the same result.
    virtual void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                          AnimationEvaluationResult& result);
    virtual void CollectAnimationClips(std::vector<AnimationClip*>& clips);
    virtual void PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous);
    virtual void CollectClipPlayables(std::vector<AnimationClipPlayable*>& playables);
    // Base: every resolved input with the weight times its port's weight.
    virtual void CollectClipStates(std::vector<AnimationClipState>& states, float weight);
    virtual void AllocateMemory(const AnimationEvaluationConstant& constant);
    virtual void DeallocateMemory();
    virtual bool NeedsRebind();
    virtual AnimationClip* GetAnimationClip() const { return nullptr; }
    // The entry of the animation module's managed class table naming this playable's class.
    virtual cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const;
    // The managed class of this playable (null while the scripting runtime lacks it).
    cv::Class* GetScriptClass() const;

    bool SetInputConnection(Playable* playable, int32_t port) override;
    void OnDestroy() override;

    // The animation playable an input port leads to through non-animation playables; null for none.
    AnimationPlayable* ResolveInput(int32_t port) const;
    bool IsAllocated() const { return m_Allocated; }
    bool GetBindingsChanged() const { return m_BindingsChanged; }
    // Internal wiring of a tree its owner rebuilds itself never asks the consumer to rebind.
    void ClearBindingsChanged() { m_BindingsChanged = false; }

    // The animator's steps around an evaluation of a tree: the result's mask cleared and its motion
    // reset; afterwards the values nobody wrote take the defaults and (unless the avatar input
    // blends velocities) the summed displacements become velocities again.
    static void PrepareEvaluationOutput(const AnimationEvaluationConstant& constant, orvane::animation::EvaluationOutput& result);
    static void FinishEvaluation(const AnimationEvaluationConstant& constant, const orvane::animation::AvatarInput& avatarInput,
                                 orvane::animation::EvaluationOutput& result);

protected:
    orvane::animation::EvaluationOutput* NewEvaluationOutput(const AnimationEvaluationConstant& constant);
    orvane::animation::EvaluationOutput* NewEvaluationOutput(const AnimationEvaluationConstant& constant, orvane::memory::Allocator& allocator);
    orvane::memory::OrvaneAllocator m_Allocator{MemLabel::Animation};
    bool m_BindingsChanged = false;
    bool m_RebindNeeded = false;
    bool m_Allocated = false;
};

class AnimationClipPlayable : public AnimationPlayable
{
public:
    static AnimationClipPlayable* Create(PlayableGraph* graph, AnimationClip* clip);
    explicit AnimationClipPlayable(AnimationClip* clip = nullptr);
    ~AnimationClipPlayable() override;

    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  AnimationEvaluationResult& result) override;
    void CollectAnimationClips(std::vector<AnimationClip*>& clips) override;
    void CollectClipPlayables(std::vector<AnimationClipPlayable*>& playables) override;
    // A clip with events, once it has advanced with a non-zero delta, reports its range when its
    // weight is positive or its event flags ask for it; nothing at all for a clip without events.
    void CollectClipStates(std::vector<AnimationClipState>& states, float weight) override;
    void AllocateMemory(const AnimationEvaluationConstant& constant) override;
    void DeallocateMemory() override;
    AnimationClip* GetAnimationClip() const override { return m_Clip; }
    cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const override;
    void SetClipEventFlags(int32_t flags) { m_EventFlags = flags; }
    int32_t GetClipEventFlags() const { return m_EventFlags; }
    int32_t GetAdvanceState() const { return m_AdvanceState; }
    // Set by the state machine that plays the clip (the second record's third value is the
    // state's speed, a float); the memory pointer says whether the records are set.
    // With kClipEventsClampToTransition the range ends where the memory's transition ends.
    void SetStateInfo(const uint32_t (&records)[2][4], int32_t value, const orvane::animation::StateMachineMemory* stateMachineMemory);
    const uint32_t (&GetStateInfo() const)[2][4] { return m_StateInfo; }
    // The state machine step sets the time directly (the director does not advance the clips of
    // a controller): time and previous time in clip seconds, advancing the event state as a
    // traversal's advance by their difference would.
    void SetStateTime(double time, double previousTime);
    // The state message pending on the clip (25 enter, 26 exit, 28 update, 128 none), the
    // evaluation phase of the controller and whether its state writes defaults.
    uint32_t GetPendingMessages() const { return m_PendingMessages; }
    void SetPendingMessages(uint32_t messages) { m_PendingMessages = messages; }
    void SetStatePhase(uint32_t phase, bool writeDefaults)
    {
        m_StatePhase = phase;
        m_WriteDefaults = writeDefaults;
    }
    uint32_t GetStatePhase() const { return m_StatePhase; }
    bool GetWriteDefaults() const { return m_WriteDefaults; }
    float GetSpeedFactor() const { return m_SpeedFactor; }
    bool GetMirror() const { return m_Mirror; }
    float GetCycleOffset() const { return m_CycleOffset; }
    void PrepareTime(double delta) override;
    void SetTime(double time) override;

    void SetClip(AnimationClip* clip);
    double GetClipPreviousTime() const { return m_PreviousTime; }
    void SetSpeedFactor(float factor) { m_SpeedFactor = factor; }
    void SetMirror(bool mirror) { m_Mirror = mirror; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetKeepUnanimatedValues(bool keep) { m_KeepUnanimatedValues = keep; }
    bool GetApplyFootIK() const { return m_ApplyFootIK; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }
    bool GetRemoveStartOffset() const { return m_RemoveStartOffset; }
    void SetRemoveStartOffset(bool remove) { m_RemoveStartOffset = remove; }
    bool HasCurves() const { return m_HasCurves; }
    bool HasRootMotion() const { return m_HasRootMotion; }
    bool IsBound() const { return m_MuscleClip != nullptr; }

    // What a target match follows (an avatar input's target index): the motion transform, the
    // body root, or (on a humanoid) one of the four goals; past them the motion transform.
    enum TargetIndex : int32_t
    {
        kTargetRoot = 0,
        kTargetBody = 1,
        kTargetLeftFoot = 2,
        kTargetRightFoot = 3,
        kTargetLeftHand = 4,
        kTargetRightHand = 5,
    };

private:
    // The transform the target index names, from the clip sampled at the normalized target time.
    orvane::math::xform TargetTransform(const AnimationEvaluationConstant& constant, const orvane::animation::ClipMotionInput& motionInput,
                                        int32_t targetIndex, float targetTime);
    void ReleaseClipMemory();
    void EvaluateUnbound(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                         AnimationEvaluationResult& result);

    const orvane::animation::ClipMuscleConstant* m_MuscleClip = nullptr;
    const orvane::animation::ClipValueBinding* m_ClipBinding = nullptr;
    orvane::animation::ClipMemory* m_ClipMemory = nullptr;
    uint32_t m_CurveCount = 0;
    double m_PreviousTime = 0.0;
    float m_SpeedFactor = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
    bool m_KeepUnanimatedValues = true;
    int32_t m_AdvanceState = 0;  // 0 never advanced with a delta, 1 first such advance, 2 later
    int32_t m_EventFlags = kClipEventsIdle;
    const orvane::animation::StateMachineMemory* m_StateMachineMemory = nullptr;
    uint32_t m_StateInfo[2][4] = {};
    int32_t m_StateInfoInt = 0;
    uint32_t m_PendingMessages = 128;
    uint32_t m_StatePhase = 0;
    bool m_WriteDefaults = true;
    AnimationClip* m_Clip = nullptr;
    bool m_ApplyFootIK = true;
    bool m_RemoveStartOffset = false;
    bool m_HasCurves = false;
    bool m_HasRootMotion = false;
};

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    static AnimationMixerPlayable* Create(PlayableGraph* graph, bool normalizeWeights = false);
    explicit AnimationMixerPlayable(bool normalizeWeights = false) : m_NormalizeWeights(normalizeWeights) {}

    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  AnimationEvaluationResult& result) override;
    bool GetNormalizeWeights() const { return m_NormalizeWeights; }
    void SetNormalizeWeights(bool normalize) { m_NormalizeWeights = normalize; }
    cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const override;

private:
    bool m_NormalizeWeights;
};

// The mixer a controller layer's state machine plays through: a mixer whose ports the state
// machine step wires by its layout word. Layout 2 (as built): port 0 the current state's mixer,
// port 1 the next state's, port 2 a pose playable; layout 0 (an interrupted transition): the pose
// playable in port 0, the interrupted state's mixer in port 2. Only the step changes the layout;
// evaluation is the mixer's. Scripts see it as a mixer.
class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    static AnimationStateMachineMixerPlayable* Create(PlayableGraph* graph);
    AnimationStateMachineMixerPlayable() : AnimationMixerPlayable(false) {}

    int32_t GetLayout() const { return m_Layout; }
    void SetLayout(int32_t layout) { m_Layout = layout; }
    // A finished transition. Layout 2: ports 0 and 1 exchanged (the next state's mixer becomes
    // the current one) and the mixer now in port 1 loses its clips and clip weights. Layout 0:
    // the next state's mixer to port 0, the interrupted one to port 1, the pose playable to port 2
    // (its foot IK off), layout 2. Either way ports 1 and 2 then weigh 0.
    void CompleteTransition();
    // An interrupted transition: the pose playable (port 2 in layout 2) takes the foot IK flag and
    // moves to port 0, the current state's mixer to port 2 (weight 0); layout 0.
    void InterruptTransition(bool footIK);
    // Makes the layout agree with a state machine's interrupted flag.
    void SyncMixerLayout(bool interrupted, bool footIK);
    // The state mixer of the current (port 0) or next (port 1) state; null when the port holds
    // something else (the pose playable while interrupted).
    AnimationMixerPlayable* GetStateMixer(bool current) const;
    AnimationPosePlayable* GetPosePlayable() const;
    // The two state mixers its owner wired in (the step asks for them every frame: known ones are
    // found by address).
    void SetStateMixers(AnimationMixerPlayable* first, AnimationMixerPlayable* second)
    {
        m_StateMixers[0] = first;
        m_StateMixers[1] = second;
    }

private:
    // Reconnects the three ports in the given order (internal wiring: no rebind asked).
    void Rewire(Playable* port0, Playable* port1, Playable* port2);

    int32_t m_Layout = 2;
    AnimationMixerPlayable* m_StateMixers[2] = {};
};

// Carries a position and a rotation for the script side; evaluates as its inputs do.
class AnimationOffsetPlayable : public AnimationPlayable
{
public:
    static AnimationOffsetPlayable* Create(PlayableGraph* graph);

    cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const override;
    orvane::math::float3 GetPosition() const { return m_Position; }
    void SetPosition(const orvane::math::float3& position) { m_Position = position; }
    // The stored rotation normalized; the identity when its squared length is at most 1e-30.
    orvane::math::float4 GetRotation() const;
    void SetRotation(const orvane::math::float4& rotation) { m_Rotation = rotation; }

private:
    orvane::math::float3 m_Position{};
    orvane::math::float4 m_Rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

// Replays a captured pose: a capture requested is taken from the previous result at the next
// PreEvaluate (all of its values, motion and human poses), and every evaluation copies it out.
class AnimationPosePlayable : public AnimationPlayable
{
public:
    static AnimationPosePlayable* Create(PlayableGraph* graph);
    ~AnimationPosePlayable() override;

    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  AnimationEvaluationResult& result) override;
    void PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous) override;
    void AllocateMemory(const AnimationEvaluationConstant& constant) override;
    void DeallocateMemory() override;

    void RequestCapture() { m_CapturePending = true; }
    bool IsCapturePending() const { return m_CapturePending; }
    void SetApplyFootIK(bool apply) { m_ApplyFootIK = apply; }

private:
    void ReleasePose();

    orvane::animation::EvaluationOutput* m_Pose = nullptr;
    bool m_CapturePending = false;
    bool m_ApplyFootIK = false;
};

// An element of a layer's skeleton mask: a transform path's hash and its weight (> 0 passes).
struct SkeletonMaskElement
{
    uint32_t pathHash = 0;
    float weight = 0.0f;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    struct Layer
    {
        const orvane::human::HumanPoseMask* bodyMask = nullptr;  // null: the evaluation input's
        float weight = 0.0f;
        bool reserved = false;
        bool additive = false;
    };

    static AnimationLayerMixerPlayable* Create(PlayableGraph* graph);
    ~AnimationLayerMixerPlayable() override;

    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  AnimationEvaluationResult& result) override;
    void AllocateMemory(const AnimationEvaluationConstant& constant) override;
    void DeallocateMemory() override;
    bool SetInputConnection(Playable* playable, int32_t port) override;
    // The port's weight, mirrored in its layer record.
    void SetInputWeight(int32_t port, float weight) override;

    // Null for a port past the layers.
    Layer* GetLayer(int32_t index);
    // The layer's own output of the last evaluation (null past the layers or unbound).
    const orvane::animation::EvaluationOutput* GetLayerOutput(int32_t index) const;
    // The transforms a layer writes (an empty list: all); floats always pass. Takes effect at the
    // next binding.
    void SetLayerSkeletonMask(int32_t index, std::vector<SkeletonMaskElement> elements);
    // The controller whose layers give the masks (null: the free-standing masks above). With it,
    // binding takes layer i's body mask and skeleton mask from the controller's layer i. Takes
    // effect at the next binding.
    void SetLayerConstants(const orvane::animation::ControllerConstant* constants);
    const orvane::animation::ControllerConstant* GetLayerConstants() const { return m_LayerConstants; }
    cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const override;

private:
    void ReleaseLayers();
    void BlendLayer(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                    AnimationEvaluationResult& result, const orvane::animation::EvaluationOutput& layer, bool additive,
                    bool humanBlending, const orvane::human::HumanPoseMask& bodyMask, float weight);

    std::vector<Layer> m_Layers;
    std::vector<std::vector<SkeletonMaskElement>> m_SkeletonMasks;
    std::vector<orvane::animation::EvaluationOutput*> m_LayerOutputs;
    std::vector<orvane::animation::ValueArrayMask*> m_LayerMasks;
    std::vector<uint8_t> m_HumanFlags;
    // The controller layers' body masks the layer records point at while bound.
    std::vector<orvane::human::HumanPoseMask> m_ConstantBodyMasks;
    const orvane::animation::ControllerConstant* m_LayerConstants = nullptr;
};

// The consumer of an animation output (the animator): its outputs and its two passes.
class AnimationOutputTarget
{
public:
    virtual void AddOutput(class AnimationPlayableOutput* output) = 0;
    virtual void RemoveOutput(class AnimationPlayableOutput* output) = 0;
    virtual void OnOutputSourceChanged(Playable* source, int32_t sourcePort) = 0;
    // 0 normal, 1 animate physics, 2 unscaled time.
    virtual int32_t GetUpdateMode() const = 0;
    virtual void EvaluatePass(class AnimationPlayableOutput* output) = 0;
    virtual void WritePass(class AnimationPlayableOutput* output) = 0;
    // The animator behind the target, for the batched passes (a cross-cast costs each frame).
    virtual class Animator* AsAnimator() { return nullptr; }

protected:
    ~AnimationOutputTarget() = default;
};

class AnimationPlayableOutput : public PlayableOutput
{
public:
    // A new output of the graph named by the CRC-32 of its name.
    static AnimationPlayableOutput* Create(PlayableGraph* graph, const char* name);
    AnimationPlayableOutput(uint32_t nameHash, PlayableGraph* graph) : PlayableOutput(nameHash, graph) {}

    void Cleanup() override;
    int32_t GetOutputType() const override { return 0; }
    // The evaluate and write passes: stages 3 and 4 while playing (0 and 1 for animate physics),
    // 2 and 5 otherwise.
    void GetStageCallbacks(std::vector<StageCallbackEntry>& list) const override;
    bool SetSourcePlayable(Playable* playable) override;
    void OnSourceChanged() override;

    void SetTarget(AnimationOutputTarget* target);
    AnimationOutputTarget* GetTarget() const { return m_Target; }
    // Only when it is the current target: detached and cleared.
    void DetachAnimator(AnimationOutputTarget* target);

    // Whether the player plays (null: it does).
    static void SetPlayingQuery(bool (*playing)());

private:
    void Detach();
    void Attach();
    static void EvaluatePassCallback(PlayableOutput* const* outputs, int32_t count);
    static void WritePassCallback(PlayableOutput* const* outputs, int32_t count);

    AnimationOutputTarget* m_Target = nullptr;
};
