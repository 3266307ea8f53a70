#include "Runtime/Networking/CloudWebService/EventGroupQueue.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"

namespace VexraEngine
{
namespace CloudWebService
{
struct EventGroupQueue::AddJob
{
    EventGroupQueue* queue;
    QueuedEvent event;
};

namespace
{
bool IsActive(int32_t state) { return state == EventGroupQueue::kRunning || state == EventGroupQueue::kPaused; }
}  // namespace

EventGroupQueue::EventGroupQueue() = default;
EventGroupQueue::~EventGroupQueue() = default;

bool EventGroupQueue::Initialize(const core::string& archiveFolder, ICloudJobScheduler* scheduler)
{
    if (GetState() != kNotInitialized)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_Scheduler = scheduler;
    for (Slot& slot : m_Slots)
    {
        ResetSlot(slot);
        slot.group.archiveFolder = archiveFolder;
    }
    m_Current.store(kNoSlot);
    m_State.store(kStopped, std::memory_order_release);
    return true;
}

bool EventGroupQueue::Start(const core::string& sessionHeader, int32_t maxEventsPerGroup, int32_t timeoutSeconds)
{
    const int32_t state = GetState();
    if (state == kNotInitialized)
        return false;
    if (state == kRunning)
        return true;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_SessionHeader = sessionHeader;
    }
    m_MaxEventsPerGroup.store(maxEventsPerGroup);
    m_TimeoutSeconds.store(timeoutSeconds);
    // Resuming from a pause keeps the open group's timer: its time goes on counting.
    if (state != kPaused)
        m_TimerArmed.store(0);
    m_State.store(kRunning, std::memory_order_release);
    return true;
}

bool EventGroupQueue::Pause(bool closeOpenGroup)
{
    if (GetState() != kRunning)
        return false;
    m_State.store(kPaused, std::memory_order_release);
    if (closeOpenGroup)
        m_Scheduler->ScheduleJob(&EventGroupQueue::RunCloseOpenJob, this);
    return true;
}

bool EventGroupQueue::Flush()
{
    if (GetState() == kNotInitialized)
        return false;
    m_Scheduler->ScheduleJob(&EventGroupQueue::RunCloseOpenJob, this);
    return true;
}

bool EventGroupQueue::Stop()
{
    if (!IsActive(GetState()))
        return false;
    m_State.store(kStopped, std::memory_order_release);
    m_TimerArmed.store(0);
    // With no grouping job left, nothing else touches the groups: close the open one here.
    if (m_Pending.load() == 0)
        CloseOpenGroup();
    return true;
}

bool EventGroupQueue::Shutdown()
{
    m_State.store(kNotInitialized, std::memory_order_release);
    return true;
}

bool EventGroupQueue::AddEvent(const QueuedEvent& event)
{
    if (!IsActive(GetState()))
        return false;
    m_Pending.fetch_add(1);
    AddJob* job = VEXRA_NEW(AddJob, MemLabel::CloudService){this, event};
    job->event.owner = this;
    if (!m_Scheduler->ScheduleJob(&EventGroupQueue::RunAddJob, job))
    {
        m_Pending.fetch_sub(1);
        VEXRA_DELETE(job, MemLabel::CloudService);
        return false;
    }
    return true;
}

void EventGroupQueue::RunAddJob(void* data)
{
    AddJob* job = static_cast<AddJob*>(data);
    EventGroupQueue* queue = job->queue;
    queue->Group(job->event);
    VEXRA_DELETE(job, MemLabel::CloudService);
    queue->m_Pending.fetch_sub(1);
}

void EventGroupQueue::Group(const QueuedEvent& event)
{
    const core::string tag = MakeGroupTag(event.kind, event.extra);
    for (;;)
    {
        uint32_t current = m_Current.load();
        if (current == kNoSlot)
        {
            Mutex::AutoLock lock(m_Mutex);
            for (uint32_t i = 0; i < kSlotCount; ++i)
            {
                if (m_Slots[i].inUse)
                    continue;
                Slot& slot = m_Slots[i];
                slot.inUse = true;
                slot.group.header = m_SessionHeader;
                slot.group.headerDirty = true;
                current = i;
                m_Current.store(i);
                break;
            }
            if (current == kNoSlot)
            {
                m_Dropped.fetch_add(1, std::memory_order_relaxed);
                return;
            }
        }
        Slot& slot = m_Slots[current];
        EventGroup& group = slot.group;
        if (!tag.empty() || !group.tag.empty())
        {
            if (group.events.empty())
            {
                group.tag = tag;
                group.headerDirty = true;
            }
            else if (event.kind == QueuedEvent::kRawPost || tag != group.tag)
            {
                m_TimerArmed.store(0);
                CloseGroup(static_cast<int32_t>(current));
                continue;
            }
        }
        StoredEvent& stored = group.events.emplace_back();
        stored.text = event.text;
        stored.flags = event.flags;
        if (group.id == 0)
            group.id = MakeEventGroupId(GetEventTimestampNow() / 1000u);
        group.dirty = true;

        const bool full = static_cast<int32_t>(group.events.size()) >= m_MaxEventsPerGroup.load();
        const int32_t state = GetState();
        bool close = false;
        if (IsActive(state))
        {
            close = (event.flags & kEventFlagUrgent) != 0 || full;
            if (!close && (event.flags & kEventFlagPersist) != 0 && SaveEventGroup(group) && group.events.size() == 1 && m_Listener)
                m_Listener->OnGroupStarted(group.folderName);
            if (!close && !slot.timerStarted)
            {
                m_TimerKey.store((group.id << 8) | current);
                slot.timerStarted = true;
                slot.timerExpired = false;
                m_TimerArmed.store(1);
            }
        }
        else
        {
            close = full || m_Pending.load() == 1;
        }
        if (close)
        {
            m_TimerArmed.store(0);
            CloseGroup(static_cast<int32_t>(current));
        }
        return;
    }
}

void EventGroupQueue::CloseGroup(int32_t index)
{
    VEXRA_ASSERT(index >= 0 && index < kSlotCount);
    Slot& slot = m_Slots[index];
    uint32_t expected = static_cast<uint32_t>(index);
    m_Current.compare_exchange_strong(expected, kNoSlot);
    slot.timerStarted = slot.timerExpired = false;
    if (!slot.inUse)
        return;
    if (slot.group.dirty)
        SaveEventGroup(slot.group);
    if (m_Listener != nullptr && IsActive(GetState()))
        slot.keep = m_Listener->OnGroupReady(slot.group, index);
    if (!slot.keep)
        ResetSlot(slot);
}

void EventGroupQueue::CloseOpenGroup()
{
    const uint32_t current = m_Current.load();
    if (current == kNoSlot)
        return;
    m_TimerArmed.store(0);
    CloseGroup(static_cast<int32_t>(current));
}

void EventGroupQueue::ReleaseGroup(int32_t index)
{
    VEXRA_ASSERT(index >= 0 && index < kSlotCount);
    Mutex::AutoLock lock(m_Mutex);
    ResetSlot(m_Slots[index]);
}

void EventGroupQueue::ResetSlot(Slot& slot)
{
    slot.group.Reset();
    slot.inUse = false;
    slot.keep = false;
    slot.timerStarted = slot.timerExpired = false;
}

void EventGroupQueue::RunCloseOpenJob(void* self) { static_cast<EventGroupQueue*>(self)->CloseOpenGroup(); }

void EventGroupQueue::RunTimeoutJob(void* self)
{
    EventGroupQueue* queue = static_cast<EventGroupQueue*>(self);
    const int32_t index = queue->m_TimedOutSlot.exchange(-1);
    if (index < 0 || index >= kSlotCount || !IsActive(queue->GetState()))
        return;
    Slot& slot = queue->m_Slots[index];
    // A group closed meanwhile has its timer flags cleared and is left alone.
    if (slot.timerStarted && queue->m_Current.load() == static_cast<uint32_t>(index))
        queue->CloseGroup(index);
}

void EventGroupQueue::UpdateTimer(uint64_t nowSeconds)
{
    if (GetState() != kRunning || m_TimerArmed.load() == 0)
        return;
    const uint64_t key = m_TimerKey.load();
    if (key != m_SeenKey)
    {
        m_SeenKey = key;
        m_SeenStart = nowSeconds;
    }
    if (nowSeconds - m_SeenStart < static_cast<uint64_t>(m_TimeoutSeconds.load()))
        return;
    int32_t armed = 1;
    if (!m_TimerArmed.compare_exchange_strong(armed, 0))
        return;
    m_TimedOutSlot.store(static_cast<int32_t>(key & 0xff));
    m_Scheduler->ScheduleJob(&EventGroupQueue::RunTimeoutJob, this);
}
}  // namespace CloudWebService
}  // namespace VexraEngine
