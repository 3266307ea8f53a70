// The options screen on scene objects over the engine's preferences: what an empty and a stored
// store show on the kit's controls, each control's change stored at once (a stepped slider's
// rounded value, a switch's flip), a refused write stopping the change, the tabs, and the language
// list's check mark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/OptionStoreRecorder.h"
#include "Game/EngineTests/Tests/OptionsPrefab.h"
#include "Game/UI/OptionsPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace OptionsPanelTests
{
using Game::OptionSettings;
using Game::OptionsPanel;
using Prefs = VexraEngine::PlayerPrefs;

class OptionsPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        m_Store.Open("options-panel");
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        m_Store.Close();
        Game::Localization::SetLanguage(Game::Localization::DefaultLanguage());
        FieldSceneTest::TearDown();
    }
    OptionsPanel* MakePanel()
    {
        VexraEngine::GameObject* root = MakeOptionsPrefab(true, {"JP", "FR", "XX"});
        root->SetActive(true);
        auto* panel = root->GetComponent<OptionsPanel>();
        panel->Start();
        return panel;
    }
    static VexraEngine::Transform* Control(OptionsPanel* panel, const char* name)
    {
        return panel->settingsTab->Find(cv::Str(name));
    }
    static float KnobX(OptionsPanel* panel, const char* name) { return Control(panel, name)->GetChild(0)->get_localPosition().x; }
    static NGUI::UISlider* Slider(OptionsPanel* panel, const char* name)
    {
        return Control(panel, name)->GetComponent<NGUI::UISlider>();
    }
    static bool Checked(OptionsPanel* panel, const char* region)
    {
        return panel->profileTab->Find(CV_LIT(u"LanguageList"))->Find(cv::Str(region))->Find(CV_LIT(u"Mark"))->GetChild(0)->get_gameObject()->get_activeSelf();
    }
    OptionStoreRecorder m_Store;
};

TEST_F(OptionsPanelTest, AnEmptyStoreShowsTogglesOffKnobsOffAndHalfVolumesAndWritesNothing)
{
    OptionsPanel* panel = MakePanel();
    for (const char* name : {"ToggleA", "CameraEffect"})
        EXPECT_FALSE(Control(panel, name)->GetComponent<NGUI::UIToggle>()->get_value()) << name;
    for (const char* name : {"LowFrameRate", "HalfResolution"})
        EXPECT_EQ(KnobX(panel, name), 26.0f) << name;
    for (const char* name : {"MusicVolume", "EffectVolume", "SecondEffectVolume"})
        EXPECT_FLOAT_EQ(Slider(panel, name)->get_value(), 0.5f) << name;
    EXPECT_TRUE(OptionStoreRecorder::told.empty()) << "showing the values tells nobody";
    EXPECT_FALSE(Prefs::HasKey(OptionSettings::KeyOf(OptionSettings::Volume::Music))) << "nor stores them";
}

TEST_F(OptionsPanelTest, EachChangeIsStoredAtOnceAndARefusedWriteStopsItBeforeAnyoneHears)
{
    Prefs::SetInt(OptionSettings::KeyOf(OptionSettings::Switch::LowFrameRate), 2);
    Prefs::SetInt(OptionSettings::KeyOf(OptionSettings::Toggle::CameraEffect), 2);
    OptionsPanel* panel = MakePanel();
    EXPECT_EQ(KnobX(panel, "LowFrameRate"), 0.0f) << "a stored 2 is on";
    EXPECT_FALSE(Control(panel, "CameraEffect")->GetComponent<NGUI::UIToggle>()->get_value()) << "only 1 is on";

    Control(panel, "LowFrameRate")->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(OptionSettings::Switch::LowFrameRate), -1), 1);
    EXPECT_EQ(KnobX(panel, "LowFrameRate"), 0.0f);
    Control(panel, "ToggleA")->GetComponent<NGUI::UIToggle>()->OnClick();
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(OptionSettings::Toggle::OptionA), -1), 1);
    NGUI::UISlider* music = Slider(panel, "MusicVolume");
    music->numberOfSteps = 5;
    music->MoveBy(55.0f);  // 0.5 + 0.275 rounds to the step 0.75
    EXPECT_FLOAT_EQ(Prefs::GetFloat(OptionSettings::KeyOf(OptionSettings::Volume::Music), -1.0f), 0.75f);
    EXPECT_EQ(OptionStoreRecorder::told, (std::vector<std::string>{"frameRate=1", "option.musicVolume=0.750000 stored 0.750000"}));

    OptionStoreRecorder::refuse = true;
    OptionStoreRecorder::told.clear();
    Control(panel, "HalfResolution")->GetComponent<NGUI::UIButton>()->OnClick();
    Slider(panel, "EffectVolume")->set_value(0.9f);
    EXPECT_TRUE(OptionStoreRecorder::told.empty());
    EXPECT_EQ(KnobX(panel, "HalfResolution"), 26.0f) << "the refused flip leaves the knob";
    EXPECT_EQ(OptionStoreRecorder::errors.size(), 2u);
}

TEST_F(OptionsPanelTest, TheTabsShowOneAtATimeAndALanguageItemMovesTheCheckMark)
{
    Game::Localization::SetLanguage(CV_LIT(u"ja"));
    OptionsPanel* panel = MakePanel();
    EXPECT_TRUE(Checked(panel, "JP"));
    EXPECT_FALSE(Checked(panel, "FR"));
    panel->ShowTab(1);
    EXPECT_FALSE(panel->settingsTab->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(panel->profileTab->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(panel->logoSprite->get_spriteName()), "title_logo_JP");
    panel->ShowTab(3);
    EXPECT_EQ(panel->currentTab, 3);
    EXPECT_TRUE(panel->profileTab->get_gameObject()->get_activeSelf()) << "another number changes no tab";

    VexraEngine::Transform* list = panel->profileTab->Find(CV_LIT(u"LanguageList"));
    list->Find(CV_LIT(u"FR"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "fr");
    EXPECT_TRUE(Checked(panel, "FR"));
    EXPECT_FALSE(Checked(panel, "JP"));
    list->Find(CV_LIT(u"XX"))->GetComponent<NGUI::UIButton>()->OnClick();
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "fr") << "an item of no region changes nothing";
    EXPECT_TRUE(Checked(panel, "FR"));
    ASSERT_EQ(OptionStoreRecorder::errors.size(), 1u);
    EXPECT_NE(OptionStoreRecorder::errors[0].find("\"XX\""), std::string::npos) << OptionStoreRecorder::errors[0];
}
}  // namespace OptionsPanelTests
