/*
 * Keeps answers produced on any thread in one first-in, first-out queue and replays them on the
 * main thread as calls into managed code. A producer fills an entry either with a method name, a
 * shape and plain values, or with a closure, and appends it under the mutex. Delivery moves one
 * entry out under that lock, lets the lock go, runs the entry, and repeats until one that ends a
 * request has run or nothing is left. Queued handles become objects and queued text becomes a
 * managed string only then.
 */
#include "Runtime/GameCenter/GameCenterResults.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
// Bits for the arguments a call gets: 3 is callback plus integer. They are separate from the
// values because a null callback or null text is still passed as an argument.
enum ResultShape : uint8_t
{
    kCallback = 1,
    kInt = 2,
    kText = 4,
};

struct Result
{
    const char* method = nullptr;
    ScriptingGCHandle callback;
    int32_t value = 0;
    uint8_t shape = 0;
    bool hasText = false;
    std::string text;
    std::function<void()> step;  // set: a step (below), else a result of the shape above
    // Stays true for shaped results, so each of them stops the delivery loop; only a step can
    // clear it.
    bool endsRequest = true;
};

struct Queue
{
    std::mutex mutex;
    std::deque<Result> results;
};

Queue& GetQueue()
{
    static Queue s_Queue;
    return s_Queue;
}

constinit GameCenterResultInvoker s_Invoker = nullptr;

void InvokeGameCenterPlatform(const GameCenterDelivery& delivery)
{
    ScriptingClassPtr klass = GetCoreScriptingClasses().gameCenterPlatform;
    ScriptingInvocation invocation;
    if (klass != nullptr)
        invocation.InitForClassAndName(klass, delivery.method);
    // With no class the lookup above is skipped, so this one check covers a missing class and a
    // missing method.
    if (invocation.method == nullptr)
    {
        core::string message("Social gaming result has no script method: ");
        message.append(delivery.method);
        ErrorString(message.c_str());
        return;
    }
    if (delivery.hasCallback)
        invocation.AddObject(delivery.callback);
    if (delivery.hasInt)
        invocation.AddInt(delivery.value);
    if (delivery.hasText)
        invocation.AddManagedString(delivery.text != nullptr ? Scripting::NewString(delivery.text) : nullptr);
    invocation.Invoke();
}

void Push(const char* method, uint8_t shape, ScriptingGCHandle callback, int32_t value, const char* text)
{
    Result result;
    result.method = method;
    result.shape = shape;
    result.callback = callback;
    result.value = value;
    // Null is remembered here because std::string cannot hold it; an empty text must still arrive
    // as an empty string.
    result.hasText = text != nullptr;
    if (text != nullptr)
        result.text = text;
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.results.push_back(std::move(result));
}
}  // namespace

void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback)
{
    Push(method, kCallback, callback, 0, nullptr);
}

void QueueGameCenterCallbackAndInt(const char* method, ScriptingGCHandle callback, int32_t value)
{
    Push(method, kCallback | kInt, callback, value, nullptr);
}

void QueueGameCenterIntAndText(const char* method, int32_t value, const char* text)
{
    Push(method, kInt | kText, ScriptingGCHandle(), value, text);
}

void QueueGameCenterInt(const char* method, int32_t value) { Push(method, kInt, ScriptingGCHandle(), value, nullptr); }

void QueueGameCenterStep(std::function<void()> step, bool endsRequest)
{
    Result result;
    result.step = std::move(step);
    result.endsRequest = endsRequest;
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.results.push_back(std::move(result));
}

void InvokeGameCenterResultNow(const GameCenterDelivery& delivery)
{
    (s_Invoker != nullptr ? s_Invoker : &InvokeGameCenterPlatform)(delivery);
}

namespace
{
void Deliver(Result& result)
{
    if (result.step)
    {
        result.step();
        return;
    }
    GameCenterDelivery delivery;
    delivery.method = result.method;
    delivery.hasCallback = (result.shape & kCallback) != 0;
    delivery.hasInt = (result.shape & kInt) != 0;
    delivery.hasText = (result.shape & kText) != 0;
    // Kind 0 marks an empty handle: it is neither resolved nor released, and the script gets null.
    delivery.callback = result.callback.kind != 0 ? ScriptingGCHandle::Resolve(result.callback) : nullptr;
    delivery.value = result.value;
    delivery.text = result.hasText ? result.text.c_str() : nullptr;
    (s_Invoker != nullptr ? s_Invoker : &InvokeGameCenterPlatform)(delivery);
    // Released after the call, so the strong handle keeps the callback object alive while the
    // script runs.
    if (result.callback.kind != 0)
        ScriptingGCHandle::Release(result.callback);
}
}  // namespace

bool DeliverOneGameCenterResult()
{
    Queue& queue = GetQueue();
    for (;;)
    {
        Result result;
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            if (queue.results.empty())
                return false;
            result = std::move(queue.results.front());
            queue.results.pop_front();
        }
        Deliver(result);
        // With step, step, result, result queued, the first call runs three entries and the second
        // call runs the last one.
        if (result.endsRequest)
            return true;
    }
}

void ClearGameCenterResults()
{
    // Swapped out under the lock and released outside it, so producers wait only for the swap.
    std::deque<Result> dropped;
    {
        Queue& queue = GetQueue();
        std::lock_guard<std::mutex> lock(queue.mutex);
        dropped.swap(queue.results);
    }
    for (Result& result : dropped)
        if (result.callback.kind != 0)
            ScriptingGCHandle::Release(result.callback);
}

size_t GetQueuedGameCenterResultCount()
{
    Queue& queue = GetQueue();
    std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.results.size();
}

void SetGameCenterResultInvoker(GameCenterResultInvoker invoker) { s_Invoker = invoker; }
