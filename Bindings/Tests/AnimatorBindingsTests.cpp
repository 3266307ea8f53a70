// Scripts drive animators through the managed Animator and AnimatorOverrideController: parameters
// by name and by hash into a second state, the state and clip records read frame by frame, the
// pose the clips give, Play as a cross-fade of no duration, the parameter warnings, the look-at
// weights, and an override controller swapping a clip; the controller's state behaviour receives
// the state's enter and exit.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorControllers.h"
#include "Runtime/AnimationEvaluation/ControllerSource.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/ClipSource/Tests/ClipSourceSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptingAPI/MarkerClasses.h"

namespace AnimatorProbe
{
CV_NAMESPACE("AnimatorProbe");

inline std::vector<std::string> gStateCalls;

inline uint32_t Hash(const char* text) { return CRC32::Compute(text, std::strlen(text)); }

// Notes the enter and exit of the state it is on, by its full path.
class StateWatcher final : public VexraEngine::StateMachineBehaviour
{
public:
    static std::string Name(const VexraEngine::AnimatorStateInfo& info)
    {
        for (const char* name : {"Base.Idle", "Base.Walk"})
            if (static_cast<uint32_t>(info.m_FullPathHash) == Hash(name))
                return name;
        return "?";
    }
    void OnStateEnter(VexraEngine::Animator*, VexraEngine::AnimatorStateInfo info, int32_t layer)
    {
        gStateCalls.push_back(Format("enter %s %d", Name(info).c_str(), layer).c_str());
    }
    void OnStateExit(VexraEngine::Animator*, VexraEngine::AnimatorStateInfo info, int32_t layer)
    {
        gStateCalls.push_back(Format("exit %s %d", Name(info).c_str(), layer).c_str());
    }
    CV_CLASS(StateWatcher, VexraEngine::StateMachineBehaviour, CV_METHODS(OnStateEnter, OnStateExit));
};

// A behaviour every animator of its controller uses as it is.
class SharedWatcher final : public VexraEngine::StateMachineBehaviour
{
public:
    CV_CLASS(SharedWatcher, VexraEngine::StateMachineBehaviour,
             cvb.ClassAttribute(VexraEngine::SharedBetweenAnimatorsAttribute::StaticClass()));
};
}  // namespace AnimatorProbe

void RegisterAnimatorTestScripts(cv::Image* image)
{
    cv::RegisterClass<AnimatorProbe::StateWatcher>(image);
    cv::RegisterClass<AnimatorProbe::SharedWatcher>(image);
}

namespace
{
using AnimatorProbe::Hash;
using ManagedAnimator = VexraEngine::Animator;

// Idle plays clip 0, Walk clip 1; Idle goes to Walk at once when Speed is above 0.5 and Go is set.
constexpr const char* kWalker = R"(
parameter Speed float 0
parameter Go trigger
parameter Grounded bool 1
machine Base
  state Idle loop
    tree
      leaf 0
    transition Walk duration 0
      when greater Speed 0.5
      when if Go
  state Walk loop
    tree
      leaf 1
layer Base machine 0 weight 1
)";

class AnimatorBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        AnimatorProbe::gStateCalls.clear();
        m_Cube = MakeGameObject("Cube");
        MakeGameObject("Body", &TransformOf(m_Cube));
        m_Animator = static_cast<Animator*>(AddComponent(*m_Cube, Animator::GetClassTypeStatic()));
        m_Slide = Clip("slide", Vector3f(2, 0, 0));
        m_Lift = Clip("lift", Vector3f(0, 4, 0));
        m_Sink = Clip("sink", Vector3f(0, -6, 0));
    }
    void TearDown() override
    {
        // The animator lets its graph and its controller go before the director frees the handles.
        m_Animator->Rebind();
        DirectorManager::Shutdown();
        for (Object* object : m_Owned)
            Object::Delete(object);
        m_Owned.clear();
        AnimatorProbe::gStateCalls.clear();
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }

    // A clip of one second moving Body from the origin to `to`.
    AnimationClip* Clip(const char* name, const Vector3f& to)
    {
        AnimationClip* clip = ProduceClipFromSource(Format("name %s\nmuscle 0 1\nloop 0\ndense 2 3 1 0  0 0 0  %g %g %g\n"
                                                           "delta 0 %g\ndelta 0 %g\ndelta 0 %g\nbinding %u 1 4 0 0\n",
                                                           name, to.x, to.y, to.z, to.x, to.y, to.z, Hash("Body"))
                                                        .c_str());
        clip->SetName(name);
        m_Owned.push_back(clip);
        return clip;
    }
    // The walker over the slide and lift clips, with a state watcher on Idle.
    AnimatorController* Walker()
    {
        AnimatorController* controller = Object::Produce<AnimatorController>();
        m_Owned.push_back(controller);
        controller->SetName("Walker");
        std::string error;
        orvane::animation::ControllerConstant* constant =
            orvane::animation::ReadControllerSource(orvane::animation::SplitSourceLines(kWalker), controller->GetAllocator(), error);
        EXPECT_NE(constant, nullptr) << error;
        controller->SetControllerConstant(constant, 4096);
        for (const char* name : {"Speed", "Go", "Grounded", "Base", "Idle", "Walk"})
            controller->GetStringTable()[Hash(name)] = name;
        controller->GetClipList().push_back(PPtr<AnimationClip>(m_Slide));
        controller->GetClipList().push_back(PPtr<AnimationClip>(m_Lift));
        MonoBehaviour* watcher = Object::Produce<MonoBehaviour>();
        watcher->Reset();
        watcher->SetScriptClass(AnimatorProbe::StateWatcher::StaticClass());
        watcher->SetEnabled(true);
        m_Owned.push_back(watcher);
        StateMachineBehaviourVectorDescription& description = controller->GetDescription();
        description.m_StateMachineBehaviourIndices.push_back(0);
        controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>(watcher));
        description.m_StateMachineBehaviourRanges.push_back({{Hash("Base.Idle"), 0}, {0, 1}});
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    // The animator playing the walker, as the script sees it.
    ManagedAnimator* Scripted()
    {
        auto* animator = static_cast<ManagedAnimator*>(Wrap(m_Animator));
        animator->set_runtimeAnimatorController(static_cast<VexraEngine::RuntimeAnimatorController*>(Wrap(Walker())));
        return animator;
    }
    Vector3f Body() const { return static_cast<Transform*>(m_Cube->GetTransform())->FindRelativeTransformWithPath("Body")->GetLocalPosition(); }
    static std::string StateCalls()
    {
        std::string text;
        for (const std::string& call : AnimatorProbe::gStateCalls)
            text += call + "; ";
        AnimatorProbe::gStateCalls.clear();
        return text;
    }

    GameObject* m_Cube = nullptr;
    Animator* m_Animator = nullptr;
    AnimationClip* m_Slide = nullptr;
    AnimationClip* m_Lift = nullptr;
    AnimationClip* m_Sink = nullptr;
    std::vector<Object*> m_Owned;
};
}  // namespace

// A float set by hash and a trigger by name take the animator from Idle to Walk; each frame's
// state record, clip record and pose follow the state's clip, and the behaviour on Idle receives
// its enter and exit.
TEST_F(AnimatorBindingsTest, ScriptsDriveAnAnimatorThroughAFloatAndATriggerIntoASecondState)
{
    ManagedAnimator* animator = Scripted();
    EXPECT_EQ(Native(animator->get_runtimeAnimatorController()), m_Animator->GetRuntimeAnimatorController());
    LogCapture log;
    struct Frame
    {
        const char* parameters;  // what the script sets before the frame
        const char* state;
        float normalizedTime;
        AnimationClip* clip;
        Vector3f body;
    };
    const Frame frames[] = {
        {"", "Idle", 0.25f, m_Slide, {0.5f, 0, 0}},
        {"Speed", "Idle", 0.5f, m_Slide, {1.0f, 0, 0}},  // the trigger is missing
        {"Go", "Walk", 0.0f, m_Lift, {0, 0, 0}},  // left at once: the new state starts
        {"", "Walk", 0.25f, m_Lift, {0, 1.0f, 0}},
    };
    for (const Frame& f : frames)
    {
        SCOPED_TRACE(f.state + std::string(" ") + f.parameters);
        if (std::strcmp(f.parameters, "Speed") == 0)
            animator->SetFloat(static_cast<int32_t>(Hash("Speed")), 1.0f);
        if (std::strcmp(f.parameters, "Go") == 0)
        {
            animator->SetTrigger(cv::Str("Go"));
            EXPECT_TRUE(animator->GetBool(cv::Str("Go")));
        }
        animator->Update(0.25f);
        const VexraEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(static_cast<uint32_t>(info.m_ShortNameHash), Hash(f.state));
        EXPECT_EQ(static_cast<uint32_t>(info.m_FullPathHash), Hash((std::string("Base.") + f.state).c_str()));
        EXPECT_NEAR(info.m_NormalizedTime, f.normalizedTime, 1e-4f);
        EXPECT_FLOAT_EQ(info.m_Length, 1.0f);
        EXPECT_EQ(info.m_Loop, 1);
        cv::Array<VexraEngine::AnimatorClipInfo>* clips = animator->GetCurrentAnimatorClipInfo(0);
        ASSERT_EQ(clips->Length(), 1);
        EXPECT_EQ(clips->Elements()[0].m_ClipInstanceID, f.clip->GetInstanceID());
        EXPECT_FLOAT_EQ(clips->Elements()[0].m_Weight, 1.0f);
        EXPECT_FALSE(animator->IsInTransition(0));
        EXPECT_TRUE(Near(Body(), f.body)) << Body().x << " " << Body().y;
    }
    // The trigger was consumed by the transition; the bool kept its default.
    EXPECT_FALSE(animator->GetBool(static_cast<int32_t>(Hash("Go"))));
    EXPECT_TRUE(animator->GetBool(static_cast<int32_t>(Hash("Grounded"))));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(StateCalls(), "enter Base.Idle 0; exit Base.Idle 0; ");
}

// The controller's behaviours as its animators hold them: one marked shared between animators is
// the controller's own instance in every animator, any other is a copy of each animator's own
// (hidden, hide flags 61), which goes with that animator's playable when it lets the controller go.
TEST_F(AnimatorBindingsTest, ASharedBehaviourIsOneInstanceAndOthersAreOnePerAnimator)
{
    AnimatorController* controller = Walker();
    MonoBehaviour* watcher = static_cast<MonoBehaviour*>(Object::IDToPointer(controller->GetBehaviourList()[0].GetInstanceID()));
    MonoBehaviour* shared = Object::Produce<MonoBehaviour>();
    shared->Reset();
    shared->SetScriptClass(AnimatorProbe::SharedWatcher::StaticClass());
    shared->SetEnabled(true);
    m_Owned.push_back(shared);
    controller->GetBehaviourList().push_back(PPtr<MonoBehaviour>(shared));

    GameObject* twin = MakeGameObject("Twin");
    MakeGameObject("Body", &TransformOf(twin));
    Animator* second = static_cast<Animator*>(AddComponent(*twin, Animator::GetClassTypeStatic()));
    std::vector<int32_t> copies;
    for (Animator* animator : {m_Animator, second})
    {
        animator->SetRuntimeAnimatorController(controller);
        animator->Update(0.0f);
        ASSERT_NE(animator->GetControllerPlayable(), nullptr);
        const std::vector<int32_t>& ids = animator->GetControllerPlayable()->GetBehaviourInstanceIDs();
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[1], shared->GetInstanceID()) << "the shared behaviour is the controller's own";
        EXPECT_NE(ids[0], watcher->GetInstanceID()) << "the other is a copy";
        Object* copy = Object::IDToPointer(ids[0]);
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(copy->Is<MonoBehaviour>());
        EXPECT_EQ(static_cast<MonoBehaviour*>(copy)->GetScriptCache()->klass, AnimatorProbe::StateWatcher::StaticClass());
        EXPECT_EQ(copy->GetHideFlags(), 61u);
        copies.push_back(ids[0]);
    }
    EXPECT_NE(copies[0], copies[1]) << "one copy per animator";

    second->SetRuntimeAnimatorController(nullptr);
    DirectorManager::Get().ProcessCommands();   // the graph's playables go
    EXPECT_EQ(Object::IDToPointer(copies[1]), nullptr) << "the copy goes with its animator's controller";
    EXPECT_NE(Object::IDToPointer(copies[0]), nullptr);
    EXPECT_NE(Object::IDToPointer(shared->GetInstanceID()), nullptr) << "the shared one stays";
    EXPECT_NE(Object::IDToPointer(watcher->GetInstanceID()), nullptr);
    // The second animator goes while the director still holds its graph's handle (the fixture's
    // tear-down lets the director go before it destroys what the test made).
    DestroyObject(twin);
}

// Play is a cross-fade of no duration at the normalized time; a cross-fade with a duration blends;
// a layer the controller lacks plays nothing and is the animator's warning.
TEST_F(AnimatorBindingsTest, PlayIsACrossFadeOfNoDurationAtTheNormalizedTime)
{
    ManagedAnimator* animator = Scripted();
    animator->Update(0.1f);
    animator->Play(cv::Str("Walk"), 0, 0.5f);
    animator->Update(0.0f);
    VexraEngine::AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(static_cast<uint32_t>(info.m_ShortNameHash), Hash("Walk"));
    EXPECT_NEAR(info.m_NormalizedTime, 0.5f, 1e-4f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(Near(Body(), Vector3f(0, 2, 0)));

    animator->CrossFade(static_cast<int32_t>(Hash("Idle")), 0.5f, 0, 0.0f);
    animator->Update(0.1f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(static_cast<uint32_t>(animator->GetCurrentAnimatorStateInfo(0).m_ShortNameHash), Hash("Walk"));
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)->Length(), 1);

    LogCapture log;
    info = animator->GetCurrentAnimatorStateInfo(3);
    EXPECT_EQ(info.m_FullPathHash, 0);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(-1)->Length(), 0);
    EXPECT_FALSE(animator->IsInTransition(7));
    EXPECT_EQ(log.CountOf("Invalid Layer Index '3'"), 1u);
    EXPECT_EQ(log.CountOf("Invalid Layer Index '-1'"), 1u);
    EXPECT_EQ(log.CountOf("Invalid Layer Index '7'"), 1u);
}

// Parameters that are missing or of another type are warnings with the name, or "Hash %d" for the
// entries by hash; they change nothing and the getters answer false.
TEST_F(AnimatorBindingsTest, ParameterErrorsAreWarningsByNameOrByHash)
{
    ManagedAnimator* animator = Scripted();
    animator->Update(0.0f);
    const int32_t missing = static_cast<int32_t>(Hash("Missing"));
    const int32_t speed = static_cast<int32_t>(Hash("Speed"));
    struct Case
    {
        const char* what;
        void (*call)(ManagedAnimator*);
        std::string warning;
    };
    const Case cases[] = {
        {"float by name", [](ManagedAnimator* a) { a->SetFloat(cv::Str("Missing"), 1.0f); }, "Parameter 'Missing' does not exist."},
        {"float by hash", [](ManagedAnimator* a) { a->SetFloat(static_cast<int32_t>(Hash("Missing")), 1.0f); },
         Format("Parameter 'Hash %d' does not exist.", missing).c_str()},
        {"bool by hash on a float", [](ManagedAnimator* a) { a->SetBool(static_cast<int32_t>(Hash("Speed")), true); },
         Format("Parameter type 'Hash %d' does not match.", speed).c_str()},
        {"bool by name on a float", [](ManagedAnimator* a) { a->SetBool(cv::Str("Speed"), true); }, "Parameter type 'Speed' does not match."},
        {"get by name", [](ManagedAnimator* a) { EXPECT_FALSE(a->GetBool(cv::Str("Missing"))); }, "Parameter 'Missing' does not exist."},
        {"get by hash", [](ManagedAnimator* a) { EXPECT_FALSE(a->GetBool(static_cast<int32_t>(Hash("Missing")))); },
         Format("Parameter 'Hash %d' does not exist.", missing).c_str()},
        {"reset trigger", [](ManagedAnimator* a) { a->ResetTrigger(cv::Str("Missing")); }, "Parameter 'Missing' does not exist."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        c.call(animator);
        const std::vector<CapturedMessage> messages = log.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, c.warning);
        EXPECT_EQ(messages[0].mode, uint32_t(kLogModeWarning));
        EXPECT_EQ(messages[0].instanceID, m_Animator->GetInstanceID());
    }
    float value = -1.0f;
    EXPECT_EQ(m_Animator->GetControllerPlayable()->GetFloat(static_cast<uint32_t>(speed), value), kParameterOK);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(ManagedAnimator::StringToHash(cv::Str("Speed")), speed);
    EXPECT_EQ(ManagedAnimator::StringToHash(cv::Str()), 0);
}

// The look-at weights are scaled by the weight, the clamp weight is its own; speed, the bound
// outputs, the IK pass flag and the log-warnings flag (on from the start) are the animator's; a
// destroyed animator raises.
TEST_F(AnimatorBindingsTest, LookAtWeightsSpeedAndADestroyedAnimator)
{
    ManagedAnimator* animator = Scripted();
    animator->SetLookAtWeight(0.5f, 1.0f, 1.0f, 1.0f, 0.5f);
    const float* weights = m_Animator->GetLookAtWeights();
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights[2], 0.5f);
    EXPECT_FLOAT_EQ(weights[3], 0.5f);
    animator->SetLookAtWeight(0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.0f);
    EXPECT_FLOAT_EQ(weights[2], 0.5f);
    animator->set_speed(2.0f);
    EXPECT_FLOAT_EQ(animator->get_speed(), 2.0f);
    animator->Update(0.125f);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime, 0.25f, 1e-4f);
    EXPECT_EQ(animator->get_hasBoundPlayables(), m_Animator->HasBoundPlayables());
    EXPECT_FALSE(animator->CheckIfInIKPassInternal());
    EXPECT_TRUE(animator->get_logWarnings());
    animator->set_runtimeAnimatorController(nullptr);
    EXPECT_EQ(animator->get_runtimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->GetCurrentAnimatorClipInfo(0)->Length(), 0);

    GameObject* other = MakeGameObject("Other");
    auto* gone = static_cast<ManagedAnimator*>(Wrap(AddComponent(*other, Animator::GetClassTypeStatic())));
    DestroyObject(other);
    EXPECT_MANAGED_THROW(gone->Play(cv::Str("Walk")), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(gone->SetFloat(cv::Str("Speed"), 1.0f), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(gone->GetCurrentAnimatorStateInfo(0), System::NullReferenceException, "");
    EXPECT_MANAGED_THROW(gone->get_logWarnings(), System::NullReferenceException, "");
}

// An override controller made by a script over the walker swaps Idle's clip: the pose follows the
// new clip; its base is the plain controller at the end of a chain of overrides.
TEST_F(AnimatorBindingsTest, AnOverrideControllerSwapsAClipAndThePoseFollows)
{
    ManagedAnimator* animator = Scripted();
    VexraEngine::RuntimeAnimatorController* walker = animator->get_runtimeAnimatorController();
    auto* overrides = cv::New<VexraEngine::AnimatorOverrideController>();
    overrides->Construct(walker);
    auto* native = static_cast<AnimatorOverrideController*>(Native(overrides));
    ASSERT_NE(native, nullptr);
    m_Owned.push_back(native);
    EXPECT_EQ(native->GetAnimatorController(), Native(walker)->GetInstanceID());
    EXPECT_EQ(Native(overrides->get_Item(cv::Str("slide"))), m_Slide);

    auto* sink = static_cast<VexraEngine::AnimationClip*>(Wrap(m_Sink));
    overrides->set_Item(cv::Str("slide"), sink);
    EXPECT_EQ(overrides->get_Item(cv::Str("slide")), sink);
    EXPECT_EQ(overrides->Internal_GetClipByName(cv::Str("slide"), false), sink);
    animator->set_runtimeAnimatorController(overrides);
    animator->Update(0.5f);
    EXPECT_TRUE(Near(Body(), Vector3f(0, -3, 0))) << Body().y;
    cv::Array<VexraEngine::AnimatorClipInfo>* clips = animator->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips->Length(), 1);
    EXPECT_EQ(clips->Elements()[0].m_ClipInstanceID, m_Sink->GetInstanceID());

    // Over an override, the new one's base is the walker itself; setting an override as the base
    // is refused with the override controller's own message.
    auto* chained = cv::New<VexraEngine::AnimatorOverrideController>();
    chained->Construct(overrides);
    auto* chainedNative = static_cast<AnimatorOverrideController*>(Native(chained));
    m_Owned.push_back(chainedNative);
    EXPECT_EQ(chainedNative->GetAnimatorController(), Native(walker)->GetInstanceID());
    LogCapture log;
    chained->set_runtimeAnimatorController(overrides);
    EXPECT_EQ(chainedNative->GetAnimatorController(), Native(walker)->GetInstanceID());
    EXPECT_EQ(log.Count(), 1u);
    // The override taken away: the effective clip is the original again, the override none; without
    // a base no clip has that name.
    overrides->set_Item(static_cast<VexraEngine::AnimationClip*>(Wrap(m_Slide)), nullptr);
    EXPECT_EQ(Native(overrides->get_Item(cv::Str("slide"))), m_Slide);
    EXPECT_EQ(overrides->Internal_GetClipByName(cv::Str("slide"), false), nullptr);
    auto* empty = cv::New<VexraEngine::AnimatorOverrideController>();
    empty->Construct();
    m_Owned.push_back(Native(empty));
    EXPECT_EQ(empty->get_Item(cv::Str("slide")), nullptr);
}

namespace
{
using VexraEngine::Experimental::Director::PlayableHandle;

// A managed playable value of a native playable.
template <class Managed>
Managed ValueOf(Playable& playable)
{
    const HandleOfPlayable native = playable.GetHandle();
    Managed value;
    value.handle.m_Handle = native.m_Node;
    value.handle.m_Version = static_cast<int32_t>(native.m_Version);
    return value;
}

// Frames of the player's stages 2 to 5 through the director.
void RunDirectorFrames(int frames, float delta)
{
    DirectorManager& director = DirectorManager::Get();
    for (int frame = 0; frame < frames; ++frame)
    {
        director.ProcessCommands();
        director.BeginFrame(1.0f, delta, delta);
        for (int32_t stage = 2; stage <= 5; ++stage)
            director.RunStage(stage, true);
    }
}

using PlayableBindingsTest = AnimatorBindingsTest;
}  // namespace

// A graph of the lift clip under an offset playable, output to the animator at full weight: the
// script sets the clip's speed and flags and the offset through their values, and the pose follows
// the clip at the script's speed over the controller's own.
TEST_F(PlayableBindingsTest, AGraphOfAClipAndAnOffsetPlayableDrivesAnAnimator)
{
    Scripted();
    ASSERT_TRUE(m_Animator->IsInitialized());
    PlayableGraph* graph = PlayableGraph::Create();
    ::AnimationClipPlayable* clip = ::AnimationClipPlayable::Create(graph, m_Lift);
    ::AnimationOffsetPlayable* offset = ::AnimationOffsetPlayable::Create(graph);
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "Scripted");
    ASSERT_TRUE(Playable::Connect(clip, offset, 0, -1));
    output->SetSourcePlayable(offset);
    output->SetWeight(1.0f);
    output->SetTarget(m_Animator);
    graph->SetTimeUpdateMode(kUpdateGameTime);

    auto clipValue = ValueOf<VexraEngine::Experimental::Director::AnimationClipPlayable>(*clip);
    auto offsetValue = ValueOf<VexraEngine::Experimental::Director::AnimationOffsetPlayable>(*offset);
    EXPECT_EQ(Native(clipValue.get_clip()), m_Lift);
    EXPECT_FLOAT_EQ(clipValue.get_speed(), 1.0f);
    clipValue.set_speed(2.0f);
    EXPECT_DOUBLE_EQ(clip->GetSpeed(), 2.0);
    clipValue.set_applyFootIK(false);
    clipValue.set_removeStartOffset(true);
    EXPECT_FALSE(clip->GetApplyFootIK());
    EXPECT_TRUE(clipValue.get_removeStartOffset());
    offsetValue.set_position(Vector3f(1, 2, 3));
    EXPECT_TRUE(Near(offsetValue.get_position(), Vector3f(1, 2, 3)));
    offsetValue.set_rotation(Quaternionf(0, 0, 0, 2));  // read back normalized
    const Quaternionf rotation = offsetValue.get_rotation();
    EXPECT_FLOAT_EQ(rotation.w, 1.0f);
    offsetValue.set_rotation(Quaternionf(0, 0, 0, 1));
    offsetValue.set_position(Vector3f(0, 0, 0));

    graph->Play();
    // Six frames of 0.05 s: 0.6 s of the clip at speed 2, over the controller's slide.
    RunDirectorFrames(6, 0.05f);
    EXPECT_NEAR(clip->GetTime(), 0.6, 1e-4);
    EXPECT_TRUE(Near(Body(), Vector3f(0, 2.4f, 0))) << Body().x << " " << Body().y;
    clipValue.set_speed(0.0f);
    RunDirectorFrames(2, 0.05f);
    EXPECT_TRUE(Near(Body(), Vector3f(0, 2.4f, 0))) << Body().x << " " << Body().y;
    EXPECT_TRUE(static_cast<ManagedAnimator*>(Wrap(m_Animator))->get_hasBoundPlayables());
    PlayableGraph::Destroy(graph->GetHandle());
}

// The handle check runs first in every entry, the layer count and the parameter entries included:
// a default handle, a deleted playable and a null node, each with its exception and text.
TEST_F(PlayableBindingsTest, EveryEntryChecksTheHandleFirst)
{
    PlayableGraph* graph = PlayableGraph::Create();
    ::AnimationClipPlayable* doomed = ::AnimationClipPlayable::Create(graph, m_Slide);
    PlayableHandle deleted = ValueOf<VexraEngine::Experimental::Director::AnimationClipPlayable>(*doomed).handle;
    graph->DestroyPlayable(doomed->GetHandle());
    graph->FlushDestroyed();
    PlayableHandle nullNode;
    nullNode.m_Version = 11;
    const std::string kDefault =
        "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method";
    const std::string kNull =
        "The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.";
    const std::string kDeleted = "The playable passed as an argument is invalid. It may have been deleted.";
    struct Handle
    {
        const char* what;
        PlayableHandle handle;
        const char* exception;
        std::string text;  // the message, or the parameter name for ArgumentNullException
    };
    const Handle handles[] = {{"default", PlayableHandle{}, "ArgumentException", kDefault},
                              {"deleted", deleted, "InvalidOperationException", kDeleted},
                              {"null node", nullNode, "ArgumentNullException", kNull}};
    struct Entry
    {
        const char* what;
        void (*call)(PlayableHandle*);
    };
    using Clip = VexraEngine::Experimental::Director::AnimationClipPlayable;
    using Offset = VexraEngine::Experimental::Director::AnimationOffsetPlayable;
    using Controller = VexraEngine::Experimental::Director::AnimatorControllerPlayable;
    const Entry entries[] = {
        {"clip speed", [](PlayableHandle* h) { Clip::GetSpeed(h); }},
        {"clip set speed", [](PlayableHandle* h) { Clip::SetSpeed(h, 2.0f); }},
        {"clip", [](PlayableHandle* h) { Clip::GetAnimationClip(h); }},
        {"offset position", [](PlayableHandle* h) { Offset::GetPosition(h); }},
        {"layer count", [](PlayableHandle* h) { Controller::GetLayerCountInternal(h); }},
        {"state info", [](PlayableHandle* h) { Controller::GetCurrentAnimatorStateInfoInternal(h, 0); }},
        {"set float by hash", [](PlayableHandle* h) { Controller::SetFloatID(h, 5, 1.0f); }},
        {"get bool by name", [](PlayableHandle* h) { Controller::GetBoolString(h, cv::Str("Go")); }},
        {"controlled by a curve", [](PlayableHandle* h) { Controller::IsParameterControlledByCurveID(h, 5); }},
    };
    for (const Handle& h : handles)
        for (const Entry& e : entries)
        {
            SCOPED_TRACE(std::string(h.what) + ", " + e.what);
            PlayableHandle copy = h.handle;
            try
            {
                e.call(&copy);
                ADD_FAILURE() << "no exception";
            }
            catch (System::Exception* exception)
            {
                const char* kind = dynamic_cast<System::ArgumentNullException*>(exception) != nullptr       ? "ArgumentNullException"
                                   : dynamic_cast<System::ArgumentException*>(exception) != nullptr         ? "ArgumentException"
                                   : dynamic_cast<System::InvalidOperationException*>(exception) != nullptr ? "InvalidOperationException"
                                                                                                            : "another exception";
                EXPECT_STREQ(kind, h.exception);
                EXPECT_EQ(Utf8Of(std::strcmp(kind, "ArgumentNullException") == 0 ? exception->paramName : exception->message), h.text);
            }
        }
    // A live playable of another kind is refused too.
    ::AnimationOffsetPlayable* offset = ::AnimationOffsetPlayable::Create(graph);
    PlayableHandle wrongKind = ValueOf<Offset>(*offset).handle;
    EXPECT_MANAGED_THROW(Clip::GetSpeed(&wrongKind), System::InvalidOperationException,
                         "The playable passed as an argument is not of the kind this call takes.");
    PlayableGraph::Destroy(graph->GetHandle());
}

// The controller playable's queries and parameters through its value: the layer, state, clip and
// parameter records; parameter failures are the playable's warnings with the controller's id (an
// unbound controller's "Animator has not been initialized."), one per bit in order; the list form
// of the clip records reuses a list's array that is long enough.
TEST_F(PlayableBindingsTest, TheControllerPlayablesQueriesAndParameters)
{
    using Controller = VexraEngine::Experimental::Director::AnimatorControllerPlayable;
    PlayableGraph* graph = PlayableGraph::Create();
    AnimatorController* walker = Walker();
    ::AnimatorControllerPlayable* native = ::AnimatorControllerPlayable::Create(graph);
    native->SetController(walker);
    Controller playable = ValueOf<Controller>(*native);
    EXPECT_EQ(Native(playable.get_animatorController()), walker);
    EXPECT_EQ(playable.GetLayerCount(), 1);
    EXPECT_EQ(playable.GetLayerIndex(cv::Str("Base")), 0);
    EXPECT_FLOAT_EQ(playable.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(playable.get_parameterCount(), 3);
    cv::Array<VexraEngine::AnimatorControllerParameter*>* parameters = playable.get_parameters();
    ASSERT_EQ(parameters->Length(), 3);
    EXPECT_EQ(Utf8Of(parameters->Elements()[0]->get_name()), "Speed");
    EXPECT_EQ(Utf8Of(parameters->Elements()[2]->get_name()), "Grounded");
    EXPECT_EQ(parameters->Elements()[0]->get_type(), 1);
    EXPECT_EQ(parameters->Elements()[1]->get_type(), 9);
    EXPECT_EQ(parameters->Elements()[2]->get_type(), 4);
    EXPECT_TRUE(parameters->Elements()[2]->get_defaultBool());
    EXPECT_EQ(Utf8Of(playable.GetLayerName(0)), "Base");
    EXPECT_EQ(Utf8Of(Controller::ResolveHashInternal(&playable.handle, static_cast<int32_t>(Hash("Walk")))), "Walk");
    EXPECT_TRUE(playable.HasState(0, static_cast<int32_t>(Hash("Walk"))));
    EXPECT_EQ(Controller::StringToHash(cv::Str("Walk")), static_cast<int32_t>(Hash("Walk")));

    FrameData data;
    data.deltaTime = 0.25f;
    native->PrepareFrame(data);
    native->FirstUpdateComplete();
    const VexraEngine::AnimatorStateInfo info = playable.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(static_cast<uint32_t>(info.m_FullPathHash), Hash("Base.Idle"));
    EXPECT_EQ(playable.GetAnimatorTransitionInfo(0).m_FullPath, 0);
    EXPECT_EQ(playable.GetCurrentAnimatorClipInfoCount(0), 1);
    auto* list = cv::New<System::Collections::Generic::List<VexraEngine::AnimatorClipInfo>>();
    list->_items = cv::Array<VexraEngine::AnimatorClipInfo>::New(4);
    cv::Array<VexraEngine::AnimatorClipInfo>* own = list->_items;
    playable.GetCurrentAnimatorClipInfo(0, list);
    EXPECT_EQ(list->_items, own);
    EXPECT_EQ(list->_size, 1);
    EXPECT_EQ(own->Elements()[0].m_ClipInstanceID, m_Slide->GetInstanceID());
    list->_items = cv::Array<VexraEngine::AnimatorClipInfo>::New(0);
    playable.GetCurrentAnimatorClipInfo(0, list);
    EXPECT_EQ(list->_items->Length(), 1);

    playable.SetFloat(cv::Str("Speed"), 0.75f);
    EXPECT_FLOAT_EQ(playable.GetFloat(static_cast<int32_t>(Hash("Speed"))), 0.75f);
    EXPECT_FALSE(playable.IsParameterControlledByCurve(cv::Str("Speed")));
    {
        LogCapture log;
        playable.SetInteger(static_cast<int32_t>(Hash("Speed")), 3);
        playable.SetTrigger(cv::Str("Missing"));
        EXPECT_EQ(playable.GetInteger(cv::Str("Speed")), 0);
        EXPECT_FALSE(playable.IsParameterControlledByCurve(cv::Str("Missing")));
        native->ReportParameterResult(6, "Speed");
        const std::vector<CapturedMessage> messages = log.Messages();
        const std::vector<std::string> expected = {Format("Parameter type 'Hash %d' does not match.", static_cast<int32_t>(Hash("Speed"))).c_str(),
                                                   "Parameter 'Missing' does not exist.", "Parameter type 'Speed' does not match.",
                                                   "Parameter 'Missing' does not exist.", "Parameter type 'Speed' does not match.",
                                                   "Parameter 'Speed' does not exist."};
        ASSERT_EQ(messages.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(messages[i].message, expected[i]) << i;
            EXPECT_EQ(messages[i].mode, uint32_t(kLogModeWarning)) << i;
            EXPECT_EQ(messages[i].instanceID, walker->GetInstanceID()) << i;
        }
    }
    // Play goes to the state at once.
    playable.Play(static_cast<int32_t>(Hash("Walk")), 0, 0.0f);
    native->PrepareFrame(data);
    EXPECT_EQ(static_cast<uint32_t>(playable.GetCurrentAnimatorStateInfo(0).m_ShortNameHash), Hash("Walk"));

    ::AnimatorControllerPlayable* unbound = ::AnimatorControllerPlayable::Create(graph);
    Controller empty = ValueOf<Controller>(*unbound);
    LogCapture log;
    empty.SetFloat(cv::Str("Speed"), 1.0f);
    EXPECT_FLOAT_EQ(empty.GetFloat(static_cast<int32_t>(Hash("Speed"))), 0.0f);
    EXPECT_EQ(log.CountOf("Animator has not been initialized."), 2u);
    EXPECT_EQ(log.Count(), 2u);
    PlayableGraph::Destroy(graph->GetHandle());
}

// The controller playable's cross-fade defaults: a plain cross-fade without a time passes negative
// infinity, which keeps the state already playing as it is; a cross-fade in fixed time without a
// time passes 0, which starts the state again from its beginning through a transition. By name
// and by hash alike.
TEST_F(PlayableBindingsTest, TheControllerPlayablesCrossFadeDefaults)
{
    using Controller = VexraEngine::Experimental::Director::AnimatorControllerPlayable;
    const int32_t idle = static_cast<int32_t>(Hash("Idle"));
    for (bool byName : {false, true})
    {
        SCOPED_TRACE(byName ? "by name" : "by hash");
        PlayableGraph* graph = PlayableGraph::Create();
        ::AnimatorControllerPlayable* native = ::AnimatorControllerPlayable::Create(graph);
        native->SetController(Walker());
        Controller playable = ValueOf<Controller>(*native);
        FrameData data;
        data.deltaTime = 0.25f;
        native->PrepareFrame(data);
        native->FirstUpdateComplete();
        ASSERT_EQ(static_cast<uint32_t>(playable.GetCurrentAnimatorStateInfo(0).m_ShortNameHash), Hash("Idle"));

        if (byName)
            playable.CrossFade(cv::Str("Idle"), 0.5f);
        else
            playable.CrossFade(idle, 0.5f);
        native->PrepareFrame(data);
        EXPECT_FALSE(playable.IsInTransition(0)) << "negative infinity: the playing state stays";
        EXPECT_NEAR(playable.GetCurrentAnimatorStateInfo(0).m_NormalizedTime, 0.5f, 1e-4f);

        if (byName)
            playable.CrossFadeInFixedTime(cv::Str("Idle"), 0.5f);
        else
            playable.CrossFadeInFixedTime(idle, 0.5f);
        native->PrepareFrame(data);
        EXPECT_TRUE(playable.IsInTransition(0)) << "fixed time 0: the state starts again";
        const VexraEngine::AnimatorStateInfo next = playable.GetNextAnimatorStateInfo(0);
        EXPECT_EQ(static_cast<uint32_t>(next.m_ShortNameHash), Hash("Idle"));
        EXPECT_NEAR(next.m_NormalizedTime, 0.0f, 1e-4f) << "the next state starts at time 0";
        PlayableGraph::Destroy(graph->GetHandle());
    }
}
