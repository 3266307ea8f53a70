#pragma once
// The preload manager and the operations it queues (their base is Runtime/Mono/AsyncOperation.h).
//
// Everything that loads in the background is an operation queued on the one preload manager. Its
// loading thread "VexraPreload" (priority 1, stack 0x20000 bytes) performs one operation at a
// time, the highest priority first (the first queued among equals); the main thread integrates
// finished operations once per frame (player-loop slot 19) within a time budget, in the order the
// thread took them, then marks them done and runs their completion callback.
//
//     LoadOperation* op = VEXRA_NEW(LoadOperation, MemLabel::Manager)(ids, count);
//     GetPreloadManager().AddToQueue(op);      // the manager holds its own reference
//     ... frames pass; op->IsDone() ...
//     op->Release();
//
// Operations are reference counted (ThreadSharedObject): the owner keeps its reference until it
// lets go; the manager releases its own once the operation is done or the manager stops.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Mono/AsyncOperation.h"

enum PreloadOperationState : int32_t
{
    kPreloadQueued = 0,
    kPreloadPerformed = 1,  // performed on the loading thread, waiting for integration
    kPreloadDone = 2,
};

class PreloadManagerOperation : public AsyncOperation
{
public:
    explicit PreloadManagerOperation(MemoryLabel label = MemLabel::Manager) : AsyncOperation(label) {}

    bool IsDone() const override { return GetState() == kPreloadDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    int32_t GetPriority() const override { return m_Priority.load(std::memory_order_acquire); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_release); }

    // Perform time on the loading thread, main-thread integration time, time-sliced integration
    // time and total time since perform started, in milliseconds.
    virtual void ReportLoadTimes(float, float, float, float) {}
    // The loading thread's work.
    virtual void Perform() = 0;
    // Main thread, a slice of at most the given milliseconds; true when finished.
    virtual bool IntegrateTimeSliced(int32_t) { return true; }
    virtual void IntegrateMainThread() {}
    virtual bool MustCompleteNextFrame() { return false; }
    // True when the loading thread may start the next operation before this one is integrated.
    virtual bool ThreadMayContinue() { return true; }
    virtual core::string GetDebugName() { return core::string(); }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_State.store(state, std::memory_order_seq_cst); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

    int64_t m_PerformStartNanoseconds = 0;
    int64_t m_TimeSlicedNanoseconds = 0;
    int64_t m_PerformNanoseconds = 0;

protected:
    std::atomic<float> m_Progress{0.0f};

private:
    std::atomic<int32_t> m_State{kPreloadQueued};
    std::atomic<int32_t> m_Priority{0};
};

// A single-producer single-consumer queue of fixed-size records in a linked list of chunks. The
// writer (loading thread) appends into the tail chunk and adds a chunk of twice the size when it
// is full; the reader (main thread) consumes from the head and frees a chunk it has read through
// once a newer one exists. No lock: the counters are published with release and read with acquire.
class ChunkedRecordQueue
{
public:
    ChunkedRecordQueue(size_t recordSize, size_t firstChunkBytes);
    ~ChunkedRecordQueue();
    ChunkedRecordQueue(const ChunkedRecordQueue&) = delete;
    ChunkedRecordQueue& operator=(const ChunkedRecordQueue&) = delete;

    void Push(const void* record);
    // The next record, or null when none is published; Consume moves past it.
    const void* Peek();
    void Consume();
    bool IsEmpty();
    void FreeAll();

private:
    struct Chunk
    {
        uint8_t* data;
        size_t capacity;  // records
        std::atomic<size_t> written;
        size_t read;
        std::atomic<Chunk*> next;
    };
    Chunk* NewChunk(size_t capacity);
    size_t m_RecordSize;
    size_t m_FirstCapacity;
    Chunk* m_Head = nullptr;  // reader side
    Chunk* m_Tail = nullptr;  // writer side
};

// Loads a list of objects through the persistent manager on the loading thread; the objects that
// need main-thread work (animation clips, textures, meshes) are integrated time-sliced.
class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation(const int32_t* instanceIDs, size_t count, MemoryLabel label = MemLabel::Manager);
    ~LoadOperation() override;

    void Perform() override;
    bool IntegrateTimeSliced(int32_t milliseconds) override;
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_Name; }

    void SetUnordered(bool unordered) { m_Unordered = unordered; }
    void SetName(const char* name) { m_Name = name; }

    struct UploadRecord
    {
        void* upload;
        uint32_t fence;
        int32_t instanceID;
    };
    static_assert(sizeof(UploadRecord) == 16 || sizeof(UploadRecord) == 24);

protected:
    // For operations that learn what to load only on the loading thread.
    void SetInstanceIDs(const int32_t* instanceIDs, size_t count) { m_InstanceIDs.assign(instanceIDs, instanceIDs + count); }
    // The progress Perform ends with (a scene load stops short of 1 until it is activated).
    float m_PerformedProgress = 1.0f;

private:
    static void OnObjectLoaded(Object* object, void* userData);

    dynamic_array<int32_t> m_InstanceIDs;
    bool m_Unordered = true;
    ChunkedRecordQueue m_ObjectQueue;
    ChunkedRecordQueue m_UploadQueue;
    core::string m_Name;
};

class PreloadManager
{
public:
    enum StepFlags : uint32_t
    {
        kStepStopping = 1,
        kStepBlockingWait = 2,
    };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes one reference on the operation and queues it.
    void AddToQueue(PreloadManagerOperation* operation);
    // The per-frame main-thread step (player-loop slot 19).
    void UpdatePreloading();
    // One integration step; true when it completed an operation.
    bool UpdatePreloadingSingleStep(uint32_t flags, int32_t milliseconds);
    // Blocks the main thread until no operation is queued or being loaded.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    // Waits until the loading thread performs nothing and will take nothing more by itself: no
    // operation is being performed and none is queued, or the thread is held until the main thread
    // integrates what it performed, or it has not started (a frame step starts it). False when the
    // deadline (steady-clock nanoseconds) came first; the operation being performed then is not
    // waited for again (true at once while it still is). Main thread.
    bool WaitUntilLoadingThreadIdle(uint64_t deadlineNanoseconds);
    // The first operation the thread took when its scene activation is held back, else null:
    // frame steps complete nothing behind it until its activation is allowed. Main thread.
    PreloadManagerOperation* GetOperationHoldingActivation();
    // Stops the thread: integrates what it took, joins it, cancels what is still pending.
    void Stop();

    // The loading thread's priority (0..4); selects the per-frame budget.
    void SetThreadPriority(int32_t priority);
    int32_t GetThreadPriority() const { return m_ThreadPriority.load(std::memory_order_acquire); }
    // The per-frame integration budget of a loading-thread priority, in milliseconds.
    static int32_t GetBudgetMilliseconds(int32_t priority);
    // Scripted runs time loads by the frames, not by the machine's speed: an operation queued on
    // the main thread is performed before AddToQueue returns (the loading thread started if need
    // be), and each frame step performs and integrates whole, without a budget, everything queued
    // by then (an operation held for its scene activation stops it there). So a script reads the
    // same progress in the same frame on a loaded machine as on an idle one. Each wait for the
    // thread lasts kScriptedPerformSeconds at most (a warning says so): long enough that only a
    // hang reaches it, as the scripted frames' settle deadline. Off by default.
    static void SetScriptedTiming(bool scripted);
    static bool IsScriptedTiming();
    static constexpr int32_t kScriptedPerformSeconds = 30;
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

private:
    static void* LoadingThreadEntry(void* userData);
    void RunOneOperation();
    void StartThreadIfNeeded(uint32_t flags);
    // True while the next step can only follow the loading thread's next performed operation.
    bool IsWaitingForLoadingThread();

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    // Raised once for every operation the loading thread has performed.
    Semaphore m_PerformedSemaphore;
    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_Pending;
    dynamic_array<PreloadManagerOperation*> m_Integrating;
    const char* m_Domain = nullptr;
    // The loading thread's state for WaitUntilLoadingThreadIdle, under m_IdleMutex.
    std::mutex m_IdleMutex;
    std::condition_variable m_IdleChanged;
    bool m_Performing = false;
    bool m_HeldForIntegration = false;
    uint64_t m_PerformCount = 0;  // operations taken by the thread
    uint64_t m_GaveUpOnPerform = 0;  // the count when a wait expired on that operation (0: none)
    std::atomic<int32_t> m_ThreadPriority{kBelowNormalPriority};
};

// The process's manager, created on first use.
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerIfExists();
// At shutdown: stops the loading thread (nothing when there is no manager).
void StopPreloadManager();
// Stops it and frees it.
void ReleasePreloadManager();
