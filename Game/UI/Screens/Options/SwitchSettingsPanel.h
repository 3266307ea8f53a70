#pragma once
// Popup 82's behaviour: the track automation's four stored settings (UserCollectionModel's
// parameters): switch A sells the obtained items, B combines them, C sells the obtained
// equipment of the chosen grades, the option mask holding those grades (grade n: bit n-1).
//
// Children: 0, 1, 2 the switch rows (child 0 the switch, whose child 0 is the knob and child 1 the
// track sprite; child 1 the state label), 3 the option group (a widget; one child a grade, each
// with its tick sprite on child 1, then three more; child 5, the first after five grades, is the
// summary label). The group is drawn at full opacity while switch C is on, at 0.3
// otherwise, and its option buttons (tagged with their grade by an IntTag, wired to ToggleOption at
// Awake) change the mask only then. Edits stay in the panel until Save, which writes only the settings that differ from the
// stored ones. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SwitchSettingsPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 82;
    static constexpr int32_t kOptionCount = 5;
    static constexpr float kDimmedAlpha = 0.3f;
    static constexpr const char16_t kOnKey[] = u"switch_settings_on";
    static constexpr const char16_t kOffKey[] = u"switch_settings_off";
    // Key S formats the chosen grades' list, key T heads the summary.
    static constexpr const char16_t kSummaryFormatKey[] = u"switch_settings_grades";
    static constexpr const char16_t kSummaryTitleKey[] = u"switch_settings_summary";
    static constexpr const char16_t kTicked[] = u"check_on";
    static constexpr const char16_t kUnticked[] = u"check_off";

    VexraEngine::Transform* root = nullptr;
    VexraEngine::Transform* rowA = nullptr;
    VexraEngine::Transform* rowB = nullptr;
    VexraEngine::Transform* rowC = nullptr;
    VexraEngine::Transform* optionGroup = nullptr;
    bool switchA = true;
    bool switchB = true;
    bool switchC = true;
    int32_t optionMask = 3;

    // The option's text (1 to 5), fixed and not localised; null outside.
    static cv::Str OptionText(int32_t option);
    void Awake();
    void OnEnable() { Refresh(); }
    void Refresh();
    void ToggleA();
    void ToggleB();
    void ToggleC();
    // The option button's click (UIButton::current and its IntTag).
    void ToggleOption();
    void Save();
    void Close();
    // The summary as the label shows it.
    cv::Str SummaryText() const;

    CV_CLASS(SwitchSettingsPanel, PopupScreenComponent,
             CV_NONSERIALIZED(root, rowA, rowB, rowC, optionGroup, switchA, switchB, switchC, optionMask),
             CV_METHODS(Awake, OnEnable, Refresh, ToggleA, ToggleB, ToggleC, ToggleOption, Save, Close));

private:
    void ShowRow(VexraEngine::Transform* row, bool on, bool drawSwitch);
    void ShowTicks();
    void ShowSummary();
};
}  // namespace Game
