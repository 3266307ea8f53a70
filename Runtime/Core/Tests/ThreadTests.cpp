/*
 * Exercises the engine's thread layer: starting, naming, prioritising and ending threads, the
 * semaphore and mutex, the startup clock, and reference-counted shared objects with the tally that
 * batches their counts. A typical threaded test runs a helper or lambda as the thread's entry,
 * hands it a pointer to state the test owns, and reads the plain fields of that state after
 * WaitForExit has joined the thread. Where the two sides must meet earlier, they poll an atomic
 * flag with short sleeps or use a semaphore. Two counters, for signals received and objects
 * destroyed, are shared by the whole process and set to 0 by the tests that read them, so those
 * tests must not run side by side in one process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstring>
#include <ctime>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Allocator/TLSAllocator.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/Time.h"

namespace
{
// Monotonic time as one nanosecond count, so a change of the wall clock can't distort a measured
// span. A reading of 2 s and 5 ns gives 2000000005.
int64_t MonotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A signal handler installed without SA_RESTART, so blocking calls see EINTR as they would
// under the garbage collector's suspend signal.
std::atomic<int> g_SignalsReceived{0};
// Does no more than an atomic add, since little else may be done inside a signal handler. Having a
// handler at all matters too: the default action of SIGUSR2 ends the process.
void CountSignal(int) { g_SignalsReceived.fetch_add(1, std::memory_order_relaxed); }

// Scope guard around the handler. A signal's action belongs to the whole process, so threads
// started inside the scope are covered as well. Declare it before the thread it is used with, so
// that the thread is destroyed, and so joined, before the previous action comes back.
class InterruptingSignal
{
public:
    InterruptingSignal()
    {
        struct sigaction action{};
        action.sa_handler = &CountSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(SIGUSR2, &action, &m_Previous);
    }
    ~InterruptingSignal() { sigaction(SIGUSR2, &m_Previous, nullptr); }

private:
    struct sigaction m_Previous{};
};

// What a thread saw of itself while its entry ran. Apart from started the fields are plain, so a
// test reads them after the join, which orders the thread's writes before those reads.
struct RunRecord
{
    std::atomic<bool> started{false};
    void* userData = nullptr;
    bool runningInside = false;
    char kernelName[32] = {};
    const char* engineName = nullptr;
    // Linux policy numbers start at 0, so -1 shows that the policy was not read.
    int policy = -1;
    int priority = -1;
};

// Fills the record from inside the thread, with the engine's view (current thread, engine name)
// beside the kernel's (name, policy, priority). The names are kept apart because the kernel's may
// be shortened.
void* RecordEntry(void* data)
{
    RunRecord* record = static_cast<RunRecord*>(data);
    record->userData = data;
    Thread* self = Thread::GetCurrentThread();
    record->runningInside = self != nullptr && self->IsRunning();
    pthread_getname_np(pthread_self(), record->kernelName, sizeof(record->kernelName));
    record->engineName = Thread::GetCurrentThreadName();
    sched_param param{};
    pthread_getschedparam(pthread_self(), &record->policy, &param);
    record->priority = param.sched_priority;
    record->started = true;
    return data;
}

// Ends only on a quit request, so whoever starts it must call SignalQuit or a form of WaitForExit
// that asks for one. The sleep of half a millisecond keeps the poll from using up a core.
void* LoopUntilQuit(void*)
{
    Thread* self = Thread::GetCurrentThread();
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.0005);
    return nullptr;
}
}

TEST(Thread, RunsEntryWithUserDataAndJoins)
{
    RunRecord record;
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.GetPriority(), kNormalPriority);
    EXPECT_EQ(thread.GetTempAllocatorSize(), 65536u);
    thread.Run(&RecordEntry, &record);
    thread.WaitForExit();
    EXPECT_TRUE(record.started);
    EXPECT_EQ(record.userData, &record);
    EXPECT_TRUE(record.runningInside);
    // SetName was not called, and an unnamed thread reports null rather than an empty string.
    EXPECT_EQ(record.engineName, nullptr);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.HasHandle());
}

// The main-thread answer each thread keeps is asked again after the main thread changes: a
// thread that was main answers false at once, the new one true, on both sides of the change.
struct MainThreadSwap
{
    ThreadID mainID{};
    Semaphore swapped, checked;
    // Each flag starts at the opposite of the answer expected, so one the worker fails to write
    // fails the test.
    bool workerBefore = true, workerAsMain = false, workerAfter = true;
};

// The worker's half of the exchange. Asking before the first change gives this thread a kept
// answer of false, which the change must then replace. It stays the main thread from the swapped
// signal until checked arrives, and puts the old id back before it ends.
void* SwapMainThread(void* data)
{
    MainThreadSwap& swap = *static_cast<MainThreadSwap*>(data);
    swap.workerBefore = CurrentThreadIsMainThread();
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    swap.workerAsMain = CurrentThreadIsMainThread();
    swap.swapped.Signal();
    swap.checked.WaitForSignal();
    Thread::SetMainThreadID(swap.mainID);
    swap.workerAfter = CurrentThreadIsMainThread();
    return nullptr;
}

TEST(Thread, MainThreadAnswerFollowsAChangeOfMainThread)
{
    // Also makes this thread keep an answer of true before the swap; the false expected later then
    // has to come from a refreshed answer, not from a first question.
    ASSERT_TRUE(CurrentThreadIsMainThread());
    MainThreadSwap swap;
    swap.mainID = Thread::GetMainThreadID();
    swap.swapped.Create();
    swap.checked.Create();
    Thread thread;
    thread.Run(&SwapMainThread, &swap);
    swap.swapped.WaitForSignal();
    // Asked between the two semaphores, the span in which the worker is certain to be the main
    // thread.
    const bool mainWhileSwapped = CurrentThreadIsMainThread();
    swap.checked.Signal();
    thread.WaitForExit();
    EXPECT_FALSE(mainWhileSwapped);
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_FALSE(swap.workerBefore);
    EXPECT_TRUE(swap.workerAsMain);
    EXPECT_FALSE(swap.workerAfter);
    swap.swapped.Destroy();
    swap.checked.Destroy();
}

// The thread body attaches to the memory manager with the thread's temporary-allocator size
// before the entry function runs, and detaches after it returns.
TEST(Thread, BodyAttachesTemporaryAllocatorOfConfiguredSize)
{
    if (GetMemoryManager().GetThreadLocalAllocator() == nullptr)
        GTEST_SKIP() << "no thread-local temporary allocators in this build";
    struct Seen
    {
        bool attached = false;
        size_t blockSize = 0;
    } seen;
    // Taken before Run, so an equal count after the join shows that the thread's own allocator is
    // gone again.
    const int32_t instancesBefore = TLSAllocator<StackAllocator>::GetInstanceCount();
    Thread thread;
    // Different from the default of 65536, so the size seen in the thread can come only from this
    // call. It precedes Run because the thread attaches before its entry begins.
    thread.SetTempAllocatorSize(32768);
    thread.Run(
        [](void* data) -> void*
        {
            Seen* s = static_cast<Seen*>(data);
            StackAllocator* stack = TLSAllocator<StackAllocator>::GetCurrentAllocator();
            s->attached = stack != nullptr;
            if (stack != nullptr)
                s->blockSize = stack->GetStackBlockSize();
            return nullptr;
        },
        &seen);
    thread.WaitForExit();
    EXPECT_TRUE(seen.attached);
    EXPECT_EQ(seen.blockSize, 32768u);
    EXPECT_EQ(TLSAllocator<StackAllocator>::GetInstanceCount(), instancesBefore);
}

TEST(Thread, SignalQuitStopsPollingLoop)
{
    Thread thread;
    thread.Run(&LoopUntilQuit, nullptr);
    // Asked with no handshake, so the thread has to count as running as soon as Run returns, even
    // if its entry has not begun yet.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    // The argument true asks the thread to quit before joining it; a plain join would wait for
    // this loop forever. The request stays readable after the join.
    thread.WaitForExit(true);
    EXPECT_TRUE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.IsRunning());

    // Started again, the quit request is cleared.
    thread.Run(&LoopUntilQuit, nullptr);
    EXPECT_FALSE(thread.IsQuitSignaled());
    thread.SignalQuit();
    // With false nothing is asked of the thread, so this join ends because of the SignalQuit just
    // before it.
    thread.WaitForExit(false);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, WaitForExitOnFinishedThreadOnlyJoins)
{
    RunRecord record;
    Thread thread;
    thread.Run(&RecordEntry, &record);
    // Polls until the entry has ended, so that WaitForExit meets a thread that is finished but not
    // yet joined.
    while (thread.IsRunning())
        Thread::Sleep(0.0005);
    thread.WaitForExit(true);
    // Although true was passed, no quit request is raised, as the thread had already finished. The
    // join still takes place and gives up the handle.
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_FALSE(thread.HasHandle());
}

// The loop leaves only on a quit request, so the destructor has to raise one as well as join. The
// flag lives outside the inner scope because the thread writes to it just before it ends.
TEST(Thread, DestroyingRunningThreadJoinsIt)
{
    std::atomic<bool> finished{false};
    {
        Thread thread;
        thread.Run(
            [](void* flag) -> void*
            {
                while (!Thread::GetCurrentThread()->IsQuitSignaled())
                    Thread::Sleep(0.0005);
                static_cast<std::atomic<bool>*>(flag)->store(true);
                return nullptr;
            },
            &finished);
    }
    EXPECT_TRUE(finished);
}

// The engine keeps all 18 characters, while the kernel has room for 15 and a terminating zero.
TEST(Thread, LongNameIsShortenedForKernelOnly)
{
    RunRecord record;
    Thread thread;
    thread.SetName("BatchDeleteObjects");
    thread.Run(&RecordEntry, &record);
    thread.WaitForExit();
    EXPECT_STREQ(thread.GetName(), "BatchDeleteObjects");
    EXPECT_STREQ(record.engineName, "BatchDeleteObjects");
    EXPECT_STREQ(record.kernelName, "BatchDeleteObje");
}

// The cut is at 15 bytes, moved back to the start of a UTF-8 sequence it would split. After 14
// plain bytes a two-byte character would end at byte 16, so it is dropped whole and 14 remain;
// after 12 a three-byte one ends at byte 15 and stays.
TEST(Thread, ShortenNameForKernel)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Worker Thread", "Worker Thread"},
        {"123456789012345", "123456789012345"},            // exactly 15 fits
        {"1234567890123456", "123456789012345"},
        {"BackgroundWorker", "BackgroundWorke"},
        {"12345678901234\xC3\xA9xyz", "12345678901234"},   // no half of a two-byte sequence
        {"1234567890123\xE2\x82\xAC", "1234567890123"},     // nor of a three-byte one
        {"123456789012\xE2\x82\xAC", "123456789012\xE2\x82\xAC"},
    };
    for (const Case& c : cases)
    {
        char out[Thread::kKernelNameCapacity];
        Thread::ShortenNameForKernel(c.name, out, sizeof(out));
        EXPECT_STREQ(out, c.expected) << c.name;
    }
}

TEST(Thread, NameIsCopied)
{
    char name[] = "Loading";
    Thread thread;
    thread.SetName(name);
    // Same length as the first text, so it fits the array. A thread that had kept the pointer
    // would now report the new text.
    strcpy(name, "Changed");
    EXPECT_STREQ(thread.GetName(), "Loading");
    thread.SetName(nullptr);
    EXPECT_EQ(thread.GetName(), nullptr);
}

// High gives the maximum, normal the default, low the minimum, and below normal the minimum plus
// half the distance to the default, in integer division. The bare value 3 falls to the minimum
// too, and a range that holds only 0 gives 0 even for high.
TEST(Thread, ComputePlatformPriority)
{
    struct Case
    {
        int32_t priority, minimum, maximum, defaultPriority, expected;
    };
    const Case cases[] = {
        {kHighPriority, 1, 99, 50, 99},
        {kNormalPriority, 1, 99, 50, 50},
        {kBelowNormalPriority, 1, 99, 50, 25},   // 1 + 49 / 2
        {kBelowNormalPriority, -10, 10, 0, -5},
        {kBelowNormalPriority, -10, 10, -7, -9},  // -10 + 3 / 2, toward zero
        {kLowPriority, 1, 99, 50, 1},
        {3, 1, 99, 50, 1},
        {kHighPriority, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Thread::ComputePlatformPriority(c.priority, c.minimum, c.maximum, c.defaultPriority), c.expected)
            << c.priority << " " << c.minimum << " " << c.maximum << " " << c.defaultPriority;
}

TEST(Thread, HighPriorityHoldsFromStartAndNormalRestoresDefault)
{
    RunRecord record;
    Thread thread;
    thread.SetPriority(kHighPriority);
    thread.Run(&RecordEntry, &record);
    thread.WaitForExit();
    // Read from the creating thread, because the new thread is expected to run under its creator's
    // policy and to take its creator's priority as the default.
    int creatorPolicy = -1;
    sched_param creatorParam{};
    pthread_getschedparam(pthread_self(), &creatorPolicy, &creatorParam);
    EXPECT_EQ(record.policy, creatorPolicy);
    // Asked of the policy instead of written as a number, as the range depends on it: on Linux
    // SCHED_OTHER has only 0, the real-time policies 1 to 99.
    EXPECT_EQ(record.priority, sched_get_priority_max(creatorPolicy));
    EXPECT_EQ(thread.GetDefaultPlatformPriority(), creatorParam.sched_priority);

    thread.SetPriority(kHighPriority);
    thread.Run(&LoopUntilQuit, nullptr);
    // Set while the thread runs, so the change has to reach the live thread and not just its next
    // start. The id used below stays valid because the thread is not joined yet.
    thread.SetPriority(kNormalPriority);
    int policy = -1;
    sched_param param{};
    pthread_getschedparam(thread.GetThreadID(), &policy, &param);
    EXPECT_EQ(param.sched_priority, thread.GetDefaultPlatformPriority());
    thread.WaitForExit();
}

TEST(Thread, JoiningItselfReportsBothMessagesAndClearsHandle)
{
    LogCapture capture;
    // Kept alive for the rest of the process: the thread still touches it after the join.
    static Thread thread;
    static std::atomic<bool> done{false};
    static std::atomic<bool> handleCleared{false};
    thread.SetName("SelfJoiner");
    thread.Run(
        [](void*) -> void*
        {
            // Joining the calling thread can't succeed, so the call logs its two errors and
            // returns. The handle is given up all the same, which leaves nothing to join the
            // thread by.
            thread.WaitForExit(false);
            handleCleared = !thread.HasHandle();
            done = true;
            return nullptr;
        },
        nullptr);
    // Polling replaces the join here. The thread stores done last, so handleCleared already has
    // its value when the loop ends.
    while (!done)
        Thread::Sleep(0.0005);
    EXPECT_TRUE(handleCleared);
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "***Thread 'SelfJoiner' tried to join itself!***");
    EXPECT_EQ(messages[0].mode, kLogModeError);
    char expected[64];
    snprintf(expected, sizeof(expected), "Error joining threads: %d", EDEADLK);
    EXPECT_EQ(messages[1].message, expected);
    EXPECT_EQ(messages[1].mode, kLogModeError);
}

// A thread that nobody joins any more is waited for by the memory manager's teardown until it
// has left: while it is held the wait times out, once released it returns only after the thread
// has finished its entry function.
TEST(Thread, TheTeardownWaitsForAThreadNobodyJoins)
{
    // Takes in the errors that the self-join below logs; this test does not look at them.
    LogCapture capture;
    static Thread thread;
    static std::atomic<bool> detached{false};
    static std::atomic<bool> release{false};
    static std::atomic<bool> finished{false};
    thread.SetName("Unjoined");
    thread.Run(
        [](void*) -> void*
        {
            // Used just to lose the handle, which turns this into a thread nobody can join.
            thread.WaitForExit(false);
            detached = true;
            while (!release)
                Thread::Sleep(0.0005);
            // Keeps the entry going a little after the release, so a wait that ended on the
            // release alone would find finished still false.
            Thread::Sleep(0.02);
            finished = true;
            return nullptr;
        },
        nullptr);
    while (!detached)
        Thread::Sleep(0.0005);
    EXPECT_FALSE(Thread::WaitForUnjoinedThreads(0.01));
    release = true;
    // Ten seconds is an upper limit, generous enough for a slow machine.
    EXPECT_TRUE(Thread::WaitForUnjoinedThreads(10.0));
    EXPECT_TRUE(finished);
}

// The fraction is cut to whole microseconds first, then turned into nanoseconds: 0.0000015 s is
// 1.5 microseconds, so 1 is kept and gives 1000. The result thus stays below 1000000000, the bound
// a timespec needs. Negative and NaN durations become zero.
TEST(Thread, SplitSleepDuration)
{
    struct Case
    {
        double seconds;
        int64_t wholeSeconds, nanoseconds;
    };
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.01, 0, 10000000},
        {0.0, 0, 0},
        {2.0, 2, 0},
        {0.0000015, 0, 1000},          // whole microseconds only
        {0.99999999, 0, 999999000},    // never a full second of nanoseconds
        {-1.0, 0, 0},
        {-0.5, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases)
    {
        // No row expects -1, so an output left unwritten fails.
        int64_t wholeSeconds = -1, nanoseconds = -1;
        Thread::SplitSleepDuration(c.seconds, wholeSeconds, nanoseconds);
        EXPECT_EQ(wholeSeconds, c.wholeSeconds) << c.seconds;
        EXPECT_EQ(nanoseconds, c.nanoseconds) << c.seconds;
    }
}

TEST(Thread, SleepSurvivesInterruptingSignals)
{
    InterruptingSignal handler;
    g_SignalsReceived = 0;
    struct Shared
    {
        std::atomic<bool> sleeping{false};
        std::atomic<bool> done{false};
        int64_t elapsed = 0;
    } shared;
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            s->sleeping = true;
            const int64_t start = MonotonicNow();
            Thread::Sleep(0.2);
            s->elapsed = MonotonicNow() - start;
            s->done = true;
            return nullptr;
        },
        &shared);
    while (!shared.sleeping)
        Thread::Sleep(0.0005);
    // At most 20 signals about 2 ms apart take some 40 ms, well inside the sleep of 200 ms, so
    // they land while it is under way. The thread is not joined yet, which keeps its id valid for
    // pthread_kill.
    for (int i = 0; i < 20 && !shared.done; ++i)
    {
        pthread_kill(thread.GetThreadID(), SIGUSR2);
        Thread::Sleep(0.002);
    }
    thread.WaitForExit();
    EXPECT_GT(g_SignalsReceived.load(), 0);
    // A sleep that gave up at the first interruption would end after a few milliseconds, far short
    // of these 200000000 ns.
    EXPECT_GE(shared.elapsed, 200000000);
}

// The three signals are used up by one try, one plain wait and one timed wait, so the next try
// finds the count at 0 and the 10 ms wait runs out.
TEST(Semaphore, CountsSignals)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    semaphore.Signal(3);
    EXPECT_TRUE(semaphore.TryWaitForSignal());
    semaphore.WaitForSignal();
    EXPECT_TRUE(semaphore.WaitForSignal(0.5));
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    EXPECT_FALSE(semaphore.WaitForSignal(0.01));

    semaphore.Signal();
    semaphore.Reset();   // back to count 0
    EXPECT_FALSE(semaphore.TryWaitForSignal());
}

TEST(Semaphore, DestroyedSemaphoreRefusesUse)
{
    LogCapture capture;
    Semaphore semaphore;
    semaphore.Destroy();
    EXPECT_FALSE(semaphore.IsCreated());
    semaphore.Signal();
    semaphore.WaitForSignal();   // returns at once instead of using a dead object
    EXPECT_FALSE(semaphore.TryWaitForSignal());
    EXPECT_EQ(capture.Count(), 2u);
    // The same object can be used again after Create.
    semaphore.Create();
    semaphore.Signal();
    EXPECT_TRUE(semaphore.TryWaitForSignal());
}

TEST(Semaphore, WaitSurvivesInterruptingSignals)
{
    InterruptingSignal handler;
    g_SignalsReceived = 0;
    struct Shared
    {
        Semaphore semaphore;
        std::atomic<bool> waiting{false};
        std::atomic<bool> woke{false};
    } shared;
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            Shared* s = static_cast<Shared*>(data);
            s->waiting = true;
            s->semaphore.WaitForSignal();
            s->woke = true;
            return nullptr;
        },
        &shared);
    while (!shared.waiting)
        Thread::Sleep(0.0005);
    for (int i = 0; i < 10; ++i)
    {
        pthread_kill(thread.GetThreadID(), SIGUSR2);
        Thread::Sleep(0.002);
    }
    EXPECT_GT(g_SignalsReceived.load(), 0);
    // Ten interruptions must not pass for a signal: the wait has to resume after each.
    EXPECT_FALSE(shared.woke);
    // Has to come before the join, since the entry does not look at quit requests and would stay
    // in its wait.
    shared.semaphore.Signal();
    thread.WaitForExit();
    EXPECT_TRUE(shared.woke);
}

TEST(Mutex, RecursiveAndExclusive)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());   // the owner may lock again
    mutex.Unlock();

    // Starts at -1 to tell a thread that gave no answer from one that was refused, which stores 0.
    std::atomic<int> otherGotIt{-1};
    std::pair<Mutex*, std::atomic<int>*> args(&mutex, &otherGotIt);
    Thread thread;
    thread.Run(
        [](void* data) -> void*
        {
            auto* args = static_cast<std::pair<Mutex*, std::atomic<int>*>*>(data);
            // Asked from a second thread, as the owner's own TryLock succeeds by recursion. The
            // test locked twice and unlocked once, so it still holds the mutex.
            const bool got = args->first->TryLock();
            if (got)
                args->first->Unlock();
            args->second->store(got ? 1 : 0);
            return nullptr;
        },
        &args);
    thread.WaitForExit();
    EXPECT_EQ(otherGotIt.load(), 0);
    // Gives back the last lock, without which the mutex would not be free for the wait that
    // follows.
    mutex.Unlock();
    mutex.WaitUntilUnlocked();
    // Declared after the mutex, so it is destroyed first and unlocks while the mutex still exists.
    Mutex::AutoLock lock(mutex);
}

TEST(StartupClock, FirstCallIsExactlyZeroOnMonotonicClock)
{
    StartupClock clock;
    // An origin of 0 means that no call has set it yet.
    EXPECT_EQ(clock.GetOriginNanoseconds(), 0);
    // The readings before and after the first call enclose the origin that call takes.
    const int64_t before = MonotonicNow();
    EXPECT_EQ(clock.SecondsSinceFirstCall(), 0.0);
    const int64_t after = MonotonicNow();
    // The origin is a monotonic reading, not a wall-clock one (those are ~1.7e18 ns).
    EXPECT_GE(clock.GetOriginNanoseconds(), before);
    EXPECT_LE(clock.GetOriginNanoseconds(), after);

    double previous = 0.0;
    for (int i = 0; i < 100; ++i)
    {
        const double now = clock.SecondsSinceFirstCall();
        EXPECT_GE(now, previous);
        previous = now;
    }
    Thread::Sleep(0.01);
    const double later = clock.SecondsSinceFirstCall();
    EXPECT_GE(later, 0.01);
    // This clock reading is taken after later was, so it bounds it from above, as the sleep does
    // from below.
    EXPECT_LE(later, static_cast<double>(MonotonicNow() - clock.GetOriginNanoseconds()) * 1e-9);
}

TEST(StartupClock, ProcessClockAndUptime)
{
    const double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    EXPECT_GE(GetTimeSinceStartup(), first);

    // Read before the uptime, so the uptime can't be smaller; the second allowed above it leaves
    // room for a delay between the two readings.
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double uptime = GetUptimeSeconds();
    const double reference = static_cast<double>(boot.tv_sec) + boot.tv_nsec * 1e-9;
    EXPECT_GE(uptime, reference);
    EXPECT_LT(uptime - reference, 1.0);
    // The system started before this process did.
    EXPECT_GE(uptime, GetTimeSinceStartup());
}

namespace
{
std::atomic<int> g_Destroyed{0};

struct SharedThing : ThreadSharedObject
{
    // The tests name the same label here and in VEXRA_NEW, once for the base and once for the
    // allocation.
    explicit SharedThing(MemoryLabel label) : ThreadSharedObject(label) {}
    ~SharedThing() override { g_Destroyed.fetch_add(1); }
    int payload[8] = {};
};

// The virtual destructor and the field give this base a size of its own, which moves the second
// base away from the start of the object.
struct OtherBase
{
    virtual ~OtherBase() = default;
    double value = 1.0;
};

// ThreadSharedObject is not the first base: its address differs from the block's.
struct SecondBaseThing : OtherBase, ThreadSharedObject
{
    SecondBaseThing() : ThreadSharedObject(MemLabel::Test) {}
    ~SecondBaseThing() override { g_Destroyed.fetch_add(1); }
};
}

TEST(ThreadSharedObject, LastReleaseDestroysOnce)
{
    g_Destroyed = 0;
    SharedThing* thing = VEXRA_NEW(SharedThing, MemLabel::Test)(MemLabel::Test);
    // The creator holds the first reference, so Retain makes 2 and the first Release returns to 1
    // without destroying anything.
    EXPECT_EQ(thing->GetRefCount(), 1);
    thing->Retain();
    thing->Release(MemLabel::Test);
    EXPECT_EQ(g_Destroyed.load(), 0);
    EXPECT_EQ(thing->GetRefCount(), 1);
    thing->Release();
    EXPECT_EQ(g_Destroyed.load(), 1);

    SecondBaseThing* second = VEXRA_NEW(SecondBaseThing, MemLabel::Test)();
    ThreadSharedObject* base = second;
    // Makes sure that the two addresses really differ; with equal ones the release below would not
    // show that the block is found from a shifted base.
    EXPECT_NE(static_cast<void*>(base), static_cast<void*>(second));
    base->Release(MemLabel::Test);
    EXPECT_EQ(g_Destroyed.load(), 2);
}

TEST(ThreadSharedObject, ConcurrentRetainRelease)
{
    g_Destroyed = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    SharedThing* thing = VEXRA_NEW(SharedThing, MemLabel::Test)(MemLabel::Test);
    // Each thread holds one reference and drops it at the end; the creator's goes first.
    for (int i = 0; i < kThreads; ++i)
        thing->Retain();
    // All the threads' references exist before the first thread starts, so neither a thread nor
    // the creator can bring the count to 0 while another still uses the object.
    Thread threads[kThreads];
    for (Thread& t : threads)
        t.Run(
            [](void* data) -> void*
            {
                SharedThing* object = static_cast<SharedThing*>(data);
                for (int round = 0; round < kRounds; ++round)
                {
                    object->Retain();
                    // This thread's lasting reference and the one just taken make 2, whatever the
                    // others do meanwhile.
                    EXPECT_GE(object->GetRefCount(), 2);
                    object->Release();
                }
                object->Release();
                return nullptr;
            },
            thing);
    // May run while the threads are still busy; whichever Release comes last destroys the object,
    // so it is not touched after the joins.
    thing->Release();
    for (Thread& t : threads)
        t.WaitForExit();
    EXPECT_EQ(g_Destroyed.load(), 1);
}

// A tally holds its counts back until Apply: references taken and let go of cancel out, a fifth
// record applies the oldest slot's count, and a record whose last reference is let go of through
// the tally is destroyed in Apply, not before.
TEST(ThreadSharedReferenceTally, CountsAreAppliedOncePerRecordAndDestructionWaitsForApply)
{
    g_Destroyed = 0;
    SharedThing* things[5];
    for (SharedThing*& thing : things)
        thing = VEXRA_NEW(SharedThing, MemLabel::Test)(MemLabel::Test);
    {
        ThreadSharedReferenceTally tally;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tally.Retain(things[0]), things[0]);
        tally.Release(things[0]);
        tally.Retain(things[1]);
        tally.Release(things[1]);
        // Null is accepted and takes no slot. If it took one, the fourth record would already push
        // out the first, and the count of 1 checked below would be 3.
        tally.Retain(static_cast<SharedThing*>(nullptr));
        tally.Release(nullptr);
        tally.Retain(things[2]);
        tally.Retain(things[3]);
        EXPECT_EQ(things[0]->GetRefCount(), 1);   // nothing applied yet
        tally.Retain(things[4]);                   // no slot left: the first slot is applied
        EXPECT_EQ(things[0]->GetRefCount(), 3);
        EXPECT_EQ(things[4]->GetRefCount(), 1);
        tally.Apply();
        // Every record starts at 1: the first ends at 1 + 3 - 1 = 3, the second at 1 + 1 - 1 = 1,
        // the others at 1 + 1 = 2.
        const int32_t expected[5] = {3, 1, 2, 2, 2};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(things[i]->GetRefCount(), expected[i]) << i;

        // Each holder lets go through the tally: the records go in Apply.
        tally.Release(things[1]);
        for (int i = 0; i < 2; ++i)
            tally.Release(things[2]);
        EXPECT_EQ(g_Destroyed.load(), 0);
        tally.Apply();
        EXPECT_EQ(g_Destroyed.load(), 2);
        tally.Release(things[3]);   // applied by the destructor
    }
    EXPECT_EQ(things[3]->GetRefCount(), 1);
    // Three references are left on the first record, one on the fourth and two on the fifth. With
    // the two records already gone this makes five destructions.
    for (int i : {0, 0, 0, 3, 4, 4})
        things[i]->Release();
    EXPECT_EQ(g_Destroyed.load(), 5);
}

// A tally made wider counts that many records before the oldest slot is applied (the slot count
// clamped to 1..kMaxSlots), and cycling through as many records as it has slots applies nothing
// before Apply.
TEST(ThreadSharedReferenceTally, AWiderTallyHoldsAsManyRecordsAsItHasSlots)
{
    struct Case
    {
        int32_t slots;
        int32_t held;   // records counted before the first is applied
    };
    const Case cases[] = {{0, 1}, {1, 1}, {6, 6}, {ThreadSharedReferenceTally::kMaxSlots, ThreadSharedReferenceTally::kMaxSlots},
                          {100, ThreadSharedReferenceTally::kMaxSlots}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.slots << " slots");
        g_Destroyed = 0;
        std::vector<SharedThing*> things;
        // Makes one record more than the tally can hold, for the step that forces a slot out.
        for (int32_t i = 0; i <= c.held; ++i)
            things.push_back(VEXRA_NEW(SharedThing, MemLabel::Test)(MemLabel::Test));
        {
            ThreadSharedReferenceTally tally(c.slots);
            // Going round three times finds the records in their slots again, so a count of 3
            // gathers in each. Any slot applied early would show as a count above 1.
            for (int round = 0; round < 3; ++round)
                for (int32_t i = 0; i < c.held; ++i)
                    tally.Retain(things[i]);
            EXPECT_EQ(things[0]->GetRefCount(), 1);   // nothing applied yet
            tally.Retain(things[c.held]);              // one record more: the oldest slot is applied
            EXPECT_EQ(things[0]->GetRefCount(), 4);
            EXPECT_EQ(things[c.held]->GetRefCount(), 1);
        }
        for (int32_t i = 0; i <= c.held; ++i)
        {
            // The extra record was taken once, 1 + 1 = 2, and applied when the tally was
            // destroyed; the others have 1 + 3 = 4.
            EXPECT_EQ(things[i]->GetRefCount(), i == c.held ? 2 : 4) << i;
            things[i]->ReleaseMany(things[i]->GetRefCount());
        }
        EXPECT_EQ(g_Destroyed.load(), c.held + 1);
    }
}

// Many records taken and let go of in an uneven order, evicting slots all along (their index
// entries moved back as slots are reused), end with the same counts as counting each reference
// one by one, for every width.
TEST(ThreadSharedReferenceTally, ChurnThroughEvictionsEndsWithTheExactCounts)
{
    const int32_t kRecords = 40;
    for (int32_t slots : {1, 4, 7, static_cast<int32_t>(ThreadSharedReferenceTally::kMaxSlots)})
    {
        SCOPED_TRACE(testing::Message() << slots << " slots");
        g_Destroyed = 0;
        std::vector<SharedThing*> things;
        // A plain count per record to compare against, starting at the creator's one reference.
        std::vector<int32_t> expected(kRecords, 1);
        for (int32_t i = 0; i < kRecords; ++i)
            things.push_back(VEXRA_NEW(SharedThing, MemLabel::Test)(MemLabel::Test));
        {
            ThreadSharedReferenceTally tally(slots);
            uint32_t state = 12345;
            for (int step = 0; step < 5000; ++step)
            {
                // The fixed start and unsigned wraparound repeat the same sequence on every run.
                // The two low bits step through 0 to 3 in turn, so every fourth step draws from
                // all 40 records and the rest from the first 12.
                state = state * 1103515245u + 12345u;
                // Mostly a few hot records, sometimes any of them, as node preparation sees.
                const int32_t i = static_cast<int32_t>((state >> 16) % ((state & 3) == 0 ? kRecords : 12));
                // A record whose true count is 1 is retained whatever the drawn bit says, so no
                // record loses its last reference during the churn.
                if ((state >> 8 & 1) != 0 || expected[i] <= 1)
                {
                    tally.Retain(things[i]);
                    ++expected[i];
                }
                else
                {
                    tally.Release(things[i]);
                    --expected[i];
                }
            }
        }
        // The tally has left its scope and applied what it still held, so the counts are final
        // here.
        for (int32_t i = 0; i < kRecords; ++i)
        {
            EXPECT_EQ(things[i]->GetRefCount(), expected[i]) << i;
            things[i]->ReleaseMany(things[i]->GetRefCount());
        }
        EXPECT_EQ(g_Destroyed.load(), kRecords);
    }
}
