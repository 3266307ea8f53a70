// System.Diagnostics.StackTrace over the program's debug information: method names in the managed
// form, files relative to the source root with their lines, frames without debug information, and
// the trace an exception keeps from the place cv::Throw raised it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/StackTrace.h"
#include "Kits/Corvic/Tests/CorvicTestClasses.h"

namespace
{
// Copies a managed string into a std::string for comparison. A null string becomes "(null)", so
// that a failed expectation shows it differently from an empty one. The UTF-8 bytes come from
// malloc and belong to the caller, hence the std::free after the copy.
std::string Text(const cv::Str& text)
{
    if (text.IsNull())
        return "(null)";
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes;
    std::free(bytes);
    return result;
}

// Has to equal this file's path relative to the source root; it changes if the file moves.
constexpr const char* kThisFile = "Kits/Corvic/Tests/StackTraceTests.cpp";

TEST(StackTraceNames, DemangledNamesInTheManagedForm)
{
    struct Case
    {
        const char* demangled;
        bool parsed, hasType;
        const char* nameSpace;
        const char* type;
        const char* method;
        std::vector<std::string> parameters;
    };
    // Scopes before the last become the namespace, joined by dots: a::b::C::M gives "a.b", "C" and
    // "M". References and const are dropped from parameters and known types take their managed
    // names, so float const& reads System.Single. Scope marks and commas inside template arguments
    // must not split a name, as the std::vector row checks.
    const Case cases[] = {
        {"Sample::Loader::Start(int)", true, true, "Sample", "Loader", "Start", {"System.Int32"}},
        {"VexraEngine::Debug::Log(System::Object*, VexraEngine::Object*)", true, true, "VexraEngine", "Debug", "Log",
         {"System.Object", "VexraEngine.Object"}},
        {"a::b::C::M(cv::Str, float const&, unsigned int) const", true, true, "a.b", "C", "M",
         {"System.String", "System.Single", "System.UInt32"}},
        {"Loader::Start()", true, true, "", "Loader", "Start", {}},
        {"std::vector<int, std::allocator<int> >::push_back(int&&)", true, true, "std",
         "vector<int, std::allocator<int> >", "push_back", {"System.Int32"}},
        {"void ns::Apply<int>(int (*)(int))", true, false, "", "", "", {}},
        {"ReportMessage(char const*, int)", true, false, "", "", "ReportMessage", {"char*", "System.Int32"}},
        {"main", true, false, "", "", "main", {}},  // an inlined function as the debug information names it
        {"", false, false, "", "", "", {}},
    };
    for (const Case& c : cases)
    {
        cv::ManagedMethodName name;
        ASSERT_EQ(cv::ParseManagedMethodName(c.demangled, name), c.parsed) << c.demangled;
        // A name that did not parse has no parts to compare. The row starting with "void " is
        // checked here for its return value alone; its empty columns are placeholders, and the
        // real parts are checked after the loop.
        if (!c.parsed || std::string(c.demangled).rfind("void ", 0) == 0)
            continue;
        EXPECT_EQ(name.hasType, c.hasType) << c.demangled;
        EXPECT_EQ(name.nameSpace, c.nameSpace) << c.demangled;
        EXPECT_EQ(name.typeName, c.type) << c.demangled;
        EXPECT_EQ(name.methodName, c.method) << c.demangled;
        EXPECT_EQ(name.parameterTypes, c.parameters) << c.demangled;
    }
    // A function template with its return type in front: the name after it (its namespace read as
    // a class: demangled names do not tell them apart).
    cv::ManagedMethodName templated;
    ASSERT_TRUE(cv::ParseManagedMethodName("void ns::Apply<int>(int (*)(int))", templated));
    EXPECT_EQ(templated.methodName, "Apply<int>");
    EXPECT_EQ(templated.typeName, "ns");
    // A function pointer has no managed name and keeps its C++ spelling, as one parameter.
    EXPECT_EQ(templated.parameterTypes, std::vector<std::string>{"int (*)(int)"});
}

TEST(StackTraceNames, FileNamesRelativeToTheSourceRoot)
{
    // A ".." cancels the directory before it, so build/default/../../Kits becomes Kits; leading
    // ones with nothing to cancel are dropped, as is ".". An absolute path outside the source tree
    // stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"build/default/../../Kits/Corvic/Gc.cpp", "Kits/Corvic/Gc.cpp"},
        {"../../ScriptingAPI/EngineClasses.h", "ScriptingAPI/EngineClasses.h"},
        {"Kits/./Corvic/Gc.cpp", "Kits/Corvic/Gc.cpp"},
        {"Kits/Corvic/Gc.cpp", "Kits/Corvic/Gc.cpp"},
        {"/usr/include/c++/12/bits/invoke.h", "/usr/include/c++/12/bits/invoke.h"},
    };
    for (const auto& [raw, relative] : cases)
        EXPECT_EQ(cv::SourceRelativeFileName(raw), relative) << raw;
}

class StackTraceTest : public ::testing::Test
{
protected:
    void SetUp() override { Tests::EnsureRuntime(); }
};

// Places with a known line number to capture or raise from. Both methods are noinline so that each
// has a frame of its own for the trace to name.
struct Probe
{
    static int line;
    static __attribute__((noinline)) System::Diagnostics::StackTrace* Capture()
    {
        // The capturing statement must stay on the very next line: anything inserted between the
        // two, even a comment, makes the recorded number wrong.
        line = __LINE__ + 1;
        System::Diagnostics::StackTrace* trace = System::Diagnostics::StackTrace::New(0, true);
        asm volatile("" ::: "memory");  // no tail call: the frame stays
        return trace;
    }
    static __attribute__((noinline)) void Raise()
    {
        // The same rule holds here: the raising call has to follow directly.
        line = __LINE__ + 1;
        cv::ThrowByName("System", "InvalidOperationException", "raised here");
    }
};
int Probe::line = 0;

TEST_F(StackTraceTest, TheFirstFrameIsTheCallerWithItsFileAndLine)
{
    System::Diagnostics::StackTrace* trace = Probe::Capture();
    ASSERT_GT(trace->get_FrameCount(), 2);
    // Frame 0 is Capture itself, since StackTrace::New does not appear in its own trace; frame 1
    // is then the test body that called it.
    System::Diagnostics::StackFrame* first = trace->GetFrame(0);
    EXPECT_EQ(Text(first->m_MethodName), "Capture");
    EXPECT_EQ(Text(first->m_TypeName), "Probe");
    EXPECT_EQ(Text(first->m_Namespace), "(anonymous namespace)");
    EXPECT_EQ(Text(first->GetFileName()), kThisFile);
    EXPECT_EQ(first->GetFileLineNumber(), Probe::line);
    EXPECT_EQ(Text(trace->GetFrame(1)->m_MethodName), "TestBody");
    // An index equal to the frame count is one past the end and gives null instead of raising.
    EXPECT_EQ(trace->GetFrame(trace->get_FrameCount()), nullptr);
    // Without file information the names stay and the files are null.
    System::Diagnostics::StackTrace* names = System::Diagnostics::StackTrace::New(0, false);
    ASSERT_GT(names->get_FrameCount(), 0);
    EXPECT_EQ(Text(names->GetFrame(0)->m_MethodName), "TestBody");
    EXPECT_TRUE(names->GetFrame(0)->GetFileName().IsNull());
}

// A comparison function for qsort that takes a trace on its first comparison. As qsort passes no
// context, a call with a null first argument is used beforehand to hand over the address of the
// result, which a static keeps. That variable must stay alive and start as null while the sort
// runs.
int CompareAndCapture(const void* a, const void* b)
{
    static System::Diagnostics::StackTrace** out = nullptr;
    if (a == nullptr)
    {
        out = static_cast<System::Diagnostics::StackTrace**>(const_cast<void*>(b));
        return 0;
    }
    if (out != nullptr && *out == nullptr)
        *out = System::Diagnostics::StackTrace::New(0, true);
    // The difference cannot overflow for the small values sorted here.
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
}

TEST_F(StackTraceTest, AFrameWithoutDebugInformationHasANullFile)
{
    // The C library's sort calls back from code built without debug information.
    System::Diagnostics::StackTrace* trace = nullptr;
    // Hands over the address before the sort; without this call no trace would be taken and the
    // assertion below would fail.
    CompareAndCapture(nullptr, &trace);
    int values[] = {3, 1, 2};
    std::qsort(values, 3, sizeof(int), &CompareAndCapture);
    ASSERT_NE(trace, nullptr);
    bool withoutFile = false;
    for (int32_t i = 1; i < trace->get_FrameCount() && !withoutFile; ++i)
        withoutFile = trace->GetFrame(i)->GetFileName().IsNull() && trace->GetFrame(i)->GetFileLineNumber() == 0;
    EXPECT_TRUE(withoutFile);
    EXPECT_EQ(Text(trace->GetFrame(0)->GetFileName()), kThisFile);
}

TEST_F(StackTraceTest, AnExceptionKeepsThePlaceItWasRaised)
{
    System::Exception* caught = nullptr;
    try
    {
        Probe::Raise();
    }
    catch (System::InvalidOperationException* e)
    {
        // Only the pointer is copied; the managed exception outlives the handler and is examined
        // and thrown again below.
        caught = e;
    }
    ASSERT_NE(caught, nullptr);
    const std::string text = Text(caught->get_StackTrace());
    const std::string raised = std::string("  at (anonymous namespace).Probe:Raise () in ") + kThisFile + ":" +
                               std::to_string(Probe::line);
    // Searched for, not compared as a whole, because the frames of the callers follow this line in
    // the text.
    EXPECT_NE(text.find(raised), std::string::npos) << text;
    EXPECT_EQ(text.find("ThrowByName"), std::string::npos) << "the raising machinery is left out: " << text;
    EXPECT_EQ(Text(caught->get_StackTrace()), text);  // formatted once, kept
    // Thrown again, it keeps its first place; a trace set by hand is kept as it is.
    try
    {
        cv::Throw(caught);
    }
    catch (System::Exception* e)
    {
        EXPECT_EQ(Text(e->get_StackTrace()), text);
    }
    auto* set = cv::NewException(System::Exception::StaticClass(), "set");
    // The trace is set before the exception is first thrown, so cv::Throw meets one that is
    // already there and must not replace it.
    set->stackTrace = CV_LIT(u"  at Somewhere:Else ()");
    try
    {
        cv::Throw(set);
    }
    catch (System::Exception* e)
    {
        EXPECT_EQ(Text(e->get_StackTrace()), "  at Somewhere:Else ()");
    }
}
}  // namespace
