#pragma once
// One worker thread ("Worker Thread") per online service on which its event grouping, file reads
// and upload continuation run: jobs run one at a time, in the order they were scheduled.
#include <cstdint>
#include <deque>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

namespace VexraEngine
{
namespace CloudWebService
{
class ICloudJobScheduler
{
public:
    using JobFunction = void (*)(void* userData);
    virtual bool Initialize() = 0;
    virtual bool Shutdown() = 0;
    virtual bool ScheduleJob(JobFunction function, void* userData) = 0;
    virtual ~ICloudJobScheduler() = default;
};

class CloudJobScheduler : public ICloudJobScheduler
{
public:
    CloudJobScheduler() = default;
    ~CloudJobScheduler() override { Shutdown(); }

    // False when already started.
    bool Initialize() override;
    // False when not started. Runs the jobs still queued, then ends and joins the worker.
    bool Shutdown() override;
    // Any thread, the worker's own jobs included. Refused (false) when not started or shutting
    // down.
    bool ScheduleJob(JobFunction function, void* userData) override;

private:
    struct Job
    {
        JobFunction function;
        void* userData;
    };
    static void* WorkerEntry(void* self);
    void WorkerLoop();

    Thread m_Thread;
    Mutex m_Mutex;
    Semaphore m_Wake;
    std::deque<Job> m_Jobs;  // under m_Mutex
    bool m_Quit = false;     // under m_Mutex
    bool m_Started = false;  // under m_Mutex
};
}  // namespace CloudWebService
}  // namespace VexraEngine
