// The assertion channel, on in this file whatever the build (VEXRA_ASSERTIONS=1 from the area's
// CMakeLists.txt): a failed assertion is logged with its file and line and fails the running test
// through the hook the test main installs.
#include "Runtime/Core/Startup/Assert.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Containers/IndexPool.h"
#include "Runtime/Core/Containers/VersionedHandleTable.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
int gEvaluations = 0;
bool CountEvaluation(bool value)
{
    ++gEvaluations;
    return value;
}

void PlantedAssertion()
{
    VEXRA_ASSERT(1 + 1 == 3);
}
void PlantedAssertionWithMessage()
{
    VEXRA_ASSERT_MSG(sizeof(int) == 1, "planted");
}
void PlantedAssertionOnAnotherThread()
{
    std::thread([] { VEXRA_ASSERT(false); }).join();
}
}  // namespace

TEST(Assertion, FailedAssertionFailsTheRunningTest)
{
    LogCapture capture;
    EXPECT_NONFATAL_FAILURE(PlantedAssertion(), "Assertion failed: 1 + 1 == 3");
    EXPECT_NONFATAL_FAILURE(PlantedAssertionWithMessage(), "Assertion failed: sizeof(int) == 1 (planted)");
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(PlantedAssertionOnAnotherThread(), "Assertion failed: false");
}

TEST(Assertion, FailureIsLoggedWithFileLineAndAssertMode)
{
    LogCapture capture;
    EXPECT_NONFATAL_FAILURE(PlantedAssertion(), "");
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Assertion failed: 1 + 1 == 3");
    EXPECT_EQ(messages[0].mode, static_cast<uint32_t>(kLogModeAssert));
    EXPECT_NE(messages[0].file.find("AssertTests.cpp"), std::string::npos);
    EXPECT_GT(messages[0].line, 0);
    EXPECT_EQ(messages[0].instanceID, 0);
}

TEST(Assertion, HoldingConditionIsEvaluatedOnceAndReportsNothing)
{
    LogCapture capture;
    gEvaluations = 0;
    VEXRA_ASSERT(CountEvaluation(true));
    EXPECT_EQ(gEvaluations, 1);
    EXPECT_EQ(capture.Count(), 0u);
}

TEST(Assertion, WithoutHookTheFailureIsOnlyLogged)
{
    LogCapture capture;
    const AssertionHook previous = GetAssertionHook();
    SetAssertionHook(nullptr);
    PlantedAssertion();
    SetAssertionHook(previous);
    EXPECT_TRUE(capture.Contains("Assertion failed: 1 + 1 == 3"));
}

// The containers that check their contracts through the channel (in builds where it is on).
#if !defined(NDEBUG)
namespace
{
void DoubleFreeOfAHandle()
{
    VersionedHandleTable table;
    const uint32_t handle = table.Allocate();
    table.Free(handle);
    table.Free(handle);
}
void FreeOfAnIndexNeverHandedOut()
{
    IndexPool pool;
    pool.Free(pool.Allocate() + 1);
}
}  // namespace

TEST(Assertion, ContainersReportBrokenContracts)
{
    LogCapture capture;
    EXPECT_NONFATAL_FAILURE(DoubleFreeOfAHandle(), "the entry is already free");
    EXPECT_NONFATAL_FAILURE(FreeOfAnIndexNeverHandedOut(), "the index was never handed out by this pool");
}
#endif
