// VexraEngine.StackTraceUtility: the trace of the calling script code with the logging path's frames
// unpositioned, raw traces cleaned for the log, the internal-frame test, the project folder, the
// exception chain's text, and a script's log message carrying its trace to the log handlers.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Mono/ScriptingInvocation.h"

namespace
{
using VexraEngine::StackTraceUtility;


// Feeds the trace utility live stacks, hand-built frames, raw strings and exception chains, and
// compares the text it returns. TraceScript gives the live test a frame with a known name and
// line. The project folder is state shared by the tests, and the fixture puts it back after each
// one. Some expected line numbers are computed from __LINE__, so the distance between those lines
// and the calls they describe must not change.
class StackTraceUtilityBindings : public BindingsTest
{
protected:
    void TearDown() override
    {
        // Left as set, the folder would shorten file names in the traces of later tests. It is put
        // back while the base fixture is still up, because this is a managed call.
        StackTraceUtility::SetProjectFolder(CV_LIT(u""));
        BindingsTest::TearDown();
    }
};

// A small script type whose one method takes the trace, so the first line of the result can be
// predicted in full.
struct TraceScript
{
    static int line;
    // Inlined, the method would have no frame of its own and the first line would name the caller
    // instead.
    static __attribute__((noinline)) cv::Str Trace()
    {
        // Holds the number of the very next line, where the trace is taken. Anything inserted
        // between the two makes the expected position wrong.
        line = __LINE__ + 1;
        cv::Str trace = StackTraceUtility::ExtractStackTrace();
        // The empty asm leaves work to do after the call, so the compiler cannot turn it into a
        // tail call that drops this frame.
        asm volatile("" ::: "memory");
        return trace;
    }
};
int TraceScript::line = 0;

TEST_F(StackTraceUtilityBindings, TheCallersTraceNamesMethodsFilesAndLines)
{
    // Trace has to run before TraceScript::line is read, since the call is what sets it.
    const std::string trace = Utf8Of(TraceScript::Trace());
    const std::string first = trace.substr(0, trace.find('\n'));
    EXPECT_EQ(first, "(anonymous namespace).TraceScript:Trace() (at Bindings/Tests/StackTraceUtilityBindingsTests.cpp:" +
                         std::to_string(TraceScript::line) + ")");
    EXPECT_NE(trace.find("StackTraceUtilityBindings_TheCallersTraceNamesMethodsFilesAndLines_Test:TestBody()"),
              std::string::npos)
        << trace;
    // With the project folder set, file names lose it.
    StackTraceUtility::SetProjectFolder(CV_LIT(u"Bindings\\Tests/"));
    const std::string shortened = Utf8Of(TraceScript::Trace());
    EXPECT_EQ(shortened.substr(0, shortened.find('\n')),
              "(anonymous namespace).TraceScript:Trace() (at StackTraceUtilityBindingsTests.cpp:" + std::to_string(TraceScript::line) + ")");
    // A null string raises, unlike the empty one that TearDown passes.
    EXPECT_THROW(StackTraceUtility::SetProjectFolder(cv::Str()), System::NullReferenceException*);
}

TEST_F(StackTraceUtilityBindings, FramesOfTheLoggingPathHaveNoPosition)
{
    auto* trace = cv::New<System::Diagnostics::StackTrace>();
    trace->m_Frames = cv::Array<System::Diagnostics::StackFrame*>::New(4);
    auto frame = [](const char* nameSpace, const char* type, const char* method, const char* file) {
        auto* f = cv::New<System::Diagnostics::StackFrame>();
        f->m_Namespace = nameSpace != nullptr ? cv::Str(nameSpace) : cv::Str();
        f->m_TypeName = type != nullptr ? cv::Str(type) : cv::Str();
        f->m_MethodName = cv::Str(method);
        f->m_ParameterTypes = cv::Array<System::String*>::New(1);
        (*f->m_ParameterTypes)[0] = cv::Str("System.Object").Get();
        f->m_FileName = file != nullptr ? cv::Str(file) : cv::Str();
        f->m_Line = 12;
        return f;
    };
    (*trace->m_Frames)[0] = frame("VexraEngine", "DebugLogger", "Log", "ScriptingAPI/ApplicationClasses.cpp");
    (*trace->m_Frames)[1] = frame(nullptr, nullptr, "ReportMessage", "Runtime/Core/Startup/Log.cpp");  // no type
    (*trace->m_Frames)[2] = frame("", "Loader", "Start", "Samples/Scripts/SampleScripts.cpp");
    (*trace->m_Frames)[3] = frame("VexraEngine", "MonoBehaviour", "Print", "ScriptingAPI/ScriptFacingMembers.cpp");
    // Four frames give three lines. The frame without a type is left out, DebugLogger:Log and
    // MonoBehaviour:Print lose their position although they have a file, and Loader keeps its own.
    // Its empty namespace adds no leading dot.
    EXPECT_EQ(Utf8Of(StackTraceUtility::FormatStackTrace(trace)),
              "VexraEngine.DebugLogger:Log(System.Object)\n"
              "Loader:Start(System.Object) (at Samples/Scripts/SampleScripts.cpp:12)\n"
              "VexraEngine.MonoBehaviour:Print(System.Object)\n");
}

TEST_F(StackTraceUtilityBindings, RawTracesAreCleanedForTheLog)
{
    struct Case
    {
        // A null pointer here stands for a null managed string, which must clean to empty text
        // rather than raise.
        const char16_t* raw;
        bool strip;
        const char* cleaned;
    };
    // In the first filled case the leading "at" goes and "in file:85" becomes "(at file:85)". The
    // next one drops the [0x0001c] offset, the blank line, the wrapper line and the runtime's
    // invoke line, turns backslashes round and leaves out an unknown file. With strip false the
    // invoke line stays. In the last case the trace ends at the VexraEditor frame, so Game:Never
    // is lost as well.
    const Case cases[] = {
        {nullptr, true, ""},
        {u"  at Sample.Loader:Start (System.Int32) in Samples/Scripts/SampleScripts.cpp:85", true,
         "Sample.Loader:Start (System.Int32) (at Samples/Scripts/SampleScripts.cpp:85)\n"},
        {u"  at A:B () [0x0001c] in C:\\work\\a.cpp:3\n\n  at (wrapper managed-to-native) X:Y ()\n  at cv.Runtime:Invoke ()\n"
         u"  at Game:Main () in <filename unknown>:0",
         true, "A:B () (at C:/work/a.cpp:3)\nGame:Main ()\n"},
        {u"  at cv.Runtime:Invoke ()", false, "cv.Runtime:Invoke ()\n"},
        // Runs of internal frames: all but the last dropped, that one without its position.
        {u"VexraEngine.DebugLogger:Log(System.Object)\nVexraEngine.Debug:Log(System.Object) (at a.cpp:1)\n"
         u"Game:Start() (at b.cpp:2)",
         true, "VexraEngine.Debug:Log(System.Object)\nGame:Start() (at b.cpp:2)\n"},
        {u"Game:Start() (at b.cpp:2)\nVexraEditor.Window:Paint()\nGame:Never()", true, "Game:Start() (at b.cpp:2)\n"},
    };
    for (const Case& c : cases)
    {
        // The length is measured in UTF-16 units, and the null case has to branch off first
        // because measuring a null pointer is not allowed.
        const cv::Str raw = c.raw != nullptr ? cv::Str(cv::NewString(c.raw, static_cast<int32_t>(std::char_traits<char16_t>::length(c.raw))))
                                             : cv::Str();
        EXPECT_EQ(Utf8Of(StackTraceUtility::PostprocessStacktrace(raw, c.strip)), c.cleaned) << Utf8Of(raw);
    }
    // Raw traces lose the folder too: /src/a.cpp becomes a.cpp. This input also has no spaces
    // before "at".
    StackTraceUtility::SetProjectFolder(CV_LIT(u"/src/"));
    EXPECT_EQ(Utf8Of(StackTraceUtility::PostprocessStacktrace(CV_LIT(u"at A:B () in /src/a.cpp:3"), true)),
              "A:B () (at a.cpp:3)\n");
    EXPECT_TRUE(StackTraceUtility::IsInternalFrameLine(cv::Str("VexraEngine.Debug:Log()").Get()));
    EXPECT_FALSE(StackTraceUtility::IsInternalFrameLine(cv::Str("Game:Start()").Get()));
    // The parameter is a plain object, so a boxed integer can be passed and fails in the cast to a
    // string.
    EXPECT_THROW(StackTraceUtility::IsInternalFrameLine(cv::BoxValue(3)), System::InvalidCastException*);
}

// The engine's own clean-up of a logged trace keeps the folder a script set, also when it is the
// first trace the process cleans: the folder is reset when the scripts start, never by a later log.
TEST_F(StackTraceUtilityBindings, TheEnginesTraceCleanUpKeepsTheProjectFolderAScriptSet)
{
    // The second folder shows that a change made after a trace was already cleaned still takes
    // effect.
    for (const char* folder : {"/src/", "/other/"})
    {
        StackTraceUtility::SetProjectFolder(cv::Str(folder));
        core::string cleaned;
        Scripting::PostprocessStackTrace((std::string("at A:B () in ") + folder + "a.cpp:3").c_str(), cleaned);
        EXPECT_EQ(std::string(cleaned.c_str()), "A:B () (at a.cpp:3)\n") << folder;
    }
}

TEST_F(StackTraceUtilityBindings, AnExceptionChainsTextStartsWithTheRethrowAndItsRaisingPlace)
{
    System::Exception* caught = nullptr;
    // Names the line of the throw, three lines further down. Keep that distance when editing the
    // try block.
    const int raisedAt = __LINE__ + 3;
    try
    {
        cv::ThrowByName("System", "InvalidOperationException", "inner");
    }
    catch (System::Exception* e)
    {
        // Kept beyond the handler so that it can become the inner exception, with the trace it got
        // when it was raised.
        caught = e;
    }
    // This exception is created but not thrown, so it brings no frames of its own to the text.
    System::Exception* outer = cv::NewException(System::ArgumentException::StaticClass(), "outer");
    outer->innerException = caught;
    cv::Str message, trace;
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    // The message is that of the inner exception, where the chain began; the outer one appears
    // only in the trace.
    EXPECT_EQ(Utf8Of(message), "InvalidOperationException: inner");
    // The inner exception's trace (from its raise), then the rethrow line, then where the text was
    // made.
    const std::string text = Utf8Of(trace);
    // The raised part keeps the raw form, "at ... () in file:line", whereas the frames after the
    // rethrow line use the "(at file:line)" form.
    const std::string raised = "  at (anonymous namespace).StackTraceUtilityBindings_"
                               "AnExceptionChainsTextStartsWithTheRethrowAndItsRaisingPlace_Test:TestBody () in "
                               "Bindings/Tests/StackTraceUtilityBindingsTests.cpp:" + std::to_string(raisedAt);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the raising frame.
    EXPECT_EQ(text.rfind(raised, 0), 0u) << text;
    const size_t rethrow = text.find("\nRethrow as ArgumentException: outer\n\n");
    ASSERT_NE(rethrow, std::string::npos) << text;
    // The search starts at the rethrow line, so a frame before it cannot satisfy the check.
    EXPECT_NE(text.find("_Test:TestBody() (at Bindings/Tests/StackTraceUtilityBindingsTests.cpp:", rethrow),
              std::string::npos)
        << text;
    EXPECT_THROW(StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, trace), System::ArgumentException*);
    // An object that is no exception raises the same ArgumentException as null, not a cast error.
    EXPECT_THROW(StackTraceUtility::ExtractStringFromExceptionInternal(cv::BoxValue(1), message, trace),
                 System::ArgumentException*);
}
}  // namespace
