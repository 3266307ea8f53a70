/*
 * Picks the clip events that lie between two clip times and delivers each one to the scripts of
 * the animated game object. FireClipEvents chooses the events and hands them one at a time to
 * FireAnimationEvent, which refuses an inactive game object and otherwise passes the event to the
 * installed dispatcher or, without one, to CallScriptAnimationEvent. That call finds the method on
 * each script behaviour and lets AddEventArgument build its argument. The only state kept between
 * calls is the dispatcher and the event factory, both read at the moment of firing, so replacing
 * one affects the next event.
 */
#include "Runtime/LegacyAnimation/AnimationEvents.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationClip.h"
#include "Runtime/LegacyAnimation/AnimationCurveRecords.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethodCache.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
constinit AnimationEventDispatcher gDispatcher = nullptr;
constinit ManagedAnimationEventFactory gEventFactory = nullptr;

void ReportSignatureError(const AnimationEvent& event, ScriptingClassPtr klass, GameObject& gameObject)
{
    // Logged against the game object's id, so the message is tied to that object rather than to
    // the single behaviour whose method was rejected.
    ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                             "parameters and the parameter can only be: string, float, int, enum, Object and "
                             "AnimationEvent.",
                             event.functionName.c_str(), ScriptingClass::GetName(klass))
                          .c_str(),
                      gameObject.GetInstanceID());
}

// The managed class of an engine object: its script's class for a script behaviour.
ScriptingClassPtr ManagedClassOf(Object& object)
{
    if (object.Is<MonoBehaviour>())
        return static_cast<MonoBehaviour&>(object).GetScriptClass();
    ScriptingObject* wrapper = Scripting::WrapperForObject(&object);
    return wrapper != nullptr ? Scripting::GetObjectClass(wrapper) : nullptr;
}

// Adds the one argument the parameter type asks for; false: a signature the call cannot serve.
bool AddEventArgument(ScriptingInvocation& call, ScriptingClassPtr type, const AnimationEvent& event,
                      AnimationState* state)
{
    // The parameter type alone decides which field of the event is passed; the event does not
    // record which one its author filled in, so a float handler gets floatParameter even when it
    // is 0.
    switch (ScriptingClass::GetElementKind(type))
    {
        case cv::ElementKind::R4:
            call.AddFloat(event.floatParameter);
            return true;
        case cv::ElementKind::I4:
            call.AddInt(event.intParameter);
            return true;
        case cv::ElementKind::String:
            call.AddString(event.data.c_str());
            return true;
        default:
            break;
    }
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().object;
    // Compared by bare class name, and only while a factory is set; without one the type falls
    // through to the tests below.
    if (gEventFactory != nullptr && std::strcmp(ScriptingClass::GetName(type), "AnimationEvent") == 0)
    {
        call.AddObject(gEventFactory(event, state));
        return true;
    }
    if (objectClass != nullptr && (type == objectClass || ScriptingClass::IsSubclassOf(type, objectClass)))
    {
        Object* target = Object::IDToPointer(event.objectReferenceParameter.GetInstanceID());
        if (target == nullptr)
        {
            // An unresolved reference still counts as a served argument, so the handler runs and
            // has to cope with null.
            call.AddObject(static_cast<ScriptingObject*>(nullptr));
            return true;
        }
        // The object must be of the parameter's class or derive from it. On a mismatch nothing has
        // been added to the call yet, so falling through to the enum test is harmless.
        ScriptingClassPtr targetClass = ManagedClassOf(*target);
        if (targetClass != nullptr && (targetClass == type || ScriptingClass::IsSubclassOf(targetClass, type)))
        {
            call.AddObject(Scripting::WrapperForObject(target));
            return true;
        }
    }
    if (ScriptingClass::IsEnum(type))
    {
        call.AddEnum(event.intParameter);
        return true;
    }
    return false;
}
}  // namespace

void SetAnimationEventDispatcher(AnimationEventDispatcher dispatcher)
{
    gDispatcher = dispatcher;
}

void SetManagedAnimationEventFactory(ManagedAnimationEventFactory factory)
{
    gEventFactory = factory;
}

bool FireAnimationEvent(const AnimationEvent& event, Component& component, AnimationState* state)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    // The firing state and its component must outlive the call: handlers destroy only later.
    DisallowImmediateDestroyScope noImmediateDestruction(1);
    if (gDispatcher != nullptr)
        gDispatcher(event, *gameObject, state);
    else
        CallScriptAnimationEvent(event, *gameObject, state);
    return true;
}

int32_t FireClipEvents(AnimationClip& clip, float previous, float current, float speed, bool endOfCycle, Component& component)
{
    const float p = previous;
    const float c = current;
    // An unmoved time crosses nothing, and a NaN would make every comparison below false; leaving
    // here also saves copying the list.
    if (c == p || clip.GetEvents().empty() || std::isnan(p) || std::isnan(c))
        return 0;
    const bool forward = c > p;
    if (forward && std::signbit(speed))
        return 0;
    // Copied: a handler may change or destroy the clip's event list.
    const std::vector<AnimationEvent> events(clip.GetEvents().begin(), clip.GetEvents().end());
    const float length = clip.GetAverageDuration();
    // Cycles: a handful per frame at most; a huge range (a bad time) is cut short.
    int64_t cycles = 1;
    // With a length of 2 and c = 5, trunc(2.5) + 1 gives 3 cycles, starting at 0, 2 and 4. A clip
    // that does not loop, or has no length, keeps the single cycle.
    if (c >= length && length > 0.0f && clip.IsLooping())
        cycles = std::min<int64_t>(static_cast<int64_t>(std::trunc(c / length)) + 1, 1024);
    int32_t fired = 0;
    const int32_t count = static_cast<int32_t>(events.size());
    for (int64_t i = 0; i < cycles; ++i)
    {
        const float base = length * static_cast<float>(i);
        if (forward)
        {
            for (int32_t j = 0; j < count; ++j)
            {
                // With length 1, p = 0.9 and c = 1.1 there are two cycles, and an event at 0 would
                // land on 1.0 in the second; it is passed over unless endOfCycle is set.
                if (i == cycles - 1 && cycles >= 2 && !endOfCycle && events[j].time == 0.0f)
                    continue;
                const float t = base + events[j].time;
                // Leaving early relies on the events being sorted by ascending time; an unsorted
                // list would lose events here.
                if (t > c)
                    break;
                // The range excludes p and includes c, so consecutive calls that share an end
                // point do not fire the same event twice.
                if (t > p)
                {
                    // The refused event is not counted, and the remaining cycles are dropped too.
                    // No state is known here, so receivers get null for it.
                    if (!FireAnimationEvent(events[j], component, nullptr))
                        return fired;
                    ++fired;
                }
            }
        }
        else
        {
            // Walked from the last event down, so that within a cycle the later times fire first,
            // as playback in reverse meets them.
            for (int32_t j = count; j-- > 0;)
            {
                const float t = events[j].time - base;
                if (t >= c && t < p)
                {
                    if (!FireAnimationEvent(events[j], component, nullptr))
                        return fired;
                    ++fired;
                }
                // Tested after the firing, so an event exactly at c still fires before the walk
                // ends.
                if (t <= c)
                    break;
            }
        }
    }
    return fired;
}

void CallScriptAnimationEvent(const AnimationEvent& event, GameObject& gameObject, AnimationState* state)
{
    const int32_t gameObjectID = gameObject.GetInstanceID();
    // Ids first: a handler may add or remove components of the game object.
    dynamic_array<int32_t> behaviours(MemLabel::TempAlloc);
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.Is<MonoBehaviour>())
            behaviours.push_back(component.GetInstanceID());
    }
    for (int32_t id : behaviours)
    {
        // Looked up afresh for each id, because an earlier handler may have destroyed this
        // behaviour; components added meanwhile are not in the list and do not receive this event.
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !object->Is<MonoBehaviour>())
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        ScriptingClassPtr klass = behaviour.GetScriptClass();
        ScriptingObject* instance = behaviour.GetInstance();
        if (klass == nullptr || instance == nullptr)
            continue;
        ScriptingMethodPtr method = ScriptingMethodCache::FindMethod(klass, event.functionName.c_str());
        if (method == nullptr)
            continue;
        ScriptingInvocation call;
        call.InitForObject(instance, method);
        call.instanceID = id;
        const int32_t parameters = ScriptingMethod::GetParameterCount(method);
        // The argument is built only for exactly one parameter, which keeps index 0 valid; a
        // method without parameters is invoked with none.
        if (parameters > 1 ||
            (parameters == 1 && !AddEventArgument(call, ScriptingMethod::GetParameterType(method, 0), event, state)))
        {
            ReportSignatureError(event, klass, gameObject);
            continue;
        }
        // FireAnimationEvent already holds such a scope, but this function can also be called
        // directly, so it takes its own.
        DisallowImmediateDestroyScope noImmediateDestruction(1);
        call.Invoke();
        // Checked by id because the reference itself cannot tell whether the object is gone, and a
        // later round may still use it to report a signature error.
        if (Object::IDToPointer(gameObjectID) == nullptr)
            return;
    }
}
