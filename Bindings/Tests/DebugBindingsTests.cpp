// Scripts' log calls through VexraEngine.DebugLogHandler and Debug: each log type's mode word, the
// file and line every script message carries, and the context's instance id only on the main
// thread for a live object; exceptions through the engine's exception report; the developer
// console through the immediate-mode GUI module, and the development-build flag.
#include <thread>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/BuildSettings.h"

namespace
{
using VexraEngine::Debug;
using VexraEngine::DebugLogHandler;
using VexraEngine::LogType;

constexpr const char* kScriptLogFile = "artifacts/generated/common/runtime/DebugBindings.gen";

// The log type, as a script's integer, and the mode word it must be reported with.
struct LogTypeCase
{
    int32_t logType;
    uint32_t mode;
};
constexpr LogTypeCase kLogTypes[] = {{0, 0x4100},   {1, 0x204000}, {2, 0x4200},  {3, 0x4400},
                                     {4, 0x24000},  {5, 0x204000}, {7, 0x204000}, {-1, 0x204000}};

// Logs "message <type>" once per log type with the context on the calling thread.
void LogEveryType(ScriptingObject* context)
{
    for (const LogTypeCase& c : kLogTypes)
        DebugLogHandler::Internal_Log(static_cast<LogType>(c.logType),
                                      cv::Str(("message " + std::to_string(c.logType)).c_str()), context);
}

// Each entry's text, mode, file and line are the table's; its instance id is the expected one.
void ExpectEveryType(const std::vector<CapturedMessage>& messages, int32_t instanceID, const char* where)
{
    ASSERT_EQ(messages.size(), std::size(kLogTypes)) << where;
    for (size_t i = 0; i < std::size(kLogTypes); ++i)
    {
        const CapturedMessage& m = messages[i];
        EXPECT_EQ(m.message, "message " + std::to_string(kLogTypes[i].logType)) << where;
        EXPECT_EQ(m.mode, kLogTypes[i].mode) << where << ", log type " << kLogTypes[i].logType;
        EXPECT_EQ(m.file, kScriptLogFile) << where;
        EXPECT_EQ(m.line, 51) << where;
        EXPECT_EQ(m.instanceID, instanceID) << where << ", log type " << kLogTypes[i].logType;
    }
}

using DebugBindings = BindingsTest;

TEST_F(DebugBindings, EachLogTypeHasItsModeAndTheContextCountsOnlyAliveOnTheMainThread)
{
    GameObject* target = MakeGameObject("Target");
    ScriptingObject* context = Wrap(target);
    {
        LogCapture capture;
        LogEveryType(context);
        ExpectEveryType(capture.Messages(), target->GetInstanceID(), "main thread");
    }
    {
        LogCapture capture;
        std::thread worker([context] {
            cv::Thread* attached = cv::AttachThread();
            LogEveryType(context);
            cv::DetachThread(attached);
        });
        worker.join();
        ExpectEveryType(capture.Messages(), 0, "attached worker thread");
    }
    {
        LogCapture capture;
        LogEveryType(nullptr);
        ExpectEveryType(capture.Messages(), 0, "no context");
    }
    DestroyObject(target);
    {
        LogCapture capture;
        LogEveryType(context);
        ExpectEveryType(capture.Messages(), 0, "destroyed context");
    }
}

TEST_F(DebugBindings, ScriptLogCallsAndNullMessages)
{
    GameObject* target = MakeGameObject("Target");
    auto* context = static_cast<VexraEngine::Object*>(Wrap(target));
    LogCapture capture;
    Debug::Log(CV_LIT(u"plain"), context);
    Debug::LogWarning(CV_LIT(u"careful"), context);
    Debug::LogError(CV_LIT(u"broken"));
    DebugLogHandler::Internal_Log(LogType::Log, cv::Str(), context);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, "plain");
    EXPECT_EQ(messages[0].mode, 0x4400u);
    EXPECT_EQ(messages[0].instanceID, target->GetInstanceID());
    EXPECT_EQ(messages[1].message, "careful");
    EXPECT_EQ(messages[1].mode, 0x4200u);
    EXPECT_EQ(messages[2].message, "broken");
    EXPECT_EQ(messages[2].mode, 0x4100u);
    EXPECT_EQ(messages[2].instanceID, 0);
    EXPECT_EQ(messages[3].message, "");  // a null message is logged as empty
    EXPECT_EQ(messages[3].instanceID, target->GetInstanceID());
}

namespace
{
std::vector<std::string> g_HandlerTraces;
void KeepHandlerTrace(cv::Str, cv::Str stackTrace, LogType)
{
    g_HandlerTraces.push_back(Scripting::StringToCoreString(stackTrace.Get()).c_str());
}
}  // namespace

// A script message's trace is kept as return addresses and made when it is read: what a capture,
// the console and the scripts' log handler read is the text the log made at once before.
TEST_F(DebugBindings, ATraceKeptAsAddressesReadsAsTheOneMadeAtOnce)
{
    using VexraEngine::Application;
    g_HandlerTraces.clear();
    // The engine's trace hooks as the scripting manager installs them (a scene load of another
    // test may have replaced the manager, whose destruction removed them).
    SetStackTraceProvider(&Scripting::ExtractStackTraceForLog);
    Scripting::SetDeferredStackTracesFormattable(true);
    const StackTraceLogType setting = GetStackTraceLogType(LogType_Warning);
    SetStackTraceLogType(LogType_Warning, StackTraceLogType_ScriptOnly);
    LogCapture capture;
    for (int pass = 0; pass < 3; ++pass)
    {
        // Pass 0 makes the texts at once (no formatter), pass 1 keeps the addresses, pass 2 keeps
        // them while a script handler listens (which reads the text at once).
        SetDeferredStackTraceFormatter(pass == 0 ? nullptr : &Scripting::FormatStackTraceForLog);
        Application::LogCallback* handler = pass == 2 ? cv::BindStatic<&KeepHandlerTrace>() : nullptr;
        if (handler != nullptr)
            Application::add_logMessageReceived(handler);
        Debug::LogWarning(CV_LIT(u"traced"));
        if (handler != nullptr)
            Application::remove_logMessageReceived(handler);
    }
    SetDeferredStackTraceFormatter(&Scripting::FormatStackTraceForLog);
    SetStackTraceLogType(LogType_Warning, setting);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[0].StackTrace().find("DebugBindings"), std::string::npos) << messages[0].StackTrace();
    EXPECT_EQ(messages[1].StackTrace(), messages[0].StackTrace());
    EXPECT_EQ(messages[2].StackTrace(), messages[0].StackTrace());
    ASSERT_EQ(g_HandlerTraces.size(), 1u);
    EXPECT_EQ(g_HandlerTraces[0], messages[0].StackTrace());
    // The console's three long forms are the same text.
    const std::string console = capture.Console();
    ASSERT_EQ(console.size() % 3, 0u) << console;
    const size_t third = console.size() / 3;
    EXPECT_NE(console.find("traced\n"), std::string::npos);
    EXPECT_EQ(console.substr(third, third), console.substr(0, third));
    EXPECT_EQ(console.substr(2 * third), console.substr(0, third));
}

TEST_F(DebugBindings, ExceptionsGoToTheExceptionReportWithTheContextRule)
{
    GameObject* target = MakeGameObject("Target");
    auto* context = static_cast<VexraEngine::Object*>(Wrap(target));
    auto* exception = cv::New<System::InvalidOperationException>();
    exception->message = cv::Str(CV_LIT(u"the door is shut"));
    LogCapture capture;
    Debug::LogException(exception, context);
    std::thread worker([exception, context] {
        cv::Thread* attached = cv::AttachThread();
        Debug::LogException(exception, context);
        cv::DetachThread(attached);
    });
    worker.join();
    Debug::LogException(exception);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const CapturedMessage& m : messages)
    {
        EXPECT_EQ(m.message, "InvalidOperationException: the door is shut");  // no extra text
        EXPECT_EQ(m.mode, 0x20100u);
    }
    EXPECT_EQ(messages[0].instanceID, target->GetInstanceID());
    EXPECT_EQ(messages[1].instanceID, 0);   // from the worker thread
    EXPECT_EQ(messages[2].instanceID, 0);   // no context
}

// A GUI module with a developer console that counts what scripts ask of it.
struct ConsoleModule final : IIMGUI
{
    cv::Class* GetGUIStyleClass() override { return nullptr; }
    void ClearDevConsole() override { ++clears; }
    bool IsDevConsoleVisible() override { return visible; }
    void SetDevConsoleVisible(bool v) override { visible = v; }
    int clears = 0;
    bool visible = false;
};

TEST_F(DebugBindings, TheDeveloperConsoleIsTheGUIModulesAndHiddenWithoutIt)
{
    ASSERT_EQ(GetIMGUIModule(), nullptr);
    Debug::set_developerConsoleVisible(true);
    Debug::ClearDeveloperConsole();
    EXPECT_FALSE(Debug::get_developerConsoleVisible());

    ConsoleModule console;
    SetIMGUIModule(&console);
    Debug::set_developerConsoleVisible(true);
    EXPECT_TRUE(console.visible);
    EXPECT_TRUE(Debug::get_developerConsoleVisible());
    Debug::ClearDeveloperConsole();
    EXPECT_EQ(console.clears, 1);
    Debug::set_developerConsoleVisible(false);
    EXPECT_FALSE(Debug::get_developerConsoleVisible());
    SetIMGUIModule(nullptr);

    // Drawing and breaks do nothing in this player.
    LogCapture capture;
    Debug::DrawLine(Vector3f(0, 0, 0), Vector3f(1, 2, 3));
    Debug::DrawRay(Vector3f(0, 0, 0), Vector3f(0, 1, 0), ColorRGBAf(1, 0, 0, 1), 2.0f, false);
    Debug::Break();
    Debug::DebugBreak();
    EXPECT_EQ(capture.Count(), 0u);
}

TEST_F(DebugBindings, IsDebugBuildReadsTheBuildSettings)
{
    ASSERT_EQ(GetBuildSettingsIfExists(), nullptr);
    EXPECT_FALSE(Debug::get_isDebugBuild());
    BuildSettings* settings = Object::Produce<BuildSettings>();
    m_Made.push_back(settings->GetInstanceID());
    SetGameManager(kBuildSettings, settings);
    for (bool debug : {true, false})
    {
        settings->SetFlags(false, false, false, false, debug, false);
        EXPECT_EQ(Debug::get_isDebugBuild(), debug);
    }
    SetGameManager(kBuildSettings, nullptr);
}
}  // namespace
