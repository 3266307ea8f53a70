// The usage-event pipeline against a loopback collection service: events queued on the main
// thread, grouped on the worker, uploaded as line batches, retried, dropped and expired.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Networking/CloudWebService/CloudJobScheduler.h"
#include "Runtime/Networking/CloudWebService/DataDispatcher.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

using namespace VexraEngine::CloudWebService;
namespace fs = std::filesystem;

namespace
{
// Handed to the queue at start. The tests expect it back as the first line of each body, wrapped
// as {"common":...}, so any change here flows into those comparisons.
const char* const kHeader = "{\"appid\":\"app\",\"sessionid\":7}";
// Seconds added to the real clock, so a test can age archived groups without sleeping. It is a
// global because the dispatcher takes the clock as a plain function, which can't carry state.
// SetUp puts it back to 0.
std::atomic<uint64_t> s_WallOffset{0};
uint64_t ShiftedWallClock() { return GetEventTimestampNow() / 1000u + s_WallOffset.load(); }

// Answers posts from a script of status codes, one code per request in arrival order, and with 200
// once the script has run out. A test therefore only needs to list codes up to its last failure.
class CollectionService
{
public:
    CollectionService()
    {
        m_Server.server().Post("/v1/events", [this](const httplib::Request& request, httplib::Response& response) {
            // Recorded before the delay and before a status is chosen, so a test can see a request
            // whose answer is still on its way. For the same reason a count of seen requests does
            // not show that the dispatcher has handled the answers; the tests also check IsIdle or
            // GetWait.
            m_Server.Record(request);
            std::this_thread::sleep_for(std::chrono::milliseconds(m_DelayMs.load()));
            int status = 200;
            {
                // The handler runs on a server thread while the test thread may be calling Answer,
                // so both take the lock. It is held just for the pop, not during the delay.
                std::lock_guard<std::mutex> lock(m_Mutex);
                if (!m_Statuses.empty())
                {
                    status = m_Statuses.front();
                    m_Statuses.pop_front();
                }
            }
            response.status = status;
            response.set_content("{}", "application/json");
        });
        m_Server.Start();
    }
    // Replaces whatever is left of the earlier script instead of adding to it; an empty list
    // brings back plain 200 answers.
    void Answer(std::initializer_list<int> statuses)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Statuses.assign(statuses);
    }
    LoopbackServer& Server() { return m_Server; }
    // Each answer comes this long after the request was recorded.
    void Delay(int milliseconds) { m_DelayMs = milliseconds; }

private:
    LoopbackServer m_Server;
    std::atomic<int> m_DelayMs{0};
    std::mutex m_Mutex;
    std::deque<int> m_Statuses;
};

// One service's pipeline over an archive folder, as a run of the process has it.
struct Pipeline
{
    CloudJobScheduler scheduler;
    EventGroupQueue queue;
    WWWRestClient client;
    DataDispatcher dispatcher;

    // The default expiry is 30 days (30 * 86400 s), so nothing expires unless a test passes a
    // smaller value.
    Pipeline(const core::string& archive, const std::string& url, uint32_t expiry = 2592000)
    {
        // The scheduler comes first because the queue and the dispatcher both keep working through
        // the pointer they get here. The listener is connected before either of them starts, so no
        // group can be finished without the dispatcher hearing of it.
        scheduler.Initialize();
        queue.Initialize(archive, &scheduler);
        queue.SetListener(&dispatcher);
        dispatcher.Initialize(archive, &scheduler, &client, &queue);
        dispatcher.SetWallClock(&ShiftedWallClock);
        DispatcherConfig config;
        config.maxEventsPerRequest = 300;
        config.archiveExpirySeconds = expiry;
        // Both addresses lead to the same service, so the tests see a request whichever one the
        // dispatcher picks.
        config.url1 = core::string(url.c_str());
        config.url2 = core::string(url.c_str());
        queue.Start(core::string(kHeader), 300, 300);
        dispatcher.Start(config);
    }
    // The queue, which feeds the dispatcher, stops first. The scheduler is then shut down while
    // the queue and dispatcher are still whole, since its jobs may work on them, and those two are
    // taken down last. Keep this order when adding members.
    ~Pipeline()
    {
        queue.Stop();
        dispatcher.Stop();
        scheduler.Shutdown();
        dispatcher.Shutdown();
        queue.Shutdown();
    }
    // The number is written into the event so that a test can find it again in a request body:
    // Add(7) queues {"type":"analytics.custom.v1","msg":{"n":7}}. Without the urgent flag, tests
    // follow up with Flush or an urgent event to get the group sent.
    void Add(int n, uint32_t flags = 0)
    {
        QueuedEvent event;
        event.text = core::string(("{\"type\":\"analytics.custom.v1\",\"msg\":{\"n\":" + std::to_string(n) + "}}").c_str());
        event.flags = flags;
        event.kind = QueuedEvent::kOtherVersionRecord;
        queue.AddEvent(event);
    }
    // Frames until done() holds (at most about 5 s of real time).
    template <class Done>
    bool Pump(uint64_t& now, Done done)
    {
        // The passed time is never advanced here, so a retry wait can't run out inside one call;
        // the test has to move it between calls. The condition is checked after each update, and
        // false means that the frames ran out.
        for (int i = 0; i < 5000; ++i)
        {
            dispatcher.Update(now);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

// A newline at the end of the body adds no empty last line, since getline yields nothing after it.
// An empty body gives no lines at all.
std::vector<std::string> Lines(const std::string& body)
{
    std::vector<std::string> lines;
    std::istringstream in(body);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DispatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
        // The offset outlives a test, and the expiry test leaves it at 11, so each test has to
        // start by clearing it.
        s_WallOffset = 0;
        // The process id keeps test processes running side by side out of each other's archive.
        // The folder is wiped first in case an earlier process with the same id left something
        // behind.
        m_Root = fs::path(testing::TempDir()) / ("vexra-dispatch-" + std::to_string(getpid())) / "ArchivedEvents";
        fs::remove_all(m_Root.parent_path());
        fs::create_directories(m_Root);
        m_Archive = core::string(m_Root.string().c_str());
    }
    void TearDown() override { fs::remove_all(m_Root.parent_path()); }
    // Counts the direct entries of the archive folder, one for each group still on disk. Zero
    // means that everything was delivered or dropped and then deleted.
    size_t ArchivedGroups() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_Root), fs::directory_iterator())); }

    fs::path m_Root;
    core::string m_Archive;
    // Belongs to the fixture, so it outlives the pipelines made inside a test body and can still
    // answer while one of them shuts down.
    CollectionService m_Service;
};
}  // namespace

TEST_F(DispatcherTest, ThousandEventsArriveOnceAsLineBatchesWithTheSessionHeader)
{
    Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
    for (int n = 0; n < 1000; ++n)
        run.Add(n);
    run.queue.Flush();
    uint64_t now = 0;
    std::set<int> seen;
    size_t duplicates = 0;
    ASSERT_TRUE(run.Pump(now, [&] {
        size_t events = 0;
        // The first line of each body is the common header, so a body of n lines carries n - 1
        // events.
        for (const SeenRequest& request : m_Service.Server().Seen())
            events += Lines(request.body).size() - 1;
        // The event count is reached as soon as the last request is recorded, before its answer.
        // Waiting for idle as well lets the dispatcher handle that answer and delete the group,
        // which the archive check at the end relies on.
        return events >= 1000 && run.dispatcher.IsIdle();
    }));
    for (const SeenRequest& request : m_Service.Server().Seen())
    {
        const std::vector<std::string> lines = Lines(request.body);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], std::string("{\"common\":") + kHeader + "}");
        EXPECT_EQ(request.Header("event_count"), std::to_string(lines.size() - 1));
        EXPECT_EQ(request.Header("Content-Type"), "application/json");
        // The count includes the attempt itself, so a first post says 1 and not 0.
        EXPECT_EQ(request.Header("data_retry_count"), "1");
        EXPECT_EQ(request.Header("data_block_id").size(), 32u);
        for (size_t i = 1; i < lines.size(); ++i)
        {
            EXPECT_TRUE(IsWellFormedJsonText(lines[i].data(), lines[i].size())) << lines[i];
            // Skips the four characters of "n": and lets stoi stop at the closing brace, so
            // {"n":42}} yields 42.
            const int n = std::stoi(lines[i].substr(lines[i].find("\"n\":") + 4));
            // An insert that finds the number already there counts as a duplicate. A set of 1000
            // with no duplicates then proves that each event arrived exactly once.
            duplicates += seen.insert(n).second ? 0 : 1;
        }
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(duplicates, 0u);
    EXPECT_EQ(ArchivedGroups(), 0u);
}

TEST_F(DispatcherTest, ServerErrorsRetryAfterTheWaitsAndClientErrorsDropTheBatch)
{
    m_Service.Answer({500, 500, 500, 200});
    Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
    run.Add(1, kEventFlagUrgent);
    uint64_t now = 100;
    std::vector<uint32_t> waits;
    // Each round takes one failure. From 100 the wait of 2 is checked at 101 and ends at 102, the
    // wait of 30 is checked at 131 and ends at 132, and the wait of 60 is checked at 191 and ends
    // at 192, where the fourth post gets its 200.
    while (waits.size() < 3)
    {
        ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.GetWait() != 0; }));
        waits.push_back(run.dispatcher.GetWait());
        now += waits.back() - 1;
        run.dispatcher.Update(now);  // a second early: still waiting
        ASSERT_NE(run.dispatcher.GetWait(), 0u);
        now += 1;
    }
    EXPECT_EQ(waits, (std::vector<uint32_t>{2, 30, 60}));
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.IsIdle() && m_Service.Server().Seen().size() == 4; }));
    const std::vector<SeenRequest> seen = m_Service.Server().Seen();
    ASSERT_EQ(seen.size(), 4u);
    // A retry repeats the same body under the same block id, and only the retry count moves, from
    // 1 to 4.
    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ(seen[i].body, seen[0].body);
        EXPECT_EQ(seen[i].Header("data_retry_count"), std::to_string(i + 1));
        EXPECT_EQ(seen[i].Header("data_block_id"), seen[0].Header("data_block_id"));
    }
    EXPECT_EQ(ArchivedGroups(), 0u);

    // A rejected batch is not sent again.
    m_Service.Server().ClearSeen();
    m_Service.Answer({400});
    run.Add(2, kEventFlagUrgent);
    ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 1 && run.dispatcher.IsIdle(); }));
    // Fifty steps of 400 s go far beyond the longest wait seen above, 60 s, so a retry left
    // pending by the 400 answer would show up as a second request.
    for (int frame = 0; frame < 50; ++frame)
    {
        now += 400;
        run.dispatcher.Update(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(m_Service.Server().Seen().size(), 1u);
    EXPECT_EQ(run.dispatcher.GetWait(), 0u);
    EXPECT_EQ(ArchivedGroups(), 0u);
}

TEST_F(DispatcherTest, GroupsOfAServiceDownPastTheExpiryAreDroppedAndCounted)
{
    LogCapture log;
    m_Service.Answer({500, 500, 500});
    {
        Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"), 10);
        run.Add(1, kEventFlagUrgent);
        uint64_t now = 0;
        ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.GetWait() != 0; }));
        // Two clocks are in play: the frame time runs the retry wait, and the wall clock decides
        // expiry. An offset of 11 against an expiry of 10 makes the group too old by the time its
        // wait ends.
        s_WallOffset = 11;  // the service stays down past the expiry
        now += run.dispatcher.GetWait();
        // Idle can only come from dropping the group: had it been posted again, the next scripted
        // 500 would have started another wait.
        ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.IsIdle(); }));
        EXPECT_EQ(ArchivedGroups(), 0u);

        // The next upload reports the drop once.
        m_Service.Server().ClearSeen();
        m_Service.Answer({200, 200});
        run.Add(2, kEventFlagUrgent);
        ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 1 && run.dispatcher.IsIdle(); }));
        run.Add(3, kEventFlagUrgent);
        ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 2 && run.dispatcher.IsIdle(); }));
        const std::vector<SeenRequest> seen = m_Service.Server().Seen();
        // The count goes out with the first upload after the drop and is back to 0 for the one
        // after it, so a drop is not reported twice.
        EXPECT_EQ(seen[0].Header("expired_session_dropped"), "1");
        EXPECT_EQ(seen[1].Header("expired_session_dropped"), "0");
    }
    EXPECT_EQ(ArchivedGroups(), 0u);
}

TEST_F(DispatcherTest, ArchivedGroupsOfAnInterruptedRunAreUploadedOnceByTheNext)
{
    m_Service.Answer({500});
    {
        Pipeline first(m_Archive, m_Service.Server().Url("/v1/events"));
        for (int n = 0; n < 5; ++n)
            first.Add(n);
        // The urgent event closes the group that the five plain ones are waiting in, so all six
        // end up in one folder and one batch.
        first.Add(5, kEventFlagUrgent);
        uint64_t now = 0;
        ASSERT_TRUE(first.Pump(now, [&] { return first.dispatcher.GetWait() != 0; }));
    }  // the process ends while the batch waits for its retry
    EXPECT_EQ(ArchivedGroups(), 1u);
    m_Service.Server().ClearSeen();
    m_Service.Answer({});
    {
        // No event is added to this run, so whatever it posts must come from the archive folder.
        Pipeline second(m_Archive, m_Service.Server().Url("/v1/events"));
        uint64_t now = 0;
        ASSERT_TRUE(second.Pump(now, [&] { return m_Service.Server().Seen().size() == 1 && second.dispatcher.IsIdle(); }));
        // Further frames after the upload, to give a second post of the same group the chance to
        // appear before the count is checked.
        for (int frame = 0; frame < 30; ++frame)
        {
            second.dispatcher.Update(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const std::vector<SeenRequest> seen = m_Service.Server().Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(Lines(seen[0].body).size(), 7u);  // the "common" line and the six events
    EXPECT_EQ(ArchivedGroups(), 0u);
}

TEST_F(DispatcherTest, ResetRetryWaitShortensAPendingWaitToTheFirstOne)
{
    m_Service.Answer({500, 500, 200});
    Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
    run.Add(1, kEventFlagUrgent);
    uint64_t now = 10;
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.GetWait() != 0; }));
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.GetWait() == 2; }));
    // The pending wait drops from 2 to 1, so the retry goes out at 11 instead of 12.
    run.dispatcher.ResetRetryWait();
    EXPECT_EQ(run.dispatcher.GetWait(), 1u);
    now += 1;
    // The second request is recorded before its failure is handled, so the new wait has to be
    // awaited too. Without the reset it would have been 30, the second step of the sequence.
    ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 2 && run.dispatcher.GetWait() != 0; }));
    EXPECT_EQ(run.dispatcher.GetWait(), 2u);  // the index started over: the next failure waits 2 again
    run.dispatcher.ResetRetryWait();
    EXPECT_EQ(run.dispatcher.GetWait(), 1u);
    now += 1;
    ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 3 && run.dispatcher.IsIdle(); }));
    EXPECT_EQ(ArchivedGroups(), 0u);
    run.dispatcher.ResetRetryWait();  // no wait pending: none made
    EXPECT_EQ(run.dispatcher.GetWait(), 0u);
}

TEST_F(DispatcherTest, AGroupOfInvalidRecordsPostsNothingAndIsDeleted)
{
    Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
    // An array instead of an object, an empty text and an object that is cut off: none can stand
    // as an event line.
    for (const char* text : {"[1]", "", "{\"open\":"})
    {
        QueuedEvent event;
        event.text = text;
        event.kind = QueuedEvent::kOtherVersionRecord;
        run.queue.AddEvent(event);
    }
    run.queue.Flush();
    // The marker job is scheduled behind the pipeline's own, so its signal means those are
    // finished; this relies on jobs running in the order they were scheduled. The semaphore lives
    // on the stack, so the wait must come before the test can return.
    Semaphore grouped;  // every grouping, closing and sending job has run
    run.scheduler.ScheduleJob([](void* s) { static_cast<Semaphore*>(s)->Signal(); }, &grouped);
    grouped.WaitForSignal();
    EXPECT_TRUE(run.dispatcher.IsIdle());
    uint64_t now = 0;
    for (int frame = 0; frame < 50; ++frame)
    {
        run.dispatcher.Update(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(m_Service.Server().Seen().empty());
    EXPECT_EQ(ArchivedGroups(), 0u);
}

namespace
{
// Reports failure without touching the folder, so the group really stays on disk after its upload.
bool RefuseToDelete(const core::string&, const core::string&) { return false; }
}  // namespace

TEST_F(DispatcherTest, AGroupWhoseFolderCannotBeDeletedIsReportedOnceAndNeverSentAgain)
{
    // In order, the codes answer the event, the report, the report's retry and the second event.
    m_Service.Answer({200, 500, 200, 200});  // the report's first post fails and is retried
    Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
    run.dispatcher.SetFolderDeleter(&RefuseToDelete);
    run.Add(1, kEventFlagUrgent | kEventFlagPersist);
    uint64_t now = 100;
    // The event itself is answered with 200, so the wait seen here belongs to the report that
    // follows it.
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.GetWait() != 0; }));
    now += run.dispatcher.GetWait();
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.IsIdle() && m_Service.Server().Seen().size() == 3; }));
    std::vector<SeenRequest> seen = m_Service.Server().Seen();
    ASSERT_EQ(seen.size(), 3u);
    const std::vector<std::string> report = Lines(seen[1].body);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], std::string("{\"common\":") + kHeader + "}");
    // The folder name and the result digits can differ from run to run, hence a pattern. The path
    // is the archive root, with the group folder named separately. regex_match must cover the
    // whole line, so an added or reordered field fails the test.
    const std::regex kReport("\\{\"type\":\"error\",\"ts\":0,\"name\":\"delete_failed\",\"custom_params\":\\{\"path\":\"" + m_Root.string() +
                             "\",\"folder\":\"[0-9]+\\.[0-9a-f]{8}\",\"files\":\\[\\{\"name\":\"e\",\"result\":[01],\"locked\":0\\},"
                             "\\{\"name\":\"s\",\"result\":[01],\"locked\":0\\}\\]\\}\\}");
    EXPECT_TRUE(std::regex_match(report[1], kReport)) << report[1];
    EXPECT_EQ(seen[1].Header("event_count"), "1");
    EXPECT_EQ(seen[2].body, seen[1].body);
    EXPECT_EQ(seen[2].Header("data_retry_count"), "2");

    // The next group goes out after the report; the marked folder is never sent again (a later
    // scan deletes it: here it can be).
    run.dispatcher.SetFolderDeleter(&DeleteEventGroupFolder);
    run.Add(2, kEventFlagUrgent);
    ASSERT_TRUE(run.Pump(now, [&] { return run.dispatcher.IsIdle() && m_Service.Server().Seen().size() == 4; }));
    // Prompts the dispatcher once more now that deleting works. The frames after it leave time for
    // the old folder to go, and for a wrong fifth request to show up.
    run.dispatcher.Kick();
    for (int i = 0; i < 50; ++i)
    {
        run.dispatcher.Update(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seen = m_Service.Server().Seen();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_NE(seen[3].body.find("\"n\":2"), std::string::npos);
    EXPECT_EQ(ArchivedGroups(), 0u);
}

TEST_F(DispatcherTest, StoppingWithABatchOutJudgesItsAnswerSoTheNextRunDoesNotSendItAgain)
{
    // Holds the answer back for 100 ms, which opens the window in which the run is stopped with a
    // request out.
    m_Service.Delay(100);
    {
        Pipeline run(m_Archive, m_Service.Server().Url("/v1/events"));
        run.Add(1, kEventFlagUrgent | kEventFlagPersist);
        run.Add(2, kEventFlagUrgent | kEventFlagPersist);
        uint64_t now = 0;
        // The first batch is at the service, its answer still on the way; then the run stops.
        ASSERT_TRUE(run.Pump(now, [&] { return m_Service.Server().Seen().size() == 1; }));
        // The destructor calls Stop again at the end of this block, so Stop has to accept a second
        // call.
        EXPECT_TRUE(run.dispatcher.Stop());
    }
    m_Service.Delay(0);
    Pipeline next(m_Archive, m_Service.Server().Url("/v1/events"));
    uint64_t now = 0;
    // Idle alone could hold before the archive has been looked through, so the folder must be
    // empty as well.
    ASSERT_TRUE(next.Pump(now, [&] { return next.dispatcher.IsIdle() && ArchivedGroups() == 0; }));
    for (int i = 0; i < 50; ++i)
    {
        next.dispatcher.Update(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Counts events over both runs, as the seen requests are not cleared in between. The key runs
    // from "n": to the end of the line, which is why the expected keys keep both closing braces,
    // as in "n":1}}.
    std::map<std::string, int> sent;
    for (const SeenRequest& request : m_Service.Server().Seen())
        for (const std::string& line : Lines(request.body))
            if (line.find("\"n\":") != std::string::npos)
                ++sent[line.substr(line.find("\"n\":"))];
    EXPECT_EQ(sent, (std::map<std::string, int>{{"\"n\":1}}", 1}, {"\"n\":2}}", 1}}));
}
