#pragma once
// The motion manager and the operation queue its samples are delivered on: the queue is a real
// background thread; accelerometer samples handed to the manager (by the scenario, or a test) are
// delivered to the handler on that thread, one per update interval, in order.
//
//     uikit::OperationQueue queue;
//     uikit::MotionManager motion;
//     motion.StartAccelerometerUpdates(&queue, [](const uikit::AccelerometerSample& s) { ... });
//     motion.SetAccelerometerUpdateInterval(1.0 / 60);
//     motion.PushAccelerometerSample({1, 0, 0, 3.5});
//
// PushAccelerometerSample from any thread; the rest from the main thread. A scripted run hands its
// samples over at once (DeliverPending), so they reach the handler at their tick, not whenever the
// queue's thread next runs. The gyroscope is never available here.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace uikit
{
struct AccelerometerSample
{
    double x, y, z;
    double timestamp;  // seconds since boot
};

// A location fix and a compass reading as the location manager reports them (times in seconds
// since 1970).
struct LocationSample
{
    double timestamp;
    double latitude, longitude;                               // degrees
    double altitude, horizontalAccuracy, verticalAccuracy;   // metres
};

struct HeadingSample
{
    double magneticHeading, trueHeading;  // degrees
    double x, y, z;                       // raw field, microtesla
    double timestamp;
};

// Which sensors the device has (a scenario's or a test's choice; at start a compass and no
// gyroscope). Main thread.
struct SensorHardware
{
    bool gyroscope = false;
    bool compass = true;
};
void SetSensorHardware(const SensorHardware& hardware);
const SensorHardware& GetSensorHardware();

// The location manager: location and compass updates started and stopped (the application
// hands the scenario's reports to its delegate only while the matching updates run; a failure
// while either runs). Main thread.
class LocationManager
{
public:
    void StartUpdatingLocation(double desiredAccuracy, double distanceFilter)
    {
        m_Location = true;
        m_DesiredAccuracy = desiredAccuracy;
        m_DistanceFilter = distanceFilter;
    }
    void StopUpdatingLocation() { m_Location = false; }
    void StartUpdatingHeading() { m_Heading = true; }
    void StopUpdatingHeading() { m_Heading = false; }
    bool IsUpdatingLocation() const { return m_Location; }
    bool IsUpdatingHeading() const { return m_Heading; }
    double GetDesiredAccuracy() const { return m_DesiredAccuracy; }
    double GetDistanceFilter() const { return m_DistanceFilter; }
    static bool IsHeadingAvailable() { return GetSensorHardware().compass; }

private:
    bool m_Location = false, m_Heading = false;
    double m_DesiredAccuracy = 1000, m_DistanceFilter = 500;
};

class OperationQueue
{
public:
    OperationQueue();
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;
    std::thread::id GetThreadId() const { return m_Thread.get_id(); }

private:
    friend class MotionManager;
    using Source = std::function<void()>;
    // The manager's delivery step, called on the queue's thread every `interval` seconds.
    void SetSource(Source source, double interval);
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Idle;
    bool m_Running = false;
    Source m_Source;
    double m_Interval = 0.01;
    bool m_Stop = false;
    std::thread m_Thread;
};

class MotionManager
{
public:
    using AccelerometerHandler = std::function<void(const AccelerometerSample&)>;
    ~MotionManager();

    bool IsAccelerometerAvailable() const { return true; }
    bool IsGyroAvailable() const { return GetSensorHardware().gyroscope; }
    void StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler);
    void SetAccelerometerUpdateInterval(double seconds);
    double GetAccelerometerUpdateInterval() const { return m_Interval; }
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const { return m_Queue != nullptr; }
    // How many times updates were started (a second start replaces the first).
    int32_t GetAccelerometerStarts() const { return m_Starts; }

    void PushAccelerometerSample(const AccelerometerSample& sample);
    // Every pending sample to the handler now, on the calling thread, in order (nothing while
    // updates are stopped).
    void DeliverPending();

private:
    void DeliverOne();

    OperationQueue* m_Queue = nullptr;
    AccelerometerHandler m_Handler;
    double m_Interval = 0.01;
    int32_t m_Starts = 0;
    std::mutex m_Mutex;
    std::deque<AccelerometerSample> m_Pending;
};
}  // namespace uikit
