#pragma once
// Popup 75: the member group that CharacterGroupManager holds as its current group, with one slot
// per member showing the unit chosen for it, the band, bonus rate, attempt number (clear count +
// 1), the free entries or the entry cost and the reward; the start of the group's stage.
//
// Children: 0/0 the member slots (each a button with a LongTag of the chosen unit's key; 0/0 the
// portrait, 1 the change button with a LongTag of the member's character id, 2/0 the band icon,
// 2/1 the level, 2/2 the name, and the marks GroupScreenParts::kMarkA and kMarkB), 1 the name, 2
// the description (2/1 the reward icon, 2/1/0 its name, 2/1/1 its amount), 3/0 the band, 4 the
// bonus rate (4/0 the attempt), 5/0/0 the free entries, 5/0/1 the entry cost; the named guide
// target kGuideTargetName.
//
// The start refuses, each with its message and without a request: an empty slot or a member
// without candidates (kEmptySlotKey), a member not chosen (kSelectEveryMemberKey), no unit of the
// roster ready (kNoUsableUnitKey), a party unit that cannot stand (kUnusableUnitKey, a question
// box), too little of the second currency (the profile's shortage message), and no ready session
// (nothing sent, logged). Otherwise request 1309 goes out once (the start button waits for its
// answer) and its success changes the scene to kSceneName. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterGroupDetailScreen final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 75;
    static constexpr int32_t kGuide = 27;
    static constexpr int32_t kStageNumber = 101;
    static constexpr char16_t kGuideTargetName[] = u"GuideStart";
    static constexpr char16_t kDescriptionFormat[] = u"group_description_{0}";
    static constexpr char16_t kBandLabelKey[] = u"group_band_label";
    static constexpr char16_t kBonusRateLabelKey[] = u"group_bonus_rate_label";
    static constexpr char16_t kAttemptLabelKey[] = u"group_attempt_label";
    static constexpr char16_t kFreeEntriesFormat[] = u"{0}/{1}";
    static constexpr char16_t kEntryCostKey[] = u"group_entry_cost";
    static constexpr char16_t kNoUnitLevelText[] = u"--";
    static constexpr char16_t kEmptySlotKey[] = u"group_empty_slot";
    static constexpr char16_t kSelectEveryMemberKey[] = u"group_select_every_member";
    static constexpr char16_t kPendingConfirmKey[] = u"group_pending_confirm";
    static constexpr char16_t kEntryCostConfirmKey[] = u"group_entry_cost_confirm";
    static constexpr char16_t kUnusableUnitKey[] = u"group_unit_unusable";
    static constexpr char16_t kNoUsableUnitKey[] = u"group_no_usable_unit";
    static constexpr char16_t kUnitNotReadyKey[] = u"group_unit_not_ready";
    static constexpr char16_t kHelpKey[] = u"group_help";
    static constexpr char16_t kStartFailedKey[] = u"group_start_failed";
    static constexpr char16_t kSceneName[] = u"Battle";

    NGUI::UILabel* nameLabel = nullptr;
    NGUI::UILabel* descriptionLabel = nullptr;
    NGUI::UILabel* bandLabel = nullptr;
    NGUI::UILabel* bonusRateLabel = nullptr;
    NGUI::UILabel* attemptLabel = nullptr;
    NGUI::UILabel* freeEntriesLabel = nullptr;
    NGUI::UILabel* entryCostLabel = nullptr;
    NGUI::UISprite* rewardIcon = nullptr;
    NGUI::UILabel* rewardNameLabel = nullptr;
    NGUI::UILabel* rewardAmountLabel = nullptr;
    // The member slots are its children.
    VexraEngine::Transform* memberSlots = nullptr;
    bool setUp = false;
    int32_t guideStep = 0;
    // Request 1309 sent and not answered yet.
    bool startPending = false;

    void Awake();
    void OnEnable() { OnShown(); }
    void OnShown();
    void Reload();
    void Refresh();
    void LayOutMemberSlots(int32_t count);
    void FillMemberSlots();
    void ShowGuideStep();

    void OnMemberSlotClicked();
    void OnChangeMemberClicked();
    // The slot's chosen unit (its detail) and the member's pick, as the two buttons open them.
    void OpenSlotUnit(int64_t unitKey);
    void OpenMemberPick(int64_t memberId);
    void OnCloseClicked();
    void OnUnitListClicked();
    void OnHelpClicked();
    void OnRefreshCountsClicked();
    void OnCountsRefreshed() { Refresh(); }
    void OnStartClicked();
    void OnPendingConfirmed();
    void ConfirmEntry();
    // False when a check refused the start (its message shown) or nothing could be sent.
    bool StartChallenge();
    void OnUnusableUnitConfirmed() {}
    void OnChallengeAccepted(ServerRequest* answer);
    void OnChallengeFailed(ServerRequest* answer);
    void StartChallengeFromBox() { StartChallenge(); }

    CV_CLASS(CharacterGroupDetailScreen, PopupScreenComponent,
             CV_NONSERIALIZED(nameLabel, descriptionLabel, bandLabel, bonusRateLabel, attemptLabel, freeEntriesLabel,
                              entryCostLabel, rewardIcon, rewardNameLabel, rewardAmountLabel, memberSlots, setUp,
                              guideStep, startPending),
             CV_METHODS(Awake, OnEnable, OnShown, Reload, Refresh, ShowGuideStep, OnMemberSlotClicked,
                        OnChangeMemberClicked, OnCloseClicked, OnUnitListClicked, OnHelpClicked, OnRefreshCountsClicked,
                        OnStartClicked));
};
}  // namespace Game
