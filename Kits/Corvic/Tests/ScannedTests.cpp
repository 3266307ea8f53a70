// Scanned native memory: objects and vectors in it keep the managed objects they reference alive,
// where the same references in ordinary native memory do not.
#include <gc/gc.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/Corvic/Tests/ChildRun.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

namespace
{
constexpr int kHeld = 32;

// Holders of kHeld counters, each counting its collected ones through a finalizer.
struct PlainHolder
{
    Tests::Counter* counters[kHeld] = {};
};
struct ScannedHolder : PlainHolder, cv::Scanned
{
};
struct alignas(64) WideScanned : cv::Scanned
{
    Tests::Counter* counter = nullptr;
};

int gCollected = 0;
void CountCollected(void*, void*)
{
    ++gCollected;
}

// A counter whose collection is counted, labelled with its number.
Tests::Counter* NewTracked(int number)
{
    Tests::Counter* counter = cv::New<Tests::Counter>();
    counter->count = number;
    GC_REGISTER_FINALIZER_NO_ORDER(counter, &CountCollected, nullptr, nullptr, nullptr);
    return counter;
}

// How many tracked counters collections free, once the stack holds none of them any more.
int CollectTracked()
{
    for (int i = 0; i < 2000; ++i)
        cv::New<Tests::Counter>();
    gCollected = 0;
    for (int round = 0; round < 3; ++round)
    {
        cv::CollectGarbage();
        GC_invoke_finalizers();
    }
    return gCollected;
}

template <class Holder>
[[gnu::noinline]] Holder* FillHolder()
{
    auto* holder = new Holder();
    for (int i = 0; i < kHeld; ++i)
        holder->counters[i] = NewTracked(i);
    return holder;
}

[[gnu::noinline]] void FillVector(cv::ScannedVector<Tests::Counter*>& counters)
{
    for (int i = 0; i < 1000; ++i)
        counters.push_back(NewTracked(i));
}

class ScannedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tests::EnsureRuntime();
        m_Stress = cv::GetGCStress();
        cv::SetGCStress(0);
        CollectTracked();  // what earlier tests left is counted before this one starts
    }
    void TearDown() override { cv::SetGCStress(m_Stress); }
    uint32_t m_Stress = 0;
};

TEST_F(ScannedTest, AScannedObjectKeepsWhatItsMembersReferenceWhereAPlainOneDoesNot)
{
    std::unique_ptr<PlainHolder> plain(FillHolder<PlainHolder>());
    EXPECT_GT(CollectTracked(), kHeld / 2) << "ordinary native memory is out of the collector's sight";

    std::unique_ptr<ScannedHolder> scanned(FillHolder<ScannedHolder>());
    EXPECT_EQ(CollectTracked(), 0);
    for (int i = 0; i < kHeld; ++i)
        EXPECT_EQ(scanned->counters[i]->count, i);
    scanned.reset();
    EXPECT_GT(CollectTracked(), kHeld / 2) << "a freed scanned block keeps nothing";
}

// The program's own static data, zeroed and initialised: the collector scans it (under a
// sanitizer whose runtime is linked into the program, all of it but the runtime's tables).
namespace
{
PlainHolder gZeroedHolder;
PlainHolder gInitialisedHolder = {{reinterpret_cast<Tests::Counter*>(&gZeroedHolder)}};

[[gnu::noinline]] void FillGlobals()
{
    for (int i = 0; i < kHeld; ++i)
    {
        gZeroedHolder.counters[i] = NewTracked(i);
        gInitialisedHolder.counters[i] = NewTracked(kHeld + i);
    }
}
}  // namespace

TEST_F(ScannedTest, TheProgramsStaticDataKeepsWhatItReferences)
{
    FillGlobals();
    EXPECT_EQ(CollectTracked(), 0);
    for (int i = 0; i < kHeld; ++i)
    {
        EXPECT_EQ(gZeroedHolder.counters[i]->count, i);
        EXPECT_EQ(gInitialisedHolder.counters[i]->count, kHeld + i);
    }
    gZeroedHolder = PlainHolder();
    gInitialisedHolder = PlainHolder();
    EXPECT_GT(CollectTracked(), kHeld) << "cleared globals keep nothing";
}

TEST_F(ScannedTest, AScannedVectorKeepsItsElementsAsItGrowsAndShrinks)
{
    cv::ScannedVector<Tests::Counter*> counters;
    FillVector(counters);
    EXPECT_EQ(CollectTracked(), 0);
    counters.resize(10);
    counters.shrink_to_fit();
    EXPECT_GT(CollectTracked(), 900) << "the elements it no longer holds";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(counters[static_cast<size_t>(i)]->count, i);
}

TEST_F(ScannedTest, BlocksHaveTheAlignmentTheTypeAsks)
{
    std::vector<std::unique_ptr<WideScanned>> wide;
    for (int i = 0; i < 8; ++i)
    {
        wide.push_back(std::make_unique<WideScanned>());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.back().get()) % 64, 0u);
    }
    auto* many = new WideScanned[5];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % 64, 0u);
    many[4].counter = NewTracked(4);
    delete[] many;
    cv::ScannedVector<Tests::Point> points(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(points.data()) % alignof(Tests::Point), 0u);
}

[[gnu::noinline]] Tests::NativeEvents* NewEventsWithTrackedHandler()
{
    auto* events = cv::New<Tests::NativeEvents>();
    events->changed.Add(cv::Delegate<void()>::FromLambda([events] { ++events->fired; }));
    GC_REGISTER_FINALIZER_NO_ORDER(events->changed.Get(), &CountCollected, nullptr, nullptr, nullptr);
    return events;
}

// A managed object's native record members are scanned (an event holds its delegate there);
// native numbers and pointers leave a class pointer-free.
TEST_F(ScannedTest, ANativeRecordMemberKeepsTheManagedObjectsItHolds)
{
    EXPECT_EQ(Tests::NativeNumbers::StaticClass()->flags & cv::kClassPointerFree, cv::kClassPointerFree);
    EXPECT_EQ(Tests::NativeEvents::StaticClass()->flags & cv::kClassPointerFree, 0u);
    cv::ScannedVector<Tests::NativeEvents*> events;
    for (int i = 0; i < kHeld; ++i)
        events.push_back(NewEventsWithTrackedHandler());
    EXPECT_EQ(CollectTracked(), 0) << "no handler collected while its event is alive";
    for (Tests::NativeEvents* each : events)
    {
        each->changed.Get()->Invoke();
        EXPECT_EQ(each->fired, 1);
    }
}

// A scanned block made before the runtime starts the collector starts it with the runtime's
// settings; the runtime then starts as usual.
TEST(ScannedStartTest, DISABLED_ChildMakesABlockBeforeTheRuntime)
{
    auto* first = new ScannedHolder();
    Tests::EnsureRuntime();
    ASSERT_TRUE(cv::IsInitialized());
    ASSERT_EQ(GC_get_all_interior_pointers(), 1);
    first->counters[0] = cv::New<Tests::Counter>();
    first->counters[0]->label = cv::Str("kept");
    cv::CollectGarbage();
    ASSERT_TRUE(first->counters[0]->label == "kept");
    delete first;
}

TEST(ScannedStartTest, ABlockMadeBeforeTheRuntimeStartsTheCollectorAsTheRuntimeWould)
{
    const CorvicTests::ChildRun run = CorvicTests::RunChild("ScannedStartTest.DISABLED_ChildMakesABlockBeforeTheRuntime",
                                                            "~5", nullptr);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.errors;
}
}  // namespace
