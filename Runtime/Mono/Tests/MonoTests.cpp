/*
 * Exercises the scripting layer against two small script assemblies built in C++: an engine one
 * and a "Game" one whose classes are each shaped for one outcome of the script cache. The runtime
 * is started once per process and shared by the tests, so those that replace a shared piece, such
 * as the manager or a method's invoker, put it back. Basic tests cover strings, handles, class and
 * method lookup, invocation and the class tables. The cache tests then create script assets, wake
 * them so that they bind to a class, and compare the kept methods and captured log messages with
 * exact expectations.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>

#include "Kits/Corvic/Assert.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Unicode/Tests/ReferenceTables.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/ModuleScriptingClasses.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethodCache.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Tests/ObjectModelTestClasses.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Kits/Corvic/Tests/StressFailureReport.h"
#include "ScriptingAPI/MarkerClasses.h"

namespace VexraEngine
{
// Reached through the kModules table. Script is the test class that the invocation and method
// filter tests create and call, so it is added to the engine image beside the engine's own
// classes.
void RegisterEngineAssembly(cv::Image* image)
{
    RegisterEngineScriptingClasses(image);
    cv::RegisterClass<Script>(image);
}
}  // namespace VexraEngine

// The game's scripts: one class per case of the script cache.
namespace Game
{
using VexraEngine::MonoBehaviour;
using VexraEngine::RenderTexture;
using VexraEngine::Texture;
using System::Collections::IEnumerator;

// Update with a coroutine's return type. The cache reports it and leaves the kUpdate slot null, so
// the null return value is no concern: the tests look at the signature and do not run the body.
class CoroutineUpdate final : public MonoBehaviour
{
public:
    IEnumerator* Update() { return nullptr; }
    CV_CLASS(CoroutineUpdate, MonoBehaviour);
};
// Awake is refused as soon as it has a parameter. The report names the method and the kAwake slot
// stays null.
class AwakeWithParameter final : public MonoBehaviour
{
public:
    void Awake(int32_t) {}
    CV_CLASS(AwakeWithParameter, MonoBehaviour);
};
// The count of two parameters is right but the second type is not, which gives the report about
// types rather than the one about the count.
class RenderImageWrongTypes final : public MonoBehaviour
{
public:
    void OnRenderImage(RenderTexture*, int32_t) {}
    CV_CLASS(RenderImageWrongTypes, MonoBehaviour);
};
// The one parameter has an accepted type, so what this case isolates is the count: the report says
// that exactly 2 parameters are needed.
class RenderImageOneParameter final : public MonoBehaviour
{
public:
    void OnRenderImage(RenderTexture*) {}
    CV_CLASS(RenderImageOneParameter, MonoBehaviour);
};
// The second parameter is declared as Texture instead of RenderTexture. The method is still kept
// and nothing is reported, so the type check must not be tightened to an exact match.
class RenderImageBaseType final : public MonoBehaviour
{
public:
    void OnRenderImage(RenderTexture*, Texture*) {}
    CV_CLASS(RenderImageBaseType, MonoBehaviour);
};
// A coroutine is allowed for Start, unlike Update. The method goes to the kCoroutineStart slot
// alone and kStart stays null, which is how a caller can tell the two forms apart.
class CoroutineStart final : public MonoBehaviour
{
public:
    IEnumerator* Start() { return nullptr; }
    CV_CLASS(CoroutineStart, MonoBehaviour);
};
// A Start that returns nothing fills both kStart and kCoroutineStart. Several tests also use this
// class as the ordinary script that binds without any report.
class PlainStart final : public MonoBehaviour
{
public:
    void Start() {}
    CV_CLASS(PlainStart, MonoBehaviour);
};
class PrivateUpdate final : public MonoBehaviour
{
private:
    // A private message method is out of the message describer's reach: it is listed by name.
    void Update() {}
    CV_CLASS(PrivateUpdate, MonoBehaviour, CV_METHODS(Update));
};
// The attribute's 42 has to come out as the cache's executionOrder. The class has no methods
// because the sharing test needs nothing but the order and the class identity.
class Ordered final : public MonoBehaviour
{
public:
    CV_CLASS(Ordered, MonoBehaviour, cvb.ClassAttribute(VexraEngine::DefaultExecutionOrder::StaticClass(), nullptr, 42));
};
// The order query of this class fails (see OrderQueryThrowsFor).
class Throwing final : public MonoBehaviour
{
public:
    CV_CLASS(Throwing, MonoBehaviour);
};
// Derives from ScriptableObject, so binding gives kScriptTypeScriptableObjectDerived and no error
// text.
class Settings final : public VexraEngine::ScriptableObject
{
public:
    CV_CLASS(Settings, VexraEngine::ScriptableObject);
};
// Update comes from the base class.
class UpdatingBase : public MonoBehaviour
{
public:
    void Update() {}
    CV_CLASS(UpdatingBase, MonoBehaviour);
};
// Start is its own and Update is inherited, so a lookup of Update on this class has to walk up to
// UpdatingBase and return the method that belongs there.
class InheritsUpdate final : public UpdatingBase
{
public:
    void Start() {}
    CV_CLASS(InheritsUpdate, UpdatingBase);
};
// Exists in the image but derives from neither script base. That makes it
// kScriptTypeNothingDerived, a different result from a class that cannot be found.
class Plain final : public System::Object
{
public:
    CV_CLASS(Plain, System::Object);
};
// Abstract only through its type attributes: the C++ class has no pure virtual member. The cache
// has to read the attributes to answer kScriptTypeClassIsAbstract.
class AbstractScript : public MonoBehaviour
{
public:
    CV_CLASS(AbstractScript, MonoBehaviour, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrAbstract));
};

// One method for each outcome of the message parameter check. OnJointBreak, OnApplicationPause and
// OnLevelWasLoaded are kept, the last with a warning; OnCollisionEnter, OnBecameVisible and
// OnApplicationFocus are refused with an error. Adding a message method here changes the list of
// errors the test expects.
class Messages final : public MonoBehaviour
{
public:
    void OnCollisionEnter(int32_t) {}                 // wrong parameter type
    void OnJointBreak(float) {}                       // the mapped value type
    void OnApplicationPause(System::Object*) {}       // object takes any parameter
    void OnBecameVisible(int32_t) {}                  // the message carries none
    void OnLevelWasLoaded(int32_t) {}                 // deprecated, still taken
    void OnApplicationFocus(bool, bool) {}            // too many parameters
    CV_CLASS(Messages, MonoBehaviour);
};

// Fills the image of Game.dll. The scripts added by RegisterBehaviourTestScripts share this image,
// so their class names must not clash with the ones above.
void RegisterGameAssembly(cv::Image* image)
{
    cv::RegisterClass<Messages>(image);
    cv::RegisterClass<CoroutineUpdate>(image);
    cv::RegisterClass<AwakeWithParameter>(image);
    cv::RegisterClass<RenderImageWrongTypes>(image);
    cv::RegisterClass<RenderImageOneParameter>(image);
    cv::RegisterClass<RenderImageBaseType>(image);
    cv::RegisterClass<CoroutineStart>(image);
    cv::RegisterClass<PlainStart>(image);
    cv::RegisterClass<PrivateUpdate>(image);
    cv::RegisterClass<Ordered>(image);
    cv::RegisterClass<Throwing>(image);
    cv::RegisterClass<Settings>(image);
    cv::RegisterClass<Plain>(image);
    cv::RegisterClass<UpdatingBase>(image);
    cv::RegisterClass<InheritsUpdate>(image);
    cv::RegisterClass<AbstractScript>(image);
    RegisterBehaviourTestScripts(image);
}
}  // namespace Game

namespace
{
// The file names here have to match those the setup gives to the manager, or the images stay null.
// The setup passes the number of entries as a literal 2, so a new module needs that count raised
// as well.
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterEngineAssembly},
                                        {"Game.dll", "Game", &Game::RegisterGameAssembly}};

// The one internal call the scripting core's own classes reach without the bindings: the
// coroutine handle's finalizer lets its record go.
void ReleaseCoroutineForTests(ScriptingObject* self)
{
    // A handle without a managed object has no record to let go. Otherwise FromManaged finds the
    // record that belongs to the handle and Finalize releases it.
    if (self != nullptr)
        Coroutine::Finalize(Coroutine::FromManaged(self));
}
// The cast drops the function's real signature, so the compiler no longer checks it:
// ReleaseCoroutineForTests must keep the parameter and return types with which the managed side
// calls it.
void InstallTestInternalCalls()
{
    cv::AddInternalCall("VexraEngine.Coroutine::ReleaseCoroutine",
                        reinterpret_cast<cv::InternalFunction>(&ReleaseCoroutineForTests));
}
// Passed to the setup with a literal count of 1, which has to grow with this array.
constexpr InternalCallInstaller kInstallers[] = {&InstallTestInternalCalls};

// The scripting core's classes over the object model's test list, with the entries of the
// player's list.
constexpr ClassListEntry kScriptingTestClasses[] = {
    {114, "MonoBehaviour", "", 8, kClassFlagSealed, 0, nullptr, &MonoBehaviour::InitializeClass, nullptr, nullptr,
     &MonoBehaviour::MakeRegistration},
    {49, "TextAsset", "", 130, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &TextAsset::MakeRegistration},
    {115, "MonoScript", "", 49, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &MonoScript::MakeRegistration},
    {116, "MonoManager", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &MonoManager::MakeRegistration},
};
// One record for each entry of kScriptingTestClasses, sized from it so that the two cannot drift
// apart. constinit guarantees that the records are ready before any code runs at start-up.
constinit ClassType gScriptingTestClassRecords[std::size(kScriptingTestClasses)];
const ClassList& ScriptingTestClassList()
{
    // Made on the first call and kept for the life of the process, because the registry is handed
    // a reference to it. The last field links to the object model's test list, so registering this
    // one list brings in the classes beneath the scripting ones.
    static const ClassList list = {kScriptingTestClasses, static_cast<int32_t>(std::size(kScriptingTestClasses)),
                                   gScriptingTestClassRecords, nullptr, 0, nullptr, &GetObjectModelTestClassList()};
    return list;
}

}  // namespace

// Brings up the whole environment in dependency order: types first, then messages, then the
// scripting runtime, then the manager that opens the assemblies, and last the class callbacks. The
// modules and internal call installers are handed over before the runtime starts. The once flag
// makes later calls return at once, so the cost is paid by whichever test runs first.
void SetUpScriptingTestRuntime()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Declared first so that it sees what every later step logs. The loop at the end takes the
        // registration reports out of it.
        LogCapture quiet;
        TypeRegistryStartup();
        RegisterClassList(*GetTypeRegistry(), ScriptingTestClassList());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        RegisterBuiltinMessages();
        MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
        SetScriptingModules(kModules, 2);
        SetInternalCallInstallers(kInstallers, 1);
        const char* argv[] = {"MonoTests"};
        // ASSERT_TRUE needs a function that returns void, which this lambda is. When the start
        // fails it leaves the lambda, and the steps below, which need a running runtime, are not
        // reached.
        ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv));
        ShutDownScriptingRuntimeAtExit();
        CorvicTests::ReportStressFailures();
        MonoManager* manager = Object::Produce<MonoManager>();
        // The positions matter: the lookup test expects the engine assembly at index 0 and null
        // images at indexes 1 and 2. Game.dll comes after those two, which shows that an entry
        // that does not resolve does not stop the ones behind it.
        const char* names[] = {"VexraEngine.dll", "", "Missing.dll", "Game.dll"};
        manager->SetAssemblyNames(names, 4);
        manager->AwakeFromLoad(kDidLoadFromDisk);
        // The class callbacks (update lists, active lists, transform dispatch) and the
        // delayed-call manager the behaviours schedule with.
        CallInitializeClassCallbacks(*GetTypeRegistry());
        MessageHandler::Get().InitializeClasses();
        CallPostInitializeClassCallbacks(*GetTypeRegistry());
        SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        // rfind with position 0 can match only at the start of the text, so this is a "starts
        // with" test. Other messages from the setup are dropped; the kept ones are checked by the
        // first test.
        for (const CapturedMessage& message : quiet.Messages())
            if (message.message.rfind("Managed class ", 0) == 0)
                RegistrationReports().push_back(message.message);
    });
}

// A local static, so the list exists whenever it is first asked for, whatever the order of static
// initialization. It is returned by reference because the setup appends to it.
std::vector<std::string>& RegistrationReports()
{
    static std::vector<std::string> reports;
    return reports;
}

namespace
{
// Base of the tests here. SetUp runs before each test but does its work once, so a single test can
// be run alone and in any order.
class MonoTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpScriptingTestRuntime(); }
};

TEST_F(MonoTest, TheTestAssembliesRegisterWithoutReports)
{
    // Comparing with an empty vector, rather than asking for the size, makes a failure print the
    // reports themselves.
    EXPECT_EQ(RegistrationReports(), std::vector<std::string>{});
}

// The message describer of behaviour classes registers the names of the one list: every message
// the engine sends to scripts has to be on it.
// The runtime's contract checks arrive in the engine's assertion channel once the engine started it
// (and its own contracts are checked in builds where the channel is on).
TEST_F(MonoTest, TheRuntimesContractChecksReportThroughTheEnginesAssertionChannel)
{
    LogCapture capture;
    // The hook is shared by the whole process. It is kept here and put back before the checks
    // below, so that a failing check does not run with the counting hook in place.
    const AssertionHook previous = GetAssertionHook();
    // The hook is a plain function pointer, so its lambda can capture nothing and the counter has
    // to be static. A static keeps its value when the test is repeated in one process, hence the
    // separate reset to 0.
    static int s_Hooked = 0;
    s_Hooked = 0;
    SetAssertionHook([](const char*, const char*, int32_t) { ++s_Hooked; });
    cv::ReportAssertionFailure("planted", "a planted contract", __FILE__, __LINE__);
    int expected = 1;
#if !defined(NDEBUG)
    // The address of a local is not null and is not this thread's own record, so it breaks both
    // halves of the contract in DetachThread. Together with the planted failure the hook then runs
    // twice; with NDEBUG defined this part is left out and the count stays at 1.
    int foreign = 0;
    cv::DetachThread(reinterpret_cast<cv::Thread*>(&foreign));
    expected = 2;
#endif
    SetAssertionHook(previous);
    EXPECT_TRUE(capture.Contains("Assertion failed: planted (a planted contract)"));
    EXPECT_EQ(s_Hooked, expected);
#if !defined(NDEBUG)
    EXPECT_TRUE(
        capture.Contains("Assertion failed: thread == nullptr || thread == tThread (a thread detaches its own record)"));
#endif
}

// The names are gathered first and compared once, so that a failure shows the complete list of
// missing names instead of stopping at one.
TEST_F(MonoTest, EveryMessageSentToScriptsIsOnTheListOfMessageNames)
{
// Turns each name of the list macro into a string literal followed by a comma.
// VEXRA_SCRIPT_MESSAGES(VEXRA_MESSAGE_NAME) therefore expands to the inside of an initializer
// list, and the trailing comma is allowed there.
#define VEXRA_MESSAGE_NAME(name) #name,
    const std::vector<std::string> listed = {VEXRA_SCRIPT_MESSAGES(VEXRA_MESSAGE_NAME)};
#undef VEXRA_MESSAGE_NAME
    std::vector<std::string> missing;
    for (int32_t i = 0; i < MessageIdentifier::GetRegisteredMessageCount(); ++i)
    {
        const MessageIdentifier* message = MessageIdentifier::GetRegisteredMessage(i);
        // Messages that do not go to scripts may be absent from the list. The search compares
        // text, not pointers, because the elements are std::string. The null test comes first
        // since an index may have no message.
        if (message != nullptr && message->HasOption(MessageIdentifier::kSendToScripts) &&
            std::find(listed.begin(), listed.end(), message->name) == listed.end())
            missing.emplace_back(message->name);
    }
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// Strings cross between the engine and scripts as the conversion table says: UTF-8 from the engine
// with one U+FFFD for each ill-formed subpart, script strings to the engine with one for each
// unpaired surrogate (the table's edge cases, Kits/Unicode/Tests/UnicodeCases.txt).
TEST_F(MonoTest, StringsCrossAsTheConversionTableSays)
{
    // The build supplies VEXRA_SOURCE_DIR as a string literal, which the compiler joins with the
    // path. The test thus reads the table from the source tree, whatever directory it is started
    // in.
    constexpr const char* kTable = VEXRA_SOURCE_DIR "/Kits/Unicode/Tests/UnicodeCases.txt";
    const std::vector<unicode::tests::CodecCase> decoding = unicode::tests::ReadCodecCases(kTable, "utf8");
    const std::vector<unicode::tests::CodecCase> encoding = unicode::tests::ReadCodecCases(kTable, "utf16");
    // If the table could not be read, or its section were misnamed, the loop would have nothing to
    // check and the test would pass. The lower bound turns that into a failure.
    ASSERT_GT(decoding.size(), 20u);
    for (const unicode::tests::CodecCase& c : decoding)
    {
        const ScriptingStringPtr managed = Scripting::NewStringWithLength(c.bytes.data(), c.bytes.size());
        // The units are compared by explicit length, so a NUL inside a case does not end the
        // comparison early.
        EXPECT_EQ(std::u16string(managed->Chars(), static_cast<size_t>(managed->Length())), c.units) << c.bytes.size();
    }
    ASSERT_GT(encoding.size(), 10u);
    for (const unicode::tests::CodecCase& c : encoding)
    {
        // Built straight from UTF-16 units, not from UTF-8 text, because an unpaired surrogate has
        // no well-formed UTF-8 form and could not get into a script string that way.
        const ScriptingStringPtr managed = cv::NewString(c.units.data(), static_cast<int32_t>(c.units.size()));
        EXPECT_EQ(Scripting::StringToStdString(managed), c.bytes);
        // The second route to UTF-8 has to give the same bytes as StringToStdString above,
        // replacement characters included.
        const ScriptingStringUTF8 utf8(managed);
        EXPECT_EQ(std::string(utf8.c_str(), utf8.size()), c.bytes);
    }
}

// Checks the conversions where the number of UTF-16 units and the number of UTF-8 bytes differ,
// and at the edges: a null string and an embedded NUL.
TEST_F(MonoTest, StringsConvertThroughStackAndTemporaryBuffers)
{
    EXPECT_TRUE(Scripting::StringToCoreString(nullptr).empty());
    for (size_t units : {499u, 500u})
    {
        // For 499 units the text is 498 letters and one accented letter of two bytes, so 500
        // bytes; for 500 units it is 501 bytes. A buffer sized by units instead of bytes would
        // come out too short.
        std::string text(units - 1, 'x');
        text += "\xC3\xA9";
        ScriptingStringPtr managed = Scripting::NewString(text.c_str());
        ASSERT_EQ(static_cast<size_t>(managed->Length()), units);
        EXPECT_EQ(std::string(Scripting::StringToCoreString(managed).c_str()), text);
        // The same text without an engine string, terminated.
        const ScriptingStringUTF8 utf8(managed);
        EXPECT_EQ(std::string(utf8.c_str(), utf8.size()), text);
        // strlen stops at the first NUL, so equality shows that the terminator sits directly
        // behind the last byte.
        EXPECT_EQ(std::strlen(utf8.c_str()), text.size());
    }
    // A null script string still gives a usable pointer, so callers may pass c_str() on without a
    // test of their own.
    const ScriptingStringUTF8 none(nullptr);
    EXPECT_STREQ(none.c_str(), "");
    EXPECT_EQ(none.size(), 0u);
    const char withNul[] = {'a', '\0', 'b'};
    // The length is passed in, so the NUL in the middle counts as an ordinary character and the
    // result has 3 units.
    EXPECT_EQ(Scripting::NewStringWithLength(withNul, 3)->Length(), 3);
}

// Follows one record through its states: unused, strong, released, weak, released, and an attempt
// to acquire null. It is reused throughout, so each release has to leave it fit for the next
// acquire.
TEST_F(MonoTest, HandleRecordsAcquireAndRelease)
{
    ScriptingGCHandle record;
    // Releasing a record that holds nothing must be harmless and leave the unused state, with
    // handle -1 and kind 0.
    ScriptingGCHandle::Release(record);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.kind, 0);
    ScriptingObject* object = cv::New<VexraEngine::Script>();
    // A strong record has kind 2 and also keeps the object pointer itself, so reading it needs no
    // lookup through the handle.
    ScriptingGCHandle::AcquireStrong(record, object);
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.object, object);
    EXPECT_EQ(ScriptingGCHandle::GetTarget(record.handle), object);
    ScriptingGCHandle::Release(record);
    EXPECT_EQ(record.object, nullptr);
    ScriptingGCHandle::Acquire(record, object, 1);
    EXPECT_EQ(record.object, nullptr) << "weak handles cache nothing";
    // With nothing cached in a weak record, Resolve has to go through the handle to reach the
    // object.
    EXPECT_EQ(ScriptingGCHandle::Resolve(record), object);
    ScriptingGCHandle::Release(record);
    // Null takes no handle even for the strong kind: the record stays in its unused state.
    ScriptingGCHandle::Acquire(record, nullptr, 2);
    EXPECT_EQ(record.handle, -1);
}

// An assembly is found with or without its ".dll" ending, and a slash in the class name steps into
// a nested class. A miss at either part of the path gives null. Plain lookups say nothing about a
// miss, while the OrReport forms and the corlib lookup each log one error.
TEST_F(MonoTest, ClassLookupsByAssemblyNamespaceAndPath)
{
    EXPECT_EQ(Scripting::FindClass("mscorlib", "System", "Int32"), cv::corlib::Int32());
    EXPECT_EQ(Scripting::FindClass("VexraEngine", "VexraEngine", "Object"), VexraEngine::Object::StaticClass());
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "ParticleSystem/Particle"),
              VexraEngine::ParticleSystem::Particle::StaticClass());
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "ParticleSystem/Nothing"), nullptr);
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "Nothing/Particle"), nullptr);
    EXPECT_EQ(GetMonoManager().GetAssemblyImage(1), nullptr) << "an empty name leaves its entry null";
    EXPECT_EQ(GetMonoManager().GetAssemblyImage(2), nullptr) << "a missing assembly leaves a null image";
    // Index 0 follows from the order of the names given in the setup.
    EXPECT_EQ(GetMonoManager().GetAssemblyIndex(VexraEngine::Object::StaticClass()->image), 0);
    LogCapture capture;
    EXPECT_EQ(Scripting::FindClassOrReport("VexraEngine.dll", "VexraEngine", "Missing"), nullptr);
    EXPECT_EQ(Scripting::FindCorlibClass("System", "Missing"), nullptr);
    EXPECT_EQ(Scripting::FindMethodOrReport("VexraEngine.dll", "VexraEngine", "Script", "Nope"), nullptr);
    const auto messages = capture.Messages();
    // A fatal check, because the lines below index into the messages and would read past the end
    // if one were lacking.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Unable to find type [VexraEngine.dll]VexraEngine.Missing");
    EXPECT_EQ(messages[0].line, 126);
    EXPECT_EQ(messages[1].message, "Unable to find corlib type System.Missing");
    EXPECT_EQ(messages[2].message, "Unable to find method Nope in [VexraEngine.dll]VexraEngine.Script");
    EXPECT_EQ(messages[2].mode, kLogModeError);
}

// A parameter count of -1 accepts any count, while 0 or more has to match exactly. Seven is an
// instance method without parameters, so it is found with -1 but refused with a count of 1 or when
// instance methods are rejected. RaiseLong takes a string and is refused when parameters are
// rejected.
TEST_F(MonoTest, MethodFilters)
{
    ScriptingClassPtr script = VexraEngine::Script::StaticClass();
    EXPECT_NE(ScriptingClass::FindMethodFiltered(script, "Seven", -1, 0), nullptr);
    EXPECT_EQ(ScriptingClass::FindMethodFiltered(script, "Seven", -1, kMethodFilterRejectInstance), nullptr);
    EXPECT_EQ(ScriptingClass::FindMethodFiltered(script, "RaiseLong", -1, kMethodFilterRejectParameters), nullptr);
    EXPECT_EQ(ScriptingClass::FindMethodFiltered(script, "Seven", 1, 0), nullptr);
    ScriptingClassPtr particle = VexraEngine::ParticleSystem::StaticClass();
    EXPECT_EQ(ScriptingClass::FindMethodFiltered(particle, "Nope", -1, kMethodFilterOwnClassOnly), nullptr);
}

// Covers what a failed call hands back: a null result, the exception through the out parameter,
// and one log entry. It then checks the neutral results of the typed calls and the guard against a
// wrong argument count.
TEST_F(MonoTest, ThrowingScriptMethodLogsOneExceptionEntry)
{
    ScriptingObject* script = cv::New<VexraEngine::Script>();
    LogCapture capture;
    ScriptingInvocation invocation;
    invocation.InitForObjectAndName(script, "Throw");
    // The invocation does not derive this id from the object. It is set by the caller and comes
    // back in the log entry, which ties the entry to an engine object.
    invocation.instanceID = 1234;
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mode, 0x20100u);
    EXPECT_EQ(messages[0].instanceID, 1234);
    EXPECT_EQ(messages[0].message, "InvalidOperationException: broken");
    EXPECT_EQ(messages[0].file, "currently not available on corvic");
    EXPECT_EQ(messages[0].line, -1);
    // The trace is the exception's, from where it was thrown, not the invocation's.
    EXPECT_NE(messages[0].StackTrace().find("Script:Throw"), std::string::npos) << messages[0].StackTrace();
    capture.Clear();
    // Turns off the log entry alone. The exception still stops the call, and the typed calls fall
    // back to neutral values: 0 for InvokeInt and false for InvokeBool.
    invocation.logException = false;
    invocation.Invoke(&exception);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(invocation.InvokeInt(&exception), 0);
    EXPECT_FALSE(invocation.InvokeBool(&exception));
    ScriptingInvocation yes;
    yes.InitForObjectAndName(script, "Yes");
    EXPECT_TRUE(yes.InvokeBool());
    ScriptingInvocation seven;
    seven.InitForObjectAndName(script, "Seven");
    EXPECT_EQ(seven.InvokeInt(), 7);
    // Seven takes no parameters, so one argument makes the counts differ and InvokeChecked returns
    // null without calling. AdjustArgumentCount then cuts the list from 1 to the 0 that the method
    // takes.
    seven.AddInt(3);
    EXPECT_EQ(seven.InvokeChecked(), nullptr) << "argument count mismatch: no call";
    seven.AdjustArgumentCount();
    EXPECT_EQ(seven.Count(), 0);
}

// The argument list holds values and pointers to those values, so a copy has to aim its pointers
// at its own slots. If they were copied as they are, the first would still lead into the original,
// which is refilled below, and would read 9 instead of 5.
TEST_F(MonoTest, ArgumentCopiesPointAtTheirOwnSlots)
{
    ScriptingArguments original;
    original.AddInt(5);
    original.AddFloat(2.5f);
    ScriptingArguments copy(original);
    original.Reset();
    original.AddInt(9);
    EXPECT_EQ(*static_cast<int32_t*>(copy.Pointers()[0]), 5);
    EXPECT_FLOAT_EQ(*static_cast<float*>(copy.Pointers()[1]), 2.5f);
    EXPECT_NE(copy.Pointers()[0], original.Pointers()[0]);
    // The reference names the copy itself, so the next line is a self-assignment. Both arguments
    // have to survive it.
    const ScriptingArguments& self = copy;
    copy = self;
    EXPECT_EQ(copy.Count(), 2);
}

// The message argument has 6000 characters and arrives as 5119, so a longer text is shortened
// rather than refused or written past the buffer. The second half checks that NullCheck throws for
// null and otherwise hands its pointer back.
TEST_F(MonoTest, RaisedMessagesAreCutToTheBuffer)
{
    ScriptingObject* script = cv::New<VexraEngine::Script>();
    ScriptingInvocation invocation;
    invocation.InitForObjectAndName(script, "RaiseLong");
    invocation.AddManagedString(Scripting::NewString(std::string(6000, 'm').c_str()));
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::ArgumentException::StaticClass());
    EXPECT_EQ(exception->message.Length(), 5119);
    try
    {
        // Script exceptions are thrown as pointers, which is why the handler catches a pointer
        // type. ADD_FAILURE is reached only if nothing was thrown.
        Scripting::NullCheck(static_cast<int*>(nullptr));
        ADD_FAILURE();
    }
    catch (System::NullReferenceException* e)
    {
        EXPECT_TRUE(e->message == "(null)");
    }
    int value = 1;
    EXPECT_EQ(Scripting::NullCheck(&value), &value);
}

TEST_F(MonoTest, CoreTablesAreBuiltOnceAndCommonClassesFilled)
{
    const CoreScriptingClasses& first = GetCoreScriptingClasses();
    // Equal addresses show that the second call returns the same table and does not build another.
    EXPECT_EQ(&first, &GetCoreScriptingClasses());
    EXPECT_EQ(first.object, VexraEngine::Object::StaticClass());
    const CommonScriptingClasses& common = GetMonoScriptCache();
    EXPECT_EQ(common.int32, cv::corlib::Int32());
    EXPECT_EQ(common.engineImage, VexraEngine::Object::StaticClass()->image);
    EXPECT_EQ(common.floatSingleArray, cv::GetArrayClass(cv::corlib::Single()));
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(common.iDisposableDispose, nullptr);
}
// The engine assembly holds every class and method the core table requires, so its build reports
// nothing (a missing entry's report: FindClassOrReport above); the table is built once, and a
// domain load rebuilds every registered table once.
TEST_F(MonoTest, TheEngineAssemblyFillsEveryRequiredEntryAndTablesAreBuiltOnce)
{
    // An earlier test may already have built the table, and its reports would have gone unseen.
    // Releasing it first makes the next call build it again while the capture is listening.
    ReleaseCoreScriptingClasses();
    LogCapture capture;
    const CoreScriptingClasses& table = GetCoreScriptingClasses();
    EXPECT_EQ(table.monoBehaviour, VexraEngine::MonoBehaviour::StaticClass());
    EXPECT_EQ(table.attributeHelperEngine_GetDefaultExecutionOrderFor->klass,
              VexraEngine::AttributeHelperEngine::StaticClass());
    EXPECT_EQ(table.renderTexture, VexraEngine::RenderTexture::StaticClass());
    EXPECT_EQ(table.serializeField, VexraEngine::SerializeField::StaticClass());
    EXPECT_EQ(table.iSerializationCallbackReceiver, VexraEngine::ISerializationCallbackReceiver::StaticClass());
    EXPECT_NE(table.iSerializationCallbackReceiver_OnAfterDeserialize, nullptr);
    EXPECT_NE(table.playerConnection_MessageCallbackInternal, nullptr);
    // Printing each message, rather than checking a count, names the entry that could not be
    // filled.
    for (const auto& message : capture.Messages())
        ADD_FAILURE() << message.message;
    EXPECT_EQ(&GetCoreScriptingClasses(), &table);
    // A domain load rebuilds every registered table, each once, and finds the same entries.
    const uint32_t registered = ScriptingClassCacheRebuildList().GetNumRegistered();
    // Registering the same pair of functions again must not add a second entry, or a domain load
    // would rebuild this table twice. The count before and after has to be equal.
    RegisterScriptingClassCache(&RebuildCoreScriptingClasses, &ReleaseCoreScriptingClasses);
    EXPECT_EQ(ScriptingClassCacheRebuildList().GetNumRegistered(), registered);
    ScriptingClassCacheRebuildList().Invoke();
    EXPECT_EQ(GetCoreScriptingClasses().serializeField, VexraEngine::SerializeField::StaticClass());
    EXPECT_EQ(capture.Count(), 0u);

    EXPECT_EQ(GetParticlesScriptingClasses().particleSystemParticle, VexraEngine::ParticleSystem::Particle::StaticClass());
    // A module table finds its classes and its methods registered by name, and reports nothing.
    const PhysicsScriptingClasses& physics = GetPhysicsScriptingClasses();
    EXPECT_EQ(physics.collision, VexraEngine::Collision::StaticClass());
    EXPECT_EQ(physics.controllerColliderHit, VexraEngine::ControllerColliderHit::StaticClass());
    EXPECT_NE(physics.physics_Raycast, nullptr);
    EXPECT_NE(physics.physics_RaycastAll, nullptr);
    EXPECT_EQ(capture.Count(), 0u);
}
}  // namespace

namespace
{
// While it lives, the engine assembly's execution-order query raises InvalidOperationException
// ("no order") for the class of that name (the query's failure as the script cache sees it).
class OrderQueryThrowsFor
{
public:
    // Swaps the invoker in the method's shared record, so the query is changed for every caller
    // while the object lives. The state is static, so only one may live at a time: a second would
    // save Throwing as the original, and Throwing would then call itself. The name is kept as a
    // pointer and has to outlive the object.
    explicit OrderQueryThrowsFor(const char* className)
        : m_Method(GetCoreScriptingClasses().attributeHelperEngine_GetDefaultExecutionOrderFor)
    {
        gClassName = className;
        gOriginal = m_Method->invoker;
        m_Method->invoker = &Throwing;
    }
    ~OrderQueryThrowsFor() { m_Method->invoker = gOriginal; }
    OrderQueryThrowsFor(const OrderQueryThrowsFor&) = delete;
    OrderQueryThrowsFor& operator=(const OrderQueryThrowsFor&) = delete;

private:
    // Static because an invoker is a plain function pointer. An invoker reports failure by setting
    // the exception out parameter and returning null, not by a C++ throw. For any other class the
    // call goes on to the saved invoker, so other scripts keep their real order.
    static System::Object* Throwing(System::Object* self, void** args, System::Exception** exception)
    {
        const cv::Class* klass = cv::ClassFromTypeObject(static_cast<System::Type*>(args[0]));
        if (klass != nullptr && std::strcmp(klass->name, gClassName) == 0)
        {
            auto* raised = cv::New<System::InvalidOperationException>();
            raised->message = cv::Str(CV_LIT(u"no order"));
            *exception = raised;
            return nullptr;
        }
        return gOriginal(self, args, exception);
    }
    static inline const char* gClassName = nullptr;
    static inline cv::Invoker gOriginal = nullptr;
    ScriptingMethodPtr m_Method;
};

// Adds script assets to the base fixture. Objects that a test puts in m_Objects belong to the
// fixture and must not be deleted by the test as well.
class ScriptCacheTest : public MonoTest
{
protected:
    // Clearing the list makes a second call harmless. The sharing test relies on this: it calls
    // TearDown itself to drop its scripts, and googletest calls it again at the end.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::Delete(object);
        m_Objects.clear();
    }
    // Makes a script asset and binds it to its class. The wake mode matters: an object created
    // from code binds during AwakeFromLoad, while one loaded from disk does not yet. Binding may
    // log, so a test that wants those messages has to create its LogCapture before calling this.
    // The pointer is good until TearDown.
    MonoScript* Script(const char* className, const char* nameSpace = "Game",
                       const char* assembly = "Game.dll")
    {
        MonoScript* script = Object::Produce<MonoScript>();
        m_Objects.push_back(script);
        script->Init(core::string("// source"), core::string(className), core::string(nameSpace),
                     core::string(assembly), false);
        script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return script;
    }
    std::vector<Object*> m_Objects;
};

// Each row names a class, the exact messages that binding it logs, and the slots that must or must
// not hold a method. A refused method does not spoil the script: the type stays
// kScriptTypeMonoBehaviourDerived in all rows.
TEST_F(ScriptCacheTest, TableOfSignatureCases)
{
    struct Case
    {
        const char* className;
        std::vector<std::string> messages;
        std::vector<std::pair<int32_t, bool> > entries;  // index, kept
    };
    const Case cases[] = {
        {"CoroutineUpdate", {"Script error (CoroutineUpdate): Update() can not be a coroutine."}, {{kUpdate, false}}},
        {"AwakeWithParameter", {"Script error (AwakeWithParameter): Awake() can not take parameters."}, {{kAwake, false}}},
        {"RenderImageWrongTypes",
         {"Script error(RenderImageWrongTypes): OnRenderImage.\nThe function parameters have to be of type: "
          "RenderTexture and RenderTexture.\nThe function will be ignored."},
         {{kRenderImageFilter, false}}},
        {"RenderImageOneParameter",
         {"Script error (RenderImageOneParameter): OnRenderImage.\nThe function must have exactly 2 parameters.\n"
          "The function will be ignored."},
         {{kRenderImageFilter, false}}},
        {"RenderImageBaseType", {}, {{kRenderImageFilter, true}}},
        {"CoroutineStart", {}, {{kStart, false}, {kCoroutineStart, true}}},
        {"PlainStart", {}, {{kStart, true}, {kCoroutineStart, true}}},
        {"PrivateUpdate", {}, {{kUpdate, true}}},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so the count below covers that class alone.
        LogCapture capture;
        MonoScript* script = Script(c.className);
        ASSERT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived) << c.className;
        const auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), c.messages.size()) << c.className;
        for (size_t i = 0; i < messages.size(); ++i)
        {
            EXPECT_EQ(messages[i].message, c.messages[i]);
            EXPECT_EQ(messages[i].mode, kLogModeError);
            EXPECT_EQ(messages[i].file, "Runtime/Mono/MonoScriptCache");
            EXPECT_EQ(messages[i].instanceID, script->GetInstanceID());
        }
        for (const auto& [index, kept] : c.entries)
            EXPECT_EQ(script->GetScriptCache()->GetMethod(index) != nullptr, kept) << c.className << " " << index;
    }
    // The derived class's private "Update" replaces the base's.
    ScriptCache* cache = Script("PrivateUpdate")->GetScriptCache();
    // The method's klass is the class that declares it, so this shows that the slot holds the
    // script's own private Update, found through the CV_METHODS list.
    EXPECT_EQ(cache->GetMethod(kUpdate)->klass, Game::PrivateUpdate::StaticClass());
}

// A script that cannot be used still gets a type that says why, and ScriptTypeErrorText turns that
// type and the full name into the text to show. Binding itself logs nothing in these cases, which
// the check on the capture confirms.
TEST_F(ScriptCacheTest, ScriptTypesAndMissingClasses)
{
    LogCapture capture;
    struct Case
    {
        const char* className;
        const char* nameSpace;
        int32_t type;
        const char* text;
    };
    const Case cases[] = {
        {"Settings", "Game", kScriptTypeScriptableObjectDerived, ""},
        {"Plain", "Game", kScriptTypeNothingDerived,
         "The class named 'Game.Plain' is not derived from MonoBehaviour or ScriptableObject!"},
        {"AbstractScript", "Game", kScriptTypeClassIsAbstract,
         "The class named 'Game.AbstractScript' is abstract. The script class can't be abstract!"},
        {"DoesNotExist", "Game", kScriptTypeScriptMissing, "The referenced script on this Behaviour is missing!"},
        {"", "", kScriptTypeScriptMissing, "The referenced script on this Behaviour is missing!"},
    };
    for (const Case& c : cases)
    {
        MonoScript* script = Script(c.className, c.nameSpace);
        EXPECT_EQ(script->GetScriptType(), c.type) << c.className;
        EXPECT_EQ(std::string(ScriptTypeErrorText(script->GetScriptType(), script->GetScriptFullName().c_str()).c_str()),
                  c.text);
    }
    // A script naming an assembly that is not loaded binds to nothing either.
    EXPECT_EQ(Script("PlainStart", "Game", "Other.dll")->GetScriptType(), kScriptTypeScriptMissing);
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_EQ(std::string(ScriptTypeErrorText(kScriptTypeClassNotFound, "").c_str()),
              "The class named 'Unknown' does not exist!");
}

// Scripts of the same class share one cache, and the manager forgets it when the last of them
// goes. The later part covers a class whose order query fails.
TEST_F(ScriptCacheTest, CachesAreSharedAndReleasedWithTheirLastUser)
{
    MonoManager& manager = GetMonoManager();
    // Taken as a base line, since caches of other scripts may already exist. The checks compare
    // with this number and not with a fixed one.
    const size_t before = manager.GetScriptCacheCount();
    MonoScript* first = Script("Ordered");
    MonoScript* second = Script("Ordered");
    ASSERT_EQ(first->GetScriptCache(), second->GetScriptCache());
    ScriptCache* cache = first->GetScriptCache();
    // Two scripts account for two of the three references, so one more is held besides theirs. It
    // must not keep the cache alive once both scripts are gone.
    EXPECT_EQ(cache->refCount.load(), 3);
    EXPECT_EQ(cache->executionOrder, 42) << "the class default order";
    EXPECT_EQ(manager.GetScriptCacheCount(), before + 1);
    EXPECT_EQ(manager.FindScriptCache(ScriptCache::KeyOfClass(Game::Ordered::StaticClass())), cache);
    // The first in instance-id order (ids made at run time count down).
    MonoScript* lowest = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(manager.FindScriptByClass(Game::Ordered::StaticClass()), lowest);
    // A name without a namespace matches on the class name alone. With a namespace both parts must
    // match, so "Other.Ordered" finds nothing.
    EXPECT_EQ(manager.FindScriptByClassName("Ordered"), lowest);
    EXPECT_EQ(manager.FindScriptByClassName("Game.Ordered"), lowest);
    EXPECT_EQ(manager.FindScriptByClassName("Other.Ordered"), nullptr);
    // Deletes both scripts in the middle of the test. The pointers first, second, lowest and cache
    // must not be used after this line.
    TearDown();
    EXPECT_EQ(manager.GetScriptCacheCount(), before);
    EXPECT_EQ(manager.FindScriptByClassName("Ordered"), nullptr) << "ids that no longer resolve are skipped";

    LogCapture capture;
    OrderQueryThrowsFor throwingOrder("Throwing");
    MonoScript* throwing = Script("Throwing");
    // A failed query does not stop the binding: the cache is still made, with order 0, and the
    // exception appears once in the log.
    EXPECT_EQ(throwing->GetScriptCache()->executionOrder, 0);
    ASSERT_EQ(capture.Count(), 1u) << "the exception of the order query is logged";
    EXPECT_EQ(capture.Messages()[0].message, "InvalidOperationException: no order");
}

// Writes objects to bytes and reads them into new ones. For scripts this covers the name, order
// and class identity; for text assets it covers text with a NUL and the padding of the stored
// strings.
TEST_F(ScriptCacheTest, ScriptsAndTextAssetsRoundTrip)
{
    MonoScript* script = Script("PlainStart");
    script->SetName("PlainStart");
    script->SetExecutionOrder(-3);
    const TransferBytes bytes = WriteObjectBytes(*script);
    MonoScript* copy = Object::Produce<MonoScript>();
    m_Objects.push_back(copy);
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    EXPECT_STREQ(copy->GetName(), "PlainStart");
    EXPECT_EQ(copy->GetExecutionOrder(), -3);
    EXPECT_EQ(copy->GetScriptClassName(), "PlainStart");
    EXPECT_EQ(copy->GetNameSpace(), "Game");
    EXPECT_EQ(copy->GetAssemblyName(), "Game.dll");
    EXPECT_TRUE(copy->GetScript().empty()) << "a script's stored form leaves out the text";
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The copy names the same class, so waking it finds the existing cache instead of making a
    // second.
    EXPECT_EQ(copy->GetScriptCache(), script->GetScriptCache());

    // Text with NUL bytes; strings of 1, 2 and 3 bytes pad to 4.
    TextAsset* text = Object::Produce<TextAsset>();
    m_Objects.push_back(text);
    EXPECT_TRUE(text->GetScriptClassName().empty());
    const char raw[] = {'a', '\0', 'b'};
    // The length is given explicitly, as the constructor that takes just a pointer would end the
    // text at the NUL after one character.
    text->SetScript(core::string(raw, size_t{3}));
    text->SetPathName(core::string("x"));
    const TransferBytes textBytes = WriteObjectBytes(*text);
    // name (4), script (4 + 3 + 1), path (4 + 1 + 3)
    EXPECT_EQ(textBytes.size(), 4u + 8u + 8u);
    TextAsset* readBack = Object::Produce<TextAsset>();
    m_Objects.push_back(readBack);
    ASSERT_TRUE(ReadObjectBytes(*readBack, textBytes));
    EXPECT_EQ(readBack->GetScript().size(), 3u);
    EXPECT_EQ(std::memcmp(readBack->GetScript().c_str(), raw, 3), 0);
    EXPECT_EQ(readBack->GetPathName(), "x");
}

TEST_F(ScriptCacheTest, ManagerStoresScriptsAndAssemblyNames)
{
    // The managers made below take over the shared slot, so the fixture's own is remembered here.
    // Deleting them leaves the slot null, and without the last line of the test the tests that
    // follow would have no manager.
    MonoManager* fixtureManager = &GetMonoManager();
    MonoManager* manager = Object::Produce<MonoManager>();
    EXPECT_EQ(GetMonoManagerIfExists(), manager) << "a new manager takes slot 5";
    const char* names[] = {"A.dll", "", "B.dll"};
    manager->SetAssemblyNames(names, 3);
    // An ordinary id, a null reference and a negative id. The negative one is read back below to
    // show that the sign survives storage.
    const int32_t ids[] = {12, 0, -4};
    manager->SetScripts(ids, 3);
    const TransferBytes bytes = WriteObjectBytes(*manager);
    // count, 3 pointers of 12 bytes, count, "A.dll" (4 + 5 + 3), "" (4), "B.dll" (12)
    EXPECT_EQ(bytes.size(), 4u + 36u + 4u + 12u + 4u + 12u);
    MonoManager* copy = Object::Produce<MonoManager>();
    ASSERT_TRUE(ReadObjectBytes(*copy, bytes));
    ASSERT_EQ(copy->GetScripts().size(), 3u);
    EXPECT_EQ(copy->GetScripts()[2].GetInstanceID(), -4);
    // None of these names is in kModules, so no image is found. The entries are still made, which
    // keeps an assembly's index equal to its position in the stored list.
    copy->LoadAssemblies();
    ASSERT_EQ(copy->GetAssemblyCount(), 3u);
    EXPECT_EQ(copy->GetAssemblyName(2), "B.dll");
    EXPECT_EQ(copy->GetAssemblyImage(0), nullptr);
    Object::Delete(copy);
    Object::Delete(manager);
    EXPECT_EQ(GetMonoManagerIfExists(), nullptr) << "a destroyed manager leaves its slot";
    SetGameManager(kMonoManager, fixtureManager);
}

// The cache also remembers that a method does not exist, so a repeated miss needs no new search.
// An entry belongs to the class and name that were asked for.
TEST_F(ScriptCacheTest, LazyMethodCacheKeepsHitsAndMisses)
{
    // The cache is shared by the process. Clearing it first lets the checks below use exact entry
    // counts.
    ScriptingMethodCache::Clear();
    ScriptingClassPtr klass = Game::InheritsUpdate::StaticClass();
    ScriptingMethodPtr start = ScriptingMethodCache::FindMethod(klass, "Start");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(ScriptingMethodCache::FindMethod(klass, "Start"), start);
    // Asked for on InheritsUpdate, but the method returned belongs to the base class, where it is
    // declared.
    EXPECT_EQ(ScriptingMethodCache::FindMethod(klass, "Update")->klass, Game::UpdatingBase::StaticClass());
    EXPECT_EQ(ScriptingMethodCache::FindMethod(klass, "Nothing"), nullptr);
    // Three entries: Start, Update and the miss for Nothing. The second request for Start added
    // none.
    EXPECT_EQ(ScriptingMethodCache::GetEntryCount(), 3u);
    // 100 different names, all misses, bring the count from 3 to 103 and make the table grow. Each
    // name is a temporary string that is gone after its statement.
    for (int i = 0; i < 100; ++i)
        ScriptingMethodCache::FindMethod(klass, ("Name" + std::to_string(i)).c_str());
    EXPECT_EQ(ScriptingMethodCache::FindMethod(klass, "Start"), start) << "entries survive growth";
    EXPECT_EQ(ScriptingMethodCache::GetEntryCount(), 103u);
    ScriptingMethodCache::Clear();
    EXPECT_EQ(ScriptingMethodCache::GetEntryCount(), 0u);
    ScriptingMethodCache::Destroy();
}
}  // namespace

namespace
{
// The method table of a script cache starts with the fixed methods, followed by one slot for each
// registered message. The message with index 0 is therefore at kFixedMethodCount itself.
int32_t MessageSlot(const MessageIdentifier& message)
{
    return kFixedMethodCount + message.index;
}

// Binds the Messages class once and checks both results of its parameter checks: which slots hold
// a method, and what was logged for the others.
TEST_F(ScriptCacheTest, MessageMethodsAreCheckedAgainstTheirParameterTypes)
{
    LogCapture capture;
    MonoScript* script = Script("Messages");
    ScriptCache* cache = script->GetScriptCache();
    // The table has room for all registered messages, not just those the script has. This also
    // guards the slot lookups below, which would otherwise reach past its end.
    ASSERT_EQ(cache->methods.size(), static_cast<size_t>(kFixedMethodCount + MessageIdentifier::GetRegisteredMessageCount()));
    EXPECT_EQ(cache->GetMethod(MessageSlot(kOnCollisionEnter)), nullptr);
    EXPECT_NE(cache->GetMethod(MessageSlot(kOnJointBreak)), nullptr);
    EXPECT_NE(cache->GetMethod(MessageSlot(kOnApplicationPause)), nullptr);
    EXPECT_EQ(cache->GetMethod(MessageSlot(kOnBecameVisible)), nullptr);
    EXPECT_NE(cache->GetMethod(MessageSlot(kOnLevelWasLoaded)), nullptr);
    EXPECT_EQ(cache->GetMethod(MessageSlot(kOnApplicationFocus)), nullptr);
    std::vector<std::string> errors;
    std::string warning;
    for (const auto& message : capture.Messages())
    {
        EXPECT_EQ(message.instanceID, script->GetInstanceID());
        if (message.mode == kLogModeWarning)
            warning = message.message;
        else
            errors.push_back(message.message);
    }
    // Sorted so that the test does not depend on the order in which the messages are checked. The
    // expected list must be kept in alphabetical order too.
    std::sort(errors.begin(), errors.end());
    const std::vector<std::string> expected = {
        "Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnCollisionEnter\nThis message parameter has to be of type: Collision\nThe message will be "
        "ignored.",
    };
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(warning,
              "OnLevelWasLoaded was found on Messages\nThis message has been deprecated and will be removed in a later "
              "version of Vexra.\nAdd a delegate to SceneManager.sceneLoaded instead to get notifications after scene "
              "loading has completed");
}
}  // namespace

namespace
{
// Feeds 300 damaged versions of a valid script into one object. Reading may succeed or fail; what
// is required is that it ends normally and leaves the object usable.
TEST_F(ScriptCacheTest, DamagedStoredScriptsAreReadCleanly)
{
    MonoScript* script = Script("PlainStart");
    script->SetName("PlainStart");
    const TransferBytes valid = WriteObjectBytes(*script);
    // The fixed seed gives the same random sequence in each run, so a failing round can be
    // repeated.
    std::mt19937 random(7);
    MonoScript* target = Object::Produce<MonoScript>();
    m_Objects.push_back(target);
    for (int i = 0; i < 300; ++i)
    {
        const TransferBytes damaged = MutatedCopy(valid, random);
        ReadObjectBytes(*target, damaged);
        // A damaged length field can claim far more characters than there are. The name can never
        // be longer than the data it was read from, so this shows that the length is held to the
        // input.
        EXPECT_LE(target->GetScriptClassName().size(), damaged.size());
    }
    // A damaged name binds to nothing rather than failing.
    target->AwakeFromLoad(kDefaultAwakeFromLoad);
    // A cache exists even when no class was found, so code that asks the script for its cache gets
    // an object and not null.
    EXPECT_NE(target->GetScriptCache(), nullptr);
}
}  // namespace

namespace
{
TEST_F(ScriptCacheTest, AScriptAssetReadFromDiskBindsToItsClassOnceAwake)
{
    // Built by hand instead of through the fixture's Script helper, because that wakes the object
    // as created from code and would bind it at once.
    MonoScript* script = Object::Produce<MonoScript>();
    m_Objects.push_back(script);
    script->Init(core::string(), core::string("PlainStart"), core::string("Game"), core::string("Game.dll"),
                 false);
    // Woken from disk, it does not bind yet: its class may live in an assembly not open yet.
    script->AwakeFromLoad(kDidLoadFromDisk);
    // AwakeFromLoad alone leaves the class unset for an object from disk. The free function below
    // completes the load, and the class and script type are there after it.
    EXPECT_EQ(script->GetScriptClass(), nullptr);
    // The load finishes after waking.
    AwakeObjectFromLoad(*script, kDidLoadFromDisk);
    EXPECT_EQ(script->GetScriptClass(), Game::PlainStart::StaticClass());
    EXPECT_EQ(script->GetScriptType(), kScriptTypeMonoBehaviourDerived);
}
}  // namespace
