#pragma once
// The engine's worker threads for the GI kit ("EnlightenWorker"), and how many of them realtime GI
// gets.
//
//     HLRTThreadGroup* group = HLRTThreadGroup::Create(GetGIWorkerThreadCount(GetProcessorCount(), usage));
//     // the kit's update thread: group->Start(); ... group->Execute(tasks, "phase"); ... group->Stop();
//     group->Release();
//
// Execute hands task i to thread i (before signalling its start semaphore) and reads nothing of
// it until that thread's done semaphore is signalled; the quit flag is set with a barrier before
// the start semaphore wakes the thread. Start, Execute and Stop are called by one thread at a time
// (the kit's update thread).
#include <cstdint>

#include "Kits/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Core/Containers/DynamicArray.h"

class Thread;

// Workers for a processor count and a CPU usage in percent: truncate(count x clamp(usage / 100,
// 0, 1)), at most the count, and 1 when that is below 2.
int32_t GetGIWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent);

class HLRTThreadGroup final : public Enlighten::IThreadGroup
{
public:
    static HLRTThreadGroup* Create(int32_t threadCount);
    void Release() override;
    ~HLRTThreadGroup() override;
    void Start() override;
    void Stop() override;
    int32_t GetNumThreads() const override { return m_ThreadCount; }
    void Execute(Enlighten::WorkerTask* tasks, const char* phase) override;

    struct WorkerThreadData;

private:
    explicit HLRTThreadGroup(int32_t threadCount);
    int32_t m_ThreadCount;
    dynamic_array<Thread*> m_Threads;
    dynamic_array<WorkerThreadData*> m_Workers;
};
