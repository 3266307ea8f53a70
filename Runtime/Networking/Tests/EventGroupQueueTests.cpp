// The worker thread and the grouping of queued events: closing by size, urgency, tag and time-out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebService/EventGroupQueue.h"

using namespace VexraEngine::CloudWebService;

namespace
{
// The scheduler runs its jobs in order, so once this job signals, everything queued before it has
// finished and its results can be read without a lock. The scheduler has to be running: if the job
// were refused, the wait would never end.
void Drain(CloudJobScheduler& scheduler)
{
    Semaphore done;
    scheduler.ScheduleJob([](void* s) { static_cast<Semaphore*>(s)->Signal(); }, &done);
    done.WaitForSignal();
}

// Copies taken inside OnGroupReady, so the tests never read a group that still belongs to the
// queue.
struct ReadyGroup
{
    size_t events;
    std::string tag;
    std::string firstText;
};

class RecordingListener : public IDataProducerListener
{
public:
    void OnGroupStarted(const core::string& folder) override { started.push_back(std::string(folder.c_str())); }
    // The result tells the queue whether the listener holds on to the group. With false its slot
    // is free for reuse; with true it stays taken until ReleaseGroup.
    bool OnGroupReady(EventGroup& group, int32_t) override
    {
        ready.push_back({group.events.size(), std::string(group.tag.c_str()),
                         group.events.empty() ? std::string() : std::string(group.events[0].text.c_str())});
        return keep;
    }
    std::vector<std::string> started;
    std::vector<ReadyGroup> ready;  // worker thread only; read after Drain
    bool keep = false;
};

class EventGroupQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        m_Root = std::filesystem::path(testing::TempDir()) / ("vexra-groups-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        ASSERT_TRUE(m_Scheduler.Initialize());
        ASSERT_TRUE(m_Queue.Initialize(core::string(m_Root.string().c_str()), &m_Scheduler));
        // The listener is set before Start, so no group can open or close without being recorded.
        m_Queue.SetListener(&m_Listener);
        // The event count and the open time are both limited to 300, and the size and time-out
        // tests below count on these values.
        ASSERT_TRUE(m_Queue.Start(core::string("{\"appid\":\"app\"}"), 300, 300));
    }
    void TearDown() override
    {
        // The order matters. Shutting down the scheduler finishes the jobs still waiting, so the
        // queue is taken down only when the worker can no longer use it, and the folder goes last
        // so that no late save writes into it.
        m_Queue.Stop();
        m_Scheduler.Shutdown();
        m_Queue.Shutdown();
        std::filesystem::remove_all(m_Root);
    }
    // Success here only means that the event was taken over for the worker. The event can still be
    // dropped there, as the test with four used slots shows.
    void Add(const char* text, uint32_t flags = 0, int32_t kind = QueuedEvent::kOrdinary)
    {
        QueuedEvent event;
        event.text = text;
        event.flags = flags;
        event.kind = kind;
        ASSERT_TRUE(m_Queue.AddEvent(event));
    }

    std::filesystem::path m_Root;
    CloudJobScheduler m_Scheduler;
    // Declared after the scheduler it points to, so it is destroyed before it.
    EventGroupQueue m_Queue;
    RecordingListener m_Listener;
};
}  // namespace

TEST(CloudJobScheduler, RunsJobsInOrderAndFinishesThemBeforeShutdownReturns)
{
    CloudJobScheduler scheduler;
    EXPECT_FALSE(scheduler.Shutdown());
    ASSERT_TRUE(scheduler.Initialize());
    EXPECT_FALSE(scheduler.Initialize());
    struct Log
    {
        std::vector<int> order;
        int next = 0;
    } log;
    // The list is filled completely before any address is handed out, because a growing vector
    // would move its elements and leave earlier jobs with dangling pointers.
    std::vector<std::pair<Log*, int>> jobs;
    for (int i = 0; i < 200; ++i)
        jobs.push_back({&log, i});
    for (auto& job : jobs)
        ASSERT_TRUE(scheduler.ScheduleJob(
            [](void* data) {
                auto* job = static_cast<std::pair<Log*, int>*>(data);
                // No lock is needed: one job runs at a time, and the test reads the list only
                // after Shutdown has returned.
                job->first->order.push_back(job->second);
            },
            &job));
    ASSERT_TRUE(scheduler.Shutdown());
    ASSERT_EQ(log.order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(log.order[i], i);
    EXPECT_FALSE(scheduler.ScheduleJob([](void*) {}, nullptr));
    EXPECT_TRUE(scheduler.Initialize());  // can start again
}

TEST_F(EventGroupQueueTest, The300thEventAndAnUrgentEventCloseTheGroup)
{
    // Stops one event short of the limit. The drain makes sure that all 299 have been handled
    // before the test checks that nothing closed.
    for (int i = 0; i < 299; ++i)
        Add("{\"n\":1}");
    Drain(m_Scheduler);
    EXPECT_TRUE(m_Listener.ready.empty());
    Add("{\"n\":300}");
    Drain(m_Scheduler);
    ASSERT_EQ(m_Listener.ready.size(), 1u);
    EXPECT_EQ(m_Listener.ready[0].events, 300u);

    Add("{\"a\":1}");
    // The urgent event joins the open group before closing it, so both events go out together.
    Add("{\"urgent\":1}", kEventFlagUrgent);
    Drain(m_Scheduler);
    ASSERT_EQ(m_Listener.ready.size(), 2u);
    EXPECT_EQ(m_Listener.ready[1].events, 2u);
    // Both closed groups were saved before they were offered.
    size_t folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Root))
        folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, 2u);
}

TEST_F(EventGroupQueueTest, TagsNeverShareAGroupAndAPersistedFirstEventStartsIt)
{
    Add("{\"v1\":1}", kEventFlagPersist, QueuedEvent::kOtherVersionRecord);
    Add("{\"v1\":2}", 0, QueuedEvent::kOtherVersionRecord);
    // An ordinary event has an empty tag and cannot join the open group with tag "2", so it closes
    // that group. The flush then closes the second one.
    Add("{\"v0\":1}");

    ASSERT_TRUE(m_Queue.Flush());
    Drain(m_Scheduler);
    ASSERT_EQ(m_Listener.ready.size(), 2u);
    EXPECT_EQ(m_Listener.ready[0].tag, "2");
    EXPECT_EQ(m_Listener.ready[0].events, 2u);
    EXPECT_EQ(m_Listener.ready[1].tag, "");
    EXPECT_EQ(m_Listener.ready[1].firstText, "{\"v0\":1}");
    // Two groups were opened but only one start was reported: the second group began with an event
    // that was not marked to persist.
    ASSERT_EQ(m_Listener.started.size(), 1u);
}

TEST_F(EventGroupQueueTest, OpenGroupTimesOutCountingPausedFrames)
{
    Add("{\"a\":1}");
    // The group has to be open on the worker before the timer runs, or the first update would have
    // nothing to time.
    Drain(m_Scheduler);
    m_Queue.UpdateTimer(1000);  // first frame that sees it
    // 299 after the first frame, one short of the limit of 300. At 1300 the limit is reached, but
    // the queue is paused, so only the update at 1301 closes the group.
    m_Queue.UpdateTimer(1299);
    ASSERT_TRUE(m_Queue.Pause(false));
    m_Queue.UpdateTimer(1300);  // paused: not checked
    Drain(m_Scheduler);
    EXPECT_TRUE(m_Listener.ready.empty());
    ASSERT_TRUE(m_Queue.Start(core::string("{\"appid\":\"app\"}"), 300, 300));
    m_Queue.UpdateTimer(1301);  // the paused time counted
    Drain(m_Scheduler);
    ASSERT_EQ(m_Listener.ready.size(), 1u);
    EXPECT_EQ(m_Listener.ready[0].events, 1u);
}

TEST_F(EventGroupQueueTest, AllFourSlotsInUseDropsTheNewEvent)
{
    m_Listener.keep = true;  // the dispatcher holds every closed group
    // Each urgent event closes a group of its own, so four of them take all four slots and the
    // next event finds none.
    for (int i = 0; i < 4; ++i)
        Add("{\"u\":1}", kEventFlagUrgent);
    Add("{\"late\":1}");
    Drain(m_Scheduler);
    EXPECT_EQ(m_Listener.ready.size(), 4u);
    EXPECT_EQ(m_Queue.GetDroppedEvents(), 1u);
    Semaphore done;
    struct Release
    {
        EventGroupQueue* queue;
        Semaphore* done;
    } release{&m_Queue, &done};
    // The release runs as a job because the worker is the thread that handles the groups. The data
    // lives on this stack, so the test waits for the signal before it goes on.
    m_Scheduler.ScheduleJob(
        [](void* data) {
            auto* r = static_cast<Release*>(data);
            r->queue->ReleaseGroup(0);
            r->done->Signal();
        },
        &release);
    done.WaitForSignal();
    // The worker has no jobs at this point, so changing the flag from the test thread cannot race
    // with OnGroupReady.
    m_Listener.keep = false;
    Add("{\"again\":1}", kEventFlagUrgent);
    Drain(m_Scheduler);
    EXPECT_EQ(m_Listener.ready.size(), 5u);
    // The count stays at 1: the freed slot serves the new event, while the dropped one is not
    // brought back.
    EXPECT_EQ(m_Queue.GetDroppedEvents(), 1u);
}
