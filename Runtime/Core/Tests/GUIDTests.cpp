/*
 * Checks GUID text, generation and ordering, statics created through an init/cleanup list,
 * report-once logging, and weak pointers. The static and logging tests build their own
 * InitCleanupList, so creation and destruction happen where the test asks: register first, then
 * RunInit, then RunCleanup. Counted tallies constructions and destructions in counters shared by
 * the whole program. The logging tests read their results back through a LogCapture that is alive
 * while messages are reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/GUID.h"
#include "Runtime/Core/Utilities/RegisteredStatic.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Core/Utilities/WeakPtr.h"

TEST(GUID, ToStringPutsTheLowNibbleOfEachWordFirst)
{
    struct Case
    {
        GUID guid;
        const char* text;
    };
    // The words keep their order and the eight digits inside each are reversed: 0x12345678 gives
    // "87654321", and 0x9abcdef0 gives "0fedcba9" with its zero in front.
    const Case cases[] = {
        {GUID(1, 0, 0, 0), "10000000000000000000000000000000"},
        {GUID(0x12345678, 0x9abcdef0, 0, 0xffffffff), "876543210fedcba900000000ffffffff"},
        {GUID(), "00000000000000000000000000000000"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(std::string(GUIDToString(c.guid).c_str()), c.text);
        // The extra character holds the terminating zero that EXPECT_STREQ relies on.
        char buffer[kGUIDStringLength + 1];
        GUIDToString(c.guid, buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(GUID, GenerateStoresTheUuidBytesInMemoryOrder)
{
    std::set<GUID> seen;
    for (int i = 0; i < 64; ++i)
    {
        const GUID guid = GUID::Generate();
        EXPECT_TRUE(guid.IsValid());
        // A random UUID has version 4 in the high nibble of byte 6 and the variant bits 10 at the
        // top of byte 8; bytes 4-7 are data[1] and bytes 8-11 data[2], low byte first.
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u);
        EXPECT_EQ(guid.data[2] & 0xC0, 0x80u);
        EXPECT_TRUE(seen.insert(guid).second);
    }
}

TEST(GUID, Comparisons)
{
    EXPECT_EQ(GUID(1, 2, 3, 4), GUID(1, 2, 3, 4));
    EXPECT_NE(GUID(1, 2, 3, 4), GUID(1, 2, 3, 5));
    // The first differing word decides: 1 equals 1, then 2 < 3, so the larger later words 3 and 4
    // do not count. The next check needs a strict order, which std::set<GUID> above also depends
    // on.
    EXPECT_LT(GUID(1, 2, 3, 4), GUID(1, 3, 0, 0));
    EXPECT_FALSE(GUID() < GUID());
    // Starting from non-zero words makes the check fail if Init leaves the value as it was.
    GUID g(5, 6, 7, 8);
    g.Init();
    EXPECT_FALSE(g.IsValid());
}

namespace
{
// The 64-byte alignment of the member becomes that of the whole type, which is more than the 16
// the holders ask for. The counters are static, so a test must reset them before counting.
struct Counted
{
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
    alignas(64) int value = 42;
    static inline int constructed = 0;
    static inline int destroyed = 0;
};
}

TEST(RegisteredStatic, NamesAreCutTo31Characters)
{
    // The name has 40 characters; the 31 kept are three runs of ten digits and one more "0". A
    // null second name reads back as an empty string. The holder is never registered, so it has no
    // object.
    static constinit RegisteredStatic<Counted> holder(MemLabel::Utility, 16, "0123456789012345678901234567890123456789",
                                                      nullptr, kRegisteredStaticCreateByStartupList, 0);
    EXPECT_STREQ(holder.GetFirstName(), "0123456789012345678901234567890");
    EXPECT_STREQ(holder.GetSecondName(), "");
    EXPECT_EQ(holder.GetLabel(), MemLabel::Utility);
    EXPECT_EQ(holder.Get(), nullptr);
}

TEST(RegisteredStatic, ModesCreateAtTheirTimeAndCleanupDestroys)
{
    static constinit RegisteredStatic<Counted> atOnce(MemLabel::Utility, 16, "a", "core", kRegisteredStaticCreateAtRegistration, 0);
    static constinit RegisteredStatic<Counted> byList(MemLabel::Utility, 16, "b", "core", kRegisteredStaticCreateByStartupList, 0);
    static constinit RegisteredStatic<Counted> onUse(MemLabel::Utility, 16, "c", "core", kRegisteredStaticCreateOnFirstUse, 0);
    // Reset before the first Register, because atOnce constructs its object inside that call.
    Counted::constructed = Counted::destroyed = 0;
    InitCleanupList list;
    atOnce.Register(list);
    byList.Register(list);
    onUse.Register(list);
    EXPECT_NE(atOnce.Get(), nullptr);
    EXPECT_EQ(byList.Get(), nullptr);
    list.RunInit();
    ASSERT_NE(byList.Get(), nullptr);
    EXPECT_EQ(byList->value, 42);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(byList.Get()) % 64, 0u);  // the type's alignment wins over 16
    EXPECT_EQ(onUse.Get(), nullptr);
    // The second GetOrCreate must return the same object. That leaves three constructions in all:
    // one at registration, one in RunInit and one here.
    Counted* made = onUse.GetOrCreate();
    EXPECT_EQ(onUse.GetOrCreate(), made);
    EXPECT_EQ(Counted::constructed, 3);
    // Only the list-created holder has an init; the others have clean-up only and are never done.
    EXPECT_EQ(list.GetRecord(0).done + list.GetRecord(1).done + list.GetRecord(2).done, 1);
    // Clean-up also destroys the onUse object, although it was made after RunInit, and leaves all
    // three holders null.
    list.RunCleanup();
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(atOnce.Get(), nullptr);
    EXPECT_EQ(byList.Get(), nullptr);
    EXPECT_EQ(onUse.Get(), nullptr);
}

namespace
{
// Creates the report-once set for the test and destroys it afterwards.
class ReportOnceTest : public testing::Test
{
protected:
    // The set has to be registered before RunInit, which creates it. Each test gets a fresh
    // fixture, so keys reported in one test do not silence another.
    void SetUp() override
    {
        RegisterLogMessagesStaticIn(m_List);
        m_List.RunInit();
    }
    void TearDown() override { m_List.RunCleanup(); }
    InitCleanupList m_List;
};
}

TEST_F(ReportOnceTest, SameKeyIsReportedOnce)
{
    // Declared before the first report so that it catches them all. Text, mode and instance
    // together form the key: five calls with one exact repeat leave four messages, in call order.
    LogCapture capture;
    ReportMessageOnce("once", 1, 10);
    ReportMessageOnce("once", 1, 10);
    ReportMessageOnce("once", 1, 11);   // other instance
    ReportMessageOnce("once", 512, 10); // other mode
    ReportMessageOnce("once!", 1, 10);  // other text
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, "once");
    EXPECT_EQ(messages[0].mode, 1u);
    EXPECT_EQ(messages[0].instanceID, 10);
    EXPECT_EQ(messages[0].file, "");
    EXPECT_EQ(messages[0].line, 0);
    EXPECT_EQ(messages[1].instanceID, 11);
    EXPECT_EQ(messages[2].mode, 512u);
    EXPECT_EQ(messages[3].message, "once!");
}

TEST_F(ReportOnceTest, ClearForgetsAndNoSetMeansAlwaysReported)
{
    LogCapture capture;
    ReportMessageOnce("again", 1, 0);
    ClearReportMessageOnce();
    ReportMessageOnce("again", 1, 0);
    EXPECT_EQ(capture.CountOf("again"), 2u);

    m_List.RunCleanup();  // the set is gone: every call is reported
    ReportMessageOnce("loose", 1, 0);
    ReportMessageOnce("loose", 1, 0);
    // Clearing is also exercised with no set present. TearDown later runs the clean-up a second
    // time on the same list, so that has to be harmless too.
    ClearReportMessageOnce();
    EXPECT_EQ(capture.CountOf("loose"), 2u);
    m_List.RunInit();     // nothing pending: the set stays gone until a new list creates it
}

TEST_F(ReportOnceTest, ManyThreadsReportOneKeyOnce)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    // All 1200 "shared" calls use one key, while "per thread" has the six instance IDs 1 to 6. The
    // lambda takes t by value because the loop goes on changing it while threads run.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
            {
                ReportMessageOnce("shared", 1, 0);
                ReportMessageOnce("per thread", 1, t + 1);
            }
        });
    // Joining first guarantees that every report is finished before the counts are read, and a
    // std::thread destroyed while joinable would terminate the program.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(capture.CountOf("shared"), 1u);
    EXPECT_EQ(capture.CountOf("per thread"), 6u);
}

namespace
{
struct Target
{
    int value = 7;
    WeakPtrTarget<Target> weak{MemLabel::Utility};
};
}

TEST(WeakPtr, SeesNullOnceTheTargetHasGone)
{
    WeakPtr<Target> empty;
    EXPECT_EQ(empty.Get(), nullptr);

    WeakPtr<Target> first, copy;
    {
        Target target;
        // The weak pointer is obtained from the member inside the target but refers to the target
        // itself, whose address is passed in.
        first = target.weak.GetWeakPtr(&target);
        copy = first;
        // The move takes the reference out of copy and the next line gives it back, so copying,
        // moving and reassigning are all covered before the target dies.
        WeakPtr<Target> moved(std::move(copy));
        copy = moved;
        EXPECT_EQ(first.Get(), &target);
        EXPECT_EQ(copy.Get()->value, 7);
    }
    // The block outlives the target and reports its absence; the last weak pointer frees it.
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_FALSE(copy);
    // The two remaining weak pointers let go by different routes, one by Reset and the other by
    // assignment of an empty pointer.
    first.Reset();
    copy = WeakPtr<Target>();
}
