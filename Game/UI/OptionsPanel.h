#pragma once
// The options screen's behaviour over its stored settings (OptionSettings): three tabs under the
// panel's child 0 (0 the settings, 1 the profile, 2 the account), shown one at a time.
//
// The settings tab's controls are its children by name: the kit toggles "ToggleA" and
// "CameraEffect", the switches "LowFrameRate" and "HalfResolution" (a kit button whose child 0 is
// the knob, at (0, 0, 0) when on and (26, 0, 0) when off) and the kit sliders "MusicVolume",
// "EffectVolume" and "SecondEffectVolume". Start shows the stored values and then wires the
// controls, so that showing them writes nothing: every later change is stored at once and then
// handed on (a refused write is logged and stops it). The profile tab's logo (child 0 of child 1
// of its child 0) takes the title's first logo prefix and the region of the current language.
// The language list ("LanguageList" under the profile tab) holds one item a region code: child 0
// its icon (the title's second logo prefix and the region), child "Mark" whose child 0 is the
// check mark of the current language. A click on an item makes its language current (an item of
// no region is logged and changes nothing), moves the check mark and sends "RefreshLanguage" to
// the object tagged "UIRoot". A button opens popup 37.
//
// Not built yet: the profile code's sprite, the link state and the account links (the account
// provider registry), the reset and popup 84 buttons, the info block's account text and the
// stored region code (no account information record). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/OptionSettings.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIToggle.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class OptionsPanel final : public VexraEngine::MonoBehaviour
{
public:
    // The message the interface root gets after a language change (the title screen takes it).
    static constexpr char16_t kRefreshMessage[] = u"RefreshLanguage";
    VexraEngine::Transform* settingsTab = nullptr;
    VexraEngine::Transform* profileTab = nullptr;
    VexraEngine::Transform* accountTab = nullptr;
    VexraEngine::Transform* infoBlock = nullptr;
    int32_t currentTab = 0;
    VexraEngine::Transform* markedLanguageItem = nullptr;
    NGUI::UISprite* logoSprite = nullptr;
    bool wired = false;

    void Awake() { Init(); }
    void Init();
    void Start();
    void LoadSettings();
    void ShowToggleA() { ShowToggle(CV_LIT(u"ToggleA"), OptionSettings::Toggle::OptionA); }
    void ShowCameraEffect() { ShowToggle(CV_LIT(u"CameraEffect"), OptionSettings::Toggle::CameraEffect); }
    void ShowLowFrameRate() { ShowSwitch(CV_LIT(u"LowFrameRate"), OptionSettings::Switch::LowFrameRate); }
    void ShowHalfResolution() { ShowSwitch(CV_LIT(u"HalfResolution"), OptionSettings::Switch::HalfResolution); }
    void ShowMusicVolume() { ShowVolume(CV_LIT(u"MusicVolume"), OptionSettings::Volume::Music); }
    void ShowEffectVolume() { ShowVolume(CV_LIT(u"EffectVolume"), OptionSettings::Volume::Effect); }
    void ShowSecondEffectVolume() { ShowVolume(CV_LIT(u"SecondEffectVolume"), OptionSettings::Volume::SecondEffect); }
    void OnToggleAChanged() { ToggleChanged(OptionSettings::Toggle::OptionA); }
    void OnCameraEffectChanged() { ToggleChanged(OptionSettings::Toggle::CameraEffect); }
    void OnLowFrameRateClicked();
    void OnHalfResolutionClicked();
    void OnMusicVolumeChanged() { VolumeChanged(OptionSettings::Volume::Music); }
    void OnEffectVolumeChanged() { VolumeChanged(OptionSettings::Volume::Effect); }
    void OnSecondEffectVolumeChanged() { VolumeChanged(OptionSettings::Volume::SecondEffect); }
    void ShowTab(int32_t tab);
    void OnTabClicked();
    void RefreshTab() { ShowTab(currentTab); }
    void MarkLanguageItem(VexraEngine::Transform* item);
    void OnLanguageClicked();
    void OnPopup37Clicked();

    CV_CLASS(OptionsPanel, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(settingsTab, profileTab, accountTab, infoBlock, currentTab, markedLanguageItem, logoSprite,
                              wired),
             CV_METHODS(Awake, Start, LoadSettings, ShowToggleA, ShowCameraEffect, ShowLowFrameRate, ShowHalfResolution,
                        ShowMusicVolume, ShowEffectVolume, ShowSecondEffectVolume, OnToggleAChanged,
                        OnCameraEffectChanged, OnLowFrameRateClicked, OnHalfResolutionClicked, OnMusicVolumeChanged,
                        OnEffectVolumeChanged, OnSecondEffectVolumeChanged, ShowTab, OnTabClicked, RefreshTab,
                        MarkLanguageItem, OnLanguageClicked, OnPopup37Clicked));

private:
    VexraEngine::Transform* Control(cv::Str name) const;
    void ShowToggle(cv::Str name, OptionSettings::Toggle toggle);
    void ShowSwitch(cv::Str name, OptionSettings::Switch which);
    void ShowVolume(cv::Str name, OptionSettings::Volume volume);
    void ToggleChanged(OptionSettings::Toggle toggle);
    void VolumeChanged(OptionSettings::Volume volume);
    void Wire();
    VexraEngine::Transform* LanguageList() const;
};
}  // namespace Game
