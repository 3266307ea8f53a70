// Popup 82's panel on scene objects over the track automation's stored settings: the first run's
// defaults, the option group dimmed and locked while switch C is off, the summary, and the save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Screens/Options/SwitchSettingsPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/Corvic/Scanned.h"

namespace SwitchSettingsPanelTests
{
using Game::SwitchSettingsPanel;
using Game::UserCollectionModel;

class SwitchSettingsPanelTest : public FieldSceneTest
{
protected:
    // The preferences are started anew in the test's own folder before a panel is made, so the
    // panel finds no stored settings and shows the first run's defaults.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Prefs.Create("switch-settings");
        m_Prefs.NewStart();
        // Fixed texts keep the expected strings independent of the game's language data. The
        // summary joins two of them: title "Auto" and format "sell {0}" give "Auto (sell N, R)".
        Game::Localization::SetOverride(CV_LIT(SwitchSettingsPanel::kOnKey), CV_LIT(u"ON"));
        Game::Localization::SetOverride(CV_LIT(SwitchSettingsPanel::kOffKey), CV_LIT(u"OFF"));
        Game::Localization::SetOverride(CV_LIT(SwitchSettingsPanel::kSummaryFormatKey), CV_LIT(u"sell {0}"));
        Game::Localization::SetOverride(CV_LIT(SwitchSettingsPanel::kSummaryTitleKey), CV_LIT(u"Auto"));
    }
    void TearDown() override
    {
        // The current button is a static, so it is cleared before the scene that owns the button
        // goes away.
        NGUI::UIButton::current = nullptr;
        Game::Localization::ClearOverrides();
        m_Prefs.Remove();
        FieldSceneTest::TearDown();
    }
    // Three switch rows and an option group of five grades (each a tagged button with a tick)
    // followed by the summary label and two spacers.
    SwitchSettingsPanel* MakePanel()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup82");
        // Children are found by position, so the order they are made in matters: a row holds the
        // switch (0) and the state label (1), and the switch holds the knob (0) and the track (1).
        for (const char* name : {"RowA", "RowB", "RowC"})
        {
            VexraEngine::Transform* row = MakeSceneChild(root->get_transform(), name)->get_transform();
            VexraEngine::Transform* control = MakeSceneChild(row, "Switch")->get_transform();
            MakeSceneChild(control, "Knob");
            MakeSceneChild(control, "Track")->AddComponent<NGUI::UISprite>();
            MakeSceneChild(row, "State")->AddComponent<NGUI::UILabel>();
        }
        VexraEngine::GameObject* group = MakeSceneChild(root->get_transform(), "Options");
        // The sprite whose alpha dims the group; the ticks below it take that alpha as their
        // parent alpha.
        group->AddComponent<NGUI::UISprite>();
        // The buttons and the summary label are those of the newest panel, so after a second
        // MakePanel ClickOption would press the new panel's buttons.
        m_Options.clear();
        for (int32_t grade = 1; grade <= 5; ++grade)
        {
            VexraEngine::GameObject* option = MakeSceneChild(group->get_transform(), "Option");
            // The tag tells the panel which grade a button stands for. Grades run from 1, and
            // grade g is bit g - 1 of the option mask, so grades 1 and 2 together give 1 + 2 = 3.
            option->AddComponent<Game::IntTag>()->set_Value(grade);
            m_Options.push_back(option->AddComponent<NGUI::UIButton>());
            MakeSceneChild(option->get_transform(), "Frame");
            MakeSceneChild(option->get_transform(), "Tick")->AddComponent<NGUI::UISprite>();
        }
        // Made after the five options, which have to stay children 0 to 4 of the group.
        m_Summary = MakeSceneChild(group->get_transform(), "Summary")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(group->get_transform(), "SpacerA");
        MakeSceneChild(group->get_transform(), "SpacerB");
        // The component is added while the root is inactive, so the panel wakes at
        // SetActive(true), with all its children in place.
        root->SetActive(false);
        auto* panel = root->AddComponent<SwitchSettingsPanel>();
        root->SetActive(true);
        return panel;
    }
    // ToggleOption takes no argument and finds the pressed button in UIButton::current, so that is
    // set around the call and cleared after it. The grade must be 1 to 5, as it indexes the list
    // at grade - 1.
    void ClickOption(SwitchSettingsPanel* panel, int32_t grade)
    {
        NGUI::UIButton::current = m_Options[grade - 1];
        panel->ToggleOption();
        NGUI::UIButton::current = nullptr;
    }
    static std::string State(SwitchSettingsPanel* panel, int32_t row)
    {
        return Utf8Of(panel->get_transform()->GetChild(row)->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text());
    }
    float GroupAlpha(SwitchSettingsPanel* panel)
    {
        return panel->optionGroup->GetComponent<NGUI::UISprite>()->get_alpha();
    }
    // One character for each grade from 1 to 5, with '1' for a ticked one: "11000" means grades 1
    // and 2.
    std::string Ticks(SwitchSettingsPanel* panel)
    {
        std::string ticks;
        for (int32_t i = 0; i < 5; ++i)
            ticks += Utf8Of(panel->optionGroup->GetChild(i)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()) ==
                             "check_on"
                         ? '1'
                         : '0';
        return ticks;
    }

    GamePrefsFolder m_Prefs;
    cv::ScannedVector<NGUI::UIButton*> m_Options;
    NGUI::UILabel* m_Summary = nullptr;
};

TEST_F(SwitchSettingsPanelTest, AFirstRunShowsEverySwitchOnAndTheFirstTwoGrades)
{
    SwitchSettingsPanel* panel = MakePanel();
    EXPECT_EQ(State(panel, 0) + State(panel, 1) + State(panel, 2), "ONONON");
    EXPECT_EQ(Ticks(panel), "11000");
    EXPECT_EQ(Utf8Of(m_Summary->get_text()), "Auto (sell N, R)");
    EXPECT_FLOAT_EQ(GroupAlpha(panel), 1.0f);
    // The knob stands at x = 10 when its switch is on and at -10 when it is off.
    EXPECT_FLOAT_EQ(panel->rowC->GetChild(0)->GetChild(0)->get_localPosition().x, 10.0f);
}

TEST_F(SwitchSettingsPanelTest, WithTheThirdSwitchOffTheGradesAreDimmedAndLocked)
{
    SwitchSettingsPanel* panel = MakePanel();
    NGUI::UISprite* tick = panel->optionGroup->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>();
    // Taken before the switch is turned, so that the later count shows the tick was marked for
    // drawing again although only its parent's alpha changed.
    const int32_t changes = tick->changeCount;
    panel->ToggleC();
    EXPECT_EQ(State(panel, 2), "OFF");
    EXPECT_FLOAT_EQ(GroupAlpha(panel), 0.3f);
    EXPECT_FLOAT_EQ(tick->GetParentAlpha(), 0.3f) << "the group's alpha dims what it holds";
    EXPECT_GT(tick->changeCount, changes) << "so its widgets draw again";
    EXPECT_FLOAT_EQ(panel->rowC->GetChild(0)->GetChild(0)->get_localPosition().x, -10.0f);
    EXPECT_EQ(panel->rowC->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_color(),
              ColorRGBAf(1.0f, 1.0f, 1.0f, 70.0f / 255.0f));
    ClickOption(panel, 4);
    // Still grades 1 and 2. Had the click counted, grade 4 would have added 8 and made the mask
    // 11.
    EXPECT_EQ(panel->optionMask, 3) << "locked while off";
    panel->ToggleC();
    EXPECT_FLOAT_EQ(GroupAlpha(panel), 1.0f);
    EXPECT_FLOAT_EQ(tick->GetParentAlpha(), 1.0f);
    // A click on a ticked grade removes it, so the mask goes from 3 to 2 and then to 0.
    ClickOption(panel, 1);
    ClickOption(panel, 2);
    EXPECT_EQ(Utf8Of(m_Summary->get_text()), "Auto ()") << "no grade: the middle part is empty";
    ClickOption(panel, 5);
    EXPECT_EQ(Ticks(panel), "00001");
    EXPECT_EQ(Utf8Of(m_Summary->get_text()), "Auto (sell UR)");
}

TEST_F(SwitchSettingsPanelTest, SaveWritesTheChangedSettingsAndANewPanelShowsThem)
{
    SwitchSettingsPanel* panel = MakePanel();
    // A save before any edit stores the defaults, so the values read after the edits are known to
    // be the saved ones.
    panel->Save();
    panel->ToggleA();
    panel->ToggleB();
    // The grade is clicked before switch C goes off, since the options are locked afterwards.
    ClickOption(panel, 3);
    panel->ToggleC();
    EXPECT_TRUE(UserCollectionModel::GetAutoSellItems()) << "edits stay in the panel until saved";
    panel->Save();
    EXPECT_FALSE(UserCollectionModel::GetAutoSellItems());
    EXPECT_FALSE(UserCollectionModel::GetAutoCombine());
    EXPECT_FALSE(UserCollectionModel::GetAutoSellEquipment());
    // Grades 1, 2 and 3: 1 + 2 + 4 = 7. Turning switch C off does not clear the grades.
    EXPECT_EQ(UserCollectionModel::GetSellGradeMask(), 7);
    // A new panel takes its state from the stored settings, so it shows the first panel's saved
    // edits, with the three grades still ticked in the dimmed group.
    SwitchSettingsPanel* again = MakePanel();
    EXPECT_EQ(State(again, 0) + State(again, 1) + State(again, 2), "OFFOFFOFF");
    EXPECT_FLOAT_EQ(GroupAlpha(again), 0.3f);
    EXPECT_EQ(Ticks(again), "11100");
}
}  // namespace SwitchSettingsPanelTests
