#pragma once
// The behaviour messages of the animator's state machines as script methods receive them: the
// method look-up of the seven messages (entries 22 to 28 of the script cache's method table) and
// the dispatch of one message to the behaviours of one state or one selector node of a layer.
//
// Look-up: the script's class and then its bases, the class StateMachineBehaviour itself excluded
// (its empty methods are never found). State messages take (Animator, AnimatorStateInfo, int) or
// (Animator, AnimatorStateInfo, int, AnimatorControllerPlayable); state machine messages take
// (Animator, int) or (Animator, int, AnimatorControllerPlayable). A method with one of those
// counts but other types counts as absent (silently). A method with fewer parameters receives the
// leading arguments and is checked against their types too; one with more is found but never
// invoked (nothing to pass), and neither is the playable form until its managed handle is made.
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"

class Object;
struct StateMachineBehaviourContext;
struct AnimatorStateInfo;

// Message bits and their method-table entries.
enum StateMachineBehaviourMessage : uint32_t
{
    kOnStateEnter = 1,
    kOnStateExit = 2,
    kOnStateUpdate = 4,
    kOnStateMove = 8,
    kOnStateIK = 16,
    kOnStateMachineEnter = 32,
    kOnStateMachineExit = 64,
};
// The method-table entry of a message bit; -1 for anything but one of the seven bits.
int32_t StateMachineBehaviourMethodSlot(uint32_t message);

ScriptingMethodPtr GetStateEnterLikeMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester);
ScriptingMethodPtr GetStateMachineEnterLikeMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester);

// Registers the seven names with their look-ups into the script cache's table and installs the
// two dispatches into the controller playable; the clean-up takes both away again.
void RegisterStateMachineBehaviourMessages();
void UnregisterStateMachineBehaviourMessages();

// The dispatch: true when at least one behaviour's method returned without an exception.
bool SendStateMessage(const StateMachineBehaviourContext& context, const AnimatorStateInfo& state, int32_t layer,
                      uint32_t message);
bool SendStateMachineMessage(const StateMachineBehaviourContext& context, uint32_t fullPathID, int32_t layer,
                             uint32_t message);
