// The scene object handle on the model scene of Samples/Game/SceneObjects, written with the bundle
// writer and loaded: an animator model, a legacy model and one with both, their plays read back
// from the loaded animation components.
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Scene/SceneNames.h"
#include "Game/Scene/SceneObjectHandle.h"
#include "Game/Server/HashedNames.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Director/DirectorManager.h"
#include "Runtime/LegacyAnimation/Animation.h"
#include "Runtime/Player/PlayerDataFixture.h"
#include "Runtime/Player/Tests/SceneTestSupport.h"

namespace
{
namespace Names = Game::SceneNames;
using Game::HashedNames;

class SceneObjectModelsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        InitializeAnimationModule();
        core::string error;
        ASSERT_TRUE(m_Bundle.Create(core::string(VEXRA_SOURCE_DIR "/Samples/Game/SceneObjects"), error)) << error.c_str();
        m_Loaded = true;
        ASSERT_TRUE(scenetest::LoadFirstScene(m_Bundle));
    }
    void TearDown() override
    {
        for (const char* name : {"Model", "HybridModel"})
            if (GameObject* model = scenetest::FindByName(name))
                if (Animator* animator = model->QueryComponent<Animator>())
                    animator->Rebind();
        DirectorManager::Shutdown();
        if (m_Loaded)
            scenetest::UnloadWrittenBundle(m_Bundle);
        CleanupAnimationModule();
        BindingsTest::TearDown();
    }
    static VexraEngine::Transform* Root(const char* name)
    {
        GameObject* root = scenetest::FindByName(name);
        return root != nullptr ? static_cast<VexraEngine::Transform*>(Wrap(root->GetTransform())) : nullptr;
    }
    static int32_t Entry(int32_t index) { return HashedNames::Get(index); }

    SampleBundleFolder m_Bundle;
    bool m_Loaded = false;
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
    walkerAnimator->Update(0.0f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kReset));
    EXPECT_TRUE(walker->IsResting());
    walker->PlayState(Entry(HashedNames::kSkill));
    walkerAnimator->Update(0.05f);
    EXPECT_TRUE(walker->IsInTransition(0)) << "a cross-fade of 0.1 s";
    walkerAnimator->Update(0.1f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kSkill));
    EXPECT_FALSE(walker->IsResting());
    walker->PlayRest();
    walkerAnimator->Update(0.0f);
    EXPECT_EQ(walker->GetStateHash(), Entry(HashedNames::kStun));
    EXPECT_TRUE(walker->IsResting());

    VexraEngine::Transform* propRoot = Root("Prop");
    ASSERT_NE(propRoot, nullptr);
    auto* prop = Keep(cv::New<Game::SceneObjectHandle>());
    prop->root = propRoot;
    VexraEngine::Animation* legacy = prop->AttachLegacyAnimation(propRoot->GetChild(0));
    ASSERT_NE(legacy, nullptr);
    EXPECT_TRUE(prop->IsResting());
    prop->PlayState(Entry(HashedNames::kHit));
    EXPECT_FALSE(legacy->get_isPlaying()) << "the prop has no second sequence";
    prop->PlayState(Entry(HashedNames::kSkill));
    EXPECT_TRUE(legacy->IsPlaying(cv::Str(Names::kSequenceAClip)));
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
    EXPECT_EQ(hybrid->GetStateLength(), 0.0f);
}
