// Coroutines of the engine assembly's behaviours: waiting for an asynchronous operation that the
// preload manager completes, the coroutine handle's release, the managed helpers the native side
// calls by name, and the scripts' log calls.
#include <algorithm>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/PreloadManager.h"

namespace
{
// Runs script coroutines against the native coroutine, preload and delayed-call code, and judges
// them by the order of the entries in this shared list. The fixture attaches a script to a
// behaviour; a test hands the script an operation, starts a coroutine and steps frames by hand. A
// frame writes a mark before, between and after its preload step and its delayed calls, so an
// entry's place shows which of the two resumed the coroutine. Live coroutine records are counted
// at set-up and again at tear-down, so a leaked one fails the test. Further tests call the
// bindings and managed helpers directly.
std::vector<std::string> gEvents;
}  // namespace

namespace Waits
{
CV_NAMESPACE("Waits");

class Waiter final : public VexraEngine::MonoBehaviour
{
public:
    // The coroutines read these two at their yields, so a test sets them before it starts one.
    VexraEngine::AsyncOperation* operation = nullptr;
    VexraEngine::AsyncOperation* second = nullptr;
    int32_t calls = 0;

    // The number tells two coroutines of the same script apart: Wait(1) writes "wait1:0" before
    // its yield and "wait1:1" once resumed.
    cv::Coroutine Wait(int32_t which)
    {
        gEvents.push_back("wait" + std::to_string(which) + ":0");
        co_yield operation;
        gEvents.push_back("wait" + std::to_string(which) + ":1");
    }
    // Writes nothing before its first yield, so the first entry of a run is a frame mark and not
    // the coroutine's start.
    cv::Coroutine OneAfterTheOther()
    {
        co_yield operation;
        gEvents.push_back("first");
        co_yield second;
        gEvents.push_back("second");
    }
    // Yielding null waits for the next frame, and the coroutine ends there: the shortest one that
    // is still running after its start.
    cv::Coroutine Once()
    {
        co_yield nullptr;
    }
    void Call() { ++calls; }
    int32_t Answer(int32_t value) { return value + 1; }
    // Call and Answer are listed because tests reach them by name, through Invoke and
    // InvokeMember. The coroutines are called directly and are left out.
    CV_CLASS(Waiter, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(operation, second, calls), CV_METHODS(Call, Answer));
};

class Late : public VexraEngine::MonoBehaviour
{
public:
    CV_CLASS(Late, VexraEngine::MonoBehaviour,
             cvb.ClassAttribute(VexraEngine::DefaultExecutionOrder::StaticClass(), nullptr, 100));
};
// Carries no execution order of its own, so a lookup has to climb to Late to find the 100.
class LaterStill final : public Late
{
public:
    CV_CLASS(LaterStill, Late);
};
}  // namespace Waits

// Stands outside the unnamed namespace so that another source file can call it with the image to
// fill. It passes the image on to the yield tests' registration, so one call covers both sets of
// scripts.
void RegisterCoroutineTestScripts(cv::Image* image)
{
    cv::RegisterClass<Waits::Waiter>(image);
    cv::RegisterClass<Waits::Late>(image);
    cv::RegisterClass<Waits::LaterStill>(image);
    RegisterYieldTestScripts(image);
}

namespace
{
// An operation of the preload manager with nothing to read: done once the main thread has
// integrated it after the loading thread took it.
class EmptyOperation final : public PreloadManagerOperation
{
public:
    void Perform() override {}
};

// An operation outside the preload manager, done when the test says so.
class HeldOperation final : public AsyncOperation
{
public:
    // Setting this does not tell a waiting coroutine anything; the test has to call
    // InvokeCompletionCallback as well.
    bool done = false;
    bool IsDone() const override { return done; }
    float GetProgress() const override { return done ? 1.0f : 0.0f; }
};

// The time the delayed calls see. Frame raises frameCount and leaves the other values at zero, so
// a call delayed by seconds does not come due by stepping frames.
DelayedCallClock gClock{0.0, 0.0, 0.0, 0};
DelayedCallClock ReadClock()
{
    return gClock;
}

class CoroutineBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The manager is made when the slot is empty and is not removed at tear-down, so a later
        // test may find it there. That is why TearDown clears its calls.
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        gClock = DelayedCallClock{0.0, 0.0, 0.0, 0};
        SetDelayedCallClockSource(&ReadClock);
        gEvents.clear();
        // A baseline instead of an assumed zero: records that were alive before this test do not
        // count against it.
        m_LiveRecords = Coroutine::GetLiveCount();
        GameObject* host = MakeGameObject("Host");
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        host->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Waits::Waiter::StaticClass());
        m_Native = behaviour;
        // The instance exists as a Waiter once the script class is set, so it is fetched last.
        m_Script = static_cast<Waits::Waiter*>(behaviour->GetInstance());
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        // A pending resumption keeps its coroutine's record alive. The calls are therefore dropped
        // before the records are counted at the end.
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        ReleasePreloadManager();
        EXPECT_EQ(Coroutine::GetLiveCount(), m_LiveRecords) << "every coroutine record was freed";
    }

    // A queued operation and its managed handle, which holds one reference of it.
    VexraEngine::AsyncOperation* QueueOperation()
    {
        EmptyOperation* operation = VEXRA_NEW(EmptyOperation, MemLabel::Manager)();
        GetPreloadManager().AddToQueue(operation);
        auto* handle = static_cast<VexraEngine::AsyncOperation*>(
            Scripting::NewObjectNoException(GetCoreScriptingClasses().asyncOperation));
        // m_Ptr is untyped and Native casts it back to AsyncOperation, so the pointer is converted
        // to that base before it is stored. Storing the derived pointer as it is could give a
        // wrong address when read back.
        handle->m_Ptr = static_cast<AsyncOperation*>(operation);
        return handle;
    }
    // Started natively: no managed handle keeps the record after the coroutine ends.
    void Start(cv::Coroutine routine) { m_Native->StartCoroutine(cv::ObjectOf(routine.AsEnumerator()), nullptr, nullptr); }
    static AsyncOperation& Native(VexraEngine::AsyncOperation* handle)
    {
        return *static_cast<AsyncOperation*>(handle->m_Ptr);
    }
    // One frame: the preload step (slot 19), then the resumptions after the script updates.
    static void Frame()
    {
        // The frame number goes up first, so that what was put off until the next frame is due in
        // this one. An entry between "[" and "-" came from the preload step, one between "-" and
        // "]" from the delayed calls.
        gClock.frameCount += 1;
        gEvents.push_back("[");
        GetPreloadManager().UpdatePreloading();
        gEvents.push_back("-");
        GetDelayedCallManager()->Update(kRunDynamicFrameRate);
        gEvents.push_back("]");
    }
    // Frames until the operation is done (the loading thread takes it in its own time).
    static void FramesUntilDone(AsyncOperation& operation)
    {
        // The number of frames needed depends on the loading thread, so the loop sleeps briefly
        // between them. The limit of 5000 turns an operation that does not complete into a failed
        // assertion instead of a hang.
        for (int i = 0; i < 5000 && !operation.IsDone(); ++i)
        {
            Frame();
            if (!operation.IsDone())
                Thread::Sleep(0.001);
        }
        ASSERT_TRUE(operation.IsDone());
    }
    static std::string Compact()
    {
        // Frames in which nothing happened ("[ - ]") are dropped.
        std::string text;
        for (size_t i = 0; i < gEvents.size(); ++i)
        {
            // Idle frames vary in number from run to run, and dropping them lets a test compare
            // the exact text. For "wait0:0 [ - ] [ wait0:1 - ]" the first frame is skipped as
            // three entries, two here and one by the loop, leaving "wait0:0 [ wait0:1 - ]". The
            // size check keeps the look ahead inside the list.
            if (gEvents[i] == "[" && i + 2 < gEvents.size() && gEvents[i + 1] == "-" && gEvents[i + 2] == "]")
            {
                i += 2;
                continue;
            }
            text += (text.empty() ? "" : " ") + gEvents[i];
        }
        return text;
    }

    MonoBehaviour* m_Native = nullptr;
    Waits::Waiter* m_Script = nullptr;
    size_t m_LiveRecords = 0;
};

TEST_F(CoroutineBindingsTest, ACoroutineYieldingAnOperationResumesWhenThePreloadManagerCompletesIt)
{
    m_Script->operation = QueueOperation();
    AsyncOperation& operation = Native(m_Script->operation);
    Start(m_Script->Wait(0));
    // The first step runs inside Start and reaches the yield, which hangs the coroutine on the
    // operation's completion callback before a frame has passed.
    EXPECT_TRUE(operation.HasCompletionCallback());
    FramesUntilDone(operation);
    // The step runs inside the preload step of the frame that completes the operation.
    EXPECT_EQ(Compact(), "wait0:0 [ wait0:1 - ]");
    EXPECT_FALSE(operation.HasCompletionCallback());
    EXPECT_EQ(m_Native->GetCoroutineCount(), 0u);
}

TEST_F(CoroutineBindingsTest, ASecondCoroutineYieldingTheSameOperationIsRefusedAndResumesNextFrame)
{
    m_Script->operation = QueueOperation();
    AsyncOperation& operation = Native(m_Script->operation);
    Start(m_Script->Wait(0));
    // Captures from here on, so that the single message counted below belongs to the second start.
    LogCapture capture;
    Start(m_Script->Wait(1));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "This asynchronous operation is already being yielded from another coroutine. An asynchronous operation "
              "can only be yielded once.");
    EXPECT_EQ(capture.Messages()[0].mode, static_cast<uint32_t>(kLogModeError));
    EXPECT_EQ(capture.Messages()[0].instanceID, m_Native->GetInstanceID());
    // The loading thread may or may not have finished by now, so "wait0:1" can already be in the
    // list after this frame. The checks below look for single entries instead of comparing the
    // whole text.
    Frame();
    ASSERT_GE(gEvents.size(), 2u);
    EXPECT_EQ(gEvents[0], "wait0:0");
    EXPECT_EQ(gEvents[1], "wait1:0");
    const auto resumed = std::find(gEvents.begin(), gEvents.end(), "wait1:1");
    // Has to be checked beside the next line: a missing entry gives end(), which would also
    // compare greater than the position of "-".
    EXPECT_NE(resumed, gEvents.end());
    EXPECT_GT(resumed, std::find(gEvents.begin(), gEvents.end(), "-")) << "resumed in the next frame, after the updates";
    FramesUntilDone(operation);
    // Exactly one each: the operation's completion resumes the coroutine that holds its callback
    // and does not run the refused one a second time.
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "wait0:1"), 1);
    EXPECT_EQ(std::count(gEvents.begin(), gEvents.end(), "wait1:1"), 1);

    // An operation that is done already: the next frame, after the script updates.
    gEvents.clear();
    // A finished operation has no completion left to wait for, so this resumes like a null yield,
    // between "-" and "]".
    Start(m_Script->Wait(2));
    EXPECT_EQ(Compact(), "wait2:0");
    Frame();
    EXPECT_EQ(Compact(), "wait2:0 [ - wait2:1 ]");
}

TEST_F(CoroutineBindingsTest, StoppingOrDestroyingAWaitingBehaviourLetsTheOperationGo)
{
    // Destroying comes second because it takes away the behaviour that the stopping round still
    // needs.
    for (bool destroy : {false, true})
    {
        gEvents.clear();
        m_Script->operation = QueueOperation();
        AsyncOperation& operation = Native(m_Script->operation);
        operation.Retain();   // the test looks at it after the handle is gone
        Start(m_Script->Wait(0));
        ASSERT_TRUE(operation.HasCompletionCallback());
        if (destroy)
            DestroyObject(m_Native);
        else
            m_Script->StopAllCoroutines();
        EXPECT_FALSE(operation.HasCompletionCallback()) << destroy;
        EXPECT_EQ(Coroutine::GetLiveCount(), m_LiveRecords) << "the record went with its last holder";
        // The queue still completes the operation although nobody waits for it, and "wait0:1" must
        // not appear.
        FramesUntilDone(operation);
        EXPECT_EQ(Compact().find("wait0:1"), std::string::npos);
        operation.Release();
    }
}

TEST_F(CoroutineBindingsTest, ACoroutineResumedByOneOperationCanWaitForTheNextAndBeStoppedThere)
{
    m_Script->operation = QueueOperation();
    // Not queued, so the frames below leave it pending and the coroutine stays at its second yield
    // until the test acts.
    HeldOperation* held = VEXRA_NEW(HeldOperation, MemLabel::Manager)();
    m_Script->second = static_cast<VexraEngine::AsyncOperation*>(
        Scripting::NewObjectNoException(GetCoreScriptingClasses().asyncOperation));
    m_Script->second->m_Ptr = static_cast<AsyncOperation*>(held);
    held->Retain();   // the test's own reference
    Start(m_Script->OneAfterTheOther());
    FramesUntilDone(Native(m_Script->operation));
    // "first" falls in the preload step, so the second yield was made from within the first
    // operation's completion. The callback on the held operation shows that waiting again from
    // there works.
    EXPECT_EQ(Compact(), "[ first - ]");
    ASSERT_TRUE(held->HasCompletionCallback()) << "waiting for the second operation";
    LogCapture capture;
    m_Script->StopAllCoroutines();
    EXPECT_FALSE(held->HasCompletionCallback());
    EXPECT_EQ(Coroutine::GetLiveCount(), m_LiveRecords);
    // Completes the operation by hand after the stop. A callback left behind would write "second"
    // here or log an error.
    held->done = true;
    held->InvokeCompletionCallback();
    Frame();
    EXPECT_EQ(capture.Count(), 0u) << "nothing resumes a stopped coroutine";
    EXPECT_EQ(Compact().find("second"), std::string::npos);
    held->Release();
}

TEST_F(CoroutineBindingsTest, TheHandleOfAFinishedCoroutineKeepsItsRecordUntilReleased)
{
    // Counted before the start, so the handle's record shows up as exactly one more.
    const size_t before = Coroutine::GetLiveCount();
    VexraEngine::Coroutine* handle = m_Script->StartCoroutine(m_Script->Once());
    ASSERT_NE(handle, nullptr);
    // Once resumes and ends in this frame. The behaviour lets go of the coroutine, and the handle
    // is then the record's last holder.
    Frame();
    EXPECT_EQ(m_Native->GetCoroutineCount(), 0u) << "finished";
    EXPECT_EQ(Coroutine::GetLiveCount(), before + 1) << "kept for its handle";
    ICall_Coroutine_ReleaseCoroutine(static_cast<ScriptingObject*>(handle));
    EXPECT_EQ(Coroutine::GetLiveCount(), before);
    handle->m_Ptr = nullptr;   // released: its finalizer finds nothing
    // A null handle, or one without a record, does nothing.
    ICall_Coroutine_ReleaseCoroutine(static_cast<ScriptingObject*>(nullptr));
    ICall_Coroutine_ReleaseCoroutine(static_cast<ScriptingObject*>(handle));
    EXPECT_EQ(Coroutine::GetLiveCount(), before);
}

// The release is asked for by the finalizer and may have been asked for before: whichever comes
// first lets the record go, the other finds nothing (a finished coroutine's record and one still
// running, which goes when it ends).
TEST_F(CoroutineBindingsTest, AHandleLetsItsRecordGoOnceHoweverOftenItIsReleased)
{
    const size_t before = Coroutine::GetLiveCount();
    // Finished: the handle is the last holder, so the first release brings the count back to its
    // start. Running: the pending resumption is a second holder, so the count stays one higher
    // until the frame in which the coroutine ends.
    for (const bool finished : {true, false})
    {
        SCOPED_TRACE(finished ? "finished" : "running");
        VexraEngine::Coroutine* handle = m_Script->StartCoroutine(m_Script->Once());
        ASSERT_NE(handle, nullptr);
        if (finished)
            Frame();
        ICall_Coroutine_ReleaseCoroutine(static_cast<ScriptingObject*>(handle));
        EXPECT_EQ(handle->m_Ptr, nullptr) << "the handle holds no record any more";
        ICall_Coroutine_ReleaseCoroutine(static_cast<ScriptingObject*>(handle));
        // Called by hand as a third request, after the two releases; it must not take away the
        // reference that the pending resumption still holds.
        handle->Finalize();
        if (!finished)
        {
            EXPECT_EQ(Coroutine::GetLiveCount(), before + 1) << "running: kept by its resumption";
            // A released handle names no coroutine: stopping through it is refused.
            EXPECT_MANAGED_THROW(m_Script->StopCoroutine(handle), System::NullReferenceException, "(null)");
            Frame();
        }
        EXPECT_EQ(Coroutine::GetLiveCount(), before);
    }
}

TEST_F(CoroutineBindingsTest, TheBehaviourBindingsCheckTheirArguments)
{
    // Turns a raised exception into "Class: message" and a quiet return into "none", so that one
    // comparison checks both the type and the text.
    auto raised = [](auto&& call) -> std::string {
        try
        {
            call();
        }
        catch (System::Exception* e)
        {
            return std::string(e->GetClass()->name) + ": " + Scripting::StringToCoreString(e->message.Get()).c_str();
        }
        return "none";
    };
    System::Object* self = m_Script;
    EXPECT_EQ(raised([&] { ICall_MonoBehaviour_StartCoroutine_Auto_Internal(self, nullptr); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(raised([&] { ICall_MonoBehaviour_StartCoroutine(self, nullptr, nullptr); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(raised([&] { ICall_MonoBehaviour_StopCoroutine_Auto(self, nullptr); }), "NullReferenceException: (null)");
    // Made without a behaviour, so the script has no native object behind it. The enumerator
    // passed next is valid, which leaves the owner as the one thing to refuse.
    System::Object* unbound = cv::New<Waits::Waiter>();
    EXPECT_EQ(raised([&] {
                  ICall_MonoBehaviour_StartCoroutine_Auto_Internal(unbound,
                                                                   cv::ObjectOf(m_Script->Once().AsEnumerator()));
              }),
              "ArgumentException: Coroutines can only be started from a MonoBehaviour");
    // The message is empty here, while a null argument above gives "(null)", so the two causes can
    // be told apart.
    EXPECT_EQ(raised([&] { ICall_MonoBehaviour_StopAllCoroutines(unbound); }), "NullReferenceException: ");
    EXPECT_TRUE(ICall_MonoBehaviour_get_useGUILayout(self));
    ICall_MonoBehaviour_set_useGUILayout(self, false);
    EXPECT_FALSE(ICall_MonoBehaviour_get_useGUILayout(self));
    // Due in one second, but the clock stands still and no frame is run, so the call remains
    // pending until it is cancelled.
    m_Script->Invoke(CV_LIT(u"Call"), 1.0f);
    EXPECT_TRUE(ICall_MonoBehaviour_Internal_IsInvokingAll(self));
    ICall_MonoBehaviour_Internal_CancelInvokeAll(self);
    EXPECT_FALSE(ICall_MonoBehaviour_Internal_IsInvokingAll(self));
}

TEST_F(CoroutineBindingsTest, TheManagedHelpersTheNativeSideCallsByName)
{
    // InvokeMoveNext needs an address for its answer.
    EXPECT_MANAGED_THROW(VexraEngine::SetupCoroutine::InvokeMoveNext(cv::ObjectOf(m_Script->Once().AsEnumerator()), 0),
                         System::ArgumentException, "Return value address cannot be 0.");
    // InvokeMember passes no argument for a null value and converts a boxed one.
    VexraEngine::SetupCoroutine::InvokeMember(m_Script, cv::Str("Call"), nullptr);
    EXPECT_EQ(m_Script->calls, 1);
    int32_t six = 6;
    System::Object* answer = VexraEngine::SetupCoroutine::InvokeMember(m_Script, cv::Str("Answer"),
                                                                       cv::BoxRaw(cv::corlib::Int32(), &six));
    // Answer adds one, so 7 shows that the boxed 6 arrived as an int and that the result came back
    // boxed.
    EXPECT_EQ(cv::UnboxAs<int32_t>(answer), 7);
    EXPECT_MANAGED_THROW(VexraEngine::SetupCoroutine::InvokeMember(m_Script, cv::Str("Nothing"), nullptr),
                         System::MissingMethodException, "Method not found.");

    // Execution orders come from the nearest DefaultExecutionOrder attribute.
    EXPECT_EQ(VexraEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor(
                  cv::TypeObjectForClass(Waits::LaterStill::StaticClass())),
              100);
    EXPECT_EQ(VexraEngine::AttributeHelperEngine::GetDefaultExecutionOrderFor(
                  cv::TypeObjectForClass(Waits::Waiter::StaticClass())),
              0);

    // Exception texts: the innermost exception's message, the chain's traces outermost last.
    System::Exception* inner = cv::NewException(System::InvalidOperationException::StaticClass(), "inner");
    // The outer message is left empty and the inner one is not, so the text below can only have
    // come from the inner exception.
    System::Exception* outer = cv::NewException(System::ArgumentException::StaticClass(), "");
    outer->innerException = inner;
    cv::Str message, trace;
    VexraEngine::StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, trace);
    EXPECT_EQ(Scripting::StringToCoreString(message.Get()), core::string("InvalidOperationException: inner"));
    // Exceptions made without a raise have no trace of their own; the text ends with where it was
    // made (this test's frame, with its file).
    const core::string text = Scripting::StringToCoreString(trace.Get());
    // The inner exception has no trace, so the text opens with the line break before the outer
    // one's heading: 1 character, 28 for "Rethrow as ArgumentException" and 2 more line breaks
    // make 31.
    EXPECT_EQ(text.substr(0, 31), core::string("\nRethrow as ArgumentException\n\n"));
    // Stops after the colon, before the line number, so that edits to this file do not break the
    // check.
    EXPECT_NE(text.find("_Test:TestBody() (at Bindings/Tests/CoroutineBindingsTests.cpp:"), core::string::npos) << text.c_str();
}

TEST_F(CoroutineBindingsTest, LogCallsReportWithTheModeOfTheirKindAndALiveContextsId)
{
    struct Case
    {
        int32_t logType;
        uint32_t mode;
    };
    // Every mode holds 0x4000 plus a bit for the kind: 0x4100 is 0x4000 + 0x100, and 0x24000 is
    // 0x4000 + 0x20000. The numbers 7 and -1 get the mode of 1.
    const Case cases[] = {{0, 0x4100}, {1, 0x204000}, {2, 0x4200}, {3, 0x4400}, {4, 0x24000}, {7, 0x204000}, {-1, 0x204000}};
    ScriptingObject* context = Wrap(&m_Native->GetGameObject());
    for (const Case& c : cases)
    {
        LogCapture capture;
        ICall_DebugLogHandler_Internal_Log(c.logType, cv::Str("text").Get(), context);
        const auto logged = capture.Messages();
        ASSERT_EQ(logged.size(), 1u);
        const CapturedMessage& m = logged[0];
        EXPECT_EQ(m.message, "text");
        EXPECT_EQ(m.mode, c.mode) << c.logType;
        // File and line are fixed values that name the binding, whatever script made the call.
        EXPECT_EQ(m.file, "artifacts/generated/common/runtime/DebugBindings.gen");
        EXPECT_EQ(m.line, 51);
        EXPECT_EQ(m.instanceID, m_Native->GetGameObject().GetInstanceID());
    }
    LogCapture capture;
    VexraEngine::Debug::Log(static_cast<System::Object*>(nullptr));
    VexraEngine::Debug::LogWarning(cv::Str("careful"), m_Script);
    VexraEngine::Debug::LogError(cv::Str("broken"));
    ICall_DebugLogHandler_Internal_Log(3, static_cast<ScriptingStringPtr>(nullptr), static_cast<ScriptingObject*>(nullptr));
    VexraEngine::Debug::Log(context);
    // Has to come after the calls that pass m_Script or a live context, as it destroys the object
    // behind both. The managed wrapper can still be passed on, and its message is logged with id
    // 0.
    DestroyObject(&m_Native->GetGameObject());
    ICall_DebugLogHandler_Internal_Log(3, cv::Str("gone").Get(), context);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[0].message, "Null");
    EXPECT_EQ(messages[0].mode, 0x4400u);
    EXPECT_EQ(messages[1].message, "careful");
    EXPECT_EQ(messages[1].mode, 0x4200u);
    EXPECT_NE(messages[1].instanceID, 0);
    EXPECT_EQ(messages[2].mode, 0x4100u);
    EXPECT_EQ(messages[2].instanceID, 0);
    // A null string is logged as an empty message, whereas a null object given to Debug::Log
    // becomes "Null" in the first message.
    EXPECT_EQ(messages[3].message, "");
    EXPECT_EQ(messages[4].message, "Host (VexraEngine.GameObject)") << "an engine object by its own text";
    EXPECT_EQ(messages[5].instanceID, 0) << "a destroyed context reports no id";
}
}  // namespace
