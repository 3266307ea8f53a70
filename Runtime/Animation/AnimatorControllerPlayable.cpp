/*
 * Plays an animator controller inside a playable graph. Binding a controller lays out input,
 * memory and workspace records from its constant, then builds a tree of mixers with clip leaves,
 * then copies its behaviours, in that order because the later steps read what the earlier ones
 * made. A frame steps the state machines over the parameters in the memory, hands them the mixers
 * and then sets the layer weights; evaluation later writes what curves made of parameters back
 * into the same memory. Callbacks to behaviours can release the records in mid-step, so code that
 * runs after one tests IsInitialized again before touching them.
 */
#include "Runtime/Animation/AnimatorControllerPlayable.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/ControllerStateMachine.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/AnimationBinding.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/BlobWriter.h"
#include "Runtime/Serialize/SerializationConstants.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/BlendTreeConstant.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/CRC32.h"

#include <cstring>
#include <limits>

using namespace orvane::animation;

namespace
{
// The class whose float bindings animate controller parameters (the animator).
constexpr int32_t kAnimatorClassID = 95;
}  // namespace

// Counts the nodes that carry a clip in the blend tree of every state and motion set and returns
// the largest count; states with 1, 4 and 2 such nodes give 4. BuildGraph sizes its state mixers
// by this number, so a count that is too small would leave a state without enough clip slots. A
// machine with no states or no trees gives 0.
uint32_t LargestStateClipCount(const StateMachineConstant& stateMachine)
{
    uint32_t largest = 0;
    for (uint32_t s = 0; s < stateMachine.m_StateConstantCount; ++s)
        for (uint32_t m = 0; m < stateMachine.m_MotionSetCount; ++m)
            if (const BlendTreeConstant* tree = GetStateBlendTree(*stateMachine.m_StateConstantArray[s], m))
            {
                // The count is per node, so a clip used by two nodes of a tree takes two slots.
                uint32_t clips = 0;
                for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
                    clips += tree->m_NodeArray[n]->m_ClipID != kNoClip ? 1u : 0u;
                largest = std::max(largest, clips);
            }
    return largest;
}

// With a null graph the playable is created but not added to one.
AnimatorControllerPlayable* AnimatorControllerPlayable::Create(PlayableGraph* graph)
{
    AnimatorControllerPlayable* playable = VEXRA_NEW(AnimatorControllerPlayable, MemLabel::Director)();
    if (graph != nullptr)
        graph->AddPlayable(playable);
    return playable;
}

namespace
{
// Both hooks start null, and null means that nobody listens: SendStateMachineMessages then returns
// false and UpdateStateMachines queues no selector messages. Constant initialisation lets a setter
// run during static start-up without its value being overwritten afterwards.
constinit StateMachineMessageSender gMessageSender = nullptr;
constinit StateMachineNodeMessageSender gNodeMessageSender = nullptr;

// A selector passed during a step: kept, and sent once the state machine's evaluation is over (a
// behaviour may take the controller data away, which the evaluation is still using).
void QueueNodeMessage(void* user, uint32_t message, uint32_t fullPathID, int32_t layer)
{
    // The user pointer is the m_NodeMessages vector that UpdateStateMachines put into the frame
    // input. The fields are stored in another order than the arguments arrive: path, layer,
    // message.
    static_cast<std::vector<ControllerNodeMessage>*>(user)->push_back({fullPathID, layer, message});
}

// A behaviour whose copies the playable owns: alive, with a script, not shared between animators.
MonoBehaviour* OwnedBehaviour(int32_t id)
{
    // Behaviours are held by instance id and looked up at each use, so an id of 0, an object that
    // is gone or one of another type ends as null here and not as a bad cast.
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    MonoBehaviour* behaviour = object != nullptr && object->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(object) : nullptr;
    // This test keeps shared behaviours out of the playable's hands: InstantiateBehaviours lists
    // their original id without cloning them, and DestroyBehaviours skips them, so an object other
    // animators use is not destroyed.
    if (behaviour == nullptr || behaviour->GetScriptCache() == nullptr || behaviour->GetScriptCache()->isSharedBetweenAnimators != 0)
        return nullptr;
    return behaviour;
}
}  // namespace

void SetStateMachineMessageSender(StateMachineMessageSender sender)
{
    gMessageSender = sender;
}

void SetStateMachineNodeMessageSender(StateMachineNodeMessageSender sender)
{
    gNodeMessageSender = sender;
}

AnimatorControllerPlayable::AnimatorControllerPlayable()
{
    // The playable is both the subject and the sender of its messages. The context holds plain
    // pointers to it and is valid no longer than the playable itself.
    m_BehaviourContext.playable = this;
    m_BehaviourContext.sender = this;
    // The director stops here: the internal tree is advanced by the state machine step.
    SetFlag(kPlayableTraverseInputs, false);
}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // After OnDestroy the record pointers are already null and are skipped here. The value array
    // is not among the things ReleaseControllerData frees, so it has its own line.
    ReleaseControllerData();
    DestroyValueArray(m_ControllerValues, m_Allocator);
}

// The controller is kept as an instance id and looked up on every call. It can therefore be null
// even while records are bound, and callers test the result each time.
RuntimeAnimatorController* AnimatorControllerPlayable::GetController() const
{
    Object* object = m_Controller != 0 ? Object::IDToPointer(m_Controller) : nullptr;
    return object != nullptr && object->Is<RuntimeAnimatorController>() ? static_cast<RuntimeAnimatorController*>(object)
                                                                           : nullptr;
}

// Swaps the controller and starts again from its initial states. Controllers are compared by id,
// with 0 for none, so passing the current controller changes nothing and keeps the running state;
// use SetControllerKeepState to take over changed clips.
void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    const int32_t id = controller != nullptr ? controller->GetInstanceID() : 0;
    if (id == m_Controller)
        return;
    // The copies of the previous controller's behaviours go with it.
    DestroyBehaviours();
    // The id has to be stored before BindController runs, because that method gets the controller
    // through GetController and not as an argument.
    m_Controller = id;
    BindController();
    BuildGraph();
    InstantiateBehaviours();
    m_RebindNeeded = true;
    // Behaviours are told of selector states during the step, and scripts run on the main thread.
    m_JobSafe = controller != nullptr && controller->IsMultiThreadedStateMachine() && !HasBehaviours();
    // The graph's answer was taken while the tree was wired, before this one changed.
    if (GetGraph() != nullptr)
        GetGraph()->ComputeJobSafe();
}

// Takes over a controller without losing states, parameter values, mixers or behaviour copies.
// This works only when both controllers point to the very same constant; otherwise it falls back
// to SetController and the state starts afresh.
void AnimatorControllerPlayable::SetControllerKeepState(RuntimeAnimatorController* controller)
{
    // The records were laid out from the bound constant: only a controller of that constant may
    // take them over.
    if (controller == nullptr || !IsInitialized() || controller->GetControllerConstant() != m_Constant)
    {
        SetController(controller);
        return;
    }
    // Set before RetakeClips, which reads the clip list through this id.
    m_Controller = controller->GetInstanceID();
    m_RebindNeeded = true;
    RetakeClips();
}

// Allocates the three records for the current controller, all or nothing. On failure the playable
// is left with no constant and no records, which the other methods treat as not initialized.
void AnimatorControllerPlayable::BindController()
{
    ReleaseControllerData();
    RuntimeAnimatorController* controller = GetController();
    if (controller == nullptr)
        return;
    // CheckControllerConstant answers null when the constant fits, so a non-null answer drops it
    // and leads to the warning below, just as a missing constant does.
    const ControllerConstant* constant = controller->GetControllerConstant();
    // The records are laid out from the constant: only one that fits its own counts and the
    // controller's clips is used.
    if (constant != nullptr &&
        CheckControllerConstant(*constant, static_cast<uint32_t>(controller->GetAnimationClips().size())) != nullptr)
        constant = nullptr;
    if (constant == nullptr)
    {
        WarningStringObject(
            Format("The Animator Controller (%s) you have used is not valid. Animations will not play", controller->GetName()).c_str(),
            controller->GetInstanceID());
        return;
    }
    m_Input = CreateControllerInput(constant->m_LayerCount, m_Allocator);
    m_Memory = AllocControllerMemory(*constant, m_Allocator);
    m_Workspace = CreateControllerWorkspace(*constant, m_Allocator);
    // Any of the three may be the one that failed. ReleaseControllerData tests each pointer on its
    // own, so it can clean up a partial set.
    if (m_Input == nullptr || m_Memory == nullptr || m_Workspace == nullptr)
    {
        ReleaseControllerData();
        return;
    }
    // Assigned last, so that a set constant implies that input, memory and workspace exist as
    // well.
    m_Constant = constant;
    // Zero until the first step with a delta time.
    m_Memory->m_FirstEval = 0;
}

// Frees the records and forgets the constant, which is not freed here. The mixer tree stays, so
// m_LayerMixer can be set while there are no records; methods that need both test both. The curve
// table and the state messages hold indexes into the old layout and have to go with it.
void AnimatorControllerPlayable::ReleaseControllerData()
{
    if (m_Input != nullptr)
        DestroyControllerInput(m_Input, m_Allocator);
    // The memory goes through FreeMemory because it may be a single copied block, which is freed
    // in another way than memory built by AllocControllerMemory.
    FreeMemory();
    if (m_Workspace != nullptr)
        DestroyControllerWorkspace(m_Workspace, m_Allocator);
    m_Input = nullptr;
    m_Memory = nullptr;
    m_Workspace = nullptr;
    m_Constant = nullptr;
    m_CurveDriven.clear();
    m_StateMessages.clear();
}

// The graph is given the layer mixer, the root of the internal tree. The pointers in m_Mixers are
// borrowed from that tree and must be cleared with it, or GetStateMachineMixer would hand out
// nodes of the old one.
void AnimatorControllerPlayable::DestroyGraph()
{
    if (m_LayerMixer != nullptr && GetGraph() != nullptr)
        GetGraph()->DestroyPlayable(m_LayerMixer->GetHandle());
    m_LayerMixer = nullptr;
    m_Mixers.clear();
}

// Builds the internal tree: the layer mixer, below it one state machine mixer per layer, and below
// that the current state mixer, the next state mixer and a pose. With a largest state of 4 clips,
// each state mixer gets 5 inputs, 4 clips and a pose. The records must already be bound, as layer
// weights and state machine memory are read here.
void AnimatorControllerPlayable::BuildGraph()
{
    DestroyGraph();
    PlayableGraph* graph = GetGraph();
    if (m_Constant == nullptr || graph == nullptr)
        return;
    m_LayerMixer = AnimationLayerMixerPlayable::Create(graph);
    // The first build appends an input to this playable. A later build finds port 0 already there
    // and reuses it, so the layer mixer stays at input 0, where PrepareFrame looks for it.
    if (GetInputCount() == 0)
        Playable::Connect(m_LayerMixer, this, 0, -1);
    else
    {
        Playable::DisconnectInput(this, 0);
        Playable::Connect(m_LayerMixer, this, 0, 0);
    }
    // Indexed by state machine, then by motion set. A slot that no layer fills stays null, which
    // readers of the table have to expect.
    m_Mixers.assign(m_Constant->m_StateMachineCount, {});
    for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        m_Mixers[i].assign(m_Constant->m_StateMachineArray[i]->m_MotionSetCount, nullptr);

    // Layers are connected in index order, so layer i is input i of the layer mixer; the weight
    // calls here and in ApplyLayerWeights depend on it.
    for (uint32_t layerIndex = 0; layerIndex < m_Constant->m_LayerCount; ++layerIndex)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[layerIndex];
        const uint32_t machine = layer.m_StateMachineIndex;
        StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machine];
        // The tree is new, with the current state on port 0, so no interrupted transition can be
        // under way in it.
        memory.m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(graph);
        Playable::Connect(mixer, m_LayerMixer, 0, -1);
        // Layer 0 is the base and plays at full weight whatever the memory holds for it;
        // ApplyLayerWeights keeps the same rule.
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(layerIndex), layerIndex == 0 ? 1.0f : m_Memory->m_LayerWeights[layerIndex]);
        AnimationMixerPlayable* current = AnimationMixerPlayable::Create(graph);
        AnimationMixerPlayable* next = AnimationMixerPlayable::Create(graph);
        // The order of these connections fixes the ports: 0 is the current state, 1 the next state
        // and 2 the pose. The weights set below and the clip queries further down count on it.
        Playable::Connect(current, mixer, 0, -1);
        Playable::Connect(next, mixer, 0, -1);
        mixer->SetStateMixers(current, next);
        Playable::Connect(AnimationPosePlayable::Create(graph), mixer, 0, -1);
        mixer->SetLayout(2);
        mixer->SetInputWeight(0, 1.0f);
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
        // Both state mixers are sized for the largest state of the machine, since a state can be
        // the next one now and the current one later.
        const uint32_t clips = LargestStateClipCount(*m_Constant->m_StateMachineArray[machine]);
        for (AnimationMixerPlayable* state : {current, next})
        {
            // The leaves start without a clip. Queries that read a leaf's clip therefore have to
            // handle one that is not set.
            for (uint32_t k = 0; k < clips; ++k)
                Playable::Connect(AnimationClipPlayable::Create(graph, nullptr), state, 0, -1);
            // The pose goes on the last port. Clip loops elsewhere stop at port + 1 <
            // GetInputCount() for this reason: with 5 inputs they read ports 0 to 3 and leave out
            // the pose at 4.
            Playable::Connect(AnimationPosePlayable::Create(graph), state, 0, -1);
            for (int32_t port = 0; port < state->GetInputCount(); ++port)
                state->SetInputWeight(port, 0.0f);
        }
        // A layer whose motion set lies beyond the machine's count keeps its mixer in the tree but
        // gets no slot, so GetStateMachineMixer returns null for it.
        if (layer.m_StateMachineMotionSetIndex < m_Mixers[machine].size())
            m_Mixers[machine][layer.m_StateMachineMotionSetIndex] = mixer;
    }
    // Per state machine the layer that owns it and the weights of its motion sets.
    m_OwningLayer.assign(m_Constant->m_StateMachineCount, -1);
    m_MotionSetWeights.assign(m_Constant->m_StateMachineCount, {});
    for (uint32_t i = 0; i < m_Constant->m_StateMachineCount; ++i)
        m_MotionSetWeights[i].assign(m_Constant->m_StateMachineArray[i]->m_MotionSetCount, 0.0f);
    for (uint32_t layerIndex = 0; layerIndex < m_Constant->m_LayerCount; ++layerIndex)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[layerIndex];
        // The first layer that uses motion set 0 of a machine owns it; layers on other motion sets
        // only follow. If layer 0 uses set 0 and layer 1 uses set 1 of the same machine, the owner
        // is layer 0. A machine without such a layer keeps -1.
        if (layer.m_StateMachineMotionSetIndex == 0 && m_OwningLayer[layer.m_StateMachineIndex] == -1)
            m_OwningLayer[layer.m_StateMachineIndex] = static_cast<int32_t>(layerIndex);
    }
    m_LayerMixer->SetLayerConstants(m_Constant);
    // Must come before the loop below, because MakeFrameInput passes on pointers into the clip
    // lists filled here.
    RefreshClips();
    for (uint32_t machine = 0; machine < m_Constant->m_StateMachineCount; ++machine)
    {
        // A delta time of zero lets each machine take up its initial state without any time
        // passing.
        const StateMachineFrameInput input = MakeFrameInput(machine, 0.0f, 1.0f);
        // The scratch record of every machine points to the same flag array, so all machines mark
        // consumed triggers in one place.
        m_Workspace->m_Scratch[machine]->m_TriggerConsumed = m_Workspace->m_BoolParameters;
        InitialStateEvaluation(*m_Constant->m_StateMachineArray[machine], input, *m_Workspace->m_Results[machine],
                               *m_Memory->m_StateMachineMemory[machine], *m_Workspace->m_Scratch[machine]);
    }
    // Flags raised by the initial evaluation are dropped. Unlike at the end of
    // UpdateStateMachines, the trigger values in the memory are not reset by them.
    std::fill_n(m_Workspace->m_BoolParameters, m_Workspace->m_BoolParameterCount, uint8_t(0));
    // Internal wiring never asks the animator to rebind.
    m_BindingsChanged = false;
    ApplyLayerWeights();
}

// Fills two parallel lists in the order of the controller's clips. A missing clip still gets an
// entry, with length 0, because skipping it would shift the index of every clip after it. Without
// a controller both lists are empty.
void AnimatorControllerPlayable::RefreshClips()
{
    RuntimeAnimatorController* controller = GetController();
    m_ClipIDs.clear();
    m_ClipLengths.clear();
    if (controller == nullptr)
        return;
    for (int32_t id : controller->GetAnimationClips())
    {
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        AnimationClip* clip = object != nullptr && object->Is<AnimationClip>() ? static_cast<AnimationClip*>(object) : nullptr;
        float length = 0.0f;
        // The length is the span of the clip, not its stop time: a clip running from 0.5 to 2.0
        // has length 1.5.
        if (const ClipMuscleConstant* muscle = clip != nullptr ? clip->GetMuscleClip() : nullptr)
            length = muscle->m_StopTime - muscle->m_StartTime;
        m_ClipIDs.push_back(id);
        m_ClipLengths.push_back(length);
    }
}

// Gathers what one state machine needs for a step. The result holds pointers into the records and
// the member vectors, so it must be used before the clips are refreshed, the graph is rebuilt or
// the memory is replaced. It also rewrites the machine's entry in m_MotionSetWeights, so an
// earlier input for the same machine sees the new weights.
StateMachineFrameInput AnimatorControllerPlayable::MakeFrameInput(uint32_t machine, float deltaTime, float speed)
{
    StateMachineFrameInput input;
    input.deltaTime = deltaTime;
    input.clipInstanceIDs = m_ClipIDs.data();
    input.clipLengths = m_ClipLengths.data();
    input.clipCount = static_cast<uint32_t>(m_ClipIDs.size());
    input.speed = speed;
    input.parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    input.values = m_Memory->m_Values.Get();
    std::vector<float>& weights = m_MotionSetWeights[machine];
    std::fill(weights.begin(), weights.end(), 0.0f);
    for (uint32_t layerIndex = 0; layerIndex < m_Constant->m_LayerCount; ++layerIndex)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[layerIndex];
        if (layer.m_StateMachineIndex != machine || layer.m_StateMachineMotionSetIndex >= weights.size())
            continue;
        // Motion set 0 counts fully, and a synced layer's set counts by the layer's weight only if
        // that layer affects timing. With a synced layer of weight 0.25 the weights are {1, 0.25}
        // with the flag set and {1, 0} without it.
        weights[layer.m_StateMachineMotionSetIndex] =
            layer.m_StateMachineMotionSetIndex == 0 ? 1.0f
                                                     : (layer.m_SyncedLayerAffectsTiming ? m_Memory->m_LayerWeights[layerIndex] : 0.0f);
    }
    input.motionSetWeights = weights.data();
    const int32_t owner = m_OwningLayer[machine];
    // Requests made by GotoState are stored under the owning layer. A machine with no owner gets
    // no request and reports layer 0.
    input.gotoState = owner >= 0 ? &m_Input->gotoStates[owner] : nullptr;
    input.layerIndex = owner >= 0 ? owner : 0;
    input.phase = static_cast<uint32_t>(m_Memory->m_FirstEval);
    input.mixers = m_Mixers[machine].data();
    input.mixerCount = static_cast<uint32_t>(m_Mixers[machine].size());
    return input;
}

// Steps the state machines for the frame. While the memory is in playback nothing advances, since
// the states then come from RestoreMemory and are shown through PoseRestoredMemory.
void AnimatorControllerPlayable::PrepareFrame(const FrameData& data)
{
    if (!IsInitialized() || GetInputCount() == 0 || GetInput(0) == nullptr || m_Memory->m_InPlayback)
        return;
    const float deltaTime = static_cast<float>(data.deltaTime);
    // The phase moves from 0 to 1 on the first frame in which time passes, and FirstUpdateComplete
    // moves it on to 2. Frames with zero delta time still step the machines but leave the phase at
    // 0, and SendStateMachineMessages sends nothing until it has left 0.
    if (deltaTime != 0.0f && m_Memory->m_FirstEval == 0)
        m_Memory->m_FirstEval = 1;
    UpdateStateMachines(deltaTime);
}

// Steps the machines one after another. For each one, selector messages go out right after its
// evaluation and state messages are recorded for later. Trigger resets and layer weights follow
// once all machines are done.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    m_StateMachineActive = false;
    m_StateMessages.clear();
    if (!IsInitialized() || m_LayerMixer == nullptr)
        return;
    // Cleared once per step and not once per machine. A trigger consumed by the first machine
    // keeps its value until the loop is over, so later machines can still react to it in the same
    // step.
    std::fill_n(m_Workspace->m_BoolParameters, m_Workspace->m_BoolParameterCount, uint8_t(0));
    for (uint32_t machine = 0; machine < m_Constant->m_StateMachineCount; ++machine)
    {
        StateMachineFrameInput input = MakeFrameInput(machine, deltaTime, m_Input->speed);
        m_NodeMessages.clear();
        // Messages are queued only if there is a sender and behaviours to receive them. Posing a
        // restored memory shows an old state again, so its selectors are not reported a second
        // time.
        if (gNodeMessageSender != nullptr && HasBehaviours() && !m_PosingRestoredMemory)
        {
            input.onStateMachineMessage = &QueueNodeMessage;
            input.user = &m_NodeMessages;
        }
        StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machine];
        StateMachineResult& result = *m_Workspace->m_Results[machine];
        m_Workspace->m_Scratch[machine]->m_TriggerConsumed = m_Workspace->m_BoolParameters;
        UpdateStateMachine(*m_Constant->m_StateMachineArray[machine], input, result, memory, *m_Workspace->m_Scratch[machine]);
        // A behaviour told of a selector may reset the animator: the walk stops there.
        for (const ControllerNodeMessage& message : m_NodeMessages)
        {
            if (!IsSenderActive() || gNodeMessageSender == nullptr)
                break;
            gNodeMessageSender(m_BehaviourContext, message.fullPathID, message.layer, message.message);
        }
        m_NodeMessages.clear();
        // A behaviour may have released the records during the messages. The references to memory
        // and result taken above would then dangle, so this test must stay ahead of the next use
        // of them.
        if (!IsInitialized())
            return;
        // One machine in transition is enough to mark the whole playable as active.
        m_StateMachineActive = m_StateMachineActive || memory.m_InInterruptedTransition || memory.m_InTransition;
        memory.m_ResetPlayableGraph = false;
        RecordStateMessages(machine);
    }
    // Consumed triggers are reset.
    ValueArray& values = *m_Memory->m_Values;
    // Flag i belongs to entry i of the bool section, where triggers are stored too: if flag 2 is
    // set, m_BoolValues[2] becomes false. The loop stops at the shorter of the two arrays.
    for (uint32_t i = 0; i < m_Workspace->m_BoolParameterCount && i < values.m_BoolCount; ++i)
        if (m_Workspace->m_BoolParameters[i] != 0)
            values.m_BoolValues[i] = false;
    ApplyLayerWeights();
}

// Turns the result of one machine into entries of m_StateMessages, at most three per machine:
// current, interrupted and next state. They are filed under the owning layer, or layer 0 if the
// machine has none, so synced layers get no entries of their own.
void AnimatorControllerPlayable::RecordStateMessages(uint32_t machine)
{
    const StateMachineConstant& stateMachine = *m_Constant->m_StateMachineArray[machine];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machine];
    const StateMachineResult& result = *m_Workspace->m_Results[machine];
    const int32_t layer = m_OwningLayer[machine] >= 0 ? m_OwningLayer[machine] : 0;
    auto record = [&](uint32_t message, uint32_t stateIndex) {
        // The index is tested as well as the message, because the memory need not name a valid
        // state for every role, such as the interrupted one.
        if (message == kStateMessageNone || stateIndex >= stateMachine.m_StateConstantCount)
            return;
        m_StateMessages.push_back({layer, stateIndex, stateMachine.m_StateConstantArray[stateIndex]->m_FullPathID, message});
    };
    // After a finished transition the state left is the exit state and the next one is current.
    record(result.m_CurrentStateMessages, result.m_TransitionEnded ? memory.m_ExitStateIndex : memory.m_CurrentStateIndex);
    record(result.m_InterruptedStateMessages, memory.m_InterruptedStateIndex);
    // If a transition from state 2 to state 5 has just ended, the memory has 2 as exit and 5 as
    // current, so the next-state messages are filed under 5 as current. During the transition they
    // are filed under the next index, and outside one they are dropped.
    if (result.m_TransitionEnded)
        record(result.m_NextStateMessages, memory.m_CurrentStateIndex);
    else if (memory.m_InTransition)
        record(result.m_NextStateMessages, memory.m_NextStateIndex);
}

// The blob size tells how the memory was made. Non-zero means a single block from CopyMemory,
// given back with one call; zero means memory built by AllocControllerMemory, which
// FreeControllerMemory takes apart. Pointer and size must change together, or the wrong way of
// freeing is chosen.
void AnimatorControllerPlayable::FreeMemory()
{
    if (m_Memory != nullptr && m_MemoryBlobSize != 0)
        m_Allocator.Deallocate(m_Memory);
    else if (m_Memory != nullptr)
        FreeControllerMemory(m_Memory, m_Allocator);
    m_Memory = nullptr;
    m_MemoryBlobSize = 0;
}

// The copy comes from this playable's allocator, and size receives the value that must go into
// m_MemoryBlobSize once the copy is adopted.
ControllerMemory* AnimatorControllerPlayable::CopyMemory(const ControllerMemory& memory, uint64_t& size)
{
    return CopyControllerMemory(memory, m_Allocator, size);
}

// Replaces the memory by a copy in a single block. Memory that already is such a block is left
// alone, and a failed copy keeps the old memory. Pointers into the old memory, such as those in a
// frame input, are invalid afterwards.
void AnimatorControllerPlayable::CompactMemory()
{
    if (!IsInitialized() || m_MemoryBlobSize != 0)
        return;
    uint64_t size = 0;
    ControllerMemory* compact = CopyMemory(*m_Memory, size);
    if (compact == nullptr)
        return;
    // The old memory is the source of the copy and can be freed only now.
    FreeMemory();
    m_Memory = compact;
    m_MemoryBlobSize = size;
}

// Replaces the memory by a copy of a recorded one and puts the playable into playback, which stops
// PrepareFrame from stepping. The recording stays with the caller. If this returns false, the
// current memory is unchanged and keeps running.
bool AnimatorControllerPlayable::RestoreMemory(const ControllerMemory& recorded)
{
    if (!IsInitialized())
        return false;
    // The step walks the memory by the constant's counts: a recording of another layout is refused.
    const ValueArray& values = *m_Memory->m_Values;
    bool fits = recorded.m_StateMachineCount == m_Memory->m_StateMachineCount && recorded.m_LayerCount == m_Memory->m_LayerCount &&
                !recorded.m_Values.IsNull() && recorded.m_Values->m_FloatCount == values.m_FloatCount &&
                recorded.m_Values->m_IntCount == values.m_IntCount && recorded.m_Values->m_BoolCount == values.m_BoolCount;
    // The machine counts were compared above, so index i is valid on both sides while fits is
    // still true. The loop ends at the first machine that differs.
    for (uint32_t i = 0; fits && i < recorded.m_StateMachineCount; ++i)
        fits = !recorded.m_StateMachineMemory[i].IsNull() &&
               recorded.m_StateMachineMemory[i]->m_MotionSetCount == m_Memory->m_StateMachineMemory[i]->m_MotionSetCount;
    if (!fits)
    {
        ErrorStringObject(Format("The recorded state of the Animator Controller (%s) does not fit it: it is not played back",
                                 GetController() != nullptr ? GetController()->GetName() : "")
                              .c_str(),
                          m_Controller);
        return false;
    }
    uint64_t size = 0;
    ControllerMemory* copy = CopyMemory(recorded, size);
    if (copy == nullptr)
        return false;
    FreeMemory();
    m_Memory = copy;
    m_MemoryBlobSize = size;
    m_Memory->m_InPlayback = true;
    // The mixers may still be wired for the state that was just replaced. Every layer's mixer is
    // brought in line with the interrupted flag of the restored memory, including synced layers,
    // which share the memory of their machine.
    for (uint32_t i = 0; i < m_Constant->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[i];
        if (AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer.m_StateMachineIndex, layer.m_StateMachineMotionSetIndex))
            mixer->SyncMixerLayout(m_Memory->m_StateMachineMemory[layer.m_StateMachineIndex]->m_InInterruptedTransition, false);
    }
    return true;
}

// Runs one step with zero delta time over the restored memory, so that the mixers show it. The
// playback flag is lifted during the step and set again afterwards. Behaviours hear nothing of it:
// selector messages are held back by m_PosingRestoredMemory, and the recorded state messages are
// thrown away.
void AnimatorControllerPlayable::PoseRestoredMemory()
{
    if (!IsInitialized() || !m_Memory->m_InPlayback)
        return;
    m_Memory->m_InPlayback = false;
    m_PosingRestoredMemory = true;
    UpdateStateMachines(0.0f);
    m_StateMessages.clear();
    m_PosingRestoredMemory = false;
    if (IsInitialized())
        m_Memory->m_InPlayback = true;
}

// Moves the phase from 1 to 2 and from no other value. A call before the first step with a delta
// time does nothing, and neither does a repeated one.
void AnimatorControllerPlayable::FirstUpdateComplete()
{
    if (IsInitialized() && m_Memory->m_FirstEval == 1)
        m_Memory->m_FirstEval = 2;
}

// Puts the controller's present clips into the mixers without advancing any state. It serves
// SetControllerKeepState, where the layout is the same but the clips may differ.
void AnimatorControllerPlayable::RetakeClips()
{
    if (!IsInitialized() || m_LayerMixer == nullptr)
        return;
    RefreshClips();
    for (uint32_t machine = 0; machine < m_Constant->m_StateMachineCount; ++machine)
    {
        const StateMachineFrameInput input = MakeFrameInput(machine, 0.0f, m_Input->speed);
        // A local result is used, so the workspace keeps the results of the last step, which
        // SendStateMachineMessages still reads.
        StateMachineResult result;
        const StateMachineConstant& stateMachine = *m_Constant->m_StateMachineArray[machine];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[machine];
        // The next state has clips to bind only during a transition, while the current state's
        // clips are bound for every machine.
        if (memory.m_InTransition)
            BindStateMachineClips(stateMachine, input, result, memory, false);
        BindStateMachineClips(stateMachine, input, result, memory, true);
    }
    // Other clips can bring other bindings, so the animator has to bind again.
    m_RebindNeeded = true;
}

// Goes to the state machine mixer of each layer itself, so that each receives its own layer's
// previous output. Without records or a layer mixer the base class does the work.
void AnimatorControllerPlayable::PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous)
{
    if (!IsInitialized() || m_LayerMixer == nullptr)
    {
        AnimationPlayable::PreEvaluate(constant, previous);
        return;
    }
    // A pose playable captures its own layer's pose, not the whole result.
    for (uint32_t i = 0; i < m_Constant->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[i];
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer.m_StateMachineIndex, layer.m_StateMachineMotionSetIndex);
        if (mixer == nullptr)
            continue;
        const EvaluationOutput* own = m_LayerMixer->GetLayerOutput(static_cast<int32_t>(i));
        // Where a layer has no output of its own, the whole previous result is used. The cast is
        // needed because the result type holds a non-const output pointer.
        const AnimationEvaluationResult layerResult{own != nullptr ? const_cast<EvaluationOutput*>(own) : previous.output,
                                                    previous.applyFootIK};
        mixer->PreEvaluate(constant, layerResult);
    }
    // Changes noted up to here count as handled. The active flag stays false until the next step
    // finds a transition.
    m_LayerMixer->ClearBindingsChanged();
    m_BindingsChanged = false;
    m_StateMachineActive = false;
}

// Copies parameter values from the memory into the float slots of the curves that drive them.
// m_CurveDriven[p] is the slot of parameter p. Every type travels as a float: an integer 3 is
// written as 3.0, true as 1.0 and false as 0.0.
void AnimatorControllerPlayable::WriteCurveDrivenParameters(ValueArray& values) const
{
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    const ValueArray& source = *m_Memory->m_Values;
    for (uint32_t p = 0; parameters != nullptr && p < m_CurveDriven.size() && p < parameters->m_Count; ++p)
    {
        const int32_t at = m_CurveDriven[p];
        // A value of -1 marks a parameter that no curve drives. A slot beyond this array is
        // skipped too.
        if (at < 0 || uint32_t(at) >= values.m_FloatCount)
            continue;
        const ValueConstant& description = parameters->m_ValueArray[p];
        if (description.m_Type == kFloatType && description.m_Index < source.m_FloatCount)
            values.m_FloatValues[at] = source.m_FloatValues[description.m_Index];
        else if (description.m_Type == kInt32Type && description.m_Index < source.m_IntCount)
            values.m_FloatValues[at] = static_cast<float>(source.m_IntValues[description.m_Index]);
        else if ((description.m_Type == kBoolType || description.m_Type == kTriggerType) && description.m_Index < source.m_BoolCount)
            values.m_FloatValues[at] = source.m_BoolValues[description.m_Index] ? 1.0f : 0.0f;
    }
}

// Takes curve-driven parameters on a round trip: their values are written into the output, the
// base class evaluates the tree, and what then stands in those slots is stored back into the
// memory, where the next state machine step reads it.
void AnimatorControllerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                          AnimationEvaluationResult& result)
{
    const bool driven = IsInitialized() && !m_CurveDriven.empty() && result.output != nullptr;
    if (driven)
        WriteCurveDrivenParameters(*result.output->values);
    AnimationEvaluationInput inner = input;
    // The playable's own defaults differ from the ones passed in: AllocateMemory put parameter
    // values into their curve-driven slots. Only a local copy of the input is changed.
    if (m_ControllerValues != nullptr)
        inner.defaultValues = m_ControllerValues;
    AnimationPlayable::Evaluate(constant, inner, result);
    if (!driven)
        return;
    // What the clips made of the curve-driven parameters becomes their value.
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    ValueArray& target = *m_Memory->m_Values;
    const ValueArray& values = *result.output->values;
    // The way back converts by type: an integer parameter is cut off towards zero, so 2.9 becomes
    // 2 and -1.5 becomes -1, and a bool or trigger is true for anything other than 0.
    for (uint32_t p = 0; parameters != nullptr && p < m_CurveDriven.size() && p < parameters->m_Count; ++p)
    {
        const int32_t at = m_CurveDriven[p];
        if (at < 0 || uint32_t(at) >= values.m_FloatCount)
            continue;
        const ValueConstant& description = parameters->m_ValueArray[p];
        const float value = values.m_FloatValues[at];
        if (description.m_Type == kFloatType && description.m_Index < target.m_FloatCount)
            target.m_FloatValues[description.m_Index] = value;
        else if (description.m_Type == kInt32Type && description.m_Index < target.m_IntCount)
            target.m_IntValues[description.m_Index] = static_cast<int32_t>(value);
        else if ((description.m_Type == kBoolType || description.m_Type == kTriggerType) && description.m_Index < target.m_BoolCount)
            target.m_BoolValues[description.m_Index] = value != 0.0f;
    }
}

// Appends the controller's clips to the caller's list without clearing it. A clip the controller
// lists twice is added twice, and entries that no longer resolve to a clip are left out.
void AnimatorControllerPlayable::CollectAnimationClips(std::vector<AnimationClip*>& clips)
{
    if (!IsInitialized())
        return;
    RefreshClips();
    for (int32_t id : m_ClipIDs)
        if (Object* object = id != 0 ? Object::IDToPointer(id) : nullptr; object != nullptr && object->Is<AnimationClip>())
            clips.push_back(static_cast<AnimationClip*>(object));
}

// Walks from layers through state mixers to clips and passes each playing clip the product of the
// weights on its way. Layers, ports and clips that contribute nothing are skipped.
void AnimatorControllerPlayable::CollectClipStates(std::vector<AnimationClipState>& states, float weight)
{
    if (!IsInitialized() || m_LayerMixer == nullptr)
        return;
    for (uint32_t i = 0; i < m_Constant->m_LayerCount; ++i)
    {
        // This is the plain layer weight kept in the record. The input weight of the layer mixer
        // is not used, as ApplyLayerWeights has already multiplied it by the motion set's auto
        // weight.
        const AnimationLayerMixerPlayable::Layer* record = m_LayerMixer->GetLayer(static_cast<int32_t>(i));
        const float b = record != nullptr ? record->weight : 0.0f;
        if (b == 0.0f)
            continue;
        const LayerConstant& layer = *m_Constant->m_LayerArray[i];
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer.m_StateMachineIndex, layer.m_StateMachineMotionSetIndex);
        if (mixer == nullptr)
            continue;
        for (int32_t port = 0; port < 2; ++port)
        {
            if (port == 0 && mixer->GetLayout() == 0)
                continue;
            AnimationMixerPlayable* state = mixer->GetStateMixer(port == 0);
            const float d = mixer->GetInputWeight(port);
            if (state == nullptr || state->GetInputCount() <= 1)
                continue;
            for (int32_t k = 0; k + 1 < state->GetInputCount(); ++k)
            {
                const float c = state->GetInputWeight(k);
                AnimationClipPlayable* clip = c != 0.0f ? dynamic_cast<AnimationClipPlayable*>(state->GetInput(k)) : nullptr;
                // A layer at 0.5, a state port at 0.8, a clip at 0.25 and a caller's weight of 1
                // give 0.1.
                const float t = b * d * weight * c;
                if (clip != nullptr && t != 0.0f)
                    clip->CollectClipStates(states, t);
            }
        }
    }
}

// Connects parameters to the float bindings of the evaluation and prepares the playable's own
// default values. This part runs only while nothing is allocated and a controller is bound; the
// base class is called in either case.
void AnimatorControllerPlayable::AllocateMemory(const AnimationEvaluationConstant& constant)
{
    if (!IsAllocated() && GetController() != nullptr && IsInitialized())
    {
        const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
        const uint32_t count = parameters != nullptr ? parameters->m_Count : 0;
        // Each parameter starts out as not curve-driven. From here on the setters refuse those
        // that get a slot, because Evaluate would overwrite the value.
        m_CurveDriven.assign(count, -1);
        for (uint64_t i = 0; constant.floatBindings != nullptr && i < constant.floatBindingCount; ++i)
        {
            const GenericBinding& binding = constant.floatBindings[i];
            // Only plain float curves on the animator itself can drive a parameter. The attribute
            // is looked up among the parameter ids: if binding 7 carries the id of parameter 2,
            // m_CurveDriven[2] becomes 7.
            if (binding.typeID != kAnimatorClassID || binding.isPPtrCurve != 0)
                continue;
            const int32_t parameter = FindValueIndex(parameters, binding.attribute);
            if (parameter >= 0 && uint32_t(parameter) < count)
                m_CurveDriven[parameter] = static_cast<int32_t>(i);
        }
        if (m_LayerMixer != nullptr)
            m_LayerMixer->SetLayerConstants(m_Constant);
        DestroyValueArray(m_ControllerValues, m_Allocator);
        m_ControllerValues = nullptr;
        if (constant.valueConstant != nullptr)
        {
            // The array starts as a copy of the given defaults, if there are any, and then has its
            // curve-driven slots replaced by the present parameter values. m_CurveDriven must be
            // complete before that.
            m_ControllerValues = CreateValueArray(*constant.valueConstant, m_Allocator);
            if (m_ControllerValues != nullptr && constant.defaultValues != nullptr)
                ValueArrayCopy(*constant.defaultValues, *m_ControllerValues);
            if (m_ControllerValues != nullptr)
                WriteCurveDrivenParameters(*m_ControllerValues);
        }
    }
    AnimationPlayable::AllocateMemory(constant);
}

// A pointer to a data member names the entry without a table, so the caller applies it to the
// table it holds.
cv::Class* AnimationManagedClassTable::*AnimatorControllerPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animatorControllerPlayable;
}

// The slots in m_CurveDriven refer to the binding layout that is being given up. Clearing them
// also lets the setters change those parameters again until the next AllocateMemory.
void AnimatorControllerPlayable::DeallocateMemory()
{
    DestroyValueArray(m_ControllerValues, m_Allocator);
    m_ControllerValues = nullptr;
    m_CurveDriven.clear();
    AnimationPlayable::DeallocateMemory();
}

// Returns null for indexes out of range and for motion sets that no layer uses. The mixer belongs
// to the tree and must not be kept across BuildGraph.
AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const
{
    if (stateMachine >= m_Mixers.size() || motionSet >= m_Mixers[stateMachine].size())
        return nullptr;
    return m_Mixers[stateMachine][motionSet];
}

// Sets two different weights per layer. The mixer input gets the layer weight times the auto
// weight of its motion set, while the layer record gets the layer weight alone: 0.5 with an auto
// weight of 0.4 gives 0.2 and 0.5. Layer 0 is fixed at 1 in both.
void AnimatorControllerPlayable::ApplyLayerWeights()
{
    if (m_Constant == nullptr || m_LayerMixer == nullptr)
        return;
    for (uint32_t i = 0; i < m_Constant->m_LayerCount; ++i)
    {
        const LayerConstant& layer = *m_Constant->m_LayerArray[i];
        const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[layer.m_StateMachineIndex];
        const float w = m_Memory->m_LayerWeights[i];
        // Without auto weights the factor is 0, so every layer above the base has no input weight.
        const float a = memory.m_MotionSetAutoWeightArray.IsNull() ? 0.0f
                                                                   : memory.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
        m_LayerMixer->SetInputWeight(static_cast<int32_t>(i), i == 0 ? 1.0f : w * a);
        if (AnimationLayerMixerPlayable::Layer* record = m_LayerMixer->GetLayer(static_cast<int32_t>(i)))
        {
            record->weight = i == 0 ? 1.0f : w;
            record->additive = layer.m_LayerBlendingMode == 1;
        }
    }
}

// Finds a parameter by id and returns a result code; index is written only on kParameterOK. The
// type is 1 for float, 3 for integer and 4 for bool, and the index counts within the section of
// that type, not among all parameters.
int32_t AnimatorControllerPlayable::FindParameter(uint32_t id, uint32_t type, bool setting, uint32_t& index) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return kAnimatorNotInitialized;
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    const int32_t found = FindValueIndex(parameters, id);
    if (found < 0 || parameters == nullptr || uint32_t(found) >= parameters->m_Count)
        return kParameterDoesNotExist;
    // Reading a curve-driven parameter is allowed, only setting is refused. This test comes before
    // the type test, so setting such a parameter with the wrong type reports the curve.
    if (setting && uint32_t(found) < m_CurveDriven.size() && m_CurveDriven[found] != -1)
        return kParameterIsControlledByCurve;
    const ValueConstant& description = parameters->m_ValueArray[found];
    const bool boolean = type == 4;
    // A request for type 4 also accepts a stored type 9, as both live in the bool section. The
    // other types have to match exactly.
    if (boolean ? (description.m_Type != 4 && description.m_Type != 9) : description.m_Type != type)
        return kParameterTypeMismatch;
    // The value's place in its section of the parameters (checked with the constant, checked
    // again: callers' ids reach here).
    const ValueArray& values = *m_Memory->m_Values;
    const uint32_t count = type == 1 ? values.m_FloatCount : type == 3 ? values.m_IntCount : values.m_BoolCount;
    if (description.m_Index >= count)
        return kParameterDoesNotExist;
    index = description.m_Index;
    return kParameterOK;
}

// Returns an untyped pointer to the value, which the caller must cast to match the type it asked
// for: float for 1, int32_t for 3, bool for 4. On failure it returns null and result holds the
// reason. The pointer goes into the current memory and must not outlive CompactMemory,
// RestoreMemory or a new controller.
void* AnimatorControllerPlayable::ParameterSlot(uint32_t id, uint32_t type, bool setting, int32_t& result) const
{
    uint32_t index = 0;
    result = FindParameter(id, type, setting, index);
    if (result != kParameterOK)
        return nullptr;
    ValueArray& values = *m_Memory->m_Values;
    if (type == 1)
        return &values.m_FloatValues[index];
    if (type == 3)
        return &values.m_IntValues[index];
    return &values.m_BoolValues[index];
}

// Writes straight into the memory, so the value counts from the next step on. Setters by id return
// the code and log nothing; the variants by name log a warning.
int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    int32_t result = 0;
    if (float* slot = static_cast<float*>(ParameterSlot(id, 1, true, result)))
        *slot = value;
    return result;
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    int32_t result = 0;
    if (int32_t* slot = static_cast<int32_t*>(ParameterSlot(id, 3, true, result)))
        *slot = value;
    return result;
}

// This also sets and clears triggers, which are looked up under the same type. A trigger set to
// true falls back to false after a step in which a state machine consumed it.
int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    int32_t result = 0;
    if (bool* slot = static_cast<bool*>(ParameterSlot(id, 4, true, result)))
        *slot = value;
    return result;
}

// On failure the output is 0, so the caller never reads an unset value; the returned code tells it
// apart from a real 0.
int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    int32_t result = 0;
    const float* slot = static_cast<const float*>(ParameterSlot(id, 1, false, result));
    value = slot != nullptr ? *slot : 0.0f;
    return result;
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    int32_t result = 0;
    const int32_t* slot = static_cast<const int32_t*>(ParameterSlot(id, 3, false, result));
    value = slot != nullptr ? *slot : 0;
    return result;
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    int32_t result = 0;
    const bool* slot = static_cast<const bool*>(ParameterSlot(id, 4, false, result));
    value = slot != nullptr && *slot;
    return result;
}

// The answer is itself a result code: kParameterIsControlledByCurve means yes and is no error.
// Before AllocateMemory has run the table is empty, and known parameters answer kParameterOK.
int32_t AnimatorControllerPlayable::IsParameterControlledByCurve(uint32_t id) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return kAnimatorNotInitialized;
    const ValueArrayConstant* parameters = m_Constant->m_Values.IsNull() ? nullptr : m_Constant->m_Values.Get();
    const int32_t found = FindValueIndex(parameters, id);
    if (found < 0)
        return kParameterDoesNotExist;
    return uint32_t(found) < m_CurveDriven.size() && m_CurveDriven[found] != -1 ? kParameterIsControlledByCurve : kParameterOK;
}

namespace
{
// Parameters are found by the CRC32 of their name, taken over its bytes without the terminating
// zero. Upper and lower case therefore matter. A null name gives id 0.
uint32_t NameID(const char* name)
{
    return name != nullptr ? CRC32::Compute(name, std::strlen(name)) : 0;
}
}  // namespace

void AnimatorControllerPlayable::SetFloatByName(const char* name, float value)
{
    if (const int32_t result = SetFloat(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
}

void AnimatorControllerPlayable::SetIntegerByName(const char* name, int32_t value)
{
    if (const int32_t result = SetInteger(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
}

void AnimatorControllerPlayable::SetBoolByName(const char* name, bool value)
{
    if (const int32_t result = SetBool(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
}

// A failed lookup logs a warning and returns 0, so the result alone does not show that the
// parameter is missing.
float AnimatorControllerPlayable::GetFloatByName(const char* name) const
{
    float value = 0.0f;
    if (const int32_t result = GetFloat(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
    return value;
}

int32_t AnimatorControllerPlayable::GetIntegerByName(const char* name) const
{
    int32_t value = 0;
    if (const int32_t result = GetInteger(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
    return value;
}

bool AnimatorControllerPlayable::GetBoolByName(const char* name) const
{
    bool value = false;
    if (const int32_t result = GetBool(NameID(name), value); result != kParameterOK)
        ReportParameterResult(result, name);
    return value;
}

// Only the remaining codes are reported: being driven by a curve is a normal answer here.
bool AnimatorControllerPlayable::IsParameterControlledByCurveByName(const char* name) const
{
    const int32_t result = IsParameterControlledByCurve(NameID(name));
    if (result == kParameterIsControlledByCurve)
        return true;
    if (result != kParameterOK)
        ReportParameterResult(result, name);
    return false;
}

// The codes are tested as separate bits, so a result with several bits set logs several warnings.
void AnimatorControllerPlayable::ReportParameterResult(int32_t result, const char* name) const
{
    const int32_t controller = m_Controller;
    if (result & kParameterTypeMismatch)
        WarningStringObject(Format("Parameter type '%s' does not match.", name).c_str(), controller);
    if (result & kParameterDoesNotExist)
        WarningStringObject(Format("Parameter '%s' does not exist.", name).c_str(), controller);
    if (result & kAnimatorNotInitialized)
        WarningStringObject("Animator has not been initialized.", controller);
    if (result & kParameterIsControlledByCurve)
        WarningStringObject(Format("Parameter '%s' is controlled by a curve.", name).c_str(), controller);
}

// The name is not known here, so the id stands in for it, printed as a signed number: 0xFFFFFFFF
// appears as "Hash -1".
void AnimatorControllerPlayable::ReportParameterResultByID(int32_t result, uint32_t id) const
{
    ReportParameterResult(result, Format("Hash %d", static_cast<int32_t>(id)).c_str());
}

// The methods below call this before they index the layer array. An uninitialized playable is
// refused silently, and only a wrong index logs a warning.
bool AnimatorControllerPlayable::ValidateLayer(int32_t layer) const
{
    if (!IsInitialized() || m_Constant == nullptr)
        return false;
    if (layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
    {
        WarningStringObject(Format("Invalid Layer Index '%d'", layer).c_str(), m_Controller);
        return false;
    }
    return true;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsInitialized() && m_Constant != nullptr ? static_cast<int32_t>(m_Constant->m_LayerCount) : 0;
}

// The constant stores only a hash of the name; the controller turns it back into text. The result
// is empty if the controller is gone or the layer is invalid.
core::string AnimatorControllerPlayable::GetLayerName(int32_t layer) const
{
    RuntimeAnimatorController* controller = GetController();
    if (controller == nullptr || !ValidateLayer(layer))
        return core::string();
    return controller->GetStringFromHash(m_Constant->m_LayerArray[layer]->m_Binding);
}

int32_t AnimatorControllerPlayable::GetLayerIndex(const char* name) const
{
    if (!IsInitialized() || m_Constant == nullptr || name == nullptr)
        return -1;
    return FindLayerByBinding(*m_Constant, CRC32::Compute(name, std::strlen(name)));
}

// Without a valid layer the answer is 1 for layer 0 and 0 for any other. For a bound layer 0 the
// stored weight is returned, though the mixer plays that layer at 1 regardless.
float AnimatorControllerPlayable::GetLayerWeight(int32_t layer) const
{
    if (!IsInitialized() || m_Constant == nullptr || layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
        return layer == 0 ? 1.0f : 0.0f;
    return m_Memory->m_LayerWeights[layer];
}

// Only the memory changes here. The mixer gets the weight when ApplyLayerWeights runs at the end
// of the next step. An invalid layer is ignored without a warning.
void AnimatorControllerPlayable::SetLayerWeight(int32_t layer, float weight)
{
    if (!IsInitialized() || m_Constant == nullptr || layer < 0 || uint32_t(layer) >= m_Constant->m_LayerCount)
        return;
    m_Memory->m_LayerWeights[layer] = weight;
}

// The answer belongs to the layer's state machine, so a synced layer gives the same one as the
// layer it follows.
bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    if (!ValidateLayer(layer))
        return false;
    return m_Memory->m_StateMachineMemory[m_Constant->m_LayerArray[layer]->m_StateMachineIndex]->m_InTransition;
}

bool AnimatorControllerPlayable::HasState(int32_t layer, uint32_t stateID) const
{
    if (!ValidateLayer(layer))
        return false;
    const uint32_t machine = m_Constant->m_LayerArray[layer]->m_StateMachineIndex;
    return FindStateByHash(*m_Constant->m_StateMachineArray[machine], stateID) >= 0;
}

// Files a request to change state; the state machine receives it through MakeFrameInput on its
// next step. True means that the request was stored, or that none was needed, not that the state
// has changed. Synced layers are refused, because their machine takes requests from the owning
// layer.
bool AnimatorControllerPlayable::GotoState(int32_t layer, uint32_t stateID, bool fixedTime, float time,
                                           float transitionDuration, float transitionOffset)
{
    if (!IsInitialized() || m_Constant == nullptr)
        return false;
    // Layer -1 means search: state 0 picks layer 0, and any other id picks the first layer on
    // motion set 0 whose machine has the state. If none has it, the layer stays -1 and
    // ValidateLayer below makes the call return false.
    if (layer == -1)
    {
        if (stateID == 0)
            layer = 0;
        for (uint32_t i = 0; layer == -1 && i < m_Constant->m_LayerCount; ++i)
        {
            const LayerConstant& candidate = *m_Constant->m_LayerArray[i];
            if (candidate.m_StateMachineMotionSetIndex == 0 &&
                FindStateByHash(*m_Constant->m_StateMachineArray[candidate.m_StateMachineIndex], stateID) >= 0)
                layer = static_cast<int32_t>(i);
        }
        if (layer == -1)
            WarningStringObject("Animator.GotoState: State could not be found", m_Controller);
    }
    if (!ValidateLayer(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    if (target.m_StateMachineIndex >= m_Constant->m_StateMachineCount)
    {
        WarningStringObject("Animator.GotoState: Cannot find statemachine", m_Controller);
        return false;
    }
    if (target.m_StateMachineMotionSetIndex != 0)
    {
        WarningStringObject("Calling Animator.GotoState on Synchronize layer", m_Controller);
        return false;
    }
    const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[target.m_StateMachineIndex];
    StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    // Negative infinity stands for no time given. If the machine already rests in the wanted
    // state, it is left playing and not restarted; otherwise the state starts at 0. An explicit
    // time of 0 skips this test and does restart it.
    if (time == -std::numeric_limits<float>::infinity())
    {
        if (!memory.m_InTransition && memory.m_CurrentStateIndex < machine.m_StateConstantCount)
        {
            const StateConstant& current = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
            if (current.m_NameID == stateID || current.m_PathID == stateID || current.m_FullPathID == stateID)
                return true;
        }
        time = 0.0f;
    }
    memory.m_ActiveGotoState = true;
    // There is one slot per layer, so a second request before the next step replaces the first.
    GotoStateRequest& request = m_Input->gotoStates[layer];
    request.stateID = static_cast<int32_t>(stateID);
    // The time goes into one of the two fields and the other is 0: 1.5 with fixedTime set gives a
    // normalized time of 0 and a fixed time of 1.5.
    request.normalizedTime = fixedTime ? 0.0f : time;
    request.fixedTime = fixedTime ? time : 0.0f;
    request.transitionDuration = transitionDuration;
    request.transitionOffset = transitionOffset;
    request.fixedTimeFlag = fixedTime;
    return true;
}

// Describes the current, next, exit or interrupted state of a layer's machine. The info is reset
// first, so a false return leaves it at its defaults.
bool AnimatorControllerPlayable::GetStateInfo(int32_t layer, int32_t kind, AnimatorStateInfo& info) const
{
    info = AnimatorStateInfo{};
    if (!ValidateLayer(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[target.m_StateMachineIndex];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    // The memory fields of each kind: index, previous time, duration, speed modifier.
    struct KindFields
    {
        uint32_t StateMachineMemory::*index;
        float StateMachineMemory::*time;
        float StateMachineMemory::*duration;
        float StateMachineMemory::*modifier;
    };
    // The table is indexed by kind, so its rows must stay in the order of the kind constants:
    // current, next, exit, interrupted.
    static constexpr KindFields kKinds[] = {
        {&StateMachineMemory::m_CurrentStateIndex, &StateMachineMemory::m_CurrentStatePreviousTime,
         &StateMachineMemory::m_CurrentStateDuration, &StateMachineMemory::m_CurrentStateSpeedModifier},
        {&StateMachineMemory::m_NextStateIndex, &StateMachineMemory::m_NextStatePreviousTime, &StateMachineMemory::m_NextStateDuration,
         &StateMachineMemory::m_NextStateSpeedModifier},
        {&StateMachineMemory::m_ExitStateIndex, &StateMachineMemory::m_ExitStatePreviousTime, &StateMachineMemory::m_ExitStateDuration,
         &StateMachineMemory::m_ExitStateSpeedModifier},
        {&StateMachineMemory::m_InterruptedStateIndex, &StateMachineMemory::m_InterruptedStatePreviousTime,
         &StateMachineMemory::m_InterruptedStateDuration, &StateMachineMemory::m_InterruptedStateSpeedModifier},
    };
    // The range test protects the table access. The memory's next-state fields mean something only
    // during a transition, so outside one that kind is refused.
    if (kind < kStateCurrent || kind > kStateInterrupted || (kind == kStateNext && !memory.m_InTransition))
        return false;
    const KindFields& fields = kKinds[kind];
    const uint32_t index = memory.*fields.index;
    const float time = memory.*fields.time;
    const float duration = memory.*fields.duration;
    const float modifier = memory.*fields.modifier;
    // A role that names no valid state ends here.
    if (index >= machine.m_StateConstantCount)
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[index];
    info.nameID = state.m_NameID;
    info.pathID = state.m_PathID;
    info.fullPathID = state.m_FullPathID;
    info.normalizedTime = time;
    info.length = duration;
    info.speed = state.m_Speed;
    info.speedMultiplier = modifier;
    info.tagID = state.m_TagID;
    info.loop = state.m_Loop;
    return true;
}

// Returns false outside a transition. If no transition constant belongs to the running one, the
// call still succeeds with the time filled in, the ids at their defaults and anyState true.
bool AnimatorControllerPlayable::GetTransitionInfo(int32_t layer, AnimatorTransitionInfo& info) const
{
    info = AnimatorTransitionInfo{};
    if (!ValidateLayer(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    const StateMachineConstant& machine = *m_Constant->m_StateMachineArray[target.m_StateMachineIndex];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    if (!memory.m_InTransition)
        return false;
    info.normalizedTime = memory.m_TransitionTime;
    info.anyState = true;
    if (const TransitionConstant* transition = CurrentTransitionConstant(machine, memory))
    {
        info.fullPathID = transition->m_FullPathID;
        info.userID = transition->m_UserID;
        info.nameID = transition->m_ID;
        info.anyState = IsAnyStateTransition(memory);
        info.transitionType = memory.m_TransitionType;
    }
    return true;
}

namespace
{
// The state mixer the clip queries read and the factor of its weights: the current state's is port
// 0, or port 1 while a finished transition waits for its rewiring.
AnimationMixerPlayable* ClipInfoMixer(AnimationStateMachineMixerPlayable& mixer, const StateMachineMemory& memory, bool current,
                                      float& factor)
{
    const float w0 = mixer.GetInputWeight(0);
    // The two factors add up to 1: with port 0 at 0.75 the current state gets 0.75 and the next
    // state 0.25. While a finished transition waits for its rewiring, both queries read port 1.
    if (current && !memory.m_CleanAfterTransition)
    {
        factor = 1.0f - (1.0f - w0);
        return mixer.GetStateMixer(true);
    }
    factor = 1.0f - w0;
    return mixer.GetStateMixer(false);
}
}  // namespace

// Lists the clips that play in the current or next state with their share of the layer: a clip at
// 0.5 in a state with factor 0.75 gets 0.375. The layer's own weight is not included. During an
// interrupted transition there is no answer for the current state.
bool AnimatorControllerPlayable::GetClipInfo(int32_t layer, bool current, std::vector<AnimatorClipInfo>& clips) const
{
    clips.clear();
    if (!ValidateLayer(layer))
        return false;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    if (current && memory.m_InInterruptedTransition)
        return false;
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(target.m_StateMachineIndex, target.m_StateMachineMotionSetIndex);
    float factor = 0.0f;
    AnimationMixerPlayable* state = mixer != nullptr ? ClipInfoMixer(*mixer, memory, current, factor) : nullptr;
    if (state == nullptr)
        return false;
    for (int32_t port = 0; port + 1 < state->GetInputCount(); ++port)
    {
        const float weight = state->GetInputWeight(port);
        const auto* clip = dynamic_cast<const AnimationClipPlayable*>(state->GetInput(port));
        if (weight != 0.0f && clip != nullptr && clip->GetAnimationClip() != nullptr)
            clips.push_back({clip->GetAnimationClip()->GetInstanceID(), factor * weight});
    }
    return true;
}

// Counts leaves by their weight and does not ask whether a clip is set on them. GetClipInfo leaves
// such leaves out, so its list can be shorter than this count.
int32_t AnimatorControllerPlayable::GetClipInfoCount(int32_t layer, bool current) const
{
    if (!ValidateLayer(layer))
        return 0;
    const LayerConstant& target = *m_Constant->m_LayerArray[layer];
    const StateMachineMemory& memory = *m_Memory->m_StateMachineMemory[target.m_StateMachineIndex];
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(target.m_StateMachineIndex, target.m_StateMachineMotionSetIndex);
    if (mixer == nullptr || mixer->GetLayout() == 0)
        return 0;
    float factor = 0.0f;
    AnimationMixerPlayable* state = ClipInfoMixer(*mixer, memory, current, factor);
    int32_t count = 0;
    for (int32_t port = 0; state != nullptr && port + 1 < state->GetInputCount(); ++port)
        count += state->GetInputWeight(port) != 0.0f && dynamic_cast<const AnimationClipPlayable*>(state->GetInput(port)) != nullptr ? 1 : 0;
    return count;
}

// Lists the parameters as the controller defines them, with default values from the constant and
// not the current ones from the memory. If the controller is gone, names are empty but ids and
// types are still filled in.
void AnimatorControllerPlayable::GetParameters(std::vector<AnimatorControllerParameter>& parameters) const
{
    parameters.clear();
    if (!IsInitialized() || m_Constant == nullptr || m_Constant->m_Values.IsNull())
        return;
    RuntimeAnimatorController* controller = GetController();
    const ValueArrayConstant& descriptions = *m_Constant->m_Values;
    const ValueArray* defaults = m_Constant->m_DefaultValues.IsNull() ? nullptr : m_Constant->m_DefaultValues.Get();
    for (uint32_t i = 0; i < descriptions.m_Count; ++i)
    {
        const ValueConstant& description = descriptions.m_ValueArray[i];
        AnimatorControllerParameter parameter;
        parameter.name = controller != nullptr ? controller->GetStringFromHash(description.m_ID) : core::string();
        parameter.nameID = description.m_ID;
        parameter.type = description.m_Type;
        // Defaults read inside their sections only (the constant was checked, the read is cheap).
        if (defaults != nullptr)
        {
            if (description.m_Type == kFloatType && description.m_Index < defaults->m_FloatCount)
                parameter.defaultFloat = defaults->m_FloatValues[description.m_Index];
            else if (description.m_Type == kInt32Type && description.m_Index < defaults->m_IntCount)
                parameter.defaultInt = defaults->m_IntValues[description.m_Index];
            else if (description.m_Type == kBoolType && description.m_Index < defaults->m_BoolCount)
                parameter.defaultBool = defaults->m_BoolValues[description.m_Index];
        }
        parameters.push_back(parameter);
    }
}

// Clones the controller's behaviours for this playable. The ids keep the positions of the
// controller's list, so every entry adds exactly one id even when nothing is cloned. Returns true
// without doing anything if nothing is bound or the ids already exist, and false if there are no
// behaviours.
bool AnimatorControllerPlayable::InstantiateBehaviours()
{
    if (!IsInitialized() || !m_BehaviourIDs.empty())
        return true;
    RuntimeAnimatorController* controller = GetController();
    const dynamic_array<PPtr<MonoBehaviour>>* list = controller != nullptr ? controller->GetStateMachineBehaviours() : nullptr;
    if (list == nullptr)
        return false;
    m_BehaviourIDs.reserve(list->size());
    core::string lastClass;
    // A copy's Awake may change the controller: the list is taken again for every entry.
    for (size_t i = 0;; ++i)
    {
        controller = GetController();
        list = controller != nullptr ? controller->GetStateMachineBehaviours() : nullptr;
        if (list == nullptr || i >= list->size())
            break;
        const int32_t id = (*list)[i].GetInstanceID();
        MonoBehaviour* behaviour = OwnedBehaviour(id);
        if (behaviour == nullptr)
        {
            // Behaviours that are shared, or that have no script, are not cloned; the original id
            // holds their place.
            m_BehaviourIDs.push_back(id);
            continue;
        }
        lastClass = behaviour->GetScriptDisplayName();
        Object* copy = CloneObject(*behaviour);
        if (copy != nullptr)
            copy->SetHideFlags(61);
        // A failed copy is recorded as 0 to keep the positions, and OwnedBehaviour later resolves
        // it to null.
        m_BehaviourIDs.push_back(copy != nullptr && copy->Is<MonoBehaviour>() ? copy->GetInstanceID() : 0);
    }
    controller = GetController();
    list = controller != nullptr ? controller->GetStateMachineBehaviours() : nullptr;
    // Ids were collected, but the list or the records have vanished, so a copy's Awake reset the
    // animator. The ids and records no longer belong together, and both are dropped, which leaves
    // the playable uninitialized.
    if (!m_BehaviourIDs.empty() && (list == nullptr || list->empty() || !IsInitialized()))
    {
        m_BehaviourIDs.clear();
        ReleaseControllerData();
        ErrorString(Format("An animator Reset was caused during %s::Awake. This will lead to undefined behaviour", lastClass.c_str()).c_str());
    }
    return !m_BehaviourIDs.empty();
}

// The ids are moved out before the first object is destroyed, so a call that comes back here
// during destruction finds an empty list. The clear makes that certain, as a moved-from vector has
// no specified content. Shared behaviours in the list are passed over by OwnedBehaviour.
void AnimatorControllerPlayable::DestroyBehaviours()
{
    const std::vector<int32_t> ids = std::move(m_BehaviourIDs);
    m_BehaviourIDs.clear();
    for (int32_t id : ids)
        if (MonoBehaviour* behaviour = OwnedBehaviour(id))
            DestroyObject(behaviour);
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetBehaviourRanges() const
{
    RuntimeAnimatorController* controller = GetController();
    return controller != nullptr ? controller->GetStateMachineBehaviourRanges() : nullptr;
}

// Sends the messages of the last step that belong to the given group, for every layer of every
// machine, synced layers included. Returns true if at least one call was received. Nothing is sent
// before the first step with a delta time.
bool AnimatorControllerPlayable::SendStateMachineMessages(uint32_t group)
{
    if (!IsInitialized() || m_BehaviourIDs.empty() || gMessageSender == nullptr || m_Memory->m_FirstEval == 0)
        return false;
    bool received = false;
    const StateMachineBehaviourContext context = m_BehaviourContext;
    for (uint32_t machine = 0; machine < m_Constant->m_StateMachineCount; ++machine)
        for (uint32_t layer = 0; layer < m_Constant->m_LayerCount; ++layer)
        {
            // A behaviour may have reset the animator.
            if (!IsInitialized() || machine >= m_Constant->m_StateMachineCount)
                return received;
            if (m_Constant->m_LayerArray[layer]->m_StateMachineIndex != machine)
                continue;
            const StateMachineResult& result = *m_Workspace->m_Results[machine];
            const bool completed = result.m_TransitionEnded;
            // After a completed transition the roles have moved on: the state that was current is
            // now the exit state, and the next one is current. The messages are copied here before
            // the first send, so the loop does not read the workspace again after a behaviour may
            // have released it.
            const struct
            {
                uint32_t messages;
                int32_t kind;
            } sends[] = {
                {result.m_CurrentStateMessages, completed ? kStateExit : kStateCurrent},
                {result.m_InterruptedStateMessages, kStateInterrupted},
                {result.m_NextStateMessages, completed ? kStateCurrent : kStateNext},
            };
            for (const auto& send : sends)
            {
                if (!IsInitialized())
                    return received;
                // Only the bits shared with the group are sent: messages 6 with group 2 give 2.
                const uint32_t message = send.messages & group;
                AnimatorStateInfo info;
                // The sender is called before the old value of received is looked at. The other
                // way round, the first success would keep all later messages from being sent.
                if (send.messages != kStateMessageNone && message != 0 && GetStateInfo(static_cast<int32_t>(layer), send.kind, info))
                    received = gMessageSender(context, info, static_cast<int32_t>(layer), message) || received;
            }
        }
    return received;
}

// The tree is taken down first, then the behaviour copies and the records, and the base class
// comes last, since DestroyGraph still needs the graph this playable belongs to.
void AnimatorControllerPlayable::OnDestroy()
{
    DestroyGraph();
    DestroyBehaviours();
    ReleaseControllerData();
    AnimationPlayable::DeallocateMemory();
    AnimationPlayable::OnDestroy();
}
