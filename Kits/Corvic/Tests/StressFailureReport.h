#pragma once
// A collector stress run's failing test names its seed: the first failure of each test writes
// "collector stress: <suite>.<test> failed" and the seed text (cv::ReportGCStress) on standard
// error, so that the run's output says how to repeat it. ReportStressFailures adds the listener
// once, from a fixture's start-up or a test (the test programs run on the test framework's main or the
// engine's, which add none); outside a stress run it reports nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "Kits/Corvic/Runtime.h"

namespace CorvicTests
{
class StressFailureListener final : public ::testing::EmptyTestEventListener
{
public:
    // Added while a test runs: that test is the one a failure names until the next starts.
    StressFailureListener()
    {
        if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
            OnTestStart(*test);
    }
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        m_Event = std::string(test.test_suite_name()) + "." + test.name() + " failed";
        m_Reported = false;
    }
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (result.failed() && !m_Reported.exchange(true))
            cv::ReportGCStress(m_Event.c_str());
    }

private:
    std::string m_Event = "a test failed";
    std::atomic<bool> m_Reported{false};
};

inline void ReportStressFailures()
{
    static const bool added = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new StressFailureListener());
        return true;
    }();
    (void)added;
}
}  // namespace CorvicTests
