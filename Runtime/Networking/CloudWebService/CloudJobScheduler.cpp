/*
 * Runs queued callbacks on one worker thread, first in, first out. ScheduleJob pushes under the
 * mutex and then signals; WorkerLoop pops under the same mutex and sleeps on the semaphore when it
 * finds nothing.
 */
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"

namespace VexraEngine
{
namespace CloudWebService
{
namespace
{
constexpr uint32_t kWorkerStackSize = 32768;
}

bool CloudJobScheduler::Initialize()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_Started)
            return false;
        // An earlier Shutdown leaves this set, and a restarted worker would quit at its first
        // empty queue.
        m_Quit = false;
        m_Started = true;
    }
    m_Thread.SetName("Worker Thread");
    m_Thread.Run(&CloudJobScheduler::WorkerEntry, this, kWorkerStackSize);
    m_Thread.SetPriority(kBelowNormalPriority);
    return true;
}

bool CloudJobScheduler::Shutdown()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Started)
            return false;
        m_Quit = true;
    }
    // The worker may be asleep on an empty queue; without this signal the join would not return.
    m_Wake.Signal();
    m_Thread.WaitForExit();
    Mutex::AutoLock lock(m_Mutex);
    m_Started = false;
    return true;
}

bool CloudJobScheduler::ScheduleJob(JobFunction function, void* userData)
{
    {
        Mutex::AutoLock lock(m_Mutex);
        if (!m_Started || m_Quit)
            return false;
        m_Jobs.push_back(Job{function, userData});
    }
    m_Wake.Signal();
    return true;
}

void* CloudJobScheduler::WorkerEntry(void* self)
{
    static_cast<CloudJobScheduler*>(self)->WorkerLoop();
    return nullptr;
}

void CloudJobScheduler::WorkerLoop()
{
    for (;;)
    {
        Job job{};
        bool haveJob = false;
        {
            Mutex::AutoLock lock(m_Mutex);
            if (!m_Jobs.empty())
            {
                job = m_Jobs.front();
                m_Jobs.pop_front();
                haveJob = true;
            }
            else if (m_Quit)
            {
                // Tested only once the queue is empty, so jobs queued before the quit still run.
                return;
            }
        }
        // The lock is released by now, so a job can call ScheduleJob itself.
        if (haveJob)
            job.function(job.userData);
        else
            m_Wake.WaitForSignal();
    }
}
}  // namespace CloudWebService
}  // namespace VexraEngine
