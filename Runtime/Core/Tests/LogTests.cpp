#include <gtest/gtest.h>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"

TEST(Log, LongFormWithErrorNumber)
{
    LogCapture capture;
    ReportMessage("M", 42, "F", 7, 512, 0);
    EXPECT_EQ(capture.Console(), "M\n \n(Error: 42 Filename: F Line: 7)\n\n");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].mode, 512u);
}
