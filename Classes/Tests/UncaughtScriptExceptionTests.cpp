// A script exception nothing caught, handed to the engine assembly's catcher as the runtime's
// unhandled-exception event would: on the main thread the player process ends by the trap with the
// exception's three texts in its log after everything logged before; from a worker thread the
// exception is logged and nothing else changes.
#include <csignal>
#include <thread>
#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Classes/ProcessHooks.h"

namespace ShellCrashProbe
{
CV_NAMESPACE("ShellCrashProbe");

class Scorer final : public VexraEngine::MonoBehaviour
{
public:
    void Score()
    {
        auto* exception = cv::New<System::InvalidOperationException>();
        exception->message = cv::Str(CV_LIT(u"the score is broken"));
        exception->stackTrace = cv::Str(CV_LIT(u"at ShellCrashProbe.Scorer.Score ()"));
        cv::Throw(exception);
    }
    CV_CLASS(Scorer, VexraEngine::MonoBehaviour, CV_METHODS(Score));
};
}  // namespace ShellCrashProbe

void RegisterUncaughtExceptionTestScripts(cv::Image* image) { cv::RegisterClass<ShellCrashProbe::Scorer>(image); }

namespace
{
// What the runtime's unhandled-exception event does with an exception a script leaves uncaught.
void RunLeavingUncaught(ShellCrashProbe::Scorer* scorer)
{
    try
    {
        scorer->Score();
    }
    catch (System::Exception* exception)
    {
        VexraEngine::UnhandledExceptionHandler::OnUnhandledException(nullptr, exception);
    }
}

class UncaughtScriptExceptions : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        scorer = AddScript<ShellCrashProbe::Scorer>(*MakeGameObject("Scorer"));
    }
    ShellCrashProbe::Scorer* scorer = nullptr;
};

TEST_F(UncaughtScriptExceptions, OnTheMainThreadEndThePlayerWithTheirTextsInTheLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The engine's log goes to standard output: here into what the death test reads.
            dup2(STDERR_FILENO, STDOUT_FILENO);
            IOSInstallUncaughtExceptionHandler();
            VexraEngine::Debug::Log(CV_LIT(u"logged before the exception"));
            RunLeavingUncaught(scorer);
            std::fprintf(stderr, "still running\n");
        },
        ::testing::KilledBySignal(SIGTRAP),
        "logged before the exception\n(.|\n)*"
        "Unhandled managed exception: InvalidOperationException: the score is broken\n"
        "at ShellCrashProbe.Scorer.Score \\(\\)\n");
}

TEST_F(UncaughtScriptExceptions, FromAWorkerThreadChangeNothing)
{
    NativeUnhandledExceptionHandler("Before", "a message", "a stack");
    LogCapture capture;
    std::thread worker([this] {
        cv::Thread* attached = cv::AttachThread();
        RunLeavingUncaught(scorer);
        cv::DetachThread(attached);
    });
    worker.join();
    EXPECT_STREQ(GetCrashReportDetail(0), "Before");
    EXPECT_STREQ(GetCrashReportDetail(1), "a message");
    EXPECT_STREQ(GetCrashReportDetail(2), "a stack");
    // The exception itself is logged, from the worker without an object.
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "InvalidOperationException: the score is broken");
    EXPECT_EQ(messages[0].mode, 0x20100u);
    EXPECT_EQ(messages[0].instanceID, 0);
}
}  // namespace
