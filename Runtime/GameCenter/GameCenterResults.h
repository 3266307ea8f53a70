#pragma once
// The result queue of the social gaming service. The service answers on its own threads; every
// answer that ends a script request is queued here and handed to the scripts on the main thread,
// one per frame, by the player-loop stage for social gaming results.
//
// Usage (any thread):
//     QueueGameCenterIntAndText("AuthenticateCallbackWrapper", 0, "GameCenter is not supported");
//     QueueGameCenterCallbackAndInt("TriggerFriendsCallbackWrapper", std::move(callback), 1);
// and once per frame on the main thread: DeliverOneGameCenterResult().
//
// Contract: an entry names a static method of `GameCenterPlatform` and carries what its call gets
// (the callback object, an integer, a text). A callback travels as a strong GC handle taken on the
// main thread by the request; the queue owns it from then on and releases it after the call.
// Managed strings are made at delivery, on the main thread, so producers never touch the
// managed heap. One mutex guards the queue; it is not held while the script runs, so a script
// (or a handler finishing at that moment) may queue more without waiting or dead-locking.
#include <cstdint>
#include <functional>

#include "Runtime/Mono/ScriptingAPI.h"

// Takes ownership of `callback` (an empty record gives a null callback).
void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback);
void QueueGameCenterCallbackAndInt(const char* method, ScriptingGCHandle callback, int32_t value);
// `text` may be null (the script gets null).
void QueueGameCenterIntAndText(const char* method, int32_t value, const char* text);
void QueueGameCenterInt(const char* method, int32_t value);

// Queues a step for the main thread: a script call the service marshals from its own threads, or
// what it does to the shell there. Steps run in queue order with the results: one delivery runs
// every step at the front of the queue up to and including the first result, so a step queued
// before a result runs in that result's frame or earlier. A step made with `endsRequest` is that
// frame's one result. The step is destroyed on the main thread once it ran.
void QueueGameCenterStep(std::function<void()> step, bool endsRequest);


// Main thread: runs the steps at the front and calls the oldest queued result; false when no
// result was delivered.
bool DeliverOneGameCenterResult();
// Main thread: drops every queued result, releasing their handles (shut-down, tests).
void ClearGameCenterResults();
size_t GetQueuedGameCenterResultCount();

// How a delivered result reaches the scripts: by default the named static method of
// `GameCenterPlatform`, called with the callback object (when the entry has one), the integer
// (when it has one), then the text as a managed string or null (when it has one). An exception
// is logged, not propagated.
struct GameCenterDelivery
{
    const char* method;
    bool hasCallback, hasInt, hasText;
    ScriptingObject* callback;
    int32_t value;
    const char* text;  // null: the script gets null
};
using GameCenterResultInvoker = void (*)(const GameCenterDelivery& delivery);
// Null restores the default.
void SetGameCenterResultInvoker(GameCenterResultInvoker invoker);
// Main thread: calls a result at once (not queued), through the same invoker as the queue.
void InvokeGameCenterResultNow(const GameCenterDelivery& delivery);
