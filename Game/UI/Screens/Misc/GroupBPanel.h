#pragma once
// Popup 81: one of the player's two tracks (UserCollectionModel, kind 1 or 2) with its level and
// the growth still needed, its charge gauge refilled by packs of 1 and 10 pieces, and its switch,
// which turns on only while the gauge holds something. The popup keeps its own copy of the switch
// and sends it (request 1329) when it closes, only when it differs from the stored one.
//
// Children: 0 the level area (0 the icon sprite, its child 0 the switched-on glow; 1 the material
// count label, its child 0 the material icon; 2: 0 the level label, 1 the description, 2 the
// level-up effect; 3: 2 the remaining label, its child 0 a material icon and child 1 the
// next-level label, its parent the next-level row), 1 the gauge area (0 › 0 the gauge bar, its
// child 2 the gauge label; 2 and 3 the 1-piece and 10-piece rows with kPackIconName,
// kPackHeldName and kPackValueName). Found by name: kTitleName (the title label), kSwitchName
// (child 0 › 0 the knob, child 3 the text label) and the kind markers kKind1MarkerName and
// kKind2MarkerName. A refill moves the bar to the new charge over kGaugeSeconds; a level gained
// plays the level-up cue (the sound manager's fifth) and shows the effect for 1.2 s. Closed
// during a play (profile state 3), a changed switch of track 2 turned on is passed to the play
// controller and the heads-up track gauges are redrawn; in state 2 the object tagged kNotifyTag
// hears the kind's message with the switch. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class GroupBPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 81;
    static constexpr int32_t kGuideKind = 30;
    static constexpr int32_t kGuideDoneKind = 16;
    static constexpr float kKnobX = 14.0f;
    // The gauge bar's move to the refilled charge, in seconds.
    static constexpr float kGaugeSeconds = 0.25f;
    static constexpr const char16_t kTitleName[] = u"Title";
    static constexpr const char16_t kSwitchName[] = u"Switch";
    static constexpr const char16_t kKind1MarkerName[] = u"Kind1";
    static constexpr const char16_t kKind2MarkerName[] = u"Kind2";
    static constexpr const char16_t kPackIconName[] = u"Icon";
    static constexpr const char16_t kPackHeldName[] = u"Held";
    static constexpr const char16_t kPackValueName[] = u"Value";
    static constexpr const char16_t kGaugeFormat[] = u"{0}/{1}";
    static constexpr const char16_t kRemainingFormat[] = u"{0}";
    static constexpr const char16_t kLevelPrefix[] = u"Lv.";
    static constexpr const char16_t kKind1Material[] = u"icon_material_track1";
    static constexpr const char16_t kKind2Material[] = u"icon_material_track2";
    static constexpr const char16_t kNextLevelKey[] = u"track_next_level";
    static constexpr const char16_t kPerItemKey[] = u"track_per_item";
    static constexpr const char16_t kSwitchOnKey[] = u"track_switch_on";
    static constexpr const char16_t kSwitchOffKey[] = u"track_switch_off";
    static constexpr const char16_t kKind1NameKey[] = u"track_1_name";
    static constexpr const char16_t kKind2NameKey[] = u"track_2_name";
    static constexpr const char16_t kEmptyGaugeKey[] = u"track_empty_gauge";
    static constexpr const char16_t kNoItemsKey[] = u"track_no_items";
    static constexpr const char16_t kCannotUseKey[] = u"track_cannot_use";
    static constexpr const char16_t kUseItemsKey[] = u"track_use_items";
    static constexpr const char16_t kNoMaterialKey[] = u"track_no_material";
    static constexpr const char16_t kKind1SeenKey[] = u"track_1_seen";
    static constexpr const char16_t kKind2SeenKey[] = u"track_2_seen";
    static constexpr const char16_t kNotifyTag[] = u"TrackListener";
    static constexpr const char16_t kKind1Message[] = u"OnTrack1Switched";
    static constexpr const char16_t kKind2Message[] = u"OnTrack2Switched";

    int32_t kind = 2;
    NGUI::UILabel* titleLabel = nullptr;
    NGUI::UILabel* levelLabel = nullptr;
    NGUI::UISprite* iconSprite = nullptr;
    NGUI::UILabel* materialLabel = nullptr;
    NGUI::UILabel* descriptionLabel = nullptr;
    VexraEngine::GameObject* effectObject = nullptr;
    NGUI::UILabel* remainingLabel = nullptr;
    VexraEngine::Transform* switchKnob = nullptr;
    bool switchOn = false;
    NGUI::UILabel* gaugeLabel = nullptr;
    NGUI::UIProgressBar* gaugeBar = nullptr;
    VexraEngine::Transform* smallRow = nullptr;
    VexraEngine::Transform* largeRow = nullptr;
    int32_t smallAmount = 1;
    int32_t largeAmount = 10;
    int32_t guideCount = 0;
    // The pieces of the pack use waiting for its question's answer.
    int32_t pendingSmall = 0;
    int32_t pendingLarge = 0;

    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(int32_t type) { kind = type == 2 ? 2 : 1; }
    void Awake();
    void OnEnable();
    void OnDisable();
    void Refresh(bool withBar);
    void ShowSwitch();
    void StartGuide();
    void OnClickSwitch();
    void OnClickSmallPack() { UsePack(smallAmount); }
    void OnClickLargePack() { UsePack(largeAmount); }
    void UsePack(int32_t amount);
    void ConfirmUsePack();
    void AfterUseItems();
    void OnClickLevelUp();
    void AfterLevelUp(int32_t result);
    void OnClickPopup82();

    CV_CLASS(GroupBPanel, PopupScreenComponent,
             CV_NONSERIALIZED(kind, titleLabel, levelLabel, iconSprite, materialLabel, descriptionLabel, effectObject,
                              remainingLabel, switchKnob, switchOn, gaugeLabel, gaugeBar, smallRow, largeRow, smallAmount,
                              largeAmount, guideCount, pendingSmall, pendingLarge),
             CV_METHODS(Setup, Awake, OnEnable, OnDisable, OnClickSwitch, OnClickSmallPack, OnClickLargePack,
                        OnClickLevelUp, OnClickPopup82));

private:
    cv::Str MaterialSprite() const;
    VexraEngine::Transform* SwitchNode();
    void FillPackRow(VexraEngine::Transform* row, int32_t amount);
};
}  // namespace Game
