/*
 * Checks the logging layer from the mode word to the text it produces: which type and console
 * level a mode selects, when a stack trace and source position are added, and what reaches the
 * console hook, standard output and captures. A test sets process-wide state (trace settings,
 * hook, provider), logs through ReportMessage or a print call, then compares exact text. The
 * LogTest fixture puts that state back; a plain TEST that installs a hook has to clear it itself.
 * Real standard output is read through CaptureStdout, while most other tests read a LogCapture.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// Restores the stack-trace table, the console hook and the provider after each test.
class LogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < LogType_NumLevels; ++i)
            m_Saved[i] = GetStackTraceLogType(LogType(i));
        m_SavedHook = GetConsoleHook();
    }
    // The settings and the hook go back to their saved values, but the provider is simply cleared,
    // so one installed before the test does not come back.
    void TearDown() override
    {
        for (int i = 0; i < LogType_NumLevels; ++i)
            SetStackTraceLogType(LogType(i), m_Saved[i]);
        SetConsoleHook(m_SavedHook);
        SetStackTraceProvider(nullptr);
    }

private:
    StackTraceLogType m_Saved[LogType_NumLevels];
    ConsoleHook m_SavedHook;
};

// Runs body with file descriptor 1 sent to a temporary file and returns what reached it.
template <class Body>
std::string CaptureStdout(Body body)
{
    // Text already buffered in stdout would otherwise be written later, into the temporary file,
    // and show up in the result.
    fflush(stdout);
    // This must be a writable array: mkstemp replaces the X characters in place, and unlink needs
    // the finished name.
    char path[] = "/tmp/vexra-logtest-XXXXXX";
    const int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    // Keeps the real standard output open under a second number, because the next dup2 closes
    // descriptor 1.
    const int saved = dup(1);
    dup2(fd, 1);
    body();
    // What body printed may still sit in the stdio buffer, so it has to be flushed before
    // descriptor 1 is switched back, or it would miss the file.
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string text;
    char buffer[4096];
    // Descriptor 1 and fd shared one file offset, which now stands after the written text; without
    // the rewind the read would return nothing.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(n));
    close(fd);
    unlink(path);
    return text;
}
}

// Type and level are two separate mappings of the mode: 0x200 and 0x1000 are both warnings, yet
// their levels are 2 and 0.
TEST(Log, ModeWordsGiveLogTypeAndConsoleLevel)
{
    struct Case
    {
        uint32_t mode;
        LogType type;
        int level;
    };
    const Case cases[] = {
        {0x20000 | 0x1, LogType_Exception, 0},  // exception wins over error
        {1, LogType_Error, 0},
        {17, LogType_Error, 0},
        {0x100000, LogType_Error, 0},
        {2, LogType_Assert, 1},
        {0x200000, LogType_Assert, 1},
        {0x200, LogType_Warning, 2},
        {0x80, LogType_Warning, 2},
        {0x1000, LogType_Warning, 0},
        {4, LogType_Log, 3},
        {0x400, LogType_Log, 3},
        {0, LogType_Log, 0},
        {0x40000, LogType_Log, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(LogTypeFromMode(c.mode), c.type) << "mode " << c.mode;
        EXPECT_EQ(ConsoleLevelFromMode(c.mode), c.level) << "mode " << c.mode;
    }
}

TEST_F(LogTest, InitialStackTraceSettings)
{
    // The table as the process starts (the fixture restores whatever other tests change).
    EXPECT_EQ(GetStackTraceLogType(LogType_Error), StackTraceLogType_ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType_Assert), StackTraceLogType_ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType_Warning), StackTraceLogType_ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType_Log), StackTraceLogType_None);
    EXPECT_EQ(GetStackTraceLogType(LogType_Exception), StackTraceLogType_ScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(LogType(5)), StackTraceLogType_ScriptOnly);
}

// The short form is the message and a line break. The long form adds the trace, a space, a line
// break and the position in brackets, with "Error: n" only when the number is not 0. A log line
// stays short even with error number 9, and an error with setting 0 turns short, but a warning
// with setting 0 keeps the long form.
TEST_F(LogTest, ShortAndLongForms)
{
    struct Case
    {
        const char* name;
        int32_t errorNum;
        const char* file;
        int32_t line;
        uint32_t mode;
        int32_t warningSetting;  // the other types keep their initial settings
        int32_t errorSetting;
        const char* console;
    };
    const Case cases[] = {
        {"error number", 42, "F", 7, 512, 1, 1, "M\n \n(Error: 42 Filename: F Line: 7)\n\n"},
        {"warning long form with setting 0", 0, "F", 3, 512, 0, 1, "M\n \n(Filename: F Line: 3)\n\n"},
        {"plain log line", 0, "F", 3, 4, 1, 1, "M\n"},
        {"log line with error number", 9, "F", 3, 4, 1, 1, "M\n"},
        {"full error trace", 0, "F", 7, 1, 1, 2,
         "M\nStacktrace is not supported on this platform. \n(Filename: F Line: 7)\n\n"},
        {"bit 18 drops the trace", 0, "F", 7, 1 | 0x40000, 1, 2, "M\n \n(Filename: F Line: 7)\n\n"},
        {"error without provider", -3, "", 0, 1, 1, 1, "M\n \n(Error: -3 Filename:  Line: 0)\n\n"},
        {"error with setting 0", 0, "F", 7, 1, 1, 0, "M\n"},
    };
    for (const Case& c : cases)
    {
        SetStackTraceLogType(LogType_Warning, StackTraceLogType(c.warningSetting));
        SetStackTraceLogType(LogType_Error, StackTraceLogType(c.errorSetting));
        // A new capture for each row, so the console text and the message count belong to that row
        // alone.
        LogCapture capture;
        ReportMessage("M", c.errorNum, c.file, c.line, c.mode, 11);
        EXPECT_EQ(capture.Console(), c.console) << c.name;
        const std::vector<CapturedMessage> messages = capture.Messages();
        // ASSERT leaves the test here, before messages[0] could be read from an empty vector.
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0].message, "M");
        EXPECT_EQ(messages[0].mode, c.mode);
        EXPECT_EQ(messages[0].instanceID, 11);
        EXPECT_EQ(messages[0].errorNum, c.errorNum);
        // The message holds the arguments as passed, even where the short form prints neither file
        // nor line.
        EXPECT_EQ(messages[0].file, c.file);
        EXPECT_EQ(messages[0].line, c.line);
    }
}

TEST_F(LogTest, FullSettingFillsBothStackTraces)
{
    SetStackTraceLogType(LogType_Error, StackTraceLogType_Full);
    LogCapture capture;
    ErrorString("boom");
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].StackTrace(), "Stacktrace is not supported on this platform.");
}

namespace
{
// Gives the two traces different texts, so a test can tell which one reached the message and which
// the console. Message "E" with error number 0, mode 1 and instance 3 yields "cb:E:0:1:3". It also
// overwrites file and line, and the file buffer must hold kStackTraceBufferSize characters just
// like the trace buffers.
void TestProvider(const char* message, char* callbackTrace, char* consoleTrace, int32_t errorNum, char* file,
                  int32_t* line, uint32_t mode, int32_t instanceID)
{
    snprintf(callbackTrace, kStackTraceBufferSize, "cb:%s:%d:%u:%d", message, errorNum, mode, instanceID);
    snprintf(consoleTrace, kStackTraceBufferSize, "at Script.Run()");
    snprintf(file, kStackTraceBufferSize, "Assets/Script.cs");
    *line = 99;
}
}

namespace
{
std::atomic<int> g_Formatted{0};

// Keeps the addresses 7 and 9 instead of making texts; the formatter tells them.
void DeferringProvider(const char*, char*, char*, int32_t, char* file, int32_t* line, uint32_t, int32_t)
{
    snprintf(file, kStackTraceBufferSize, "Assets/Script.cs");
    *line = 99;
    // The request can be null; then only the file and line are filled in and both trace buffers
    // stay untouched.
    if (DeferredStackTrace* deferred = GetDeferredStackTraceRequest())
    {
        deferred->addresses[0] = 7;
        deferred->addresses[1] = 9;
        deferred->count = 2;
    }
}

// Writes its arguments into the callback trace, so a lost or swapped one shows up in the
// comparison. It reads two addresses without looking at count, which suits DeferringProvider, the
// one that stores 7 and 9.
void TestFormatter(const uintptr_t* addresses, int32_t count, uint32_t mode, const char* file, int32_t line,
                   char* callbackTrace, char* consoleTrace)
{
    ++g_Formatted;
    // The casts make the arguments match %lu, as the type behind uintptr_t differs between
    // platforms.
    snprintf(callbackTrace, kStackTraceBufferSize, "cb:%d:%lu:%lu:%u:%s:%d", count, static_cast<unsigned long>(addresses[0]),
             static_cast<unsigned long>(addresses[1]), mode, file, line);
    snprintf(consoleTrace, kStackTraceBufferSize, "at Script.Run()");
}
}  // namespace

// A trace kept as addresses is made only when read: by a quiet capture's message or console
// text (once per reader), at once by a console that prints; the texts are the formatter's.
TEST_F(LogTest, ADeferredTraceIsFormattedOnlyWhenSomethingReadsIt)
{
    SetStackTraceProvider(&DeferringProvider);
    SetDeferredStackTraceFormatter(&TestFormatter);
    g_Formatted = 0;
    {
        LogCapture capture;
        ReportMessage("E", 0, "native.cpp", 5, 1, 3);
        EXPECT_EQ(g_Formatted.load(), 0);
        const std::vector<CapturedMessage> messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        // The position was already moved while logging; only the trace text is still waiting.
        EXPECT_EQ(messages[0].file, "Assets/Script.cs");
        EXPECT_EQ(g_Formatted.load(), 0) << "reading the message is not reading its trace";
        EXPECT_EQ(messages[0].StackTrace(), "cb:2:7:9:1:Assets/Script.cs:99");
        // The second read gives the same text and leaves the counter at 1, so the message keeps
        // what was formatted.
        EXPECT_EQ(messages[0].StackTrace(), "cb:2:7:9:1:Assets/Script.cs:99");
        EXPECT_EQ(g_Formatted.load(), 1);
        // The console text is a reader of its own: the first call raises the counter from 1 to 2,
        // the second adds nothing.
        EXPECT_EQ(capture.Console(), "E\nat Script.Run() \n(Filename: Assets/Script.cs Line: 99)\n\n");
        EXPECT_EQ(capture.Console(), "E\nat Script.Run() \n(Filename: Assets/Script.cs Line: 99)\n\n");
        EXPECT_EQ(g_Formatted.load(), 2);
    }
    // A console that prints makes the texts at once, and the capture keeps them.
    g_Formatted = 0;
    const std::string printed = CaptureStdout([] {
        // With false the capture lets text through to standard output, which is what forces the
        // trace to be made while logging.
        LogCapture loud(false);
        ReportMessage("W", 0, "native.cpp", 5, 0x200, 0);
        EXPECT_EQ(g_Formatted.load(), 1);
        EXPECT_EQ(loud.Messages()[0].StackTrace(), "cb:2:7:9:512:Assets/Script.cs:99");
        EXPECT_EQ(g_Formatted.load(), 1);
    });
    EXPECT_EQ(printed, "W\nat Script.Run() \n(Filename: Assets/Script.cs Line: 99)\n\n");
    // The fixture does not reset the formatter, so the test does it.
    SetDeferredStackTraceFormatter(nullptr);
}

TEST_F(LogTest, ScriptOnlyProviderMayMoveTheSourcePosition)
{
    SetStackTraceProvider(&TestProvider);
    LogCapture capture;
    ReportMessage("E", 0, "native.cpp", 5, 1, 3);
    EXPECT_EQ(capture.Console(), "E\nat Script.Run() \n(Filename: Assets/Script.cs Line: 99)\n\n");
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].file, "Assets/Script.cs");
    EXPECT_EQ(messages[0].line, 99);
    EXPECT_EQ(messages[0].StackTrace(), "cb:E:0:1:3");

    // The log type's setting 0 never calls the provider; bit 18 neither.
    capture.Clear();
    ReportMessage("L", 0, "native.cpp", 5, 4, 0);
    ReportMessage("E", 0, "native.cpp", 5, 1 | 0x40000, 0);
    // Had the provider run for the second message, its position would read Assets/Script.cs and 99
    // instead of native.cpp and 5.
    EXPECT_EQ(capture.Console(), "L\nE\n \n(Filename: native.cpp Line: 5)\n\n");
}

namespace
{
// The hook is a free function without a context argument, so it leaves its results in variables at
// namespace scope.
std::atomic<int> s_HookCalls{0};
int s_LastHookLevel = -1;
std::string s_HookText;

// Returning true passes the text on to standard output, false holds it back. Texts are recorded up
// to 255 characters, which is enough for the short ones used here.
bool RecordingHook(int level, const char* format, va_list args)
{
    ++s_HookCalls;
    s_LastHookLevel = level;
    char text[256];
    vsnprintf(text, sizeof(text), format, args);
    s_HookText += text;
    return level != 5;  // keeps plain console prints off standard output
}

// Logs from inside the console output of another message, which would recurse without end if the
// inner message were handled normally.
bool ReentrantHook(int, const char*, va_list)
{
    ReportMessage("inner", 0, "", 0, 4, 0);
    return false;
}
}

TEST_F(LogTest, ConsoleHookSeesLevelAndDecidesAboutStandardOutput)
{
    s_HookCalls = 0;
    s_HookText.clear();
    SetConsoleHook(&RecordingHook);
    const std::string out = CaptureStdout([] {
        PrintConsole("kept %d\n", 1);
        EXPECT_EQ(s_LastHookLevel, 5);
        ReportMessage("logged", 0, "", 0, 4, 0);
        EXPECT_EQ(s_LastHookLevel, 3);
        ReportMessage("warned", 0, "W", 2, 512, 0);
        EXPECT_EQ(s_LastHookLevel, 2);
    });
    SetConsoleHook(nullptr);
    // Three prints make three calls: the long form of the warning arrives as one text, not line by
    // line.
    EXPECT_EQ(s_HookCalls.load(), 3);
    EXPECT_EQ(s_HookText, "kept 1\nlogged\nwarned\n \n(Filename: W Line: 2)\n\n");
    // "kept 1" is absent because it came with level 5, for which the hook returns false.
    EXPECT_EQ(out, "logged\nwarned\n \n(Filename: W Line: 2)\n\n");
}

TEST_F(LogTest, WithoutHookTheConsoleGoesToStandardOutput)
{
    SetConsoleHook(nullptr);
    const std::string out = CaptureStdout([] { ReportMessage("plain", 0, "", 0, 4, 0); });
    EXPECT_EQ(out, "plain\n");
}

TEST_F(LogTest, MessageLoggedInsideOutputIsDropped)
{
    LogCapture capture(false);
    // Installed after the capture and cleared before the second one is created, so that one starts
    // without a hook to restore.
    SetConsoleHook(&ReentrantHook);
    ReportMessage("outer", 0, "", 0, 4, 0);
    SetConsoleHook(nullptr);
    const std::vector<CapturedMessage> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "outer");
    // The same thread logs normally again afterwards.
    LogCapture after;
    ReportMessage("next", 0, "", 0, 4, 0);
    EXPECT_EQ(after.Console(), "next\n");
}

// A null message or file prints like an empty one, hence the two spaces between "Filename:" and
// "Line:".
TEST(Log, NullTextsAreEmpty)
{
    LogCapture capture;
    ReportMessage(nullptr, 0, nullptr, 1, 512, 0);
    EXPECT_EQ(capture.Console(), "\n \n(Filename:  Line: 1)\n\n");
}

TEST(LogLongText, SplitsAtTheLineLimit)
{
    LogCapture capture;
    const std::string text(3000, 'x');
    PrintConsoleLongText(text.c_str(), -1);
    std::string expected;
    // 3000 characters at the default limit of 1023 make two full pieces and a rest of 3000 - 2 *
    // 1023 = 954, with a line break after each.
    for (const size_t length : {1023, 1023, 954})
        expected.append(length, 'x').append(1, '\n');
    EXPECT_EQ(capture.Console(), expected);
}

TEST(LogLongText, LineBreaksAndLimits)
{
    struct Case
    {
        const char* text;
        int max;
        const char* console;
    };
    // A run of \r and \n counts as a single break, and leading breaks print nothing. In "abcd\nef"
    // with limit 2 the break right after the full piece "cd" adds no empty line.
    const Case cases[] = {
        {"\r\n\nab\r\ncd\n\n\ref", -1, "ab\ncd\nef\n"},
        {"abcde", 2, "ab\ncd\ne\n"},
        {"abcd\nef", 2, "ab\ncd\nef\n"},
        {"\n\r\n", -1, ""},
        {"", -1, ""},
        {"abc", 0, "abc\n"},  // a limit below 1 means 1023
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        PrintConsoleLongText(c.text, c.max);
        EXPECT_EQ(capture.Console(), c.console) << '"' << c.text << "\" max " << c.max;
    }
}

TEST(LogCapture, LongTextsAreCapturedWhole)
{
    LogCapture capture;
    const std::string message(20000, 'm');
    ReportMessage(message.c_str(), 0, "F", 1, 512, 0);
    EXPECT_EQ(capture.Console(), message + "\n \n(Filename: F Line: 1)\n\n");
    EXPECT_EQ(capture.Messages()[0].message, message);
}

TEST(LogCapture, NestedCapturesBothSeeTheInnerMessages)
{
    LogCapture outer;
    LogString("one");
    {
        LogCapture inner;
        LogString("two");
        EXPECT_EQ(inner.Console(), "two\n");
        EXPECT_EQ(inner.Count(), 1u);
    }
    LogString("three");
    EXPECT_EQ(outer.Console(), "one\ntwo\nthree\n");
    EXPECT_EQ(outer.Count(), 3u);
    EXPECT_TRUE(outer.Contains("two"));
    EXPECT_EQ(outer.CountOf("three"), 1u);
    // Contains compares whole messages, so a part of "two" does not match.
    EXPECT_FALSE(outer.Contains("tw"));
}

TEST(LogCapture, QuietCaptureRestoresThePreviousHook)
{
    SetConsoleHook(&RecordingHook);
    {
        LogCapture capture;
        // A quiet capture works by installing a hook of its own, so captures and hooks have to be
        // removed in reverse order.
        EXPECT_NE(GetConsoleHook(), &RecordingHook);
    }
    EXPECT_EQ(GetConsoleHook(), &RecordingHook);
    SetConsoleHook(nullptr);
}

TEST(LogCapture, ThreadsLogWhileCapturesComeAndGo)
{
    LogCapture outer;
    constexpr int kThreads = 4;
    constexpr int kMessages = 300;
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&go, t] {
            // Holds the workers back until all are created, so that their logging overlaps with
            // the inner captures below.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kMessages; ++i)
                ReportMessage("worker", 0, "", 0, 4, t + 1);
        });
    go = true;
    // Inner captures are created and destroyed while the workers log; each forwards to the outer.
    for (int i = 0; i < 200; ++i)
    {
        LogCapture inner;
        LogString("main");
    }
    // The counts are final only once the workers have ended; the threads refer to go, which must
    // outlive them as well.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(outer.CountOf("worker"), size_t(kThreads * kMessages));
    EXPECT_EQ(outer.CountOf("main"), 200u);
    const std::string console = outer.Console();
    size_t lines = 0;
    for (char c : console)
        lines += c == '\n';
    // The order of the lines differs from run to run, so only their number is checked: 4 * 300 +
    // 200 = 1400, as each of these short messages ends in one line break.
    EXPECT_EQ(lines, size_t(kThreads * kMessages + 200));
}
