#pragma once
// Popup 80: the play settings the auto-play store (UserOptions) keeps: the stop rate on a slider
// (0 to 0.9, the bar showing rate / 0.9 and the labels the rate as a whole percentage), the action
// switch, the ten named target options and a mode (0, 1 or 2) per party unit. Every control writes
// the store and then redraws the whole panel. During play (profile state 3) the rate row is dimmed
// and locked, unit taps change nothing and every unit shows mode 2; the options change only in
// profile state 1, where without the profile's map-icon flag a cover locks them. Closing resumes
// play and closes the popup, in profile state 3 only. Guide 28 walks the panel's sections.
//
// Children: 0 the rate row (a progress bar and a widget), 1 the switch row (its label the rate
// number; child 0 › 0 the knob, child 0 › 1 the lamp sprite; child 1 the switch label), 2 the unit
// row (child 0 › 0 › 0 the unit grid), 3 the option row (its label the rate text; child i › 1 the
// option's sprite, each option button tagged with its index by an IntTag), 4 the lock cover. A unit
// item from `itemPrefab`: a LongTag with the unit's controller key, a button, child 0 the mode
// label with child 0 › 0 the unit's picture (a texture widget) and child 0 › 1 its frame sprite.
// Items are named with the unit's index, built once and refilled in place; they are rebuilt when
// the number of units changes. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Popups/PopupManager.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
class BattleUnit;

class PlaySettingsPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 80;
    static constexpr int32_t kGuideKind = 28;
    static constexpr int32_t kPlayingState = 3;
    static constexpr int32_t kEditingState = 1;
    static constexpr float kRateScale = 0.9f;
    static constexpr const char16_t kRateSuffix[] = u"%";
    static constexpr const char16_t kRateKey[] = u"play_settings_rate";
    static constexpr const char16_t kSwitchOnKey[] = u"play_settings_switch_on";
    static constexpr const char16_t kSwitchOffKey[] = u"play_settings_switch_off";
    static constexpr const char16_t kMode0Key[] = u"play_settings_mode_0";
    static constexpr const char16_t kMode1Key[] = u"play_settings_mode_1";
    static constexpr const char16_t kMode2Key[] = u"play_settings_mode_2";
    static constexpr const char16_t kOptionOnSprite[] = u"option_on";
    static constexpr const char16_t kOptionOffSprite[] = u"option_off";
    static constexpr const char16_t kGuideTargetName[] = u"GuideTarget";
    static constexpr const char16_t kGuideCloseName[] = u"GuideClose";

    VexraEngine::GameObject* itemPrefab = nullptr;
    ColorRGBAf frameColour = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf frameColourMode1 = ColorRGBAf(0.4f, 0.8f, 1.0f, 1.0f);
    ColorRGBAf labelColourMode2 = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf labelColourMode1 = ColorRGBAf(0.4f, 0.8f, 1.0f, 1.0f);
    ColorRGBAf labelColourMode0 = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    cv::Str frameSpriteActive;
    cv::Str frameSpriteIdle;
    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* rateRow = nullptr;
    VexraEngine::Transform* switchRow = nullptr;
    VexraEngine::Transform* unitRow = nullptr;
    VexraEngine::Transform* optionRow = nullptr;
    VexraEngine::Transform* lockCover = nullptr;
    PlayController* playController = nullptr;
    int32_t guideStep = 0;
    int32_t lastUnitCount = 0;
    // Set while Refresh moves the rate bar, whose change list (wired by FindParts) then stores
    // nothing.
    bool refreshing = false;

    // The frame sprites "unit_frame_active" and "unit_frame_idle" until the scene sets its own.
    PlaySettingsPanel();
    void FindParts();
    void Awake() { FindParts(); }
    void OnEnable() { OnShow(); }
    void OnShow();
    void Refresh();
    // The kit's current slider's value x 0.9, outside play (the rate bar's change list calls it).
    void OnRateChanged();
    void OnSwitch();
    // The clicked button's LongTag names the unit (the kit's current button).
    void OnUnitButton();
    // The clicked button's IntTag names the option, in profile state 1.
    void OnOptionButton();
    void SaveSettings();
    void Close();
    void ShowGuideStep();
    void FillUnitItem(VexraEngine::Transform* item, BattleUnit* unit);

    CV_CLASS(PlaySettingsPanel, PopupScreenComponent,
             CV_SERIALIZED(itemPrefab, frameColour, frameColourMode1, labelColourMode2, labelColourMode1,
                           labelColourMode0, frameSpriteActive, frameSpriteIdle),
             CV_NONSERIALIZED(root, rateRow, switchRow, unitRow, optionRow, lockCover, playController, guideStep,
                              lastUnitCount, refreshing),
             CV_METHODS(FindParts, Awake, OnEnable, OnShow, Refresh, OnRateChanged, OnSwitch, OnUnitButton,
                        OnOptionButton, SaveSettings, Close, ShowGuideStep));

private:
    VexraEngine::Transform* UnitGrid() const;
};
}  // namespace Game
