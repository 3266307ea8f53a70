// The options screen's stored settings over the engine's preferences: what an empty or a stored
// store shows, every change written at once and then handed on, and a refused write stopping the
// change before anyone hears of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/OptionStoreRecorder.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Screens/Options/OptionSettings.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace OptionSettingsTests
{
using Game::OptionSettings;
using Prefs = VexraEngine::PlayerPrefs;

// The tests put raw values into the preferences or call the change handlers, then compare three
// views: the stored preference, the value the screen would show, and the recorder's static lists
// of what was told and logged. The recorder's store opens after the base SetUp and closes before
// the base TearDown, so it lives entirely inside the bindings' lifetime. The tests rely on
// starting with empty lists and writes accepted, since they compare the whole told list and an
// exact error count.
class OptionSettingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Store.Open("option-settings");
    }
    void TearDown() override
    {
        m_Store.Close();
        BindingsTest::TearDown();
    }
    OptionStoreRecorder m_Store;
};

// These are references to the recorder's static members, not copies: setting gRefuse changes the
// recorder's own flag.
std::vector<std::string>& gTold = OptionStoreRecorder::told;
std::vector<std::string>& gErrors = OptionStoreRecorder::errors;
bool& gRefuse = OptionStoreRecorder::refuse;

using Toggle = OptionSettings::Toggle;
using Switch = OptionSettings::Switch;
using Volume = OptionSettings::Volume;
// The empty-store test walks these arrays, so an enumerator left out of them escapes both its
// default check and its key check.
constexpr Toggle kToggles[] = {Toggle::OptionA, Toggle::CameraEffect};
constexpr Switch kSwitches[] = {Switch::LowFrameRate, Switch::HalfResolution};
constexpr Volume kVolumes[] = {Volume::Music, Volume::Effect, Volume::SecondEffect};

TEST_F(OptionSettingsTest, AnEmptyStoreShowsTogglesOffKnobsOffAndHalfVolumes)
{
    for (Toggle toggle : kToggles)
        EXPECT_FALSE(OptionSettings::ToggleValue(toggle));
    for (Switch which : kSwitches)
        EXPECT_EQ(OptionSettings::KnobX(which), 260.0f);
    for (Volume volume : kVolumes)
        EXPECT_EQ(OptionSettings::VolumeValue(volume), 0.5f);
    // Seven distinct keys; the display ones are the scene manager's.
    std::vector<std::string> keys;
    for (Toggle toggle : kToggles)
        keys.push_back(Utf8Of(OptionSettings::KeyOf(toggle)));
    for (Switch which : kSwitches)
        keys.push_back(Utf8Of(OptionSettings::KeyOf(which)));
    for (Volume volume : kVolumes)
        keys.push_back(Utf8Of(OptionSettings::KeyOf(volume)));
    // std::unique only drops adjacent duplicates, so the keys must be sorted first; it returns the
    // end only when no key repeats.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());
}

TEST_F(OptionSettingsTest, StoredValuesShowByTheirRules)
{
    const cv::Str toggleKey = OptionSettings::KeyOf(Toggle::CameraEffect);
    const cv::Str switchKey = OptionSettings::KeyOf(Switch::LowFrameRate);
    const cv::Str volumeKey = OptionSettings::KeyOf(Volume::Effect);
    struct Case
    {
        int32_t stored;
        bool toggleOn;
        float knobX;
    };
    // The same number goes to both keys because the rules differ: a toggle is on only at exactly
    // 1, a knob sits at 260 only at exactly 0. Stored 2 therefore shows the toggle off but the
    // knob at 0.
    for (const Case& c : {Case{1, true, 0.0f}, Case{2, false, 0.0f}, Case{0, false, 260.0f}, Case{-1, false, 0.0f}})
    {
        Prefs::SetInt(toggleKey, c.stored);
        Prefs::SetInt(switchKey, c.stored);
        EXPECT_EQ(OptionSettings::ToggleValue(Toggle::CameraEffect), c.toggleOn) << c.stored;
        EXPECT_EQ(OptionSettings::KnobX(Switch::LowFrameRate), c.knobX) << c.stored;
    }
    // Volumes are clamped to 0..1 when shown, and NaN shows as 0. A NaN let through would fail the
    // comparison, as it equals nothing.
    for (const auto& [stored, shown] : std::vector<std::pair<float, float>>{
             {0.25f, 0.25f}, {1.5f, 1.0f}, {-2.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        Prefs::SetFloat(volumeKey, stored);
        EXPECT_EQ(OptionSettings::VolumeValue(Volume::Effect), shown) << stored;
    }
}

TEST_F(OptionSettingsTest, ASwitchFlipsByTheRemainderAndEveryChangeIsStoredBeforeItIsHandedOn)
{
    const cv::Str switchKey = OptionSettings::KeyOf(Switch::LowFrameRate);
    // An even value flips to 1 and an odd one to 0. Starting from 2, the click stores 1 and the
    // knob stays at 0, where 2 already showed it.
    Prefs::SetInt(switchKey, 2);
    EXPECT_TRUE(OptionSettings::OnSwitchClicked(Switch::LowFrameRate));
    // The fallback of -1 is a value no click stores, so a missing key cannot pass for a stored 0.
    EXPECT_EQ(Prefs::GetInt(switchKey, -1), 1);
    EXPECT_EQ(OptionSettings::KnobX(Switch::LowFrameRate), 0.0f);
    EXPECT_TRUE(OptionSettings::OnSwitchClicked(Switch::LowFrameRate));
    EXPECT_EQ(Prefs::GetInt(switchKey, -1), 0);
    // This switch has no stored value yet, which counts as 0, so its first click hands on 1.
    EXPECT_TRUE(OptionSettings::OnSwitchClicked(Switch::HalfResolution));
    // The largest int32 is odd and must flip to 0; adding 1 before taking the remainder would
    // overflow.
    Prefs::SetInt(switchKey, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(OptionSettings::OnSwitchClicked(Switch::LowFrameRate));
    EXPECT_EQ(Prefs::GetInt(switchKey, -1), 0);
    EXPECT_TRUE(OptionSettings::OnToggleChanged(Toggle::OptionA, true));
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(Toggle::OptionA), -1), 1);
    EXPECT_TRUE(OptionSettings::OnVolumeChanged(Volume::Music, 0.75f));
    EXPECT_TRUE(OptionSettings::OnVolumeChanged(Volume::SecondEffect, std::numeric_limits<float>::quiet_NaN()));
    // The list follows call order: four switch clicks, then two volumes. The toggle change is
    // stored but adds no entry, and NaN has become 0 by the time it is handed on.
    EXPECT_EQ(gTold, (std::vector<std::string>{"frameRate=1", "frameRate=0", "resolution=1", "frameRate=0",
                                               "option.musicVolume=0.750000 stored 0.750000",
                                               "option.secondEffectVolume=0.000000 stored 0.000000"}));
    EXPECT_TRUE(gErrors.empty());
}

TEST_F(OptionSettingsTest, ARefusedWriteStopsTheChangeBeforeAnyoneIsToldAndIsLogged)
{
    // Both values are set before writes are refused, so the later reads can show they survived: an
    // accepted click would have turned this 1 into 0.
    Prefs::SetInt(OptionSettings::KeyOf(Switch::LowFrameRate), 1);
    Prefs::SetFloat(OptionSettings::KeyOf(Volume::Music), 0.25f);
    gRefuse = true;
    EXPECT_FALSE(OptionSettings::OnSwitchClicked(Switch::LowFrameRate));
    EXPECT_FALSE(OptionSettings::OnSwitchClicked(Switch::HalfResolution));
    EXPECT_FALSE(OptionSettings::OnVolumeChanged(Volume::Music, 0.9f));
    EXPECT_FALSE(OptionSettings::OnToggleChanged(Toggle::CameraEffect, true));
    EXPECT_TRUE(gTold.empty());
    EXPECT_EQ(Prefs::GetInt(OptionSettings::KeyOf(Switch::LowFrameRate), -1), 1);
    EXPECT_EQ(Prefs::GetFloat(OptionSettings::KeyOf(Volume::Music), -1.0f), 0.25f);
    // The assertion stops the test here if the count is wrong, because the next lines index the
    // list. Each of the four refused calls logs one error, in call order, so index 2 is the music
    // volume.
    ASSERT_EQ(gErrors.size(), 4u);
    EXPECT_NE(gErrors[0].find("option.lowFrameRate"), std::string::npos) << gErrors[0];
    EXPECT_NE(gErrors[2].find("option.musicVolume"), std::string::npos) << gErrors[2];
}
TEST_F(OptionSettingsTest, ALanguageItemOfNoRegionIsLoggedByNameAndChangesNothing)
{
    EXPECT_TRUE(OptionSettings::OnLanguageChosen(CV_LIT(u"JP")));
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "ja");
    EXPECT_TRUE(OptionSettings::OnLanguageChosen(CV_LIT(u"JP")));  // current already: still fine
    // Names match by exact case: "jp" is refused although "JP" was accepted above.
    for (const char* name : {"XX", "jp", ""})
    {
        EXPECT_FALSE(OptionSettings::OnLanguageChosen(cv::Str(name))) << name;
        ASSERT_FALSE(gErrors.empty());
        // Only the newest error is checked, and the quotes are part of the search, so the empty
        // name must appear as a pair of quotes.
        EXPECT_NE(gErrors.back().find(std::string("\"") + name + "\""), std::string::npos) << gErrors.back();
    }
    EXPECT_FALSE(OptionSettings::OnLanguageChosen(cv::Str()));
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "ja");
    // A refused write must also leave the current language alone, so "ja" stays after the failed
    // choice.
    gRefuse = true;
    EXPECT_FALSE(OptionSettings::OnLanguageChosen(CV_LIT(u"FR")));
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "ja");
}
}  // namespace OptionSettingsTests
