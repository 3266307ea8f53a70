// The animator component: its stored form and the old update flag, stored references and modes
// that do not resolve, controller assignment and the rebind it asks for, parameters by name and
// id with their result codes and warnings, speed, and script weights.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Tests/ControllerTestClasses.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/AnimationEvaluation/AvatarEvaluationRecords.h"
#include "Runtime/AnimationEvaluation/StateMachineMemory.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Objects/BuiltinMessages.h"

// The component as version 2 stored it: the update choice as "m_AnimatePhysics" after the
// blending flag.
class OldAnimatorData : public Behaviour
{
    VEXRA_DECLARE_OBJECT_CLASS(OldAnimatorData, Behaviour)
public:
    OldAnimatorData(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass() {}
    static void CleanupClass() {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Both references are typed as plain Object, so a test can store the ID of an object of the
    // wrong class, which a stricter pointer type would not express.
    PPtr<Object> avatar;
    PPtr<Object> controller;
    int32_t culling = 1;
    int32_t update = 0;
    bool rootMotion = true;
    bool blending = false;
    bool animatePhysics = true;
    // Written as the declared version while the layout stays the same, so one class can stand for
    // versions 1, 2 and 3.
    int16_t version = 2;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(version);
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(culling, "m_CullingMode");
        // Written next to the old physics flag in every version. Which of the two decides the
        // update mode depends on the declared version: the flag for 1 and 2, this field for 3.
        transfer.Transfer(update, "m_UpdateMode");
        transfer.Transfer(rootMotion, "m_ApplyRootMotion");
        transfer.Transfer(blending, "m_LinearVelocityBlending");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Align();
    }
};

VEXRA_IMPLEMENT_OBJECT_CLASS(OldAnimatorData)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(OldAnimatorData)

namespace
{
constexpr ClassListEntry kAnimatorTestClasses[] = {
    {95, "Animator", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &Animator::MakeRegistration},
    {1900095, "OldAnimatorData", "", 8, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr, &OldAnimatorData::MakeRegistration},
};
constinit ClassType gAnimatorTestClassRecords[std::size(kAnimatorTestClasses)];

// Both layers run machine 0, where Idle is state 0 and Walk is state 1. Grounded starts true and
// layer Top starts at weight 0.5, and tests below rely on both values.
constexpr const char* kLocomotion = "parameter Speed float 0\nparameter Grounded bool 1\nparameter Jump trigger\n"
                                    "machine Base\n  state Idle\n    nomotion\n  state Walk\n    nomotion\n"
                                    "layer Base machine 0 weight 1\nlayer Top machine 0 weight 0.5\n";

// Parameters and states are addressed by the CRC32 of their name, taken as a signed number, so an
// ID can be negative: "Speed" gives -823668238. States are hashed with their machine's name, as in
// "Base.Walk".
int32_t Hash(const char* name)
{
    return static_cast<int32_t>(CRC32::Compute(name, std::strlen(name)));
}

class AnimatorComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is static because the object model is started from it anew for each test. The
        // controller classes come in through the linked base list.
        static const ClassList list = {kAnimatorTestClasses, static_cast<int32_t>(std::size(kAnimatorTestClasses)),
                                       gAnimatorTestClassRecords, nullptr, 0, nullptr, &ControllerClassList()};
        StartClipObjectModel(list);
    }
    void TearDown() override
    {
        // Objects go first, while the director and the object model they depend on are still
        // running. Shutting down in another order would delete them after their surroundings are
        // gone.
        for (Object* object : owned)
            Object::Delete(object);
        DirectorManager::Shutdown();
        StopClipObjectModel();
    }

    // The fixture owns what this returns, and tests must not delete it. Since new objects go to
    // the front of the list, what a test makes first is deleted last.
    template <class T>
    T* Make()
    {
        T* object = Object::Produce<T>();
        owned.insert(owned.begin(), object);  // deleted before what it uses
        return object;
    }

    // Builds a controller from source text and checks at once that it has a constant, so a mistake
    // in the text is reported with that text and not as a puzzling failure later on.
    AnimatorController* Controller(const char* name, const char* source = kLocomotion)
    {
        AnimatorController* controller = MakeTestController(name, source);
        EXPECT_NE(controller->GetControllerConstant(), nullptr) << source;
        owned.insert(owned.begin(), controller);
        return controller;
    }

    // The type tree comes from the source and not from Animator, which is what lets an old-layout
    // object be read into the current component. AwakeFromLoad is not called here; tests that
    // depend on the stored input being checked call it themselves.
    Animator* Read(Object& source)
    {
        Animator* read = Make<Animator>();
        TypeTree tree;
        GenerateTypeTree(source, tree, kNoTransferOptions);
        EXPECT_TRUE(ReadClipChecked(*read, WriteObjectBytes(source), tree));
        return read;
    }

    std::vector<Object*> owned;
};
}  // namespace

TEST_F(AnimatorComponentTest, StoredSettingsRoundTripAndVersionTwoTakesTheUpdateModeFromThePhysicsFlag)
{
    Animator* animator = Make<Animator>();
    animator->SetCullingMode(kAnimatorSkipAllWhenInvisible);
    animator->SetUpdateMode(kAnimatorUpdateUnscaledDelta);
    animator->SetApplyRootMotion(true);
    Animator* read = Read(*animator);
    EXPECT_EQ(read->GetCullingMode(), 2);
    EXPECT_EQ(read->GetUpdateMode(), 2);
    EXPECT_TRUE(read->GetApplyRootMotion());
    // This flag and the next were never set by the test, so they show that a fresh animator's true
    // values survive the round trip.
    EXPECT_TRUE(read->GetHasTransformHierarchy());
    EXPECT_TRUE(read->GetAllowConstantClipSamplingOptimization());

    // storedUpdate is written as the update mode, and update is the mode expected after reading.
    struct Case
    {
        int16_t version;
        bool animatePhysics;
        int32_t storedUpdate;
        int32_t update;
    };
    // The stored mode contradicts the flag in each of the first three cases, so the winner is
    // visible. Version 2 with the flag set turns a stored 0 into 1, and with it cleared turns a
    // stored 2 into 0. Version 1 behaves the same, and version 3 ignores the flag and keeps its 2.
    for (const Case c : {Case{2, true, 0, 1}, Case{2, false, 2, 0}, Case{1, true, 0, 1}, Case{3, true, 2, 2}})
    {
        OldAnimatorData* old = Make<OldAnimatorData>();
        old->version = c.version;
        old->animatePhysics = c.animatePhysics;
        old->update = c.storedUpdate;
        Animator* upgraded = Read(*old);
        EXPECT_EQ(upgraded->GetUpdateMode(), c.update) << c.version << c.animatePhysics;
        EXPECT_EQ(upgraded->GetCullingMode(), 1);
        EXPECT_TRUE(upgraded->GetApplyRootMotion());
    }
}

TEST_F(AnimatorComponentTest, StoredInputThatDoesNotResolvePlaysNothingAndLogsOnce)
{
    AnimatorController* controller = Controller("Loco");
    // A live object that is neither an avatar nor a controller, so its ID resolves but to the
    // wrong class.
    AnimationClip* clip = Make<AnimationClip>();
    struct Case
    {
        const char* what;
        int32_t avatarID;
        int32_t controllerID;
        int32_t culling;
        int32_t update;
        const char* error;
    };
    // Each case has a single fault. An ID of 0 means no reference and is no error by itself, so
    // the cases with avatar 0 report just their other fault. The modes tested lie right outside
    // the range: 3 above it and -1 below.
    const Case cases[] = {
        {"avatar of another class", clip->GetInstanceID(), controller->GetInstanceID(), 0, 0, "its avatar is missing or not an Avatar"},
        {"missing avatar", 987655, controller->GetInstanceID(), 0, 0, "its avatar is missing or not an Avatar"},
        {"controller of another class", 0, clip->GetInstanceID(), 0, 0, "its controller is missing or not a RuntimeAnimatorController"},
        {"missing controller", 0, 987654, 0, 0, "its controller is missing or not a RuntimeAnimatorController"},
        {"culling mode", 0, controller->GetInstanceID(), 3, 0, "its culling mode is not 0, 1 or 2"},
        {"update mode", 0, controller->GetInstanceID(), 0, -1, "its update mode is not 0, 1 or 2"},
    };
    for (const Case& c : cases)
    {
        OldAnimatorData* stored = Make<OldAnimatorData>();
        // With version 2 the update mode would come from the physics flag, which is true by
        // default here, and the stored -1 would never be seen.
        stored->version = 3;
        stored->avatar = PPtr<Object>::FromInstanceID(c.avatarID);
        stored->controller = PPtr<Object>::FromInstanceID(c.controllerID);
        stored->culling = c.culling;
        stored->update = c.update;
        LogCapture log;
        Animator* animator = Read(*stored);
        animator->AwakeFromLoad(kDidLoadFromDisk);
        // The second call repeats the check on the same bad input and must stay silent, hence the
        // counts of 1 below.
        animator->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FALSE(animator->IsStoredInputValid()) << c.what;
        EXPECT_EQ(log.CountOf(std::string("Animator '") + animator->GetName() + "' plays nothing: " + c.error + "."), 1u) << c.what;
        EXPECT_EQ(log.Count(), 1u) << c.what;
        // Asking again must not build anything from rejected input: the playable stays null, and
        // setters keep answering with the no-output code and not 0.
        EXPECT_FALSE(animator->IsInitialized()) << c.what;
        EXPECT_EQ(animator->GetControllerPlayable(), nullptr) << c.what;
        EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), kAnimatorHasNoOutput) << c.what;
    }
}

TEST_F(AnimatorComponentTest, WithoutAControllerNothingPlaysAndParametersAnswerZero)
{
    Animator* animator = Make<Animator>();
    // Nothing built yet: 64, and no warning by name.
    LogCapture log;
    // This has to come before IsInitialized, which builds the graph on demand. After that the same
    // call answers 0.
    EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), kAnimatorHasNoOutput);
    animator->SetFloatByName("Speed", 1.0f);
    // False because there is no controller, but the call still has a lasting effect: the graph now
    // exists and the answers of the setters change.
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_NE(animator->GetGraph(), nullptr);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_FALSE(animator->HasBoundPlayables());
    EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), 0);
    EXPECT_EQ(animator->SetTrigger(Hash("Jump")), 0);
    // Starts as true to show that a getter without a controller writes false into its output and
    // does not leave it untouched. Getters still return the no-output code here, while setters
    // return 0.
    bool value = true;
    EXPECT_EQ(animator->GetBool(Hash("Grounded"), value), kAnimatorHasNoOutput);
    EXPECT_FALSE(value);
    EXPECT_FALSE(animator->GetBoolByName("Grounded"));
    EXPECT_FALSE(animator->IsInTransition(0));
    animator->Update(0.1f);
    // An update without a controller is not counted as an evaluation.
    EXPECT_EQ(animator->GetEvaluationCount(), 0);
    EXPECT_EQ(log.Count(), 0u);
}

TEST_F(AnimatorComponentTest, ParametersAnswerTheControllersCodesWithTheirWarnings)
{
    Animator* animator = Make<Animator>();
    animator->SetRuntimeAnimatorController(Controller("Loco"));
    // More than a check: this call builds the controller playable that the parameter calls below
    // need.
    ASSERT_TRUE(animator->IsInitialized());
    ASSERT_NE(animator->GetControllerPlayable(), nullptr);
    EXPECT_TRUE(animator->HasBoundPlayables());
    EXPECT_EQ(animator->SetFloat(Hash("Speed"), 0.5f), kParameterOK);
    EXPECT_EQ(animator->SetFloat(Hash("Grounded"), 0.5f), kParameterTypeMismatch);
    EXPECT_EQ(animator->SetBool(Hash("Nope"), true), kParameterDoesNotExist);
    // Starts as false while the controller source gives Grounded the value 1, so a true result
    // must come from the controller.
    bool grounded = false;
    EXPECT_EQ(animator->GetBool(Hash("Grounded"), grounded), kParameterOK);
    EXPECT_TRUE(grounded);

    struct Case
    {
        // A plain function pointer is enough because the lambdas below capture nothing and take
        // the animator as their argument.
        void (*call)(Animator&);
        const char* warning;  // null: none
    };
    // Calls by name quote the name in their warning, and calls by ID can only quote the number, as
    // "Hash -5". The cases that succeed must log nothing.
    const Case cases[] = {
        {[](Animator& a) { a.SetFloatByName("Speed", 1.0f); }, nullptr},
        {[](Animator& a) { a.SetFloatByName("Nope", 1.0f); }, "Parameter 'Nope' does not exist."},
        {[](Animator& a) { a.SetFloatByName("Grounded", 1.0f); }, "Parameter type 'Grounded' does not match."},
        {[](Animator& a) { a.SetTriggerByName("Jump"); }, nullptr},
        {[](Animator& a) { a.ResetTriggerByName("Jmp"); }, "Parameter 'Jmp' does not exist."},
        {[](Animator& a) { a.SetFloatByID(-5, 1.0f); }, "Parameter 'Hash -5' does not exist."},
        {[](Animator& a) { a.SetBoolByID(Hash("Speed"), true); },
         "Parameter type 'Hash -823668238' does not match."},
        {[](Animator& a) { (void)a.GetBoolByName("Missing"); }, "Parameter 'Missing' does not exist."},
    };
    // Ties the number written out in the table above to the hash function. If the hash changed,
    // this would fail first and point at the cause.
    ASSERT_EQ(Hash("Speed"), -823668238);
    for (const Case& c : cases)
    {
        // A fresh capture for each case, so the count covers that one call.
        LogCapture log;
        c.call(*animator);
        if (c.warning == nullptr)
            EXPECT_EQ(log.Count(), 0u);
        else
        {
            ASSERT_EQ(log.Count(), 1u) << c.warning;
            EXPECT_EQ(log.Messages()[0].message, c.warning);
            // Masked because the mode is a set of flags; other bits may be set beside the warning
            // one.
            EXPECT_EQ(log.Messages()[0].mode & kLogModeWarning, kLogModeWarning);
            EXPECT_EQ(log.Messages()[0].instanceID, animator->GetInstanceID());
        }
    }
}

TEST_F(AnimatorComponentTest, ControllerAssignmentRefusesAnEmptyOverrideAndRebindsOutsidePasses)
{
    Animator* animator = Make<Animator>();
    AnimatorController* loco = Controller("Loco");
    animator->SetRuntimeAnimatorController(loco);
    ASSERT_TRUE(animator->IsInitialized());
    // Kept to tell a rebuild from no change: as long as this same pointer comes back, the playable
    // was not replaced.
    AnimatorControllerPlayable* first = animator->GetControllerPlayable();

    // The same controller again changes nothing.
    animator->SetRuntimeAnimatorController(loco);
    EXPECT_EQ(animator->GetControllerPlayable(), first);

    // An override controller with nothing to override. Assigning it must be refused as a whole,
    // leaving the earlier controller and its playable in place.
    AnimatorOverrideController* empty = Make<AnimatorOverrideController>();
    empty->SetName("Hollow");
    {
        LogCapture log;
        animator->SetRuntimeAnimatorController(empty);
        EXPECT_TRUE(log.Contains("Could not set Runtime Animator Controller. The controller Hollow is an "
                                 "AnimatorOverrideController with no AnimatorController to override."));
        EXPECT_EQ(animator->GetRuntimeAnimatorController(), loco);
        EXPECT_EQ(animator->GetControllerPlayable(), first);
    }

    // During a pass the new controller waits for the next use; the pass keeps its playable.
    AnimatorController* other = Controller("Other", "parameter Blend float 0\nmachine Base\n  state A\n    nomotion\n"
                                                    "layer Base machine 0 weight 1\n");
    {
        // The inner block sets the length of the pass: it ends when the scope object is destroyed,
        // before the checks that follow.
        Animator::PassScope pass(*animator, Animator::kInIKPass);
        EXPECT_TRUE(animator->CheckIfInIKPass());
        animator->SetRuntimeAnimatorController(other);
        EXPECT_TRUE(animator->IsRebindPending());
        EXPECT_EQ(animator->GetControllerPlayable(), first);
        // Speed exists in the first controller and not in the second, so an OK here proves that
        // the old playable is still answering. After the pass the same call fails and Blend works.
        EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), kParameterOK);
    }
    EXPECT_FALSE(animator->CheckIfInIKPass());
    // The postponed rebind is carried out by this call, so it must come before the checks on the
    // pending flag and the new playable.
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_FALSE(animator->IsRebindPending());
    EXPECT_EQ(animator->GetControllerPlayable()->GetController(), other);
    EXPECT_EQ(animator->SetFloat(Hash("Blend"), 1.0f), kParameterOK);
    EXPECT_EQ(animator->SetFloat(Hash("Speed"), 1.0f), kParameterDoesNotExist);

    // No controller: the playable goes and setters answer 0.
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(animator->SetFloat(Hash("Blend"), 1.0f), 0);
}

TEST_F(AnimatorComponentTest, SpeedAndScriptWeightsRefuseNaNAndNegativeValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int32_t recorder;
        float set;
        float speed;
    };
    // Without a recorder, negative and NaN speeds both become 0. While recording, -1 is kept, so
    // the recorder mode must be set before the speed.
    for (const Case c : {Case{kAnimatorRecorderNone, -1.0f, 0.0f}, Case{kAnimatorRecorderNone, nan, 0.0f},
                         Case{kAnimatorRecorderNone, 2.5f, 2.5f}, Case{kAnimatorRecorderRecord, -1.0f, -1.0f}})
    {
        Animator* animator = Make<Animator>();
        animator->SetRecorderMode(c.recorder);
        animator->SetSpeed(c.set);
        EXPECT_EQ(animator->GetSpeed(), c.speed) << c.recorder << " " << c.set;
    }

    Animator* animator = Make<Animator>();
    animator->SetRuntimeAnimatorController(Controller("Loco"));
    ASSERT_TRUE(animator->IsInitialized());
    // A NaN first argument zeroes all four entries, although the second to fourth arguments are
    // valid.
    animator->SetLookAtWeight(nan, 1.0f, 1.0f, 1.0f, nan);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(animator->GetLookAtWeights()[i], 0.0f) << i;
    // The fifth argument lands in entry 0 and the second to fourth in entries 1 to 3. The results
    // are 0.25, then 0.5, then 0 for the NaN, then 1 because 2 is held to the upper limit.
    animator->SetLookAtWeight(1.0f, 0.5f, nan, 2.0f, 0.25f);
    EXPECT_EQ(animator->GetLookAtWeights()[0], 0.25f);
    EXPECT_EQ(animator->GetLookAtWeights()[1], 0.5f);
    EXPECT_EQ(animator->GetLookAtWeights()[2], 0.0f);
    EXPECT_EQ(animator->GetLookAtWeights()[3], 1.0f);
    animator->SetIKPositionWeight(0, nan);
    animator->SetIKRotationWeight(3, nan);
    animator->SetIKPositionWeight(7, 1.0f);  // no such goal: nothing
    EXPECT_EQ(animator->GetIKPositionWeight(0), 0.0f);
    EXPECT_EQ(animator->GetIKRotationWeight(3), 0.0f);
    animator->SetIKPositionWeight(1, 0.75f);
    EXPECT_EQ(animator->GetIKPositionWeight(1), 0.75f);
    // The weight starts at the source's 0.5, so the 0 after the NaN shows that NaN is stored as 0
    // and not just ignored.
    EXPECT_EQ(animator->GetLayerWeight(1), 0.5f);
    animator->SetLayerWeight(1, nan);
    EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
}

// A recorded run of the controller played back gives each recorded frame's state machine state;
// a ring of three keeps the last three frames; a negative frame count records unbounded.
TEST_F(AnimatorComponentTest, ARecordedRunPlaysBackItsStates)
{
    Animator* animator = Make<Animator>();
    animator->SetRuntimeAnimatorController(Controller(
        "Walker", "parameter Speed float 0\nmachine Base\n  state Idle\n    nomotion\n    transition Walk duration 0.2\n"
                  "      when greater Speed 0.5\n  state Walk\n    nomotion\nlayer Base machine 0 weight 1\n"));
    ASSERT_TRUE(animator->IsInitialized());
    // Puts the current and next state, the transition flag and the transition time into one
    // string, so that whole frames can be compared and printed. Times count as equal when they
    // agree to four decimals.
    auto state = [&] {
        const orvane::animation::StateMachineMemory& m = *animator->GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
        return std::string(Format("%u %u %d %.4f", m.m_CurrentStateIndex, m.m_NextStateIndex, m.m_InTransition ? 1 : 0, m.m_TransitionTime).c_str());
    };
    animator->StartPlayback();  // nothing recorded: stays off
    EXPECT_EQ(animator->GetRecorderMode(), kAnimatorRecorderNone);

    animator->StartRecording(0);
    std::vector<std::string> recorded;
    for (int frame = 0; frame < 12; ++frame)
    {
        // Speed passes the 0.5 threshold at frame 3, so the recording holds frames before, during
        // and after the start of the move to Walk.
        EXPECT_EQ(animator->SetFloat(Hash("Speed"), frame >= 3 ? 1.0f : 0.0f), kParameterOK);
        animator->Update(0.05f);
        recorded.push_back(state());
    }
    animator->StopRecording();
    // Guards the comparison below: if the state never changed, playback would match whichever
    // frame it showed.
    ASSERT_NE(recorded.front(), recorded.back());
    // Twelve frames with the first at time 0 end at 11 * 0.05 = 0.55.
    EXPECT_NEAR(animator->GetRecorderStopTime(), 0.55f, 1e-5f);

    animator->StartPlayback();
    ASSERT_EQ(animator->GetRecorderMode(), kAnimatorRecorderPlayback);
    // Out of order on purpose, so playback has to jump backwards as well as forwards and cannot
    // pass by simply stepping on.
    for (int frame : {5, 0, 11, 7, 4})
    {
        // The extra 0.01 aims inside the frame: frame 5 is sought at 0.26, between 0.25 and 0.30,
        // so rounding cannot slip it into frame 4.
        animator->SetPlaybackTime(frame * 0.05f + 0.01f);
        animator->Update(0.05f);
        EXPECT_EQ(state(), recorded[static_cast<size_t>(frame)]) << frame;
        animator->Update(0.05f);  // playback holds the frame: no step
        EXPECT_EQ(state(), recorded[static_cast<size_t>(frame)]) << frame;
    }
    animator->StopPlayback();
    EXPECT_EQ(animator->GetRecorderMode(), kAnimatorRecorderNone);

    animator->StartRecording(3);
    for (int frame = 0; frame < 4; ++frame)
        animator->Update(0.05f);
    // Four frames in three slots: the last one overwrites slot 0, which becomes the newest, and
    // the oldest remaining frame is in slot 1.
    EXPECT_EQ(animator->GetPlayback().GetStart(), 1);
    EXPECT_EQ(animator->GetPlayback().GetStop(), 0);
    EXPECT_FALSE(animator->GetAvatarMemory()->m_FirstEval);

    // A negative frame count records unbounded too, without warnings.
    LogCapture log;
    // Started while the ring recording is still running. The count of 4 below shows that the
    // earlier frames are dropped and that nothing of the limit of three remains.
    animator->StartRecording(-1);
    for (int frame = 0; frame < 4; ++frame)
        animator->Update(0.05f);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(animator->GetPlayback().GetFrames().size(), 4u);
}

// The controller's change reaches its animators: the run-time data goes and is rebuilt at the next
// use; during a pass the release waits for the next use.
TEST_F(AnimatorComponentTest, AControllersChangeReleasesItsAnimatorsData)
{
    Animator* animator = Make<Animator>();
    AnimatorController* loco = Controller("Loco");
    animator->SetRuntimeAnimatorController(loco);
    ASSERT_TRUE(animator->IsInitialized());
    // The animator is counted as a user of its controller while it holds data built from it. The
    // count drops when that data is released and returns with the rebuild.
    EXPECT_EQ(loco->GetUserCount(), 1u);
    loco->NotifyUsers(kOnDidModifyAnimatorController);
    EXPECT_EQ(animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(loco->GetUserCount(), 0u);
    ASSERT_TRUE(animator->IsInitialized());
    ASSERT_NE(animator->GetControllerPlayable(), nullptr);
    {
        Animator::PassScope pass(*animator, Animator::kInWrites);
        loco->NotifyUsers(kOnDidModifyAnimatorController);
        // The playable must outlive the notification because the pass may still be using it, so
        // the animator just marks the rebind as pending.
        EXPECT_NE(animator->GetControllerPlayable(), nullptr);
        EXPECT_TRUE(animator->IsRebindPending());
    }
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_FALSE(animator->IsRebindPending());
    // Back to 1 and not 2: releasing and rebuilding must not register the same animator twice.
    EXPECT_EQ(loco->GetUserCount(), 1u);
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(loco->GetUserCount(), 0u);
}

// Stored data cut short anywhere, or with modes far out of range, is refused or read into an
// animator that plays nothing: never a read past the data.
TEST_F(AnimatorComponentTest, DamagedStoredDataFailsCleanly)
{
    OldAnimatorData* stored = Make<OldAnimatorData>();
    // As version 3 the stored modes are used directly. The extreme culling value is well formed as
    // data, so it is left for the check after loading to refuse.
    stored->version = 3;
    stored->culling = INT32_MIN;
    const TransferBytes bytes = WriteObjectBytes(*stored);
    TypeTree tree;
    GenerateTypeTree(*stored, tree, kNoTransferOptions);
    // The last two bytes are the closing alignment's padding: a cut that keeps every field reads.
    for (size_t length = 0; length + 2 < bytes.size(); ++length)
    {
        // The copy has exactly the cut length, so the reader meets a real end of data and not the
        // remaining bytes of the full buffer.
        TransferBytes cut(MemLabel::Test);
        cut.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
        LogCapture log;
        Animator* read = Make<Animator>();
        EXPECT_FALSE(ReadClipChecked(*read, cut, tree)) << length;
    }
    LogCapture log;
    // The uncut data reads without error. The culling mode is refused in AwakeFromLoad, with one
    // message in total.
    Animator* read = Read(*stored);
    read->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(read->IsStoredInputValid());
    EXPECT_FALSE(read->IsInitialized());
    EXPECT_EQ(log.Count(), 1u);
}

// Play and CrossFade reach the controller playable; without one they do nothing.
TEST_F(AnimatorComponentTest, GotoStateForwardsToTheControllerPlayable)
{
    Animator* none = Make<Animator>();
    none->GotoState(-1, Hash("Base.Walk"), 0.0f, 0.0f, 0.0f);  // nothing to forward to
    EXPECT_FALSE(none->IsInTransition(0));

    Animator* animator = Make<Animator>();
    animator->SetRuntimeAnimatorController(Controller("Loco"));
    ASSERT_TRUE(animator->IsInitialized());
    animator->GotoState(0, Hash("Base.Walk"), 0.0f, 0.0f, 0.0f);
    // The jump is checked after an update, with all its times at 0, so Walk, state 1, is already
    // current after this one step.
    animator->Update(0.1f);
    const orvane::animation::StateMachineMemory& m = *animator->GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0];
    EXPECT_EQ(m.m_CurrentStateIndex, 1u);
    {
        LogCapture log;
        // The controller has two layers, so index 5 is out of range and must be reported.
        animator->GotoState(5, Hash("Base.Walk"), 0.0f, 0.0f, 0.0f);
        EXPECT_TRUE(log.Contains("Invalid Layer Index '5'"));
    }
}

// The speed scales the controller's steps: 0 holds the state, 2 goes twice as far through a
// transition of fixed duration.
TEST_F(AnimatorComponentTest, SpeedScalesTheStateMachineSteps)
{
    // Makes a new animator and controller for each speed, so no transition time carries over
    // between runs. The controller's own Speed parameter starts at 1, above the 0.5 threshold, so
    // the transition can begin without any parameter being set; it has nothing to do with the
    // animator speed under test.
    auto transitionTime = [&](float speed) {
        Animator* animator = Make<Animator>();
        animator->SetSpeed(speed);
        animator->SetRuntimeAnimatorController(Controller(
            "Walker", "parameter Speed float 1\nmachine Base\n  state Idle\n    nomotion\n    transition Walk duration 1 fixed\n"
                      "      when greater Speed 0.5\n  state Walk\n    nomotion\nlayer Base machine 0 weight 1\n"));
        EXPECT_TRUE(animator->IsInitialized());
        // Four updates of 0.05 cover 0.2, or 0.4 at double speed. Both stay below the duration of
        // 1, so the transition is still running when its time is read.
        for (int frame = 0; frame < 4; ++frame)
            animator->Update(0.05f);
        return animator->GetControllerPlayable()->GetControllerMemory()->m_StateMachineMemory[0]->m_TransitionTime;
    };
    const float normal = transitionTime(1.0f);
    // Without this check a transition that never started would pass the last comparison too, since
    // twice 0 is 0.
    EXPECT_GT(normal, 0.0f);
    EXPECT_EQ(transitionTime(0.0f), 0.0f);
    EXPECT_NEAR(transitionTime(2.0f), 2.0f * normal, 1e-5f);
}
