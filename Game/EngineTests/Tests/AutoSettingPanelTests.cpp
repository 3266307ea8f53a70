// Popup 70 against the tests' loopback game server: a switch to the state already held closes at
// once with the continuation and no request, a refused change leaves the popup open without it, an
// accepted one runs it and closes; the unit slots' row positions and gauges, reused on a second show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/EngineTests/Tests/PopupSessionFixture.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/UI/Screens/Misc/AutoSettingPanel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"

namespace AutoSettingPanelTests
{
using Game::AutoSettingPanel;
using Game::PopupManager;
using GameTests::LogText;

// Drives the auto-play popup through its own methods and checks what reaches the server, whether
// the popup stays open and how its unit row is laid out. SetUp builds a small object tree, hands
// the popup its row and registers a continuation that counts its runs. The switch test first loads
// a held state into the collection model, because the popup compares the requested state with it
// before sending anything. The row test fills the roster and calls ShowUnits directly, without
// opening the popup.
class AutoSettingPanelTest : public PopupSessionTest
{
protected:
    void SetUp() override
    {
        PopupSessionTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the popup would be built on a half-made session.
        if (HasFatalFailure())
            return;
        Step(3);
        m_Popup = MakePopup<AutoSettingPanel>(70, [this](VexraEngine::Transform* root) {
            MakeSceneChild(root, "Buttons");
            // Message must stay the second child of the root, since the row test finds the label
            // by index 1.
            MakeSceneChild(root, "Message")->AddComponent<NGUI::UILabel>();
            m_Row = MakeSceneChild(root, "Units")->get_transform();
            VexraEngine::Transform* slot = MakeSceneChild(m_Row, "Slot")->get_transform();
            // The order of these children matters: the tests reach the gauges as children 1 and 2
            // of a slot.
            MakeSceneChild(slot, "Icon")->AddComponent<NGUI::UISprite>();
            MakeSceneChild(slot, "GaugeA")->AddComponent<NGUI::UIProgressBar>();
            MakeSceneChild(slot, "GaugeB")->AddComponent<NGUI::UIProgressBar>();
        });
        m_Popup->unitRow = m_Row;
        m_Popup->Setup(cv::Delegate<void()>::FromLambda([this] { ++m_Done; }));
    }
    void SetAuto(bool on)
    {
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = 2;
        entry->charge = 7;
        entry->switchFlag = on ? 1 : 0;
        auto* list = cv::New<cv::List<Game::UserCollectionEntry*>>();
        list->Add(entry);
        Game::UserCollectionModel::get_Instance()->Load(list);
    }
    bool Show()
    {
        return PopupManager::GetInstance()->ActivatePopup(70, 0) != nullptr;
    }

    AutoSettingPanel* m_Popup = nullptr;
    VexraEngine::Transform* m_Row = nullptr;
    // Never reset within a test, so the expected values accumulate: 1 after the held state, still
    // 1 after the refusal, 2 after the acceptance.
    int m_Done = 0;
};

TEST_F(AutoSettingPanelTest, TheHeldStateClosesAtOnceARefusedChangeStaysOpenAnAcceptedOneRunsTheContinuation)
{
    SetAuto(true);
    ASSERT_TRUE(Show());
    // Counted after the popup opens, so requests made by opening it are not mistaken for a switch
    // request.
    size_t before = m_Server->SeenCount();
    m_Popup->TurnAutoOn();
    EXPECT_EQ(m_Done, 1);
    EXPECT_FALSE(Open(70));
    Step(3);
    EXPECT_EQ(m_Server->SeenCount(), before) << "no request for the state already held";

    ASSERT_TRUE(Show());
    m_Server->SetResult(1329, 9);
    before = m_Server->SeenCount();
    m_Popup->TurnAutoOff();
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(3);
    EXPECT_EQ(m_Done, 1) << "a refused change runs nothing";
    EXPECT_TRUE(Open(70));

    // The refusal left the popup open and the held state on, so the same call can be repeated
    // without another Show.
    m_Server->SetResult(1329, 0);
    before = m_Server->SeenCount();
    m_Popup->TurnAutoOff();
    ASSERT_TRUE(Answered(before)) << LogText();
    Step(3);
    EXPECT_EQ(m_Done, 2);
    EXPECT_FALSE(Open(70));
    // The count taken before the call is the index of the first request sent after it.
    EXPECT_EQ(m_Server->Seen()[before].fields.at("secondText"), "0");
}

TEST_F(AutoSettingPanelTest, SlotsStandInACentredRowWithTheirGaugesAndAreReused)
{
    auto* roster = Game::UnitRosterManager::get_Instance();
    for (int32_t state : {0, 1, 0, 0})
    {
        auto* unit = cv::New<Game::CharacterUnitModel>();
        unit->data->unitKey = roster->mainUnits->get_Count() + 1;
        unit->data->state = state;
        roster->mainUnits->Add(unit);
    }
    m_Popup->SetLabel(cv::Str("Switch auto play?"));
    EXPECT_EQ(Text(m_Popup->get_transform()->GetChild(1)->GetComponent<NGUI::UILabel>()), "Switch auto play?");
    m_Popup->ShowUnits();
    // The slot built in SetUp serves as one of the four.
    ASSERT_EQ(m_Row->get_childCount(), 4);
    std::vector<float> xs;
    for (int32_t i = 0; i < 4; ++i)
        xs.push_back(m_Row->GetChild(i)->get_localPosition().x);
    // Slots are 90 apart and centred on 0: with four, the first stands at -(4 - 1) * 90 / 2 =
    // -135.
    EXPECT_EQ(xs, (std::vector<float>{-135.0f, -45.0f, 45.0f, 135.0f}));
    EXPECT_FLOAT_EQ(m_Row->GetChild(1)->GetChild(1)->GetComponent<NGUI::UIProgressBar>()->get_value(), 1.0f)
        << "a unit with a state above 0 shows full gauges";
    EXPECT_FLOAT_EQ(m_Row->GetChild(0)->GetChild(2)->GetComponent<NGUI::UIProgressBar>()->get_value(), 0.0f)
        << "no total: an empty gauge";

    roster->mainUnits->RemoveAt(3);
    m_Popup->ShowUnits();
    EXPECT_EQ(m_Row->get_childCount(), 4) << "the slots are reused";
    EXPECT_FALSE(m_Row->GetChild(3)->get_gameObject()->get_activeSelf());
    // Three units recentre the row: -(3 - 1) * 90 / 2 = -90.
    EXPECT_EQ(m_Row->GetChild(0)->get_localPosition().x, -90.0f);
}
}  // namespace AutoSettingPanelTests
