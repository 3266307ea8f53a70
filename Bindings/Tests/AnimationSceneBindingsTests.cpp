// Written scenes whose clips animate a script behaviour's stored float field (the behaviour
// loaded from the scene gets the curve's values through the animation module's binder) and one
// component of a transform's position.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/LegacyAnimation/AnimationState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Persistence/ObjectDataCopy.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Samples/Scripts/SampleScripts.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
bool WriteText(const std::string& text, const std::string& path)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

class AnimationSceneBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        char pattern[] = "/tmp/vexra-animated-sources-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Sources = pattern;
    }
    void TearDown() override
    {
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        std::filesystem::remove_all(m_Sources);
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }
    // The loaded sled scene's sled: its animation plays slide.clip (x from 10 to 30 over a second,
    // linear) and has lift.clip (y over the keys given).
    GameObject* LoadSled(const char* liftKeys)
    {
        EXPECT_TRUE(WriteText("Sled\n+ Animation clip=\"slide.clip\" clips=\"lift.clip\" playAutomatically=0\n",
                              m_Sources + "/level0.scene"));
        EXPECT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
        EXPECT_TRUE(WriteText("legacy 1\nfloat 4 m_LocalPosition.x\n  key 0  10  20 20\n  key 1  30  20 20\n",
                              m_Sources + "/slide.clip"));
        EXPECT_TRUE(WriteText(std::string("legacy 1\nfloat 4 m_LocalPosition.y\n") + liftKeys, m_Sources + "/lift.clip"));
        core::string error;
        m_Loaded = true;
        EXPECT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
        EXPECT_TRUE(scenetest::LoadFirstScene(m_Bundle));
        return scenetest::FindByName("Sled");
    }
    std::string m_Sources;
    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
};
}  // namespace

TEST_F(AnimationSceneBindingsTest, AClipOfAWrittenSceneDrivesAScriptBehavioursFloatField)
{
    ASSERT_TRUE(WriteText("Spinner\n"
                          "+ Sample.Spinner speed=45.0\n"
                          "+ Animation clip=\"speed.clip\" playAutomatically=0\n",
                          m_Sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
    ASSERT_TRUE(WriteText("legacy 1\n"
                          "float 114 speed\n"
                          "  key 0  10  20 20\n"
                          "  key 1  30  20 20\n",
                          m_Sources + "/speed.clip"));
    core::string error;
    m_Loaded = true;
    ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
    ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));

    GameObject* spinner = scenetest::FindByName("Spinner");
    ASSERT_NE(spinner, nullptr);
    auto* behaviour = spinner->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    auto* script = dynamic_cast<Sample::Spinner*>(behaviour->GetInstance());
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->speed, 45.0f);
    Animation* animation = spinner->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    AnimationState* state = animation->GetState("speed");
    ASSERT_NE(state, nullptr);
    for (double time : {0.0, 0.25, 1.0})
    {
        state->SetEnabled(true, 0.0);
        state->SetWeight(1.0f);
        state->SetTime(time);
        animation->Sample();
        EXPECT_NEAR(script->speed, 10.0f + 20.0f * static_cast<float>(time), 1e-4f) << time;
    }
}

TEST_F(AnimationSceneBindingsTest, AClipOfAWrittenSceneMovesOneComponentOfAPosition)
{
    ASSERT_TRUE(WriteText("Sled @5,6,7\n"
                          "+ Animation clip=\"slide.clip\" playAutomatically=0\n"
                          "Runner Sled @1,2,3\n",
                          m_Sources + "/level0.scene"));
    ASSERT_TRUE(WriteText("Ground\n", m_Sources + "/level1.scene"));
    ASSERT_TRUE(WriteText("legacy 1\n"
                          "float 4 m_LocalPosition.x\n"
                          "  key 0  10  20 20\n"
                          "  key 1  30  20 20\n"
                          "float 4 m_LocalScale.z Runner\n"
                          "  key 0  2\n"
                          "  key 1  2\n",
                          m_Sources + "/slide.clip"));
    core::string error;
    m_Loaded = true;
    ASSERT_TRUE(m_Bundle.Create(core::string(m_Sources.c_str()), error)) << error.c_str();
    ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));

    GameObject* sled = scenetest::FindByName("Sled");
    GameObject* runner = scenetest::FindByName("Runner");
    ASSERT_NE(sled, nullptr);
    ASSERT_NE(runner, nullptr);
    Animation* animation = sled->QueryComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    AnimationState* state = animation->GetState("slide");
    ASSERT_NE(state, nullptr);
    Transform& sledTransform = *sled->QueryComponent<Transform>();
    Transform& runnerTransform = *runner->QueryComponent<Transform>();
    for (double time : {0.0, 0.25, 1.0})
    {
        state->SetEnabled(true, 0.0);
        state->SetWeight(1.0f);
        state->SetTime(time);
        animation->Sample();
        const Vector3f position = sledTransform.GetLocalPosition();
        EXPECT_NEAR(position.x, 10.0f + 20.0f * static_cast<float>(time), 1e-4f) << time;
        EXPECT_FLOAT_EQ(position.y, 6.0f);
        EXPECT_FLOAT_EQ(position.z, 7.0f);
        // The child's world position follows the moved parent.
        EXPECT_NEAR(runnerTransform.GetPosition().x, position.x + 1.0f, 1e-4f) << time;
        EXPECT_FLOAT_EQ(runnerTransform.GetLocalScale().z, 2.0f);
        EXPECT_FLOAT_EQ(runnerTransform.GetLocalScale().x, 1.0f);
    }
}

// The script-facing calls of the legacy animation: a state's managed object is the same on every
// request and follows the state's time; PlayQueued returns the queued clone; Sample writes the pose
// of a state's time; the states' objects raise "GetRef" once the component that held them is gone.
TEST_F(AnimationSceneBindingsTest, ScriptsPlayQueueAndSampleThroughTheAnimationsStates)
{
    GameObject* sled = LoadSled("  key 0  0\n  key 1  5\n");
    ASSERT_NE(sled, nullptr);
    Animation* native = sled->QueryComponent<Animation>();
    ASSERT_NE(native, nullptr);
    auto* animation = static_cast<VexraEngine::Animation*>(Scripting::WrapperForObject(native));
    ASSERT_NE(animation, nullptr);

    VexraEngine::AnimationState* slide = animation->GetState(CV_LIT(u"slide"));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(animation->GetState(CV_LIT(u"slide")), slide);
    EXPECT_EQ(animation->GetState(CV_LIT(u"none")), nullptr);
    EXPECT_EQ(Scripting::StringToCoreString(slide->get_name()), core::string("slide"));
    EXPECT_TRUE(animation->Play(CV_LIT(u"slide")));
    slide->set_time(0.25f);
    EXPECT_FLOAT_EQ(slide->get_time(), 0.25f);
    EXPECT_DOUBLE_EQ(native->GetState("slide")->GetTime(), 0.25);
    animation->Sample();
    EXPECT_NEAR(sled->QueryComponent<Transform>()->GetLocalPosition().x, 15.0f, 1e-4f);

    animation->CrossFade(CV_LIT(u"lift"), 0.2f);
    EXPECT_TRUE(native->IsPlaying("lift"));
    VexraEngine::AnimationState* queued = animation->PlayQueued(CV_LIT(u"slide"));
    ASSERT_NE(queued, nullptr);
    EXPECT_NE(queued, slide);
    EXPECT_EQ(Scripting::StringToCoreString(queued->get_name()), core::string("slide - Queued Clone"));
    animation->Stop();
    EXPECT_FALSE(native->IsPlayingAny());
    EXPECT_TRUE(VexraEngine::TrackedReference::IsPresent(queued));
    DestroyObject(sled);
    for (VexraEngine::AnimationState* state : {slide, queued})
    {
        EXPECT_FALSE(VexraEngine::TrackedReference::IsPresent(state));
        EXPECT_MANAGED_THROW(state->get_time(), System::NullReferenceException, "GetRef");
    }
}

// A script plays a clip on the sled, cross-fades to a second and reads the states' weights and
// times frame by frame while the transform follows the clips; the states by index are the states
// by name, an index out of range raises, a clip added later is at the end of the list, and a list
// changed before the states were built is built whole.
TEST_F(AnimationSceneBindingsTest, ScriptsCrossFadeAndWalkTheStatesByIndex)
{
    GameObject* sled = LoadSled("  key 0  0  5 5\n  key 1  5  5 5\n");
    ASSERT_NE(sled, nullptr);
    Animation* native = sled->QueryComponent<Animation>();
    ASSERT_NE(native, nullptr);
    auto* animation = static_cast<VexraEngine::Animation*>(Scripting::WrapperForObject(native));
    Transform& transform = *sled->QueryComponent<Transform>();

    ASSERT_EQ(animation->GetStateCount(), 2);
    VexraEngine::AnimationState* slide = animation->GetStateAtIndex(0);
    VexraEngine::AnimationState* lift = animation->GetStateAtIndex(1);
    EXPECT_EQ(slide, animation->GetState(slide->get_name()));
    EXPECT_EQ(lift, animation->GetState(lift->get_name()));
    EXPECT_NE(slide, lift);
    for (int32_t outside : {-1, 2})
        EXPECT_MANAGED_THROW(animation->GetStateAtIndex(outside), VexraEngine::VexraException, "Animation State out of bounds!");
    if (Scripting::StringToCoreString(slide->get_name()) != core::string("slide"))
        std::swap(slide, lift);
    EXPECT_FLOAT_EQ(slide->get_length(), 1.0f);
    EXPECT_EQ(Native(slide->get_clip())->GetName(), std::string("slide"));

    // Without a frame clock the component's time is 0: the play and the 0.2 s fade start there,
    // and the frames are the component's updates at 0.05 s steps.
    EXPECT_FALSE(animation->get_isPlaying());
    EXPECT_TRUE(animation->Play(CV_LIT(u"slide")));
    native->UpdateAnimation(0.0);
    EXPECT_NEAR(transform.GetLocalPosition().x, 10.0f, 1e-3f);
    EXPECT_TRUE(animation->IsPlaying(CV_LIT(u"slide")));
    EXPECT_FALSE(animation->IsPlaying(CV_LIT(u"lift")));
    animation->CrossFade(CV_LIT(u"lift"), 0.2f);
    for (int frame = 1; frame <= 6; ++frame)
    {
        SCOPED_TRACE(frame);
        native->UpdateAnimation(0.05 * frame);
        const float fade = std::min(0.25f * static_cast<float>(frame), 1.0f);
        EXPECT_NEAR(lift->get_weight(), fade, 1e-4f);
        EXPECT_NEAR(slide->get_weight(), 1.0f - fade, 1e-4f);
        EXPECT_NEAR(lift->get_time(), 0.05f * frame, 1e-4f);
        EXPECT_TRUE(animation->get_isPlaying());
    }
    EXPECT_FALSE(animation->IsPlaying(CV_LIT(u"slide")));
    EXPECT_TRUE(animation->IsPlaying(CV_LIT(u"lift")));
    EXPECT_NEAR(transform.GetLocalPosition().y, 1.5f, 1e-3f);

    // Speed and layer go to the state.
    lift->set_speed(2.0f);
    EXPECT_FLOAT_EQ(lift->get_speed(), 2.0f);
    lift->set_layer(3);
    AnimationState* liftState = native->GetState("lift");
    EXPECT_EQ(liftState->GetLayer(), 3);
    EXPECT_NE(liftState->TakeDirty() & 2u, 0u);

    AnimationClip* extra = Object::Produce<AnimationClip>();
    extra->SetName("extra");
    extra->SetLegacy(true);
    m_Made.push_back(extra->GetInstanceID());
    native->AddClip(*extra);
    ASSERT_EQ(animation->GetStateCount(), 3);
    EXPECT_EQ(Scripting::StringToCoreString(animation->GetStateAtIndex(2)->get_name()), core::string("extra"));
    EXPECT_EQ(animation->GetStateAtIndex(0), animation->GetState(animation->GetStateAtIndex(0)->get_name()));

    // A component whose clip list changed before its states were built builds all of them from
    // the list of the moment: a new component of one clip takes the sled's stored data (its three
    // clips), and index 0 is the sled's first clip's state, a new one of its own.
    GameObject* copyHost = MakeGameObject("Copy");
    auto* copy = static_cast<Animation*>(AddComponent(*copyHost, Animation::GetClassTypeStatic()));
    ASSERT_NE(copy, nullptr);
    copy->AddClip(*extra);
    CopyObjectData(*native, *copy);
    EXPECT_EQ(copy->GetClipCount(), 3u);
    EXPECT_EQ(copy->GetStateCount(), 0u);
    auto* copied = static_cast<VexraEngine::Animation*>(Scripting::WrapperForObject(copy));
    VexraEngine::AnimationState* first = copied->GetStateAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(copied->GetStateCount(), 3);
    EXPECT_EQ(Native(first->get_clip()), Native(animation->GetStateAtIndex(0)->get_clip()));
    EXPECT_NE(first, animation->GetStateAtIndex(0));
    EXPECT_EQ(Scripting::StringToCoreString(copied->GetStateAtIndex(2)->get_name()), core::string("extra"));
    DestroyObject(copyHost);
}

// The state enumerator walks the states by index, reading the count at each step, so a state
// added while enumerating is seen; its element before the first step is index -1, which raises.
// GetClip of a name without a state is null; playing or queuing a missing state logs its text
// with the name in both places (play still answers true, the queue null).
TEST_F(AnimationSceneBindingsTest, ScriptsEnumerateTheStatesAndAskForMissingOnes)
{
    GameObject* sled = LoadSled("  key 0  0\n  key 1  5\n");
    ASSERT_NE(sled, nullptr);
    Animation* native = sled->QueryComponent<Animation>();
    auto* animation = static_cast<VexraEngine::Animation*>(Scripting::WrapperForObject(native));
    AnimationClip* extra = Object::Produce<AnimationClip>();
    extra->SetName("extra");
    extra->SetLegacy(true);
    m_Made.push_back(extra->GetInstanceID());
    native->AddClip(*extra);

    VexraEngine::Animation::StateEnumerator* states = animation->GetEnumerator();
    EXPECT_MANAGED_THROW(states->get_Current(), VexraEngine::VexraException, "Animation State out of bounds!");
    cv::ScannedVector<VexraEngine::AnimationState*> seen;
    while (states->MoveNext())
    {
        seen.push_back(static_cast<VexraEngine::AnimationState*>(states->get_Current()));
        if (seen.size() == 2)
        {
            AnimationClip* late = Object::Produce<AnimationClip>();
            late->SetName("late");
            late->SetLegacy(true);
            m_Made.push_back(late->GetInstanceID());
            native->AddClip(*late);
        }
    }
    ASSERT_EQ(seen.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(seen[size_t(i)], animation->GetStateAtIndex(i)) << i;
    EXPECT_EQ(Scripting::StringToCoreString(seen[3]->get_name()), core::string("late"));
    EXPECT_FALSE(states->MoveNext());
    states->Reset();
    EXPECT_TRUE(states->MoveNext());
    EXPECT_EQ(states->get_Current(), seen[0]);
    auto* orphan = cv::New<VexraEngine::Animation::StateEnumerator>();
    EXPECT_THROW(orphan->MoveNext(), System::NullReferenceException*);

    EXPECT_EQ(animation->get_Item(CV_LIT(u"slide")), animation->GetState(CV_LIT(u"slide")));
    EXPECT_EQ(Native(animation->GetClip(CV_LIT(u"slide")))->GetName(), std::string("slide"));
    {
        LogCapture log;
        EXPECT_EQ(animation->GetClip(CV_LIT(u"none")), nullptr);
        EXPECT_EQ(log.Count(), 0u);
    }
    const std::string missing =
        "The animation state walk could not be played because it couldn't be found!\nPlease attach an animation clip "
        "with the name 'walk' or call this function only for existing animations.";
    LogCapture log;
    EXPECT_TRUE(animation->Play(CV_LIT(u"walk")));
    animation->CrossFade(CV_LIT(u"walk"), 0.3f);
    EXPECT_EQ(animation->PlayQueued(CV_LIT(u"walk")), nullptr);
    const std::vector<CapturedMessage> messages = log.Messages();
    ASSERT_EQ(messages.size(), 3u);
    for (const CapturedMessage& message : messages)
        EXPECT_EQ(message.message, missing);
}
