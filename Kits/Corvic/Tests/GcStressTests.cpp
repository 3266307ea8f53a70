// The collector stress run: its seed, where its collections fall, and what it writes when it
// starts, crashes or fails a test (each of those in a child run of this program).
#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Tests/ChildRun.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"
#include "Kits/Corvic/Tests/StressFailureReport.h"

namespace
{
using CorvicTests::ChildRun;
using CorvicTests::RunChild;

// Under a sanitizer a crash reaches the sanitizer's handler, which reports it and ends the process
// its own way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHandlesCrashes = true;
#elif defined(__has_feature)
// Reached where the two macros above are not defined but the compiler can be asked about its
// sanitizers directly.
constexpr bool kSanitizerHandlesCrashes = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool kSanitizerHandlesCrashes = false;
#endif

// The collection points of `allocations` allocations under the current setting: the allocations
// (from 1) before which a collection ran.
std::vector<int> CollectionPoints(int allocations)
{
    std::vector<int> points;
    for (int i = 1; i <= allocations; ++i)
    {
        // The collector's running number changes with each collection, whichever thread started
        // it, so a change across one allocation marks that allocation. This makes the count exact
        // only while no other thread allocates; OwnCollectionPoints is for the other case.
        const auto before = GC_get_gc_no();
        cv::New<Tests::Counter>();
        if (GC_get_gc_no() != before)
            points.push_back(i);
    }
    return points;
}

// The same for the collections this thread's allocations start (another thread's collections
// aside).
pthread_t gPointsThread;
// Cleared before each measured allocation and set by the callback, so it speaks of that one
// allocation only.
std::atomic<bool> gStartedHere{false};
// The collector calls this on the thread that starts a collection, so comparing thread ids tells
// this thread's collections from the others'. It only compares and stores, and must not allocate
// managed objects itself.
void NoteCollectionStart()
{
    if (pthread_equal(pthread_self(), gPointsThread))
        gStartedHere = true;
}
// Measures through the collector's start callback instead of its running number. The thread id is
// stored before the callback is installed, because the callback reads it, and the previous
// callback is put back at the end. The id and the flag are globals, so only one measurement can
// run at a time.
std::vector<int> OwnCollectionPoints(int allocations)
{
    gPointsThread = pthread_self();
    const GC_start_callback_proc previous = GC_get_start_callback();
    GC_set_start_callback(&NoteCollectionStart);
    std::vector<int> points;
    for (int i = 1; i <= allocations; ++i)
    {
        gStartedHere = false;
        cv::New<Tests::Counter>();
        if (gStartedHere)
            points.push_back(i);
    }
    GC_set_start_callback(previous);
    return points;
}

// The stress setting and its seed belong to the whole process. The fixture keeps both before a
// test changes them and puts them back afterwards, so one test's setting does not reach the next.
class GcStressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureRuntime();
        m_Every = cv::GetGCStress();
        m_Seed = cv::GetGCStressSeed();
    }
    // The run's own setting again (this program also runs as a stress run).
    void TearDown() override
    {
        // The seed goes first because a setting starts its intervals from the seed in force when
        // it is made. The tests below keep the same order.
        cv::SetGCStressSeed(m_Seed);
        cv::SetGCStress(m_Every);
    }
    uint32_t m_Every = 0;
    uint64_t m_Seed = 0;
};

TEST_F(GcStressTest, ASeedDrawsTheSameCollectionsEveryTimeAndSeedZeroTheFormerFixedOnes)
{
    cv::SetGCStressSeed(0);
    cv::SetSampledGCStress(8);
    // The gaps between the expected points are 10, 10, 1, 1, 9, 1, 8, 1, 8, 8 and 2: sampled
    // intervals vary, unlike those of a fixed period.
    const std::vector<int> zero = CollectionPoints(60);
    // The points the one fixed seed gave before seeds were taken.
    EXPECT_EQ(zero, (std::vector<int>{10, 20, 21, 22, 31, 32, 40, 41, 49, 57, 59}));
    cv::SetSampledGCStress(8);
    EXPECT_EQ(CollectionPoints(60), zero) << "a setting starts its intervals from its seed again";

    // Holds the points of the seeds tried so far, beginning with seed 0, so each new seed is
    // compared with all earlier ones and not just with its neighbour.
    std::vector<std::vector<int>> seen = {zero};
    for (uint64_t seed : {1ull, 2ull, 3ull, 0xFFFFFFFFFFFFFFFFull})
    {
        cv::SetGCStressSeed(seed);
        cv::SetSampledGCStress(8);
        const std::vector<int> points = CollectionPoints(60);
        // Setting the same value again rewinds the intervals. Without it the second measurement
        // would carry on from where the first 60 allocations ended.
        cv::SetSampledGCStress(8);
        EXPECT_EQ(CollectionPoints(60), points) << seed;
        for (const std::vector<int>& other : seen)
            EXPECT_NE(points, other) << "seed " << seed << " draws intervals of its own";
        seen.push_back(points);
    }
}

TEST_F(GcStressTest, TheSeedShiftsAFixedPeriodsFirstCollection)
{
    struct Case
    {
        uint64_t seed;
        std::vector<int> points;
    };
    // With a period of 5 the first collection falls at 5 - seed % 5 and the others follow every 5
    // allocations. Seed 1 gives 4, 9, 14, seed 4 gives 1, 6, 11, and seed 5 wraps round to the
    // points of seed 0.
    const Case cases[] = {
        {0, {5, 10, 15}},
        {1, {4, 9, 14}},
        {4, {1, 6, 11}},
        {5, {5, 10, 15}},
    };
    for (const Case& c : cases)
    {
        cv::SetGCStressSeed(c.seed);
        cv::SetGCStress(5);
        EXPECT_EQ(CollectionPoints(15), c.points) << c.seed;
    }
}

TEST_F(GcStressTest, AnotherThreadsAllocationsDoNotMoveThisThreadsCollections)
{
    cv::SetGCStressSeed(9);
    cv::SetSampledGCStress(8);
    // The reference: the points of 400 allocations with no second thread at work. The size check
    // after it keeps two nearly empty lists from counting as agreement.
    const std::vector<int> alone = OwnCollectionPoints(400);
    ASSERT_GT(alone.size(), 20u);

    cv::EnableThreadAttach();
    std::atomic<bool> stop{false};
    std::atomic<int> made{0};
    std::thread other([&] {
        // The thread attaches before its first managed allocation and detaches after its last one,
        // on the same thread.
        cv::Thread* attached = cv::AttachThread();
        while (!stop)
        {
            cv::New<Tests::Counter>();
            ++made;
        }
        cv::DetachThread(attached);
    });
    // Waits until the other thread is really allocating, so the second measurement overlaps with
    // its work instead of finishing before it starts.
    while (made < 1000)
        std::this_thread::yield();
    // Starts this thread's intervals from the seed again, as before the first measurement. The
    // other thread has already made its first thousand objects and goes on allocating.
    cv::SetSampledGCStress(8);
    const std::vector<int> together = OwnCollectionPoints(400);
    // The other thread loops until it sees this flag, so it must be set before the join. No fatal
    // assertion may come between the thread's start and the join: its early return would destroy a
    // joinable std::thread, which ends the program.
    stop = true;
    other.join();
    EXPECT_EQ(together, alone) << "the other thread made " << made << " objects meanwhile";
}

// The child runs' own tests: run only by the tests below, in a process of their own.
TEST_F(GcStressTest, DISABLED_ChildStartsTheRuntime) {}
TEST_F(GcStressTest, DISABLED_ChildCrashesBySegmentationFault)
{
    // The volatile target makes the store an effect that has to be carried out.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}
TEST_F(GcStressTest, DISABLED_ChildAborts)
{
    std::abort();
}
TEST_F(GcStressTest, DISABLED_ChildFailsTwice)
{
    // Called before the failures are added. Two of them follow so that
    // AFailingTestWritesItsNameAndTheSeedOnce can see that a test is reported once, not once for
    // each failure.
    CorvicTests::ReportStressFailures();
    ADD_FAILURE() << "first";
    ADD_FAILURE() << "second";
}

TEST(GcStressRunTest, TheEnvironmentsSettingAndSeedAreWrittenWhenTheRunStarts)
{
    struct Case
    {
        const char* stress;
        const char* seed;
        const char* line;
    };
    // A plain number is a fixed period and a leading ~ an average. A seed inside the setting wins
    // over the separate one ("~24:5" with "6" runs with 5), and with neither the seed is 0.
    // Hexadecimal is taken but written back in decimal, so 0x10 shows as 16. The last row uses the
    // largest 64-bit seed.
    const Case cases[] = {
        {"~24:5", nullptr,
         "collector stress: a collection after 24 managed allocations on average with seed 5 "
         "(CORVIC_GC_STRESS=~24:5 repeats the run)\n"},
        {"~24", "5",
         "collector stress: a collection after 24 managed allocations on average with seed 5 "
         "(CORVIC_GC_STRESS=~24:5 repeats the run)\n"},
        {"~24:5", "6",
         "collector stress: a collection after 24 managed allocations on average with seed 5 "
         "(CORVIC_GC_STRESS=~24:5 repeats the run)\n"},
        {"~24", nullptr,
         "collector stress: a collection after 24 managed allocations on average with seed 0 "
         "(CORVIC_GC_STRESS=~24:0 repeats the run)\n"},
        {"7", nullptr,
         "collector stress: a collection every 7 managed allocations with seed 0 (CORVIC_GC_STRESS=7:0 repeats the run)\n"},
        {"7:0x10", nullptr,
         "collector stress: a collection every 7 managed allocations with seed 16 (CORVIC_GC_STRESS=7:16 repeats the "
         "run)\n"},
        {"~3", "18446744073709551615",
         "collector stress: a collection after 3 managed allocations on average with seed 18446744073709551615 "
         "(CORVIC_GC_STRESS=~3:18446744073709551615 repeats the run)\n"},
    };
    for (const Case& c : cases)
    {
        const ChildRun run = RunChild("GcStressTest.DISABLED_ChildStartsTheRuntime", c.stress, c.seed);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.stress;
        // Compares the child's whole error text, so anything else written there fails the test
        // too.
        EXPECT_EQ(run.errors, c.line) << c.stress;
    }
}

TEST(GcStressRunTest, ASettingThatIsNoStressTextIsReportedAndCollectsNothing)
{
    struct Case
    {
        const char* stress;
        const char* seed;
    };
    // Among the refused texts are a missing number, trailing letters, an empty or negative seed, a
    // period of 2^32, which is one more than 32 bits hold, and a seed too large for 64 bits.
    // "five" shows that the separate seed is checked as well.
    const Case cases[] = {
        {"~", nullptr}, {"~x", nullptr}, {"24x", nullptr}, {"~24:", nullptr}, {"~24:5x", nullptr},
        {"~24:-5", nullptr}, {"~4294967296", nullptr}, {"~24", "five"}, {"~24:99999999999999999999", nullptr},
    };
    for (const Case& c : cases)
    {
        const ChildRun run = RunChild("GcStressTest.DISABLED_ChildStartsTheRuntime", c.stress, c.seed);
        // A refused setting does not fail the run: the child goes on without stress and ends
        // normally.
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.stress;
        EXPECT_NE(run.errors.find(" is no stress setting (n or ~n"), std::string::npos) << c.stress << ": " << run.errors;
        EXPECT_EQ(run.errors.find("collector stress:"), std::string::npos) << c.stress << ": " << run.errors;
    }
    // "0" is a setting: no collections, and nothing to report.
    EXPECT_EQ(RunChild("GcStressTest.DISABLED_ChildStartsTheRuntime", "~0:5", nullptr).errors, "");
}

TEST(GcStressRunTest, ACrashWritesItsSignalAndSeedAndEndsTheRunByThatSignal)
{
    struct Case
    {
        const char* test;
        int signal;
        const char* line;
    };
    const Case cases[] = {
        {"GcStressTest.DISABLED_ChildCrashesBySegmentationFault", SIGSEGV,
         "collector stress: signal 11 with seed 77 (CORVIC_GC_STRESS=~5:77 repeats the run)\n"},
        {"GcStressTest.DISABLED_ChildAborts", SIGABRT,
         "collector stress: signal 6 with seed 77 (CORVIC_GC_STRESS=~5:77 repeats the run)\n"},
    };
    for (const Case& c : cases)
    {
        // The status must show a death by the signal itself and not an exit code, so the report
        // must not swallow the crash. Under a sanitizer only an unsuccessful end can be expected.
        const ChildRun run = RunChild(c.test, "~5", "77");
        if (kSanitizerHandlesCrashes)
            EXPECT_FALSE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << c.test;
        else
            EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << c.test << ": " << run.status;
        // Searches instead of comparing the whole text, because the line written at the start of
        // the run comes before this one and a sanitizer may add its own report.
        EXPECT_NE(run.errors.find(c.line), std::string::npos) << c.test << ": " << run.errors;
    }
    // Outside a stress run the crash is the plain one.
    const ChildRun plain = RunChild("GcStressTest.DISABLED_ChildCrashesBySegmentationFault", nullptr, nullptr);
    EXPECT_TRUE(kSanitizerHandlesCrashes || (WIFSIGNALED(plain.status) && WTERMSIG(plain.status) == SIGSEGV));
    EXPECT_EQ(plain.errors.find("collector stress"), std::string::npos) << plain.errors;
}

TEST(GcStressRunTest, AFailingTestWritesItsNameAndTheSeedOnce)
{
    const ChildRun run = RunChild("GcStressTest.DISABLED_ChildFailsTwice", "~5", "77");
    // Exit status 1 is how a GoogleTest program ends when a test has failed, so the report leaves
    // the normal end of the run in place.
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1);
    EXPECT_EQ(run.errors,
              "collector stress: a collection after 5 managed allocations on average with seed 77 "
              "(CORVIC_GC_STRESS=~5:77 repeats the run)\n"
              "collector stress: GcStressTest.DISABLED_ChildFailsTwice failed with seed 77 "
              "(CORVIC_GC_STRESS=~5:77 repeats the run)\n");
    EXPECT_EQ(RunChild("GcStressTest.DISABLED_ChildFailsTwice", nullptr, nullptr).errors, "")
        << "no report outside a stress run";
}
}  // namespace
