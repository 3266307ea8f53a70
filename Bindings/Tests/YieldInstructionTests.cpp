// Coroutines started through the behaviour's managed interface, under a manual clock: when each
// yield instruction resumes (the frame and the stage of the frame), the scripted yield
// instructions with the unscaled clock, the starts that give no handle, one waiter per coroutine,
// and a coroutine that holds a wrapper whose object is destroyed while it waits (with collections
// forced all along).
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Core/Utilities/Sanitizers.h"
#include "ScriptingAPI/EngineInternalCalls.h"

namespace
{
// What the scripts did, each note with the frame and stage it came in ("2.update").
std::vector<std::string> gNotes;
std::string gStage = "0.start";
int32_t gFrame = 0;

void Note(const char* what)
{
    gNotes.push_back(std::string(what) + "@" + gStage);
}
}  // namespace

namespace Yields
{
CV_NAMESPACE("Yields");

// Waits while the frame number is below the one given.
class UntilFrame final : public VexraEngine::ScriptedYieldInstruction
{
public:
    int32_t frame = 0;
    bool get_stillWaiting() override { return gFrame < frame; }
    CV_CLASS(UntilFrame, VexraEngine::ScriptedYieldInstruction, CV_NONSERIALIZED(frame));
};

class Timed final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Coroutine* handle = nullptr;
    VexraEngine::GameObject* other = nullptr;
    bool heldWasNull = false;
    bool heldWasReference = false;
    bool heldRaised = false;

    // One yield of the value, noted before and after.
    cv::Coroutine YieldOnce(System::Object* value)
    {
        Note("begin");
        co_yield value;
        Note("resumed");
    }
    cv::Coroutine EndsAtOnce()
    {
        Note("ended");
        co_return;
    }
    cv::Coroutine AwaitHandle()
    {
        co_yield handle;
        Note("after handle");
    }
    cv::Coroutine Twice()
    {
        co_yield nullptr;
        co_yield nullptr;
        Note("twice done");
    }
    // Holds the other game object's wrapper across frames while the collector runs.
    cv::Coroutine HoldOther()
    {
        cv::Ref<VexraEngine::GameObject> held = other;
        other = nullptr;
        for (int32_t i = 0; i < 3; ++i)
        {
            // Garbage, so that the stress mode collects while the frame holds the wrapper.
            for (int32_t j = 0; j < 20; ++j)
                cv::Array<int32_t>::New(8);
            co_yield nullptr;
        }
        heldWasNull = held == nullptr;
        heldWasReference = !held.IsNullReference();
        try
        {
            held->get_transform();
        }
        catch (System::NullReferenceException*)
        {
            heldRaised = true;
        }
        Note("held checked");
    }
    // Called and started by name.
    void Ping() { Note("ping"); }
    cv::Coroutine Looping()
    {
        for (;;)
        {
            Note("loop");
            co_yield nullptr;
        }
    }
    cv::Coroutine WithValue(int32_t value)
    {
        Note(("value " + std::to_string(value)).c_str());
        co_yield nullptr;
        Note("value done");
    }
    CV_CLASS(Timed, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(handle, other, heldWasNull, heldWasReference, heldRaised),
             CV_METHODS(Ping, Looping, WithValue));
};
}  // namespace Yields

void RegisterYieldTestScripts(cv::Image* image)
{
    cv::RegisterClass<Yields::UntilFrame>(image);
    cv::RegisterClass<Yields::Timed>(image);
}

namespace
{
using VexraEngine::WaitForEndOfFrame;
using VexraEngine::WaitForFixedUpdate;
using VexraEngine::WaitForRealSeconds;
using VexraEngine::WaitForSeconds;

// The delayed calls read the time manager's clocks, as the player loop's clock does.
DelayedCallClock TimeManagerClock()
{
    const TimeManager& time = GetTimeManager();
    return DelayedCallClock{time.GetFixedTime(), time.GetDynamicTime(), time.GetCurTime(), gFrame};
}

class YieldInstructionTest : public BindingsTest
{
protected:
    static inline double& s_Now = TestTimeAndInputManagers::now;

    void SetUp() override
    {
        BindingsTest::SetUp();
        if (GetDelayedCallManager() == nullptr)
            SetGameManager(kDelayedCallManager, Object::Produce<DelayedCallManager>());
        m_Managers.Make(10.0);
        m_Managers.time->ResetTime(true);
        SetDelayedCallClockSource(&TimeManagerClock);
        gNotes.clear();
        gFrame = 0;
        gStage = "0.start";
        m_LiveRecords = ::Coroutine::GetLiveCount();
        m_Host = MakeGameObject("Host");
        m_Script = AddScript<Yields::Timed>(*m_Host);
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        GetDelayedCallManager()->ClearAll();
        SetDelayedCallClockSource(nullptr);
        m_Managers.Destroy();
        EXPECT_EQ(::Coroutine::GetLiveCount(), m_LiveRecords) << "every coroutine record was freed";
    }

    // One frame of the player loop's clock and coroutine stages, seconds of real time after the
    // last one.
    void Frame(double seconds)
    {
        ++gFrame;
        s_Now += seconds;
        TimeManager& time = *m_Managers.time;
        time.Update();
        DelayedCallManager& calls = *GetDelayedCallManager();
        gStage = std::to_string(gFrame) + ".fixed";
        while (time.StepFixedTime())
            calls.Update(kRunFixedFrameRate);
        gStage = std::to_string(gFrame) + ".update";
        calls.Update(kRunDynamicFrameRate);
        gStage = std::to_string(gFrame) + ".end";
        calls.Update(kEndOfFrame);
        gStage = std::to_string(gFrame) + ".after";
    }
    static std::string Notes()
    {
        std::string text;
        for (const std::string& note : gNotes)
            text += (text.empty() ? "" : " ") + note;
        return text;
    }

    TestTimeAndInputManagers m_Managers;
    GameObject* m_Host = nullptr;
    Yields::Timed* m_Script = nullptr;
    size_t m_LiveRecords = 0;
};

TEST_F(YieldInstructionTest, EachYieldResumesInItsFrameAndStage)
{
    // Frames of a quarter of a real second. The first frame after the reset moves game time by
    // the start step (0.02 s times the scale), each later one by a quarter second times the scale.
    struct Case
    {
        const char* name;
        float timeScale;
        System::Object* (*make)();
        const char* notes;
    };
    const Case cases[] = {
        {"null", 1.0f, [] { return static_cast<System::Object*>(nullptr); }, "begin@0.start resumed@1.update"},
        {"end of frame", 1.0f, [] { return static_cast<System::Object*>(cv::New<WaitForEndOfFrame>()); },
         "begin@0.start resumed@1.end"},
        {"fixed update", 1.0f, [] { return static_cast<System::Object*>(cv::New<WaitForFixedUpdate>()); },
         "begin@0.start resumed@1.fixed"},
        {"an object that is no instruction", 1.0f, [] { return static_cast<System::Object*>(cv::Str("text").Get()); },
         "begin@0.start resumed@1.update"},
        {"seconds", 1.0f, [] { return static_cast<System::Object*>(cv::New<WaitForSeconds>(0.5f)); },
         "begin@0.start resumed@4.update"},
        {"seconds at half speed", 0.5f, [] { return static_cast<System::Object*>(cv::New<WaitForSeconds>(0.5f)); },
         "begin@0.start resumed@6.update"},
        {"real seconds", 1.0f, [] { return static_cast<System::Object*>(cv::New<WaitForRealSeconds>(0.5f)); },
         "begin@0.start resumed@2.update"},
        {"real seconds at half speed", 0.5f,
         [] { return static_cast<System::Object*>(cv::New<WaitForRealSeconds>(0.5f)); },
         "begin@0.start resumed@2.update"},
        {"real seconds, stopped time", 0.0f,
         [] { return static_cast<System::Object*>(cv::New<WaitForRealSeconds>(0.5f)); },
         "begin@0.start resumed@2.update"},
        // Done at its first check: it ends in its first step, so the waiter resumes next frame.
        {"no real seconds", 1.0f, [] { return static_cast<System::Object*>(cv::New<WaitForRealSeconds>(0.0f)); },
         "begin@0.start resumed@1.update"},
        {"a scripted instruction", 1.0f,
         [] {
             auto* until = cv::New<Yields::UntilFrame>();
             until->frame = 3;
             return static_cast<System::Object*>(until);
         },
         "begin@0.start resumed@3.update"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Managers.time->SetTimeScale(c.timeScale);
        m_Managers.time->ResetTime(true);
        gNotes.clear();
        gFrame = 0;
        gStage = "0.start";
        VexraEngine::Coroutine* handle = m_Script->StartCoroutine(m_Script->YieldOnce(c.make()));
        EXPECT_NE(handle, nullptr) << "still running after its first step";
        for (int32_t i = 0; i < 8; ++i)
            Frame(0.25);
        EXPECT_EQ(Notes(), c.notes);
        EXPECT_EQ(GetDelayedCallManager()->GetEntryCount(), 0u);
        // The finalizer lets the finished coroutine's record go.
        handle->Finalize();
    }
}

TEST_F(YieldInstructionTest, RealSecondsFollowTheUnscaledClockFromTheirConstruction)
{
    m_Managers.time->SetTimeScale(0.25f);
    const float start = VexraEngine::Time::get_realtimeSinceStartup();
    WaitForRealSeconds* wait = cv::New<WaitForRealSeconds>(1.0f);
    EXPECT_EQ(wait->resumeAt, start + 1.0f);
    const struct
    {
        double advance;
        bool waiting;
    } steps[] = {{0.0, true}, {0.5, true}, {0.49, true}, {0.01, false}, {5.0, false}};
    for (const auto& step : steps)
    {
        s_Now += step.advance;
        EXPECT_EQ(wait->get_stillWaiting(), step.waiting) << VexraEngine::Time::get_realtimeSinceStartup();
        // The enumerator's face: MoveNext is stillWaiting, Current always null.
        EXPECT_EQ(wait->MoveNext(), step.waiting);
        EXPECT_EQ(wait->get_Current(), nullptr);
    }
    wait->Reset();
    EXPECT_FALSE(wait->get_stillWaiting()) << "Reset does nothing";
    EXPECT_TRUE(cv::IsInstance(wait, cv::corlib::IEnumerator()));
}

TEST_F(YieldInstructionTest, StartsWithoutAHandleAndOneWaiterPerCoroutine)
{
    // A coroutine that ends in its first step gives no handle.
    EXPECT_EQ(m_Script->StartCoroutine(m_Script->EndsAtOnce()), nullptr);
    EXPECT_EQ(Notes(), "ended@0.start");

    // On an inactive game object nothing runs: the error names the object.
    gNotes.clear();
    m_Host->SetActive(false);
    {
        LogCapture capture;
        EXPECT_EQ(m_Script->StartCoroutine(m_Script->YieldOnce(nullptr)), nullptr);
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message,
                  "Coroutine couldn't be started because the the game object 'Host' is inactive!");
        EXPECT_EQ(capture.Messages()[0].instanceID, Native(m_Script)->GetInstanceID());
    }
    EXPECT_EQ(Notes(), "");
    m_Host->SetActive(true);

    // A finished coroutine's handle lets its waiter go on at once.
    VexraEngine::Coroutine* first = m_Script->StartCoroutine(m_Script->Twice());
    m_Script->handle = first;
    ASSERT_NE(m_Script->handle, nullptr);
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(Notes(), "twice done@2.update");
    gNotes.clear();
    EXPECT_EQ(m_Script->StartCoroutine(m_Script->AwaitHandle()), nullptr);
    EXPECT_EQ(Notes(), "after handle@2.after");

    // A second waiter on a running coroutine is refused and never resumes; the first goes on
    // when it ends.
    gNotes.clear();
    m_Script->handle = m_Script->StartCoroutine(m_Script->Twice());
    VexraEngine::Coroutine* waiter = m_Script->StartCoroutine(m_Script->AwaitHandle());
    EXPECT_NE(waiter, nullptr);
    LogCapture capture;
    EXPECT_EQ(m_Script->StartCoroutine(m_Script->AwaitHandle()), nullptr) << "dropped: nothing resumes it";
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Messages()[0].message,
              "Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for "
              "another coroutine!");
    for (int32_t i = 0; i < 3; ++i)
        Frame(0.25);
    EXPECT_EQ(Notes(), "twice done@4.update after handle@4.update");
    for (VexraEngine::Coroutine* handle : {first, m_Script->handle, waiter})
        handle->Finalize();
    m_Script->handle = nullptr;
}

TEST_F(YieldInstructionTest, AWrapperDestroyedWhileACoroutineHoldsItEqualsNull)
{
#if defined(VEXRA_ADDRESS_SANITIZER)
    constexpr uint32_t kEveryAllocations = 5;
#else
    constexpr uint32_t kEveryAllocations = 3;
#endif
    GameObject* other = MakeGameObject("Other");
    m_Script->other = static_cast<VexraEngine::GameObject*>(Wrap(other));
    const uint32_t previousStress = cv::GetGCStress();
    cv::SetSampledGCStress(kEveryAllocations);
    VexraEngine::Coroutine* holder = m_Script->StartCoroutine(m_Script->HoldOther());
    EXPECT_NE(holder, nullptr);
    Frame(0.25);
    DestroyObject(other);
    for (int32_t i = 0; i < 3; ++i)
        Frame(0.25);
    cv::SetSampledGCStress(previousStress);
    EXPECT_EQ(Notes(), "held checked@3.update");
    EXPECT_TRUE(m_Script->heldWasNull) << "a destroyed object's wrapper equals null";
    EXPECT_TRUE(m_Script->heldWasReference) << "the wrapper itself is still there";
    EXPECT_TRUE(m_Script->heldRaised) << "a call on it raises instead of reaching a freed object";
    holder->Finalize();

    // The coroutine's own behaviour destroyed while it waits: it ends, its handle stays usable.
    m_Script->handle = m_Script->StartCoroutine(m_Script->YieldOnce(cv::New<WaitForSeconds>(1.0f)));
    ASSERT_NE(m_Script->handle, nullptr);
    VexraEngine::Coroutine* handle = m_Script->handle;
    DestroyObject(m_Host);
    Frame(0.25);
    EXPECT_EQ(Notes().find("resumed"), std::string::npos);
    handle->Finalize();
    handle->Finalize();
}
}  // namespace

namespace
{
TEST_F(YieldInstructionTest, DelayedCallsAndStopsThroughTheBehavioursInterface)
{
    // Game time by frame: 0, 0.02, 0.27, 0.52, 0.77, 1.02, 1.27, 1.52.
    m_Script->Invoke(cv::Str("Ping"), 0.5f);
    EXPECT_TRUE(m_Script->IsInvoking(cv::Str("Ping")));
    EXPECT_TRUE(m_Script->IsInvoking());
    EXPECT_FALSE(m_Script->IsInvoking(cv::Str("Looping")));
    for (int32_t i = 0; i < 8; ++i)
        Frame(0.25);
    // A delayed call runs in the first dispatch whose clock reaches it: here a fixed step's.
    EXPECT_EQ(Notes(), "ping@4.fixed");
    EXPECT_FALSE(m_Script->IsInvoking());

    // Repeating: after the delay, then every interval, until cancelled by name.
    gNotes.clear();
    m_Managers.time->ResetTime(true);
    gFrame = 0;
    m_Script->InvokeRepeating(cv::Str("Ping"), 0.25f, 0.5f);
    for (int32_t i = 0; i < 8; ++i)
        Frame(0.25);
    EXPECT_EQ(Notes(), "ping@3.fixed ping@5.fixed ping@7.fixed");
    EXPECT_TRUE(m_Script->IsInvoking(cv::Str("Ping")));
    m_Script->CancelInvoke(cv::Str("Ping"));
    EXPECT_FALSE(m_Script->IsInvoking(cv::Str("Ping")));
    m_Script->Invoke(cv::Str("Ping"), 0.1f);
    m_Script->CancelInvoke();
    gNotes.clear();
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(Notes(), "");

    // Started by name, with and without a value; stopped by name, by enumerator, by handle and all.
    gNotes.clear();
    gFrame = 0;
    gStage = "0.start";
    // The handles are let go at the end, as their finalizers would.
    cv::ScannedVector<VexraEngine::Coroutine*> handles;
    handles.push_back(m_Script->StartCoroutine(cv::Str("Looping")));
    int32_t seven = 7;
    handles.push_back(m_Script->StartCoroutine(cv::Str("WithValue"), cv::BoxRaw(cv::corlib::Int32(), &seven)));
    Frame(0.25);
    m_Script->StopCoroutine(cv::Str("Looping"));
    Frame(0.25);
    EXPECT_EQ(Notes(), "loop@0.start value 7@0.start loop@1.update value done@1.update");

    gNotes.clear();
    cv::Coroutine routine = m_Script->Looping();
    System::Collections::IEnumerator* enumerator = routine.AsEnumerator();
    handles.push_back(m_Script->StartCoroutine(enumerator));
    handles.push_back(m_Script->StartCoroutine(m_Script->YieldOnce(cv::New<WaitForSeconds>(0.3f))));
    m_Script->StopCoroutine(enumerator);
    m_Script->StopCoroutine(handles.back());
    Frame(0.25);
    Frame(0.25);
    EXPECT_EQ(Notes(), "loop@2.after begin@2.after");
    handles.push_back(m_Script->StartCoroutine(cv::Str("Looping")));
    m_Script->StopAllCoroutines();
    Frame(0.25);
    EXPECT_EQ(Notes(), "loop@2.after begin@2.after loop@4.after");
    EXPECT_EQ(GetDelayedCallManager()->GetEntryCount(), 0u);
    for (VexraEngine::Coroutine* handle : handles)
    {
        ASSERT_NE(handle, nullptr);
        handle->Finalize();
    }
}

// A finalizer's release that raises is logged and goes no further: the next release runs.
namespace Raising
{
void Release(ScriptingObject*)
{
    Scripting::RaiseNullReferenceException("released twice");
}
}  // namespace Raising

TEST_F(YieldInstructionTest, AFinalizersRaisingReleaseIsLoggedAndTheNextOneRuns)
{
    const struct
    {
        cv::InternalCallSlot* slot;
        System::Object* (*make)();
        const char* logged;
    } cases[] = {
        {&kICallSlot_Coroutine_ReleaseCoroutine, [] { return static_cast<System::Object*>(cv::New<VexraEngine::Coroutine>()); },
         "Coroutine: its record could not be released (ReleaseCoroutine raised)."},
        {&kICallSlot_AsyncOperation_InternalDestroy,
         [] { return static_cast<System::Object*>(cv::New<VexraEngine::AsyncOperation>()); },
         "AsyncOperation: its operation could not be released (InternalDestroy raised)."},
    };
    ICallFn_Coroutine_ReleaseCoroutine* raising = &Raising::Release;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.logged);
        const cv::InternalFunction body = c.slot->cached;
        c.slot->cached = reinterpret_cast<cv::InternalFunction>(raising);
        System::Object* first = c.make();
        System::Object* second = c.make();
        LogCapture capture;
        EXPECT_NO_THROW(first->GetClass()->finalizer(first));
        EXPECT_NO_THROW(second->GetClass()->finalizer(second));
        c.slot->cached = body;
        ASSERT_EQ(capture.Count(), 2u);
        EXPECT_EQ(capture.Messages()[0].message, c.logged);
        EXPECT_EQ(capture.Messages()[1].message, c.logged);
    }
}
}  // namespace

namespace
{
// Starts coroutines whose handles nothing keeps; weak handles to follow them.
[[gnu::noinline]] void StartDroppedHandles(Yields::Timed* script, int32_t count, std::vector<uint32_t>& weak)
{
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Coroutine* handle = script->StartCoroutine(script->YieldOnce(nullptr));
        ASSERT_NE(handle, nullptr);
        weak.push_back(cv::NewWeakHandle(handle));
    }
}

TEST_F(YieldInstructionTest, DroppedHandlesLetTheirRecordsGoFromTheCollectorsFinalizers)
{
    std::vector<uint32_t> weak;
    StartDroppedHandles(m_Script, 100, weak);
    Frame(0.25);
    EXPECT_EQ(::Coroutine::GetLiveCount(), m_LiveRecords + 100) << "finished, each kept for its handle";
    auto alive = [&] {
        size_t count = 0;
        for (uint32_t handle : weak)
            count += cv::HandleTarget(handle) != nullptr ? 1 : 0;
        return count;
    };
    for (int attempt = 0; attempt < 20 && alive() > 0; ++attempt)
    {
        Scripting::CollectGarbage();
        cv::RunPendingFinalizers();
    }
    // The collector is conservative: a few handles may be kept by stale stack words.
    const size_t kept = alive();
    EXPECT_LE(kept, 8u);
    EXPECT_EQ(::Coroutine::GetLiveCount(), m_LiveRecords + kept) << "one record went with each finalized handle";
    // The rest go through their finalizer here, once.
    for (uint32_t handle : weak)
    {
        if (System::Object* survivor = cv::HandleTarget(handle))
            static_cast<VexraEngine::Coroutine*>(survivor)->Finalize();
        cv::FreeHandle(handle);
    }
}
}  // namespace
