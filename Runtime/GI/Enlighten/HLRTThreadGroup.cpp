/*
 * Runs the GI kit's tasks on a fixed set of threads, one task per thread. Start makes a Thread and
 * a WorkerThreadData for each index; Execute stores a task in each record and signals start,
 * WorkerBody steps the task and signals done, and Execute returns once every done has arrived.
 * Start must therefore come before Execute, and Stop belongs between rounds.
 */
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"

#include <algorithm>

#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"

int32_t GetGIWorkerThreadCount(int32_t processorCount, int32_t cpuUsagePercent)
{
    // Usage outside 0 to 100 is clamped: 150 counts as 100 and -10 as 0.
    const float share = std::clamp(static_cast<float>(cpuUsagePercent) / 100.0f, 0.0f, 1.0f);
    // The fraction is cut off: 16 processors at 75 percent give 12, while 3 at 50 percent give 1.5
    // and so 1.
    int32_t count = static_cast<int32_t>(static_cast<float>(processorCount) * share);
    count = std::min(count, processorCount);
    return count < 2 ? 1 : count;
}

struct HLRTThreadGroup::WorkerThreadData
{
    Thread* thread = nullptr;
    Enlighten::WorkerTask* task = nullptr;  // null when idle
    Semaphore start, done;
};

namespace
{
void RunWorkerTask(const Enlighten::WorkerTask& task)
{
    // The optional stop flag is read after a step, so one step is attempted even if the flag is
    // already set.
    while (Enlighten::RunTaskStep(task.worker, task.index))
        if (task.stop && task.stop->load(std::memory_order_acquire))
            break;
}

void* WorkerBody(void* userData)
{
    auto* record = static_cast<HLRTThreadGroup::WorkerThreadData*>(userData);
    Thread* thread = record->thread;
    PrintConsole("  Thread -> id: %llx -> priority: %d \n",
                 static_cast<unsigned long long>(Thread::CurrentThreadID()), thread->GetPriority());
    while (!thread->IsQuitSignaled())
    {
        record->start.WaitForSignal();
        // Stop wakes the worker through the same semaphore with no task; leaving here skips the
        // done signal, which nobody awaits then.
        if (thread->IsQuitSignaled())
            break;
        if (record->task)
            RunWorkerTask(*record->task);
        // Cleared before done is signalled: afterwards Execute may already be storing the next
        // round's task, which a late clear would wipe out.
        record->task = nullptr;
        record->done.Signal();
    }
    return nullptr;
}
}  // namespace

HLRTThreadGroup* HLRTThreadGroup::Create(int32_t threadCount) { return new HLRTThreadGroup(threadCount); }

HLRTThreadGroup::HLRTThreadGroup(int32_t threadCount)
    : m_ThreadCount(std::max(threadCount, 1)), m_Threads(MemLabel::GI), m_Workers(MemLabel::GI)
{
}

// The group deletes itself, so it must come from Create and not be used afterwards.
void HLRTThreadGroup::Release() { delete this; }

HLRTThreadGroup::~HLRTThreadGroup() { Stop(); }

void HLRTThreadGroup::Start()
{
    // Starting a running group first joins and frees its old threads.
    Stop();
    m_Threads.resize_initialized(m_ThreadCount, nullptr);
    m_Workers.resize_initialized(m_ThreadCount, nullptr);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Threads[i] = new Thread();
        m_Workers[i] = new WorkerThreadData();
    }
    PrintConsole("Setting up %d worker threads for Enlighten.\n", m_ThreadCount);
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        WorkerThreadData& record = *m_Workers[i];
        record.task = nullptr;
        record.thread = m_Threads[i];
        record.start.Reset();
        record.done.Reset();
        m_Threads[i]->SetName("EnlightenWorker");
        // Set before the start: Run reads the priority while the new thread runs.
        m_Threads[i]->SetPriority(kBelowNormalPriority);
        m_Threads[i]->Run(&WorkerBody, &record, 0, -1);
    }
}

void HLRTThreadGroup::Stop()
{
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        if (!m_Threads[i])
            continue;
        m_Threads[i]->SignalQuit();
        m_Workers[i]->start.Signal();
        m_Threads[i]->WaitForExit(false);
    }
    // Records are freed only after every thread has been joined, since a worker uses its record's
    // semaphores until it exits.
    for (size_t i = 0; i < m_Threads.size(); ++i)
    {
        delete m_Threads[i];
        delete m_Workers[i];
        m_Threads[i] = nullptr;
        m_Workers[i] = nullptr;
    }
    // Empty arrays make a repeated Stop harmless, as when the destructor follows an explicit one.
    m_Threads.clear();
    m_Workers.clear();
}

// Blocks until the round is finished. The array must hold at least m_ThreadCount tasks and stay
// alive until the return.
void HLRTThreadGroup::Execute(Enlighten::WorkerTask* tasks, const char* /*phase*/)
{
    VEXRA_ASSERT(m_Workers.size() == static_cast<size_t>(m_ThreadCount));
    for (int32_t i = 0; i < m_ThreadCount; ++i)
    {
        m_Workers[i]->task = &tasks[i];
        m_Workers[i]->start.Signal();
    }
    for (int32_t i = 0; i < m_ThreadCount; ++i)
        m_Workers[i]->done.WaitForSignal();
}
