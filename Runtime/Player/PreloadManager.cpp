/*
 * Performs queued operations on a loading thread and finishes them on the main thread. An
 * operation enters m_Pending; the thread moves the one of highest priority to the end of
 * m_Integrating, performs it and marks it performed. The main thread works on the front of
 * m_Integrating in time slices, then integrates it, reports its times, runs its callback and
 * releases it. m_QueueMutex guards both lists and m_IdleMutex the flags that idle waiters check;
 * where both are held, the idle lock comes first. Chunked queues carry object ids from the
 * performing thread to the integrating one.
 */
#include "Runtime/Player/PreloadManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/Time.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"

namespace
{
constexpr uint32_t kPreloadThreadStackSize = 0x20000;
// In milliseconds this is about 24.8 days; IntegrateTimeSliced multiplies it by 1000000 in 64
// bits, where it still fits.
constexpr int32_t kNoTimeLimit = 0x7fffffff;

constinit PreloadManager* s_PreloadManager = nullptr;
constinit std::atomic<bool> s_ScriptedTiming{false};

// The steady-clock nanoseconds a scripted run waits for the loading thread until.
uint64_t ScriptedDeadline()
{
    // An absolute time rather than a duration, so the repeated waits within one UpdatePreloading
    // call share a single limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(PreloadManager::kScriptedPerformSeconds);
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count());
}

// The count becomes a float first, which keeps about seven significant digits: 2500000 ns gives
// 0.0025 s and then 2.5 ms.
float NanosecondsToMilliseconds(int64_t nanoseconds)
{
    return static_cast<float>(static_cast<float>(nanoseconds) * 1e-9f * 1000.0f);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// ChunkedRecordQueue

ChunkedRecordQueue::ChunkedRecordQueue(size_t recordSize, size_t firstChunkBytes)
    : m_RecordSize(recordSize), m_FirstCapacity(std::max<size_t>(1, firstChunkBytes / recordSize))
{
}

ChunkedRecordQueue::~ChunkedRecordQueue() { FreeAll(); }

// Relaxed stores are enough here because the chunk is still private to the writer; the release
// store that later links it makes these fields visible to the reader.
ChunkedRecordQueue::Chunk* ChunkedRecordQueue::NewChunk(size_t capacity)
{
    Chunk* chunk = VEXRA_NEW(Chunk, MemLabel::Manager)();
    chunk->data = static_cast<uint8_t*>(VEXRA_MALLOC(MemLabel::Manager, capacity * m_RecordSize));
    chunk->capacity = capacity;
    chunk->written.store(0, std::memory_order_relaxed);
    chunk->read = 0;
    chunk->next.store(nullptr, std::memory_order_relaxed);
    return chunk;
}

void ChunkedRecordQueue::Push(const void* record)
{
    if (m_Tail == nullptr)
    {
        // The first chunk is made by the writer before any record is published; the reader
        // only looks once the head pointer is set below.
        Chunk* chunk = NewChunk(m_FirstCapacity);
        m_Tail = chunk;
        __atomic_store_n(&m_Head, chunk, __ATOMIC_RELEASE);
    }
    size_t written = m_Tail->written.load(std::memory_order_relaxed);
    if (written == m_Tail->capacity)
    {
        // Next power of two at or above twice the previous size, in bytes.
        size_t bytes = 1;
        // With 4-byte records and a full first chunk of 1024 records (4096 bytes), the loop stops
        // at 8192 bytes, so the next chunk holds 2048 records.
        while (bytes < m_Tail->capacity * m_RecordSize * 2)
            bytes <<= 1;
        Chunk* chunk = NewChunk(bytes / m_RecordSize);
        // This must be the last access to the old chunk: once the link is visible, a reader that
        // has read the chunk through may free it.
        m_Tail->next.store(chunk, std::memory_order_release);
        m_Tail = chunk;
        written = 0;
    }
    std::memcpy(m_Tail->data + written * m_RecordSize, record, m_RecordSize);
    // The count is raised after the copy and with release order, so a reader that sees the new
    // count also sees the complete record.
    m_Tail->written.store(written + 1, std::memory_order_release);
}

// Reader side only. The pointer leads into the chunk itself, and repeated calls give the same
// record until Consume. Chunks that have been read through are freed here, not in Consume, so a
// consumed record's memory lasts until a later Peek.
const void* ChunkedRecordQueue::Peek()
{
    Chunk* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    while (head != nullptr)
    {
        const size_t written = head->written.load(std::memory_order_acquire);
        if (head->read < written)
            return head->data + head->read * m_RecordSize;
        Chunk* next = head->next.load(std::memory_order_acquire);
        // A chunk that is not yet full may still receive records, and a full one without a
        // successor is still the writer's m_Tail, so neither may be freed.
        if (next == nullptr || head->read < head->capacity)
            return nullptr;
        // Read through and a newer chunk exists: free it.
        __atomic_store_n(&m_Head, next, __ATOMIC_RELEASE);
        VEXRA_FREE(MemLabel::Manager, head->data);
        VEXRA_DELETE(head, MemLabel::Manager);
        head = next;
    }
    return nullptr;
}

// Call it only after Peek has returned a record: Peek does the check against the written count and
// moves the head to the right chunk. The read index needs no atomic access because the reader
// alone advances it.
void ChunkedRecordQueue::Consume()
{
    Chunk* head = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    if (head != nullptr)
        ++head->read;
}

// Goes through Peek and may therefore free chunks, so it too belongs to the reader.
bool ChunkedRecordQueue::IsEmpty() { return Peek() == nullptr; }

// Needs both sides to be quiet, since it also resets the writer's m_Tail with plain stores. Unread
// records are dropped, and a later Push starts again with a chunk of the first capacity.
void ChunkedRecordQueue::FreeAll()
{
    Chunk* chunk = __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
    while (chunk != nullptr)
    {
        Chunk* next = chunk->next.load(std::memory_order_acquire);
        VEXRA_FREE(MemLabel::Manager, chunk->data);
        VEXRA_DELETE(chunk, MemLabel::Manager);
        chunk = next;
    }
    m_Head = nullptr;
    m_Tail = nullptr;
}

// ---------------------------------------------------------------------------------------------
// LoadOperation

LoadOperation::LoadOperation(const int32_t* instanceIDs, size_t count, MemoryLabel label)
    : PreloadManagerOperation(label),
      m_InstanceIDs(MemLabel::Manager),
      m_ObjectQueue(sizeof(int32_t), 4096),
      m_UploadQueue(sizeof(UploadRecord), 0x8000)
{
    m_InstanceIDs.assign(instanceIDs, instanceIDs + count);
}

LoadOperation::~LoadOperation() = default;

namespace
{
// Lives on the stack of Perform and is valid only during its LoadObjects call. The progress
// pointer names the float that the load is given as its output, so the callback can pass the
// current value on.
struct LoadContext
{
    LoadOperation* operation;
    float* progress;
};

bool NeedsMainThreadIntegration(const Object& object)
{
    static const char* const kClasses[] = {"AnimationClip", "Texture", "Mesh"};
    for (const char* name : kClasses)
    {
        // A name without a registered type is passed over. Derived classes match as well, so a
        // subclass of Texture is integrated like Texture itself.
        const ClassType* type = FindTypeByName(name);
        if (type != nullptr && object.IsDerivedFrom(type))
            return true;
    }
    return false;
}
}  // namespace

void LoadOperation::OnObjectLoaded(Object* object, void* userData)
{
    LoadContext& context = *static_cast<LoadContext*>(userData);
    LoadOperation& operation = *context.operation;
    operation.SetProgress(*context.progress);
    // Textures with pending asynchronous upload data come with the texture area; until then
    // every object that needs main-thread work goes to the object queue.
    if (NeedsMainThreadIntegration(*object))
    {
        const int32_t id = object->GetInstanceID();
        operation.m_ObjectQueue.Push(&id);
    }
}

// Runs on the loading thread. Without a persistent manager or without ids it loads nothing, yet
// still ends at m_PerformedProgress.
void LoadOperation::Perform()
{
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    if (manager != nullptr && !m_InstanceIDs.empty())
    {
        float progress = 0.0f;
        LoadContext context{this, &progress};
        LoadProgress load;
        load.output = &progress;
        load.scale = 0.9f;
        load.total = static_cast<float>(m_InstanceIDs.size());
        load.callbacks.emplace_back(&LoadOperation::OnObjectLoaded, &context);
        manager->LoadObjects(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), &load, !m_Unordered);
    }
    m_InstanceIDs.clear();
    m_InstanceIDs.shrink_to_fit();
    SetProgress(m_PerformedProgress);
}

// Handles upload records first, then object ids. The clock is read before each item, so an item
// once begun runs to its end and may overrun the slice; a budget of 0 integrates nothing. A true
// result means both queues were empty at that moment, not that the loading thread has finished,
// which the caller checks separately.
bool LoadOperation::IntegrateTimeSliced(int32_t milliseconds)
{
    if (m_UploadQueue.IsEmpty() && m_ObjectQueue.IsEmpty())
        return true;
    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    const int64_t start = GetMonotonicNanoseconds();
    const int64_t budget = int64_t(milliseconds) * 1000000;
    auto integrate = [manager](int32_t instanceID) -> bool {
        // With no manager there is nothing to take the object from; reporting success lets the
        // queues drain.
        if (manager == nullptr)
            return true;
        // Tries the lock instead of waiting, so the main thread does not stall behind a holder.
        // The item is not consumed on failure and comes up again in the next slice.
        if (!manager->GetPendingLock().TryLock())
            return false;
        manager->TakeCompletedObject(instanceID);  // releases the pending lock
        return true;
    };
    while (GetMonotonicNanoseconds() - start < budget)
    {
        const auto* record = static_cast<const UploadRecord*>(m_UploadQueue.Peek());
        if (record == nullptr)
            break;
        if (!integrate(record->instanceID))
            return false;
        m_UploadQueue.Consume();
    }
    while (GetMonotonicNanoseconds() - start < budget)
    {
        const auto* id = static_cast<const int32_t*>(m_ObjectQueue.Peek());
        if (id == nullptr)
            break;
        if (!integrate(*id))
            return false;
        m_ObjectQueue.Consume();
    }
    return m_UploadQueue.IsEmpty() && m_ObjectQueue.IsEmpty();
}

// Reached only after the operation was performed and both queues were found empty, so no writer is
// left and no record is lost.
void LoadOperation::IntegrateMainThread()
{
    m_ObjectQueue.FreeAll();
    m_UploadQueue.FreeAll();
}

// ---------------------------------------------------------------------------------------------
// PreloadManager

PreloadManager::PreloadManager() : m_Pending(MemLabel::Manager), m_Integrating(MemLabel::Manager)
{
    m_Thread.SetName("VexraPreload");
    m_Thread.SetPriority(kBelowNormalPriority);
}

// The thread uses this object's members and must be joined before they are destroyed.
PreloadManager::~PreloadManager() { Stop(); }

// The list holds its own reference, given up after completion or, for an operation never taken, in
// Stop. Normally the call returns at once and the thread is started by a later update step. In a
// scripted run on the main thread it waits for the thread to settle, but leaves the integration to
// UpdatePreloading.
void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    {
        Mutex::AutoLock lock(m_QueueMutex);
        operation->Retain();
        m_Pending.push_back(operation);
    }
    m_WorkSemaphore.Signal();
    if (!IsScriptedTiming() || !CurrentThreadIsMainThread())
        return;
    StartThreadIfNeeded(0);
    if (!WaitUntilLoadingThreadIdle(ScriptedDeadline()))
        WarningString(Format("Scripted run: the loading thread did not perform \"%s\" within %d s",
                             operation->GetDebugName().c_str(), kScriptedPerformSeconds)
                          .c_str());
}

// The value serves twice: as the priority of the loading thread and as the key for the main
// thread's budget in UpdatePreloading.
void PreloadManager::SetThreadPriority(int32_t priority)
{
    m_ThreadPriority.store(priority, std::memory_order_release);
    m_Thread.SetPriority(priority);
}

int32_t PreloadManager::GetBudgetMilliseconds(int32_t priority)
{
    switch (priority)
    {
        case 0: return 2;
        case 1: return 4;
        case 2: return 10;
        case 3: return 4;
        case 4: return 50;
        default: return 4;
    }
}

void* PreloadManager::LoadingThreadEntry(void* userData)
{
    PreloadManager& manager = *static_cast<PreloadManager*>(userData);
    cv::Thread* managed = nullptr;
    if (manager.m_Domain != nullptr)
        managed = Scripting::AttachThread(manager.m_Domain);
    manager.m_Domain = nullptr;

    // AddToQueue signals once per operation, also before the thread exists, so each pass performs
    // at most one. Stop signals once more to wake the thread; as quitting is checked after each
    // wake, operations still pending are left for Stop to cancel.
    manager.m_WorkSemaphore.WaitForSignal();
    GetGlobalCallbackArrays().loadingThreadTick.Invoke();
    while (!manager.m_Thread.IsQuitSignaled())
    {
        manager.RunOneOperation();
        GetMemoryManager().RunThreadFrameMaintenance();
        manager.m_WorkSemaphore.WaitForSignal();
        GetGlobalCallbackArrays().loadingThreadTick.Invoke();
    }
    if (managed != nullptr)
        Scripting::DetachThread(managed);
    return nullptr;
}

void PreloadManager::RunOneOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        // The idle lock first, so that a waiter never sees the operation neither queued nor
        // being performed.
        std::lock_guard idle(m_IdleMutex);
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Pending.empty())
            return;
        size_t best = 0;
        // The strict comparison lets the earliest queued operation win a tie: with priorities 1,
        // 3, 3 index 1 is taken.
        for (size_t i = 1; i < m_Pending.size(); ++i)
            if (m_Pending[i]->GetPriority() > m_Pending[best]->GetPriority())
                best = i;
        operation = m_Pending[best];
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(best));
        // Listed before it is performed, so the main thread can already integrate the objects
        // loaded so far while the rest are still loading.
        m_Integrating.push_back(operation);
        m_Performing = true;
        ++m_PerformCount;
    }
    operation->m_PerformStartNanoseconds = GetMonotonicNanoseconds();
    operation->Perform();
    operation->m_PerformNanoseconds = GetMonotonicNanoseconds() - operation->m_PerformStartNanoseconds;
    // Asked before the state changes: once the operation is marked performed, the main thread may
    // integrate and release it, so it must not be touched after SetState.
    const bool mayContinue = operation->ThreadMayContinue();
    operation->SetState(kPreloadPerformed);
    {
        std::lock_guard idle(m_IdleMutex);
        m_Performing = false;
        m_HeldForIntegration = !mayContinue;
    }
    m_IdleChanged.notify_all();
    // A main thread blocked in WaitForAllAsyncOperationsToComplete integrates it now.
    m_PerformedSemaphore.Signal();
    if (!mayContinue)
    {
        // Signalled by UpdatePreloadingSingleStep after IntegrateMainThread; until then the thread
        // takes no further operation.
        m_IntegrationSemaphore.WaitForSignal();
        std::lock_guard idle(m_IdleMutex);
        // Cleared here as well, because the main thread may have integrated the operation and
        // cleared the flag before it was set above.
        m_HeldForIntegration = false;
    }
}

// Answers true when the thread has nothing left to do without the main thread: no pending work, an
// operation held for integration, or no running thread. False means the deadline passed first.
bool PreloadManager::WaitUntilLoadingThreadIdle(uint64_t deadlineNanoseconds)
{
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadlineNanoseconds)};
    std::unique_lock idle(m_IdleMutex);
    // An operation that has already outlasted one deadline is not waited for again. An unchanged
    // perform count shows that it is still the same one, so later calls return at once instead of
    // using up the full time again.
    if (m_Performing && m_GaveUpOnPerform == m_PerformCount)
        return true;
    const bool idleNow = m_IdleChanged.wait_until(idle, deadline, [this] {
        if (m_Performing)
            return false;
        if (m_HeldForIntegration || !m_Thread.IsRunning())
            return true;
        Mutex::AutoLock lock(m_QueueMutex);
        return m_Pending.empty();
    });
    if (!idleNow && m_Performing)
        m_GaveUpOnPerform = m_PerformCount;
    return idleNow;
}

void PreloadManager::SetScriptedTiming(bool scripted) { s_ScriptedTiming.store(scripted, std::memory_order_release); }

bool PreloadManager::IsScriptedTiming() { return s_ScriptedTiming.load(std::memory_order_acquire); }

// Does nothing while stopping, while the thread runs or while nothing is pending, so a thread is
// created only once there is work for it.
void PreloadManager::StartThreadIfNeeded(uint32_t flags)
{
    if ((flags & kStepStopping) != 0 || m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Pending.empty())
            return;
    }
    // Passed to the new thread through the member, so it must be set before Run. It is null when
    // the calling thread is not attached or the runtime is not initialised, and the loading thread
    // then runs without attaching.
    m_Domain = Scripting::IsThreadAttached() && cv::IsInitialized() ? Scripting::GetDomain() : nullptr;
    if (m_Domain != nullptr)
        Scripting::EnableThreadAttach();
    m_Thread.Run(&LoadingThreadEntry, this, kPreloadThreadStackSize);
}

// Returns true only when an operation was completed. False covers an empty list, a slice that ran
// out, an operation still being performed and one that withholds its scene activation.
bool PreloadManager::UpdatePreloadingSingleStep(uint32_t flags, int32_t milliseconds)
{
    StartThreadIfNeeded(flags);

    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Integrating.empty())
            return false;
        operation = m_Integrating[0];
    }
    // Read before the slice on purpose. If the operation was already performed here, all its
    // records were queued, so empty queues afterwards mean that everything is integrated. Read
    // later, the state could change after the queues looked empty and leave records behind.
    const int32_t state = operation->GetState();
    const int64_t sliceStart = GetMonotonicNanoseconds();
    const bool finished = operation->IntegrateTimeSliced(milliseconds);
    operation->m_TimeSlicedNanoseconds += GetMonotonicNanoseconds() - sliceStart;
    if (!finished)
        return false;
    // Stopping and blocking waits override a withheld activation. Otherwise such an operation
    // stays at the front and holds back those behind it.
    if (state != kPreloadPerformed ||
        !((flags & kStepStopping) != 0 || operation->GetAllowSceneActivation() || (flags & kStepBlockingWait) != 0))
        return false;

    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Removed before integrating, so that a nested step from the integration or the callback
        // finds the next operation, not this one again. The reference taken in AddToQueue keeps it
        // alive.
        m_Integrating.erase(m_Integrating.begin());
    }
    const int64_t integrateStart = GetMonotonicNanoseconds();
    operation->IntegrateMainThread();
    const int64_t integrateEnd = GetMonotonicNanoseconds();
    if (!operation->ThreadMayContinue())
    {
        // Not held from here on, though the thread may wake later: a waiter for its idle state
        // must wait for what is queued behind.
        {
            std::lock_guard idle(m_IdleMutex);
            m_HeldForIntegration = false;
        }
        m_IntegrationSemaphore.Signal();
    }

    // The last time runs from the start of Perform to the end of the integration, waits between
    // frames included, so it can exceed the sum of the other three.
    operation->ReportLoadTimes(NanosecondsToMilliseconds(operation->m_PerformNanoseconds),
                               NanosecondsToMilliseconds(integrateEnd - integrateStart),
                               NanosecondsToMilliseconds(operation->m_TimeSlicedNanoseconds),
                               NanosecondsToMilliseconds(integrateEnd - operation->m_PerformStartNanoseconds));
    // The state is set first, so the callback sees a finished operation. The release comes last
    // because it may destroy the operation.
    operation->SetState(kPreloadDone);
    operation->InvokeCompletionCallback();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Pending)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
        for (PreloadManagerOperation* operation : m_Integrating)
            mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    if (IsScriptedTiming())
    {
        // What is queued by now is performed and integrated in this frame, in the order the
        // thread takes it (an operation held for its scene activation stops the frame there).
        const uint64_t deadline = ScriptedDeadline();
        for (;;)
        {
            StartThreadIfNeeded(0);
            if (!WaitUntilLoadingThreadIdle(deadline))
            {
                WarningString(Format("Scripted run: the loading thread did not settle within %d s",
                                     kScriptedPerformSeconds)
                                  .c_str());
                return;
            }
            // Integrating can queue new work or let a held thread take the next operation, so the
            // outer loop repeats until a round completes nothing.
            bool integrated = false;
            while (UpdatePreloadingSingleStep(0, kNoTimeLimit))
                integrated = true;
            if (!integrated)
                return;
        }
    }
    const int32_t budget = GetBudgetMilliseconds(GetThreadPriority());
    const int64_t start = GetMonotonicNanoseconds();
    int32_t remaining = budget;
    while (UpdatePreloadingSingleStep(0, remaining))
    {
        // Whole milliseconds only: with a budget of 4 and 1.7 ms elapsed the division gives 1,
        // leaving 3 for the next operation.
        remaining = budget - static_cast<int32_t>((GetMonotonicNanoseconds() - start) / 1000000);
        if (remaining <= 0)
            break;
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_Pending.empty() || !m_Integrating.empty();
}

bool PreloadManager::IsWaitingForLoadingThread()
{
    Mutex::AutoLock lock(m_QueueMutex);
    // The state moves on only after Perform, so a front operation still marked queued is being
    // performed right now. With only pending work and no running thread the answer is false, as
    // nobody would signal.
    if (!m_Integrating.empty())
        return m_Integrating[0]->GetState() == kPreloadQueued;
    return !m_Pending.empty() && m_Thread.IsRunning();
}

// Looks at the front operation alone, and that one need not have been performed yet.
PreloadManagerOperation* PreloadManager::GetOperationHoldingActivation()
{
    PreloadManagerOperation* first = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Integrating.empty())
            return nullptr;
        first = m_Integrating[0];
    }
    // Only the main thread takes operations off the list, so the first one stays valid here.
    return first->GetAllowSceneActivation() ? nullptr : first;
}

// Completes operations even if they withhold scene activation. The thread's priority is raised for
// the duration and restored afterwards. Signals left over from operations integrated earlier
// merely cause extra passes, since the loop checks the lists each time.
void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int32_t previous = GetThreadPriority();
    SetThreadPriority(kHighPriority);
    while (IsLoadingOrQueued())
    {
        if (UpdatePreloadingSingleStep(kStepBlockingWait, kNoTimeLimit))
            continue;
        // Nothing was completed. While the first operation the thread took is still being
        // performed (or none is taken yet) the thread signals when it finishes one; otherwise
        // the integration only waits for a lock the thread holds briefly.
        if (IsWaitingForLoadingThread())
            m_PerformedSemaphore.WaitForSignal();
        else
            Thread::Sleep(0);
    }
    SetThreadPriority(previous);
}

void PreloadManager::Stop()
{
    if (m_Thread.IsRunning())
    {
        // Quit is set before the signal, so a thread woken from its wait finds it and leaves its
        // loop.
        m_Thread.SignalQuit();
        m_WorkSemaphore.Signal();
    }
    // Keeps integrating while the thread winds down, because the thread may be waiting for its
    // operation to be integrated; simply joining it then would never return.
    for (;;)
    {
        bool integrating;
        {
            Mutex::AutoLock lock(m_QueueMutex);
            integrating = !m_Integrating.empty();
        }
        if (!m_Thread.IsRunning() && !integrating)
            break;
        // An operation the thread took is finished, not cancelled.
        if (!UpdatePreloadingSingleStep(kStepStopping, kNoTimeLimit) && !integrating)
        {
            // The thread is on its way out; join it.
            if (m_Thread.HasHandle())
                m_Thread.WaitForExit(false);
            continue;
        }
        Thread::Sleep(0.01);
    }
    if (m_Thread.HasHandle())
        m_Thread.WaitForExit(false);
    // Drops signals belonging to operations that were never taken, so a thread started later does
    // not wake for them.
    m_WorkSemaphore.Reset();
    m_PerformedSemaphore.Reset();
    Mutex::AutoLock lock(m_QueueMutex);
    // These were never performed: their callbacks are cancelled rather than run, and the reference
    // from AddToQueue is given up.
    for (PreloadManagerOperation* operation : m_Pending)
    {
        operation->CancelCompletionCallback();
        operation->Release();
    }
    m_Pending.clear();
    m_Domain = nullptr;
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = VEXRA_NEW(PreloadManager, MemLabel::Manager)();
    return *s_PreloadManager;
}

PreloadManager* GetPreloadManagerIfExists() { return s_PreloadManager; }

// Ends the thread and empties the lists but keeps the object, so references to it remain valid.
void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void ReleasePreloadManager()
{
    if (s_PreloadManager == nullptr)
        return;
    // The global pointer stays set during the stop, so completion callbacks that ask for the
    // manager get this one instead of creating another.
    s_PreloadManager->Stop();
    VEXRA_DELETE(s_PreloadManager, MemLabel::Manager);
    s_PreloadManager = nullptr;
}
