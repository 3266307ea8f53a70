// The managed code's declarations: every assembly (the engine's, the UI framework's, the sample's)
// registers without a report (each field and each message declared once), behaviour messages
// register themselves, and every method name that managed code passes by name (SendMessage,
// Invoke, StartCoroutine, ...) is a registered method.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Kits/Corvic/Tests/RegistrationReports.h"
#include "Samples/Scripts/SampleScripts.h"
#include "UI/UIFramework.h"

namespace Planted
{
// The reports expected further down name these classes with this prefix, as in
// "Planted.Overloaded".
CV_NAMESPACE("Planted");

class Base : public VexraEngine::MonoBehaviour
{
public:
    void Update() {}
    CV_CLASS(Base, VexraEngine::MonoBehaviour);
};
// Inherits Update: it is the base's method, not registered again.
class Derived final : public Base
{
public:
    // The only name expected in this class's own method list; Update stays with Base and must not
    // show up here a second time.
    void LateUpdate() {}
    CV_CLASS(Derived, Base);
};
// Two Awake: which one the engine calls is not guessed.
class Overloaded final : public VexraEngine::MonoBehaviour
{
public:
    void Awake() {}
    // The second signature makes Awake ambiguous. Only that name drops out: OnApplicationPause
    // below is still expected in the method list.
    void Awake(int32_t) {}
    void OnApplicationPause(bool) {}
    CV_CLASS(Overloaded, VexraEngine::MonoBehaviour);
};
// A message also listed by name.
class BothWays final : public VexraEngine::MonoBehaviour
{
public:
    // A coroutine Start is both a message and an entry in CV_METHODS; the test expects it to be
    // registered once, without a report.
    cv::Coroutine Start() { co_return; }
    CV_CLASS(BothWays, VexraEngine::MonoBehaviour, CV_METHODS(Start));
};
// A field nobody registered.
class Forgetful final : public VexraEngine::MonoBehaviour
{
public:
    float speed = 1.0f;
    // Left out of CV_CLASS on purpose. It lies between two registered fields and takes bytes 28 to
    // 31, right after the four bytes of speed at 24 to 27. Adding or reordering fields moves the
    // numbers in the expected report.
    int32_t forgotten = 0;
    bool updated = false;
    CV_CLASS(Forgetful, VexraEngine::MonoBehaviour, CV_SERIALIZED(speed), CV_NONSERIALIZED(updated));
};
}  // namespace Planted

namespace
{
// Setup registers this table, and the name lookup later walks the same one. The count passed to
// SetModules has to follow the number of rows.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                        {"VexraUI.dll", "VexraUI", &RegisterUIFrameworkClasses},
                                        {"Sample.dll", "Sample", &Sample::RegisterSampleScripts}};

class ManagedDeclarationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest calls the suite setup again when tests are repeated in one process; the flag
        // keeps the runtime's start to one run. The work sits in a lambda returning void, which
        // the ASSERT macros need.
        static std::once_flag once;
        std::call_once(once, [] {
            // The collector goes in before the runtime starts and stays until every assembly is
            // open, so that reports raised in any of these steps are kept.
            cv::SetRegistrationReporter(&Tests::CollectRegistrationReport);
            cv::SetModules(kModules, 3);
            ASSERT_TRUE(cv::Initialize("Corvic Root Domain"));
            for (const cv::ModuleEntry& module : kModules)
                ASSERT_NE(cv::OpenAssembly(module.imageName), nullptr);
            // Collecting ends here, before the result is stored: StartupReports holds what startup
            // alone produced, in its own vector, whatever later tests register.
            cv::SetRegistrationReporter(nullptr);
            StartupReports() = Tests::CollectedRegistrationReports();
        });
    }
    static std::vector<std::string>& StartupReports()
    {
        static std::vector<std::string> reports;
        return reports;
    }

    // Reads the class's own method array and does not go up to the base. The names keep the
    // array's order, so comparing with a list checks order and count too.
    static std::vector<std::string> OwnMethodNames(const cv::Class* klass)
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < klass->methodCount; ++i)
            names.emplace_back(klass->methods[i].name);
        return names;
    }
};

// --- The names passed by name ---------------------------------------------------------------------

struct NamedCall
{
    std::string where;  // "file:line"
    std::string call;
    // The text between the quotes, exactly as it stands in the source.
    std::string name;
};

bool IsIdentifierChar(char c)
{
    // The colon counts as well, so that a qualified name is read as one word and can be cut at its
    // last "::".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// Skips spaces and then the text; false when the text is not there.
bool Expect(const std::string& line, size_t& at, const char* text)
{
    // The position moves past the spaces even when the text then turns out to be missing, so a
    // caller that wants to try something else has to restore it. It never passes the end of the
    // line, which keeps compare from throwing.
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
    const size_t length = std::strlen(text);
    if (line.compare(at, length, text) != 0)
        return false;
    at += length;
    return true;
}

// The calls in the text that pass a method name as a literal (CV_LIT(u"..."), cv::Str("...") or a
// plain "..."); line comments are skipped.
std::vector<NamedCall> NamedCallsIn(const std::string& text, const std::string& file)
{
    // Compared with whole words, so SendMessageUpwards needs its own entry beside SendMessage.
    static const char* const kCalls[] = {"SendMessage", "BroadcastMessage", "SendMessageUpwards", "Invoke",
                                         "InvokeRepeating", "CancelInvoke", "IsInvoking", "StartCoroutine",
                                         "StopCoroutine"};
    std::vector<NamedCall> calls;
    // The text is read line by line, so a call is found when its name, parenthesis and literal
    // stand on one line.
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
    {
        const size_t comment = line.find("//");
        if (comment != std::string::npos)
            line.erase(comment);
        // The header has no increment: each path through the body moves the position forward
        // itself, by one character, past a word or past a literal.
        for (size_t at = 0; at < line.size();)
        {
            if (!IsIdentifierChar(line[at]))
            {
                ++at;
                continue;
            }
            const size_t begin = at;
            while (at < line.size() && IsIdentifierChar(line[at]))
                ++at;
            // The unqualified name ("MonoBehaviour::Invoke" calls Invoke).
            std::string word = line.substr(begin, at - begin);
            // For "VexraEngine::MonoBehaviour::IsInvoking" the last "::" is at 26, so 28
            // characters go and IsInvoking is left.
            if (const size_t scope = word.rfind("::"); scope != std::string::npos)
                word.erase(0, scope + 2);
            const char* const* call = std::find(std::begin(kCalls), std::end(kCalls), word);
            // Matching works on a copy. When it fails, the scan goes on right after the word, and
            // a call nested in the arguments is still found.
            size_t cursor = at;
            if (call == std::end(kCalls) || !Expect(line, cursor, "("))
                continue;
            size_t literal = cursor;
            // Each wrapper is tried from the same place after the parenthesis. A chain that fails
            // halfway has already moved the position, hence the reset before the next form and
            // before the plain literal.
            if (!(Expect(line, literal, "CV_LIT") && Expect(line, literal, "(") && Expect(line, literal, "u")))
            {
                literal = cursor;
                if (!(Expect(line, literal, "cv::Str") && Expect(line, literal, "(")))
                    literal = cursor;
            }
            // No quote here means a declaration or a name held in a variable, and there is no text
            // to check.
            if (!Expect(line, literal, "\""))
                continue;
            const size_t close = line.find('"', literal);
            if (close == std::string::npos)
                continue;
            calls.push_back(NamedCall{file + ":" + std::to_string(number), word, line.substr(literal, close - literal)});
            // Going on behind the closing quote keeps the literal's own text from being read as
            // code.
            at = close + 1;
        }
    }
    return calls;
}

// Whether the class or one of its nested classes has a method of that name.
bool DeclaresMethod(const cv::Class* klass, const std::string& name)
{
    // The std::string on the left makes this a comparison of characters, not of pointers.
    for (uint32_t i = 0; i < klass->methodCount; ++i)
        if (name == klass->methods[i].name)
            return true;
    for (const cv::Class* nested = klass->firstNested; nested != nullptr; nested = nested->nextNested)
        if (DeclaresMethod(nested, name))
            return true;
    return false;
}

// The receiver's class can't be told from the text, so a method on any class of the three modules
// is enough. This finds misspelt names, not names sent to the wrong object. The assemblies must
// open, which the suite setup has asserted.
bool IsRegisteredMethod(const std::string& name)
{
    for (const cv::ModuleEntry& module : kModules)
        for (const cv::Class* klass = cv::OpenAssembly(module.imageName)->firstClass; klass != nullptr;
             klass = klass->nextInImage)
            if (DeclaresMethod(klass, name))
                return true;
    return false;
}

// One line per call whose name no registered class has as a method.
std::vector<std::string> UnregisteredNames(const std::vector<NamedCall>& calls)
{
    // Problems keep the order of the calls, so a test can compare the whole list.
    std::vector<std::string> problems;
    for (const NamedCall& call : calls)
        if (!IsRegisteredMethod(call.name))
            problems.push_back(call.where + ": " + call.call + " names " + call.name +
                               ", which no registered class has as a method");
    return problems;
}

// The managed code's sources below the source root (tests aside): the folders that exist of the
// scripting interface, the UI framework, the game and the samples.
std::vector<NamedCall> NamedCallsOfTheManagedSources()
{
    namespace fs = std::filesystem;
    const fs::path root = VEXRA_SOURCE_DIR;
    std::vector<NamedCall> calls;
    for (const char* folder : {"ScriptingAPI", "UI", "Game", "Samples/Scripts"})
    {
        // The directory iterator throws on a missing folder, so a tree without one of them is
        // skipped here first.
        if (!fs::is_directory(root / folder))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder))
        {
            const fs::path& path = entry.path();
            // The generic form has forward slashes on every platform; the "/Tests/" check relies
            // on that, and reported places look the same everywhere.
            const std::string relative = fs::relative(path, root).generic_string();
            if (!entry.is_regular_file() || relative.find("/Tests/") != std::string::npos ||
                (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            std::ifstream file(path);
            std::stringstream text;
            text << file.rdbuf();
            for (NamedCall& call : NamedCallsIn(text.str(), relative))
                calls.push_back(std::move(call));
        }
    }
    return calls;
}
}  // namespace

TEST_F(ManagedDeclarationTest, TheEngineAndSampleAssembliesRegisterWithoutReports)
{
    // Comparing with an empty list instead of checking the size makes a failure print the reports
    // themselves.
    EXPECT_EQ(StartupReports(), std::vector<std::string>{});
}

TEST_F(ManagedDeclarationTest, BehavioursRegisterTheMessagesTheyDeclare)
{
    // The lists are exact: a missing, additional or reordered method fails the case, and the class
    // name is printed with it.
    const struct
    {
        const cv::Class* klass;
        std::vector<std::string> methods;
    } cases[] = {
        {Sample::Spinner::StaticClass(), {"Update", "Awake", "Start", "OnEnable"}},
        {Sample::Loader::StaticClass(), {"Awake", "Start", "OnEnable"}},
        {Sample::Survivor::StaticClass(),
         {"OnSceneSwitched", "Update", "Awake", "Start", "OnEnable", "OnApplicationFocus", "OnApplicationPause"}},
        {Sample::Boot::StaticClass(), {"BeforeFirstScene", "AfterFirstScene"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OwnMethodNames(c.klass), c.methods) << c.klass->name;
    const cv::Method* start = cv::ClassOwnMethod(Sample::Loader::StaticClass(), "Start");
    // Stops the test before the null pointer would be read on the next line.
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->returnType, cv::corlib::IEnumerator()) << "Start as a coroutine";
}

TEST_F(ManagedDeclarationTest, InheritedOverloadedAndDoubleListedMessages)
{
    EXPECT_EQ(Tests::RegistrationReportsOf<Planted::Base>(), std::vector<std::string>{});
    EXPECT_EQ(Tests::RegistrationReportsOf<Planted::Derived>(), std::vector<std::string>{});
    // Update appears in Base's list and is absent from Derived's, which shows that an inherited
    // message is registered just once.
    EXPECT_EQ(OwnMethodNames(Planted::Base::StaticClass()), std::vector<std::string>{"Update"});
    EXPECT_EQ(OwnMethodNames(Planted::Derived::StaticClass()), std::vector<std::string>{"LateUpdate"});

    EXPECT_EQ(Tests::RegistrationReportsOf<Planted::Overloaded>(),
              std::vector<std::string>{"Managed class Planted.Overloaded: the message Awake is overloaded and is not "
                                       "registered (declare one Awake, or register the one the engine calls with "
                                       "cvb.Method)"});
    EXPECT_EQ(OwnMethodNames(Planted::Overloaded::StaticClass()), std::vector<std::string>{"OnApplicationPause"});

    EXPECT_EQ(Tests::RegistrationReportsOf<Planted::BothWays>(), std::vector<std::string>{});
    EXPECT_EQ(OwnMethodNames(Planted::BothWays::StaticClass()), std::vector<std::string>{"Start"});
}

TEST_F(ManagedDeclarationTest, AForgottenFieldIsReported)
{
    // The range is the four bytes of forgotten. The bool after it is registered as non-serialized
    // and counts as covered, so the gap ends at 31.
    EXPECT_EQ(Tests::RegistrationReportsOf<Planted::Forgetful>(),
              std::vector<std::string>{"Managed class Planted.Forgetful: bytes 28 to 31 are not covered by a "
                                       "registered field (register the field, or mark native data with CV_NATIVE)"});
}

TEST_F(ManagedDeclarationTest, NamesPassedByNameAreRegisteredMethods)
{
    const std::vector<NamedCall> calls = NamedCallsOfTheManagedSources();
    bool sawSample = false;
    // Guards against an empty pass: with a wrong source root no calls would be found, and the
    // check for unregistered names would succeed without having looked at anything.
    for (const NamedCall& call : calls)
        sawSample |= call.call == "SendMessage" && call.name == "OnSceneSwitched";
    EXPECT_TRUE(sawSample) << "the walk reaches the sample scripts";
    EXPECT_EQ(UnregisteredNames(calls), std::vector<std::string>{});
}

TEST_F(ManagedDeclarationTest, AMisspeltNamePassedByNameIsCaught)
{
    // One line for each form: CV_LIT, cv::Str, a plain literal, and a qualified call with spaces
    // inside the parentheses. The fourth line names a real method and has a call in a comment;
    // neither may be reported.
    const std::string text = "void Loader::Done()\n"
                             "{\n"
                             "    survivor->SendMessage(CV_LIT(u\"OnSceneSwitchd\"), value);\n"
                             "    Invoke(cv::Str(\"OnSceneSwitched\"), 1.0f);  // StopCoroutine(\"Commented\")\n"
                             "    StartCoroutine(\"Strat\");\n"
                             "    return VexraEngine::MonoBehaviour::IsInvoking( CV_LIT( u\"Pnig\" ) );\n"
                             "}\n";
    EXPECT_EQ(UnregisteredNames(NamedCallsIn(text, "Planted.cpp")),
              (std::vector<std::string>{
                  "Planted.cpp:3: SendMessage names OnSceneSwitchd, which no registered class has as a method",
                  "Planted.cpp:5: StartCoroutine names Strat, which no registered class has as a method",
                  "Planted.cpp:6: IsInvoking names Pnig, which no registered class has as a method"}));
}
