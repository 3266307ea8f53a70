/*
 * Carries messages from native code to scripts and sends the player's pending events. Native code
 * names an object, a method and an argument; the entry waits in a locked queue until
 * DeliverScriptMessages finds the object, converts the argument to a managed one and invokes the
 * method. Display changes, pause and resume are kept as flags instead, so setting one several
 * times before IOSSendDisplayListEvents gives a single event. The keyboard is deferred too, until
 * IOSShowKeyboardIfRequested takes the request.
 */
#include "Classes/ScriptMessages.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Classes/EngineInterface.h"
#include "Classes/KeyboardDelegate.h"
#include "Classes/VexraAppController.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
enum : int32_t
{
    // Deliver starts at depth 1, so levels 1 to 10 are converted and a value nested at level 11
    // becomes null. This also bounds the recursion.
    kMaxArgumentDepth = 10,
};

struct ScriptMessageQueue
{
    std::recursive_mutex mutex;
    std::vector<ScriptMessage> messages;
};

ScriptMessageQueue& Queue()
{
    static ScriptMessageQueue* queue = new ScriptMessageQueue();  // lives to the end of the process
    return *queue;
}

// These flags are plain bools outside the queue's lock, so they are to be set and consumed on one
// thread.
constinit bool s_DisplayListChanged = false;
constinit bool s_PendingPause = false;
constinit bool s_PendingResume = false;

ScriptingObject* ToManagedArgument(const ScriptMessageArgument& argument, int32_t depth)
{
    if (depth > kMaxArgumentDepth)
        return nullptr;
    switch (argument.kind)
    {
        case ScriptMessageArgument::kInteger:
            return Scripting::Box(Scripting::FindCorlibClass("System", "Int32"), &argument.integerValue);
        case ScriptMessageArgument::kFloat:
            return Scripting::Box(Scripting::FindCorlibClass("System", "Single"), &argument.floatValue);
        case ScriptMessageArgument::kString:
            return Scripting::NewStringWithLength(argument.stringValue.data(), argument.stringValue.size());
        case ScriptMessageArgument::kArray:
        {
            const int32_t count = static_cast<int32_t>(argument.arrayValue.size());
            ScriptingArrayPtr array = ScriptingArray::New(Scripting::FindCorlibClass("System", "Object"), 8, count);
            if (array == nullptr)
                return nullptr;
            // A null from an unknown kind or too deep a level still fills its slot, so the other
            // elements keep their positions.
            for (int32_t i = 0; i < count; ++i)
                ScriptingArray::SetObjectElement(array, i, ToManagedArgument(argument.arrayValue[i], depth + 1));
            return array;
        }
        default: return nullptr;
    }
}

void Deliver(const ScriptMessage& message)
{
    Transform* transform = FindActiveTransformWithPath(message.objectName.c_str());
    GameObject* target = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    // The object is looked up at delivery, not at queuing, so it may be created in between. If it
    // is missing, the message is dropped and not queued again.
    if (target == nullptr)
    {
        PrintConsole("SendMessage: object %s not found!\n", message.objectName.c_str());
        return;
    }
    if (!Scripting::SendMessage(*target, message.methodName.c_str(), ToManagedArgument(message.argument, 1)))
        PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                     message.methodName.c_str());
}

// Pause and resume are the same message, told apart only by the bool.
void BroadcastApplicationPause(bool paused)
{
    MessageData data;
    data.SetBool(paused, FindTypeByClassID(100001));
    BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
}
}  // namespace

extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* message)
{
    ScriptMessageArgument argument;
    argument.kind = ScriptMessageArgument::kString;
    // A null message reaches the script as an empty string, not as null.
    argument.stringValue = message != nullptr ? message : "";
    QueueScriptMessageWithArgument(objectName, methodName, std::move(argument));
}

void QueueScriptMessageWithArgument(const char* objectName, const char* methodName, ScriptMessageArgument argument)
{
    // Built before the lock is taken, so the lock covers only the push.
    ScriptMessage entry{objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "",
                        std::move(argument)};
    ScriptMessageQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    queue.messages.push_back(std::move(entry));
}

void DeliverScriptMessages()
{
    ScriptMessageQueue& queue = Queue();
    // Until nothing is left: what the scripts queue meanwhile comes after the rest in this pass.
    for (;;)
    {
        // Only the swap happens under the lock, so other threads can queue while scripts run. With
        // A and B queued and A's method queuing C, the first batch is A and B, the second is C,
        // and the third is empty and ends the call.
        std::vector<ScriptMessage> batch;
        {
            std::lock_guard<std::recursive_mutex> lock(queue.mutex);
            batch.swap(queue.messages);
        }
        if (batch.empty())
            return;
        for (const ScriptMessage& message : batch)
            Deliver(message);
    }
}

size_t GetQueuedScriptMessageCount()
{
    ScriptMessageQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    // Messages already swapped into a running batch are no longer counted.
    return queue.messages.size();
}

void SetDisplayListChanged() { s_DisplayListChanged = true; }
void SetPendingPauseMessage(bool pending) { s_PendingPause = pending; }
void SetPendingResumeMessage(bool pending) { s_PendingResume = pending; }
bool IsPauseMessagePending() { return s_PendingPause; }
bool IsResumeMessagePending() { return s_PendingResume; }

void IOSSendDisplayListEvents()
{
    if (s_DisplayListChanged)
    {
        // Each flag is cleared before its event goes out, so one set again by a handler is not
        // lost.
        s_DisplayListChanged = false;
        IOSNotifyDisplaysChanged();
    }
    // Pause goes before resume: with both pending, scripts receive true and then false, and end up
    // resumed.
    if (s_PendingPause)
    {
        s_PendingPause = false;
        BroadcastApplicationPause(true);
    }
    if (s_PendingResume)
    {
        s_PendingResume = false;
        BroadcastApplicationPause(false);
    }
}

void IOSShowKeyboardIfRequested()
{
    if (!TakeKeyboardShowRequest())
        return;
    // The shell's inputs open over the game view first: an opening still up is closed before
    // the engine's keyboard turns active for the new one.
    if (KeyboardDelegate::Exists())
        if (VexraAppController* controller = VexraAppController::Get(); controller && controller->GetVexraView())
            KeyboardDelegate::Instance().OpenFromEngine(controller->GetVexraView());
    // Reached for every request taken, even without a delegate, controller or view.
    IOSKeyboardShow();
}
