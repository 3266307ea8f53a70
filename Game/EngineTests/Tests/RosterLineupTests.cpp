// The roster lineup on engine objects: the roster's figures in a row centred on the behaviour
// (a unit that cannot stand as the scene's placeholder), each tagged with its unit's data, at half
// animation speed with its shadow; an empty roster; and the Escape key opening the quit dialog
// only while neither the scene manager nor a popup is busy.
#include <gtest/gtest.h>

#include <string>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/PrefabResourceTest.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/Support/DecorationNames.h"
#include "Game/Scene/Support/RosterLineupBehaviour.h"
#include "Game/Scene/Support/SupportLink.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"

namespace
{
using Game::RosterLineupBehaviour;
namespace LineupNames = Game::DecorationNames;

// Builds a small scene around a RosterLineupBehaviour and checks what it places and when it asks
// to quit. SetUp connects the lineup to the scene through a SupportLink, registers two figure
// prefabs and adds the placeholder and the lineup; a test then adds units and calls ArrangeRoster,
// or presses Escape. The busy answer and the quit count are static, so the link's lambdas reach
// them without a capture, and SetUp has to reset them because they outlive a single test.
class RosterLineupTest : public PrefabResourceTest
{
protected:
    void SetUp() override
    {
        PrefabResourceTest::SetUp();
        s_Busy = false;
        s_Quits = 0;
        Game::SupportLink link;
        link.sceneBusy = [] { return s_Busy; };
        link.showQuitDialog = [] { ++s_Quits; };
        link.findObject = [](cv::Str path) { return Game::GameSceneManager::Find(path); };
        link.centeredRowOffset = &Game::GameSceneManager::CenteredRowOffset;
        Game::SetSupportLink(link);
        for (const char* name : {"chara_a", "chara_b"})
        {
            // The path ends in the name that AddUnit stores as assetKey, so a unit added with
            // "chara_a" gets this prefab.
            VexraEngine::GameObject* prefab = AddPrefab(("units/models/" + std::string(name)).c_str(), name);
            // Body is the prefab's one direct child: a placed figure has it at index 0, and a
            // second child has to come from the lineup.
            VexraEngine::GameObject* body = MakeSceneChild(prefab->get_transform(), "Body");
            body->AddComponent<VexraEngine::Animator>();
            MakeSceneChild(body->get_transform(), "Mesh");
            MakeSceneChild(body->get_transform(), "ShadowPart")->AddComponent<VexraEngine::MeshRenderer>();
        }
        MakeSceneChild(nullptr, LineupNames::kLineupPlaceholder);
        m_Lineup = Keep(MakeSceneChild(nullptr, "Lineup")->AddComponent<RosterLineupBehaviour>());
        // Away from the origin, so that a row centred on the world instead of the behaviour fails
        // the position checks. The x of 10 also enters the expected shadow value.
        m_Lineup->get_transform()->set_position(Vector3f(10.0f, 0.0f, 5.0f));
        m_Lineup->shadowMaterial = NewMaterial("Shadow");
    }
    void TearDown() override
    {
        // The link is global, so an empty one takes this fixture's functions out before another
        // test runs.
        Game::SetSupportLink({});
        PrefabResourceTest::TearDown();
    }
    // Appends a unit to the roster's main list; the order of the calls becomes the order of the
    // row. With state 0 the unit stands as its figure, with -1 as the placeholder.
    Game::CharacterUnitModel* AddUnit(const char* figure, int32_t state = 0)
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->state = state;
        unit->character = cv::New<Game::CharacterRecord>();
        unit->character->assetKey = cv::Str(figure);
        Game::UnitRosterManager::get_Instance()->mainUnits->Add(unit);
        return unit;
    }
    // One press and release. Update is called by hand while the key is down, and the release gets
    // a frame of its own, so the next call starts with the key up and counts as a new press.
    void PressEscape()
    {
        m_Time.input->SetKeyState(LineupNames::kLineupEscapeKey, true);
        Step();
        m_Lineup->Update();
        m_Time.input->InputEndFrame();
        m_Time.input->SetKeyState(LineupNames::kLineupEscapeKey, false);
        Step();
        m_Time.input->InputEndFrame();
    }

    RosterLineupBehaviour* m_Lineup = nullptr;
    static inline bool s_Busy = false;
    static inline int32_t s_Quits = 0;
};

TEST_F(RosterLineupTest, TheRosterStandsInARowCentredOnTheBehaviour)
{
    m_Lineup->ArrangeRoster();
    EXPECT_EQ(m_Lineup->get_transform()->get_childCount(), 0) << "an empty roster makes no figures";

    Game::CharacterUnitModel* first = AddUnit("chara_a");
    // The figure chara_b is registered, so it is the state of -1 that makes child 1 a placeholder.
    // The unit still takes its place in the row.
    AddUnit("chara_b", -1);
    AddUnit("chara_b");
    m_Lineup->ArrangeRoster();
    VexraEngine::Transform* row = m_Lineup->get_transform();
    ASSERT_EQ(row->get_childCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        const Vector3f at = row->GetChild(i)->get_position();
        // With three figures the middle one stands on the behaviour: the offsets from x = 10 are
        // -1, 0 and +1 spacings.
        EXPECT_NEAR(at.x, 10.0f + (i - 1) * RosterLineupBehaviour::kSpacing, 1e-5f) << i;
        EXPECT_NEAR(at.z, 5.0f, 1e-5f) << i;
    }
    EXPECT_EQ(Utf8Of(row->GetChild(1)->get_gameObject()->get_name()), std::string(LineupNames::kLineupPlaceholder) + "(Clone)");
    VexraEngine::Transform* figure = row->GetChild(0);
    EXPECT_EQ(Utf8Of(figure->get_gameObject()->get_name()), "chara_a(Clone)");
    auto* tag = figure->GetComponent<Game::ObjectTag>();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->get_Target(), first->get_Data());
    EXPECT_NEAR(figure->get_forward().z, 1.0f, 1e-5f) << "looking along the world forward axis";
    auto* animator = figure->GetChild(0)->GetComponent<VexraEngine::Animator>();
    EXPECT_EQ(animator->get_speed(), RosterLineupBehaviour::kAnimatorSpeed);
    EXPECT_EQ(animator->get_runtimeAnimatorController(), nullptr) << "no controller resource for a unit without class";
    ASSERT_EQ(figure->get_childCount(), 2) << "the body and the shadow";
    auto* shadow = figure->GetChild(1)->GetComponent<VexraEngine::Renderer>();
    VexraEngine::Material* shadowMaterial = shadow->get_sharedMaterial();
    EXPECT_FLOAT_EQ(shadowMaterial->GetFloat(cv::Str(LineupNames::kShadowSecondProperty)), 3.0f);
    // The body is still at x = 10 at that moment, which gives 5. A shadow made after the move
    // would get 0.5 * (10 - kSpacing), since this is the first of three figures.
    EXPECT_FLOAT_EQ(shadowMaterial->GetFloat(cv::Str(LineupNames::kShadowFirstProperty)), 0.5f * 10.0f)
        << "half the body's x when the shadow is made, before the figure takes its row place";
    EXPECT_NE(shadowMaterial, m_Lineup->shadowMaterial) << "the renderer's own copy";
}

// Follows the count over four presses: 1 when idle, still 1 while the scene is busy, still 1 while
// the message box is up, and 2 once the box is confirmed.
TEST_F(RosterLineupTest, EscapeOpensTheQuitDialogOnlyWhenNothingIsBusy)
{
    PressEscape();
    EXPECT_EQ(s_Quits, 1);
    s_Busy = true;
    PressEscape();
    EXPECT_EQ(s_Quits, 1) << "the scene manager is busy";
    s_Busy = false;
    Game::MessageDialog* box = Game::MessageBoxManager::Show(2, CV_LIT(u"Sure?"), nullptr, nullptr, cv::EmptyString(),
                                                             cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    // Asserted before the press, so that a failure below points to the lineup and not to a box
    // that never became pending.
    ASSERT_TRUE(Game::GameUi::CheckManagerStates());
    PressEscape();
    EXPECT_EQ(s_Quits, 1) << "a popup state is pending";
    box->Confirm();
    PressEscape();
    EXPECT_EQ(s_Quits, 2);
}
}  // namespace
