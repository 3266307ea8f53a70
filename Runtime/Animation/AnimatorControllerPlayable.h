#pragma once
// The controller playable: one runtime animator controller inside a playable graph. It owns the
// controller's run-time records (input, memory, workspace) and an internal tree that mirrors the
// controller's layers: a layer mixer on input 0, per layer a state machine mixer (layout 2: the
// current-state mixer at weight 1, the next-state mixer and a pose playable at 0), and in every
// state mixer as many clip playables as the largest clip count of any state of the machine in
// one motion set, then a pose playable, all at weight 0. The director does not traverse its
// inputs: the tree is advanced by the state machine step.
//
// Parameters are read and set by id with result codes (several may be set at once in a report):
// a parameter a clip curve drives (its entry in the curve-driven map) refuses every setter.
//
// Layer queries check the layer first (uninitialized: false silently; outside the layers: the
// warning "Invalid Layer Index '%d'"). GotoState validates the layer and the state, then leaves a
// request on the layer for the state machine step.
//
// The state machine step (ControllerStateMachine.h) runs in PrepareFrame, once per frame while the
// graph plays: every state machine in order, consumed triggers reset, layer weights pushed. The
// state messages it decides are kept per frame (GetStateMessages) for the behaviours.
#include <vector>

#include "Runtime/Core/Containers/String.h"

#include "Runtime/Animation/AnimationPlayables.h"

class RuntimeAnimatorController;
struct StateMachineFrameInput;

namespace orvane::animation
{
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct StateMachineConstant;
}  // namespace orvane::animation

enum AnimatorParameterResult : int32_t
{
    kParameterOK = 1,
    kParameterTypeMismatch = 2,
    kParameterDoesNotExist = 4,
    kAnimatorNotInitialized = 8,
    kParameterIsControlledByCurve = 16,
};

// A state message decided by the last step: the layer owning the state machine, the state's index
// and full path hash, and 25 (enter), 26 (exit) or 28 (update).
struct ControllerStateMessage
{
    int32_t layer = 0;
    uint32_t stateIndex = 0;
    uint32_t fullPathID = 0;
    uint32_t message = 0;
};

// A state of a layer as scripts see it.
struct AnimatorStateInfo
{
    uint32_t nameID = 0;
    uint32_t pathID = 0;
    uint32_t fullPathID = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;
    float speed = 0.0f;
    float speedMultiplier = 0.0f;
    uint32_t tagID = 0;
    bool loop = false;
};

enum AnimatorStateKind : int32_t
{
    kStateCurrent = 0,
    kStateNext = 1,
    kStateExit = 2,
    kStateInterrupted = 3,
};

struct AnimatorTransitionInfo
{
    uint32_t fullPathID = 0;
    uint32_t userID = 0;
    uint32_t nameID = 0;
    float normalizedTime = 0.0f;
    bool anyState = false;
    uint32_t transitionType = 0;
};

struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

// A parameter of the controller: its name, type (1 float, 3 int, 4 bool, 9 trigger) and default.
struct AnimatorControllerParameter
{
    core::string name;
    uint32_t nameID = 0;
    uint32_t type = 0;
    float defaultFloat = 0.0f;
    int32_t defaultInt = 0;
    bool defaultBool = false;
};

struct StateMachineBehaviourVectorDescription;
class AnimatorControllerPlayable;

// What the dispatch of behaviour messages asks of the playable that owns the behaviours.
class IStateMachineBehaviourSender
{
public:
    // False once the playable lost its controller data (a behaviour reset the animator): a walk
    // of sends stops.
    virtual bool IsSenderActive() const = 0;
    virtual bool HasBehaviours() const = 0;
    // One instance id per behaviour of the controller, in its order (copies, or the shared
    // originals; 0 where none).
    virtual const std::vector<int32_t>& GetBehaviourInstanceIDs() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// Passed to every send: the animator (its instance id), the playable and its sender.
struct StateMachineBehaviourContext
{
    int32_t animator = 0;
    AnimatorControllerPlayable* playable = nullptr;
    IStateMachineBehaviourSender* sender = nullptr;
};

// The dispatch of one message (one of the bits 1 enter, 2 exit, 4 update, 8 move, 16 IK) to the
// behaviours of a state of a layer; true when a behaviour's method ran. The animator installs it;
// null: messages are decided but go nowhere.
using StateMachineMessageSender = bool (*)(const StateMachineBehaviourContext& context, const struct AnimatorStateInfo& state,
                                           int32_t layer, uint32_t message);
void SetStateMachineMessageSender(StateMachineMessageSender sender);
// The dispatch of a state machine message (32 enter, 64 exit) to the behaviours of a selector
// state (by its full path) of a layer, sent while the step passes the selector.
using StateMachineNodeMessageSender = bool (*)(const StateMachineBehaviourContext& context, uint32_t fullPathID, int32_t layer,
                                               uint32_t message);
void SetStateMachineNodeMessageSender(StateMachineNodeMessageSender sender);

// A selector state passed by a step: its full path, the layer and 32 (entry) or 64 (exit).
struct ControllerNodeMessage
{
    uint32_t fullPathID = 0;
    int32_t layer = 0;
    uint32_t message = 0;
};

class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    static AnimatorControllerPlayable* Create(PlayableGraph* graph);
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    // No effect when unchanged; otherwise binds the records and builds the tree. A controller
    // without a constant logs "The Animator Controller (%s) you have used is not valid.
    // Animations will not play" and leaves the playable uninitialized.
    void SetController(RuntimeAnimatorController* controller);
    // Takes another controller over the same records (an override controller of the bound base, or
    // back) without rebuilding: the states go on, the clips are taken again. A controller of
    // another constant is set as SetController sets it.
    void SetControllerKeepState(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const;
    bool IsInitialized() const { return m_Memory != nullptr; }
    bool SupportsJobPrepare() const override { return m_JobSafe; }

    const orvane::animation::ControllerConstant* GetControllerConstant() const { return m_Constant; }
    orvane::animation::ControllerMemory* GetControllerMemory() const { return m_Memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    // Null outside the controller's state machines and motion sets.
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const;
    // Layer 0 weighs 1; another layer its weight times its motion set's automatic weight (its
    // layer record keeps the weight alone); additive layers are marked.
    void ApplyLayerWeights();

    int32_t SetFloat(uint32_t id, float value);
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id) { return SetBool(id, true); }
    int32_t ResetTrigger(uint32_t id) { return SetBool(id, false); }
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t IsParameterControlledByCurve(uint32_t id) const;
    // The script forms by name: the id is the name's hash, any result but 1 is reported with the
    // name (the getters answer 0 or false then).
    void SetFloatByName(const char* name, float value);
    void SetIntegerByName(const char* name, int32_t value);
    void SetBoolByName(const char* name, bool value);
    void SetTriggerByName(const char* name) { SetBoolByName(name, true); }
    void ResetTriggerByName(const char* name) { SetBoolByName(name, false); }
    float GetFloatByName(const char* name) const;
    int32_t GetIntegerByName(const char* name) const;
    bool GetBoolByName(const char* name) const;
    // True for a parameter a curve drives; any other result but 1 is reported.
    bool IsParameterControlledByCurveByName(const char* name) const;
    // One warning per set bit of a result, naming the parameter, against the controller.
    void ReportParameterResult(int32_t result, const char* name) const;
    void ReportParameterResultByID(int32_t result, uint32_t id) const;
    // One entry per parameter: -1, or the generic binding through which a clip animates it
    // (empty until the evaluation binds the controller).
    std::vector<int32_t>& GetCurveDrivenMap() { return m_CurveDriven; }

    int32_t GetLayerCount() const;
    core::string GetLayerName(int32_t layer) const;
    int32_t GetLayerIndex(const char* name) const;
    float GetLayerWeight(int32_t layer) const;
    void SetLayerWeight(int32_t layer, float weight);
    bool IsInTransition(int32_t layer) const;
    bool HasState(int32_t layer, uint32_t stateID) const;
    bool ValidateLayer(int32_t layer) const;
    // Play (duration 0) and CrossFade: time in normalized or, with fixedTime, fixed time;
    // negative infinity keeps a state already playing. Refused with a warning for an unknown
    // state (layer -1), an invalid layer or a synchronised layer.
    bool GotoState(int32_t layer, uint32_t stateID, bool fixedTime, float time, float transitionDuration,
                   float transitionOffset);
    const orvane::animation::ControllerInput* GetControllerInput() const { return m_Input; }
    // The animator's speed, which scales each step's delta time (nothing before the records exist).
    void SetSpeed(float speed)
    {
        if (m_Input != nullptr)
            m_Input->speed = speed;
    }

    // The state of the kind on the layer (the next one only while in a transition); false for an
    // invalid layer (warned) or a state index outside the machine.
    bool GetStateInfo(int32_t layer, int32_t kind, AnimatorStateInfo& info) const;
    // The transition in progress (zeros and any-state for a scripted one); false when none.
    bool GetTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const;
    // The clips of the current or next state with their weights in the layer; false while the
    // current state is interrupted or without the state mixer.
    bool GetClipInfo(int32_t layer, bool current, std::vector<AnimatorClipInfo>& clips) const;
    int32_t GetClipInfoCount(int32_t layer, bool current) const;
    // One record per parameter in order (none when uninitialized).
    void GetParameters(std::vector<AnimatorControllerParameter>& parameters) const;

    void OnDestroy() override;

    // The director's per-frame call: steps the state machines (nothing before the first frame of
    // playback, while played back, or without the internal tree).
    void PrepareFrame(const FrameData& data) override;
    // One step of every state machine by the delta time (what PrepareFrame runs).
    void UpdateStateMachines(float deltaTime);
    // The animator's report that its first update completed ("m_FirstEval" 1 -> 2).
    void FirstUpdateComplete();
    // The clips of the states playing taken again from the controller (its clips changed).
    void RetakeClips();
    // The controller memory replaced by a copy in one block (its byte size kept); nothing when
    // already compact.
    void CompactMemory();
    bool IsMemoryCompact() const { return m_MemoryBlobSize != 0; }
    // A recorded memory of this controller (same state machines, motion sets, layers and
    // parameters; otherwise refused with an error) copied in: the state machines are then played
    // back, not stepped, and each layer's state machine mixer takes the layout its interrupted
    // flag asks for.
    bool RestoreMemory(const orvane::animation::ControllerMemory& recorded);
    // The clips and mixers of a restored memory take its states' times and weights: the state
    // machines run once without time passing (no selector messages; the state messages are
    // dropped), so that playback evaluates the recorded pose, not the clips' last times.
    void PoseRestoredMemory();
    const std::vector<ControllerStateMessage>& GetStateMessages() const { return m_StateMessages; }
    bool IsStateMachineActive() const { return m_StateMachineActive; }

    void Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                  AnimationEvaluationResult& result) override;
    void PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous) override;
    void CollectAnimationClips(std::vector<AnimationClip*>& clips) override;
    // Per layer of non-zero weight the clips of its current and next state mixers, by layer,
    // port and clip weight.
    void CollectClipStates(std::vector<AnimationClipState>& states, float weight) override;
    // With the consumer's layout: the curve-driven map (a parameter animated by a class 95 float
    // binding naming it gets that binding's float index), the layer constants handed to the layer
    // mixer, and the controller values (the layout's defaults) the tree evaluates over.
    void AllocateMemory(const AnimationEvaluationConstant& constant) override;
    void DeallocateMemory() override;
    // Its own managed class ("AnimatorControllerPlayable").
    cv::Class* AnimationManagedClassTable::*ScriptClassEntry() const override;

    // The controller's behaviours: a reference to nothing, to an object without a script or to a
    // behaviour whose class is shared between animators is kept as is, any other behaviour is
    // copied (hidden, flags 61). True when instance ids are kept.
    bool InstantiateBehaviours();
    // Destroys the copies (never a shared behaviour) and forgets the ids.
    void DestroyBehaviours();
    bool IsSenderActive() const override { return IsInitialized(); }
    bool HasBehaviours() const override { return !m_BehaviourIDs.empty(); }
    const std::vector<int32_t>& GetBehaviourInstanceIDs() const override { return m_BehaviourIDs; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override;
    void SetAnimator(int32_t animatorInstanceID) { m_BehaviourContext.animator = animatorInstanceID; }
    const StateMachineBehaviourContext& GetBehaviourContext() const { return m_BehaviourContext; }
    // Sends the messages of the last step in the group (7 enter, exit and update; 8 move; 16 IK),
    // per state machine and each layer playing it: the current state's (the state left when a
    // transition finished), the interrupted state's, then the next state's (the state entered).
    // Nothing before the first evaluated frame or without behaviours. True when one was received.
    bool SendStateMachineMessages(uint32_t group);

private:
    StateMachineFrameInput MakeFrameInput(uint32_t stateMachine, float deltaTime, float speed);
    void RefreshClips();
    void RecordStateMessages(uint32_t stateMachine);
    // The curve-driven parameters' values into the values at their bindings' float indexes.
    void WriteCurveDrivenParameters(orvane::animation::ValueArray& values) const;
    // A compact copy of the memory in one block of the playable's allocator, with its size.
    orvane::animation::ControllerMemory* CopyMemory(const orvane::animation::ControllerMemory& memory, uint64_t& size);
    void FreeMemory();
    // The parameter's position (its description index and value index), or a result code.
    int32_t FindParameter(uint32_t id, uint32_t type, bool setting, uint32_t& index) const;
    // The parameter's value in the memory (float, int32 or bool by type), or null with the result.
    void* ParameterSlot(uint32_t id, uint32_t type, bool setting, int32_t& result) const;

    void BindController();
    void BuildGraph();
    void DestroyGraph();
    void ReleaseControllerData();

    int32_t m_Controller = 0;
    const orvane::animation::ControllerConstant* m_Constant = nullptr;
    orvane::animation::ControllerInput* m_Input = nullptr;
    orvane::animation::ControllerMemory* m_Memory = nullptr;
    orvane::animation::ControllerWorkspace* m_Workspace = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    std::vector<std::vector<AnimationStateMachineMixerPlayable*>> m_Mixers;
    std::vector<int32_t> m_CurveDriven;
    orvane::animation::ValueArray* m_ControllerValues = nullptr;
    uint64_t m_MemoryBlobSize = 0;  // 0 while the memory is the structured record
    // The controller's clips by id (instance ids, resolved when a state binds them) and their
    // lengths, taken when the tree is built and when the clips are taken again.
    std::vector<int32_t> m_ClipIDs;
    std::vector<float> m_ClipLengths;
    // Per state machine: the owning layer (motion set 0; -1 for none) and the motion sets' weights.
    std::vector<int32_t> m_OwningLayer;
    std::vector<std::vector<float>> m_MotionSetWeights;
    std::vector<ControllerStateMessage> m_StateMessages;
    std::vector<int32_t> m_BehaviourIDs;
    std::vector<ControllerNodeMessage> m_NodeMessages;
    StateMachineBehaviourContext m_BehaviourContext;
    bool m_StateMachineActive = false;
    bool m_PosingRestoredMemory = false;
    bool m_JobSafe = true;
};

// The largest number of clip leaves any state of the machine plays in one motion set.
uint32_t LargestStateClipCount(const orvane::animation::StateMachineConstant& stateMachine);
