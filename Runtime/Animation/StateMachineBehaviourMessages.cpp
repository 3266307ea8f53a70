#include "Runtime/Animation/StateMachineBehaviourMessages.h"

#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
struct MessageRow
{
    uint32_t message;
    int32_t slot;
    const char* name;
    bool stateFamily;
};
constexpr MessageRow kMessageRows[] = {
    {kOnStateEnter, 22, "OnStateEnter", true},
    {kOnStateExit, 23, "OnStateExit", true},
    {kOnStateUpdate, 24, "OnStateUpdate", true},
    {kOnStateMove, 25, "OnStateMove", true},
    {kOnStateIK, 26, "OnStateIK", true},
    {kOnStateMachineEnter, 27, "OnStateMachineEnter", false},
    {kOnStateMachineExit, 28, "OnStateMachineExit", false},
};

// The managed state record a state message passes by value (nine 32-bit fields).
struct ManagedStateInfo
{
    int32_t shortNameHash;
    int32_t pathHash;
    int32_t fullPathHash;
    float normalizedTime;
    float length;
    float speed;
    float speedMultiplier;
    int32_t tagHash;
    int32_t loop;
};
static_assert(sizeof(ManagedStateInfo) == 36);

// The method unless it is StateMachineBehaviour's own or has one of the checked counts with other
// parameter types than expected (the last entry of expected is the playable, the longer form).
ScriptingMethodPtr CheckBehaviourMethod(ScriptingMethodPtr method, const ScriptingClassPtr* expected, uint32_t shortCount)
{
    const AnimationManagedClassTable& table = GetAnimationManagedClassTable();
    if (method == nullptr || method->klass == nullptr || method->klass == table.stateMachineBehaviour)
        return nullptr;
    // More parameters than the longer form: found, but never invoked (no arguments for them).
    // Fewer than the short form: they receive the leading arguments, so their types are checked
    // too (an Animator reference read as a float or a struct would read past it).
    const uint32_t count = method->parameterCount;
    if (count > shortCount + 1)
        return method;
    for (uint32_t i = 0; i < count; ++i)
        if (expected[i] == nullptr || method->parameters[i] != expected[i])
            return nullptr;
    return method;
}

bool SendToBehaviours(const StateMachineBehaviourContext& context, uint32_t key, int32_t layer,
                      const ScriptingArguments& prepared, uint32_t message, bool stateFamily)
{
    IStateMachineBehaviourSender* sender = context.sender;
    if (sender == nullptr)
        return false;
    const StateMachineBehaviourVectorDescription* ranges = sender->GetBehaviourRanges();
    const StateRange* found = ranges != nullptr ? ranges->Find(key, layer) : nullptr;
    if (found == nullptr)
        return false;
    const StateRange range = *found;
    int32_t slot = StateMachineBehaviourMethodSlot(message);
    bool reached = false;
    for (uint32_t u = range.m_StartIndex; u < range.m_StartIndex + range.m_Count; ++u)
    {
        // A behaviour may have taken the controller data away: the ranges are fetched again.
        if (!sender->IsSenderActive())
            break;
        ranges = sender->GetBehaviourRanges();
        if (ranges == nullptr || u >= ranges->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t b = ranges->m_StateMachineBehaviourIndices[u];
        const std::vector<int32_t>& ids = sender->GetBehaviourInstanceIDs();
        if (b >= ids.size())
            continue;
        const int32_t behaviourID = ids[b];
        Object* object = Object::IDToPointer(behaviourID);
        MonoBehaviour* behaviour = object != nullptr && object->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(object) : nullptr;
        if (behaviour == nullptr || !behaviour->HasInstance() || !behaviour->GetEnabled())
            continue;
        if (slot < 0)
        {
            WarningStringObject(Format("Unknow Message ID: %x", message).c_str(), context.animator);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(slot);
        if (method == nullptr)
            continue;
        ScriptingInvocation call;
        static_cast<ScriptingArguments&>(call) = prepared;
        call.InitForObject(behaviour->GetInstance(), method);
        call.instanceID = behaviourID;
        // A method typed for the controller playable (the look-up checked it) would take its
        // managed handle, which is not made yet: it is skipped, as is one asking for more
        // arguments than the message passes.
        const uint32_t longCount = stateFamily ? 4u : 3u;
        if (method->parameterCount == longCount || static_cast<int32_t>(method->parameterCount) > call.Count())
            continue;
        call.AdjustArgumentCount();
        // An exception is reported by the call, against the behaviour, and the walk goes on.
        ScriptingExceptionPtr exception = nullptr;
        call.Invoke(&exception);
        reached = exception == nullptr || reached;
    }
    return reached;
}
}  // namespace

int32_t StateMachineBehaviourMethodSlot(uint32_t message)
{
    for (const MessageRow& row : kMessageRows)
        if (row.message == message)
            return row.slot;
    return -1;
}

ScriptingMethodPtr GetStateEnterLikeMethod(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
{
    const AnimationManagedClassTable& table = GetAnimationManagedClassTable();
    const ScriptingClassPtr expected[] = {table.animator, table.animatorStateInfo, cv::corlib::Int32(),
                                          table.animatorControllerPlayable};
    return CheckBehaviourMethod(method, expected, 3);
}

ScriptingMethodPtr GetStateMachineEnterLikeMethod(ScriptingMethodPtr method, ScriptingClassPtr, Object*)
{
    const AnimationManagedClassTable& table = GetAnimationManagedClassTable();
    const ScriptingClassPtr expected[] = {table.animator, cv::corlib::Int32(), table.animatorControllerPlayable};
    return CheckBehaviourMethod(method, expected, 2);
}

void RegisterStateMachineBehaviourMessages()
{
    for (const MessageRow& row : kMessageRows)
        ScriptCache::RegisterFixedMessage(row.slot, row.stateFamily ? &GetStateEnterLikeMethod : &GetStateMachineEnterLikeMethod,
                                          row.name);
    SetStateMachineMessageSender(&SendStateMessage);
    SetStateMachineNodeMessageSender(&SendStateMachineMessage);
}

void UnregisterStateMachineBehaviourMessages()
{
    for (const MessageRow& row : kMessageRows)
        ScriptCache::RegisterFixedMessage(row.slot, nullptr, nullptr);
    SetStateMachineMessageSender(nullptr);
    SetStateMachineNodeMessageSender(nullptr);
}

bool SendStateMessage(const StateMachineBehaviourContext& context, const AnimatorStateInfo& state, int32_t layer,
                      uint32_t message)
{
    ManagedStateInfo info{static_cast<int32_t>(state.nameID), static_cast<int32_t>(state.pathID),
                          static_cast<int32_t>(state.fullPathID), state.normalizedTime, state.length, state.speed,
                          state.speedMultiplier, static_cast<int32_t>(state.tagID), state.loop ? 1 : 0};
    ScriptingArguments arguments;
    arguments.AddObject(Scripting::WrapperForObject(Object::IDToPointer(context.animator)));
    arguments.AddObject(static_cast<void*>(&info));
    arguments.AddInt(layer);
    return SendToBehaviours(context, state.fullPathID, layer, arguments, message, true);
}

bool SendStateMachineMessage(const StateMachineBehaviourContext& context, uint32_t fullPathID, int32_t layer,
                             uint32_t message)
{
    ScriptingArguments arguments;
    arguments.AddObject(Scripting::WrapperForObject(Object::IDToPointer(context.animator)));
    arguments.AddInt(static_cast<int32_t>(fullPathID));
    return SendToBehaviours(context, fullPathID, layer, arguments, message, false);
}
