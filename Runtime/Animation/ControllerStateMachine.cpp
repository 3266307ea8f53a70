/*
 * Moves the current state, and the next one while a transition runs, forward by one frame, and
 * writes the outcome to clip playables, mixer weights, memory and result. UpdateStateMachine
 * clears old messages, finishes a completed transition, advances the current state, takes a
 * scripted jump or else searches for a transition, then advances the next state and blends the
 * two. AdvanceState serves both sides: EvaluateStateMotion sets the port weights first, and times,
 * messages and the held pose follow from them. StateMachineMemory carries times and transition
 * progress between frames, so the order of its reads and writes matters.
 */
#include "Runtime/Animation/ControllerStateMachine.h"

#include "Runtime/Animation/AnimationPlayables.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <typeinfo>

using namespace orvane::animation;

namespace
{
// The duration of a state whose speed is zero. Seconds divided by it give 0, so such a state adds
// no normalized time.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The internal tree holds playables of exactly these classes: the exact type test is cheaper than
// a dynamic cast, and the step runs every frame.
template <class T>
T* NodeAs(Playable* playable)
{
    // The null test has to come first, because typeid on a dereferenced null polymorphic pointer
    // throws std::bad_typeid. An object of a class derived from T is refused as well and gives
    // null.
    return playable != nullptr && typeid(*playable) == typeid(T) ? static_cast<T*>(playable) : nullptr;
}

uint32_t PhaseValue(const StateMachineFrameInput& input)
{
    return input.phase == 1 ? kStateMessageEnterValue : kStateMessageUpdateValue;
}

AnimationStateMachineMixerPlayable* MixerAt(const StateMachineFrameInput& input, uint32_t motionSet)
{
    return motionSet < input.mixerCount ? input.mixers[motionSet] : nullptr;
}

AnimationMixerPlayable* StateMixerAt(const StateMachineFrameInput& input, uint32_t motionSet, bool current)
{
    AnimationStateMachineMixerPlayable* mixer = MixerAt(input, motionSet);
    return mixer != nullptr ? mixer->GetStateMixer(current) : nullptr;
}

const StateConstant* StateAt(const StateMachineConstant& stateMachine, uint32_t index)
{
    return index < stateMachine.m_StateConstantCount ? stateMachine.m_StateConstantArray[index].Get() : nullptr;
}

// A parameter of the type by id, its value index checked against its section.
const ValueConstant* Parameter(const StateMachineFrameInput& input, uint32_t id, uint32_t type)
{
    // Id 0 stands for "no parameter", so callers can pass an unset id and get null back.
    if (id == 0 || input.parameters == nullptr || input.values == nullptr)
        return nullptr;
    const int32_t found = FindValueIndex(input.parameters, id);
    if (found < 0 || uint32_t(found) >= input.parameters->m_Count)
        return nullptr;
    const ValueConstant& value = input.parameters->m_ValueArray[found];
    // m_Index counts within the section of the value's own type, so it is checked against the
    // float or the bool count and not against m_Count.
    if (type == kFloatType)
        return value.m_Type == kFloatType && value.m_Index < input.values->m_FloatCount ? &value : nullptr;
    // Triggers are kept in the bool section, so a query for a bool also accepts a trigger. A float
    // found under the id gives null instead of being converted.
    return (value.m_Type == kBoolType || value.m_Type == kTriggerType) && value.m_Index < input.values->m_BoolCount ? &value : nullptr;
}

// On failure the result is left untouched, so a caller's preset default survives a missing or
// mistyped parameter. BoolParameter keeps the same rule.
bool FloatParameter(const StateMachineFrameInput& input, uint32_t id, float& result)
{
    const ValueConstant* value = Parameter(input, id, kFloatType);
    if (value == nullptr)
        return false;
    result = input.values->m_FloatValues[value->m_Index];
    return true;
}

bool BoolParameter(const StateMachineFrameInput& input, uint32_t id, bool& result)
{
    const ValueConstant* value = Parameter(input, id, kBoolType);
    if (value == nullptr)
        return false;
    result = input.values->m_BoolValues[value->m_Index];
    return true;
}

float ClipLength(AnimationClipPlayable& clip)
{
    AnimationClip* source = clip.GetAnimationClip();
    if (source == nullptr)
        return 0.0f;
    // A muscle clip carries its own start and stop time, which take precedence. GetRange is asked
    // when there is no muscle constant.
    if (const ClipMuscleConstant* muscle = source->GetMuscleClip())
        return muscle->m_StopTime - muscle->m_StartTime;
    float start = 0.0f, stop = 0.0f;
    source->GetRange(start, stop);
    return stop - start;
}

// Gives the signed rate at which the state's normalized time runs. The modifier is also stored in
// memory, because NextStateStep and the clips' state records read it later.
float StateSpeed(const StateMachineFrameInput& input, const StateConstant& state, StateMachineMemory& memory, bool current)
{
    float modifier = 1.0f;
    float value = 0.0f;
    if (state.m_SpeedParamID != 0 && FloatParameter(input, state.m_SpeedParamID, value))
        modifier = value;
    (current ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier) = modifier;
    // The state's own sign is dropped here and reaches the clips through SetSpeedFactor instead,
    // so normalized time runs backwards only through the input speed or the modifier. With input
    // speed 1, modifier 2 and state speed -1.5 the result is 3.
    return input.speed * modifier * std::fabs(state.m_Speed);
}

// Binds the leaves to the clip inputs' weights, speed, mirror, cycle offset and state hashes;
// answers the motion-set-blended duration (0 when no motion set has a tree).
float EvaluateStateMotion(const StateMachineConstant& stateMachine, const StateConstant& state, const StateMachineFrameInput& input,
                          StateMachineScratch& scratch, bool current)
{
    bool mirror = state.m_Mirror;
    bool mirrorValue = false;
    // A parameter that resolves replaces the state's constant altogether. When it can't be found,
    // the constant stays in force. The cycle offset below follows the same rule.
    if (state.m_MirrorParamID != 0 && BoolParameter(input, state.m_MirrorParamID, mirrorValue))
        mirror = mirrorValue;
    float cycle = state.m_CycleOffset;
    float cycleValue = 0.0f;
    if (state.m_CycleOffsetParamID != 0 && FloatParameter(input, state.m_CycleOffsetParamID, cycleValue))
        cycle = cycleValue;
    cycle = std::clamp(cycle, 0.0f, 1.0f);
    // A mirrored state starts half a cycle later, which is added to the cycle offset of its
    // leaves.
    const float half = mirror ? 0.5f : 0.0f;

    // Higher motion sets override the ones below in proportion to their weight: walked from the top.
    float duration = 0.0f;
    // The share of weight not yet claimed by the motion sets above. With set 1 at weight 0.25 and
    // duration 4, and set 0 at weight 1 and duration 2, the sum is 4 * 0.25 + 2 * 1 * 0.75 = 2.5.
    float above = 1.0f;
    for (uint32_t i = stateMachine.m_MotionSetCount; i-- > 0;)
    {
        AnimationMixerPlayable* mixer = StateMixerAt(input, i, current);
        // Clears the ports, the pose port included, so that a clip which dropped out of the blend
        // doesn't keep last frame's weight. AdvanceState sets the pose port again afterwards.
        if (mixer != nullptr)
            for (int32_t port = 0; port < mixer->GetInputCount(); ++port)
                mixer->SetInputWeight(port, 0.0f);
        const BlendTreeConstant* tree = GetStateBlendTree(state, i);
        MotionSetScratch* sets = scratch.m_MotionSets;
        if (tree == nullptr || sets == nullptr || i >= sets->m_Count)
            continue;
        BlendTreeInput& query = *sets->m_Queries[i];
        query.parameters = input.parameters;
        query.values = input.values;
        BlendTreeOutput& leaves = *sets->m_LeafLists[i];
        EvaluateBlendTree(*tree, query, leaves, *sets->m_Scratch[i], input.clipLengths, input.clipCount);
        const float weight = input.motionSetWeights != nullptr ? input.motionSetWeights[i] : (i == 0 ? 1.0f : 0.0f);
        // The duration is summed before the mixer is tested, so a motion set without a mixer still
        // counts towards the state's length.
        duration += leaves.duration * weight * above;
        above *= 1.0f - weight;
        if (mixer == nullptr)
            continue;
        const int32_t clipPorts = mixer->GetInputCount() - 1;
        for (uint32_t l = 0; l < leaves.leafCount; ++l)
        {
            const BlendTreeLeaf& leaf = leaves.leaves[l];
            // The first leaf without a clip ends the list, and later entries are not read.
            if (leaf.clipId == kNoClip)
                break;
            // The leaf index is used directly as the port, so it has to agree with the order in
            // which BindStateMachineClips hands out ports. The last port belongs to the pose and
            // is out of reach for leaves.
            const int32_t port = static_cast<int32_t>(leaf.leafIndex);
            if (port >= clipPorts)
                continue;
            mixer->SetInputWeight(port, leaf.weight);
            AnimationClipPlayable* clip = NodeAs<AnimationClipPlayable>(mixer->GetInput(port));
            if (clip == nullptr)
                continue;
            clip->SetSpeedFactor(state.m_Speed * leaf.timeScale);
            // Mirroring on both the leaf and the state cancels out: the clip is mirrored when
            // exactly one of them asks for it.
            clip->SetMirror(leaf.mirror != mirror);
            clip->SetCycleOffset(cycle + leaf.cycleOffset + half);
            uint32_t records[2][4];
            // SetStateInfo takes both rows at once, so the present ones are copied first. Row 0
            // gets the state's hashes here, and row 1 keeps its values until AdvanceState fills
            // it.
            std::copy(&clip->GetStateInfo()[0][0], &clip->GetStateInfo()[0][0] + 8, &records[0][0]);
            records[0][0] = state.m_FullPathID;
            records[0][1] = state.m_NameID;
            records[0][2] = state.m_PathID;
            records[0][3] = state.m_TagID;
            clip->SetStateInfo(records, state.m_Loop ? 1 : 0, nullptr);
        }
    }
    return duration;
}

// Evaluates the state's motion, moves its normalized time and passes the new time to the clips
// that carry weight. With jumpStart the time starts from the jump's target instead of continuing
// from last frame. Its clips must already be bound, since a port without a clip is skipped and
// doesn't count as weighted.
void AdvanceState(const StateMachineConstant& stateMachine, const StateConstant& state, const StateMachineFrameInput& input,
                  StateMachineResult& result, StateMachineMemory& memory, StateMachineFrame& frame, StateMachineScratch& scratch,
                  bool current, bool jumpStart)
{
    float d = EvaluateStateMotion(stateMachine, state, input, scratch, current);
    // A state without motion gets a length of one second, which avoids a division by zero below
    // and lets its time and transitions go on.
    if (d == 0.0f)
        d = 1.0f;
    if (!current)
        memory.m_NextStateBaseDuration = d;
    const float s = StateSpeed(input, state, memory, current);
    float& duration = current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    duration = s == 0.0f ? kInfinity : d / std::fabs(s);
    // The step is in normalized time. With d = 2, s = 1.5 and a delta time of 0.1 it is 0.075, and
    // the duration is 2 / 1.5, about 1.33 seconds.
    const float step = s * input.deltaTime / d;
    // A reference into memory: until the end of this method it holds the start of the step, which
    // the clips need along with the new time.
    float& previous = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    float time = 0.0f;
    // A request with state id 0 moves the state being advanced to another time without a
    // transition. For duration 2, offset 0.25 and 1 second the time becomes 0.25 + 1 / 2 = 0.75.
    // The previous time is set one step behind it, so the clips see an ordinary step rather than a
    // leap.
    if (memory.m_ActiveGotoState && frame.gotoRequest.stateId == 0)
    {
        time = frame.gotoRequest.normalizedOffset + frame.gotoRequest.timeSeconds / duration;
        previous = time - step;
        memory.m_ActiveGotoState = false;
        frame.gotoRequest.timeSeconds = 0.0f;
    }
    else if (jumpStart)
    {
        // UpdateStateMachine has already put the jump's start time into m_NextStatePreviousTime.
        // The seconds can be added only here, because turning them into normalized time needs the
        // duration computed above.
        time = memory.m_NextStatePreviousTime + frame.gotoRequest.timeSeconds / duration;
        previous = time - step;
        frame.gotoRequest.timeSeconds = 0.0f;
    }
    else
        time = previous + step;

    const uint32_t phaseValue = PhaseValue(input);
    const float modifier = current ? memory.m_CurrentStateSpeedModifier : memory.m_NextStateSpeedModifier;
    for (uint32_t i = 0; i < stateMachine.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = StateMixerAt(input, i, current);
        if (mixer == nullptr || mixer->GetInputCount() == 0)
            continue;
        // The pose playable sits on the last port, after the clips.
        const int32_t posePort = mixer->GetInputCount() - 1;
        bool weighted = false;
        if (GetStateBlendTree(state, i) != nullptr)
            for (int32_t port = 0; port < posePort; ++port)
            {
                const float weight = mixer->GetInputWeight(port);
                AnimationClipPlayable* clip = weight != 0.0f ? NodeAs<AnimationClipPlayable>(mixer->GetInput(port)) : nullptr;
                if (clip == nullptr || clip->GetAnimationClip() == nullptr)
                    continue;
                // A message already waiting is kept. UpdateStateMachine resets weighted clips to
                // none before advancing, otherwise last frame's message would still stand here.
                if (clip->GetPendingMessages() == kStateMessageNone && weight > 0.0f)
                    clip->SetPendingMessages(phaseValue);
                clip->SetApplyFootIK(state.m_IKOnFeet);
                const float length = ClipLength(*clip);
                // Normalized time becomes seconds of this clip, so clips of different lengths stay
                // in phase: at time 1.5 a clip of 2 seconds is at 3 seconds and one of 4 seconds
                // at 6. Loops are not wrapped here.
                clip->SetStateTime(double(time) * length, double(previous) * length);
                uint32_t records[2][4];
                std::copy(&clip->GetStateInfo()[0][0], &clip->GetStateInfo()[0][0] + 8, &records[0][0]);
                // The records hold 32-bit words, so floats are stored by their bits and must be
                // read back the same way. A cast by value would lose the fraction.
                records[1][0] = std::bit_cast<uint32_t>(time);
                records[1][1] = std::bit_cast<uint32_t>(duration);
                records[1][2] = std::bit_cast<uint32_t>(state.m_Speed);
                records[1][3] = std::bit_cast<uint32_t>(modifier);
                clip->SetStateInfo(records, state.m_Loop ? 1 : 0, &memory);
                clip->SetStatePhase(input.phase, state.m_WriteDefaultValues);
                weighted = weighted || weight > 0.0f;
            }
        // When no bound clip has a positive weight and the state doesn't write defaults, the pose
        // port takes the full weight and a capture is requested, so the last pose holds.
        const bool holdPose = !weighted && !state.m_WriteDefaultValues;
        mixer->SetInputWeight(posePort, holdPose ? 1.0f : 0.0f);
        if (holdPose)
            if (AnimationPosePlayable* pose = NodeAs<AnimationPosePlayable>(mixer->GetInput(posePort)))
                pose->RequestCapture();
        result.m_PoseInputUsed = holdPose;
    }
    uint32_t& messages = current ? result.m_CurrentStateMessages : result.m_NextStateMessages;
    // A message set earlier in the frame wins, such as the enter message that a scripted jump
    // gives the next state.
    if (messages == kStateMessageNone)
        messages = phaseValue;
    // Stored last, because the clips above still needed the old value. The next frame continues
    // from here.
    previous = time;
    result.m_IKOnFeet = result.m_IKOnFeet || state.m_IKOnFeet;
}

}  // namespace

void BindStateMachineClips(const StateMachineConstant& stateMachine, const StateMachineFrameInput& input, StateMachineResult& result,
                           const StateMachineMemory& memory, bool current)
{
    const StateConstant* state = StateAt(stateMachine, current ? memory.m_CurrentStateIndex : memory.m_NextStateIndex);
    for (uint32_t i = 0; i < stateMachine.m_MotionSetCount; ++i)
    {
        AnimationMixerPlayable* mixer = StateMixerAt(input, i, current);
        if (mixer == nullptr)
            continue;
        const int32_t clipPorts = mixer->GetInputCount() - 1;
        // Ports are handed out in node order, one to each node that names a clip. Nodes with no
        // clip, 4, no clip, 7 put clip 4 on port 0 and clip 7 on port 1.
        int32_t port = 0;
        if (const BlendTreeConstant* tree = state != nullptr ? GetStateBlendTree(*state, i) : nullptr)
            for (uint32_t n = 0; n < tree->m_NodeCount && port < clipPorts; ++n)
            {
                const uint32_t clipId = tree->m_NodeArray[n]->m_ClipID;
                if (clipId == kNoClip)
                    continue;
                if (AnimationClipPlayable* clip = NodeAs<AnimationClipPlayable>(mixer->GetInput(port)))
                {
                    const int32_t id = clipId < input.clipCount ? input.clipInstanceIDs[clipId] : 0;
                    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
                    clip->SetClip(object != nullptr && object->Is<AnimationClip>() ? static_cast<AnimationClip*>(object) : nullptr);
                }
                // The port is used up even if the clip could not be resolved, so that the clips
                // after it keep their places.
                ++port;
                result.m_ClipsBound = true;
            }
        for (; port < clipPorts; ++port)
            if (AnimationClipPlayable* clip = NodeAs<AnimationClipPlayable>(mixer->GetInput(port)))
                clip->SetClip(nullptr);
    }
}

namespace
{
void BindStateClips(const StateMachineConstant& stateMachine, const StateMachineFrameInput& input, StateMachineResult& result,
                    const StateMachineMemory& memory, bool current)
{
    BindStateMachineClips(stateMachine, input, result, memory, current);
}

// Sets the pending message on clips with positive weight. It depends on the weights standing at
// the time of the call: before the advance those are last frame's, after it the new ones.
void MarkStateMessages(const StateMachineConstant& stateMachine, const StateMachineFrameInput& input, uint32_t value, bool current)
{
    for (uint32_t i = 0; i < stateMachine.m_MotionSetCount; ++i)
    {
        AnimationStateMachineMixerPlayable* mixer = MixerAt(input, i);
        if (mixer == nullptr || (current && mixer->GetLayout() == 0))
            continue;
        AnimationMixerPlayable* state = mixer->GetStateMixer(current);
        if (state == nullptr)
            continue;
        for (int32_t port = 0; port < state->GetInputCount(); ++port)
            if (state->GetInputWeight(port) > 0.0f)
                if (AnimationClipPlayable* clip = NodeAs<AnimationClipPlayable>(state->GetInput(port)))
                    clip->SetPendingMessages(value);
    }
}

// Tells whether a side of the mixer contributes. The pose port is counted too, so a state holding
// its pose is not empty.
int32_t CountWeightedInputs(const StateMachineFrameInput& input, const StateMachineMemory& memory, uint32_t motionSet, bool current)
{
    // During an interrupted transition the current side counts as contributing without a look at
    // its state mixer.
    if (current && memory.m_InInterruptedTransition)
        return 1;
    AnimationMixerPlayable* state = StateMixerAt(input, motionSet, current);
    if (state == nullptr)
        return 0;
    int32_t count = 0;
    for (int32_t port = 0; port < state->GetInputCount(); ++port)
        count += state->GetInputWeight(port) != 0.0f ? 1 : 0;
    return count;
}

void SetAutoWeights(const StateMachineFrameInput& input, StateMachineMemory& memory)
{
    for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
        memory.m_MotionSetAutoWeightArray[i] = CountWeightedInputs(input, memory, i, true) != 0 ? 1.0f : 0.0f;
}

// Runs in the frame after a transition ended. Memory already names the new state as current, so
// the mixers must be told before the current side is counted, bound or advanced.
void FinishTransitionCleanup(const StateMachineFrameInput& input, StateMachineMemory& memory)
{
    for (uint32_t i = 0; i < input.mixerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = input.mixers[i])
            mixer->CompleteTransition();
    memory.m_CleanAfterTransition = false;
    memory.m_InInterruptedTransition = false;
}

// The next state's last advance, normalized (the window its own transitions are tested over).
float NextStateStep(const StateMachineFrameInput& input, const StateMachineMemory& memory)
{
    const float duration = memory.m_NextStateDuration;
    // The negated comparison also catches NaN. A state that stands still has an infinite duration
    // and gives a window of 0.
    if (!memory.m_InTransition || !(duration > 0.0f) || std::isinf(duration))
        return 0.0f;
    // The duration already contains the size of the speed, so only its direction is applied. With
    // duration 2 and a delta time of 0.1 the step is 0.05, or -0.05 when running backwards.
    const float sign = input.speed * memory.m_NextStateSpeedModifier < 0.0f ? -1.0f : 1.0f;
    return sign * input.deltaTime / duration;
}

// Copies the pending scripted request into the frame, where AdvanceState can use up its seconds
// without touching the caller's request. Without the fixed time flag the seconds are 0.
StateMachineFrame MakeFrame(const StateMachineFrameInput& input, const StateMachineMemory& memory)
{
    StateMachineFrame frame;
    frame.layerIndex = input.layerIndex;
    frame.onStateMachineMessage = input.onStateMachineMessage;
    frame.user = input.user;
    if (memory.m_ActiveGotoState && input.gotoState != nullptr)
    {
        frame.gotoRequest.stateId = static_cast<uint32_t>(input.gotoState->stateID);
        frame.gotoRequest.normalizedOffset = input.gotoState->normalizedTime;
        frame.gotoRequest.timeSeconds = input.gotoState->fixedTimeFlag ? input.gotoState->fixedTime : 0.0f;
    }
    return frame;
}
}  // namespace

void InitialStateEvaluation(const StateMachineConstant& stateMachine, const StateMachineFrameInput& input, StateMachineResult& result,
                            StateMachineMemory& memory, StateMachineScratch& scratch)
{
    const StateConstant* state = StateAt(stateMachine, memory.m_CurrentStateIndex);
    if (state == nullptr)
        return;
    StateMachineFrame frame = MakeFrame(input, memory);
    BindStateClips(stateMachine, input, result, memory, true);
    AdvanceState(stateMachine, *state, input, result, memory, frame, scratch, true, false);
    SetAutoWeights(input, memory);
}

void UpdateStateMachine(const StateMachineConstant& stateMachine, const StateMachineFrameInput& input, StateMachineResult& result,
                        StateMachineMemory& memory, StateMachineScratch& scratch)
{
    result.m_Interrupted = false;
    result.m_ClipsBound = false;
    if (stateMachine.m_StateConstantCount == 0)
    {
        for (uint32_t i = 0; i < memory.m_MotionSetCount; ++i)
            memory.m_MotionSetAutoWeightArray[i] = 0.0f;
        return;
    }
    result.m_TransitionEnded = false;
    result.m_CurrentStateMessages = result.m_NextStateMessages = result.m_InterruptedStateMessages = kStateMessageNone;
    result.m_IKOnFeet = false;
    // Must come before the advance: the clips that got a message last frame are found by the
    // weights they still have.
    MarkStateMessages(stateMachine, input, kStateMessageNone, true);
    MarkStateMessages(stateMachine, input, kStateMessageNone, false);
    if (memory.m_CleanAfterTransition)
        FinishTransitionCleanup(input, memory);
    // Rebinds when motion set 0 plays nothing or the graph was reset. Neither test passes while
    // interrupted, so the current clips are then left as they are.
    if (CountWeightedInputs(input, memory, 0, true) == 0 || (memory.m_ResetPlayableGraph && !memory.m_InInterruptedTransition))
        BindStateClips(stateMachine, input, result, memory, true);
    for (uint32_t i = 0; i < input.mixerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = input.mixers[i])
        {
            // The current state gets full weight by default. This stands if the method returns
            // before the blend at its end.
            mixer->SetInputWeight(0, 1.0f);
            mixer->SetInputWeight(1, 0.0f);
        }

    StateMachineFrame frame = MakeFrame(input, memory);
    // Kept before AdvanceState overwrites it, because the transition search needs the time at
    // which this frame's step began.
    const float currentPreviousTime = memory.m_CurrentStatePreviousTime;
    const StateConstant* current = StateAt(stateMachine, memory.m_CurrentStateIndex);
    if (current == nullptr)
        return;
    // While interrupted the current state's clips and time stand still. Only its speed and
    // duration are renewed, as the transition progress below still divides by that duration.
    if (memory.m_InInterruptedTransition)
    {
        const float s = StateSpeed(input, *current, memory, true);
        memory.m_CurrentStateDuration = s == 0.0f ? kInfinity : memory.m_NextStateBaseDuration / std::fabs(s);
        result.m_CurrentStateMessages = kStateMessageUpdateValue;
    }
    else
        AdvanceState(stateMachine, *current, input, result, memory, frame, scratch, true, false);

    const bool was = memory.m_InTransition;
    // Noted while a transition runs, because a jump or the search below may replace the next
    // state, and its values would then be lost.
    if (was)
    {
        memory.m_InterruptedStateIndex = memory.m_NextStateIndex;
        memory.m_InterruptedStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_InterruptedStateDuration = memory.m_NextStateDuration;
        memory.m_InterruptedStateSpeedModifier = memory.m_NextStateSpeedModifier;
    }
    SetAutoWeights(input, memory);

    // A scripted jump; a request naming no state stays pending.
    bool jumped = false;
    if (memory.m_ActiveGotoState && input.gotoState != nullptr)
    {
        const GotoStateRequest& request = *input.gotoState;
        const int32_t target = FindStateByHash(stateMachine, static_cast<uint32_t>(request.stateID));
        if (target != -1)
        {
            memory.m_ActiveGotoState = false;
            memory.m_InTransition = true;
            memory.m_InDynamicTransition = true;
            memory.m_NextStateIndex = static_cast<uint32_t>(target);
            // No transition constant lies behind a jump, so index and source get -1, the same
            // values that a finished transition leaves.
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSourceStateIndex = -1;
            memory.m_TransitionDuration = request.transitionDuration;
            memory.m_TransitionOffset = request.normalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
            memory.m_TransitionTime = request.transitionOffset;
            memory.m_FixedTransition = request.fixedTimeFlag;
            memory.m_NextStatePreviousTime = request.normalizedTime + request.transitionOffset;
            // A jump made while a transition was running cuts that transition off, so it goes
            // through the interruption branch below.
            result.m_Interrupted = was;
            result.m_NextStateMessages = kStateMessageEnterValue;
            jumped = true;
            frame.jumpStarted = true;
        }
    }
    if (!input.hasMessageContext)
        return;

    const TransitionConstant* running = CurrentTransitionConstant(stateMachine, memory);
    bool started = false;
    // A jump takes the place of the search, so a frame starts at most one of the two.
    if (!jumped)
        started = SearchTransitions(stateMachine, input.parameters, *input.values, currentPreviousTime, NextStateStep(input, memory), frame,
                                    result, memory, scratch);

    if (result.m_Interrupted)
    {
        result.m_InterruptedStateMessages = kStateMessageExitValue;
        // The mixers are switched once. A further interruption before the clean-up skips this part
        // but still asks for a new pose capture below.
        if (!memory.m_InInterruptedTransition)
        {
            for (uint32_t i = 0; i < input.mixerCount; ++i)
                if (AnimationStateMachineMixerPlayable* mixer = input.mixers[i])
                    mixer->InterruptTransition(result.m_IKOnFeet);
            memory.m_InInterruptedTransition = true;
        }
        for (uint32_t i = 0; i < input.mixerCount; ++i)
            if (AnimationStateMachineMixerPlayable* mixer = input.mixers[i])
                if (AnimationPosePlayable* pose = mixer->GetPosePlayable())
                    pose->RequestCapture();
    }
    if (!memory.m_InTransition)
        return;
    // A transition that begins in this frame needs its clips bound first, and it gets no step of
    // its own, only the overshoot if the search started it.
    const bool begun = started || jumped;
    if (begun || memory.m_ResetPlayableGraph)
        BindStateClips(stateMachine, input, result, memory, false);

    // Transition progress: in seconds when fixed, else in the current state's normalized time. The
    // current state's duration already has the animator's speed in it (its length over the state's
    // whole speed), so only the speed's direction is applied again: scaling by the speed a second
    // time made a normalized transition run speed times faster than its state.
    const bool fixed = memory.m_FixedTransition || (running != nullptr && running->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    float step = 0.0f;
    if (!begun)
    {
        const float direction = input.speed < 0.0f ? -1.0f : input.speed > 0.0f ? 1.0f : 0.0f;
        step = fixed ? input.deltaTime * input.speed : input.deltaTime * direction / (currentDuration == 0.0f ? 1.0f : currentDuration);
    }
    // The overshoot is in the current state's normalized time and becomes seconds for a fixed
    // transition. An overshoot of 0.1 with a state duration of 2 is 0.2 seconds, which is 0.4 of a
    // transition lasting 0.5 seconds.
    const float scale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
    const float overshoot = started ? frame.overshoot : 0.0f;
    // A transition of zero duration gains a full 1 and so ends in this same frame, without a
    // division by zero.
    memory.m_TransitionTime += memory.m_TransitionDuration == 0.0f ? 1.0f : (step + overshoot * scale) / memory.m_TransitionDuration;

    if (const StateConstant* next = StateAt(stateMachine, memory.m_NextStateIndex))
    {
        AdvanceState(stateMachine, *next, input, result, memory, frame, scratch, false, jumped);
        result.m_IKOnFeet = result.m_IKOnFeet || next->m_IKOnFeet;
    }
    // Has to follow the advance, which gives the next state's clips their weights. It replaces the
    // update message that the advance may have left on them.
    if (begun)
        MarkStateMessages(stateMachine, input, kStateMessageEnterValue, false);

    // Progress can go past 1 or, with negative speed, below 0, so the blend uses a clamped copy
    // and leaves the stored value alone.
    const float w = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    for (uint32_t i = 0; i < input.mixerCount; ++i)
    {
        AnimationStateMachineMixerPlayable* mixer = input.mixers[i];
        if (mixer == nullptr)
            continue;
        const bool currentWeighted = CountWeightedInputs(input, memory, i, true) != 0;
        const bool nextWeighted = CountWeightedInputs(input, memory, i, false) != 0;
        float* autoWeight = i < memory.m_MotionSetCount ? &memory.m_MotionSetAutoWeightArray[i] : nullptr;
        // With nothing on the current side the next state keeps full weight and the motion set
        // itself fades in instead. At w = 0.25 the ports are 0 and 1 and the auto weight is 0.25,
        // so the pose isn't mixed with an empty input.
        if (nextWeighted && !currentWeighted)
        {
            if (autoWeight != nullptr)
                *autoWeight = w;
            mixer->SetInputWeight(0, 0.0f);
            mixer->SetInputWeight(1, 1.0f);
        }
        else if (currentWeighted && !nextWeighted)
        {
            if (autoWeight != nullptr)
                *autoWeight = 1.0f - w;
            mixer->SetInputWeight(0, 1.0f);
            mixer->SetInputWeight(1, 0.0f);
        }
        else
        {
            // Both sides play, or neither does: an ordinary cross-fade, with the auto weight left
            // as SetAutoWeights set it.
            mixer->SetInputWeight(0, 1.0f - w);
            mixer->SetInputWeight(1, w);
        }
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        result.m_TransitionEnded = true;
        // The outgoing state is saved before the next state's values are copied over it below. The
        // exit message also goes out first, while port 0 still holds the outgoing clips.
        memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitStatePreviousTime = memory.m_CurrentStatePreviousTime;
        memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitStateSpeedModifier = memory.m_CurrentStateSpeedModifier;
        result.m_CurrentStateMessages = kStateMessageExitValue;
        MarkStateMessages(stateMachine, input, kStateMessageExitValue, true);
        memory.m_InTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionOffset = 0.0f;
        memory.m_InDynamicTransition = false;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        // The next state becomes current and goes on from the time it has reached. The result's
        // messages are not swapped: its current message still refers to the state that was left.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
        // Leaves the mixers as they are for this frame, so the final blend can still be played.
        // FinishTransitionCleanup completes them at the next update.
        memory.m_CleanAfterTransition = true;
    }
}
