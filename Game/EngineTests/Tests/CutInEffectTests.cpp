// The cut-in on scene objects on the stepped clock (frames of 0.1 s): the main burst's growth by
// the number of results, the result bursts' colour by grade, and one sequence (one popup 28) after
// a second activation.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Game/Data/Master/ExternalTables.h"
#include "Game/EngineTests/Tests/PresentationPopupFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/SceneBehaviour03.h"
#include "Game/UI/Popups/CutInEffect.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"

namespace CutInEffectTests
{
class CutInEffectTest : public PresentationPopupTest
{
protected:
    void SetUp() override
    {
        PresentationPopupTest::SetUp();
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "CutIn");
        MakeSceneChild(root->get_transform(), "CameraHolder");
        m_Effect = root->AddComponent<Game::CutInEffect>();
        m_Effect->burstEffect = Burst(root->get_transform(), "Burst");
        m_Effect->trailEffect = Burst(root->get_transform(), "Trail");
        m_Effect->resultEffect = Burst(root->get_transform(), "Result");
        m_Low = MakeSceneChild(m_Effect->resultEffect->get_transform(), "Low");
        m_High = MakeSceneChild(m_Effect->resultEffect->get_transform(), "High");
        root->SetActive(false);
    }
    void TearDown() override
    {
        Game::UserProfile::get_Instance()->SetResultKinds(nullptr);
        PresentationPopupTest::TearDown();
    }
    static VexraEngine::ParticleSystem* Burst(VexraEngine::Transform* parent, const char* name)
    {
        return QuietBurst(parent, name);
    }
    static void Results(std::initializer_list<int32_t> kinds)
    {
        auto* list = cv::New<cv::List<int32_t>>();
        for (const int32_t kind : kinds)
            list->Add(kind);
        Game::UserProfile::get_Instance()->SetResultKinds(list);
    }
    bool Active() const { return m_Effect->get_gameObject()->get_activeSelf(); }

    Game::CutInEffect* m_Effect = nullptr;
    VexraEngine::GameObject *m_Low = nullptr, *m_High = nullptr;
};

TEST_F(CutInEffectTest, TheSecondBurstGrowsToPointSixForOneResultAndOnePointTwoForTwoThenTheCutInCloses)
{
    struct Case
    {
        std::initializer_list<int32_t> kinds;
        float size;
    };
    for (const Case& c : {Case{{11}, 0.6f}, Case{{11, 14}, 1.2f}, Case{{}, 0.6f}})
    {
        SCOPED_TRACE(c.size);
        Results(c.kinds);
        m_Effect->SetActiveState();
        EXPECT_TRUE(Active());
        Step(6);
        EXPECT_FLOAT_EQ(m_Effect->burstSize, 0.4f) << "the first burst at 0.4";
        // After the model's 0.5 s and its fade, the size moves from 0.2 toward the target at 1 a
        // second.
        Step(16);
        EXPECT_GT(m_Effect->burstSize, 0.3f);
        EXPECT_LE(m_Effect->burstSize, c.size);
        Step(20);
        EXPECT_FLOAT_EQ(m_Effect->burstSize, c.size) << "held at the target";
        int frames = 0;
        while (Active() && frames < 20)
            Step(), ++frames;
        EXPECT_FALSE(Active()) << "closed about 4.5 s in";
        EXPECT_EQ(m_Effect->finishes, 1);
        m_Effect->finishes = 0;
        m_Effect->sequencesStarted = 0;
    }
}

TEST_F(CutInEffectTest, ResultBurstsAreCyanForGradesOneAndTwoAndYellowForThreeToFiveOneAFrame)
{
    Results({11, 12, 13, 15, 20});
    m_Effect->get_gameObject()->SetActive(true);
    m_Effect->OnModelEvent(1);
    EXPECT_TRUE(m_Effect->trailEffect->get_isPlaying());
    const bool high[] = {false, false, true, true, false};
    for (int i = 0; i < 5; ++i)
    {
        Step();
        SCOPED_TRACE(i);
        EXPECT_EQ(m_High->get_activeSelf(), high[i]);
        EXPECT_EQ(m_Low->get_activeSelf(), !high[i]);
        EXPECT_TRUE(m_Effect->resultEffect->get_isPlaying());
    }
    // Values other than 0 and 1 still shake the camera holder.
    m_Effect->OnModelEvent(7);
    Step();
    EXPECT_NE(m_Effect->get_transform()->GetChild(0)->get_localPosition(), Vector3f::zero);
}

TEST_F(CutInEffectTest, ASecondActivationWhileRunningLeavesOneSequenceAndOnePopup28)
{
    Results({11});
    m_Effect->SetActiveState();
    Step(20);
    m_Effect->SetActiveState();
    Step(30);
    EXPECT_TRUE(Active()) << "the first sequence, stopped, does not end the second one 4.5 s after it began";
    EXPECT_EQ(m_Effect->finishes, 0);
    Step(50);
    EXPECT_EQ(m_Effect->sequencesStarted, 2);
    EXPECT_EQ(m_Effect->finishes, 1) << "the first sequence was stopped; popup 28 opened once";
    EXPECT_FALSE(Active());
}

// The leader's model, made half a second in from the roster leader's model name, stands under the
// effect at (0, 0.08, 0.35) for a profile with a number and at (0, 0, 0.5) for one without, its body
// turned to face the camera and relaying its animation events to the effect; a later run shows the
// same model again, and a roster without a leader shows none.
TEST_F(CutInEffectTest, TheLeadersModelStandsByTheProfileNumberFacesTheCameraAndRelaysItsEvents)
{
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "Figure");
    MakeSceneChild(prefab->get_transform(), "Body");
    prefab->get_transform()->set_localPosition(Vector3f(5.0f, 5.0f, 5.0f));
    resources->AddEntry("units/models/chara_model_leader", Native(prefab)->GetInstanceID());

    Game::UnitRosterManager* roster = Game::UnitRosterManager::get_Instance();
    auto* leader = cv::New<Game::CharacterUnitModel>();
    leader->data->unitKey = 900;
    leader->data->state = Game::UnitRosterManager::kLeaderState;
    leader->character = cv::New<Game::CharacterRecord>();
    leader->character->id = 100002;
    leader->character->assetKey = cv::Str("chara_model_leader");
    roster->unitsByKey->set_Item(900, leader);
    roster->mainUnits->Add(leader);
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    ASSERT_NE(profile->levelInfo, nullptr);
    Results({11});

    struct Case
    {
        int32_t profileNumber;
        Vector3f place;
    };
    for (const Case& c : {Case{0, Vector3f(0.0f, 0.0f, 0.5f)}, Case{4021, Vector3f(0.0f, 0.08f, 0.35f)}})
    {
        SCOPED_TRACE(c.profileNumber);
        profile->levelInfo->record->ProfileNumber = c.profileNumber;
        m_Effect->SetActiveState();
        Step(4);
        EXPECT_EQ(m_Effect->unitModel, nullptr) << "made after the first half second";
        Step(3);
        VexraEngine::Transform* model = m_Effect->unitModel;
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->get_parent(), m_Effect->get_transform());
        const Vector3f place = model->get_localPosition();
        EXPECT_NEAR(place.x, c.place.x, 1e-5);
        EXPECT_NEAR(place.y, c.place.y, 1e-5);
        EXPECT_NEAR(place.z, c.place.z, 1e-5);
        EXPECT_TRUE(model->get_gameObject()->get_activeSelf());
        VexraEngine::Transform* body = model->GetChild(0);
        EXPECT_NEAR(body->get_localEulerAngles().y, 180.0f, 1e-3);
        // An event of the body's animation reaches the effect: value 1 starts the trail.
        auto* relay = body->GetComponent<Game::ModelEventRelay>();
        ASSERT_NE(relay, nullptr);
        m_Effect->trailEffect->Stop();
        relay->OnModelEvent(1);
        EXPECT_TRUE(m_Effect->trailEffect->get_isPlaying());
        int frames = 0;
        while (Active() && frames < 60)
            Step(), ++frames;
        EXPECT_FALSE(Active());
        EXPECT_FALSE(model->get_gameObject()->get_activeSelf()) << "hidden with the effect";
        // The next case makes the model anew at its own place.
        VexraEngine::Object::DestroyImmediate(model->get_gameObject());
        m_Effect->unitModel = nullptr;
    }

    leader->data->state = 0;
    m_Effect->SetActiveState();
    Step(7);
    EXPECT_EQ(m_Effect->unitModel, nullptr) << "no leader, no model";
    Step(50);
    EXPECT_FALSE(Active()) << "the cut-in runs to its end without a model";
    SetGameManager(kResourceManager, nullptr);
    Object::Delete(resources);
}
}  // namespace CutInEffectTests
