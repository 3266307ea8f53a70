#pragma once
// The options screen's behaviour over its stored settings (OptionSettings): three tabs under the
// panel's child 0 (0 the settings, 1 the profile, 2 the account), shown one at a time; the buttons
// of the child "TabBar" (each tagged with its tab) show theirs.
//
// The settings tab's controls are its children by name: the kit toggles "ToggleA" and
// "CameraEffect", the switches "LowFrameRate" and "HalfResolution" (a kit button whose child 0 is
// the knob, at (0, 0, 0) when on and (26, 0, 0) when off) and the kit sliders "MusicVolume",
// "EffectVolume" and "SecondEffectVolume". Start shows the stored values and then wires the
// controls, so that showing them writes nothing: every later change is stored at once and then
// handed on (a refused write is logged and stops it). The profile tab's logo (child 0 of child 1
// of its child 0) takes the title's first logo prefix and the account's region code.
// The language list ("LanguageList" under the profile tab) holds one item a region code: child 0
// its icon (the title's second logo prefix and the region), child "Mark" whose child 0 is the
// check mark of the current language. A click on an item makes its language current (an item of
// no region is logged and changes nothing), moves the check mark and sends "RefreshLanguage" to
// the object tagged "UIRoot".
//
// The profile tab's child 1 holds the profile code: the sprite on child 0 of child 0 of child 0
// is named by the profile's code (kDefaultSpriteName when its atlas has no such sprite), the label
// on its parent shows that name in upper case. The account tab's child 0 is the link block (its
// children 0 to 2 placed and shown by the session's link state, 1 to 4), child 1 the text block
// whose child 0's label names the linked provider ("options_link_state" formatted with its name);
// any other state hides both. The buttons found by name under the panel: "LinkKind2",
// "LinkKind3" and "LinkKind4" link the account through the provider registry, each with its one
// callback of the kind made on the first press; a successful sign-in asks the server to link the
// provider's account text, a failed one does nothing. "Reset" empties the session and restarts
// from the title; "Popup37" and "Popup84" open those popups (popup 84 is handed RefreshTab).
//
// The region code (the profile logo's, the one a language item stores) and the info block's text
// ("InfoText") are the account information record's (AccountInfo). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Session/AccountProviderBase.h"
#include "Game/UI/Screens/Options/OptionSettings.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UIToggle.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class OptionsPanel final : public VexraEngine::MonoBehaviour
{
public:
    // The message the interface root gets after a language change (the title screen takes it).
    static constexpr char16_t kRefreshMessage[] = u"RefreshLanguage";
    // The profile code's sprite when its atlas has none of the code's name.
    static constexpr char16_t kDefaultSpriteName[] = u"noimage";
    static constexpr char16_t kLinkStateKey[] = u"options_link_state";
    // The provider name of link state 3 (states 2 and 4 take LinkKind's names).
    static constexpr char16_t kSocialProviderName[] = u"Social Network";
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
    void OnPopup84Clicked();
    void ShowProfileCode();
    void ShowLinkState();
    void OnLinkKind2Clicked() { LinkClicked(2); }
    void OnLinkKind3Clicked() { LinkClicked(3); }
    void OnLinkKind4Clicked() { LinkClicked(4); }
    static void OnKind2Linked(bool success, cv::Str text, int32_t kind) { Linked(2, success, text, kind); }
    static void OnKind3Linked(bool success, cv::Str text, int32_t kind) { Linked(3, success, text, kind); }
    static void OnKind4Linked(bool success, cv::Str text, int32_t kind) { Linked(4, success, text, kind); }
    // The link callback of a kind 2 to 4 (made once, then the same object); null for another kind.
    static AccountProviderBase::Completion* LinkCallback(int32_t kind);
    void OnResetClicked();

    CV_CLASS(OptionsPanel, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(settingsTab, profileTab, accountTab, infoBlock, currentTab, markedLanguageItem, logoSprite,
                              wired),
             CV_METHODS(Awake, Start, LoadSettings, ShowToggleA, ShowCameraEffect, ShowLowFrameRate, ShowHalfResolution,
                        ShowMusicVolume, ShowEffectVolume, ShowSecondEffectVolume, OnToggleAChanged,
                        OnCameraEffectChanged, OnLowFrameRateClicked, OnHalfResolutionClicked, OnMusicVolumeChanged,
                        OnEffectVolumeChanged, OnSecondEffectVolumeChanged, ShowTab, OnTabClicked, RefreshTab,
                        MarkLanguageItem, OnLanguageClicked, OnPopup37Clicked, OnPopup84Clicked, ShowProfileCode,
                        ShowLinkState, OnLinkKind2Clicked, OnLinkKind3Clicked, OnLinkKind4Clicked, OnResetClicked));

private:
    VexraEngine::Transform* Control(cv::Str name) const;
    void ShowToggle(cv::Str name, OptionSettings::Toggle toggle);
    void ShowSwitch(cv::Str name, OptionSettings::Switch which);
    void ShowVolume(cv::Str name, OptionSettings::Volume volume);
    void ToggleChanged(OptionSettings::Toggle toggle);
    void VolumeChanged(OptionSettings::Volume volume);
    void Wire();
    VexraEngine::Transform* LanguageList() const;
    void LinkClicked(int32_t kind);
    static void Linked(int32_t kind, bool success, cv::Str text, int32_t reportedKind);
};
}  // namespace Game
