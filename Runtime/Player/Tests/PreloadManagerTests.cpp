// The preload manager: operations run one at a time on the loading thread by priority and are
// integrated on the main thread in the order taken; activation held back blocks the queue;
// stopping finishes what the thread took and cancels the rest; the idle wait of scripted runs and
// the lifted frame budget.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/PreloadData.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"

namespace
{
// Operations add events from the loading thread while the test adds and reads them on the main
// thread, so AddEvent and Events both take this lock.
std::mutex s_EventsMutex;
std::vector<std::string> s_Events;

void AddEvent(const std::string& event)
{
    std::lock_guard<std::mutex> lock(s_EventsMutex);
    s_Events.push_back(event);
}

// Returns a copy made under the lock, so a test can walk the list while the loading thread goes on
// adding to the original.
std::vector<std::string> Events()
{
    std::lock_guard<std::mutex> lock(s_EventsMutex);
    return s_Events;
}

// Records each callback as "verb name" in s_Events, so a test can check the order of calls by
// comparing strings. Destruction is recorded too: a test that compares the whole list has to read
// it before it releases its operations.
class RecordingOperation : public PreloadManagerOperation
{
public:
    RecordingOperation(const char* name, int32_t priority) : m_Name(name) { SetPriority(priority); }
    void Perform() override
    {
        AddEvent(std::string("perform ") + m_Name);
        // The flag is read once, at the end of the perform step. An operation performed while
        // activation is held back stays at 0.9 here even if activation is allowed later.
        SetProgress(allowActivation.load() ? 1.0f : 0.9f);
    }
    void IntegrateMainThread() override { AddEvent(std::string("integrate ") + m_Name); }
    bool GetAllowSceneActivation() const override { return allowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowActivation.store(allow); }
    bool MustCompleteNextFrame() override { return mustComplete; }
    ~RecordingOperation() override { AddEvent(std::string("destroy ") + m_Name); }

    // Atomic because the main thread may change it while the loading thread reads it in Perform.
    std::atomic<bool> allowActivation{true};
    bool mustComplete = false;

private:
    // The pointer is kept and the text is not copied, so the name must outlive the operation; the
    // tests pass string literals.
    const char* m_Name;
};

// The user data is the operation's name as a C string and must still be alive when the callback
// runs. The object argument is ignored.
void OnComplete(Object*, void* userData) { AddEvent(std::string("complete ") + static_cast<const char*>(userData)); }
void OnCleanup(void* userData) { AddEvent(std::string("cleanup ") + static_cast<const char*>(userData)); }

// The caller keeps a reference of its own and must call Release when finished. That reference is
// what lets a test read the state of an operation after the manager is done with it.
RecordingOperation* MakeOperation(const char* name, int32_t priority)
{
    return VEXRA_NEW(RecordingOperation, MemLabel::Manager)(name, priority);
}

// Steps frames until the operation is integrated, sleeping 1 ms between them to give the loading
// thread time. It gives up silently after 2000 frames, so the caller has to check IsDone itself.
void RunFramesUntilDone(PreloadManager& manager, AsyncOperation& operation)
{
    for (int frame = 0; frame < 2000 && !operation.IsDone(); ++frame)
    {
        manager.UpdatePreloading();
        Thread::Sleep(0.001);
    }
}

class PreloadManagerTest : public PlayerClassesTest
{
protected:
    void SetUp() override
    {
        PlayerClassesTest::SetUp();
        // Cleared without the lock, which relies on the previous test's TearDown having released
        // its manager, so that no loading thread is adding events.
        s_Events.clear();
    }
    void TearDown() override
    {
        // Runs even when a test left early on a failed ASSERT, and comes before the base class
        // tears down what its SetUp made.
        ReleasePreloadManager();
        PlayerClassesTest::TearDown();
    }
};

TEST_F(PreloadManagerTest, HigherPriorityRunsFirstAndEqualPrioritiesInQueueOrder)
{
    PreloadManager& manager = GetPreloadManager();
    RecordingOperation* low = MakeOperation("low", 1);
    RecordingOperation* high = MakeOperation("high", 7);
    RecordingOperation* firstFive = MakeOperation("five-a", 5);
    RecordingOperation* secondFive = MakeOperation("five-b", 5);
    // Queued before the first step starts the thread.
    for (RecordingOperation* operation : {low, high, firstFive, secondFive})
        manager.AddToQueue(operation);
    // Queuing alone must not start the thread here. If it did, the thread could take "low" before
    // "high" was queued and the expected order would depend on timing.
    EXPECT_FALSE(manager.IsThreadRunning());
    // "low" has the lowest priority and so comes last; once it is integrated, the other three
    // should be as well.
    RunFramesUntilDone(manager, *low);
    ASSERT_TRUE(low->IsDone());
    // The thread and the main thread interleave: compare each side's order.
    std::vector<std::string> performed, integrated;
    // rfind with position 0 is a prefix test. "perform high" goes to the first list and anything
    // else to the second, so a "destroy" event arriving too early would also show up as a mismatch
    // there.
    for (const std::string& event : Events())
        (event.rfind("perform", 0) == 0 ? performed : integrated).push_back(event);
    // Priorities 7, 5, 5 and 1: the two fives keep the order they were queued in, although "low"
    // was queued before all of them.
    EXPECT_EQ(performed, (std::vector<std::string>{"perform high", "perform five-a", "perform five-b", "perform low"}));
    EXPECT_EQ(integrated, (std::vector<std::string>{"integrate high", "integrate five-a", "integrate five-b",
                                                    "integrate low"}));
    for (RecordingOperation* operation : {low, high, firstFive, secondFive})
    {
        EXPECT_EQ(operation->GetState(), kPreloadDone);
        operation->Release();
    }
}

TEST_F(PreloadManagerTest, ActivationHeldBackStopsAtNinetyPercentAndBlocksLaterOperations)
{
    PreloadManager& manager = GetPreloadManager();
    RecordingOperation* scene = MakeOperation("scene", 0);
    // Set before queuing, so that the perform step already sees it and leaves the progress at 0.9.
    scene->SetAllowSceneActivation(false);
    RecordingOperation* later = MakeOperation("later", 0);
    manager.AddToQueue(scene);
    manager.AddToQueue(later);
    // Nothing taken yet: nothing holds the queue.
    EXPECT_EQ(manager.GetOperationHoldingActivation(), nullptr);
    // Holding activation back stops the integration, not the thread: the later operation can still
    // reach the performed state while the scene waits. The loop allows up to 300 frames for that.
    for (int frame = 0; frame < 300 && later->GetState() != kPreloadPerformed; ++frame)
    {
        manager.UpdatePreloading();
        Thread::Sleep(0.001);
    }
    // With both operations waiting, these further frames give the main thread every chance to
    // integrate the later one out of turn, which it must not do.
    for (int frame = 0; frame < 20; ++frame)
        manager.UpdatePreloading();
    EXPECT_EQ(scene->GetState(), kPreloadPerformed);
    EXPECT_FLOAT_EQ(scene->GetProgress(), 0.9f);
    EXPECT_FALSE(later->IsDone());
    EXPECT_EQ(manager.GetOperationHoldingActivation(), scene);

    // Whether the queue is held is worked out from the flag when asked: the next line expects no
    // holder although no frame step has run in between.
    scene->SetAllowSceneActivation(true);
    EXPECT_EQ(manager.GetOperationHoldingActivation(), nullptr);
    RunFramesUntilDone(manager, *later);
    EXPECT_TRUE(scene->IsDone());
    EXPECT_TRUE(later->IsDone());
    scene->Release();
    later->Release();
}

TEST_F(PreloadManagerTest, AnOperationThatMustCompleteBlocksAtPriorityFourThenRestoresOne)
{
    PreloadManager& manager = GetPreloadManager();
    RecordingOperation* first = MakeOperation("first", 0);
    RecordingOperation* urgent = MakeOperation("urgent", 0);
    // A plain bool, so it is set before the operation is queued and not changed afterwards.
    urgent->mustComplete = true;
    manager.AddToQueue(first);
    manager.AddToQueue(urgent);
    // One call with no loop around it: it has to block until "urgent" is performed and integrated.
    // "first" is completed by the same call because it stands ahead in the queue.
    manager.UpdatePreloading();
    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(urgent->IsDone());
    EXPECT_FALSE(manager.IsLoadingOrQueued());
    // Read after the call has returned, so this checks that the thread's priority is back at 1
    // once the blocking is over.
    EXPECT_EQ(manager.GetThreadPriority(), 1);
    first->Release();
    urgent->Release();
}

// The blocking wait sleeps until the loading thread has performed the operation it waits for
// and returns only once every queued operation is integrated, whatever the thread is doing then.
class WaitedOperation : public PreloadManagerOperation
{
public:
    WaitedOperation(const char* name, double performSeconds, bool mayContinue, bool allowActivation)
        : m_Name(name), m_PerformSeconds(performSeconds), m_MayContinue(mayContinue), m_Allow(allowActivation)
    {
    }
    // The event is added after the sleep, so it marks the end of the perform step. A wait that
    // returned too early would find the event missing from the list.
    void Perform() override
    {
        Thread::Sleep(m_PerformSeconds);
        AddEvent(std::string("perform ") + m_Name);
    }
    void IntegrateMainThread() override { AddEvent(std::string("integrate ") + m_Name); }
    // False keeps the thread from taking the next operation until the main thread has integrated
    // this one.
    bool ThreadMayContinue() override { return m_MayContinue; }
    // Fixed at construction with no setter to change it, so in the held-back case the blocking
    // wait has to integrate the operation although activation is never allowed.
    bool GetAllowSceneActivation() const override { return m_Allow; }

private:
    const char* m_Name;
    double m_PerformSeconds;
    bool m_MayContinue;
    bool m_Allow;
};

TEST_F(PreloadManagerTest, TheBlockingWaitReturnsOnceEveryOperationIsIntegrated)
{
    struct Step
    {
        double performSeconds;
        bool mayContinue;
        bool allowActivation;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        bool framesFirst;  // frames integrate the first operation before the wait (leftover signals)
    };
    // The last case lets frames integrate "a" first, then waits for "b", which takes 20 ms to
    // perform. A signal left over from "a" must not make the wait return before "b" is integrated.
    const Case cases[] = {
        {"one quick operation", {{0.0, true, true}}, false},
        {"a slow operation", {{0.03, true, true}}, false},
        {"operations that hold the thread until integrated", {{0.01, false, true}, {0.0, false, true}, {0.01, true, true}}, false},
        {"activation held back", {{0.0, true, false}, {0.01, true, true}}, false},
        {"a wait after frames completed earlier ones", {{0.0, true, true}, {0.02, true, true}}, true},
    };
    // Static because the operations keep the pointers. The longest case has three steps; a case
    // with a fourth would need another name here.
    static const char* const kNames[] = {"a", "b", "c"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Events.clear();
        PreloadManager& manager = GetPreloadManager();
        std::vector<WaitedOperation*> operations;
        std::vector<std::string> expected;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const Step& step = c.steps[i];
            operations.push_back(VEXRA_NEW(WaitedOperation, MemLabel::Manager)(kNames[i], step.performSeconds,
                                                                               step.mayContinue, step.allowActivation));
            manager.AddToQueue(operations.back());
            // Listed as strict pairs for convenience. The two threads may interleave differently,
            // so the list is split by prefix below and each side is compared on its own.
            expected.push_back(std::string("perform ") + kNames[i]);
            expected.push_back(std::string("integrate ") + kNames[i]);
        }
        if (c.framesFirst)
            RunFramesUntilDone(manager, *operations.front());
        manager.WaitForAllAsyncOperationsToComplete();
        EXPECT_FALSE(manager.IsLoadingOrQueued());
        for (WaitedOperation* operation : operations)
            EXPECT_TRUE(operation->IsDone());
        // Performed in queue order, each integrated before the next one is performed or after.
        std::vector<std::string> performed, integrated, wantPerformed, wantIntegrated;
        for (const std::string& event : Events())
            (event.rfind("perform", 0) == 0 ? performed : integrated).push_back(event);
        for (const std::string& event : expected)
            (event.rfind("perform", 0) == 0 ? wantPerformed : wantIntegrated).push_back(event);
        EXPECT_EQ(performed, wantPerformed);
        EXPECT_EQ(integrated, wantIntegrated);
        EXPECT_EQ(manager.GetThreadPriority(), 1);
        for (WaitedOperation* operation : operations)
            operation->Release();
        // Each case gets its own manager, so neither a running thread nor leftover signals carry
        // over from one case to the next.
        ReleasePreloadManager();
    }
}

TEST_F(PreloadManagerTest, StoppingCancelsPendingOperationsAndFinishesTakenOnes)
{
    PreloadManager& manager = GetPreloadManager();
    RecordingOperation* taken = MakeOperation("taken", 0);
    // A static array instead of a literal, because the user data parameter is a non-const void
    // pointer and the name must outlive the operation.
    static char takenName[] = "taken";
    // Bound to the instance ID of a live object, so that the completion callback is really called
    // and not skipped as for a destroyed one.
    taken->SetCompletionCallback(&OnComplete, Make<PreloadData>()->GetInstanceID(), takenName, &OnCleanup);
    manager.AddToQueue(taken);
    manager.UpdatePreloadingSingleStep(0, 0);  // starts the thread
    // Polls without stepping frames, so the operation stays performed but not integrated.
    // Finishing it is then left to Stop.
    for (int i = 0; i < 2000 && taken->GetState() != kPreloadPerformed; ++i)
        Thread::Sleep(0.001);

    RecordingOperation* pending = MakeOperation("pending", 0);
    static char pendingName[] = "pending";
    pending->SetCompletionCallback(&OnComplete, 0, pendingName, &OnCleanup);
    // The thread would take it at once: queue it after the thread has been told to stop.
    manager.Stop();
    manager.AddToQueue(pending);
    // The thread no longer runs, so this second call finds "pending" still in the queue and
    // cancels it: its cleanup runs, but it is neither performed nor completed.
    manager.Stop();
    EXPECT_TRUE(taken->IsDone());
    EXPECT_FALSE(pending->IsDone());
    // Copied before the two releases below, which could otherwise add "destroy" events to the
    // expected list.
    const std::vector<std::string> events = Events();
    EXPECT_EQ(events, (std::vector<std::string>{"perform taken", "integrate taken", "complete taken", "cleanup taken",
                                                "cleanup pending"}));
    taken->Release();
    pending->Release();
}

TEST_F(PreloadManagerTest, ACallbackBoundToADestroyedObjectIsSkippedButCleansUp)
{
    RecordingOperation* operation = MakeOperation("op", 0);
    static char name[] = "op";
    PreloadData* bound = Object::Produce<PreloadData>();
    operation->SetCompletionCallback(&OnComplete, bound->GetInstanceID(), name, &OnCleanup);
    // Deleting the object leaves the operation with an ID that no longer resolves. The completion
    // callback must then be skipped, while the cleanup still runs so that the user data can be
    // freed.
    Object::Delete(bound);
    operation->InvokeCompletionCallback();
    operation->InvokeCompletionCallback();  // forgotten after the first call
    EXPECT_EQ(Events(), (std::vector<std::string>{"cleanup op"}));
    operation->Release();
}

TEST(PreloadBudget, TheLoadingThreadPrioritySelectsTheFrameBudget)
{
    // Indexed by priority: 0, 1, 2 and 4 have budgets of 2, 4, 10 and 50 ms. The values 3 and 5,
    // and -1 below, fall back to the 4 ms of priority 1.
    const int32_t expected[] = {2, 4, 10, 4, 50, 4};
    for (int32_t priority = 0; priority < 6; ++priority)
        EXPECT_EQ(PreloadManager::GetBudgetMilliseconds(priority), expected[priority]) << priority;
    EXPECT_EQ(PreloadManager::GetBudgetMilliseconds(-1), 4);
}

TEST(ChunkedRecordQueue, RecordsCrossChunksInOrderBetweenTwoThreads)
{
    ChunkedRecordQueue queue(sizeof(int32_t), 16);  // 4 records in the first chunk
    constexpr int32_t kCount = 20000;
    Thread writer;
    // The lambda captures nothing, so it can be passed as a plain thread function. The queue
    // reaches it through the user data, and kCount needs no capture because it is a constant.
    writer.Run(
        [](void* userData) -> void* {
            auto& q = *static_cast<ChunkedRecordQueue*>(userData);
            for (int32_t i = 0; i < kCount; ++i)
                q.Push(&i);
            return nullptr;
        },
        &queue);
    int32_t next = 0;
    // One thread pushes and this one consumes. Peek returns null while the queue is empty, so the
    // loop spins until the next record arrives and ends after exactly kCount records.
    while (next < kCount)
    {
        if (const void* record = queue.Peek())
        {
            ASSERT_EQ(*static_cast<const int32_t*>(record), next);
            queue.Consume();
            ++next;
        }
    }
    writer.WaitForExit();
    EXPECT_TRUE(queue.IsEmpty());
}
}  // namespace

namespace
{
// Turns a duration into the absolute steady-clock deadline that the idle wait takes. With 0
// milliseconds the deadline has already arrived when the wait begins.
uint64_t SteadyNanosecondsFromNow(int milliseconds)
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<nanoseconds>((steady_clock::now() + std::chrono::milliseconds(milliseconds)).time_since_epoch())
            .count());
}

// Performs only once its gate is opened; integrates slowly when asked to.
class GatedOperation : public RecordingOperation
{
public:
    GatedOperation(const char* name, bool gated, int integrateMilliseconds)
        : RecordingOperation(name, 0), m_Gated(gated), m_IntegrateMilliseconds(integrateMilliseconds)
    {
    }
    void Perform() override
    {
        // Blocks the loading thread inside the perform step. A gated operation needs one Signal;
        // until then it records no event and cannot be integrated.
        if (m_Gated)
            gate.WaitForSignal();
        RecordingOperation::Perform();
    }
    void IntegrateMainThread() override
    {
        // Sleep takes seconds, so 6 ms is passed as 0.006. The time is spent on the main thread
        // and therefore counts against the frame budget.
        Thread::Sleep(m_IntegrateMilliseconds / 1000.0);
        RecordingOperation::IntegrateMainThread();
    }
    bool ThreadMayContinue() override { return mayContinue; }
    Semaphore gate;
    // A plain bool that the loading thread may read, so tests set it before they queue the
    // operation.
    bool mayContinue = true;

private:
    bool m_Gated;
    int m_IntegrateMilliseconds;
};
}  // namespace

TEST_F(PreloadManagerTest, TheIdleWaitReturnsOnceTheThreadPerformedWhatWasQueuedAndGivesUpOnAStuckOperationOnce)
{
    PreloadManager& manager = GetPreloadManager();
    GatedOperation* stuck = VEXRA_NEW(GatedOperation, MemLabel::Manager)("stuck", true, 0);
    manager.AddToQueue(stuck);
    // Not started: nothing runs until a frame step starts the thread.
    EXPECT_TRUE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(0)));
    // Starts the thread, which takes "stuck" and blocks at its gate. The 20 ms wait below
    // therefore has to run out and return false.
    manager.UpdatePreloading();
    EXPECT_FALSE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(20)));
    // Given up on: not waited for again while it is still being performed.
    EXPECT_TRUE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(5000)));
    stuck->gate.Signal();
    RunFramesUntilDone(manager, *stuck);
    ASSERT_TRUE(stuck->IsDone());

    // A later operation is performed when the wait returns.
    GatedOperation* next = VEXRA_NEW(GatedOperation, MemLabel::Manager)("next", false, 0);
    manager.AddToQueue(next);
    EXPECT_TRUE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(5000)));
    // The wait covers the perform step alone. No frame has been stepped since "next" was queued,
    // so it is performed but not yet integrated.
    EXPECT_EQ(next->GetState(), kPreloadPerformed);
    RunFramesUntilDone(manager, *next);
    stuck->Release();
    next->Release();
}

TEST_F(PreloadManagerTest, ALiftedBudgetIntegratesEveryPerformedOperationInOneFrame)
{
    // Each integration outlasts the 4 ms budget of the default priority: a budgeted frame ends
    // after the first, a lifted one integrates all three.
    for (const bool lifted : {false, true})
    {
        SCOPED_TRACE(lifted ? "lifted" : "budgeted");
        // The setting is static and not tied to one manager, so it is chosen before the manager is
        // obtained and switched off again at the end for the tests that follow.
        PreloadManager::SetScriptedTiming(lifted);
        PreloadManager& manager = GetPreloadManager();
        std::vector<GatedOperation*> operations;
        for (const char* name : {"a", "b", "c"})
        {
            operations.push_back(VEXRA_NEW(GatedOperation, MemLabel::Manager)(name, false, 6));
            manager.AddToQueue(operations.back());
        }
        manager.UpdatePreloading();  // starts the thread
        ASSERT_TRUE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(5000)));
        // Stops at the first frame that integrates "a". With a budget, its 6 ms already exceed the
        // 4 ms and "c" is left for a later frame; with the budget lifted, the same frame reaches
        // "c".
        while (operations[0]->GetState() != kPreloadDone)
            manager.UpdatePreloading();
        EXPECT_EQ(operations[2]->IsDone(), lifted);
        for (GatedOperation* operation : operations)
        {
            RunFramesUntilDone(manager, *operation);
            operation->Release();
        }
        ReleasePreloadManager();
    }
    PreloadManager::SetScriptedTiming(false);
}

TEST_F(PreloadManagerTest, AfterAHeldOperationIsIntegratedTheIdleWaitWaitsForWhatIsQueuedBehindIt)
{
    PreloadManager& manager = GetPreloadManager();
    GatedOperation* held = VEXRA_NEW(GatedOperation, MemLabel::Manager)("held", true, 0);
    held->mayContinue = false;
    manager.AddToQueue(held);
    manager.UpdatePreloading();  // starts the thread, which waits in the held one's perform
    GatedOperation* behind = VEXRA_NEW(GatedOperation, MemLabel::Manager)("behind", true, 0);
    manager.AddToQueue(behind);
    held->gate.Signal();
    // Returns true although "behind" is still queued: after performing "held" the thread may not
    // go on until that one is integrated, so waiting longer would gain nothing.
    ASSERT_TRUE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(5000)));
    ASSERT_EQ(held->GetState(), kPreloadPerformed);
    manager.UpdatePreloading();  // integrates the held one and lets the thread go on
    ASSERT_TRUE(held->IsDone());
    // The thread may not have woken yet: it is not idle while the one behind waits to be performed.
    EXPECT_FALSE(manager.WaitUntilLoadingThreadIdle(SteadyNanosecondsFromNow(50)));
    behind->gate.Signal();
    RunFramesUntilDone(manager, *behind);
    EXPECT_TRUE(behind->IsDone());
    held->Release();
    behind->Release();
}

TEST_F(PreloadManagerTest, ScriptedTimingPerformsAnOperationAsItIsQueuedAndCompletesItInTheNextFrameStep)
{
    PreloadManager::SetScriptedTiming(true);
    PreloadManager& manager = GetPreloadManager();
    for (const bool holds : {false, true})
    {
        SCOPED_TRACE(holds ? "held for integration" : "free to go on");
        std::vector<GatedOperation*> operations;
        for (const char* name : {"first", "second"})
        {
            // Ungated on purpose: with scripted timing AddToQueue waits for the perform step, and
            // nothing could signal a gate while the test is inside that call.
            operations.push_back(VEXRA_NEW(GatedOperation, MemLabel::Manager)(name, false, 0));
            operations.back()->mayContinue = !holds;
            manager.AddToQueue(operations.back());
            // Performed as it was queued (the thread started for it), or behind a held one.
            EXPECT_EQ(operations.back()->GetState(), operations.size() == 1 || !holds ? kPreloadPerformed : kPreloadQueued);
        }
        // One frame step performs and integrates both, the second behind the held first.
        manager.UpdatePreloading();
        // The manager is kept for both rounds, so in the second one the thread is already running
        // when the first operation is queued.
        for (GatedOperation* operation : operations)
        {
            EXPECT_TRUE(operation->IsDone());
            operation->Release();
        }
    }
    PreloadManager::SetScriptedTiming(false);
}
