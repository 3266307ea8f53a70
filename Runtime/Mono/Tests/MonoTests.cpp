#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>

#include "Runtime/Core/Containers/ConvertUTF.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"

namespace VexraEngine
{
CV_NAMESPACE("VexraEngine");

class Object : public System::Object
{
public:
    void* m_CachedPtr = nullptr;
    CV_CLASS(Object, System::Object);
};
CV_ASSERT_OFFSET(Object, m_CachedPtr, 16)

class ParticleSystem : public Object
{
public:
    class Particle : public System::Object
    {
    public:
        CV_CLASS(Particle, System::Object);
    };
    CV_CLASS(ParticleSystem, Object);
};

class StackTraceUtility final : public System::Object
{
public:
    static void ExtractStringFromExceptionInternal(System::Exception* exception, cv::Str& message, cv::Str& trace)
    {
        message = exception->GetClass()->name + cv::Str(": ") + exception->message;
        trace = cv::Str("at Script.Method ()");
    }
    CV_CLASS(StackTraceUtility, System::Object, CV_METHODS(ExtractStringFromExceptionInternal));
};

class Script final : public System::Object
{
public:
    void Throw() { cv::ThrowByName("System", "InvalidOperationException", "broken"); }
    bool Yes() { return true; }
    int32_t Seven() { return 7; }
    void RaiseLong(cv::Str text) { Scripting::RaiseArgumentException("%s", Scripting::StringToCoreString(text).c_str()); }
    CV_CLASS(Script, System::Object, CV_METHODS(Throw, Yes, Seven, RaiseLong));
};

void RegisterEngineAssembly(cv::Image* image)
{
    cv::RegisterClass<Object>(image);
    cv::RegisterClass<ParticleSystem>(image);
    {
        cv::ClassBuilder builder(image);
        builder.Begin<ParticleSystem::Particle, System::Object>("Particle", "VexraEngine");
        builder.SetDeclaringClass(ParticleSystem::StaticClass());
        builder.End();
    }
    cv::RegisterClass<StackTraceUtility>(image);
    cv::RegisterClass<Script>(image);
}
}  // namespace VexraEngine

namespace
{
constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterEngineAssembly}};

class MonoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::once_flag once;
        std::call_once(once, [] {
            LogCapture quiet;
            SetScriptingModules(kModules, 1);
            const char* argv[] = {"MonoTests"};
            ASSERT_TRUE(InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv));
            const char* names[] = {"VexraEngine.dll", "", "Missing.dll"};
            GetScriptingManager().SetAssemblyNames(names, 3);
            GetScriptingManager().LoadAssembliesAndClasses();
        });
    }
};

TEST(ConvertUTF, TableOfCases)
{
    struct Case
    {
        const char* utf8;
        bool ok;
        std::u16string units;
    };
    const Case cases[] = {
        {"\xC3\xA9", true, u"\u00E9"},
        {"\xF0\x9F\x98\x80", true, u"\uFFFD"},   // no surrogate pairs
        {"\x80", false, u""},                     // stray continuation byte
        {"ab\xE2\x82", true, u"ab"},              // cut off: what came before is kept
        {"\xED\xA0\x80", false, u""},             // encoded surrogate
        {"\xC0\xAF", false, u""},                 // overlong
    };
    for (const Case& c : cases)
    {
        uint16_t out[16];
        size_t count = 99;
        EXPECT_EQ(ConvertUTF8ToUTF16(c.utf8, std::strlen(c.utf8), out, &count), c.ok) << c.utf8;
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out), count), c.units) << c.utf8;
    }
    const uint16_t pair[] = {0xD83D, 0xDE00};
    const uint16_t lone[] = {0xDC00, 'a'};
    char bytes[16];
    size_t length = 0;
    ASSERT_TRUE(ConvertUTF16ToUTF8(pair, 2, bytes, &length));
    EXPECT_EQ(std::string(bytes, length), "\xF0\x9F\x98\x80");
    ASSERT_TRUE(ConvertUTF16ToUTF8(lone, 2, bytes, &length));
    EXPECT_EQ(std::string(bytes, length), "\xED\xB0\x80" "a");
}

TEST_F(MonoTest, StringsConvertThroughStackAndTemporaryBuffers)
{
    EXPECT_TRUE(Scripting::StringToCoreString(nullptr).empty());
    for (size_t units : {499u, 500u})
    {
        std::string text(units - 1, 'x');
        text += "\xC3\xA9";
        ScriptingStringPtr managed = Scripting::NewString(text.c_str());
        ASSERT_EQ(static_cast<size_t>(managed->Length()), units);
        EXPECT_EQ(std::string(Scripting::StringToCoreString(managed).c_str()), text);
    }
    const char withNul[] = {'a', '\0', 'b'};
    EXPECT_EQ(Scripting::NewStringWithLength(withNul, 3)->Length(), 3);
}

TEST_F(MonoTest, HandleRecordsAcquireAndRelease)
{
    ScriptingGCHandle record;
    ScriptingGCHandle::Release(record);
    EXPECT_EQ(record.handle, -1);
    EXPECT_EQ(record.kind, 0);
    ScriptingObject* object = cv::New<VexraEngine::Script>();
    ScriptingGCHandle::AcquireStrong(record, object);
    EXPECT_EQ(record.kind, 2);
    EXPECT_EQ(record.object, object);
    EXPECT_EQ(ScriptingGCHandle::GetTarget(record.handle), object);
    ScriptingGCHandle::Release(record);
    EXPECT_EQ(record.object, nullptr);
    ScriptingGCHandle::Acquire(record, object, 1);
    EXPECT_EQ(record.object, nullptr) << "weak handles cache nothing";
    EXPECT_EQ(ScriptingGCHandle::Resolve(record), object);
    ScriptingGCHandle::Release(record);
    ScriptingGCHandle::Acquire(record, nullptr, 2);
    EXPECT_EQ(record.handle, -1);
}

TEST_F(MonoTest, ClassLookupsByAssemblyNamespaceAndPath)
{
    EXPECT_EQ(Scripting::FindClass("mscorlib", "System", "Int32"), cv::corlib::Int32());
    EXPECT_EQ(Scripting::FindClass("VexraEngine", "VexraEngine", "Object"), VexraEngine::Object::StaticClass());
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "ParticleSystem/Particle"),
              VexraEngine::ParticleSystem::Particle::StaticClass());
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "ParticleSystem/Nothing"), nullptr);
    EXPECT_EQ(Scripting::FindClass("VexraEngine.dll", "VexraEngine", "Nothing/Particle"), nullptr);
    EXPECT_EQ(GetScriptingManager().GetAssemblyImage(1), nullptr) << "an empty name leaves its entry null";
    EXPECT_EQ(GetScriptingManager().GetAssemblyImage(2), nullptr) << "a missing assembly leaves a null image";
    EXPECT_EQ(GetScriptingManager().GetAssemblyIndex(VexraEngine::Object::StaticClass()->image), 0);
    LogCapture capture;
    EXPECT_EQ(Scripting::FindClassOrReport("VexraEngine.dll", "VexraEngine", "Missing"), nullptr);
    EXPECT_EQ(Scripting::FindCorlibClass("System", "Missing"), nullptr);
    EXPECT_EQ(Scripting::FindMethodOrReport("VexraEngine.dll", "VexraEngine", "Script", "Nope"), nullptr);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "Unable to find type [VexraEngine.dll]VexraEngine.Missing");
    EXPECT_EQ(messages[0].line, 126);
    EXPECT_EQ(messages[1].message, "Unable to find corlib type System.Missing");
    EXPECT_EQ(messages[2].message, "Unable to find method Nope in [VexraEngine.dll]VexraEngine.Script");
    EXPECT_EQ(messages[2].mode, kLogModeError);
}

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

TEST_F(MonoTest, ThrowingScriptMethodLogsOneExceptionEntry)
{
    ScriptingObject* script = cv::New<VexraEngine::Script>();
    LogCapture capture;
    ScriptingInvocation invocation;
    invocation.InitForObjectAndName(script, "Throw");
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
    capture.Clear();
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
    seven.AddInt(3);
    EXPECT_EQ(seven.InvokeChecked(), nullptr) << "argument count mismatch: no call";
    seven.AdjustArgumentCount();
    EXPECT_EQ(seven.Count(), 0);
}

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
    copy = copy;
    EXPECT_EQ(copy.Count(), 2);
}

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

TEST_F(MonoTest, InternalCallsBindByShortNameAndMissOnEveryCall)
{
    EXPECT_EQ(ICall_Object_GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
    EXPECT_NE(kICallSlot_Object_GetOffsetOfInstanceIDInCPlusPlusObject.cached, nullptr);
    cv::InternalCallSlot missing{"VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)", 0, nullptr};
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            CallInternal<void>(missing);
            ADD_FAILURE();
        }
        catch (System::MissingMethodException* e)
        {
            EXPECT_TRUE(e->message == "VexraEngine.Object::Nothing(System.String,VexraEngine.Color&)");
        }
    }
#ifndef NDEBUG
    LogCapture capture;
    cv::InternalCallSlot wrongSignature{"VexraEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()", 12345, nullptr};
    cv::ResolveSlot(wrongSignature);
    EXPECT_EQ(capture.Count(), 1u);
#endif
}

TEST_F(MonoTest, UnwrapRaisesForNullAndDestroyedWrappers)
{
    VexraEngine::Object* wrapper = cv::New<VexraEngine::Object>();
    ScriptingObject* local = wrapper;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
    int native = 3;
    Scripting::SetNativePointerOfWrapper(wrapper, &native);
    EXPECT_EQ(ScriptingObjectToNative<int>(&local), &native);
    local = nullptr;
    EXPECT_THROW(ScriptingObjectToNative<int>(&local), System::NullReferenceException*);
}

TEST_F(MonoTest, CoreTablesAreBuiltOnceAndCommonClassesFilled)
{
    const CoreScriptingClasses& first = GetCoreScriptingClasses();
    EXPECT_EQ(&first, &GetCoreScriptingClasses());
    EXPECT_EQ(first.object, VexraEngine::Object::StaticClass());
    const CommonScriptingClasses& common = GetMonoScriptCache();
    EXPECT_EQ(common.int32, cv::corlib::Int32());
    EXPECT_EQ(common.engineImage, VexraEngine::Object::StaticClass()->image);
    EXPECT_EQ(common.floatSingleArray, cv::GetArrayClass(cv::corlib::Single()));
    EXPECT_NE(common.iEnumeratorMoveNext, nullptr);
    EXPECT_NE(common.iDisposableDispose, nullptr);
}
}  // namespace
