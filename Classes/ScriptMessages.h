#pragma once
// Messages from native code to scripts, and the shell's per-frame events.
//
//     QueueScriptMessage("Player", "OnPurchase", "gold_100");   // any thread
//     // next frame, in the player loop: the "Player" object's scripts get OnPurchase("gold_100")
//
// The queue holds messages in arrival order under its mutex; the player loop's message stage
// (DeliverScriptMessages) takes the whole list out under the mutex and delivers it on the main
// thread without holding it, so a script may queue (from any thread, or itself) while messages are
// delivered: what a script queues during a delivery is delivered in the same pass, after the rest.
// A missing object or method is reported with its line and the message dropped. Arguments nested
// deeper than 10 levels arrive as null.
//
// The shell's events are flags (main thread): a changed display list and the pause and resume
// messages (IOSSendDisplayListEvents, the player loop's host-event stage), a keyboard request
// (IOSShowKeyboardIfRequested, before the player loop).
#include <cstdint>
#include <string>
#include <vector>

struct ScriptMessageArgument
{
    enum Kind : int32_t
    {
        kNone = 0,
        kInteger = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };
    int32_t kind = kNone;
    int32_t integerValue = -1;
    float floatValue = -1.0f;
    std::string stringValue;
    std::vector<ScriptMessageArgument> arrayValue;
};

struct ScriptMessage
{
    std::string objectName;
    std::string methodName;
    ScriptMessageArgument argument;
};

extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* message);
void QueueScriptMessageWithArgument(const char* objectName, const char* methodName, ScriptMessageArgument argument);
// The player-loop stage: every queued message, in order.
void DeliverScriptMessages();
size_t GetQueuedScriptMessageCount();

// The shell's event flags and their stage.
void SetDisplayListChanged();
void SetPendingPauseMessage(bool pending);
void SetPendingResumeMessage(bool pending);
bool IsPauseMessagePending();
bool IsResumeMessagePending();
void IOSSendDisplayListEvents();

// A script's keyboard request (RequestKeyboardShow, Runtime/Platform/Keyboard.h) is shown here, at
// the next repaint.
void IOSShowKeyboardIfRequested();
