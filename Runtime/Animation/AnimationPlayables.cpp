/*
 * Evaluates a tree of animation playables into one EvaluationOutput, which holds a value array, a
 * mask of the entries written, and optionally root motion and a human pose. Clip playables sample
 * curves at the leaves, mixers blend their inputs by weight, the layer mixer stacks its inputs
 * over one another, and a pose playable replays a captured earlier result. Nodes must have gone
 * through AllocateMemory before Evaluate can sample, blend layers or replay a pose; PreEvaluate
 * runs ahead of Evaluate, and FinishEvaluation fills what stayed unwritten. Clip and layer changes
 * raise flags that NeedsRebind gathers from the whole tree. At the end, AnimationPlayableOutput
 * links a source playable to its target and picks the stages for the evaluate and write passes.
 */
#include "Runtime/Animation/AnimationPlayables.h"

#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/AnimationEvaluation/AnimatedValueNames.h"
#include "Runtime/AnimationEvaluation/AnimationValues.h"
#include "Runtime/AnimationEvaluation/AvatarConstant.h"
#include "Runtime/AnimationEvaluation/ClipMotion.h"
#include "Runtime/AnimationEvaluation/ClipSampling.h"
#include "Runtime/AnimationEvaluation/ControllerConstant.h"
#include "Runtime/AnimationEvaluation/Human.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationSetBindings.h"

using namespace orvane::animation;
using orvane::human::HumanPoseMask;

namespace
{
constexpr int32_t kAnimatorTypeID = 95;

const HumanPoseMask& MaskOf(const AnimationEvaluationInput& input)
{
    // A function-local static, so the returned reference outlives the call: the mixer keeps it for
    // its whole blend loop.
    static const HumanPoseMask kFull = orvane::human::FullHumanPoseMask();
    return input.bodyMask != nullptr ? *input.bodyMask : kFull;
}

// The input's defaults win over the constant's. The result can still be null when neither is set,
// which is why the callers test it or fall back to the output's own values.
const ValueArray* DefaultsOf(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input)
{
    return input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues;
}

// What one evaluation makes and frees before it returns, on the consumer's job.
orvane::memory::OrvaneAllocator& Temporaries()
{
    static orvane::memory::OrvaneAllocator allocator{MemLabel::TempJobAlloc};
    return allocator;
}

// Tells whether root motion is computed at all. An output may still lack a motion block, so code
// that writes through out.motion tests that pointer as well.
bool WantsMotion(const AnimationEvaluationConstant& constant)
{
    return constant.isGenericWithRootMotion || constant.isHuman;
}

template <class T>
T* AddToGraph(PlayableGraph* graph, T* playable)
{
    // With a null graph the playable is still made and returned, but no graph knows of it, so the
    // caller has to look after it.
    if (graph != nullptr)
        graph->AddPlayable(playable);
    return playable;
}

// The clip animates a goal, muscle, finger or translation-offset value (an animated value past
// the motion and root transforms) through an animator binding.
bool AnimatesHumanValues(AnimationClip& clip)
{
    for (const GenericBinding& binding : clip.GetBindingConstant().genericBindings)
        if (binding.typeID == kAnimatorTypeID && FindAnimatedValueIndex(binding.attribute) > 13)
            return true;
    for (const FloatCurve& curve : clip.GetFloatCurves())
    {
        // A float curve names its attribute as text while a generic binding already stores the
        // hash, so the name is hashed first to go through the same index lookup.
        const uint32_t hash = CRC32::Compute(curve.attribute.c_str(), curve.attribute.size());
        if (FindAnimatedValueIndex(hash) > 13)
            return true;
    }
    return false;
}
}  // namespace

// ---- AnimationPlayable -------------------------------------------------------------------------

AnimationPlayable::AnimationPlayable() : Playable(0) {}

AnimationPlayable::~AnimationPlayable() = default;

// Finds the animation playable that feeds a port, looking through nodes of other output types.
// Null covers a port out of range, an unconnected port, the output marker and a chain that ends
// without an animation playable, so callers need a single test.
AnimationPlayable* AnimationPlayable::ResolveInput(int32_t port) const
{
    if (port < 0 || port >= GetInputCount())
        return nullptr;
    Playable* node = GetInput(port);
    // Non-animation playables pass their input 0 through; a cycle of them ends the walk.
    for (int32_t steps = 0; node != nullptr && node != kOutputMarker && node->GetOutputType() != 0; ++steps)
    {
        // A pass-through node without inputs leads nowhere. The step limit turns a closed loop
        // into null instead of an endless walk.
        if (steps > 4096 || node->GetInputCount() == 0)
            return nullptr;
        node = node->GetInput(0);
    }
    if (node == nullptr || node == kOutputMarker)
        return nullptr;
    // An output type of 0 does not by itself prove the class, so the cast is checked.
    return dynamic_cast<AnimationPlayable*>(node);
}

// Hands one shared result to the resolved inputs in port order, without weights or blending. Nodes
// that have to combine several inputs override this and give them separate outputs.
void AnimationPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                 AnimationEvaluationResult& result)
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            source->Evaluate(constant, input, result);
}

void AnimationPlayable::CollectAnimationClips(std::vector<AnimationClip*>& clips)
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            source->CollectAnimationClips(clips);
}

void AnimationPlayable::PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous)
{
    // Cleared before the inputs are visited, and they clear theirs in turn. Whoever wants to know
    // about changed connections has to call NeedsRebind before this pass, since afterwards the
    // flag is gone. m_RebindNeeded survives until AllocateMemory.
    m_BindingsChanged = false;
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            source->PreEvaluate(constant, previous);
}

void AnimationPlayable::CollectClipPlayables(std::vector<AnimationClipPlayable*>& playables)
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            source->CollectClipPlayables(playables);
}

// Weights multiply on the way down, so a clip reports its share of the whole tree: a port weight
// of 0.4 under a mixer that was itself reached with 0.5 gives 0.2. The raw port weights are used,
// without the normalizing that a mixer's Evaluate may do.
void AnimationPlayable::CollectClipStates(std::vector<AnimationClipState>& states, float weight)
{
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            source->CollectClipStates(states, weight * GetInputWeight(port));
}

void AnimationPlayable::AllocateMemory(const AnimationEvaluationConstant&)
{
    // Overrides test m_Allocated to decide whether to build their memory, so they must call this
    // base version last. Calling it first would make them skip their own allocation.
    m_Allocated = true;
    m_RebindNeeded = false;
}

void AnimationPlayable::DeallocateMemory()
{
    m_Allocated = false;
}

// Returns a pointer to a table member instead of a class, so a subclass names its entry once and
// GetScriptClass reads whatever the table holds at that moment, including after a rebuild.
cv::Class* AnimationManagedClassTable::*AnimationPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animationPlayable;
}

cv::Class* AnimationPlayable::GetScriptClass() const
{
    return GetAnimationManagedClassTable().*ScriptClassEntry();
}

bool AnimationPlayable::NeedsRebind()
{
    bool needed = m_BindingsChanged || m_RebindNeeded;
    // The recursive call stands to the left of the || on purpose: the other way round, a flag
    // already set would cut the evaluation short and the remaining subtrees would not be asked.
    for (int32_t port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* source = ResolveInput(port))
            needed = source->NeedsRebind() || needed;
    return needed;
}

bool AnimationPlayable::SetInputConnection(Playable* playable, int32_t port)
{
    // Raised before the base call and whatever it returns, so a refused connection also counts as
    // a change.
    m_BindingsChanged = true;
    return Playable::SetInputConnection(playable, port);
}

void AnimationPlayable::OnDestroy()
{
    DeallocateMemory();
    Playable::OnDestroy();
}

// Uses the playable's own allocator, for outputs that live across evaluations. Code that frees
// such an output must pass m_Allocator again, while outputs made for a single evaluation use the
// other overload with Temporaries().
EvaluationOutput* AnimationPlayable::NewEvaluationOutput(const AnimationEvaluationConstant& constant)
{
    return NewEvaluationOutput(constant, m_Allocator);
}

EvaluationOutput* AnimationPlayable::NewEvaluationOutput(const AnimationEvaluationConstant& constant, orvane::memory::Allocator& allocator)
{
    return CreateEvaluationOutput(*constant.valueConstant, constant.isGenericWithRootMotion ? 1u : 0u, constant.isHuman,
                                  constant.excludeBasePose ? 1u : 0u, allocator);
}

void AnimationPlayable::PrepareEvaluationOutput(const AnimationEvaluationConstant& constant, EvaluationOutput& result)
{
    // An empty mask means that nothing has been written yet. Playables set entries as they write
    // them, and FinishEvaluation relies on this to find the gaps.
    ValueArrayMaskClear(*result.mask);
    if (WantsMotion(constant))
        ResetEvaluationOutput(result, constant.isHuman);
}

void AnimationPlayable::FinishEvaluation(const AnimationEvaluationConstant& constant, const AvatarInput& avatarInput,
                                         EvaluationOutput& result)
{
    // Turns "written" into "still missing", so the masked copy fills just the gaps with defaults:
    // a mask of 1, 0, 1 becomes 0, 1, 0 and the second value alone is replaced. The mask stays
    // inverted afterwards, so it no longer tells what the tree wrote.
    ValueArrayMaskInvert(*result.mask);
    if (constant.defaultValues != nullptr)
        ValueArrayCopyMasked(*constant.defaultValues, *result.values, *result.mask);
    if (!WantsMotion(constant) || result.motion == nullptr)
        return;
    MotionOutput& motion = *result.motion;
    motion.deltaTime = avatarInput.deltaTime;
    // Without linear velocity blending the clips put distances per step into the velocity fields,
    // and here they become speeds again. With a delta time of 0.02, a speed of 2 is blended as
    // 0.04 and comes back as 2. With linear blending they were speeds throughout and must not be
    // divided.
    if (avatarInput.linearVelocityBlending)
        return;
    const float dt = avatarInput.deltaTime;
    // A step of zero length has no speed to recover, so the vectors become zero instead of
    // infinite or NaN.
    for (orvane::math::float3* v : {&motion.velocity, &motion.angularVelocity})
        *v = dt != 0.0f ? orvane::math::float3{v->x / dt, v->y / dt, v->z / dt, 0.0f} : orvane::math::float3{};
}

// ---- AnimationClipPlayable ---------------------------------------------------------------------

AnimationClipPlayable* AnimationClipPlayable::Create(PlayableGraph* graph, AnimationClip* clip)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationClipPlayable, MemLabel::Director)(clip));
}

AnimationClipPlayable::AnimationClipPlayable(AnimationClip* clip) : m_Clip(clip) {}

cv::Class* AnimationManagedClassTable::*AnimationClipPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animationClipPlayable;
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    ReleaseClipMemory();
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    // Setting the same clip again keeps the memory and asks for no rebind. With another clip, the
    // curve memory and binding still belong to the old one until DeallocateMemory and
    // AllocateMemory have run, which m_RebindNeeded requests through NeedsRebind.
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    m_RebindNeeded = true;
}

// Moves the free-running clip on and tracks its first advance. m_AdvanceState is 0 until time
// first moves, 1 on that advance and 2 from the next call on. Deltas of 0, 0.02 and 0.02 thus give
// states 0, 1 and 2, and the event range reaches back on the middle call alone.
void AnimationClipPlayable::PrepareTime(double delta)
{
    if (!HasFlag(kPlayableTimeSet))
    {
        // Has to be read before the base call below moves the time, otherwise the event range and
        // the motion delta would be empty. When the time was set explicitly, the previous time
        // already stored is kept.
        m_PreviousTime = GetTime();
        m_EventFlags = kClipEventsIdle;
    }
    if (m_AdvanceState == 1)
        m_AdvanceState = 2;
    else if (delta != 0.0 && m_AdvanceState == 0)
    {
        m_EventFlags = kClipEventsFromPreviousTime;
        m_AdvanceState = 1;
    }
    Playable::PrepareTime(delta);
}

// The counterpart of PrepareTime for clips whose time a state machine dictates: both ends of the
// range come from the caller, and a difference between them counts as the first advance. The event
// flags are not reset here; CollectClipStates drops the reach-back once it has been reported.
void AnimationClipPlayable::SetStateTime(double time, double previousTime)
{
    if (m_AdvanceState == 1)
        m_AdvanceState = 2;
    else if (time != previousTime && m_AdvanceState == 0)
    {
        m_EventFlags = kClipEventsFromPreviousTime;
        m_AdvanceState = 1;
    }
    // A state entered anew starts its range before the clip's start: that range reaches back too,
    // so the clip's start event fires on every entry, not only on the clip's first advance.
    if (previousTime < 0.0 && time >= 0.0)
        m_EventFlags |= kClipEventsFromPreviousTime;
    Playable::SetTime(time);
    m_PreviousTime = previousTime;
}

void AnimationClipPlayable::SetStateInfo(const uint32_t (&records)[2][4], int32_t value, const StateMachineMemory* stateMachineMemory)
{
    // The records are copied, but stateMachineMemory is kept as a pointer and read again in
    // CollectClipStates, so it has to stay valid until it is replaced here.
    std::memcpy(m_StateInfo, records, sizeof(m_StateInfo));
    m_StateInfoInt = value;
    m_StateMachineMemory = stateMachineMemory;
}

// Reports the stretch of clip time covered by the last advance, so that events inside it can fire.
// Both times are mapped into the clip by ComputeClipTime, then the range is widened for crossed
// cycles and for a first advance, or cut at the end of a transition.
void AnimationClipPlayable::CollectClipStates(std::vector<AnimationClipState>& states, float weight)
{
    const ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetMuscleClip() : nullptr;
    if (muscle == nullptr || m_Clip->GetEvents().empty())
        return;
    // A clip that has not advanced reports nothing. Zero weight normally silences it too, but a
    // first advance or a transition clamp still has to be reported, or events at the start of a
    // fade-in would be lost while the weight is still 0.
    if (m_AdvanceState != 0 && (weight > 0.0f || (m_EventFlags & (kClipEventsFromPreviousTime | kClipEventsClampToTransition)) != 0))
    {
        AnimationClipState state;
        state.clip = m_Clip;
        std::memcpy(state.stateInfo, m_StateInfo, sizeof(m_StateInfo));
        state.stateInt = m_StateInfoInt;
        state.instanceID = m_Clip->GetInstanceID();
        state.weight = weight;
        float stateSpeed = 1.0f;
        // The record is stored as 32-bit words and this one carries the bits of a float, so the
        // bits are copied over instead of converting the number. Without a state machine the state
        // speed stays 1.
        if (m_StateMachineMemory != nullptr)
            std::memcpy(&stateSpeed, &m_StateInfo[1][2], sizeof(stateSpeed));
        state.speed = stateSpeed * m_SpeedFactor;
        const float length = muscle->m_StopTime - muscle->m_StartTime;
        // Dividing by this turns seconds into cycles. A clip of zero length uses 1, so the
        // division stays defined.
        const float rangeLength = length != 0.0f ? length : 1.0f;
        const float offset = muscle->m_CycleOffset + m_CycleOffset;
        const ClipTime current = ComputeClipTime(muscle->m_LoopTime, false, static_cast<float>(GetTime()) / rangeLength,
                                                 muscle->m_StartTime, muscle->m_StopTime, offset, m_SpeedFactor);
        const ClipTime previous = ComputeClipTime(muscle->m_LoopTime, false, static_cast<float>(m_PreviousTime) / rangeLength,
                                                  muscle->m_StartTime, muscle->m_StopTime, offset, m_SpeedFactor);
        // These times lie inside the clip, so a loop can put the current one before the previous
        // one. With a clip from 0 to 2, a previous time of 1.5 and a current time of 0.5 one cycle
        // later, the current time becomes 2.5 and the range 1.5 to 2.5 covers the loop point.
        state.currentTime = current.time;
        state.previousTime = previous.time;
        // Whole cycles crossed since the previous advance stay in the range.
        if (current.cycleCount > previous.cycleCount && state.speed > 0.0f)
            state.currentTime += length * (current.cycleCount - previous.cycleCount);
        else if (current.cycleCount < previous.cycleCount && state.speed < 0.0f)
            state.currentTime -= length * (previous.cycleCount - current.cycleCount);
        if ((m_EventFlags & kClipEventsFromPreviousTime) != 0)
        {
            // The nudge goes against the direction of play, so that an event lying exactly on the
            // start falls inside the range: forward from 0, the range begins at -0.000001. A speed
            // of zero is treated like backward play.
            state.previousTime += state.speed > 0.0f ? -0.000001f : 0.000001f;
            // Only the first range reported reaches back. A state machine sets its clips' times
            // itself, so its clips never pass the reset of the free advance: without this the
            // reach-back stayed and an event exactly at a frame's end fired again in the next.
            m_EventFlags &= ~kClipEventsFromPreviousTime;
        }
        else if ((m_EventFlags & kClipEventsClampToTransition) != 0 && muscle->m_LoopTime && m_StateMachineMemory != nullptr)
        {
            // The range stops where the transition in progress ends (a start at a cycle's end
            // counts as that end, not as the next cycle's start).
            const StateMachineMemory& memory = *m_StateMachineMemory;
            const ClipTime start = ComputeClipTime(true, false, memory.m_TransitionStartTime, muscle->m_StartTime, muscle->m_StopTime,
                                                   offset, m_SpeedFactor);
            float end = start.time;
            if (start.cycleCount != 0.0f && end == 0.0f)
                end += length;
            // A fixed transition gives its duration in seconds, any other one as a fraction of the
            // clip. For a clip of length 2 with the start at 1.5, a duration of 0.25 ends at 1.75
            // when fixed and at 2.0 otherwise.
            end += memory.m_FixedTransition ? memory.m_TransitionDuration : length * memory.m_TransitionDuration;
            if (state.currentTime >= end)
            {
                state.currentTime = end;
                // An end that falls on a whole number of cycles switches firing off for this
                // state: an end of 2.0 in a clip of length 2 gives exactly 1 cycle, while 1.75
                // gives 0.875 and still fires.
                const float cycles = end / rangeLength;
                if (cycles == std::floor(cycles))
                    state.fire = false;
                // Cutting the end can put it before the start of the range, so the start is pulled
                // back with it and the range is at worst empty, not reversed.
                state.previousTime = std::min(state.previousTime, state.currentTime);
            }
        }
        states.push_back(state);
    }
    AnimationPlayable::CollectClipStates(states, weight);
}

void AnimationClipPlayable::SetTime(double time)
{
    // Moves both ends of the range to the new time, so a jump by itself spans no events and
    // produces no motion delta. SetStateTime is the way to set the two ends apart.
    m_PreviousTime = time;
    Playable::SetTime(time);
}

void AnimationClipPlayable::CollectAnimationClips(std::vector<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(std::vector<AnimationClipPlayable*>& playables)
{
    // Adds itself even without a clip, unlike CollectAnimationClips, so callers have to expect
    // playables whose clip is null.
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

// Looks the clip up in the binding set, taking the first entry that matches, and creates the
// memory used for sampling. If the clip is missing from the set or has no muscle data, the
// pointers stay null and Evaluate takes the EvaluateUnbound path instead.
void AnimationClipPlayable::AllocateMemory(const AnimationEvaluationConstant& constant)
{
    if (!m_Allocated && m_Clip != nullptr && constant.clipBindingSet != nullptr)
    {
        const ClipBindingSet& set = *constant.clipBindingSet;
        const ClipBindingSetEntry* entry = nullptr;
        for (uint32_t i = 0; i < set.count && entry == nullptr; ++i)
            if (set.entries[i].clip == m_Clip)
                entry = &set.entries[i];
        const ClipMuscleConstant* muscle = m_Clip->GetMuscleClip();
        if (entry != nullptr && muscle != nullptr && entry->binding.clip != nullptr)
        {
            m_MuscleClip = muscle;
            m_HasRootMotion = m_HasRootMotion || HasMotionCurves(*muscle) || HasRootCurves(*muscle);
            m_HasCurves = m_HasCurves || AnimatesHumanValues(*m_Clip);
            // Points into the binding set instead of copying the entry, so the set must not be
            // freed or moved before DeallocateMemory.
            m_ClipBinding = &entry->binding;
            // Every curve of the clip, even where the set counts fewer (it counts up to the last
            // varying curve): the clip's binding also indexes the constant transform bindings past
            // them, whose values come from the clip's constants. The set checked the count.
            m_CurveCount = static_cast<uint32_t>(GetClipCurveCount(*muscle->m_Clip));
            m_ClipMemory = CreateClipMemory(*muscle->m_Clip, m_CurveCount, m_Allocator);
        }
    }
    AnimationPlayable::AllocateMemory(constant);
}

void AnimationClipPlayable::ReleaseClipMemory()
{
    DestroyClipMemory(m_ClipMemory, m_Allocator);
    // The three pointers are cleared together because Evaluate decides by m_MuscleClip and
    // m_ClipMemory whether the clip is bound. A leftover one would refer to freed memory or to a
    // clip that has since been replaced.
    m_ClipMemory = nullptr;
    m_MuscleClip = nullptr;
    m_ClipBinding = nullptr;
}

void AnimationClipPlayable::DeallocateMemory()
{
    ReleaseClipMemory();
    AnimationPlayable::DeallocateMemory();
}

// Stands in for a clip that cannot be sampled. If unanimated values are to be kept, it claims to
// have written nothing. Otherwise it writes a complete set, from the layers beneath when there are
// some and from the defaults if not, and marks every entry as written.
void AnimationClipPlayable::EvaluateUnbound(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                            AnimationEvaluationResult& result)
{
    EvaluationOutput& out = *result.output;
    if (m_KeepUnanimatedValues)
        ValueArrayMaskClear(*out.mask);
    else
    {
        ValueArrayMaskFill(*out.mask, 1);
        const ValueArray* source = input.baseValues != nullptr ? input.baseValues : DefaultsOf(constant, input);
        if (source != nullptr)
            ValueArrayCopyMasked(*source, *out.values, *out.mask);
    }
    if (WantsMotion(constant))
        ResetEvaluationOutput(out, constant.isHuman);
}

// Samples the clip at the time of the match target, apart from the current frame, and returns
// where the root, the motion node or a human goal is at that moment. The result is in the space
// ComputeClipMotion and ComputeClipHumanPose deliver.
orvane::math::xform AnimationClipPlayable::TargetTransform(const AnimationEvaluationConstant& constant, const ClipMotionInput& motionInput,
                                                           int32_t targetIndex, float targetTime)
{
    const ClipMuscleConstant& muscle = *m_MuscleClip;
    const ClipTime at = ComputeClipTime(muscle.m_LoopTime, targetTime < 0.0f, targetTime, muscle.m_StartTime, muscle.m_StopTime,
                                        muscle.m_CycleOffset + m_CycleOffset, m_SpeedFactor);
    ClipOutput* values = CreateClipOutput(m_CurveCount, Temporaries());
    EvaluateClip(*muscle.m_Clip, at.time, *m_ClipMemory, values->values);
    ClipMotionInput targetInput = motionInput;
    // With both times equal and the same values passed for the previous and current sample, no
    // movement is accumulated and the transforms describe the target moment alone.
    targetInput.time = targetTime;
    targetInput.previousTime = targetTime;
    MotionOutput motion;
    ComputeClipMotion(muscle, targetInput, values->values, values->values, motion, constant.isHuman);
    orvane::math::xform target = targetIndex == 1 ? motion.rootX : motion.motionX;
    // Goals are numbered from kTargetLeftFoot, so that index gives goal 0 and the next one goal 1.
    // Indexes outside the goal range, and avatars that are not human, keep the transform chosen
    // above.
    const int32_t goal = targetIndex - kTargetLeftFoot;
    if (constant.isHuman && goal >= 0 && goal < orvane::human::kGoalCount)
    {
        orvane::human::HumanPose pose;
        ComputeClipHumanPose(muscle, targetInput, values->values, motion, pose);
        target = pose.m_GoalArray[goal].m_X;
    }
    DestroyClipOutput(values, Temporaries());
    return target;
}

// Samples the clip and turns the curves into values, then derives motion and pose, and last
// applies the additive or loop correction. The correction has to come last, because the
// root-motion step may still change the values together with the start and stop arrays it works
// from.
void AnimationClipPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                     AnimationEvaluationResult& result)
{
    EvaluationOutput& out = *result.output;
    // The three flags are merged with what is already there, and before the unbound exit, so a
    // parent learns what the clip can animate even when it could not be sampled this time.
    out.hasCurves = out.hasCurves || m_HasCurves;
    out.hasRootMotion = out.hasRootMotion || m_HasRootMotion;
    result.applyFootIK = result.applyFootIK || m_ApplyFootIK;
    if (m_MuscleClip == nullptr || m_ClipMemory == nullptr)
    {
        EvaluateUnbound(constant, input, result);
        return;
    }
    const ClipMuscleConstant& muscle = *m_MuscleClip;
    const Clip& clip = *muscle.m_Clip;
    const float length = muscle.m_StopTime - muscle.m_StartTime;
    // From here on times are counted in clip lengths: 3 seconds into a clip of length 2 is 1.5. A
    // clip without length stays at 0.
    const float time = length != 0.0f ? static_cast<float>(GetTime()) / length : 0.0f;
    const float previousTime = length != 0.0f ? static_cast<float>(m_PreviousTime) / length : 0.0f;
    // Taken from the current time and used for the previous one as well, so both samples are
    // mapped into the clip under the same rule.
    const bool negative = time < 0.0f;
    const float cycleOffset = muscle.m_CycleOffset + m_CycleOffset;
    const ClipTime current =
        ComputeClipTime(muscle.m_LoopTime, negative, time, muscle.m_StartTime, muscle.m_StopTime, cycleOffset, m_SpeedFactor);

    ClipOutput* currentValues = CreateClipOutput(m_CurveCount, Temporaries());
    ClipOutput* previousValues = nullptr;
    const bool motion = WantsMotion(constant) && out.motion != nullptr;
    ClipMotionInput motionInput;
    motionInput.time = time;
    motionInput.previousTime = previousTime;
    motionInput.speed = static_cast<float>(GetSpeed()) * m_SpeedFactor;
    motionInput.mirror = m_Mirror;
    motionInput.cycleOffset = m_CycleOffset;
    motionInput.wholeCycles = input.wholeCycles;
    motionInput.relativeToStart = m_RemoveStartOffset;
    if (motion)
    {
        // The previous time first: a streamed clip's cache walks forward.
        const ClipTime previous = ComputeClipTime(muscle.m_LoopTime, negative, previousTime, muscle.m_StartTime, muscle.m_StopTime,
                                                  cycleOffset, m_SpeedFactor);
        previousValues = CreateClipOutput(m_CurveCount, Temporaries());
        EvaluateClip(clip, previous.time, *m_ClipMemory, previousValues->values);
    }
    EvaluateClip(clip, current.time, *m_ClipMemory, currentValues->values);
    HoldDenseReferenceCurves(clip, current.time, m_ClipBinding->intIndexes, out.values->m_IntCount, currentValues->values);
    if (motion)
        ComputeClipMotion(muscle, motionInput, previousValues->values, currentValues->values, *out.motion, constant.isHuman);

    // An override layer falls back to the values beneath it, while an additive one uses the
    // defaults: its output is turned into a difference further down, and the layers below must not
    // become part of that.
    const ValueArray* defaults =
        !input.additive && input.baseValues != nullptr ? input.baseValues : DefaultsOf(constant, input);
    VEXRA_ASSERT(defaults != nullptr);  // the animator binds every tree with its default values
    ClipValuesToValueArray(defaults != nullptr ? *defaults : *out.values, currentValues->values, *m_ClipBinding, sizeof(PPtr<Object>), *out.values, *out.mask,
                           !m_KeepUnanimatedValues);

    const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
    ValueArray* start = nullptr;
    ValueArray* stop = nullptr;
    ValueArray* reference = nullptr;
    if (input.additive || loopBlend)
    {
        start = CreateValueArray(*constant.valueConstant, Temporaries());
        stop = CreateValueArray(*constant.valueConstant, Temporaries());
        reference = CreateValueArray(*constant.valueConstant, Temporaries());
        // Starting as copies of the output makes the corrections neutral wherever
        // ComputeDeltaValueArrays leaves an entry alone: start and stop, or value and reference,
        // are then equal and their difference is zero.
        ValueArrayCopy(*out.values, *start);
        ValueArrayCopy(*out.values, *stop);
        ValueArrayCopy(*out.values, *reference);
        ComputeDeltaValueArrays(muscle, *m_ClipBinding, *out.mask, *start, *stop, *reference);
    }

    if (motion)
    {
        MotionOutput& m = *out.motion;
        const bool rootMotionBone = constant.avatar != nullptr && constant.avatar->m_RootMotionBoneIndex != -1;
        if (constant.isHuman && out.pose != nullptr)
        {
            ComputeClipHumanPose(muscle, motionInput, currentValues->values, m, *out.pose);
            if (input.additive)
            {
                // An additive pose is stored relative to the clip's reference pose, and its root
                // motion is dropped, matching BlendLayer, which takes no motion from additive
                // layers. The base pose below is copied afterwards, so it holds the relative pose
                // too.
                orvane::human::HumanPose referencePose;
                DeltaStartToHumanPose(muscle, referencePose);
                orvane::human::HumanPoseRelative(*out.pose, *out.pose, referencePose);
                ResetMotionOutput(m);
            }
            if (out.basePose != nullptr)
                *out.basePose = *out.pose;
        }
        else if (rootMotionBone && input.additive)
            ResetMotionOutput(m);
        else if (rootMotionBone && constant.avatarValueIndexes != nullptr && !constant.avatar->m_RootMotionSkeleton.IsNull())
        {
            // The motion is taken out of the root-motion bone's chain: under the moved root the
            // bone stays where the clip put it (start and stop too, when they were computed).
            auto transforms = [](ValueArray* v) {
                return v != nullptr ? TransformValues{v->m_PositionValues.Get(), v->m_QuaternionValues.Get(), v->m_ScaleValues.Get()}
                                    : TransformValues{};
            };
            // Start and stop do not exist for a plain clip. They then become empty
            // TransformValues, and the last argument of the compensation call tells it to leave
            // them alone.
            TransformValues currentT = transforms(out.values), startT = transforms(start), stopT = transforms(stop);
            const orvane::skeleton::Skeleton& chain = *constant.avatar->m_RootMotionSkeleton;
            orvane::skeleton::SkeletonPose* poseA = orvane::skeleton::AllocXformPose(chain, Temporaries());
            orvane::skeleton::SkeletonPose* poseB = orvane::skeleton::AllocXformPose(chain, Temporaries());
            Avatar::RootMotionBoneCompensationSet(*constant.avatar, constant.avatarValueIndexes, m, currentT, startT, stopT, *poseA,
                                                  *poseB, start != nullptr);
            orvane::skeleton::FreeXformPose(poseB, Temporaries());
            orvane::skeleton::FreeXformPose(poseA, Temporaries());
        }
        // The gravity weight comes from its own curve if the clip wrote that value. Otherwise,
        // human avatars and those with a root-motion bone take it from the clip's vertical
        // loop-blend setting, and everything else gets 1. It is set after the additive resets
        // above, which would otherwise wipe it.
        const int32_t gravity = constant.clipBindingSet != nullptr ? constant.clipBindingSet->gravityWeightIndex : -1;
        if (gravity >= 0 && static_cast<uint32_t>(gravity) < out.values->m_FloatCount && out.mask->m_FloatValues[gravity] != 0)
            m.gravityWeight = out.values->m_FloatValues[gravity];
        else if (constant.isHuman || rootMotionBone)
            m.gravityWeight = muscle.m_LoopBlendPositionY ? 1.0f : 0.0f;
        else
            m.gravityWeight = 1.0f;
        const bool blendVelocities = input.avatarInput != nullptr && input.avatarInput->linearVelocityBlending;
        if (!blendVelocities)
        {
            // Scales speeds to distances per step, the form that FinishEvaluation divides back.
            // Without an avatar input the step is 0, so both velocities become zero.
            const float dt = input.avatarInput != nullptr ? input.avatarInput->deltaTime : 0.0f;
            for (orvane::math::float3* v : {&m.velocity, &m.angularVelocity})
                *v = orvane::math::float3{v->x * dt, v->y * dt, v->z * dt, 0.0f};
        }
        // Comes after the frame's own samples because TargetTransform evaluates with the same clip
        // memory and moves its cache to another time. An index of -1 means that no target is being
        // matched.
        if (input.avatarInput != nullptr && input.avatarInput->targetIndex != -1)
            m.targetX = TargetTransform(constant, motionInput, input.avatarInput->targetIndex, input.avatarInput->targetTime);
    }

    // Additive wins over loop blending. For a loop, the gap between start and stop is closed in
    // proportion to the cycle: if a value runs from 0 to 1, then at cycle time 0.5 half of the
    // difference of -1 is added, and at the end all of it, so the clip meets its own start.
    if (input.additive)
        ValueArraySubtract(*reference, *out.values, *out.mask);
    else if (loopBlend)
        ValueArrayAddWeightedDifference(*start, *stop, *out.values, *out.mask, current.cycleTime);

    DestroyValueArray(start, Temporaries());
    DestroyValueArray(stop, Temporaries());
    DestroyValueArray(reference, Temporaries());
    DestroyClipOutput(previousValues, Temporaries());
    DestroyClipOutput(currentValues, Temporaries());
}

// ---- AnimationMixerPlayable --------------------------------------------------------------------

AnimationMixerPlayable* AnimationMixerPlayable::Create(PlayableGraph* graph, bool normalizeWeights)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationMixerPlayable, MemLabel::Director)(normalizeWeights));
}

cv::Class* AnimationManagedClassTable::*AnimationMixerPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animationMixerPlayable;
}

AnimationStateMachineMixerPlayable* AnimationStateMachineMixerPlayable::Create(PlayableGraph* graph)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationStateMachineMixerPlayable, MemLabel::Director)());
}

// Port 0 holds the current state's mixer and port 1 the next one's. Null means that the port does
// not exist, is empty or holds something else, such as the pose playable while a transition is
// interrupted.
AnimationMixerPlayable* AnimationStateMachineMixerPlayable::GetStateMixer(bool current) const
{
    // The state mixers are plain mixers (an exact type test for others).
    const int32_t port = current ? 0 : 1;
    Playable* input = port < GetInputCount() ? GetInput(port) : nullptr;
    if (input != nullptr && (input == m_StateMixers[0] || input == m_StateMixers[1]))
        return static_cast<AnimationMixerPlayable*>(input);
    // Compares the exact type, so an input of a class derived from the mixer gives null as well.
    // The two known state mixers were recognised by address above, without a type test.
    return input != nullptr && typeid(*input) == typeid(AnimationMixerPlayable) ? static_cast<AnimationMixerPlayable*>(input) : nullptr;
}

AnimationPosePlayable* AnimationStateMachineMixerPlayable::GetPosePlayable() const
{
    // The pose playable changes places with the layout: port 0 while it stands in for the source
    // of an interrupted transition, port 2 while it is parked.
    const int32_t port = m_Layout == 0 ? 0 : 2;
    return port < GetInputCount() ? dynamic_cast<AnimationPosePlayable*>(GetInput(port)) : nullptr;
}

// Puts the three inputs in a new order. Weights belong to the ports and not to the playables, so
// they are read before anything is disconnected and written back to the same ports; callers then
// set those that should differ.
void AnimationStateMachineMixerPlayable::Rewire(Playable* port0, Playable* port1, Playable* port2)
{
    const float weights[3] = {GetInputWeight(0), GetInputWeight(1), GetInputWeight(2)};
    // All ports are emptied before any is connected again, so no playable is attached in two
    // places halfway through.
    for (int32_t port = 0; port < 3; ++port)
        Playable::DisconnectInput(this, port);
    Playable* order[3] = {port0, port1, port2};
    for (int32_t port = 0; port < 3; ++port)
    {
        Playable::Connect(order[port], this, 0, port);
        SetInputWeight(port, weights[port]);
    }
    // Changing connections raises this flag in SetInputConnection. The same playables are still
    // attached, just in another order, so no new binding is needed and the flag is taken back.
    m_BindingsChanged = false;
}

// Makes the next state the current one by moving it to port 0. With states A and B and pose P, an
// interrupted layout P, B, A becomes B, A, P, and a normal layout A, B, P becomes B, A, P. Ports 1
// and 2 end with weight 0, while port 0 keeps the weight it had.
void AnimationStateMachineMixerPlayable::CompleteTransition()
{
    if (GetInputCount() < 3)
        return;
    if (m_Layout == 0)
    {
        Rewire(GetInput(1), GetInput(2), GetInput(0));
        m_Layout = 2;
        if (AnimationPosePlayable* pose = dynamic_cast<AnimationPosePlayable*>(GetInput(2)))
            pose->SetApplyFootIK(false);
    }
    else
    {
        Rewire(GetInput(1), GetInput(0), GetInput(2));
        // Runs after the swap, so port 1 now holds the state just left. Its clips are taken off
        // and weighted 0 to free the mixer for the next transition; the last input is left as it
        // is.
        if (AnimationMixerPlayable* left = GetStateMixer(false))
            for (int32_t port = 0; port + 1 < left->GetInputCount(); ++port)
                if (AnimationClipPlayable* clip = dynamic_cast<AnimationClipPlayable*>(left->GetInput(port)))
                {
                    left->SetInputWeight(port, 0.0f);
                    clip->SetClip(nullptr);
                }
    }
    SetInputWeight(1, 0.0f);
    SetInputWeight(2, 0.0f);
}

void AnimationStateMachineMixerPlayable::InterruptTransition(bool footIK)
{
    if (GetInputCount() < 3)
        return;
    // Must come before the rewiring and the change of m_Layout, because GetPosePlayable chooses
    // its port by the current layout.
    if (AnimationPosePlayable* pose = GetPosePlayable())
        pose->SetApplyFootIK(footIK);
    // Exchanges the outer ports, so A, B, P becomes P, B, A: the captured pose replaces the source
    // state while the target on port 1 stays put. If the layout is already the interrupted one,
    // the order is left alone.
    if (m_Layout != 0)
        Rewire(GetInput(2), GetInput(1), GetInput(0));
    SetInputWeight(2, 0.0f);
    m_Layout = 0;
}

void AnimationStateMachineMixerPlayable::SyncMixerLayout(bool interrupted, bool footIK)
{
    // Acts when the layout and the interrupted state disagree, so repeated calls with the same
    // state change nothing. A normal transition that finishes in the normal layout does not get
    // completed here; that takes a direct call to CompleteTransition.
    if (!interrupted && m_Layout == 0)
        CompleteTransition();
    else if (interrupted && m_Layout != 0)
        InterruptTransition(footIK);
}

// ---- AnimationOffsetPlayable -------------------------------------------------------------------

AnimationOffsetPlayable* AnimationOffsetPlayable::Create(PlayableGraph* graph)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationOffsetPlayable, MemLabel::Director)());
}

cv::Class* AnimationManagedClassTable::*AnimationOffsetPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animationOffsetPlayable;
}

orvane::math::float4 AnimationOffsetPlayable::GetRotation() const
{
    const orvane::math::float4& q = m_Rotation;
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // A rotation of nearly zero length has no direction and would divide by almost nothing, so
    // identity is returned. Other values are scaled to unit length: (0, 0, 0, 2) becomes (0, 0, 0,
    // 1).
    if (lengthSquared <= 1e-30f)
        return orvane::math::float4{0.0f, 0.0f, 0.0f, 1.0f};
    const float length = std::sqrt(lengthSquared);
    return orvane::math::float4{q.x / length, q.y / length, q.z / length, q.w / length};
}

// Gathers the inputs with a positive weight, evaluates them one after another into a single
// temporary output and adds them up by weight. Values are weighted entry by entry, so an input
// that does not animate an entry takes no part in it.
void AnimationMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                      AnimationEvaluationResult& result)
{
    struct Active
    {
        float weight;
        AnimationPlayable* playable;
    };
    std::vector<Active> active;
    float sum = 0.0f;
    for (int32_t port = 0; port < GetInputCount(); ++port)
    {
        const float w = GetInputWeight(port);
        // Written as a negated comparison so that a NaN weight is skipped along with zero and
        // negative ones.
        if (GetInput(port) == nullptr || !(w > 0.0f))
            continue;
        // An input that resolves to no animation playable is still listed, so its weight counts in
        // the normalizing sum and lowers the share of the others. The blend loop then passes over
        // it.
        active.push_back(Active{w, ResolveInput(port)});
        sum += w;
    }
    if (m_NormalizeWeights)
    {
        // Weights of 1 and 3 become 0.25 and 0.75. The lower bound on the divisor keeps tiny sums
        // from blowing up the result.
        const float divisor = std::fabs(sum) < 1e-08f ? 1e-08f : sum;
        for (Active& a : active)
            a.weight /= divisor;
    }
    EvaluationOutput& out = *result.output;
    const bool motion = WantsMotion(constant) && out.motion != nullptr;
    // A single input at full weight writes straight into the caller's result, which saves the
    // temporary output and the sums. With normalizing on, this also covers a lone input at 0.3,
    // since 0.3 / 0.3 is 1.
    if (active.size() == 1 && active[0].weight == 1.0f)
    {
        if (active[0].playable != nullptr)
            active[0].playable->Evaluate(constant, input, result);
        return;
    }
    if (active.empty())
    {
        // Nothing contributes, so the mask says that no value was written and the caller's
        // defaults or lower layers show through.
        ValueArrayMaskClear(*out.mask);
        if (motion)
            ResetEvaluationOutput(out, constant.isHuman);
        return;
    }

    const HumanPoseMask& bodyMask = MaskOf(input);
    ValueArrayWeight* weights = CreateValueArrayWeight(*constant.valueConstant, Temporaries());
    EvaluationOutput* temporary = NewEvaluationOutput(constant, Temporaries());
    ValueArrayMaskClear(*out.mask);
    if (motion)
        ClearMotionOutput(*out.motion);
    const bool human = constant.isHuman && out.pose != nullptr;
    if (human)
    {
        orvane::human::HumanPoseClearForSum(*out.pose);
        if (out.basePose != nullptr)
            orvane::human::HumanPoseClearForSum(*out.basePose);
    }
    float total = 0.0f;
    for (const Active& a : active)
    {
        if (a.playable == nullptr)
            continue;
        AnimationEvaluationResult inputResult{temporary, false};
        // The temporary output is shared by all inputs, so its mask and flags are reset before
        // each one. Otherwise entries written by the previous input would be counted again for
        // this one.
        ValueArrayMaskClear(*temporary->mask);
        temporary->hasRootMotion = false;
        temporary->hasCurves = false;
        a.playable->Evaluate(constant, input, inputResult);
        result.applyFootIK = result.applyFootIK || inputResult.applyFootIK;
        ValueArrayBlendAccumulate(*out.values, *weights, *out.mask, *temporary->values, *temporary->mask, a.weight);
        if (motion && temporary->motion != nullptr)
            AddMotionOutputWeighted(*out.motion, *temporary->motion, constant.isGenericWithRootMotion, constant.isHuman, bodyMask, a.weight);
        if (human && temporary->pose != nullptr)
        {
            orvane::human::HumanPoseAccumulate(*out.pose, *temporary->pose, a.weight);
            if (out.basePose != nullptr && temporary->basePose != nullptr)
                orvane::human::HumanPoseAccumulate(*out.basePose, *temporary->basePose, a.weight);
        }
        out.hasRootMotion = out.hasRootMotion || temporary->hasRootMotion;
        out.hasCurves = out.hasCurves || temporary->hasCurves;
        total += a.weight;
    }
    // An additive blend gets no defaults, because its values are differences, and mixing in
    // absolute default values would shift the layers it is added to.
    ValueArrayBlendFinish(*out.values, *out.mask, *weights, input.additive ? nullptr : DefaultsOf(constant, input));
    // Uses the weights actually added, not the sum from the top, so inputs that could not be
    // evaluated do not thin out the motion and the pose.
    if (motion)
        NormalizeMotionOutput(*out.motion, constant.isGenericWithRootMotion, constant.isHuman, bodyMask, total);
    if (human)
    {
        orvane::human::HumanPoseFinishSum(*out.pose, &total);
        if (out.basePose != nullptr)
            orvane::human::HumanPoseFinishSum(*out.basePose, &total);
    }
    DestroyEvaluationOutput(temporary, Temporaries());
    DestroyValueArrayWeight(weights, Temporaries());
}

// ---- AnimationPosePlayable --------------------------------------------------------------------

AnimationPosePlayable* AnimationPosePlayable::Create(PlayableGraph* graph)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationPosePlayable, MemLabel::Director)());
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    ReleasePose();
}

void AnimationPosePlayable::AllocateMemory(const AnimationEvaluationConstant& constant)
{
    // Creates an output without captured content. It gets its pose from PreEvaluate once a capture
    // is pending.
    if (!m_Allocated && constant.valueConstant != nullptr)
        m_Pose = NewEvaluationOutput(constant);
    AnimationPlayable::AllocateMemory(constant);
}

void AnimationPosePlayable::ReleasePose()
{
    DestroyEvaluationOutput(m_Pose, m_Allocator);
    m_Pose = nullptr;
}

void AnimationPosePlayable::DeallocateMemory()
{
    ReleasePose();
    AnimationPlayable::DeallocateMemory();
}

void AnimationPosePlayable::PreEvaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationResult& previous)
{
    // The capture happens before this round of evaluation, while the previous result is still
    // intact. If there is no pose memory or no previous result yet, the request stays pending and
    // is tried again in the next pass.
    if (m_CapturePending && m_Pose != nullptr && previous.output != nullptr)
    {
        CopyEvaluationOutput(*previous.output, *m_Pose, constant.isGenericWithRootMotion, constant.isHuman,
                             orvane::human::FullHumanPoseMask());
        // The previous result is a whole pose (what no playable wrote holds the defaults): every
        // captured value counts as written, whatever the result's mask said after its finish.
        ValueArrayMaskFill(*m_Pose->mask, 1);
        m_ApplyFootIK = previous.applyFootIK;
        m_CapturePending = false;
    }
    AnimationPlayable::PreEvaluate(constant, previous);
}

void AnimationPosePlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                     AnimationEvaluationResult& result)
{
    // Without memory the result is left exactly as the caller prepared it.
    if (m_Pose == nullptr)
        return;
    CopyEvaluationOutput(*m_Pose, *result.output, constant.isGenericWithRootMotion, constant.isHuman, MaskOf(input));
    // The captured pose is complete, so the flags follow from the kind of avatar and not from
    // which clips had contributed to it.
    result.output->hasRootMotion = constant.isGenericWithRootMotion;
    result.output->hasCurves = constant.isHuman;
    if (constant.isHuman)
        result.applyFootIK = m_ApplyFootIK;
}

// ---- AnimationLayerMixerPlayable ---------------------------------------------------------------

AnimationLayerMixerPlayable* AnimationLayerMixerPlayable::Create(PlayableGraph* graph)
{
    return AddToGraph(graph, VEXRA_NEW(AnimationLayerMixerPlayable, MemLabel::Director)());
}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    ReleaseLayers();
}

bool AnimationLayerMixerPlayable::SetInputConnection(Playable* playable, int32_t port)
{
    const bool connected = AnimationPlayable::SetInputConnection(playable, port);
    const size_t count = static_cast<size_t>(GetInputCount());
    // The layer arrays grow with the inputs but do not shrink, so the settings of a layer survive
    // when an input is taken away. Layers and skeleton masks must keep the same length, as
    // GetLayer guards the index for both.
    if (m_Layers.size() < count)
    {
        m_Layers.resize(count);
        m_SkeletonMasks.resize(count);
    }
    for (size_t i = 0; i < count; ++i)
        m_Layers[i].weight = GetInputWeight(static_cast<int32_t>(i));
    return connected;
}

void AnimationLayerMixerPlayable::SetInputWeight(int32_t port, float weight)
{
    AnimationPlayable::SetInputWeight(port, weight);
    // Reads the weight back from the base class so that the layer's copy matches what was really
    // stored there.
    if (Layer* layer = GetLayer(port))
        layer->weight = GetInputWeight(port);
}

cv::Class* AnimationManagedClassTable::*AnimationLayerMixerPlayable::ScriptClassEntry() const
{
    return &AnimationManagedClassTable::animationLayerMixerPlayable;
}

void AnimationLayerMixerPlayable::SetLayerConstants(const ControllerConstant* constants)
{
    if (m_LayerConstants == constants)
        return;
    // Kept as a pointer and read in the next AllocateMemory, so the constants must still exist
    // then. The flag makes NeedsRebind ask for that, since the layer masks are built from them.
    m_LayerConstants = constants;
    m_BindingsChanged = true;
}

// Null until AllocateMemory has made the outputs. A layer that was skipped for lack of weight
// still shows what its last evaluation left behind.
const EvaluationOutput* AnimationLayerMixerPlayable::GetLayerOutput(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_LayerOutputs.size())
        return nullptr;
    return m_LayerOutputs[index];
}

AnimationLayerMixerPlayable::Layer* AnimationLayerMixerPlayable::GetLayer(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Layers.size())
        return nullptr;
    return &m_Layers[index];
}

void AnimationLayerMixerPlayable::SetLayerSkeletonMask(int32_t index, std::vector<::SkeletonMaskElement> elements)
{
    // A mask for a layer that does not exist yet is dropped, so the input has to be connected
    // first.
    if (GetLayer(index) == nullptr)
        return;
    m_SkeletonMasks[index] = std::move(elements);
    m_BindingsChanged = true;
}

// Builds an output, a value mask and a human flag per input, once until the next DeallocateMemory.
// The lists are filled in step, so an index means the same layer in all of them.
void AnimationLayerMixerPlayable::AllocateMemory(const AnimationEvaluationConstant& constant)
{
    if (!m_Allocated)
    {
        const size_t n = static_cast<size_t>(GetInputCount());
        m_Layers.resize(std::max(m_Layers.size(), n));
        m_SkeletonMasks.resize(m_Layers.size());
        const ValueArrayConstant& layout = *constant.valueConstant;
        // The root-motion bone's node id decides whether a masked layer blends the root.
        uint32_t rootId = 0;
        if (constant.avatar != nullptr && constant.avatar->m_RootMotionBoneIndex >= 0 && !constant.avatar->m_AvatarSkeleton.IsNull())
        {
            const orvane::skeleton::Skeleton& s = *constant.avatar->m_AvatarSkeleton;
            if (static_cast<uint32_t>(constant.avatar->m_RootMotionBoneIndex) < s.m_Count && !s.m_ID.IsNull())
                rootId = s.m_ID[constant.avatar->m_RootMotionBoneIndex];
        }
        // A controller's layers give the body masks and skeleton masks of theirs.
        const uint32_t constantLayers = m_LayerConstants != nullptr ? m_LayerConstants->m_LayerCount : 0;
        // Sized in full before the loop, because the layers keep the addresses of its elements;
        // growing it step by step could move them and leave those pointers dangling.
        m_ConstantBodyMasks.assign(constantLayers, HumanPoseMask{});
        std::vector<::SkeletonMaskElement> controllerElements;
        for (size_t i = 0; i < n; ++i)
        {
            EvaluationOutput* output = NewEvaluationOutput(constant);
            if (constant.defaultValues != nullptr)
                ValueArrayCopy(*constant.defaultValues, *output->values);
            m_LayerOutputs.push_back(output);
            ValueArrayMask* mask = CreateValueArrayMask(layout, m_Allocator);
            m_LayerMasks.push_back(mask);
            const std::vector<::SkeletonMaskElement>* layerElements = &m_SkeletonMasks[i];
            // Where the controller has a layer at this index, its body and skeleton masks replace
            // the ones set by hand. Layers beyond the controller's count keep their own.
            if (i < constantLayers)
            {
                const LayerConstant& layer = *m_LayerConstants->m_LayerArray[i];
                HumanPoseMask& body = m_ConstantBodyMasks[i];
                body.word[0] = layer.m_BodyMask.word0;
                body.word[1] = layer.m_BodyMask.word1;
                body.word[2] = layer.m_BodyMask.word2;
                m_Layers[i].bodyMask = &body;
                controllerElements.clear();
                if (!layer.m_SkeletonMask.IsNull())
                    for (uint32_t k = 0; k < layer.m_SkeletonMask->m_Count; ++k)
                    {
                        const orvane::animation::SkeletonMaskElement& e = layer.m_SkeletonMask->m_Data[k];
                        controllerElements.push_back({e.m_PathHash, e.m_Weight});
                    }
                layerElements = &controllerElements;
            }
            const std::vector<::SkeletonMaskElement>& elements = *layerElements;
            // The base layer and layers without a skeleton mask blend the root unless an entry for
            // the root bone says otherwise; the first matching entry decides by its weight. A
            // masked upper layer that does not list the root leaves it alone.
            bool humanFlag = i == 0 || elements.empty();
            for (const ::SkeletonMaskElement& e : elements)
                if (e.pathHash == rootId)
                {
                    humanFlag = e.weight > 0.0f;
                    break;
                }
            m_HumanFlags.push_back(humanFlag ? 1 : 0);
            if (elements.empty())
            {
                // No skeleton mask means no restriction, so all values pass. The human flag has
                // been added already, which keeps the lists in step despite the early continue.
                ValueArrayMaskFill(*mask, 1);
                continue;
            }
            for (uint32_t v = 0; v < layout.m_Count; ++v)
            {
                const ValueConstant& value = layout.m_ValueArray[v];
                // Floats pass any skeleton mask. Other values need an element with positive weight
                // whose hash matches their id, and a value with id 0 is satisfied by any element
                // with positive weight.
                bool passes = value.m_Type == kFloatType;
                for (size_t k = 0; k < elements.size() && !passes; ++k)
                    passes = elements[k].weight > 0.0f && (value.m_ID == 0 || elements[k].pathHash == value.m_ID);
                const uint8_t flag = passes ? 1 : 0;
                // m_Index counts within the values of one type, not across the whole layout, so
                // the type has to select the array first.
                switch (value.m_Type)
                {
                    case kFloatType: mask->m_FloatValues[value.m_Index] = flag; break;
                    case kInt32Type: mask->m_IntValues[value.m_Index] = flag; break;
                    case kPositionType: mask->m_PositionValues[value.m_Index] = flag; break;
                    case kQuaternionType: mask->m_QuaternionValues[value.m_Index] = flag; break;
                    case kScaleType: mask->m_ScaleValues[value.m_Index] = flag; break;
                    default: break;
                }
            }
        }
    }
    AnimationPlayable::AllocateMemory(constant);
}

void AnimationLayerMixerPlayable::ReleaseLayers()
{
    for (EvaluationOutput* output : m_LayerOutputs)
        DestroyEvaluationOutput(output, m_Allocator);
    for (ValueArrayMask* mask : m_LayerMasks)
        DestroyValueArrayMask(mask, m_Allocator);
    m_LayerOutputs.clear();
    m_LayerMasks.clear();
    m_HumanFlags.clear();
    // Compares addresses to reset just those pointers that lead into m_ConstantBodyMasks, and must
    // do so before that list is cleared. A body mask set from outside is kept for the next
    // allocation.
    for (size_t i = 0; i < m_ConstantBodyMasks.size() && i < m_Layers.size(); ++i)
        if (m_Layers[i].bodyMask == &m_ConstantBodyMasks[i])
            m_Layers[i].bodyMask = nullptr;
    m_ConstantBodyMasks.clear();
}

void AnimationLayerMixerPlayable::DeallocateMemory()
{
    ReleaseLayers();
    AnimationPlayable::DeallocateMemory();
}

// Lays one evaluated layer over the result so far: values first, then root motion for override
// layers, then the human pose. Additive layers leave the motion as it is.
void AnimationLayerMixerPlayable::BlendLayer(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                             AnimationEvaluationResult& result, const EvaluationOutput& layer, bool additive,
                                             bool humanBlending, const HumanPoseMask& bodyMask, float weight)
{
    EvaluationOutput& out = *result.output;
    const ValueArray* defaults = DefaultsOf(constant, input);
    ValueArrayLayerBlend(defaults != nullptr ? *defaults : *out.values, *layer.values, *layer.mask, additive, *out.values, *out.mask,
                         weight);
    if (!additive && WantsMotion(constant) && out.motion != nullptr && layer.motion != nullptr)
        LerpMotionOutput(*out.motion, *layer.motion, constant.isGenericWithRootMotion && humanBlending, constant.isHuman, bodyMask,
                         weight);
    if (constant.isHuman && out.pose != nullptr && layer.pose != nullptr)
    {
        // Works on a copy, since hand bits may be removed for this avatar and the layer's own mask
        // must stay intact. Bits 60 and 61 land in word 1, at positions 28 and 29; they are
        // cleared when the avatar has no such hand or no human description.
        HumanPoseMask mask = bodyMask;
        const orvane::human::Human* human =
            constant.avatar != nullptr && !constant.avatar->m_Human.IsNull() ? constant.avatar->m_Human.Get() : nullptr;
        if (human == nullptr || !human->m_HasLeftHand)
            mask.word[60 / 32] &= ~(1u << (60 % 32));
        if (human == nullptr || !human->m_HasRightHand)
            mask.word[61 / 32] &= ~(1u << (61 % 32));
        auto blend = additive ? &orvane::human::HumanPoseAddMasked : &orvane::human::HumanPoseBlendMasked;
        blend(*out.pose, *layer.pose, mask, weight);
        // The base pose is blended when bit 0 of the mask is set, so a layer that masks out that
        // part leaves it untouched.
        if (out.basePose != nullptr && layer.basePose != nullptr && mask.Test(0))
            blend(*out.basePose, *layer.basePose, mask, weight);
    }
}

// Evaluates the layers from the first input up, each into its own kept output, and blends them in
// that order, so a later layer covers or adds to the earlier ones. While this runs, the result's
// mask has the opposite sense and marks values that no layer has written.
void AnimationLayerMixerPlayable::Evaluate(const AnimationEvaluationConstant& constant, const AnimationEvaluationInput& input,
                                           AnimationEvaluationResult& result)
{
    EvaluationOutput& out = *result.output;
    // Inputs connected after AllocateMemory have no output or mask yet, so they are left out until
    // the next allocation.
    const int32_t n = std::min<int32_t>(GetInputCount(), static_cast<int32_t>(m_LayerOutputs.size()));
    if (n == 0)
        return;
    // A lone override layer has nothing to blend with, so it writes directly into the result and
    // its masks are applied afterwards. The copy at the end keeps GetLayerOutput meaningful on
    // this path too.
    if (GetInputCount() == 1 && !m_Layers[0].additive)
    {
        AnimationEvaluationInput layerInput = input;
        layerInput.bodyMask = m_Layers[0].bodyMask != nullptr ? m_Layers[0].bodyMask : input.bodyMask;
        layerInput.baseValues = m_LayerOutputs[0]->values;
        if (AnimationPlayable* source = ResolveInput(0))
            source->Evaluate(constant, layerInput, result);
        ValueArrayMaskAnd(*out.mask, *m_LayerMasks[0]);
        if (constant.isHuman && out.pose != nullptr)
            orvane::human::HumanPoseClearUnmasked(*out.pose, MaskOf(layerInput));
        CopyEvaluationOutput(out, *m_LayerOutputs[0], constant.isGenericWithRootMotion, constant.isHuman, MaskOf(layerInput));
        return;
    }

    ValueArrayMaskFill(*out.mask, 1);  // set: no layer has written the value yet
    if (WantsMotion(constant))
        ResetEvaluationOutput(out, constant.isHuman);
    ValueArray* beneath = CreateValueArray(*constant.valueConstant, Temporaries());
    ValueArrayMask* written = CreateValueArrayMask(*constant.valueConstant, Temporaries());
    ValueArrayCopy(*out.values, *beneath);
    const HumanPoseMask empty;
    for (int32_t i = 0; i < n; ++i)
    {
        const float w = GetInputWeight(i);
        if (!(w > 0.0f))
            continue;
        // The inverted copy selects the values written so far, and just those are refreshed in the
        // array beneath. With a result mask of 1, 0, 1, the second value alone is copied, and the
        // others keep what was there before the first layer.
        ValueArrayMaskCopy(*written, *out.mask);
        ValueArrayMaskInvert(*written);
        ValueArrayCopyMasked(*out.values, *beneath, *written);
        AnimationEvaluationInput layerInput = input;
        layerInput.additive = m_Layers[i].additive;
        // A local copy lets the input point at one mask whatever its source. The pointer is good
        // for this pass of the loop and must not be kept by the playables.
        const HumanPoseMask layerMask = m_Layers[i].bodyMask != nullptr ? *m_Layers[i].bodyMask : MaskOf(input);
        layerInput.bodyMask = &layerMask;
        layerInput.baseValues = beneath;
        AnimationPlayable* source = ResolveInput(i);
        if (source == nullptr)
            continue;
        EvaluationOutput& layer = *m_LayerOutputs[i];
        AnimationEvaluationResult layerResult{&layer, false};
        source->Evaluate(constant, layerInput, layerResult);
        result.applyFootIK = result.applyFootIK || layerResult.applyFootIK;
        ValueArrayMaskAnd(*layer.mask, *m_LayerMasks[i]);
        // A layer without human curves gets the empty mask, so its untouched pose cannot pull the
        // pose of the layers below towards it.
        const HumanPoseMask& bodyMask = layer.hasCurves ? layerMask : empty;
        BlendLayer(constant, layerInput, result, layer, m_Layers[i].additive, layer.hasRootMotion && (constant.valid || m_HumanFlags[i] != 0),
                   bodyMask, w);
        out.hasRootMotion = out.hasRootMotion || layer.hasRootMotion;
        out.hasCurves = out.hasCurves || layer.hasCurves;
    }
    // Returns the mask to its usual sense, set where a value was written, which FinishEvaluation
    // and the parent mixers expect.
    ValueArrayMaskInvert(*out.mask);
    DestroyValueArrayMask(written, Temporaries());
    DestroyValueArray(beneath, Temporaries());
}

// ---- AnimationPlayableOutput -------------------------------------------------------------------

namespace
{
using PlayingQuery = bool (*)();
// Null counts as playing when the stages are chosen.
constinit PlayingQuery gPlayingQuery = nullptr;
}

AnimationPlayableOutput* AnimationPlayableOutput::Create(PlayableGraph* graph, const char* name)
{
    // The name must not be null, as its length is taken here, and it is kept as a hash. The graph
    // is used without a test as well, unlike in the Create functions of the playables.
    AnimationPlayableOutput* output =
        VEXRA_NEW(AnimationPlayableOutput, MemLabel::Director)(CRC32::Compute(name, std::strlen(name)), graph);
    graph->AddOutput(output);
    output->GetHandle();
    return output;
}

void AnimationPlayableOutput::SetPlayingQuery(bool (*playing)())
{
    gPlayingQuery = playing;
}

void AnimationPlayableOutput::Detach()
{
    // Asks for the source whether or not it is still alive, so an output can still be taken off
    // its target after its source has died. Attach insists on a live one.
    if (GetSourcePlayable() != nullptr && m_Target != nullptr)
        m_Target->RemoveOutput(this);
}

void AnimationPlayableOutput::Attach()
{
    if (GetLiveSourcePlayable() != nullptr && m_Target != nullptr)
        m_Target->AddOutput(this);
}

void AnimationPlayableOutput::SetTarget(AnimationOutputTarget* target)
{
    // Detaching has to come first, while m_Target still names the old target; after the assignment
    // the old one would keep an output it no longer owns.
    Detach();
    m_Target = target;
    Attach();
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* playable)
{
    // Whether an output is registered depends on having a source, so it is taken off under the old
    // source and added under the new one. If the new source is null or dead, it stays off the
    // target.
    Detach();
    const bool set = PlayableOutput::SetSourcePlayable(playable);
    Attach();
    return set;
}

void AnimationPlayableOutput::DetachAnimator(AnimationOutputTarget* target)
{
    // A call from a target that is no longer the current one is ignored, so it cannot cut the link
    // to its successor.
    if (target != m_Target)
        return;
    Detach();
    m_Target = nullptr;
}

void AnimationPlayableOutput::Cleanup()
{
    // Has to precede the base cleanup, because Detach needs the source in order to know that there
    // is something to remove.
    Detach();
    PlayableOutput::Cleanup();
}

void AnimationPlayableOutput::OnSourceChanged()
{
    if (m_Target != nullptr)
        m_Target->OnOutputSourceChanged(GetLiveSourcePlayable(), GetSourceOutputPort());
}

void AnimationPlayableOutput::GetStageCallbacks(std::vector<StageCallbackEntry>& list) const
{
    // Picks a pair of stages in which the evaluate stage has the lower number. While playing,
    // update mode 1 gives 0 and 1 and other modes give 3 and 4; when not playing, it is 2 and 5
    // whatever the mode. Without a target the mode counts as 0.
    const bool playing = gPlayingQuery == nullptr || gPlayingQuery();
    const int32_t mode = m_Target != nullptr ? m_Target->GetUpdateMode() : 0;
    int32_t evaluate = 2, write = 5;
    if (playing && mode == 1)
    {
        evaluate = 0;
        write = 1;
    }
    else if (playing)
    {
        evaluate = 3;
        write = 4;
    }
    list.push_back(StageCallbackEntry{&EvaluatePassCallback, evaluate});
    list.push_back(StageCallbackEntry{&WritePassCallback, write});
}

namespace
{
// The outputs that target an animator go through its batched passes together; others one by one.
void RunOutputPasses(PlayableOutput* const* outputs, int32_t count, bool evaluate)
{
    std::vector<AnimationPlayableOutput*> animators;
    for (int32_t i = 0; i < count; ++i)
    {
        // The cast relies on these callbacks being registered by AnimationPlayableOutput alone, in
        // GetStageCallbacks.
        AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(outputs[i]);
        AnimationOutputTarget* target = output->GetTarget();
        if (target == nullptr)
            continue;
        if (target->AsAnimator() != nullptr)
            animators.push_back(output);
        else if (evaluate)
            target->EvaluatePass(output);
        else
            target->WritePass(output);
    }
    // The batch runs after the loop, so animators are processed after the other targets of the
    // same pass. Exactly one of the evaluate and write arguments is true.
    if (!animators.empty())
        Animator::ProcessOutputs(animators.data(), static_cast<int32_t>(animators.size()), evaluate, !evaluate, false);
}
}  // namespace

void AnimationPlayableOutput::EvaluatePassCallback(PlayableOutput* const* outputs, int32_t count)
{
    RunOutputPasses(outputs, count, true);
}

void AnimationPlayableOutput::WritePassCallback(PlayableOutput* const* outputs, int32_t count)
{
    RunOutputPasses(outputs, count, false);
}
