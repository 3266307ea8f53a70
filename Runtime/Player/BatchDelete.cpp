#include "Runtime/Player/BatchDelete.h"

#include <atomic>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Objects/BaseObject.h"

namespace
{
enum BatchDeleteCommand : int32_t
{
    kCommandStop = 0,
    kCommandFreeBatch = 1,
};

struct BatchDeleteMessage
{
    int32_t command;
    BatchDelete* batch;
};

constexpr uint32_t kStreamSize = 1048576;

struct BatchDeleteThreadState
{
    Thread thread;
    ThreadedStreamBuffer stream{ThreadedStreamBuffer::kModeThreaded, kStreamSize, MemLabel::Manager};
};

constinit BatchDeleteThreadState* gState = nullptr;
constinit std::atomic<uint64_t> gBatchesSent{0};
constinit std::atomic<uint64_t> gBatchesFreed{0};
constinit BatchDeleteObserver gObserver = nullptr;
constinit void* gObserverUserData = nullptr;

void FreeBatch(BatchDelete* batch)
{
    for (size_t i = 0; i < batch->count; ++i)
        Object::FreeWithoutUnregister(batch->objects[i]);
    VEXRA_FREE(MemLabel::Manager, batch);
}

void* BatchDeleteThreadEntry(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const BatchDeleteMessage message = stream.ReadValueType<BatchDeleteMessage>();
        stream.SubmitReads();
        if (message.command == kCommandStop)
            break;
        FreeBatch(message.batch);
        gBatchesFreed.fetch_add(1, std::memory_order_release);
    }
    return nullptr;
}
}  // namespace

BatchDelete* CreateBatchDelete(size_t objectCount)
{
    auto* batch = static_cast<BatchDelete*>(VEXRA_MALLOC(MemLabel::Manager, sizeof(BatchDelete)));
    batch->capacity = objectCount == 0 ? 1 : (objectCount < kBatchDeleteCapacity ? objectCount : kBatchDeleteCapacity);
    batch->count = 0;
    return batch;
}

void CommitBatchDelete(BatchDelete* batch)
{
    if (batch == nullptr)
        return;
    if (gObserver != nullptr)
        gObserver(batch->count, gObserverUserData);
    {
        ObjectCreationAutoLock lock;
        for (size_t i = 0; i < batch->count; ++i)
            Object::UnregisterBeforeDelete(batch->objects[i]);
    }
    if (gState == nullptr)
    {
        FreeBatch(batch);
        return;
    }
    gBatchesSent.fetch_add(1, std::memory_order_relaxed);
    gState->stream.WriteValueType(BatchDeleteMessage{kCommandFreeBatch, batch});
    gState->stream.SubmitWrites();
}

void StartBatchDeleteThread()
{
    if (gState != nullptr)
        return;
    gState = VEXRA_NEW(BatchDeleteThreadState, MemLabel::Manager)();
    gState->thread.SetName("BatchDeleteObjects");
    gState->thread.SetPriority(1);
    gState->thread.Run(&BatchDeleteThreadEntry, &gState->stream);
}

void StopBatchDeleteThread()
{
    if (gState == nullptr)
        return;
    gState->stream.WriteValueType(BatchDeleteMessage{kCommandStop, nullptr});
    gState->stream.SubmitWrites();
    gState->thread.WaitForExit(false);
    VEXRA_DELETE(gState, MemLabel::Manager);
    gState = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return gState != nullptr;
}

void WaitForBatchDeleteIdle()
{
    const uint64_t sent = gBatchesSent.load(std::memory_order_relaxed);
    while (gBatchesFreed.load(std::memory_order_acquire) < sent)
        Thread::Sleep(0.0005);
}

void SetBatchDeleteObserver(BatchDeleteObserver observer, void* userData)
{
    gObserver = observer;
    gObserverUserData = userData;
}
