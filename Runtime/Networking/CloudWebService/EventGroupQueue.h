#pragma once
// Gathers queued usage events into event groups (at most four in memory) on the service's worker
// thread, and closes a group by size, at an urgent event, when its tag changes, or when it has
// been open for the time-out. A closed group is saved to its archive folder and offered to the
// listener (the dispatcher).
//
// Main thread: AddEvent (which only schedules the grouping job), the state changes and
// UpdateTimer. Worker thread: everything else.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/CloudWebService/EventArchive.h"

namespace VexraEngine
{
namespace CloudWebService
{
class ICloudJobScheduler;

class IDataProducerListener
{
public:
    // A group's folder was created by an urgent save: it is the group being filled.
    virtual void OnGroupStarted(const core::string& folderName) = 0;
    // A closed group; true when the listener keeps it (it hands the slot back with ReleaseGroup).
    virtual bool OnGroupReady(EventGroup& group, int32_t slot) = 0;
    virtual ~IDataProducerListener() = default;
};

class EventGroupQueue
{
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr uint32_t kNoSlot = 4;
    enum State : int32_t { kNotInitialized = 0, kRunning = 1, kPaused = 2, kStopped = 3 };

    EventGroupQueue();
    ~EventGroupQueue();

    bool Initialize(const core::string& archiveFolder, ICloudJobScheduler* scheduler);
    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    bool Start(const core::string& sessionHeader, int32_t maxEventsPerGroup, int32_t timeoutSeconds);
    bool Pause(bool closeOpenGroup);
    bool Flush();
    bool Stop();
    bool Shutdown();

    // Main thread: takes a copy of the event and schedules its grouping. False unless running or
    // paused.
    bool AddEvent(const QueuedEvent& event);
    // Main thread, once a frame: closes the open group once it has been open timeoutSeconds,
    // counted from the first frame that saw it (nowSeconds: seconds since start-up).
    void UpdateTimer(uint64_t nowSeconds);
    // Worker thread: the listener is done with a kept group.
    void ReleaseGroup(int32_t slot);

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    // Events dropped because every slot was in use.
    uint32_t GetDroppedEvents() const { return m_Dropped.load(std::memory_order_relaxed); }

private:
    struct Slot
    {
        EventGroup group;
        bool inUse = false;
        bool keep = false;
        bool timerStarted = false;
        bool timerExpired = false;
    };
    struct AddJob;

    static void RunAddJob(void* job);
    static void RunCloseOpenJob(void* self);
    static void RunTimeoutJob(void* self);
    void Group(const QueuedEvent& event);
    void CloseGroup(int32_t slot);
    void CloseOpenGroup();
    void ResetSlot(Slot& slot);

    std::atomic<int32_t> m_State{kNotInitialized};
    std::atomic<int32_t> m_MaxEventsPerGroup{300};
    std::atomic<int32_t> m_TimeoutSeconds{300};
    core::string m_SessionHeader{MemLabel::CloudService};  // under m_Mutex
    core::string m_ArchiveFolder{MemLabel::CloudService};
    Mutex m_Mutex;
    ICloudJobScheduler* m_Scheduler = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    Slot m_Slots[kSlotCount];
    std::atomic<uint32_t> m_Current{kNoSlot};
    std::atomic<int32_t> m_Pending{0};
    std::atomic<int32_t> m_TimerArmed{0};
    std::atomic<uint64_t> m_TimerKey{0};  // slot index in the low 8 bits, the group id above
    uint64_t m_SeenKey = 0;               // main thread
    uint64_t m_SeenStart = 0;             // main thread
    std::atomic<int32_t> m_TimedOutSlot{-1};
    std::atomic<uint32_t> m_Dropped{0};
};
}  // namespace CloudWebService
}  // namespace VexraEngine
