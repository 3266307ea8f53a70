// State machine behaviour scripts of a controller receive the animator's state messages through
// the methods of their signature: a class that only inherits the base methods receives nothing, a
// method with a wrong parameter type is never called, a disabled copy is skipped, and an exception
// in one behaviour does not keep the next from its message.
#include <cstring>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace BehaviourProbe
{
CV_NAMESPACE("Probe");

inline std::vector<std::string> gCalls;
inline System::Object* gAnimator = nullptr;

std::string StateName(const VexraEngine::AnimatorStateInfo& info)
{
    if (static_cast<uint32_t>(info.m_FullPathHash) == CRC32::Compute("Base.Idle", 9))
        return "Idle";
    if (static_cast<uint32_t>(info.m_FullPathHash) == CRC32::Compute("Base.Walk", 9))
        return "Walk";
    return "?";
}

inline void Record(const char* who, const char* what, VexraEngine::Animator* animator,
                   const VexraEngine::AnimatorStateInfo& info, int32_t layer)
{
    gCalls.push_back(Format("%s %s %s %d%s", who, what, StateName(info).c_str(), layer,
                            animator == gAnimator ? "" : " (other animator)")
                         .c_str());
}

// Enter and exit with the checked signature; an update whose layer is a float is never called.
class Watcher final : public VexraEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer) { Record("Watcher", "enter", a, info, layer); }
    void OnStateExit(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer) { Record("Watcher", "exit", a, info, layer); }
    void OnStateUpdate(VexraEngine::Animator*, VexraEngine::AnimatorStateInfo, float) { gCalls.push_back("Watcher float update"); }
    CV_CLASS(Watcher, VexraEngine::StateMachineBehaviour, CV_METHODS(OnStateEnter, OnStateExit, OnStateUpdate));
};

// Only the base class's methods.
class Bare final : public VexraEngine::StateMachineBehaviour
{
public:
    CV_CLASS(Bare, VexraEngine::StateMachineBehaviour);
};

// Updates with the checked signature, and a parameterless enter (any other count is accepted).
class Counter final : public VexraEngine::StateMachineBehaviour
{
public:
    void OnStateEnter() { gCalls.push_back("Counter enter"); }
    void OnStateUpdate(VexraEngine::Animator* a, VexraEngine::AnimatorStateInfo info, int32_t layer) { Record("Counter", "update", a, info, layer); }
    CV_CLASS(Counter, VexraEngine::StateMachineBehaviour, CV_METHODS(OnStateEnter, OnStateUpdate));
};

// Raises in its enter.
class Thrower final : public VexraEngine::StateMachineBehaviour
{
public:
    void OnStateEnter(VexraEngine::Animator*, VexraEngine::AnimatorStateInfo, int32_t)
    {
        gCalls.push_back("Thrower enter");
        cv::ThrowByName("System", "InvalidOperationException", "thrown by a behaviour");
    }
    CV_CLASS(Thrower, VexraEngine::StateMachineBehaviour, CV_METHODS(OnStateEnter));
};
}  // namespace BehaviourProbe

void RegisterStateMachineBehaviourTestScripts(cv::Image* image)
{
    cv::RegisterClass<BehaviourProbe::Watcher>(image);
    cv::RegisterClass<BehaviourProbe::Bare>(image);
    cv::RegisterClass<BehaviourProbe::Counter>(image);
    cv::RegisterClass<BehaviourProbe::Thrower>(image);
}

namespace
{
constexpr const char* kIdleToWalk = R"(
parameter Go trigger
machine Base
  state Idle
    nomotion
    transition Walk duration 0
      when if Go
  state Walk
    nomotion
layer Base machine 0 weight 1
)";

class StateMachineBehaviourBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        BehaviourProbe::gCalls.clear();
        GameObject* dancer = MakeGameObject("Dancer");
        m_Animator = static_cast<Animator*>(AddComponent(*dancer, Animator::GetClassTypeStatic()));
        BehaviourProbe::gAnimator = Scripting::WrapperForObject(m_Animator);
        m_Graph = PlayableGraph::Create();
    }
    void TearDown() override
    {
        // An animator given a controller plays a graph of its own and is one of the controller's
        // users: it lets both go before the director frees the graphs' handles.
        m_Animator->Rebind();
        DirectorManager::Shutdown();
        for (Object* object : m_Owned)
            Object::Delete(object);
        m_Owned.clear();
        BehaviourProbe::gAnimator = nullptr;
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }

    MonoBehaviour* Behaviour(ScriptingClassPtr klass, bool enabled = true)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        behaviour->SetScriptClass(klass);
        behaviour->SetEnabled(enabled);
        m_Owned.push_back(behaviour);
        return behaviour;
    }

    // A controller whose Idle state (layer 0) carries the behaviours in order.
    AnimatorController* BehaviourController(const std::vector<MonoBehaviour*>& behaviours)
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        m_Owned.push_back(controller);
        controller->SetName("Behaviours");
        std::string error;
        orvane::animation::ControllerConstant* constant =
            orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(kIdleToWalk), controller->GetAllocator(), error);
        EXPECT_NE(constant, nullptr) << error;
        controller->SetControllerConstant(constant, 4096);
        StateMachineBehaviourVectorDescription& description = controller->GetDescription();
        for (MonoBehaviour* behaviour : behaviours)
        {
            description.m_StateMachineBehaviourIndices.push_back(static_cast<uint32_t>(controller->GetBehaviourList().size()));
            controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>(behaviour));
        }
        description.m_StateMachineBehaviourRanges.push_back(
            {{CRC32::Compute("Base.Idle", 9), 0}, {0, static_cast<uint32_t>(behaviours.size())}});
        return controller;
    }

    // That controller played by a controller playable of the test's animator.
    AnimatorControllerPlayable* Play(const std::vector<MonoBehaviour*>& behaviours)
    {
        AnimatorController* controller = BehaviourController(behaviours);
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(m_Graph);
        playable->SetController(controller);
        playable->SetAnimator(m_Animator->GetInstanceID());
        EXPECT_TRUE(playable->HasBehaviours());
        return playable;
    }

    static void Step(AnimatorControllerPlayable& playable)
    {
        FrameData data;
        data.deltaTime = 0.1f;
        playable.PrepareFrame(data);
        playable.FirstUpdateComplete();
    }

    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : BehaviourProbe::gCalls)
            text += call + "; ";
        BehaviourProbe::gCalls.clear();
        return text;
    }

    Animator* m_Animator = nullptr;
    PlayableGraph* m_Graph = nullptr;
    std::vector<Object*> m_Owned;
};
}  // namespace

TEST_F(StateMachineBehaviourBindingsTest, StateMessagesReachTheMethodsOfTheirSignatureInOrder)
{
    AnimatorControllerPlayable* playable =
        Play({Behaviour(BehaviourProbe::Watcher::StaticClass()), Behaviour(BehaviourProbe::Bare::StaticClass()),
              Behaviour(BehaviourProbe::Counter::StaticClass()), Behaviour(BehaviourProbe::Counter::StaticClass(), false)});

    // Nothing before the first evaluated frame.
    EXPECT_FALSE(playable->SendStateMachineMessages(7));
    EXPECT_EQ(Calls(), "");

    Step(*playable);
    EXPECT_TRUE(playable->SendStateMachineMessages(7));
    EXPECT_EQ(Calls(), "Watcher enter Idle 0; Counter enter; ");
    Step(*playable);
    EXPECT_TRUE(playable->SendStateMachineMessages(7));
    // The watcher's update takes a float layer: never called; the disabled counter is skipped.
    EXPECT_EQ(Calls(), "Counter update Idle 0; ");
    // Move and IK: no behaviour has a method for them.
    EXPECT_FALSE(playable->SendStateMachineMessages(8));
    EXPECT_FALSE(playable->SendStateMachineMessages(16));
    EXPECT_EQ(Calls(), "");

    // The transition of duration 0 completes in its frame: Idle is left as the previous state.
    playable->SetTriggerByName("Go");
    Step(*playable);
    playable->SendStateMachineMessages(7);
    EXPECT_EQ(Calls(), "Watcher exit Idle 0; ");
}

// Played by the animator itself (its own graph), a controller's behaviours receive that animator's
// managed object, not null.
TEST_F(StateMachineBehaviourBindingsTest, TheBehavioursOfAnAnimatorsControllerReceiveThatAnimator)
{
    m_Animator->SetRuntimeAnimatorController(BehaviourController({Behaviour(BehaviourProbe::Watcher::StaticClass())}));
    ASSERT_TRUE(m_Animator->IsInitialized());
    m_Animator->Update(0.1f);
    EXPECT_EQ(Calls(), "Watcher enter Idle 0; ");
}

TEST_F(StateMachineBehaviourBindingsTest, AThrowingBehaviourIsReportedAndTheNextStillReceivesItsMessage)
{
    AnimatorControllerPlayable* playable =
        Play({Behaviour(BehaviourProbe::Thrower::StaticClass()), Behaviour(BehaviourProbe::Watcher::StaticClass())});
    LogCapture log;
    Step(*playable);
    EXPECT_TRUE(playable->SendStateMachineMessages(7));
    EXPECT_EQ(Calls(), "Thrower enter; Watcher enter Idle 0; ");
    // Reported once, against the playable's copy of the throwing behaviour.
    int reported = 0;
    for (const CapturedMessage& message : log.Messages())
        if (message.message.find("thrown by a behaviour") != std::string::npos)
        {
            ++reported;
            EXPECT_EQ(message.instanceID, playable->GetBehaviourInstanceIDs()[0]);
        }
    EXPECT_EQ(reported, 1);

    // Only the thrower: nothing ran to completion.
    AnimatorControllerPlayable* alone = Play({Behaviour(BehaviourProbe::Thrower::StaticClass())});
    Step(*alone);
    EXPECT_FALSE(alone->SendStateMachineMessages(7));
    EXPECT_EQ(Calls(), "Thrower enter; ");
}

TEST_F(StateMachineBehaviourBindingsTest, TheDispatchRefusesAMessageOfTwoBitsAndAnUnknownState)
{
    AnimatorControllerPlayable* playable =
        Play({Behaviour(BehaviourProbe::Watcher::StaticClass()), Behaviour(BehaviourProbe::Counter::StaticClass())});
    Step(*playable);
    AnimatorStateInfo info;
    ASSERT_TRUE(playable->GetStateInfo(0, kStateCurrent, info));
    LogCapture log;
    EXPECT_FALSE(SendStateMessage(playable->GetBehaviourContext(), info, 0, 3));
    EXPECT_EQ(log.CountOf(Format("Unknow Message ID: %x", 3u).c_str()), 2u);
    // The same state on another layer, and a state without behaviours: nothing is invoked.
    EXPECT_FALSE(SendStateMessage(playable->GetBehaviourContext(), info, 1, kOnStateEnter));
    info.fullPathID = CRC32::Compute("Base.Walk", 9);
    EXPECT_FALSE(SendStateMessage(playable->GetBehaviourContext(), info, 0, kOnStateEnter));
    EXPECT_EQ(Calls(), "");
}

// The managed animator's parameter calls by name and its layer weight reach the native animator;
// an unknown name or a parameter of the other type leaves the values and logs its warning once.
TEST_F(StateMachineBehaviourBindingsTest, ScriptsSetAnimatorParametersAndLayerWeightsByName)
{
    AnimatorController* controller = Object::Produce<AnimatorController>();
    m_Owned.push_back(controller);
    controller->SetName("Parameters");
    std::string error;
    orvane::animation::ControllerConstant* constant = orvane::animation::ReadControllerSource(
        orvane::animation::SplitSourceLines("parameter Speed float 0\nparameter Grounded bool 0\nparameter Jump trigger\n"
                                            "machine Base\n  state Idle\n    nomotion\nmachine Upper\n  state Wave\n    nomotion\n"
                                            "layer Base machine 0 weight 1\nlayer Upper machine 1 weight 0\n"),
        controller->GetAllocator(), error);
    ASSERT_NE(constant, nullptr) << error;
    controller->SetControllerConstant(constant, 4096);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    m_Animator->SetRuntimeAnimatorController(controller);
    ASSERT_TRUE(m_Animator->IsInitialized());
    auto* managed = static_cast<VexraEngine::Animator*>(BehaviourProbe::gAnimator);
    auto hash = [](const char* name) { return static_cast<int32_t>(CRC32::Compute(name, std::strlen(name))); };

    LogCapture log;
    managed->SetFloat(cv::Str("Speed"), 0.75f);
    managed->SetBool(cv::Str("Grounded"), true);
    managed->SetTrigger(cv::Str("Jump"));
    managed->SetLayerWeight(1, 0.5f);
    float speed = 0.0f;
    bool grounded = false, jump = false;
    EXPECT_EQ(m_Animator->GetControllerPlayable()->GetFloat(static_cast<uint32_t>(hash("Speed")), speed), kParameterOK);
    EXPECT_EQ(speed, 0.75f);
    EXPECT_EQ(m_Animator->GetBool(hash("Grounded"), grounded), kParameterOK);
    EXPECT_TRUE(grounded);
    EXPECT_EQ(m_Animator->GetBool(hash("Jump"), jump), kParameterOK);
    EXPECT_TRUE(jump);
    EXPECT_EQ(m_Animator->GetLayerWeight(1), 0.5f);
    EXPECT_EQ(log.Count(), 0u);

    managed->SetFloat(cv::Str("Missing"), 1.0f);
    managed->SetBool(cv::Str("Speed"), false);
    managed->SetTrigger(cv::Str());
    EXPECT_EQ(m_Animator->GetControllerPlayable()->GetFloat(static_cast<uint32_t>(hash("Speed")), speed), kParameterOK);
    EXPECT_EQ(speed, 0.75f);
    EXPECT_EQ(log.CountOf("Parameter 'Missing' does not exist."), 1u);
    EXPECT_EQ(log.CountOf("Parameter type 'Speed' does not match."), 1u);
    EXPECT_EQ(log.CountOf("Parameter '' does not exist."), 1u);
    EXPECT_EQ(log.Count(), 3u);
    // No frame has run: no root motion.
    const Vector3f delta = managed->get_deltaPosition();
    EXPECT_EQ(delta.x + delta.y + delta.z, 0.0f);
}
