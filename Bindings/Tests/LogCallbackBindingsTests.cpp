// The scripts' logging path: Debug through its logger's switch and severity filter to the engine's
// log (checked in the log capture), and every logged message back to the scripts through
// Application's log handlers: the main-thread handler and the threaded one, messages of other
// threads (attached for the call), a handler that throws, and the low-memory handler.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Player/PlayerPause.h"

namespace
{
using VexraEngine::Application;
using VexraEngine::Debug;
using VexraEngine::DebugLogger;
using VexraEngine::LogType;


cv::Array<System::Object*>* LogArguments(std::initializer_list<System::Object*> items)
{
    cv::Array<System::Object*>* array = cv::Array<System::Object*>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (System::Object* item : items)
        (*array)[i++] = item;
    return array;
}

class LoggerBindings : public BindingsTest
{
protected:
    void TearDown() override
    {
        DebugLogger& logger = Logger();
        logger.set_logEnabled(true);
        logger.set_filterLogType(LogType::Log);
        logger.set_logHandler(cv::New<VexraEngine::DebugLogHandler>());
        BindingsTest::TearDown();
    }
    static DebugLogger& Logger() { return *dynamic_cast<DebugLogger*>(Debug::get_logger()); }
};

TEST_F(LoggerBindings, TheSwitchAndTheFilterDecideWhatReachesTheEngineLog)
{
    auto* failure = cv::New<System::InvalidOperationException>();
    failure->message = CV_LIT(u"jammed");
    // Each case: the switch, the filter, and the kinds that reach the log of the six calls below.
    struct Case
    {
        bool enabled;
        LogType filter;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {true, LogType::Log, {"error", "assert", "warning", "plain", "exception kind", "InvalidOperationException: jammed"}},
        {true, LogType::Warning, {"error", "assert", "warning", "exception kind", "InvalidOperationException: jammed"}},
        {true, LogType::Error, {"error", "exception kind", "InvalidOperationException: jammed"}},
        {false, LogType::Log, {}},
        {false, LogType::Exception, {}},
    };
    for (const Case& c : cases)
    {
        Logger().set_logEnabled(c.enabled);
        Logger().set_filterLogType(c.filter);
        LogCapture capture;
        Debug::LogError(CV_LIT(u"error"));
        Debug::get_logger()->Log(LogType::Assert, cv::Str(CV_LIT(u"assert")).Get());
        Debug::LogWarning(CV_LIT(u"warning"));
        Debug::Log(CV_LIT(u"plain"));
        Debug::get_logger()->Log(LogType::Exception, cv::Str(CV_LIT(u"exception kind")).Get());
        Debug::LogException(failure);
        std::vector<std::string> logged;
        for (const CapturedMessage& m : capture.Messages())
            logged.push_back(m.message);
        EXPECT_EQ(logged, c.logged) << "enabled " << c.enabled << ", filter " << int(c.filter);
    }
}

TEST_F(LoggerBindings, MessageTextsTagsFormatsAndTheContext)
{
    GameObject* target = MakeGameObject("Target");
    auto* context = static_cast<VexraEngine::Object*>(Wrap(target));
    LogCapture capture;
    Debug::Log(static_cast<System::Object*>(nullptr));
    Debug::get_logger()->LogWarning(CV_LIT(u"Door"), cv::Str(CV_LIT(u"stuck")).Get());
    Debug::LogFormat(CV_LIT(u"{0} of {1} at {2:F2}"), LogArguments({cv::BoxValue(3), cv::BoxValue(4.5f), cv::BoxValue(0.25)}));
    Debug::LogErrorFormat(context, CV_LIT(u"{0}!"), LogArguments({cv::Str(CV_LIT(u"late")).Get()}));
    Debug::Log(cv::BoxValue(7), context);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].message, "Null");
    EXPECT_EQ(messages[1].message, "Door: stuck");
    EXPECT_EQ(messages[1].mode, 0x4200u);
    EXPECT_EQ(messages[2].message, "3 of 4.5 at 0.25");
    EXPECT_EQ(messages[3].message, "late!");
    EXPECT_EQ(messages[3].mode, 0x4100u);
    EXPECT_EQ(messages[3].instanceID, target->GetInstanceID());
    EXPECT_EQ(messages[4].message, "7");
    EXPECT_EQ(messages[4].instanceID, target->GetInstanceID());
}

TEST_F(LoggerBindings, WithoutAHandlerEveryMessageThatPassesRaises)
{
    Logger().set_logHandler(nullptr);
    Logger().set_filterLogType(LogType::Warning);
    LogCapture capture;
    EXPECT_THROW(Debug::LogWarning(CV_LIT(u"careful")), System::NullReferenceException*);
    EXPECT_THROW(Debug::LogException(cv::New<System::Exception>()), System::NullReferenceException*);
    Debug::Log(CV_LIT(u"filtered out"));  // does not reach the handler
    EXPECT_EQ(capture.Count(), 0u);
}

// --- Application's handlers -----------------------------------------------------------------------

// What the handlers saw, from any thread.
struct HeardMessages
{
    std::mutex mutex;
    std::vector<std::string> main, threaded;
    std::atomic<int32_t> threadedCount{0}, mainCount{0};
    std::atomic<int32_t> threadedOffMain{0};
};
HeardMessages* s_Heard = nullptr;

class ApplicationLogBindings : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        s_Heard = new HeardMessages();
        // Each handler is kept before the next one is made: making that one may collect.
        m_Main = Keep(Application::LogCallback::FromLambda([](cv::Str text, cv::Str, LogType type) {
            std::lock_guard<std::mutex> lock(s_Heard->mutex);
            s_Heard->main.push_back(Utf8Of(text) + " " + std::to_string(int(type)));
        }));
        m_Threaded = Keep(Application::LogCallback::FromLambda([](cv::Str text, cv::Str, LogType type) {
            if (!CurrentThreadIsMainThread())
                s_Heard->threadedOffMain.fetch_add(1);
            std::lock_guard<std::mutex> lock(s_Heard->mutex);
            s_Heard->threaded.push_back(Utf8Of(text) + " " + std::to_string(int(type)));
        }));
    }
    void TearDown() override
    {
        Application::remove_logMessageReceived(m_Main);
        Application::remove_logMessageReceivedThreaded(m_Threaded);
        delete s_Heard;
        s_Heard = nullptr;
        BindingsTest::TearDown();
    }
    Application::LogCallback* m_Main = nullptr;
    Application::LogCallback* m_Threaded = nullptr;
};

TEST_F(ApplicationLogBindings, OnlyTheThreadedHandlerHearsAnotherThread)
{
    // Called as the engine calls it: off the main thread only the threaded handler runs.
    Application::CallLogCallback(CV_LIT(u"direct"), CV_LIT(u""), LogType::Warning, false);
    EXPECT_TRUE(s_Heard->main.empty() && s_Heard->threaded.empty());  // no handler yet: nothing runs
    Application::add_logMessageReceived(m_Main);
    Application::add_logMessageReceivedThreaded(m_Threaded);
    Application::CallLogCallback(CV_LIT(u"direct"), CV_LIT(u""), LogType::Warning, false);
    Application::CallLogCallback(CV_LIT(u"both"), CV_LIT(u""), LogType::Log, true);
    EXPECT_EQ(s_Heard->main, (std::vector<std::string>{"both 3"}));
    EXPECT_EQ(s_Heard->threaded, (std::vector<std::string>{"direct 2", "both 3"}));

    // Through the engine's log: the main thread's message reaches both, a worker's (not attached
    // before) only the threaded one, on the worker.
    s_Heard->main.clear();
    s_Heard->threaded.clear();
    LogCapture capture;
    ErrorString("from main");
    std::thread worker([] {
        WarningString("from worker");
        EXPECT_FALSE(cv::IsThreadAttached());  // attached for the call only
    });
    worker.join();
    EXPECT_EQ(s_Heard->main, (std::vector<std::string>{"from main 0"}));
    EXPECT_EQ(s_Heard->threaded, (std::vector<std::string>{"from main 0", "from worker 2"}));
    EXPECT_EQ(s_Heard->threadedOffMain.load(), 1);
}

TEST_F(ApplicationLogBindings, AHandlerThatThrowsIsLoggedAndTheNextMessagesStillArrive)
{
    auto* throwing = Application::LogCallback::FromLambda([](cv::Str text, cv::Str, LogType) {
        if (Utf8Of(text) == "trip")
            cv::ThrowByName("System", "InvalidOperationException", "the handler tripped");
    });
    const uint32_t root = cv::NewStrongHandle(throwing);
    Application::add_logMessageReceived(throwing);
    Application::add_logMessageReceived(m_Main);
    LogCapture capture;
    LogString("trip");
    LogString("after");
    Application::remove_logMessageReceived(throwing);
    cv::FreeHandle(root);
    std::vector<std::string> logged;
    for (const CapturedMessage& m : capture.Messages())
        logged.push_back(m.message);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "trip");
    EXPECT_NE(logged[1].find("the handler tripped"), std::string::npos) << logged[1];
    EXPECT_EQ(logged[2], "after");
    // The handler after the throwing one missed "trip" (the invocation stopped there), not "after";
    // the exception's own log entry was not handed back to the scripts.
    EXPECT_EQ(s_Heard->main, (std::vector<std::string>{"after 3"}));
}

// Four workers log while the main thread logs: every message reaches the threaded handler once,
// the main thread's also the main handler (run under the thread sanitizer too).
TEST_F(ApplicationLogBindings, FourWorkersLogWhileTheMainThreadLogs)
{
    constexpr int kPerThread = 40;
    auto* counting = Application::LogCallback::FromLambda([](cv::Str, cv::Str, LogType) { s_Heard->threadedCount.fetch_add(1); });
    auto* mainCounting = Application::LogCallback::FromLambda([](cv::Str, cv::Str, LogType) { s_Heard->mainCount.fetch_add(1); });
    const uint32_t roots[] = {cv::NewStrongHandle(counting), cv::NewStrongHandle(mainCounting)};
    Application::add_logMessageReceivedThreaded(counting);
    Application::add_logMessageReceived(mainCounting);
    {
        LogCapture capture;
        std::vector<std::thread> workers;
        for (int w = 0; w < 4; ++w)
            workers.emplace_back([w] {
                for (int i = 0; i < kPerThread; ++i)
                    LogString(("worker " + std::to_string(w)).c_str());
            });
        for (int i = 0; i < kPerThread; ++i)
        {
            LogString("main");
            if (i % 8 == 0)
                cv::CollectGarbage();
        }
        for (std::thread& t : workers)
            t.join();
        EXPECT_EQ(capture.Count(), size_t(5 * kPerThread));
    }
    Application::remove_logMessageReceivedThreaded(counting);
    Application::remove_logMessageReceived(mainCounting);
    for (uint32_t root : roots)
        cv::FreeHandle(root);
    EXPECT_EQ(s_Heard->threadedCount.load(), 5 * kPerThread);
    EXPECT_EQ(s_Heard->mainCount.load(), kPerThread);
}

TEST_F(ApplicationLogBindings, TheLowMemoryWarningReachesTheScriptsHandler)
{
    static int s_Calls = 0;
    s_Calls = 0;
    auto* handler = Application::LowMemoryCallback::FromLambda([] { ++s_Calls; });
    const uint32_t root = cv::NewStrongHandle(handler);
    NotifyLowMemory();
    Application::add_lowMemory(handler);
    NotifyLowMemory();
    Application::remove_lowMemory(handler);
    NotifyLowMemory();
    cv::FreeHandle(root);
    EXPECT_EQ(s_Calls, 1);
}
}  // namespace
