#pragma once
// Transition choice of a state machine: conditions against the parameters, exit times with their
// overshoot, the any-state list, entry and exit selectors walked to a state, trigger consumption,
// and which lists may interrupt a running transition. Stateless kernels over a checked controller
// (CheckControllerConstant) and the memory records of StateMachineMemory.h; the per-frame advance
// of states that calls them is the controller playable's.
#include <cstdint>

#include "Runtime/AnimationEvaluation/StateMachineMemory.h"

namespace orvane::animation
{
// Normalized times of the state whose list is tested, before and after this evaluation's advance.
struct TransitionWindow
{
    float current = 0.0f;
    float previous = 0.0f;
};

struct TransitionTest
{
    bool fired = false;
    float overshoot = 0.0f;
};

// A state's jump request, filled when a transition starts: state id 0 continues the transition
// just started; the destination starts at normalizedOffset plus timeSeconds.
struct GotoRequest
{
    uint32_t stateId = 0;
    float normalizedOffset = 0.0f;
    float timeSeconds = 0.0f;
};

// The evaluation's frame input: the layer, the goto request, and an optional listener told
// "OnStateMachineEnter" (entry selector) or "OnStateMachineExit" (exit selector) with the
// selector's full path before its transitions are tested.
struct StateMachineFrame
{
    int32_t layerIndex = 0;
    GotoRequest gotoRequest;
    void (*onStateMachineMessage)(void* user, uint32_t message, uint32_t fullPathID, int32_t layerIndex) = nullptr;
    void* user = nullptr;
    bool jumpStarted = false;  // a scripted jump started this evaluation: no search
    float overshoot = 0.0f;    // the exit-time overshoot of the transition the search started
};

// Whether a condition holds (the parameter found by id; a missing parameter, a mode the
// parameter's type does not accept, or modes 0, 5 and above 7 never hold).
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* parameters, const ValueArray& values);
// Every condition of the list holds (true for none); stops at the first that does not.
bool AllConditionsTrue(const OffsetPtr<BlobRecordPtr<ConditionConstant>>& conditions, uint32_t count,
                       const ValueArrayConstant* parameters, const ValueArray& values);
// Exit time (up to 1 once per loop, above 1 once in absolute normalized time) then conditions; a
// transition with neither never fires.
TransitionTest TestTransition(const TransitionConstant& transition, const TransitionWindow& window,
                              const ValueArrayConstant* parameters, const ValueArray& values);
// Marks every trigger tested by a mode-1 condition of the list as consumed.
void ConsumeTriggers(const OffsetPtr<BlobRecordPtr<ConditionConstant>>& conditions, uint32_t count,
                     const ValueArrayConstant* parameters, StateMachineScratch& scratch);
// The state a destination leads to through selectors (m_TransitionType gains 2 per entry and 4 per
// exit selector passed); 0 for none, a selector without a passing transition, or a selector chain
// longer than the selectors (a loop).
uint32_t ResolveSelectorDestination(const StateMachineConstant& stateMachine, const ValueArrayConstant* parameters,
                                    const ValueArray& values, uint32_t destination, StateMachineFrame& frame,
                                    StateMachineMemory& memory, StateMachineScratch& scratch);
// Tests the list in order and starts the first transition that fires (sourceState −1 for the
// any-state list); true when one started.
bool StartFirstFiringTransition(const OffsetPtr<BlobRecordPtr<TransitionConstant>>& list, uint32_t count,
                                const TransitionWindow& window, const ValueArrayConstant* parameters, const ValueArray& values,
                                const StateMachineConstant& stateMachine, StateMachineFrame& frame, StateMachineResult& result,
                                StateMachineMemory& memory, StateMachineScratch& scratch, int32_t sourceState);

// The running transition's record: null for none (or a scripted one), the any-state list's when
// its source is −1.
const TransitionConstant* CurrentTransitionConstant(const StateMachineConstant& stateMachine, const StateMachineMemory& memory);
bool IsAnyStateTransition(const StateMachineMemory& memory);
// The last pass an ordered interruption may search for a source s and the running transition's
// relation r (0 any state, 1 from the current state, 2 otherwise); −1: no limit.
int32_t InterruptionPassLimit(int32_t source, int32_t relation);

// One search per evaluation, after the current state advanced: the any-state list, then the lists
// the running transition's interruption source allows (the current state's without one).
// currentPreviousTime: the current state's normalized time before the advance; nextStateTimeStep:
// the next state's advance this evaluation, normalized. True when a transition started.
bool SearchTransitions(const StateMachineConstant& stateMachine, const ValueArrayConstant* parameters, const ValueArray& values,
                       float currentPreviousTime, float nextStateTimeStep, StateMachineFrame& frame, StateMachineResult& result,
                       StateMachineMemory& memory, StateMachineScratch& scratch);
}  // namespace orvane::animation
