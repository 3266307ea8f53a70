/*
 * Decides whether a state machine starts a transition in an evaluation. SearchTransitions picks
 * the lists to try, and StartFirstFiringTransition walks each in order, testing exit time and
 * conditions through TestTransition. The first transition that may start has its triggers marked,
 * its destination resolved through selectors to a state, and the outcome written to the memory,
 * the goto request and the result. Parameter values are only read; trigger consumption is noted in
 * the scratch. The index and source state stored at a start let a later search find the running
 * record, which then decides which lists may interrupt it.
 */
#include "Runtime/AnimationEvaluation/StateMachineTransitions.h"

#include <cmath>
#include <limits>

namespace orvane::animation
{
namespace
{
// Null when no parameter has the id, so callers test the pointer before reading a type or index
// through it.
const ValueConstant* FindParameter(const ValueArrayConstant* parameters, uint32_t id)
{
    const int32_t index = FindValueIndex(parameters, id);
    return index < 0 ? nullptr : &parameters->m_ValueArray[static_cast<uint32_t>(index)];
}

// The parameter as a number (floats as they are, ints converted); false for other types.
bool NumericValue(const ValueConstant& parameter, const ValueArray& values, bool intOnly, float& value)
{
    // m_Index counts within the array of the parameter's own type, so it is held against that
    // type's count. An index at or past the count makes the condition false instead of reading
    // past the array.
    if (parameter.m_Type == kInt32Type && parameter.m_Index < values.m_IntCount)
    {
        value = static_cast<float>(values.m_IntValues[parameter.m_Index]);
        return true;
    }
    // Skipped under intOnly, which the equality modes pass: a float parameter therefore satisfies
    // neither Equals nor NotEqual.
    if (!intOnly && parameter.m_Type == kFloatType && parameter.m_Index < values.m_FloatCount)
    {
        value = values.m_FloatValues[parameter.m_Index];
        return true;
    }
    return false;
}

// Triggers keep their value in the bool array too, so both types share one index range.
bool IsBoolean(const ValueConstant& parameter, const ValueArray& values)
{
    return (parameter.m_Type == kBoolType || parameter.m_Type == kTriggerType) && parameter.m_Index < values.m_BoolCount;
}
}  // namespace

// Each mode first needs a parameter of a type it accepts, so the negative modes are not
// complements of the positive ones: an int parameter fails both If and IfNot, and a bool fails
// both Equals and NotEqual.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters, const ValueArray& values)
{
    const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
    if (parameter == nullptr)
        return false;
    float value = 0.0f;
    switch (condition.m_ConditionMode)
    {
    case kConditionIf: return IsBoolean(*parameter, values) && values.m_BoolValues[parameter->m_Index];
    case kConditionIfNot: return IsBoolean(*parameter, values) && !values.m_BoolValues[parameter->m_Index];
    case kConditionGreater: return NumericValue(*parameter, values, false, value) && value > condition.m_EventThreshold;
    case kConditionLess: return NumericValue(*parameter, values, false, value) && value < condition.m_EventThreshold;
    case kConditionEquals: return NumericValue(*parameter, values, true, value) && value == condition.m_EventThreshold;
    case kConditionNotEqual: return NumericValue(*parameter, values, true, value) && value != condition.m_EventThreshold;
    default: return false;
    }
}

bool AllConditionsTrue(const OffsetPtr<BlobRecordPtr<ConditionConstant>>& conditions, uint32_t count,
                       const ValueArrayConstant* parameters, const ValueArray& values)
{
    // With count 0 no record is read and the list passes, so a selector transition without
    // conditions is taken whenever it is reached.
    for (uint32_t i = 0; i < count; ++i)
        if (!EvaluateCondition(*conditions[i], parameters, values))
            return false;
    return true;
}

// An exit time is a gate in front of the conditions: both must hold in the same evaluation, so a
// crossing with a false condition starts nothing. The overshoot is how far, in normalized time,
// the state ran past the exit time. It has a meaning only when fired is true, since failing
// conditions leave it set.
TransitionTest TestTransition(const TransitionConstant& transition, const TransitionWindow& window,
                              const ValueArrayConstant* parameters, const ValueArray& values)
{
    TransitionTest test;
    test.fired = transition.m_ConditionConstantCount != 0;
    if (transition.m_HasExitTime)
    {
        test.fired = false;
        const float e = transition.m_ExitTime;
        const float previous = window.previous, current = window.current;
        // Above 1 the times are compared with their loops included. With e = 1.5, a step from 1.4
        // to 1.6 fires with overshoot 0.1, and later loops do not cross it again.
        if (e > 1.0f)
        {
            // Open at the previous time and closed at the current one, so two adjoining windows
            // cannot both claim a time on their border.
            if (previous < e && current >= e)
            {
                test.fired = true;
                test.overshoot = current - e;
            }
        }
        else
        {
            // Up to 1 the loop count is taken off, first that of the previous time. From 1.7 to
            // 1.8 with e = 0.75, ip is 1 and 0.7 < 0.75 <= 0.8 fires with overshoot 0.05.
            const float ip = std::trunc(previous), ic = std::trunc(current);
            if (previous - ip < e && e <= current - ip)
            {
                test.fired = true;
                test.overshoot = current - ip - e;
            }
            else if (ip != ic && previous - ic < e && e <= current - ic)
            {
                // The step entered a new loop and the exit time lies in it. From 1.9 to 2.1 with e
                // = 0.05 the first test fails, as 0.9 is past 0.05; measured from ic = 2 the
                // window runs from -0.1 to 0.1 and the overshoot is 0.05.
                test.fired = true;
                test.overshoot = current - ic - e;
            }
        }
        if (!test.fired)
            return test;
    }
    else if (transition.m_ConditionConstantCount == 0)
        return test;
    if (transition.m_ConditionConstantCount != 0)
        test.fired = AllConditionsTrue(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, parameters, values);
    return test;
}

// Leaves the bool value itself set, so conditions tested later in the same walk, such as a
// selector's, still see the trigger. Both callers come here only after the whole list passed,
// which is what keeps m_Index of an If condition below the bool count.
void ConsumeTriggers(const OffsetPtr<BlobRecordPtr<ConditionConstant>>& conditions, uint32_t count,
                     const ValueArrayConstant* parameters, StateMachineScratch& scratch)
{
    if (scratch.m_TriggerConsumed == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ConditionConstant& condition = *conditions[i];
        // A trigger tested by IfNot was unset when the list passed, so it has nothing to consume.
        if (condition.m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* parameter = FindParameter(parameters, condition.m_EventID);
        if (parameter != nullptr && parameter->m_Type == kTriggerType)
            scratch.m_TriggerConsumed[parameter->m_Index] = 1;
    }
}

// Adds its flags to m_TransitionType, so the caller must have set a starting value. Flags and
// messages are given out for each selector reached, even one that no transition leaves.
uint32_t ResolveSelectorDestination(const StateMachineConstant& stateMachine, const ValueArrayConstant* parameters,
                                    const ValueArray& values, uint32_t destination, StateMachineFrame& frame,
                                    StateMachineMemory& memory, StateMachineScratch& scratch)
{
    // Each selector passed leads on to another destination; more steps than selectors means a loop
    // in the stored data, which resolves to state 0 like a selector with no way out.
    for (uint32_t steps = 0; steps <= stateMachine.m_SelectorStateConstantCount; ++steps)
    {
        // The loop allows one step more than there are selectors because the last step only
        // decodes the state: with 2 selectors, steps 0 and 1 pass them and step 2 returns the
        // state's index.
        const Destination d = DecodeDestination(destination);
        if (d.kind == Destination::kNone)
            return 0;
        if (d.kind == Destination::kState)
            return d.index;
        const SelectorStateConstant& selector = *stateMachine.m_SelectorStateConstantArray[d.index];
        memory.m_TransitionType |= selector.m_IsEntry ? kTransitionEntry : kTransitionExit;
        if (frame.onStateMachineMessage != nullptr)
            frame.onStateMachineMessage(frame.user, selector.m_IsEntry ? kStateMessageMachineEnter : kStateMessageMachineExit,
                                        selector.m_FullPathID, frame.layerIndex);
        bool passed = false;
        for (uint32_t t = 0; t < selector.m_TransitionConstantCount && !passed; ++t)
        {
            const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
            if (AllConditionsTrue(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, parameters, values))
            {
                ConsumeTriggers(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, parameters, scratch);
                destination = transition.m_Destination;
                passed = true;
            }
        }
        if (!passed)
            return 0;
    }
    return 0;
}

// Until both checks in the loop are behind it, a transition is only read, so one that is passed
// over leaves the memory, the triggers and the goto request untouched.
bool StartFirstFiringTransition(const OffsetPtr<BlobRecordPtr<TransitionConstant>>& list, uint32_t count,
                                const TransitionWindow& window, const ValueArrayConstant* parameters, const ValueArray& values,
                                const StateMachineConstant& stateMachine, StateMachineFrame& frame, StateMachineResult& result,
                                StateMachineMemory& memory, StateMachineScratch& scratch, int32_t sourceState)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *list[i];
        const TransitionTest test = TestTransition(transition, window, parameters, values);
        if (!test.fired)
            continue;
        // A transition to the current state is held back only while no transition runs. The stored
        // destination is compared before any selector is walked, so where a selector leads does
        // not count here.
        if (!transition.m_CanTransitionToSelf && !memory.m_InTransition && transition.m_DestinationState == memory.m_CurrentStateIndex)
            continue;
        ConsumeTriggers(transition.m_ConditionConstantArray, transition.m_ConditionConstantCount, parameters, scratch);
        memory.m_InTransition = true;
        // Must come before the destination is resolved, which adds the selector flags to it; set
        // afterwards, it would wipe them.
        memory.m_TransitionType = kTransitionNormal;
        memory.m_NextStateIndex =
            ResolveSelectorDestination(stateMachine, parameters, values, transition.m_DestinationState, frame, memory, scratch);
        // Index and source belong together: the index is a position in the list of that source
        // state, or in the any-state list when the source is -1.
        memory.m_TransitionIndex = static_cast<int32_t>(i);
        memory.m_TransitionSourceStateIndex = sourceState;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionDuration = transition.m_TransitionDuration;
        memory.m_TransitionOffset = transition.m_TransitionOffset;
        memory.m_TransitionStartTime = transition.m_HasExitTime ? transition.m_ExitTime : window.current;
        memory.m_FixedTransition = transition.m_HasFixedDuration;
        memory.m_ActiveGotoState = true;
        frame.gotoRequest.stateId = 0;
        frame.gotoRequest.normalizedOffset = transition.m_TransitionOffset;
        // The overshoot is normalized and becomes seconds of the current state: 0.05 of a 2 s
        // state is 0.1 s. An infinite duration is handled apart because 0 times infinity is NaN.
        frame.gotoRequest.timeSeconds = std::isinf(memory.m_CurrentStateDuration) ? 0.0f : test.overshoot * memory.m_CurrentStateDuration;
        frame.overshoot = test.overshoot;
        result.m_NextStateMessages = kStateMessageEnter | kStateMessageMove | kStateMessageIK;
        return true;
    }
    return false;
}

// Index and source are held against the counts, so a memory record that does not fit this state
// machine gives null instead of a read past a list.
const TransitionConstant* CurrentTransitionConstant(const StateMachineConstant& stateMachine, const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const uint32_t index = static_cast<uint32_t>(memory.m_TransitionIndex);
    if (memory.m_TransitionSourceStateIndex < 0)
        return index < stateMachine.m_AnyStateTransitionConstantCount ? stateMachine.m_AnyStateTransitionConstantArray[index].Get()
                                                                      : nullptr;
    const uint32_t source = static_cast<uint32_t>(memory.m_TransitionSourceStateIndex);
    if (source >= stateMachine.m_StateConstantCount)
        return nullptr;
    const StateConstant& state = *stateMachine.m_StateConstantArray[source];
    return index < state.m_TransitionConstantCount ? state.m_TransitionConstantArray[index].Get() : nullptr;
}

bool IsAnyStateTransition(const StateMachineMemory& memory) { return memory.m_TransitionSourceStateIndex == -1; }

// Pass 0 is the any-state list; passes 1 and 2 are the lists the source selects in
// SearchTransitions. Under kInterruptDestinationThenSource the current state's list comes last, so
// relation 1 gives 2; under kInterruptDestination that list is not searched, so relation 1 gives
// -1.
int32_t InterruptionPassLimit(int32_t source, int32_t relation)
{
    if (relation == 0)
        return 0;
    switch (source)
    {
    case kInterruptSource: return relation == 1 ? 1 : -1;
    case kInterruptDestination: return relation == 2 ? 1 : -1;
    case kInterruptSourceThenDestination: return relation == 1 ? 1 : relation == 2 ? 2 : -1;
    case kInterruptDestinationThenSource: return relation == 2 ? 1 : relation == 1 ? 2 : -1;
    default: return -1;
    }
}

namespace
{
enum ListKind
{
    kAnyStateList,
    kCurrentStateList,
    kNextStateList
};
}  // namespace

bool SearchTransitions(const StateMachineConstant& stateMachine, const ValueArrayConstant* parameters, const ValueArray& values,
                       float currentPreviousTime, float nextStateTimeStep, StateMachineFrame& frame, StateMachineResult& result,
                       StateMachineMemory& memory, StateMachineScratch& scratch)
{
    if (stateMachine.m_StateConstantCount == 0)
        return false;
    const TransitionConstant* running = CurrentTransitionConstant(stateMachine, memory);
    // Saved now because a start sets m_InTransition; read afterwards, it would report every start
    // as an interruption.
    const bool was = memory.m_InTransition;
    ListKind lists[3] = {kAnyStateList, kCurrentStateList, kNextStateList};
    int32_t passes = 2;
    if (running != nullptr)
    {
        switch (running->m_InterruptionSource)
        {
        case kInterruptSource: passes = 2; break;
        case kInterruptDestination:
            passes = 2;
            lists[1] = kNextStateList;
            break;
        case kInterruptSourceThenDestination: passes = 3; break;
        case kInterruptDestinationThenSource:
            passes = 3;
            lists[1] = kNextStateList;
            lists[2] = kCurrentStateList;
            break;
        // With any other source value the running transition cannot be interrupted, not even from
        // the any-state list.
        default: passes = 0; break;
        }
    }
    const int32_t relation = memory.m_TransitionSourceStateIndex == -1                                                    ? 0
                             : memory.m_TransitionSourceStateIndex == static_cast<int32_t>(memory.m_CurrentStateIndex) ? 1
                                                                                                                       : 2;
    // Compared unsigned: −1 is no limit.
    const uint32_t limit = running != nullptr ? static_cast<uint32_t>(InterruptionPassLimit(running->m_InterruptionSource, relation)) : 0;
    if (passes <= 0 || frame.jumpStarted || memory.m_InDynamicTransition)
        return false;
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const ListKind kind = lists[pass];
        const OffsetPtr<BlobRecordPtr<TransitionConstant>>* list = &stateMachine.m_AnyStateTransitionConstantArray;
        uint32_t count = stateMachine.m_AnyStateTransitionConstantCount;
        // The fields are current, then previous. The search runs after the advance, so
        // m_CurrentStatePreviousTime already holds the new time and the parameter holds the old
        // one.
        TransitionWindow window{memory.m_CurrentStatePreviousTime, currentPreviousTime};
        int32_t source = -1;
        if (kind != kAnyStateList)
        {
            const uint32_t stateIndex = kind == kCurrentStateList ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
            if (stateIndex >= stateMachine.m_StateConstantCount)
                continue;
            const StateConstant& state = *stateMachine.m_StateConstantArray[stateIndex];
            list = &state.m_TransitionConstantArray;
            count = state.m_TransitionConstantCount;
            source = static_cast<int32_t>(stateIndex);
            // The time before the advance is worked back from the step: at 0.4 with a step of 0.1
            // the window runs from 0.3 to 0.4.
            if (kind == kNextStateList)
                window = {memory.m_NextStatePreviousTime, memory.m_NextStatePreviousTime - nextStateTimeStep};
        }
        // Ordered interruption lets only transitions of higher priority in. Passes below the limit
        // are searched whole and those above it get no entries. At the limit, unless the relation
        // is 2, only entries before the running one remain: with index 2 in a list of 5, entries 0
        // and 1 are tested.
        if (was && running != nullptr && running->m_OrderedInterruption)
        {
            const uint32_t i = static_cast<uint32_t>(pass);
            if (i > limit)
                count = 0;
            else if (relation != 2 && i == limit)
                count = std::min<uint32_t>(count, static_cast<uint32_t>(memory.m_TransitionIndex));
        }
        const bool started = StartFirstFiringTransition(*list, count, window, parameters, values, stateMachine, frame, result, memory,
                                                        scratch, source);
        if (started)
        {
            result.m_Interrupted = was;
            return true;
        }
        if (memory.m_InDynamicTransition)
            return false;
    }
    return false;
}
}  // namespace orvane::animation
