// The crash report's details: a script's unhandled exception texts and the identifiers the two
// crash-detail callbacks copy when the engine starts and at analytics session events.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Platform/CrashReport.h"

TEST(CrashReport, TheLastUnhandledExceptionsTextsAreKept)
{
    NativeUnhandledExceptionHandler("System.NullReferenceException", "Object reference not set", "at Game.Update ()");
    // The second call replaces all three texts together, so its null message must read back as ""
    // and must not leave "Object reference not set" behind from the first call.
    NativeUnhandledExceptionHandler("System.InvalidOperationException", nullptr, "at Game.Start ()");
    EXPECT_TRUE(HasManagedException());
    EXPECT_STREQ(GetCrashReportDetail(0), "System.InvalidOperationException");
    EXPECT_STREQ(GetCrashReportDetail(1), "");
    EXPECT_STREQ(GetCrashReportDetail(2), "at Game.Start ()");
    // Details 0 to 2 hold the name, message and stack; 3 and -1 fall outside and give an empty
    // string, which EXPECT_STREQ tells apart from null.
    EXPECT_STREQ(GetCrashReportDetail(3), "");
    EXPECT_STREQ(GetCrashReportDetail(-1), "");
}

TEST(CrashReport, TheCallbacksCopyTheIdentifiersWhenTheyAreKnown)
{
    GlobalCallbacks& callbacks = GetGlobalCallbackArrays();
    RegisterCrashDetailCallbacks();
    // A repeated registration has to leave one entry per callback, because the single unregister
    // further down must end the copying.
    RegisterCrashDetailCallbacks();
    callbacks.engineInitialized.Invoke();
    callbacks.analyticsSessionEvent.Invoke(1, 424242, 0);
    EXPECT_STREQ(GetCrashReportIdentifier(kCrashEngineVersion), GetEngineVersionString());
    EXPECT_STREQ(GetCrashReportIdentifier(kCrashAnalyticsSession), "424242");
    EXPECT_STREQ(GetCrashReportIdentifier(kCrashDeviceIdentifier), "unknown");
    EXPECT_STREQ(GetCrashReportIdentifier(kCrashIdentifierCount), "");

    UnregisterCrashDetailCallbacks();
    // If a second entry had survived, session 7 would overwrite 424242 here.
    callbacks.analyticsSessionEvent.Invoke(1, 7, 0);
    EXPECT_STREQ(GetCrashReportIdentifier(kCrashAnalyticsSession), "424242") << "registered once, removed once";
}

TEST(CrashReportDeathTest, TheTrapStopsTheProcessWithABreakpoint)
{
    // This style runs the test binary afresh for the child process instead of only forking, which
    // matters when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(IOSTrap(), ::testing::KilledBySignal(SIGTRAP), "");
}
