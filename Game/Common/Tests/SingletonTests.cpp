// The singletons: one construction under racing first accesses, retry after a failed
// construction, the self-asking constructor refused, nested creation of another type.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Game/Common/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace GameTests;

// Drives the game's lazily made singletons through get_Instance, which builds on first use, and
// GetExisting, which just looks. Instances and the static construction count outlive a test, so
// SetUp starts the runtime, then clears both; an exact count such as 1 or 2 would otherwise
// include earlier tests. The random-id test at the end needs no singletons and starts the runtime
// itself.
class SingletonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureRuntime();
        Game::ResetSingletonsForTests();
        Counted::constructed = 0;
    }
};

TEST_F(SingletonTest, RacingFirstAccessesConstructOnce)
{
    cv::EnableThreadAttach();
    constexpr int kThreads = 16;
    std::atomic<int> ready{0};
    Counted* seen[kThreads] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            cv::Thread* thread = cv::AttachThread();
            // A spin barrier: a worker counts itself in and yields until 16 are ready, so the
            // first accesses fall close together. Without it an early thread could finish the
            // construction before the others ask.
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            // A worker writes its own slot and the slots are read after the joins, so the array
            // needs no lock.
            seen[i] = Counted::get_Instance();
            cv::DetachThread(thread);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Counted::constructed.load(), 1);
    for (Counted* instance : seen)
        EXPECT_EQ(instance, Counted::get_Instance());
    EXPECT_EQ(Counted::get_Instance()->serial, 1);
}

TEST_F(SingletonTest, ThrowingConstructorStoresNothingAndIsRetried)
{
    Flaky::failing = true;
    EXPECT_EQ(Flaky::GetExisting(), nullptr) << "not made yet, and the look-up makes none";
    EXPECT_THROW(Flaky::get_Instance(), System::InvalidOperationException*);
    EXPECT_THROW(Flaky::get_Instance(), System::InvalidOperationException*) << "tried again";
    EXPECT_EQ(Flaky::GetExisting(), nullptr);
    // SetUp does not touch this flag, so clearing it here also keeps the failure out of later
    // tests.
    Flaky::failing = false;
    Flaky* made = Flaky::get_Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Flaky::get_Instance(), made);
    EXPECT_EQ(Flaky::GetExisting(), made);
}

TEST_F(SingletonTest, ConstructorAskingForItselfRaises)
{
    try
    {
        SelfAsking::get_Instance();
        ADD_FAILURE() << "no exception";
    }
    catch (System::InvalidOperationException* e)
    {
        EXPECT_EQ(Utf8(e->message),
                  "The constructor of GameTests.SelfAsking asks for its own singleton instance, which it is still building.");
    }
    EXPECT_THROW(SelfAsking::get_Instance(), System::InvalidOperationException*) << "still refused, nothing stored";
}

TEST_F(SingletonTest, TypesAreIndependentAndMayCreateEachOther)
{
    Dependent* dependent = Dependent::get_Instance();
    EXPECT_EQ(dependent->other, Counted::get_Instance());
    EXPECT_EQ(Counted::constructed.load(), 1);
    EXPECT_EQ(Dependent::get_Instance(), dependent);
    cv::CollectGarbage();
    EXPECT_EQ(Counted::get_Instance()->serial, 1) << "the instance survives collections";
}

TEST_F(SingletonTest, ResetForTestsForgetsEveryInstance)
{
    Counted* first = Counted::get_Instance();
    Lazy* lazy = Lazy::get_Instance();
    EXPECT_EQ(Lazy::get_Instance(), lazy);
    Game::ResetSingletonsForTests();
    EXPECT_NE(Counted::get_Instance(), first);
    // The reset drops instances but leaves the counter running: one construction before it and one
    // after make 2.
    EXPECT_EQ(Counted::constructed.load(), 2);
    EXPECT_NE(Lazy::get_Instance(), lazy);
}

TEST(CommonUtilTest, NewRandomIdIsPositiveWithItsVersionBits)
{
    EnsureRuntime();
    for (int i = 0; i < 256; ++i)
    {
        const int64_t id = Game::CommonUtil::NewRandomId();
        // The two bounds fix the top four bits at 0100: the sign bit is clear, bit 62 is set, and
        // bits 61 and 60 are clear. In hexadecimal the id's first of sixteen digits is 4.
        EXPECT_GE(id, int64_t{1} << 62);
        EXPECT_LT(id, (int64_t{1} << 62) + (int64_t{1} << 60));
    }
}
}  // namespace
