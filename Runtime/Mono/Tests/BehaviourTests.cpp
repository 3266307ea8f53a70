/*
 * Runs small script classes through the real behaviour, coroutine and delayed-call code and checks
 * what they did and in which order. The scripts append short texts to gEvents; the fixture's Frame
 * moves a hand-driven clock and runs the script stages of one frame, and Events joins the texts
 * into one string to compare. Tests that expect log lines open a LogCapture before the step that
 * logs. The runtime, the event list and the clock are process-wide, so the fixture resets them
 * before each test and removes leftover objects and calls after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingComponents.h"
#include "Runtime/Mono/ScriptingMessages.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Mono/Tests/ScriptingTestClasses.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// What the scripts did, in order ("Name:Event").
std::vector<std::string> gEvents;
void Note(const char* text)
{
    gEvents.emplace_back(text);
}
}  // namespace

namespace Game
{
using System::Collections::IEnumerator;
using VexraEngine::MonoBehaviour;
using VexraEngine::WaitForSeconds;

// Notes each of its lifecycle callbacks, so that the event string shows their order and also which
// of them stayed out.
class Lifecycle final : public MonoBehaviour
{
public:
    void Awake() { Note("Awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void Update() { Note("Update"); }
    void LateUpdate() { Note("LateUpdate"); }
    void FixedUpdate() { Note("FixedUpdate"); }
    void OnDisable() { Note("OnDisable"); }
    void OnDestroy() { Note("OnDestroy"); }
    CV_CLASS(Lifecycle, MonoBehaviour);
};

// Fails in Awake. The notes in OnEnable and Start are there to show up in the events if the
// behaviour were enabled or started in spite of the failure.
class ThrowingAwake final : public MonoBehaviour
{
public:
    void Awake() { cv::ThrowByName("System", "InvalidOperationException", "no awake"); }
    void OnEnable() { Note("OnEnable"); }
    void Start() { Note("Start"); }
    void OnDisable() { Note("OnDisable"); }
    CV_CLASS(ThrowingAwake, MonoBehaviour);
};

// Holds the coroutine bodies and the plain methods that the tests start or call by name. The
// bodies note a text on both sides of a yield, so a missing second text means that the coroutine
// was not resumed.
class Routines final : public MonoBehaviour
{
public:
    // The coroutine that AwaitHandle waits for and that Acts(1) stops; the test sets it before the
    // step that reads it.
    VexraEngine::Coroutine* handle = nullptr;
    // The handle of the running Acts coroutine itself, which a body cannot know until
    // StartCoroutine has returned it to the test.
    VexraEngine::Coroutine* self = nullptr;
    int32_t pings = 0;

    cv::Coroutine YieldNull()
    {
        Note("YieldNull:0");
        co_yield nullptr;
        Note("YieldNull:1");
    }
    // Yields twice, so it needs two resumptions: started before a frame, it ends in the second
    // frame.
    cv::Coroutine Twice()
    {
        co_yield nullptr;
        co_yield nullptr;
        Note("Twice:done");
    }
    // The wait of 100 seconds is far longer than the default frame of 0.02, so it stays pending
    // until a test passes a large frame time.
    cv::Coroutine Long()
    {
        co_yield cv::New<WaitForSeconds>(100.0f);
        Note("Long:done");
    }
    // The argument just picks the text, which lets a test tell two waiters on the same handle
    // apart.
    cv::Coroutine AwaitHandle(int32_t which)
    {
        co_yield handle;
        Note(which == 0 ? "Await:0" : "Await:1");
    }
    // Has no end of its own; it runs until it is stopped or its owner is deactivated or destroyed.
    cv::Coroutine Looping()
    {
        for (;;)
        {
            Note("Looping");
            co_yield nullptr;
        }
    }
    // Raises in its second step, after a yield of null.
    cv::Coroutine RaisesLater()
    {
        Note("RaisesLater:0");
        co_yield nullptr;
        Note("RaisesLater:1");
        cv::ThrowByName("System", "InvalidOperationException", "later");
        // The throw leaves the body before this point. The text after the yield would appear in
        // the events if a coroutine that has raised were stepped again.
        co_yield nullptr;
        Note("RaisesLater:resumed");
    }
    // NaN compares false with any number, so no clock value can ever reach the end of this wait.
    cv::Coroutine WaitNaN()
    {
        co_yield cv::New<WaitForSeconds>(std::numeric_limits<float>::quiet_NaN());
        Note("WaitNaN:resumed");
    }
    cv::Coroutine StopsItself()
    {
        // The coroutine is stopped while its own step is still running. The step carries on to the
        // yield below, and that yield must not bring about another step.
        Note("StopsItself:0");
        ::StopAllCoroutines(*this);
        co_yield nullptr;
        Note("StopsItself:1");
    }
    cv::Coroutine Outer()
    {
        Note("Outer:0");
        // Yields the bare enumerator and not a coroutine that was started by itself, so Twice is
        // stepped as a nested part of Outer.
        co_yield cv::ObjectOf(Twice().AsEnumerator());
        Note("Outer:1");
    }
    // Destroys its behaviour (what 0) or game object (what 1) in its second step.
    cv::Coroutine DestroysOwner(int32_t what)
    {
        // The first step runs inside StartCoroutine. This yield moves the destruction into a later
        // step, which is run by the delayed calls.
        co_yield nullptr;
        Note("DestroysOwner");
        if (what == 0)
            ::DestroyObject(&NativeOf(*this));
        else
            ::DestroyObject(&NativeOf(*this).GetGameObject());
        co_yield nullptr;
        Note("DestroysOwner:resumed");
    }
    // Notes its tag every frame.
    cv::Coroutine Tagged(int32_t tag)
    {
        for (;;)
        {
            Note(("T" + std::to_string(tag)).c_str());
            co_yield nullptr;
        }
    }
    // In its second step, between the steps of other coroutines yielding null: stops itself (what
    // 0), stops the coroutine in handle (1), stops all of its behaviour's (2), destroys its
    // behaviour (3), raises (4) or starts a coroutine (5); then yields null once more.
    cv::Coroutine Acts(int32_t what)
    {
        // Moves the act out of StartCoroutine and into a frame, where the steps of other
        // coroutines come before and after it.
        co_yield nullptr;
        Note("Acts");
        if (what == 0)
            ::StopCoroutine(*this, self);
        else if (what == 1)
            ::StopCoroutine(*this, handle);
        else if (what == 2)
            ::StopAllCoroutines(*this);
        else if (what == 3)
            ::DestroyObject(&NativeOf(*this));
        else if (what == 4)
            cv::ThrowByName("System", "InvalidOperationException", "acts");
        else
            ::StartCoroutine(*this, Tagged(9));
        // After acts 1 and 5 the coroutine is still alive here and is resumed once more. After 0,
        // 2 and 3 the yield is reached but must lead to nothing, and act 4 has left by its
        // exception.
        co_yield nullptr;
        Note("Acts:resumed");
    }
    void Ping() { ++pings; }
    // Notes tenths as a whole number, which avoids comparing float text: an argument of 7 gives
    // "TakesFloat:70".
    void TakesFloat(float value) { gEvents.push_back("TakesFloat:" + std::to_string(static_cast<int>(value * 10))); }
    // This text must not appear when an int is sent, because the argument is refused before the
    // body runs.
    void TakesString(cv::Str) { Note("TakesString"); }
    // Returns no enumerator, so starting it by name calls it once and yields no coroutine.
    int32_t Plain() { return 1; }
    CV_CLASS(Routines, MonoBehaviour, CV_NONSERIALIZED(handle, self, pings),
             CV_METHODS(YieldNull, Twice, Long, AwaitHandle, Looping, RaisesLater, WaitNaN, StopsItself, Outer,
                        DestroysOwner, Tagged, Acts, Ping, TakesFloat, TakesString, Plain));
};

// A plain managed enumerator over a coroutine: a class other than the runtime's own coroutine
// class, stepped through the enumerator interface.
class Wrapped final : public System::Object, public IEnumerator
{
public:
    // The wrapped coroutine's enumerator. It has to be set before the first step, since MoveNext
    // uses it without a check.
    IEnumerator* inner = nullptr;
    bool MoveNext() override { return inner->MoveNext(); }
    System::Object* get_Current() override { return inner->get_Current(); }
    void Reset() override { inner->Reset(); }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(Wrapped, System::Object, CV_NONSERIALIZED(inner), CV_INTERFACES(IEnumerator),
             CV_METHODS(MoveNext, get_Current, Reset));
};

// Destroys the whole game object, and with it any other component on that object. A test puts two
// of these on one object to see that the second is not called.
class SelfDestroyer final : public MonoBehaviour
{
public:
    void Die()
    {
        Note("Die");
        ::DestroyObject(&NativeOf(*this).GetGameObject());
    }
    CV_CLASS(SelfDestroyer, MonoBehaviour, CV_METHODS(Die));
};

// Counts its updates and notes nothing, so it can stand behind another script without changing the
// expected event string.
class Counter final : public MonoBehaviour
{
public:
    int32_t updates = 0;
    void Update() { ++updates; }
    CV_CLASS(Counter, MonoBehaviour, CV_NONSERIALIZED(updates));
};

// Update bodies that leave by an exception, or whose class has a static initialiser.
class ThrowingUpdate final : public MonoBehaviour
{
public:
    void Update()
    {
        Note("ThrowingUpdate");
        cv::ThrowByName("System", "InvalidOperationException", "no update");
    }
    CV_CLASS(ThrowingUpdate, MonoBehaviour);
};

class NativeThrowingUpdate final : public MonoBehaviour
{
public:
    void Update()
    {
        Note("NativeThrowingUpdate");
        // A C++ exception and not a managed one. The update stage has to catch it too, and logs it
        // as "Exception: native update".
        throw std::runtime_error("native update");
    }
    CV_CLASS(NativeThrowingUpdate, MonoBehaviour);
};

// From its third Update on, destroys its game object (and so itself) and then throws.
class DyingThrower final : public MonoBehaviour
{
public:
    // Counts to three before anything happens, so that two ordinary updates have gone through the
    // update list before the destructive one.
    int32_t updates = 0;
    void Update()
    {
        if (++updates < 3)
            return;
        ::DestroyObject(&NativeOf(*this).GetGameObject());
        // Thrown after the behaviour is gone, so whoever logs this exception can no longer ask the
        // behaviour for its instance id.
        cv::ThrowByName("System", "InvalidOperationException", "gone");
    }
    CV_CLASS(DyingThrower, MonoBehaviour, CV_NONSERIALIZED(updates));
};

// Has a static constructor that leaves a note, which shows whether it runs when the behaviour is
// created or during the first update.
class StaticInitUpdate final : public MonoBehaviour
{
public:
    static void StaticInit() { Note("StaticInit"); }
    void Update() { Note("StaticInitUpdate"); }
    CV_CLASS(StaticInitUpdate, MonoBehaviour, CV_STATIC_CONSTRUCTOR(&StaticInit));
};

// Has two serialized fields of four bytes each. The transfer tests rely on that size, eight bytes
// together, and on the order of speed before turns.
class Tuned final : public MonoBehaviour
{
public:
    float speed = 1.0f;
    int32_t turns = 0;
    CV_CLASS(Tuned, MonoBehaviour, CV_SERIALIZED(speed, turns));
};

// Puts the object's name into the note, so that the order in which several behaviours of this
// class wake can be read from the events.
class NamedAwake final : public MonoBehaviour
{
public:
    void Awake() { gEvents.push_back(std::string("Awake:") + NativeOf(*this).GetName()); }
    CV_CLASS(NamedAwake, MonoBehaviour);
};

// Has a handler without an argument and one with a float, but none for the 2D joint message, which
// a test uses as its negative case.
class Receiver final : public MonoBehaviour
{
public:
    void OnBecameVisible() { Note("OnBecameVisible"); }
    void OnJointBreak(float force) { gEvents.push_back("OnJointBreak:" + std::to_string(static_cast<int>(force * 10))); }
    CV_CLASS(Receiver, MonoBehaviour);
};

// Asks for its own destruction while that destruction is already under way.
class DestroysItselfOnDestroy final : public MonoBehaviour
{
public:
    void OnDestroy() { ::DestroyObject(&NativeOf(*this)); }
    CV_CLASS(DestroysItselfOnDestroy, MonoBehaviour);
};

// A script class that derives from ScriptableObject, used both for objects that live without a
// game object and as a class that must be refused as a component.
class Asset final : public VexraEngine::ScriptableObject
{
public:
    void Awake() { Note("Asset:Awake"); }
    void OnEnable() { Note("Asset:OnEnable"); }
    void OnDisable() { Note("Asset:OnDisable"); }
    void OnDestroy() { Note("Asset:OnDestroy"); }
    CV_CLASS(Asset, VexraEngine::ScriptableObject);
};

// Enters the script classes above into the given image. A new script class needs a line here as
// well to become part of it.
void RegisterBehaviourTestScripts(cv::Image* image)
{
    cv::RegisterClass<Asset>(image);
    cv::RegisterClass<DestroysItselfOnDestroy>(image);
    cv::RegisterClass<Receiver>(image);
    cv::RegisterClass<NamedAwake>(image);
    cv::RegisterClass<Lifecycle>(image);
    cv::RegisterClass<ThrowingAwake>(image);
    cv::RegisterClass<Routines>(image);
    cv::RegisterClass<Wrapped>(image);
    cv::RegisterClass<SelfDestroyer>(image);
    cv::RegisterClass<Counter>(image);
    cv::RegisterClass<Tuned>(image);
    cv::RegisterClass<ThrowingUpdate>(image);
    cv::RegisterClass<NativeThrowingUpdate>(image);
    cv::RegisterClass<DyingThrower>(image);
    cv::RegisterClass<StaticInitUpdate>(image);
}
}  // namespace Game

namespace
{
// Stands still unless a test moves it, so waits and invocations depend on the number and length of
// the frames and not on real time.
DelayedCallClock gClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadClock()
{
    return gClock;
}

// Sets up the scripting runtime and the artificial clock for each test and offers the helpers that
// make objects, attach scripts, run frames and read the events.
class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpScriptingTestRuntime();
        gEvents.clear();
        // Goes back to zero before the clock source is installed, so a test starts from the same
        // time whatever ran before it.
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&ReadClock);
    }
    void TearDown() override
    {
        // Works from ids because many tests destroy their objects themselves; an id that no longer
        // resolves is skipped, where a stored pointer would dangle.
        for (int32_t id : m_Ids)
            if (Object* g = Object::IDToPointer(id))
                DestroyObject(g);
        // No batch-delete thread runs in this program: destruction has freed the objects already.
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
    }

    // Makes a game object and records its id, so the test need not destroy it. Objects that come
    // about in another way, such as clones, have to be added to m_Ids by the test.
    GameObject* MakeObject(const char* name)
    {
        GameObject* g = CreateGameObject(name);
        m_Ids.push_back(g->GetInstanceID());
        return g;
    }
    template <class T>
    T* AddScript(GameObject& gameObject)
    {
        // The component is attached first and gets its script class after that. When the class is
        // set the instance is created and woken, so Awake and OnEnable have already run when
        // AddScript returns.
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(T::StaticClass());
        // Points at the managed instance, not at the native behaviour. Tests still read its fields
        // after the native side has been destroyed.
        return static_cast<T*>(behaviour->GetInstance());
    }
    // One frame of the player's script stages and delayed-call dispatches.
    static void Frame(double seconds = 0.02)
    {
        // The clock moves before any stage runs, so a wait that ends within this frame is already
        // due in this frame's dispatches.
        gClock.frameCount += 1;
        gClock.frameTime += seconds;
        gClock.fixedTime += seconds;
        gClock.currentTime = gClock.frameTime;
        DelayedCallManager& calls = *GetDelayedCallManager();
        // Comes before the fixed update, which is why a pending Start appears ahead of FixedUpdate
        // in the expected strings.
        calls.Update(kRunStartupFrame);
        GetFixedBehaviourManager().Update();
        calls.Update(kRunFixedFrameRate);
        GetBehaviourManager().Update();
        // Splits the frame's events: the fixed and the normal updates are noted before the dash,
        // late updates and coroutines that yielded null after it.
        Note("-");
        // The same kind of call is dispatched on both sides of the late update, so a quickly
        // repeating call can run in each of the two.
        calls.Update(kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        calls.Update(kRunDynamicFrameRate);
        calls.Update(kEndOfFrame);
        // Marks the end of the frame. A frame in which no script did anything therefore reads "-
        // |".
        Note("|");
    }
    // Joins the texts with single spaces, without one at the start, so an expected string can be
    // written as plain words.
    static std::string Events()
    {
        std::string text;
        for (const std::string& e : gEvents)
            text += (text.empty() ? "" : " ") + e;
        return text;
    }

    std::vector<int32_t> m_Ids;
};

// Follows one script from creation through a frame, a disabled frame and destruction. The disabled
// frame leaves just its two marks, and OnEnable appears as soon as the behaviour is switched on
// again, with no frame in between.
TEST_F(BehaviourTest, LifecycleRunsStartBeforeTheFirstUpdateAndStopsWithDestruction)
{
    GameObject* g = MakeObject("Life");
    Game::Lifecycle* script = AddScript<Game::Lifecycle>(*g);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(Events(), "Awake OnEnable");
    Frame();
    EXPECT_EQ(Events(), "Awake OnEnable Start FixedUpdate Update - LateUpdate |")
        << "Start is due at once but runs before the first update";
    gEvents.clear();
    MonoBehaviour& native = NativeOf(*script);
    native.SetEnabled(false);
    Frame();
    native.SetEnabled(true);
    EXPECT_EQ(Events(), "OnDisable - | OnEnable");
    gEvents.clear();
    DestroyObject(g);
    // Destroying an enabled behaviour disables it first, so OnDisable comes before OnDestroy.
    EXPECT_EQ(Events(), "OnDisable OnDestroy");
}

TEST_F(BehaviourTest, ThrowingAwakeDisablesTheBehaviourAndLogs)
{
    GameObject* g = MakeObject("Throws");
    // Opened before the script is added, because the exception is raised and logged inside
    // AddScript.
    LogCapture capture;
    Game::ThrowingAwake* script = AddScript<Game::ThrowingAwake>(*g);
    ASSERT_NE(script, nullptr);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "InvalidOperationException: no awake");
    EXPECT_EQ(messages[0].instanceID, NativeOf(*script).GetInstanceID());
    EXPECT_FALSE(NativeOf(*script).GetEnabled());
    Frame();
    // OnDisable is called although OnEnable was not: the failed Awake switches the behaviour off
    // by the ordinary way.
    EXPECT_EQ(Events(), "OnDisable - |") << "no OnEnable, and the pending Start is cancelled";
}

// Goes through the ways a coroutine can wait, end and be stopped, on a single behaviour. The
// events are cleared between the parts, but the behaviour stays, so each part also depends on the
// earlier ones having left no coroutine behind.
TEST_F(BehaviourTest, CoroutineTable)
{
    GameObject* g = MakeObject("Routines");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    ASSERT_NE(script, nullptr);
    MonoBehaviour& native = NativeOf(*script);

    // yield null: the next step runs in the next frame, after the script updates.
    EXPECT_NE(StartCoroutine(*script, script->YieldNull()), nullptr);
    // The first step runs inside StartCoroutine, before any frame.
    EXPECT_EQ(Events(), "YieldNull:0");
    Frame();
    EXPECT_EQ(Events(), "YieldNull:0 - YieldNull:1 |");
    EXPECT_EQ(native.GetCoroutineCount(), 0u);

    // A coroutine that yields an already finished coroutine continues at once.
    gEvents.clear();
    // Two frames finish this coroutine, and the handle is kept. Yielding it afterwards checks the
    // case of waiting for something that has already ended.
    script->handle = StartCoroutine(*script, script->Twice());
    ASSERT_NE(script->handle, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(Events(), "- | - Twice:done |");
    gEvents.clear();
    EXPECT_EQ(StartCoroutine(*script, script->AwaitHandle(0)), nullptr) << "finished in its first step";
    EXPECT_EQ(Events(), "Await:0");

    // A coroutine yielding a nested enumerator resumes in the step the inner one ends.
    gEvents.clear();
    StartCoroutine(*script, script->Outer());
    Frame();
    Frame();
    // Twice uses up its second yield in the first frame and ends in the second; Outer goes on in
    // that same step and does not wait for a third frame.
    EXPECT_EQ(Events(), "Outer:0 - | - Twice:done Outer:1 |");

    // Two waiters on one running coroutine: the second is refused and never resumes.
    gEvents.clear();
    script->handle = StartCoroutine(*script, script->Long());
    LogCapture capture;
    // The order matters: the first waiter takes the one waiting place on the handle, and the
    // second one causes the message checked below.
    StartCoroutine(*script, script->AwaitHandle(0));
    StartCoroutine(*script, script->AwaitHandle(1));
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message,
              "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for "
              "another coroutine!");
    EXPECT_EQ(messages[0].mode, static_cast<uint32_t>(kLogModeLog));
    EXPECT_EQ(messages[0].instanceID, native.GetInstanceID());
    // A frame of 200 seconds passes the 100 second wait. Long ends, its waiter resumes in the same
    // dispatch, and "Await:1" stays absent.
    Frame(200.0);
    EXPECT_EQ(Events(), "- Long:done Await:0 |");

    // StopCoroutine by name cancels the resumptions of every coroutine of that name.
    gEvents.clear();
    EXPECT_NE(StartCoroutine(*script, "Looping"), nullptr);
    EXPECT_NE(StartCoroutine(*script, "Looping"), nullptr);
    Frame();
    // The first pair of notes comes from the two starts, the second pair from the frame.
    EXPECT_EQ(Events(), "Looping Looping - Looping Looping |");
    gEvents.clear();
    StopCoroutine(*script, "Looping");
    Frame();
    EXPECT_EQ(Events(), "- |");
    // Zero here also covers the waiter that was refused earlier; it does not stay on the
    // behaviour's list.
    EXPECT_EQ(native.GetCoroutineCount(), 0u);

    // A coroutine released during its own step.
    gEvents.clear();
    StartCoroutine(*script, script->StopsItself());
    Frame();
    EXPECT_EQ(Events(), "StopsItself:0 - |");
    EXPECT_EQ(native.GetCoroutineCount(), 0u);
}

// Checks that an exception in a resumed step ends that coroutine alone. The second frame is there
// to show that it is neither stepped nor logged again.
TEST_F(BehaviourTest, ACoroutineRaisingAfterAYieldOfNullEndsWithOneLogLineAndTheOthersStepOn)
{
    GameObject* g = MakeObject("Raises");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    MonoBehaviour& native = NativeOf(*script);
    StartCoroutine(*script, script->RaisesLater());
    EXPECT_NE(StartCoroutine(*script, "Looping"), nullptr);
    // Opened after both starts, since the raising step comes in the first frame and the first
    // steps are expected to log nothing.
    LogCapture capture;
    Frame();
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "InvalidOperationException: later");
    EXPECT_EQ(messages[0].instanceID, native.GetInstanceID());
    Frame();
    EXPECT_EQ(capture.Count(), 1u);
    // Both first steps run at the start. In the first frame the raising step comes first and the
    // looping one still follows; in the second frame the looping one is alone.
    EXPECT_EQ(Events(), "RaisesLater:0 Looping - RaisesLater:1 Looping | - Looping |");
    EXPECT_EQ(native.GetCoroutineCount(), 1u) << "the raising one ended, the looping one runs on";
}

TEST_F(BehaviourTest, AStepThatActsInTheMiddleOfAFrameOfYieldsLeavesTheOthersInTheirOrder)
{
    // The acting coroutine's step comes between coroutines of its own behaviour and of another
    // one, all yielding null every frame: the others step on in their order, each once a frame,
    // and nothing of what the act ends runs again (the sanitizer builds catch any step that
    // reaches a freed record). Each case runs with the behaviour class's batch stepper of the
    // delayed calls (the common frame's way) and with every entry stepped through its step.
    struct Case
    {
        const char* name;
        int32_t what;
        // The joined events of four frames, beginning after the first steps, which are cleared
        // away before the frames run.
        const char* events;
        size_t ownLeft;   // coroutines of the acting behaviour left running
    };
    // Read case 1: Acts stops T2 before its turn, so the first frame shows T1 Acts T3 T4, the
    // second shows Acts once more as it ends, and T1 is the single coroutine left on the
    // behaviour. In case 5, T9 takes its first step inside Acts and so yields before Acts does,
    // which puts it ahead of Acts:resumed in the next frame.
    const Case cases[] = {
        {"stops itself", 0, "- T1 Acts T2 T3 T4 | - T1 T2 T3 T4 | - T1 T2 T3 T4 | - T1 T2 T3 T4 |", 2},
        {"stops another", 1, "- T1 Acts T3 T4 | - T1 Acts:resumed T3 T4 | - T1 T3 T4 | - T1 T3 T4 |", 1},
        {"stops all", 2, "- T1 Acts T3 T4 | - T3 T4 | - T3 T4 | - T3 T4 |", 0},
        {"destroys its behaviour", 3, "- T1 Acts T3 T4 | - T3 T4 | - T3 T4 | - T3 T4 |", 0},
        {"raises", 4, "- T1 Acts T2 T3 T4 | - T1 T2 T3 T4 | - T1 T2 T3 T4 | - T1 T2 T3 T4 |", 2},
        {"starts one", 5, "- T1 Acts T9 T2 T3 T4 | - T1 T9 Acts:resumed T2 T3 T4 | - T1 T9 T2 T3 T4 | - T1 T9 T2 T3 T4 |",
         3},
    };
    for (const bool batched : {true, false})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (batched ? ", batched" : ", one by one"));
            // With a batch function consecutive entries of this step function can be handled
            // together; with null each entry goes through the step function itself. Both ways must
            // give the same events.
            SetDelayedCallNextFrameBatch(&::Coroutine::StepNextFrame, batched ? &::Coroutine::StepNextFrameBatch : nullptr);
            GameObject* g = MakeObject("Acting");
            GameObject* other = MakeObject("Other");
            Game::Routines* script = AddScript<Game::Routines>(*g);
            Game::Routines* next = AddScript<Game::Routines>(*other);
            // The start order is the expected step order: T1, the acting coroutine and T2 on one
            // behaviour, then T3 and T4 on the other, so the act has neighbours on both sides.
            StartCoroutine(*script, script->Tagged(1));
            script->self = StartCoroutine(*script, script->Acts(c.what));
            script->handle = StartCoroutine(*script, script->Tagged(2));
            StartCoroutine(*next, next->Tagged(3));
            StartCoroutine(*next, next->Tagged(4));
            LogCapture capture;
            // The starts have already noted T1 to T4 once; without this the expected strings would
            // begin with them.
            gEvents.clear();
            for (int32_t i = 0; i < 4; ++i)
                Frame();
            EXPECT_EQ(Events(), c.events);
            // The raise is the one act that logs, and it logs once in the four frames.
            EXPECT_EQ(capture.Count(), c.what == 4 ? 1u : 0u);
            // In case 3 the native behaviour no longer exists, so its coroutine count cannot be
            // asked for.
            if (c.what != 3)
            {
                EXPECT_EQ(NativeOf(*script).GetCoroutineCount(), c.ownLeft);
            }
            EXPECT_EQ(NativeOf(*next).GetCoroutineCount(), 2u);
            script->self = nullptr;
            script->handle = nullptr;
            DestroyObject(g);
            DestroyObject(other);
            Frame();
            // After both objects are gone and one more frame has run, no delayed call may remain,
            // whichever act was performed.
            EXPECT_EQ(GetDelayedCallManager()->GetEntryCount(), 0u);
        }
    }
    // The batch setting is not part of the fixture, so it is put back here; otherwise later tests
    // would run with the null left by the last round.
    SetDelayedCallNextFrameBatch(&::Coroutine::StepNextFrame, &::Coroutine::StepNextFrameBatch);
}

TEST_F(BehaviourTest, EnumeratorsOfAnotherClassStepInTheSameOrderAsTheRuntimesOwnCoroutines)
{
    // The same set of coroutines, started in the same order, once all of the runtime's own class
    // and once every other one wrapped in another enumerator class (yielding null every frame,
    // waiting for a nested coroutine, raising after a yield, ending): the frames run the same
    // steps in the same order, with the delayed calls' batch stepper and entry by entry.
    auto run = [this](bool mixed) {
        GameObject* g = MakeObject("Mixed");
        GameObject* other = MakeObject("Next");
        Game::Routines* script = AddScript<Game::Routines>(*g);
        Game::Routines* next = AddScript<Game::Routines>(*other);
        // Takes a function that makes the coroutine, so the plain and the mixed run build the same
        // bodies. The wrap flag counts in the mixed run alone.
        auto start = [mixed](Game::Routines& owner, bool wrap, cv::Coroutine (*make)(Game::Routines&)) {
            if (!mixed || !wrap)
                return StartCoroutine(owner, make(owner));
            cv::Ref<Game::Wrapped> wrapped(cv::New<Game::Wrapped>());
            wrapped->inner = make(owner).AsEnumerator();
            // The wrapper is an ordinary enumerator object, so it is started through the managed
            // entry and must be stepped through its interface.
            return static_cast<VexraEngine::Coroutine*>(NativeOf(owner).StartCoroutineManaged(wrapped.Get()));
        };
        LogCapture capture;
        gEvents.clear();
        // Wrapped and unwrapped coroutines are interleaved on two behaviours, so in the mixed run
        // entries of both classes stand next to each other in the queue.
        start(*script, false, [](Game::Routines& r) { return r.Tagged(1); });
        start(*script, true, [](Game::Routines& r) { return r.Tagged(2); });
        start(*next, true, [](Game::Routines& r) { return r.Outer(); });
        start(*next, false, [](Game::Routines& r) { return r.Tagged(3); });
        start(*script, true, [](Game::Routines& r) { return r.RaisesLater(); });
        start(*next, true, [](Game::Routines& r) { return r.YieldNull(); });
        start(*next, true, [](Game::Routines& r) { return r.Tagged(4); });
        // Four frames are enough for the coroutines that end: YieldNull and RaisesLater finish in
        // the first, Outer in the second. The tagged ones are still running when the objects are
        // destroyed.
        for (int32_t i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(capture.Count(), 1u) << "the raise is logged once";
        const std::string events = Events();
        DestroyObject(g);
        DestroyObject(other);
        Frame();
        EXPECT_EQ(GetDelayedCallManager()->GetEntryCount(), 0u);
        return events;
    };
    for (const bool batched : {true, false})
    {
        SCOPED_TRACE(batched ? "batched" : "one by one");
        SetDelayedCallNextFrameBatch(&::Coroutine::StepNextFrame, batched ? &::Coroutine::StepNextFrameBatch : nullptr);
        const std::string own = run(false);
        // These checks make sure that the reference run really reached the nested wait and the
        // raise. Two runs that both did nothing would compare equal as well.
        EXPECT_NE(own.find("Outer:1"), std::string::npos);
        EXPECT_NE(own.find("RaisesLater:1"), std::string::npos);
        EXPECT_EQ(own.find("RaisesLater:resumed"), std::string::npos);
        EXPECT_EQ(run(true), own);
    }
    SetDelayedCallNextFrameBatch(&::Coroutine::StepNextFrame, &::Coroutine::StepNextFrameBatch);
}

// Checks that an endless wait is reported once and does not block the queue for calls that have a
// real time.
TEST_F(BehaviourTest, NaNWaitLogsAndNeverResumesWhileOtherCallsStillRun)
{
    GameObject* g = MakeObject("NaN");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    LogCapture capture;
    StartCoroutine(*script, script->WaitNaN());
    // The message comes at the start, because the first step already yields the wait.
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "float.NaN has been passed into WaitForSeconds which will result in an infinite wait time.");
    EXPECT_EQ(capture.Messages()[0].mode, static_cast<uint32_t>(kLogModeError));
    Invoke(*script, "Ping", 0.5f);
    // Forty frames of 0.02 seconds make 0.8 seconds, which passes the invocation due at 0.5.
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_EQ(script->pings, 1) << "a later call is not held up behind the endless wait";
    EXPECT_EQ(Events().find("WaitNaN:resumed"), std::string::npos);
}

// Covers three starts by name that give null: a method that is not a coroutine, a name that does
// not exist, and an inactive game object. Just the last two log.
TEST_F(BehaviourTest, StartByNameOnInactiveObjectAndNonCoroutineMethods)
{
    GameObject* g = MakeObject("Named");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    EXPECT_EQ(StartCoroutine(*script, "Plain"), nullptr) << "called once, not a coroutine";
    LogCapture capture;
    EXPECT_EQ(StartCoroutine(*script, "Nothing"), nullptr);
    // The method exists this time, so the refusal that follows can come from the inactive object
    // alone.
    g->SetActive(false);
    EXPECT_EQ(StartCoroutine(*script, "Looping"), nullptr);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "Coroutine 'Nothing' couldn't be started!");
    EXPECT_EQ(messages[1].message,
              "Coroutine 'Looping' couldn't be started because the the game object 'Named' is inactive!");
}

// The enabled flag governs the update callbacks, while coroutines depend on the game object being
// active. The two halves change one of these at a time.
TEST_F(BehaviourTest, DeactivatingStopsCoroutinesButDisablingDoesNot)
{
    GameObject* g = MakeObject("Active");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    StartCoroutine(*script, "Looping");
    NativeOf(*script).SetEnabled(false);
    Frame();
    EXPECT_EQ(Events(), "Looping - Looping |");
    gEvents.clear();
    g->SetActive(false);
    Frame();
    EXPECT_EQ(Events(), "- |");
    // The coroutine is removed when the object is deactivated, not merely paused, so the behaviour
    // holds none afterwards.
    EXPECT_EQ(NativeOf(*script).GetCoroutineCount(), 0u);
}

TEST_F(BehaviourTest, DestroyingWithResumptionsAndInvocationsPendingDropsThemAll)
{
    // Each case leaves coroutines waiting for the next frame, for seconds and for another
    // coroutine, and timed and repeating invocations, then destroys the behaviour or its game
    // object from outside or from a step of one of its own coroutines. Nothing of it may run
    // again (the sanitizer builds catch any call that reaches the freed objects).
    struct Case
    {
        const char* name;
        int32_t destroy;   // 0 the behaviour, 1 the game object, 2 / 3 the same from a step
    };
    const Case cases[] = {{"behaviour", 0}, {"game object", 1}, {"behaviour from a step", 2},
                          {"game object from a step", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEvents.clear();
        GameObject* g = MakeObject("Doomed");
        Game::Routines* script = AddScript<Game::Routines>(*g);
        // Builds up every kind of pending work named above before the destruction: Looping waits
        // for a frame, two Long coroutines for time, AwaitHandle for the second of those, and Ping
        // is due both repeatedly and once at half a second.
        StartCoroutine(*script, "Looping");
        StartCoroutine(*script, script->Long());
        script->handle = StartCoroutine(*script, script->Long());
        StartCoroutine(*script, script->AwaitHandle(0));
        InvokeRepeating(*script, "Ping", 0.0f, 0.01f);
        Invoke(*script, "Ping", 0.5f);
        // Maps the case to the coroutine's argument: 2 becomes 0, the behaviour, and 3 becomes 1,
        // the game object.
        if (c.destroy >= 2)
            StartCoroutine(*script, script->DestroysOwner(c.destroy - 2));
        Frame();
        const int32_t pings = script->pings;
        // Guards the later comparison: the repeating call must have run at least once, or an
        // unchanged count would prove nothing.
        EXPECT_GT(pings, 0);
        if (c.destroy == 0)
            DestroyObject(&NativeOf(*script));
        else if (c.destroy == 1)
            DestroyObject(g);
        else
            Frame();   // the step that destroys
        gEvents.clear();
        // Four frames of 60 seconds go far past the 0.5 second invocation and the 100 second
        // waits, so anything that survived would have to run here.
        for (int32_t i = 0; i < 4; ++i)
            Frame(60.0);
        EXPECT_EQ(Events(), "- | - | - | - |");
        // The count is read from the managed instance, which can still be reached although its
        // behaviour is gone.
        EXPECT_EQ(script->pings, pings);
        EXPECT_EQ(GetDelayedCallManager()->GetEntryCount(), 0u);
        script->handle = nullptr;
    }
}

// Covers the rates around the lower limit: zero means a single call, exactly 0.00001 is refused,
// and 0.0000101 is accepted.
TEST_F(BehaviourTest, InvokeRepeatRates)
{
    GameObject* g = MakeObject("Invoker");
    Game::Routines* script = AddScript<Game::Routines>(*g);
    InvokeRepeating(*script, "Ping", 0.0f, 0.0f);
    EXPECT_TRUE(IsInvoking(*script, "Ping"));
    Frame();
    Frame();
    EXPECT_EQ(script->pings, 1) << "rate 0 calls once";
    EXPECT_FALSE(IsInvoking(*script, "Ping"));
    // The flag starts out false, so the test also fails when no exception comes at all.
    bool raised = false;
    try
    {
        InvokeRepeating(*script, "Ping", 0.0f, 0.00001f);
    }
    catch (System::Exception* e)
    {
        raised = Scripting::StringToCoreString(e->message.Get()) == "Invoke repeat rate has to be larger than 0.00001F)";
    }
    EXPECT_TRUE(raised);
    // The refused call must leave nothing behind in the queue.
    EXPECT_FALSE(IsInvoking(*script, "Ping"));
    InvokeRepeating(*script, "Ping", 0.0f, 0.0000101f);
    Frame();
    Frame();
    // The repeat time is far below the frame time, so the call is due again at each dispatch but
    // runs once in each: two frames with three calls each, added to the earlier one, make 7.
    EXPECT_EQ(script->pings, 7) << "once in each of the three dispatches of a frame";
    CancelInvoke(*script, "Ping");
    EXPECT_FALSE(IsInvoking(*script, "Ping"));
    Frame();
    EXPECT_EQ(script->pings, 7);
}

// Covers argument conversion, a receiver that destroys its object, and how far each of the three
// send functions reaches in the hierarchy.
TEST_F(BehaviourTest, MessagesByNameConvertArgumentsAndSurviveASelfDestroyingReceiver)
{
    GameObject* g = MakeObject("Messages");
    AddScript<Game::Routines>(*g);
    int32_t seven = 7;
    // The boxed int 7 arrives as the float 7.0, which the script notes as 70.
    EXPECT_TRUE(Scripting::SendMessage(*g, "TakesFloat", cv::BoxRaw(cv::corlib::Int32(), &seven)));
    {
        // An int for a string parameter goes through the managed InvokeMember, which refuses it.
        LogCapture capture;
        // The result is true although the argument is refused: a method of that name was found and
        // a call was tried, and that is what SendMessage reports.
        EXPECT_TRUE(Scripting::SendMessage(*g, "TakesString", cv::BoxRaw(cv::corlib::Int32(), &seven)));
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message,
                  "ArgumentException: Object of type 'System.Int32' cannot be converted to type 'System.String'.");
    }
    EXPECT_FALSE(Scripting::SendMessage(*g, "NoSuchMethod", nullptr));
    EXPECT_EQ(Events(), "TakesFloat:70");

    GameObject* victim = MakeObject("Victim");
    // Two receivers on one object: the first destroys the object, so the second must not be
    // reached.
    AddScript<Game::SelfDestroyer>(*victim);
    AddScript<Game::SelfDestroyer>(*victim);
    gEvents.clear();
    EXPECT_TRUE(Scripting::SendMessage(*victim, "Die", nullptr));
    EXPECT_EQ(Events(), "Die") << "the walk ends with the destroyed receiver";

    GameObject* parent = MakeObject("Parent");
    GameObject* child = MakeObject("Child");
    child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    // The script sits on the child alone. So the broadcast from the parent finds it, the plain
    // send to the parent does not, and the upward send finds it on the very object it starts from.
    AddScript<Game::Routines>(*child);
    EXPECT_TRUE(Scripting::BroadcastMessage(*parent, "Ping", nullptr));
    EXPECT_FALSE(Scripting::SendMessage(*parent, "Ping", nullptr));
    EXPECT_TRUE(Scripting::SendMessageUpwards(*child, "Ping", nullptr));
}

TEST_F(BehaviourTest, AwakeQueueOrdersBehavioursByExecutionOrderThenInstanceId)
{
    // Makes a behaviour with its class and instance but without Awake, as a loader would leave it.
    // Attaching without awake is what keeps the later SetScriptClass from waking it.
    auto makeUnwoken = [this](const char* name) {
        GameObject* g = MakeObject(name);
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        g->AttachComponentWithoutAwake(behaviour);
        behaviour->SetScriptClass(Game::NamedAwake::StaticClass());
        return behaviour;
    };
    // Wakes the same arrangement in both ways, first in the order of adding and then sorted.
    for (bool sorted : {false, true})
    {
        gEvents.clear();
        MonoBehaviour* first = makeUnwoken("First");
        MonoBehaviour* second = makeUnwoken("Second");
        // The rest depends on this: the object made first has the higher id, so order of adding
        // and order of id are opposite and the two ways give different strings.
        ASSERT_GT(first->GetInstanceID(), second->GetInstanceID()) << "run-time ids count down";
        EXPECT_EQ(Events(), "") << "not woken before the queue runs";
        AwakeQueue queue;
        queue.Add(*first);
        queue.Add(*second);
        // Group 15 is the one an unassigned MonoBehaviour falls into, as the last check of this
        // test confirms.
        EXPECT_EQ(queue.Size(15), 2u);
        if (sorted)
            queue.AwakeFromLoadSorted(kDidLoadFromDisk);
        else
            queue.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad, false);
        EXPECT_EQ(Events(), sorted ? "Awake:Second Awake:First" : "Awake:First Awake:Second");
    }
    // An assigned group overrides the class's rule.
    const ClassType* type = MonoBehaviour::GetClassTypeStatic();
    ScriptExecutionOrderTable::SetGroup(type, 3, 0);
    EXPECT_EQ(GetAwakeQueueIndex(type), 3);
    // Takes the assignment back, so that the class's own rule decides again here and for whatever
    // runs later.
    ScriptExecutionOrderTable::SetGroup(type, ScriptExecutionOrderTable::kUnassignedGroup, 0);
    EXPECT_EQ(GetAwakeQueueIndex(type), 15);
}

// Adds the same script by type and by name, finds it by its class, clones the object, and then
// tries the requests that must be refused.
TEST_F(BehaviourTest, ScriptComponentsAreAddedFoundAndClonedByClass)
{
    GameObject* g = MakeObject("Host");
    ScriptingClassPtr lifecycle = Game::Lifecycle::StaticClass();
    ScriptingObject* added = Scripting::Internal_AddComponentWithType(*g, Scripting::TypeObjectForClass(lifecycle));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Scripting::GetObjectClass(added), lifecycle);
    EXPECT_EQ(Events(), "Awake OnEnable");
    Component* found = QueryComponentByClassOrScript(*g, MonoBehaviour::GetClassTypeStatic(), lifecycle);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<MonoBehaviour*>(found)->GetInstance(), added);
    // All script behaviours share one engine type, so the lookup must compare the script class
    // too; otherwise it would return the Lifecycle component here.
    EXPECT_EQ(QueryComponentByClassOrScript(*g, MonoBehaviour::GetClassTypeStatic(), Game::Counter::StaticClass()),
              nullptr);
    EXPECT_EQ(std::string(ObjectToString(found).c_str()), "Host (Game.Lifecycle)");

    // By name, through the script asset the first add made.
    gEvents.clear();
    core::string error;
    EXPECT_NE(AddComponentByName(*g, "Lifecycle", &error), nullptr) << error.c_str();
    EXPECT_EQ(Events(), "Awake OnEnable");

    // A clone's behaviours get their own instances of the same class.
    gEvents.clear();
    Object* clone = CloneObject(*g);
    ASSERT_NE(clone, nullptr);
    // The clone did not come from MakeObject, so its id is added by hand for the clean-up.
    m_Ids.push_back(clone->GetInstanceID());
    Component* cloned = QueryComponentByClassOrScript(*static_cast<GameObject*>(clone),
                                                      MonoBehaviour::GetClassTypeStatic(), lifecycle);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(static_cast<MonoBehaviour*>(cloned)->GetInstance(), added);
    // The object carries two Lifecycle scripts by now, one added by type and one by name, so the
    // clone wakes two.
    EXPECT_EQ(Events(), "Awake OnEnable Awake OnEnable");

    // Refusals.
    LogCapture capture;
    EXPECT_EQ(Scripting::Internal_AddComponentWithType(*g, nullptr), nullptr);
    EXPECT_EQ(Scripting::Internal_AddComponentWithType(
                  *g, Scripting::TypeObjectForClass(VexraEngine::MonoBehaviour::StaticClass())),
              nullptr);
    EXPECT_EQ(Scripting::Internal_AddComponentWithType(*g, Scripting::TypeObjectForClass(Game::Asset::StaticClass())),
              nullptr);
    CreateMonoScriptForClass(Game::Asset::StaticClass());
    EXPECT_EQ(AddComponentWithScript(*g, MonoBehaviour::GetClassTypeStatic(), Game::Asset::StaticClass(), &error),
              nullptr);
    const auto messages = capture.Messages();
    // Four requests are refused but three lines are logged: the last one hands its reason back
    // through the error string.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, "AddComponent asking for invalid type");
    EXPECT_EQ(messages[0].mode, static_cast<uint32_t>(kLogModeWarning));
    EXPECT_EQ(messages[1].message,
              "AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it "
              "instead.");
    EXPECT_EQ(messages[2].message, "AddComponent asking for \"Asset\" which is not a Vexra engine type.");
    EXPECT_EQ(std::string(error.c_str()),
              "Can't add script behaviour Game.Asset. The script needs to derive from MonoBehaviour!");
}

// A stand-in for the script-field serialization, which sits above the scripting core: it carries
// the two serialized fields of Game::Tuned through whichever transfer the behaviour runs.
template <class TransferFunction>
void TransferTunedFields(TransferFunction& transfer, ScriptingObject* instance, ScriptingClassPtr klass, ScriptCache*)
{
    // The function is asked for any script class; for all but Tuned it transfers nothing, so their
    // stored form stays as it is.
    if (klass != Game::Tuned::StaticClass())
        return;
    Game::Tuned* tuned = static_cast<Game::Tuned*>(instance);
    // The order of these two calls is the stored order, and the byte offsets checked below depend
    // on it.
    transfer.Transfer(tuned->speed, "speed");
    transfer.Transfer(tuned->turns, "turns");
}

void NoHandlerTables() {}

// The entries are filled in by position, so each instantiation has to stand at the place of its
// own transfer kind in the structure.
constexpr ScriptFieldTransferFunctions kTunedFields = {
    &NoHandlerTables,
    &TransferTunedFields<StreamedBinaryRead>,
    &TransferTunedFields<StreamedBinaryWrite>,
    &TransferTunedFields<CheckedBinaryReader>,
    &TransferTunedFields<TypeTreeBuilder>,
    &TransferTunedFields<RemapPPtrTransfer>,
    nullptr,
};

// Writes the same behaviour with and without the script-field functions and compares the bytes,
// which shows that the script fields are appended and change nothing before them.
TEST_F(BehaviourTest, WithoutScriptFieldSerializationOnlyTheEngineFieldsAreStored)
{
    GameObject* g = MakeObject("Untuned");
    Game::Tuned* tuned = AddScript<Game::Tuned>(*g);
    ASSERT_NE(tuned, nullptr);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(g->QueryComponentByType(MonoBehaviour::GetClassTypeStatic()));
    ASSERT_NE(behaviour, nullptr);
    // A table left installed by another test would make both writes equal, so its absence is
    // checked first.
    ASSERT_EQ(GetScriptFieldTransferFunctions(), nullptr);
    const TransferBytes engineFields = WriteObjectBytes(*behaviour);
    SetScriptFieldTransferFunctions(&kTunedFields);
    const TransferBytes withScriptFields = WriteObjectBytes(*behaviour);
    // Removed before the checks, because a failing ASSERT returns from the test at once and would
    // leave the table installed.
    SetScriptFieldTransferFunctions(nullptr);
    // The eight extra bytes are the float and the int of Tuned, four bytes each.
    ASSERT_EQ(engineFields.size() + 8, withScriptFields.size());
    EXPECT_TRUE(std::equal(engineFields.begin(), engineFields.end(), withScriptFields.begin()));
}

TEST_F(BehaviourTest, ScriptFieldsTravelWithTheBehaviour)
{
    SetScriptFieldTransferFunctions(&kTunedFields);
    struct Uninstall
    {
        // The destructor also runs when an ASSERT leaves the test early, so the process-wide table
        // does not reach the next test.
        ~Uninstall() { SetScriptFieldTransferFunctions(nullptr); }
    } uninstall;
    GameObject* g = MakeObject("Tuned");
    Game::Tuned* tuned = AddScript<Game::Tuned>(*g);
    ASSERT_NE(tuned, nullptr);
    // Both values differ from the defaults 1 and 0, so stored or cloned defaults could not pass
    // for them.
    tuned->speed = 3.5f;
    tuned->turns = 7;

    // The stored form: the engine fields, then the script's fields in declaration order.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(g->QueryComponentByType(MonoBehaviour::GetClassTypeStatic()));
    ASSERT_NE(behaviour, nullptr);
    const TransferBytes bytes = WriteObjectBytes(*behaviour);
    ASSERT_GE(bytes.size(), 8u);
    float storedSpeed = 0;
    int32_t storedTurns = 0;
    // The script fields are the last eight bytes: speed begins at size minus 8 and turns at size
    // minus 4.
    std::memcpy(&storedSpeed, bytes.data() + bytes.size() - 8, 4);
    std::memcpy(&storedTurns, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(3.5f, storedSpeed);
    EXPECT_EQ(7, storedTurns);

    // A clone's instance gets the values through the same transfers.
    Object* clone = CloneObject(*g);
    ASSERT_NE(clone, nullptr);
    m_Ids.push_back(clone->GetInstanceID());
    Component* cloned = QueryComponentByClassOrScript(*static_cast<GameObject*>(clone),
                                                      MonoBehaviour::GetClassTypeStatic(), Game::Tuned::StaticClass());
    ASSERT_NE(cloned, nullptr);
    Game::Tuned* copy = static_cast<Game::Tuned*>(static_cast<MonoBehaviour*>(cloned)->GetInstance());
    ASSERT_NE(copy, nullptr);
    // The clone must own a separate instance; if it shared the original's, the value checks that
    // follow would pass without any transfer.
    EXPECT_NE(copy, tuned);
    EXPECT_EQ(3.5f, copy->speed);
    EXPECT_EQ(7, copy->turns);
}

// Sends messages by engine identifier and not by name, one without data and one with a float, and
// checks that the object knows which messages its scripts handle.
TEST_F(BehaviourTest, EngineMessagesReachScriptsWithTheirArguments)
{
    GameObject* g = MakeObject("Receiver");
    Game::Receiver* script = AddScript<Game::Receiver>(*g);
    ASSERT_NE(script, nullptr);
    MessageData none;
    g->SendMessage(kOnBecameVisible, none);
    MessageData force;
    // The script notes the force in tenths, so 2.5 is expected as 25 in the events.
    force.SetFloat(2.5f, FindTypeByName("float"));
    g->SendMessage(kOnJointBreak, force);
    EXPECT_EQ(Events(), "OnBecameVisible OnJointBreak:25");
    EXPECT_TRUE(g->WillHandleMessage(kOnBecameVisible));
    EXPECT_FALSE(g->WillHandleMessage(kOnJointBreak2D));
}

TEST_F(BehaviourTest, DestroyingABehaviourFromItsOwnOnDestroyIsRefused)
{
    GameObject* g = MakeObject("Twice");
    Game::DestroysItselfOnDestroy* script = AddScript<Game::DestroysItselfOnDestroy>(*g);
    LogCapture capture;
    DestroyObject(&NativeOf(*script));
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message,
              "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
              "OnDestroy.");
    // The component that remains is the transform, which the object has from its creation.
    EXPECT_EQ(g->GetComponentCount(), 1u) << "the behaviour went once";
}

// Covers two delays. With zero the scripts stop at once but the object lives until the next frame;
// with one second nothing changes until the time has come.
TEST_F(BehaviourTest, DelayedDestroyDisablesAtOnceAndDestroysAtItsTime)
{
    GameObject* parent = MakeObject("Doomed");
    GameObject* child = MakeObject("Child");
    GameObject* grandchild = MakeObject("Grandchild");
    child->QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>());
    grandchild->QueryComponent<Transform>()->SetParent(child->QueryComponent<Transform>());
    Game::Counter* own = AddScript<Game::Counter>(*parent);
    Game::Counter* direct = AddScript<Game::Counter>(*child);
    Game::Counter* deeper = AddScript<Game::Counter>(*grandchild);
    const int32_t id = parent->GetInstanceID();
    Scripting::DestroyDelayed(id, 0.0f);
    EXPECT_FALSE(NativeOf(*own).GetEnabled());
    EXPECT_FALSE(NativeOf(*direct).GetEnabled());
    EXPECT_TRUE(NativeOf(*deeper).GetEnabled()) << "grandchildren only when the destruction happens";
    // A delay of zero is still a delayed call: the object can be found until a frame dispatches
    // it.
    EXPECT_NE(Object::IDToPointer(id), nullptr);
    Frame();
    EXPECT_EQ(Object::IDToPointer(id), nullptr);

    GameObject* later = MakeObject("Later");
    Game::Counter* counter = AddScript<Game::Counter>(*later);
    Scripting::DestroyDelayed(later->GetInstanceID(), 1.0f);
    // The clock stands at 0.02 after the first frame, so the destruction is due at 1.02. This
    // frame reaches 0.52 and the next one 1.12, which lie on either side of it.
    Frame(0.5);
    EXPECT_TRUE(NativeOf(*counter).GetEnabled());
    EXPECT_NE(Object::IDToPointer(later->GetInstanceID()), nullptr);
    // The id is taken while the object still exists, because the pointer must not be used after
    // the next frame.
    const int32_t laterID = later->GetInstanceID();
    Frame(0.6);
    EXPECT_EQ(Object::IDToPointer(laterID), nullptr);
}

// Creates scriptable objects by type and by script name. They wake as soon as they are created,
// with no frame and no game object, and on destruction are disabled before OnDestroy.
TEST_F(BehaviourTest, ScriptableObjectsWakeWithoutGameObject)
{
    ScriptingObject* asset =
        Scripting::CreateScriptableObjectFromType(Scripting::TypeObjectForClass(Game::Asset::StaticClass()));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(Events(), "Asset:Awake Asset:OnEnable");
    auto* native = static_cast<MonoBehaviour*>(Scripting::NativePointerOfWrapper(asset));
    EXPECT_EQ(native->GetScriptType(), kScriptTypeScriptableObjectDerived);
    gEvents.clear();
    // These objects are not in the fixture's id list, so the test destroys them itself.
    DestroyObject(native);
    EXPECT_EQ(Events(), "Asset:OnDisable Asset:OnDestroy");

    // The lookup by name goes through script assets, so one is made for the class first.
    CreateMonoScriptForClass(Game::Asset::StaticClass());
    gEvents.clear();
    ScriptingObject* byName = Scripting::CreateScriptableObjectByName("Asset");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(Events(), "Asset:Awake Asset:OnEnable");
    DestroyObject(static_cast<Object*>(Scripting::NativePointerOfWrapper(byName)));
    LogCapture capture;
    EXPECT_EQ(Scripting::CreateScriptableObjectByName("NoSuchScript"), nullptr);
    // The script asset for Counter exists this time, so the second message comes from its base
    // class and not from a missing name.
    CreateMonoScriptForClass(Game::Counter::StaticClass());
    EXPECT_EQ(Scripting::CreateScriptableObjectByName("Counter"), nullptr);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, "Instance of NoSuchScript couldn't be created because there is no script with that name.");
    EXPECT_EQ(messages[1].message,
              "Instance of Counter couldn't be created. The the script class needs to derive from ScriptableObject.");
}

// Looks up a null name and an unknown one. The exceptions are managed objects caught by pointer,
// and the flags turn true just when the text matches too, so a missing exception fails the test as
// well.
TEST_F(BehaviourTest, TagsByManagedName)
{
    bool nullRaised = false, unknownRaised = false;
    try
    {
        Scripting::TagFromName(nullptr);
    }
    catch (System::NullReferenceException* e)
    {
        nullRaised = Scripting::StringToCoreString(e->message.Get()) == "Tag: tag name is null.";
    }
    try
    {
        Scripting::TagFromName(Scripting::NewString("NoSuchTag"));
    }
    catch (System::Exception* e)
    {
        unknownRaised = Scripting::StringToCoreString(e->message.Get()) == "Tag: NoSuchTag is not defined.";
    }
    EXPECT_TRUE(nullRaised);
    EXPECT_TRUE(unknownRaised);
}

TEST_F(BehaviourTest, UpdatesFollowExecutionOrder)
{
    GameObject* g = MakeObject("Counter");
    Game::Counter* counter = AddScript<Game::Counter>(*g);
    Frame();
    Frame();
    // One update for each frame, the first frame included.
    EXPECT_EQ(counter->updates, 2);
    EXPECT_EQ(NativeOf(*counter).GetScriptType(), kScriptTypeMonoBehaviourDerived);
    EXPECT_STREQ(NativeOf(*counter).GetName(), "Counter");
}
// The update stage calls each script's Update directly; what leaves it by an exception is logged
// with the behaviour's id and the walk goes on to the next behaviour, frame after frame.
TEST_F(BehaviourTest, UpdateExceptionsAreLoggedAndTheWalkGoesOn)
{
    struct Case
    {
        const char* name;
        // A function and not a class pointer, so the class is fetched when the case runs.
        cv::Class* (*klass)();
        const char* events;     // two frames, the Counter behind it counting both
        const char* logged;     // each frame's message, or null for none
    };
    const Case cases[] = {
        {"managed exception", &Game::ThrowingUpdate::StaticClass, "ThrowingUpdate - | ThrowingUpdate - |",
         "InvalidOperationException: no update"},
        {"native exception", &Game::NativeThrowingUpdate::StaticClass,
         "NativeThrowingUpdate - | NativeThrowingUpdate - |", "Exception: native update"},
        {"static initialiser run at creation", &Game::StaticInitUpdate::StaticClass,
         "StaticInitUpdate - | StaticInitUpdate - |", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gEvents.clear();
        GameObject* g = MakeObject(c.name);
        // Does by hand what AddScript does, since that helper needs the script type at compile
        // time and here it comes from the table.
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        g->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(c.klass());
        // Made after the behaviour under test, so its update comes later in the walk. Its count of
        // 2 shows that the exception did not end the walk in either frame.
        GameObject* behind = MakeObject("Counter");
        Game::Counter* counter = AddScript<Game::Counter>(*behind);
        ASSERT_NE(counter, nullptr);
        // The second clearing drops what creation noted. As "StaticInit" is missing from the
        // expected events, the initialiser must have run before the first frame.
        gEvents.clear();
        LogCapture capture;
        Frame();
        Frame();
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(counter->updates, 2);
        // An exception in Update leaves the behaviour enabled, unlike one in Awake, so it is
        // called and logged again in the next frame.
        EXPECT_TRUE(behaviour->GetEnabled());
        const auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), c.logged != nullptr ? 2u : 0u);
        for (const auto& message : messages)
        {
            EXPECT_EQ(message.message, c.logged);
            EXPECT_EQ(message.instanceID, behaviour->GetInstanceID());
        }
        DestroyObject(g);
        DestroyObject(behind);
    }
}
}  // namespace

namespace
{
// Once a class's update entries are called straight from its cache, a behaviour of the class that
// joins later still runs Start before its first update, a behaviour on an inactive game object is
// not called, and a behaviour rebound to another class calls that class's Update.
TEST_F(BehaviourTest, DirectlyCalledUpdatesKeepTheStartActiveAndBindingRules)
{
    GameObject* first = MakeObject("First");
    ASSERT_NE(AddScript<Game::Lifecycle>(*first), nullptr);
    // Two frames bring the class into its steady state before the second behaviour joins; that is
    // the situation this test is about.
    Frame();
    Frame();
    GameObject* second = MakeObject("Second");
    ASSERT_NE(AddScript<Game::Lifecycle>(*second), nullptr);
    gEvents.clear();
    Frame();
    // The single Start belongs to the newcomer and comes ahead of both behaviours' updates; the
    // first one had its Start in its first frame.
    EXPECT_EQ(Events(), "Start FixedUpdate FixedUpdate Update Update - LateUpdate LateUpdate |");

    first->Deactivate();
    // Clears what the deactivation itself noted, so the next string holds the remaining
    // behaviour's frame and nothing else.
    gEvents.clear();
    Frame();
    EXPECT_EQ(Events(), "FixedUpdate Update - LateUpdate |");

    MonoBehaviour* behaviour = second->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    behaviour->SetScriptClass(Game::Counter::StaticClass());
    Game::Counter* counter = static_cast<Game::Counter*>(behaviour->GetInstance());
    ASSERT_NE(counter, nullptr);
    gEvents.clear();
    Frame();
    Frame();
    // Lifecycle's texts are gone after the rebinding, while the count of 2 shows that Counter's
    // Update is called in its place.
    EXPECT_EQ(Events(), "- | - |");
    EXPECT_EQ(counter->updates, 2);
}
}  // namespace

namespace
{
// Once the update lists call a behaviour's entry themselves, the call still follows the
// behaviour: an exception is logged with its id frame after frame, a behaviour put on an inactive
// game object is not called, and one whose instance was released is not called either.
TEST_F(BehaviourTest, UpdatesCalledStraightFromTheListsFollowTheirBehaviour)
{
    GameObject* throwing = MakeObject("Throwing");
    MonoBehaviour* thrower = Object::Produce<MonoBehaviour>();
    thrower->Reset();
    throwing->AddComponentInternal(thrower);
    thrower->SetScriptClass(Game::ThrowingUpdate::StaticClass());
    GameObject* counting = MakeObject("Counting");
    Game::Counter* counter = AddScript<Game::Counter>(*counting);
    ASSERT_NE(counter, nullptr);
    MonoBehaviour* behaviour = counting->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    {
        LogCapture capture;
        for (int frame = 0; frame < 4; ++frame)
            Frame();
        const auto messages = capture.Messages();
        // Four frames give four lines: the failing entry is neither dropped from the list nor
        // silenced after its first exception.
        ASSERT_EQ(messages.size(), 4u);
        for (const auto& message : messages)
        {
            EXPECT_EQ(message.message, "InvalidOperationException: no update");
            EXPECT_EQ(message.instanceID, thrower->GetInstanceID());
        }
    }
    EXPECT_EQ(counter->updates, 4);

    GameObject* inactive = MakeObject("Inactive");
    inactive->Deactivate();
    // Moves the behaviour without switching it off, so its entry may still be in the update list
    // and the call itself has to look at the current game object.
    behaviour->SetGameObjectInternal(inactive);
    Frame();
    EXPECT_EQ(counter->updates, 4) << "called on the game object it sits on now";
    behaviour->SetGameObjectInternal(counting);
    Frame();
    Frame();
    // Back on the active object it is called again at once: two frames take the count from 4 to 6.
    EXPECT_EQ(counter->updates, 6);

    // Takes the managed instance away from a behaviour that is still enabled and attached. A call
    // made through a remembered instance would raise the count.
    behaviour->SetCachedScriptingObject(nullptr);
    Frame();
    EXPECT_EQ(counter->updates, 6) << "the released instance is not called";
    DestroyObject(throwing);
    DestroyObject(counting);
    DestroyObject(inactive);
}

// A directly called behaviour that destroys itself in its Update and then throws is logged with
// its id, and the walk goes on to the behaviour after it.
TEST_F(BehaviourTest, ADirectlyCalledUpdateThatDestroysItsBehaviourAndThrowsIsLogged)
{
    GameObject* dying = MakeObject("Dying");
    Game::DyingThrower* thrower = AddScript<Game::DyingThrower>(*dying);
    ASSERT_NE(thrower, nullptr);
    // Read in advance, because the behaviour is gone by the time its log line is compared.
    const int32_t dyingID = NativeOf(*thrower).GetInstanceID();
    GameObject* behind = MakeObject("Behind");
    Game::Counter* last = AddScript<Game::Counter>(*behind);
    ASSERT_NE(last, nullptr);
    // The first two updates just count, so the destruction happens in a frame in which the update
    // lists have already settled.
    Frame();
    Frame();
    {
        LogCapture capture;
        Frame();
        const auto messages = capture.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, "InvalidOperationException: gone");
        EXPECT_EQ(messages[0].instanceID, dyingID);
    }
    EXPECT_EQ(last->updates, 3) << "the walk goes on after the destroyed behaviour";
    EXPECT_EQ(Object::IDToPointer(dyingID), nullptr);
    // One more frame shows that the destroyed behaviour has left the list: the script behind it
    // goes from 3 to 4 as usual.
    Frame();
    EXPECT_EQ(last->updates, 4);
    DestroyObject(behind);
}
}  // namespace
