/*
 * Checks the start-up list that runs init functions by ascending order value and clean-up
 * functions backwards. The callbacks append a letter pair to one shared trace string, "i" or "c"
 * plus the record's name, so a single string comparison proves both which functions ran and in
 * what sequence. Tests that run a list in two phases clear the trace between them. The last tests
 * cover the full list, plain registration functions and the process-wide list.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "Runtime/Core/Startup/InitCleanup.h"

namespace
{
std::string s_Trace;

// Each record's user data is its name, a single character.
void TraceInit(void* userData) { s_Trace += std::string("i") + static_cast<const char*>(userData); }
void TraceCleanup(void* userData) { s_Trace += std::string("c") + static_cast<const char*>(userData); }

class InitCleanupTest : public testing::Test
{
protected:
    // The trace outlives a test, while googletest builds a new fixture, and so an empty m_List,
    // for each one.
    void SetUp() override { s_Trace.clear(); }
    InitCleanupList m_List;
};

char kA[] = "A", kB[] = "B", kC[] = "C", kD[] = "D", kE[] = "E";

// An init function receives only its user data, so InitThatRegisters reaches the list through this
// pointer; set it before RunInit.
InitCleanupList* s_List = nullptr;
void InitThatRegisters(void* userData)
{
    TraceInit(userData);
    s_List->Register(&TraceInit, &TraceCleanup, -100, kD);
    s_List->Register(&TraceInit, &TraceCleanup, -200, kE);
}
}

TEST_F(InitCleanupTest, InitInOrderCleanupInReverse)
{
    m_List.Register(&TraceInit, &TraceCleanup, 1, kA);
    m_List.Register(&TraceInit, &TraceCleanup, -1, kB);
    m_List.Register(&TraceInit, &TraceCleanup, 0, kC);
    m_List.RunInit();
    EXPECT_EQ(s_Trace, "iBiCiA");
    for (int i = 0; i < m_List.GetCount(); ++i)
        EXPECT_EQ(m_List.GetRecord(i).done, 1);
    s_Trace.clear();
    // Walks the sorted records B(-1), C(0), A(1) from the back.
    m_List.RunCleanup();
    EXPECT_EQ(s_Trace, "cAcCcB");
}

TEST_F(InitCleanupTest, RecordsAddedByAnInitRunInTheSamePassInRegistrationOrder)
{
    s_List = &m_List;
    m_List.Register(&TraceInit, &TraceCleanup, 0, kA);
    m_List.Register(&InitThatRegisters, &TraceCleanup, 5, kB);
    m_List.Register(&TraceInit, &TraceCleanup, 10, kC);
    m_List.RunInit();
    // D and E have smaller orders but were added during the pass: they run after C, unsorted.
    EXPECT_EQ(s_Trace, "iAiBiCiDiE");
    s_Trace.clear();
    m_List.RunCleanup();
    EXPECT_EQ(s_Trace, "cEcDcCcBcA");
}

TEST_F(InitCleanupTest, SecondRunResortsAndRunsOnlyNewRecords)
{
    m_List.Register(&TraceInit, &TraceCleanup, 0, kA);
    m_List.Register(&TraceInit, &TraceCleanup, 10, kB);
    m_List.RunInit();
    m_List.Register(&TraceInit, &TraceCleanup, 5, kC);
    // The next RunInit sorts to D(-5), A(0), C(5), B(10); A and B are already done, so only D and
    // C run.
    m_List.Register(&TraceInit, &TraceCleanup, -5, kD);
    s_Trace.clear();
    m_List.RunInit();
    EXPECT_EQ(s_Trace, "iDiC");
    m_List.Register(&TraceInit, &TraceCleanup, -50, kE);  // after the last sort: cleaned up first
    s_Trace.clear();
    // Clean-up does not sort: E stays at the end despite its order of -50, and a sort here would
    // have made it last to be cleaned up.
    m_List.RunCleanup();
    EXPECT_EQ(s_Trace, "cEcBcCcAcD");
}

TEST_F(InitCleanupTest, MissingFunctionsAreSkippedAndCleanupIgnoresDone)
{
    // The orders 0, 1, 2 match the registration order, so the indexes passed to GetRecord below
    // still hold after sorting.
    m_List.Register(nullptr, &TraceCleanup, 0, kA);  // clean-up only: never done, still cleaned up
    m_List.Register(&TraceInit, nullptr, 1, kB);
    m_List.Register(nullptr, nullptr, 2, kC);
    m_List.RunInit();
    EXPECT_EQ(s_Trace, "iB");
    EXPECT_EQ(m_List.GetRecord(0).done, 0);
    EXPECT_EQ(m_List.GetRecord(1).done, 1);
    s_Trace.clear();
    m_List.RunCleanup();
    EXPECT_EQ(s_Trace, "cA");
}

TEST(InitCleanupDeathTest, FullListEndsTheProcessWithMinusOne)
{
    // The child process re-executes the test binary instead of only forking, which matters if
    // other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An exit status keeps only its low eight bits, so -1 arrives as 255. The codes 3 and 4 tell a
    // wrong capacity apart from a registration that returned.
    EXPECT_EXIT(
        {
            InitCleanupList list;
            for (int i = 0; i < kMaxInitCleanupRecords; ++i)
                list.Register(&TraceInit, nullptr, i, kA);
            if (list.GetCount() != 400)
                _exit(3);  // the 400th registration must still succeed
            list.Register(&TraceInit, nullptr, 0, kA);
            _exit(4);
        },
        testing::ExitedWithCode(255), "");
}

namespace
{
int s_RegistrationCalls = 0;
void FirstRegistration() { s_Trace += "1"; ++s_RegistrationCalls; }
void SecondRegistration() { s_Trace += "2"; ++s_RegistrationCalls; }
}

TEST_F(InitCleanupTest, OrderedRegistrationListsRunInListOrder)
{
    // The null entry is skipped, and the repeated function runs twice: three calls in all.
    const StartupRegistrationFunction list[] = {&SecondRegistration, nullptr, &FirstRegistration, &SecondRegistration};
    RunStartupRegistrations(list);
    EXPECT_EQ(s_Trace, "212");
    EXPECT_EQ(s_RegistrationCalls, 3);
}

TEST(InitCleanup, GlobalListEntryPoints)
{
    // InitCleanupRegistration enters its record into the process-wide list.
    const int32_t before = GetInitCleanupList().GetCount();
    InitCleanupRegistration registration(nullptr, nullptr, 7, kA);
    ASSERT_EQ(GetInitCleanupList().GetCount(), before + 1);
    const InitCleanupRecord& record = GetInitCleanupList().GetRecord(before);
    EXPECT_EQ(record.order, 7);
    EXPECT_EQ(record.userData, static_cast<void*>(kA));
    EXPECT_EQ(record.done, 0);
}
