// The scene object handle on the model scene of Samples/Game/SceneObjects, written with the bundle
// writer and loaded: an animator model, a legacy model and one with both, their plays read back
// from the loaded animation components, stepped by their own updates or by the player loop (its
// time stage and the animation module's stages on a clock the test advances).
#include <cstring>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Server/Stores/HashedNames.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/PlayerDataWriter/PlayerDataFixture.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/PlayerDataWriter/Tests/SceneTestSupport.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
namespace Names = Game::SceneNames;
using Game::HashedNames;

// SetUp and TearDown mirror each other in two modes. Both load the bundle's first scene and put
// the bundle's resource manager in the manager slot; they differ in who starts the animation
// module and what moves time. A test finds a root with Root, builds a handle over its first child,
// and steps either through Update on the component or through Frames.
class SceneObjectModelsTest : public BindingsTest
{
protected:
    // loop: the player loop steps the scene (the animation module's stages and the time stage on
    // the test's clock); without, the test calls the components' updates.
    explicit SceneObjectModelsTest(bool loop = false) : m_Loop(loop) {}

    // The animation module has to be running before the scene loads its animated models. A failed
    // ASSERT leaves SetUp early and skips the test body, but TearDown still runs, so it has to
    // cope with a half-finished setup.
    void SetUp() override
    {
        BindingsTest::SetUp();
        if (m_Loop)
            StartLoop();
        else
            InitializeAnimationModule();
        core::string error;
        ASSERT_TRUE(m_Bundle.Create(core::string(VEXRA_SOURCE_DIR "/Samples/Game/SceneObjects"), error)) << error.c_str();
        // Set once the bundle is written and before the scene loads, so that a failed scene load
        // still gets its bundle unloaded in TearDown.
        m_Loaded = true;
        ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
        // The bundle's resources (the marker and its picture) as the player's.
        const int32_t resources = GetPathNamePersistentManager()->GetInstanceIDFromPathAndFileID(
            m_Bundle.Data("globalgamemanagers").c_str(), kResourceManager + 1);
        // The manager's file ID is its slot index plus one. The type is checked before the cast
        // below, since the ID could resolve to nothing or to another kind of object.
        Object* object = ResolveInstanceID(resources);
        ASSERT_TRUE(object != nullptr && object->Is<ResourceManager>());
        SetGameManager(kResourceManager, static_cast<ResourceManager*>(object));
    }
    // Undoes SetUp from the scene outwards: animators, manager slot, bundle, animation module,
    // then the base fixture. A model that is not found or has no animator is skipped, which covers
    // a scene that never loaded.
    void TearDown() override
    {
        for (const char* name : {"Model", "HybridModel"})
            if (GameObject* model = scenetest::FindByName(name))
                if (Animator* animator = model->QueryComponent<Animator>())
                    animator->Rebind();
        // The resource manager belongs to the bundle, so the slot is emptied before the unload;
        // otherwise it would point at a destroyed object.
        SetGameManager(kResourceManager, nullptr);
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        if (m_Loop)
            StopLoop();
        else
        {
            DirectorManager::Shutdown();
            CleanupAnimationModule();
        }
        BindingsTest::TearDown();
    }
    // Runs the player loop for the frames, 1/60 s each.
    void Frames(int32_t count)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            // The clock moves before the loop runs, so the time stage sees the new time in the
            // same frame. Three frames add 0.05 s, sixty add one second.
            s_Clock += 1.0 / 60.0;
            PlayerLoop();
        }
    }
    // The wrapped transform of the named object, or null when the scene has none; the tests assert
    // on it before using it.
    static VexraEngine::Transform* Root(const char* name)
    {
        GameObject* root = scenetest::FindByName(name);
        return root != nullptr ? static_cast<VexraEngine::Transform*>(Wrap(root->GetTransform())) : nullptr;
    }
    static int32_t Entry(int32_t index) { return HashedNames::Get(index); }

    SampleBundleFolder m_Bundle;
    // True from the moment the bundle exists, not from when its scene is loaded.
    bool m_Loaded = false;

private:
    void StartLoop()
    {
        // The slots are global, so whatever an earlier user left there is dropped before this test
        // fills its own.
        PlayerLoopStages::ClearAllSlots();
        const PlayerModuleEntry* entries = GetPlayerModuleEntries();
        // Only the entry named "Animation" registers its callbacks, so the loop runs no other
        // module's stages from this table. Entries without a registration function are passed
        // over.
        for (int32_t i = 0; i < kPlayerModuleCount; ++i)
            if (entries[i].registration != nullptr && std::strcmp(entries[i].name, "Animation") == 0)
                entries[i].registration(m_Modules);
        // Takes the place of the direct InitializeAnimationModule call in the other mode.
        m_Modules.moduleInitialize.Invoke();
        PlayerLoopSlots[0] = &TimeStage;
        s_Clock = 0.0;
        // The test's clock is in place before the time manager is made and reset, so its start
        // time comes from the zeroed clock and not from real time.
        TimeManager::SetClock(&Clock);
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetGameManager(kTimeManager, m_Time);
        m_Time->ResetTime(true);
    }
    // The module is cleaned up first, then the slots are cleared so that no stage can run against
    // the time manager deleted below. The manager slot is emptied before that delete for the same
    // reason.
    void StopLoop()
    {
        m_Modules.moduleCleanup.Invoke();
        PlayerLoopStages::ClearAllSlots();
        SetGameManager(kTimeManager, nullptr);
        Object::Delete(m_Time);
        // The clock function is shared by the whole process, so it is taken out again for the
        // tests that follow.
        TimeManager::SetClock(nullptr);
    }
    static double Clock() { return s_Clock; }
    static void TimeStage() { TimeManagerServices::Update(); }

    // Fixed at construction, so TearDown takes the same branch as SetUp.
    const bool m_Loop;
    // Filled by the registration in StartLoop; StopLoop invokes the cleanup on this same object.
    ModuleCallbacks m_Modules;
    // Made and deleted by the fixture in loop mode, null otherwise.
    TimeManager* m_Time = nullptr;
    // Static because the clock is handed over as a plain function without an instance. It outlives
    // each test, so StartLoop sets it back to zero.
    static inline double s_Clock = 0.0;
};

// TEST_F builds its fixture without arguments, so the loop mode needs a class of its own.
class SceneObjectModelsLoopTest : public SceneObjectModelsTest
{
protected:
    SceneObjectModelsLoopTest() : SceneObjectModelsTest(true) {}
};
}  // namespace

// The loaded models: the animator side plays and cross-fades its states, the legacy side queues
// its sequence, and the model with both drives each side from its own calls.
TEST_F(SceneObjectModelsTest, TheHandlesPlaysOnTheLoadedModelsReadBackFromTheirComponents)
{
    VexraEngine::Transform* walkerRoot = Root("Walker");
    ASSERT_NE(walkerRoot, nullptr);
    auto* walkerAnimator = walkerRoot->GetChild(0)->GetComponent<VexraEngine::Animator>();
    ASSERT_NE(walkerAnimator, nullptr);
    Game::SceneObjectHandle* walker = Keep(Game::SceneObjectHandle::Create(walkerRoot, walkerAnimator));
    EXPECT_NE(walker->partRenderer, nullptr) << "the part's renderer";
    // A zero step makes the animator enter its default state without moving time, so the state can
    // be read.
    walkerAnimator->Update(0.0f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kReset));
    EXPECT_TRUE(walker->IsResting());
    walker->PlayState(Entry(HashedNames::kSkill));
    // Half of the 0.1 s cross-fade. The next step brings the total to 0.15 s, past its end, and
    // only then is the new state the current one.
    walkerAnimator->Update(0.05f);
    EXPECT_TRUE(walker->IsInTransition(0)) << "a cross-fade of 0.1 s";
    walkerAnimator->Update(0.1f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kSkill));
    EXPECT_FALSE(walker->IsResting());
    walker->PlayRest();
    // A zero step is enough here because the rest state is played at once, without a cross-fade.
    walkerAnimator->Update(0.0f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kStun));
    EXPECT_TRUE(walker->IsResting());

    VexraEngine::Transform* propRoot = Root("Prop");
    ASSERT_NE(propRoot, nullptr);
    // Built by hand because Create throws without an animator.
    auto* prop = Keep(cv::New<Game::SceneObjectHandle>());
    prop->root = propRoot;
    VexraEngine::Animation* legacy = prop->AttachLegacyAnimation(propRoot->GetChild(0));
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(prop->IsResting());
    // A state whose clip the model lacks starts nothing, whereas PlayClip with an unknown name,
    // further down, falls back to the first follow clip.
    prop->PlayState(Entry(HashedNames::kHit));
    EXPECT_FALSE(legacy->get_isPlaying()) << "the prop has no second sequence";
    prop->PlayState(Entry(HashedNames::kSkill));
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
    // With no animator, the hash is worked out from the legacy clip that plays.
    EXPECT_EQ(prop->GetStateHash(), Entry(HashedNames::kSkill));
    prop->PlayClip(cv::Str("Missing"));
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kSequenceAFollowClip)));
    prop->PlayRest();
    EXPECT_TRUE(prop->IsResting());

    VexraEngine::Transform* hybridRoot = Root("Hybrid");
    ASSERT_NE(hybridRoot, nullptr);
    auto* hybridAnimator = hybridRoot->GetChild(0)->GetComponent<VexraEngine::Animator>();
    Game::SceneObjectHandle* hybrid = Keep(Game::SceneObjectHandle::Create(hybridRoot, hybridAnimator));
    VexraEngine::Animation* hybridLegacy = hybrid->AttachLegacyAnimation(hybridRoot->GetChild(0));
    ASSERT_NE(hybridLegacy, nullptr);
    hybridAnimator->Update(0.0f);
    hybrid->PlayState(Entry(HashedNames::kSkill));
    // Twice the length of a cross-fade, so a play that wrongly reached the animator would already
    // show as its current state.
    hybridAnimator->Update(0.2f);
    EXPECT_TRUE(hybridLegacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
    EXPECT_EQ(hybridAnimator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kReset));
    hybrid->PlayClip(cv::Str(Names::kRestClip));
    hybridAnimator->Update(0.0f);
    EXPECT_EQ(hybridAnimator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kStun));
    EXPECT_TRUE(hybridLegacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
    hybrid->SetActionFlag(true, false);
    EXPECT_TRUE(hybridLegacy->IsPlaying(cv::Str(Names::kSpecialClip)));
    EXPECT_TRUE(hybridAnimator->GetBool(Entry(HashedNames::kSpeed)));
    // With a legacy animation attached the length is 0, even though the animator has a current
    // state.
    EXPECT_EQ(hybrid->GetStateLength(), 0.0f);
}

// The same models stepped by the player loop: the animator's cross-fade takes its 0.1 s of frames,
// the legacy model runs its queued sequence to the idle clip, the model with both keeps each side
// to its own calls, and the bundle's marker stands above the root with the bundle's picture.
TEST_F(SceneObjectModelsLoopTest, ThePlayerLoopStepsTheHandlesPlaysOnTheLoadedModels)
{
    VexraEngine::Transform* walkerRoot = Root("Walker");
    ASSERT_NE(walkerRoot, nullptr);
    auto* walkerAnimator = walkerRoot->GetChild(0)->GetComponent<VexraEngine::Animator>();
    ASSERT_NE(walkerAnimator, nullptr);
    Game::SceneObjectHandle* walker = Keep(Game::SceneObjectHandle::Create(walkerRoot, walkerAnimator));
    VexraEngine::Transform* propRoot = Root("Prop");
    ASSERT_NE(propRoot, nullptr);
    auto* prop = Keep(cv::New<Game::SceneObjectHandle>());
    prop->root = propRoot;
    VexraEngine::Animation* legacy = prop->AttachLegacyAnimation(propRoot->GetChild(0));
    ASSERT_NE(legacy, nullptr);
    VexraEngine::Transform* hybridRoot = Root("Hybrid");
    ASSERT_NE(hybridRoot, nullptr);
    auto* hybridAnimator = hybridRoot->GetChild(0)->GetComponent<VexraEngine::Animator>();
    Game::SceneObjectHandle* hybrid = Keep(Game::SceneObjectHandle::Create(hybridRoot, hybridAnimator));
    VexraEngine::Animation* hybridLegacy = hybrid->AttachLegacyAnimation(hybridRoot->GetChild(0));
    ASSERT_NE(hybridLegacy, nullptr);

    // One frame brings the animators into their default states, as the zero step does in the test
    // above.
    Frames(1);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kReset)) << "the controller's default state";
    EXPECT_TRUE(walker->IsResting());
    walker->PlayState(Entry(HashedNames::kSkill));
    prop->PlayState(Entry(HashedNames::kSkill));
    hybrid->PlayState(Entry(HashedNames::kSkill));
    // Three frames are 0.05 s, half of the cross-fade.
    Frames(3);
    EXPECT_TRUE(walker->IsInTransition(0)) << "a cross-fade of 0.1 s";
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
    // Twelve frames since the play, 0.2 s, so the cross-fade is over while the one-second legacy
    // clip still runs.
    Frames(9);
    EXPECT_FALSE(walker->IsInTransition(0));
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kSkill));
    EXPECT_FALSE(walker->IsResting());
    EXPECT_TRUE(hybridLegacy->IsPlaying(cv::Str(Names::kSequenceAClip))) << "the state went to the legacy side";
    EXPECT_EQ(hybridAnimator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kReset))
        << "and not to the animator";

    // The legacy sequence: the one-second clip, then its follow clip, then the idle clip.
    Frames(60);
    // 72 frames, 1.2 s, have passed since the play, so the first clip has ended and the queued one
    // has taken over.
    EXPECT_FALSE(legacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kSequenceAFollowClip)));
    // Four more seconds leave room for the slowed follow clip: at speed 0.6, one second of clip
    // takes about 1.67 s, or 100 frames.
    Frames(240);
    EXPECT_FALSE(legacy->IsPlaying(cv::Str(Names::kSequenceAFollowClip)));
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kIdleClip)));
    EXPECT_TRUE(prop->IsResting());

    walker->PlayRest();
    hybrid->PlayClip(cv::Str(Names::kRestClip));
    // One frame is far shorter than a cross-fade, so reading the new states here also shows that
    // both plays take effect at once.
    Frames(1);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kStun));
    EXPECT_TRUE(walker->IsResting());
    EXPECT_EQ(hybridAnimator->GetCurrentAnimatorStateInfo(0).get_shortNameHash(), Entry(HashedNames::kStun))
        << "the clip went to the animator side";
    hybrid->SetActionFlag(true, false);
    Frames(1);
    EXPECT_TRUE(hybridLegacy->IsPlaying(cv::Str(Names::kSpecialClip)));
    EXPECT_TRUE(hybridAnimator->GetBool(Entry(HashedNames::kSpeed))) << "the flag reaches both sides";

    // The marker from the bundle, over the walker as it moves, with the bundle's picture.
    walker->SetPosition(Vector3f(1, 0, 2));
    walker->ShowMarker(cv::Str("talk_alert"));
    Game::SceneMarker* marker = walker->marker;
    ASSERT_NE(marker, nullptr);
    Frames(1);
    // The root stands at height 0, so the marker is expected at 0 + 1.2.
    const Vector3f above = marker->get_transform()->get_position();
    EXPECT_NEAR(above.x, 1.0f, 1e-5f);
    EXPECT_NEAR(above.y, 1.2f, 1e-5f);
    EXPECT_NEAR(above.z, 2.0f, 1e-5f);
    const Object* picture = Native(marker->shownTexture);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->GetName(), "talk_alert");
    // The picture must also reach the material that is drawn, not just the marker's own field.
    EXPECT_EQ(Native(marker->GetRenderer()->get_material()->get_mainTexture()), picture);
    EXPECT_TRUE(marker->flag);
    walker->SetPosition(Vector3f(4, 0, 0));
    // Showing the same name again after the move must place the existing marker over the new
    // position and not make a second one.
    walker->ShowMarker(cv::Str("talk_alert"));
    Frames(1);
    EXPECT_EQ(walker->marker, marker) << "one marker, moved";
    EXPECT_NEAR(marker->get_transform()->get_position().y, 1.2f, 1e-5f);
    EXPECT_NEAR(marker->get_transform()->get_position().x, 4.0f, 1e-5f);
}
