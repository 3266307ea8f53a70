/*
 * Runs a thread that waits out an interval and calls its installed source, and a motion manager
 * whose source takes one queued sample at a time to the handler. Starting updates installs
 * DeliverOne as the source; stopping clears the source first and the handler after. The queue's
 * mutex guards the source and is released during a call, while the manager's guards the handler
 * and pending samples and is held during one.
 */
#include "Kits/UIKit/Motion.h"

#include <chrono>
#include <utility>

namespace uikit
{
// m_Thread is declared last, so the members Run uses are already built when the thread starts.
OperationQueue::OperationQueue() : m_Thread([this] { Run(); }) {}

OperationQueue::~OperationQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();
}

void OperationQueue::SetSource(Source source, double interval)
{
    {
        // A delivery under way finishes first: after this the old source is never called again.
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The queue's own thread is let through, since waiting there for its own call to end would
        // never finish.
        m_Idle.wait(lock, [this] { return !m_Running || std::this_thread::get_id() == m_Thread.get_id(); });
        m_Source = std::move(source);
        m_Interval = interval > 0 ? interval : 0.01;
    }
    m_Wake.notify_all();
}

void OperationQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    while (!m_Stop)
    {
        const auto wait = std::chrono::duration<double>(m_Interval);
        // SetSource's notify also ends this wait, so a new source can run before a full interval
        // has passed.
        m_Wake.wait_for(lock, wait);
        if (m_Stop)
            break;
        if (m_Source)
        {
            // A copy is run, unlocked, so the source may itself call SetSource and replace
            // m_Source.
            Source source = m_Source;
            m_Running = true;
            lock.unlock();
            source();
            lock.lock();
            m_Running = false;
            m_Idle.notify_all();
        }
    }
}

namespace
{
SensorHardware g_SensorHardware;
}  // namespace

void SetSensorHardware(const SensorHardware& hardware) { g_SensorHardware = hardware; }
const SensorHardware& GetSensorHardware() { return g_SensorHardware; }

MotionManager::~MotionManager()
{
    StopAccelerometerUpdates();
}

void MotionManager::StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler)
{
    StopAccelerometerUpdates();
    if (!queue)
        return;
    ++m_Starts;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Handler = std::move(handler);
    }
    m_Queue = queue;
    m_Queue->SetSource([this] { DeliverOne(); }, m_Interval);
}

void MotionManager::SetAccelerometerUpdateInterval(double seconds)
{
    m_Interval = seconds > 0 ? seconds : 0.01;
    if (m_Queue)
        m_Queue->SetSource([this] { DeliverOne(); }, m_Interval);
}

void MotionManager::StopAccelerometerUpdates()
{
    if (!m_Queue)
        return;
    // After this returns the queue no longer calls into the manager.
    m_Queue->SetSource(nullptr, m_Interval);
    // Locked only after SetSource returns: it waits for a running DeliverOne, which needs this
    // mutex to finish.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Handler = nullptr;
    m_Queue = nullptr;
}

void MotionManager::PushAccelerometerSample(const AccelerometerSample& sample)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Pending.push_back(sample);
}

void MotionManager::DeliverPending()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    while (!m_Pending.empty() && m_Handler)
    {
        const AccelerometerSample sample = m_Pending.front();
        m_Pending.pop_front();
        m_Handler(sample);
    }
}

void MotionManager::DeliverOne()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Samples pushed before a start stay in m_Pending until there is a handler to take them.
    if (m_Pending.empty() || !m_Handler)
        return;
    const AccelerometerSample sample = m_Pending.front();
    m_Pending.pop_front();
    m_Handler(sample);
}
}  // namespace uikit
