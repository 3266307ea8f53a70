// A script's unhandled exception: on the main thread its texts reach the crash report and the
// process stops with the trap; from another thread the call does nothing.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Platform/CrashReport.h"

using VexraEngine::UnhandledExceptionHandler;

TEST_F(BindingsTest, AnUnhandledExceptionOnAnotherThreadIsLeftAlone)
{
    NativeUnhandledExceptionHandler("Before", "", "");
    std::thread worker([] {
        UnhandledExceptionHandler::NativeUnhandledExceptionHandler(CV_LIT(u"System.Exception"), CV_LIT(u"late"),
                                                                   CV_LIT(u"at Worker ()"));
    });
    worker.join();
    EXPECT_STREQ(GetCrashReportDetail(0), "Before");
}

TEST_F(BindingsTest, AnUnhandledExceptionOnTheMainThreadIsRecordedThenTraps)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The texts are kept before the trap: the handler installed for the trap prints them.
            std::signal(SIGTRAP, [](int) {
                std::fprintf(stderr, "report: %s | %s | %s\n", GetCrashReportDetail(0), GetCrashReportDetail(1),
                             GetCrashReportDetail(2));
                std::signal(SIGTRAP, SIG_DFL);
                std::raise(SIGTRAP);
            });
            UnhandledExceptionHandler::NativeUnhandledExceptionHandler(CV_LIT(u"System.DivideByZeroException"),
                                                                       CV_LIT(u"Attempted to divide by zero."),
                                                                       CV_LIT(u"at Game.Score ()"));
        },
        ::testing::KilledBySignal(SIGTRAP),
        "report: System.DivideByZeroException \\| Attempted to divide by zero. \\| at Game.Score \\(\\)");
}

// The engine registers the catcher by name at start-up, once; the catcher logs the exception chain
// and hands the texts on (off the main thread the native side then does nothing).
TEST_F(BindingsTest, TheEngineRegistersTheCatcherOnceAndItLogsTheChain)
{
    auto* catcher = UnhandledExceptionHandler::GetCatcher();
    ASSERT_NE(catcher, nullptr);
    UnhandledExceptionHandler::RegisterUECatcher();
    EXPECT_EQ(UnhandledExceptionHandler::GetCatcher(), catcher);
    auto* inner = cv::NewException(System::InvalidOperationException::StaticClass(), "inner");
    auto* outer = cv::NewException(System::ArgumentException::StaticClass(), "outer");
    outer->innerException = inner;
    LogCapture capture;
    std::thread worker([catcher, outer] {
        cv::Thread* attached = cv::AttachThread();
        catcher->Invoke(nullptr, outer);
        cv::DetachThread(attached);
    });
    worker.join();
    const auto messages = capture.Messages();
    // The outer exception, then the inner one, each reported by its innermost exception's text.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "InvalidOperationException: inner");
    EXPECT_EQ(messages[1].message, "InvalidOperationException: inner");
}

namespace
{
std::atomic<int> g_Heard{0};

// The engine calls a managed method that raises (an InvalidCastException: the line is no string).
void CallAThrowingMethod()
{
    ScriptingInvocation invocation(
        Scripting::FindMethodInAssembly("VexraEngine.dll", "VexraEngine", "StackTraceUtility", "IsInternalFrameLine"));
    invocation.AddObject(cv::NewException(System::InvalidOperationException::StaticClass(), "not a line"));
    EXPECT_EQ(invocation.Invoke(), nullptr);
}

size_t CastFailures(const LogCapture& capture)
{
    size_t count = 0;
    for (const CapturedMessage& message : capture.Messages())
        count += message.message.find("InvalidCastException") != std::string::npos;
    return count;
}
}  // namespace

// Off the main thread an exception escaping a managed call the engine made raises the domain's
// unhandled-exception event: every handler hears it once and the engine's catcher logs it once.
// On the main thread the call logs it and the frame goes on; the event stays quiet.
TEST_F(BindingsTest, AnExceptionEscapingAnEngineCallOffTheMainThreadReachesTheCatcherOnce)
{
    ASSERT_NE(UnhandledExceptionHandler::GetCatcher(), nullptr);
    g_Heard = 0;
    auto* listener = cv::UnhandledExceptionHandler::FromLambda([](System::Object* sender, System::Object* exception) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_NE(dynamic_cast<System::Exception*>(exception), nullptr);
        ++g_Heard;
    });
    cv::AddUnhandledExceptionHandler(listener);
    {
        LogCapture capture;
        std::thread worker([] {
            cv::Thread* attached = cv::AttachThread();
            CallAThrowingMethod();
            cv::DetachThread(attached);
        });
        worker.join();
        EXPECT_EQ(g_Heard.load(), 1);
        EXPECT_EQ(CastFailures(capture), 1u) << capture.Console();
    }
    {
        LogCapture capture;
        CallAThrowingMethod();
        EXPECT_EQ(g_Heard.load(), 1);
        EXPECT_EQ(CastFailures(capture), 1u) << capture.Console();
    }
    cv::RemoveUnhandledExceptionHandler(listener);
}
