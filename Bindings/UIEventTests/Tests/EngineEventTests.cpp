// Engine events and typed events: the order of persistent and run-time listeners, the stored
// argument modes resolved through the class registry, removal, re-entry and the listener calls'
// argument checks.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "ScriptingAPI/EngineEvents.h"
#include "UI/Core/TypedEvents.h"

namespace UIEventTests
{
using namespace VexraEngine::Events;

std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A listener base with a method only the walk along the bases finds.
class ListenerBase : public VexraEngine::MonoBehaviour
{
public:
    void Inherited() { Calls().push_back(Utf8Of(get_name()) + " Inherited"); }
    CV_CLASS(ListenerBase, VexraEngine::MonoBehaviour, CV_METHODS(Inherited));
};

class Listener final : public ListenerBase
{
public:
    int32_t reentries = 0;
    VexraEvent1<int32_t>* reentered = nullptr;
    void Ping() { Calls().push_back(Utf8Of(get_name()) + " Ping"); }
    void TakeInt(int32_t value) { Calls().push_back(Utf8Of(get_name()) + " Int " + std::to_string(value)); }
    void TakeFloat(float value) { Calls().push_back(Utf8Of(get_name()) + " Float " + std::to_string(value)); }
    void TakeString(cv::Str value) { Calls().push_back(Utf8Of(get_name()) + " String " + Utf8Of(value)); }
    void TakeBool(bool value) { Calls().push_back(Utf8Of(get_name()) + " Bool " + (value ? "true" : "false")); }
    void TakeCamera(VexraEngine::Camera* camera)
    {
        Calls().push_back(Utf8Of(get_name()) + " Camera " + (camera != nullptr ? Utf8Of(camera->get_name()) : "null"));
    }
    void TakeObject(VexraEngine::Object* object)
    {
        Calls().push_back(Utf8Of(get_name()) + " Object " + (object != nullptr ? Utf8Of(object->get_name()) : "null"));
    }
    void Fail() { cv::ThrowByName("System", "InvalidOperationException", "the listener fails"); }
    // A method without parameters that returns something: no argument-less callback fits it.
    int32_t Answer() { return 42; }
    // Invokes the event it listens to once more from inside its call.
    void Reenter(int32_t value)
    {
        Calls().push_back(Utf8Of(get_name()) + " Reenter " + std::to_string(value));
        if (reentries-- > 0)
            reentered->Invoke(value + 100);
    }
    CV_CLASS(Listener, ListenerBase, CV_NONSERIALIZED(reentries, reentered),
             CV_METHODS(Ping, TakeInt, TakeFloat, TakeString, TakeBool, TakeCamera, TakeObject, Fail, Reenter, Answer));
};

class IntEvent final : public VexraEvent1<int32_t>
{
public:
    CV_CLASS(IntEvent, VexraEvent1<int32_t>);
};

class FloatEvent final : public VexraEvent1<float>
{
public:
    CV_CLASS(FloatEvent, VexraEvent1<float>);
};

void RegisterEngineEventTestScripts(cv::Image* image)
{
    cv::RegisterClass<ListenerBase>(image);
    cv::RegisterClass<Listener>(image);
    cv::RegisterClass<IntEvent>(image);
    cv::RegisterClass<FloatEvent>(image);
}

namespace
{
class EngineEventTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        Calls().clear();
    }
    Listener* MakeListener(const char* name)
    {
        Listener* listener = Add<Listener>(Make(name));
        listener->set_name(cv::Str(name));
        return listener;
    }
    // A stored listener of the event, as the scene reader leaves it.
    static PersistentListener* Store(VexraEventBase* event, VexraEngine::Object* target, const char* method,
                                     PersistentListenerMode mode)
    {
        PersistentListener* entry = cv::New<PersistentListener>();
        entry->m_Target = target;
        entry->m_MethodName = cv::Str(method);
        entry->m_Mode = mode;
        event->PersistentGroup()->get_entries()->Add(entry);
        return entry;
    }
};

TEST_F(EngineEventTest, PersistentListenersRunFirstInStoredOrderThenRuntimeOnesInAddOrderTwiceWhenAddedTwice)
{
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    VexraEvent* event = Keep(VexraEvent::Create());
    event->AddListener(cv::Bind<&Listener::Ping>(b));
    Store(event, b, "Ping", PersistentListenerMode::Void);
    Store(event, a, "Ping", PersistentListenerMode::Void);
    event->AddListener(cv::Bind<&Listener::Ping>(a));
    event->AddListener(cv::Bind<&Listener::Ping>(b));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B Ping", "A Ping", "B Ping", "A Ping", "B Ping"}));

    // RemoveListener takes every run-time call of that target and method, never a persistent one;
    // RemoveAllListeners leaves the persistent ones too.
    Calls().clear();
    event->RemoveListener(cv::Bind<&Listener::Ping>(b));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B Ping", "A Ping", "A Ping"}));
    Calls().clear();
    event->RemoveAllListeners();
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B Ping", "A Ping"}));
}

TEST_F(EngineEventTest, AListenerAddedDuringAnInvokeRunsFromTheNextPass)
{
    Listener* a = MakeListener("A");
    VexraEvent* event = Keep(VexraEvent::Create());
    event->AddListener(VexraAction::FromLambda([event, a] {
        Calls().push_back("adder");
        event->AddListener(cv::Bind<&Listener::Ping>(a));
    }));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"adder"}));
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"adder", "adder", "A Ping"}));
}

// The stored argument modes: each calls its method with the stored value whatever the event was
// invoked with; the event-defined mode forwards the event's argument.
TEST_F(EngineEventTest, StoredModesCallWithTheirStoredArgumentsWhateverTheEventsArgument)
{
    Listener* a = MakeListener("A");
    VexraEngine::Camera* camera = MakeCamera("Eye");
    FloatEvent* event = Keep(cv::New<FloatEvent>());
    Store(event, a, "TakeInt", PersistentListenerMode::Int)->get_arguments()->m_IntArgument = 5;
    Store(event, a, "TakeFloat", PersistentListenerMode::EventDefined);
    Store(event, a, "TakeString", PersistentListenerMode::String)->get_arguments()->m_StringArgument = cv::Str("hi");
    Store(event, a, "TakeBool", PersistentListenerMode::Bool)->get_arguments()->m_BoolArgument = true;
    PersistentListenerArgument* typed = Store(event, a, "TakeCamera", PersistentListenerMode::Object)->get_arguments();
    typed->m_ObjectArgument = camera;
    typed->m_ObjectArgumentAssemblyTypeName = cv::Str("VexraEngine.Camera, VexraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    // A stored type that resolves to no class: the method takes VexraEngine.Object.
    PersistentListenerArgument* unknown = Store(event, a, "TakeObject", PersistentListenerMode::Object)->get_arguments();
    unknown->m_ObjectArgument = camera;
    unknown->m_ObjectArgumentAssemblyTypeName = cv::Str("Nowhere.Missing, Nowhere");
    // A stored object the method's type does not accept is passed as null.
    PersistentListenerArgument* wrong = Store(event, a, "TakeCamera", PersistentListenerMode::Object)->get_arguments();
    wrong->m_ObjectArgument = a;
    wrong->m_ObjectArgumentAssemblyTypeName = cv::Str("VexraEngine.Camera");
    event->Invoke(0.25f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Int 5", "A Float 0.250000", "A String hi", "A Bool true",
                                                  "A Camera Eye", "A Object Eye", "A Camera null"}));
}

// Entries that make no call, silently: off, no target, a destroyed target, an empty or
// unregistered method name, a mode outside the enumeration, a method of another parameter type.
// An entry in state On behaves as RuntimeOnly, and a method of a base class is found.
TEST_F(EngineEventTest, EntriesThatResolveToNothingAreSkippedSilently)
{
    Listener* a = MakeListener("A");
    Listener* gone = MakeListener("Gone");
    VexraEvent* event = Keep(VexraEvent::Create());
    Store(event, a, "Ping", PersistentListenerMode::Void)->m_CallState = ListenerCallState::Off;
    Store(event, nullptr, "Ping", PersistentListenerMode::Void);
    Store(event, gone, "Ping", PersistentListenerMode::Void);
    Store(event, a, "", PersistentListenerMode::Void);
    Store(event, a, "NotRegistered", PersistentListenerMode::Void);
    Store(event, a, "Ping", static_cast<PersistentListenerMode>(7));
    Store(event, a, "Ping", static_cast<PersistentListenerMode>(-1));
    Store(event, a, "TakeInt", PersistentListenerMode::Float);
    Store(event, a, "Inherited", PersistentListenerMode::Void)->m_CallState = ListenerCallState::On;
    VexraEngine::Object::DestroyImmediate(gone);
    LogCapture log;
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Inherited"}));
    EXPECT_TRUE(log.Console().empty()) << log.Console();
}

TEST_F(EngineEventTest, AListenersExceptionLeavesTheInvokeAtOnce)
{
    Listener* a = MakeListener("A");
    VexraEvent* event = Keep(VexraEvent::Create());
    event->AddListener(cv::Bind<&Listener::Ping>(a));
    event->AddListener(cv::Bind<&Listener::Fail>(a));
    event->AddListener(cv::Bind<&Listener::Ping>(a));
    EXPECT_MANAGED_THROW(event->Invoke(), System::InvalidOperationException, "the listener fails");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Ping"}));
}

// Mended: a persistent build that failed part-way (a method no callback fits) used to leave the
// calls built before the failure in the list, and the next build added them again, so they ran
// twice. The next build starts from an empty list.
TEST_F(EngineEventTest, APersistentBuildThatFailedPartWayLeavesNoCallsBehind)
{
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    VexraEvent* event = Keep(VexraEvent::Create());
    Store(event, a, "Ping", PersistentListenerMode::Void);
    Store(event, b, "Answer", PersistentListenerMode::Void);
    EXPECT_THROW(event->Invoke(), System::ArgumentException*);
    EXPECT_TRUE(Calls().empty());
    VexraEngine::Object::DestroyImmediate(b);
    event->Invoke();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Ping"}));
}

// A run-time listener on a destroyed target is skipped and stays listed until removed.
TEST_F(EngineEventTest, ARuntimeListenerOfADestroyedTargetIsSkipped)
{
    Listener* a = MakeListener("A");
    Listener* gone = MakeListener("Gone");
    IntEvent* event = Keep(cv::New<IntEvent>());
    event->AddListener(cv::Bind<&Listener::TakeInt>(gone));
    event->AddListener(cv::Bind<&Listener::TakeInt>(a));
    VexraEngine::Object::DestroyImmediate(gone);
    event->Invoke(3);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Int 3"}));
    EXPECT_EQ(event->CallList()->m_Runtime->get_Count(), 2);
}

// Mended: a listener that invokes the same event again used to overwrite the event's one argument
// array, so the outer invoke's later listeners got the inner argument.
TEST_F(EngineEventTest, AReenteredInvokeLeavesTheOuterListenersTheirArguments)
{
    Listener* a = MakeListener("A");
    Listener* b = MakeListener("B");
    IntEvent* event = Keep(cv::New<IntEvent>());
    a->reentered = event;
    a->reentries = 1;
    event->AddListener(cv::Bind<&Listener::Reenter>(a));
    event->AddListener(cv::Bind<&Listener::TakeInt>(b));
    event->Invoke(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Reenter 1", "A Reenter 101", "B Int 101", "B Int 1"}));
}

// The typed listener call's checks: the count, then the type (null passes), then the conversion
// (null for a value type fails; for a reference type the callback gets null).
TEST_F(EngineEventTest, TypedCallsCheckCountAndTypeAndConvert)
{
    Listener* a = MakeListener("A");
    auto* boolCall = Keep(cv::New<ListenerCall1<bool>>(cv::Bind<&Listener::TakeBool>(a)));
    cv::Array<System::Object*>* one = Keep(cv::Array<System::Object*>::New(1));
    EXPECT_THROW(boolCall->Invoke(one), System::NullReferenceException*);
    (*one)[0] = cv::BoxValue<int32_t>(2);
    EXPECT_THROW(boolCall->Invoke(one), System::ArgumentException*);
    EXPECT_THROW(boolCall->Invoke(Keep(cv::Array<System::Object*>::New(2))), System::ArgumentException*);
    auto* objectCall = Keep(cv::New<ListenerCall1<VexraEngine::Object*>>(cv::Bind<&Listener::TakeObject>(a)));
    (*one)[0] = nullptr;
    objectCall->Invoke(one);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A Object null"}));
    // Removing a callback that was never added leaves the call as it was.
    objectCall->RemoveCallback(cv::Bind<&Listener::TakeObject>(MakeListener("Other")));
    objectCall->Invoke(one);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(EngineEventTest, TrimTypeNameKeepsTheTypeAndAssemblyNames)
{
    struct Case
    {
        const char* stored;
        const char* kept;
    };
    const Case cases[] = {
        {"VexraEngine.Camera, VexraEngine, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null",
         "VexraEngine.Camera, VexraEngine"},
        {"A.B, Lib, Culture=neutral", "A.B, Lib"},
        {"A.B, Lib, PublicKeyToken=null, Version=1", "A.B, Lib"},
        {"A.B, Lib", "A.B, Lib"},
    };
    for (const Case& c : cases)
    {
        PersistentListenerArgument* argument = cv::New<PersistentListenerArgument>();
        argument->m_ObjectArgumentAssemblyTypeName = cv::Str(c.stored);
        argument->OnAfterDeserialize();
        EXPECT_EQ(Utf8Of(argument->m_ObjectArgumentAssemblyTypeName), c.kept) << c.stored;
    }
}
}  // namespace
}  // namespace UIEventTests
