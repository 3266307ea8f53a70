/*
 * Shows and hides the options screen through the UI manager, which finds the element by the one
 * prefab name, so opening, testing and hiding all reach the same copy. Nothing is remembered here:
 * whether the screen is shown is asked of the manager each time.
 */
#include "Game/UI/Screens/Options/OptionsScreenOpener.h"

#include <cstdio>

#include "Game/Common/Localization.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/UI/Screens/Options/OptionSettings.h"
#include "Game/UI/Screens/Options/OptionsPanel.h"
#include "Game/UI/Widgets/ScreenParts.h"

namespace Game
{
cv::Str OptionsScreenOpener::DescribeStoredSettings()
{
    using S = OptionSettings;
    char text[160];
    // snprintf stops at the buffer's end and terminates the text, so an oversized volume shortens
    // the line instead of overrunning it; with one digit before each point the text takes 60
    // characters.
    std::snprintf(text, sizeof text, "toggles %d %d, switches %d %d, volumes %.2f %.2f %.2f, language ",
                  S::ToggleValue(S::Toggle::OptionA) ? 1 : 0, S::ToggleValue(S::Toggle::CameraEffect) ? 1 : 0,
                  S::SwitchOn(S::Switch::LowFrameRate) ? 1 : 0, S::SwitchOn(S::Switch::HalfResolution) ? 1 : 0,
                  static_cast<double>(S::VolumeValue(S::Volume::Music)),
                  static_cast<double>(S::VolumeValue(S::Volume::Effect)),
                  static_cast<double>(S::VolumeValue(S::Volume::SecondEffect)));
    return cv::Str(text) + Localization::GetLanguage();
}

OptionsPanel* OptionsScreenOpener::Open()
{
    // Logged before the screen is asked for, so the line is written even when Open returns null.
    VexraEngine::Debug::Log(cv::Str("Options: ") + DescribeStoredSettings());
    VexraEngine::Transform* made = UIManager::GetInstance()->ShowMadeElement(UIManager::TextOf(kPrefab));
    auto* screen = made != nullptr ? made->GetComponent<OptionsPanel>() : nullptr;
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

bool OptionsScreenOpener::IsShown() { return UIManager::IsMadeElementShown(UIManager::TextOf(kPrefab)); }

bool OptionsScreenOpener::HideShown() { return UIManager::HideMadeElement(UIManager::TextOf(kPrefab)); }

void OptionsRunOpener::Start()
{
    if (UserProfile::HasSavedProfile())
        OptionsScreenOpener::Open();
}

void OptionsScreenCloseButton::OnClick() { OptionsScreenOpener::HideShown(); }
}  // namespace Game
