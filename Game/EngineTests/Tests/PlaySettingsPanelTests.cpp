// Popup 80 on scene objects: the rate shown as the bar's share of 0.9 and a whole percentage, the
// slider's end storing 0.9, the options' lock by the profile state and the map-icon flag, the
// switch's knob and lamp, the rate row dimmed and locked during play, and the unit items built from
// the last unit to the first without the kind-2 units, then refilled in place by their names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Tests/TestUnitController.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Screens/Misc/PlaySettingsPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UIGrid.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"
#include "Kits/Corvic/Scanned.h"

namespace PlaySettingsPanelTests
{
using Game::PlaySettingsPanel;

// Builds a popup and a unit item by hand as scene objects, then drives the panel through
// activation, Refresh and direct handler calls. SetUp leaves the popup inactive, so each test
// first fills the shared options, profile and unit list and then activates it, which makes the
// panel find its parts and draw. The tests read results back from the widgets kept in the fields
// and from the option store. The profile, options and unit list are singletons, so their values
// must be set before the drawing that is being checked.
class PlaySettingsPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        // The profile is a singleton and the first test moves it to state 3, which locks the rate,
        // so every test starts again from state 1.
        Game::UserProfile::get_Instance()->SetStateCode(1, false);
        VexraEngine::GameObject* root = Made(MakeSceneChild(nullptr, "Popup80"));
        // Must come before the panel is added: on an active object it would wake at once, before
        // the item prefab, the texts and the test's own data are in place.
        root->SetActive(false);
        VexraEngine::Transform* at = root->get_transform();
        VexraEngine::GameObject* rate = MakeSceneChild(at, "Rate");
        m_Bar = rate->AddComponent<NGUI::UIProgressBar>();
        m_RateWidget = rate->AddComponent<NGUI::UISprite>();
        VexraEngine::GameObject* switchRow = MakeSceneChild(at, "Switch");
        m_Number = switchRow->AddComponent<NGUI::UILabel>();
        VexraEngine::Transform* track = MakeSceneChild(switchRow->get_transform(), "Track")->get_transform();
        m_Knob = MakeSceneChild(track, "Knob")->get_transform();
        m_Lamp = MakeSceneChild(track, "Lamp")->AddComponent<NGUI::UISprite>();
        m_SwitchLabel = MakeSceneChild(switchRow->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
        VexraEngine::Transform* units = MakeSceneChild(at, "Units")->get_transform();
        VexraEngine::GameObject* grid =
            MakeSceneChild(MakeSceneChild(MakeSceneChild(units, "A")->get_transform(), "B")->get_transform(), "Grid");
        grid->AddComponent<NGUI::UIGrid>();
        m_Grid = grid->get_transform();
        VexraEngine::GameObject* options = MakeSceneChild(at, "Options");
        m_RateText = options->AddComponent<NGUI::UILabel>();
        // One option per stored flag, each with its button before its mark. They hang under the
        // object that carries the rate text.
        for (int32_t i = 0; i < Game::UserOptions::kFlagCount; ++i)
        {
            VexraEngine::Transform* option = MakeSceneChild(options->get_transform(), "Option")->get_transform();
            MakeSceneChild(option, "Button");
            MakeSceneChild(option, "Mark")->AddComponent<NGUI::UISprite>();
        }
        m_Cover = MakeSceneChild(at, "Cover")->get_transform();

        // A scene object stands in for the prefab. It has no parent, so it is recorded for
        // destruction separately from the popup.
        VexraEngine::GameObject* item = Made(MakeSceneChild(nullptr, "UnitItem"));
        item->AddComponent<Game::LongTag>();
        item->AddComponent<NGUI::UIButton>();
        VexraEngine::GameObject* face = MakeSceneChild(item->get_transform(), "Face");
        face->AddComponent<NGUI::UILabel>();
        // Picture is added before Frame, so the frame is child 1 of the face; the unit item test
        // reads it by that index.
        MakeSceneChild(face->get_transform(), "Picture")->AddComponent<NGUI::UITexture>();
        MakeSceneChild(face->get_transform(), "Frame")->AddComponent<NGUI::UISprite>();

        m_Panel = root->AddComponent<PlaySettingsPanel>();
        m_Panel->itemPrefab = item;
        // {0} takes the whole percentage, so a stored ratio of 0.45 reads "Stop at 45%".
        Game::Localization::SetOverride(CV_LIT(PlaySettingsPanel::kRateKey), CV_LIT(u"Stop at {0}%"));
        Game::Localization::SetOverride(CV_LIT(PlaySettingsPanel::kMode2Key), CV_LIT(u"Always"));
    }
    void TearDown() override
    {
        // The unit list outlives the test. Units left in it would shift the positions that name
        // the items in the next test.
        Game::BattleUnitList::get_Instance()->Clear();
        for (VexraEngine::GameObject* made : m_Made)
            if (VexraEngine::Object::op_Implicit(made))
                VexraEngine::Object::DestroyImmediate(made);
        FieldSceneTest::TearDown();
    }
    // Records a parentless object for TearDown and passes it through, so the call can wrap the
    // creation. Children need no entry, since they are destroyed with their parent.
    VexraEngine::GameObject* Made(VexraEngine::GameObject* made)
    {
        m_Made.push_back(made);
        return made;
    }
    // Appends a unit to the player's list, so the order of calls decides its position. The same
    // key goes to the controller and to the unit itself.
    static Game::BattleUnit* AddUnit(int64_t key, int32_t kind = 0)
    {
        auto* unit = cv::New<Game::BattleUnit>();
        unit->SetController(GameTests::TestUnitController::Make(1, key, 50, 100));
        unit->key = key;
        unit->kind = kind;
        Game::BattleUnitList::get_Instance()->PlayerUnits->Add(unit);
        return unit;
    }
    // Returns the names in child order, so comparing them checks the build order as well as which
    // units have an item.
    std::vector<std::string> ItemNames()
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < m_Grid->get_childCount(); ++i)
            names.push_back(Utf8Of(m_Grid->GetChild(i)->get_gameObject()->get_name()));
        return names;
    }

    PlaySettingsPanel* m_Panel = nullptr;
    NGUI::UIProgressBar* m_Bar = nullptr;
    NGUI::UISprite* m_RateWidget = nullptr;
    NGUI::UILabel* m_Number = nullptr;
    NGUI::UILabel* m_RateText = nullptr;
    NGUI::UILabel* m_SwitchLabel = nullptr;
    VexraEngine::Transform* m_Knob = nullptr;
    NGUI::UISprite* m_Lamp = nullptr;
    VexraEngine::Transform* m_Grid = nullptr;
    VexraEngine::Transform* m_Cover = nullptr;
    cv::ScannedVector<VexraEngine::GameObject*> m_Made;
};

// Walks one panel through successive states, so each step relies on what the previous one stored:
// the 0.9 set at the slider's end is the value that must survive the locked change.
TEST_F(PlaySettingsPanelTest, TheRateSwitchAndOptionsShowTheStoreAndPlayLocksTheRate)
{
    Game::UserOptions* options = Game::UserOptions::get_Instance();
    options->Init(nullptr, nullptr);
    options->SetStopRatio(0.45f);
    Game::UserProfile::get_Instance()->SetMapIconFlag(false);
    m_Panel->get_gameObject()->SetActive(true);  // wakes the panel: parts found, drawn
    // 0.45 is half of the 0.9 range, so the bar stands at 0.5 while the texts show the ratio
    // itself, 45%.
    EXPECT_FLOAT_EQ(m_Bar->get_value(), 0.5f);
    EXPECT_EQ(Utf8Of(m_Number->get_text()), "45%");
    EXPECT_EQ(Utf8Of(m_RateText->get_text()), "Stop at 45%");
    EXPECT_TRUE(m_Cover->get_gameObject()->get_activeSelf()) << "no map-icon flag: the options are covered";
    EXPECT_FLOAT_EQ(m_RateText->get_alpha(), 0.1f);
    Game::UserProfile::get_Instance()->SetMapIconFlag(true);
    m_Panel->Refresh();
    EXPECT_FALSE(m_Cover->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(m_RateText->get_alpha(), 1.0f);

    // Read before the tap so that the test holds for either starting value. If it was on, it is
    // now off: the knob is at -10 and the lamp's alpha is 70/255, about 0.27.
    const bool on = options->GetActionSwitch();
    m_Panel->OnSwitch();
    EXPECT_EQ(options->GetActionSwitch(), !on);
    EXPECT_EQ(m_Knob->get_localPosition().x, on ? -10.0f : 10.0f);
    EXPECT_NEAR(m_Lamp->get_color().a, on ? 70.0f / 255.0f : 1.0f, 1e-5f);

    // The handler is called directly here, outside a bar's own notification, so the current bar is
    // set by hand. It is static and is cleared again below.
    NGUI::UIProgressBar::current = m_Bar;
    m_Bar->set_value(1.0f);
    m_Panel->OnRateChanged();
    EXPECT_FLOAT_EQ(options->GetStopRatio(), 0.9f) << "the slider's end";
    EXPECT_EQ(Utf8Of(m_Number->get_text()), "90%");

    Game::UserProfile::get_Instance()->SetStateCode(3, false);
    // An unlocked change to 0 would store 0, so a ratio still at 0.9 shows that the change was
    // refused.
    m_Bar->set_value(0.0f);
    m_Panel->OnRateChanged();
    EXPECT_FLOAT_EQ(options->GetStopRatio(), 0.9f) << "locked during play";
    NGUI::UIProgressBar::current = nullptr;
    m_Panel->Refresh();
    EXPECT_FLOAT_EQ(m_RateWidget->get_alpha(), 0.2f);
    EXPECT_FALSE(m_Bar->get_enabled());
    // The map-icon flag is still set, so the cover stays off; the text dims to 0.1 for the play
    // state alone.
    EXPECT_FALSE(m_Cover->get_gameObject()->get_activeSelf());
    EXPECT_FLOAT_EQ(m_RateText->get_alpha(), 0.1f);
}

// The rate bar's own change (a drag) stores the rate: the panel wires its change list when it
// finds its parts; its redraw moving the bar stores nothing of its own.
TEST_F(PlaySettingsPanelTest, TheRateBarsChangeStoresTheRate)
{
    Game::UserOptions* options = Game::UserOptions::get_Instance();
    options->Init(nullptr, nullptr);
    options->SetStopRatio(0.09f);
    m_Panel->get_gameObject()->SetActive(true);
    // Drawing 0.09 moves the bar to 0.1, and that move must not write back to the store.
    EXPECT_FLOAT_EQ(options->GetStopRatio(), 0.09f) << "the first drawing";
    m_Bar->set_value(0.5f);
    EXPECT_FLOAT_EQ(options->GetStopRatio(), 0.45f);
    EXPECT_EQ(Utf8Of(m_Number->get_text()), "45%");
}

TEST_F(PlaySettingsPanelTest, UnitItemsAreBuiltFromTheLastUnitWithoutKindTwoAndRefilledByName)
{
    // Keys 101 to 105 take positions 0 to 4. Key 102, at position 1, is of kind 2 and gets no
    // item, which leaves the gap between "2" and "0".
    for (int64_t key : {101, 102, 103, 104, 105})
        AddUnit(key, key == 102 ? 2 : 0);
    Game::UserOptions::get_Instance()->Init(nullptr, nullptr);
    m_Panel->get_gameObject()->SetActive(true);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"4", "3", "2", "0"}));
    VexraEngine::Transform* first = m_Grid->Find(cv::Str("0"));
    ASSERT_NE(first, nullptr);
    // The name is the position in the unit list and the tag holds the unit's key, so item "0"
    // carries 101.
    EXPECT_EQ(first->GetComponent<Game::LongTag>()->get_Value(), 101);

    // A tap cycles the unit's mode (1, the store's first, to 2) and redraws in place.
    NGUI::UIButton::current = first->GetComponent<NGUI::UIButton>();
    m_Panel->OnUnitButton();
    NGUI::UIButton::current = nullptr;
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"4", "3", "2", "0"})) << "not rebuilt";
    EXPECT_EQ(Utf8Of(first->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()), "Always");
    EXPECT_EQ(Utf8Of(first->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              "unit_frame_active");

    // The sixth unit takes position 5. Four items no longer match five eligible units, so the grid
    // is built anew with "5" in front.
    AddUnit(106);
    m_Panel->Refresh();
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"5", "4", "3", "2", "0"})) << "a new count rebuilds";
}
}  // namespace PlaySettingsPanelTests
