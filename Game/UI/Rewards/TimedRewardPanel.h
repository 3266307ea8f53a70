#pragma once
// Popup 61's screen: four rewards claimed one after another, each once the session record's used
// count (Game/Server/Session/SessionRecord.h) has reached the step count since the last claim.
//
// Layout: child 1 carries the progress bar (`UIProgressBar`); the slot container, the time label
// and the remaining-count label are the children kSlotContainerName, kTimeLabelName and
// kRemainingName found by name. A slot is a copy of `slotPrefab` (else of the container's child
// kSlotTemplateName, hidden once copied): child 0 the icon sprite, children 1 to 3 the name, the
// amount and the requirement labels, and the children kSlotButtonName (the button, its `IntTag`
// the slot's number 1 to 4), kClaimedMarkName, kBackgroundName (a sprite) and kClaimableMarkName.
// The four slots sit at x -240, -80, 80 and 240.
//
// The claim (OnSlotClicked): nothing before the step is reached but the kNotYetKey message; the
// reward is checked on the device (`RewardKinds::Apply`, which changes nothing) and a reward it
// refuses sends no claim; the claim goes as request 1400 with the action kClaimAction, and the
// reward is granted from the claim's answer only (the user action's result handler grants the
// answer's entries), so a refused claim leaves nothing granted. The answer's record gives the new
// claimed count (its number), stored in the parameter store under kClaimedKey; the used count
// starts again from 0.
//
// The reward data come from the server's timed-reward reply through Setup; Start asks for them
// (request 1214, mode 3), and the answer's handler hands the current period's record to the open
// popup's screen (PopupManager::SetPanelLabel, SetLabel here). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/Player/Results/TimedRewardData.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"

namespace Game
{
class TimedRewardPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 61;
    static constexpr int32_t kClaimAction = 66;
    static constexpr int32_t kDataRequestMode = 3;
    static constexpr int32_t kDefaultStep = 30;
    static constexpr float kSlotSpacing = 160.0f;
    static constexpr float kRefreshSeconds = 10.0f;
    static constexpr const char16_t kSlotContainerName[] = u"Slots";
    static constexpr const char16_t kSlotTemplateName[] = u"SlotTemplate";
    static constexpr const char16_t kTimeLabelName[] = u"TimeLeft";
    static constexpr const char16_t kRemainingName[] = u"Remaining";
    static constexpr const char16_t kSlotButtonName[] = u"ClaimButton";
    static constexpr const char16_t kClaimedMarkName[] = u"ClaimedMark";
    static constexpr const char16_t kBackgroundName[] = u"Background";
    static constexpr const char16_t kClaimableMarkName[] = u"ClaimableMark";
    static constexpr const char16_t kRequirementKey[] = u"timed_reward_requirement";
    static constexpr const char16_t kTimeFormatKey[] = u"timed_reward_time_left";
    static constexpr const char16_t kNotYetKey[] = u"timed_reward_not_yet";
    static constexpr const char16_t kClaimedKey[] = u"timed_reward_claimed";

    VexraEngine::GameObject* slotPrefab = nullptr;
    VexraEngine::Transform* slotContainer = nullptr;
    // The slots' transforms, held as plain objects so that the class registers in programs
    // without the engine's classes.
    cv::List<System::Object*>* slotList = nullptr;
    int32_t claimedCount = 0;
    TimedRewardData* rewardData = nullptr;
    int32_t stepCount = kDefaultStep;
    VexraEngine::Coroutine* refreshRoutine = nullptr;
    NGUI::UILabel* timeLabel = nullptr;
    NGUI::UIProgressBar* progressBar = nullptr;
    NGUI::UILabel* remainingLabel = nullptr;

    // The bar's value: a quarter a reward, never past the quarter of the next one.
    static float ProgressValue(int32_t claimed, int32_t used, int32_t step);
    // The used count still missing, never below 0.
    static int32_t RemainingCount(int32_t used, int32_t step);

    void Awake();
    void Start();
    void Setup(TimedRewardData* data);
    // The timed-reward answer's record (a TimedRewardData; any other value is ignored).
    void SetLabel(System::Object* value) override;
    // The clicked button's slot (its IntTag) claimed.
    void OnSlotClicked();
    // Slot k (1 to 4) claimed; false when no claim was sent.
    bool ClaimSlot(int32_t k);
    void OnClaimReply(ServerRequest* reply);
    void RefreshSlots();
    void RefreshProgress();
    VexraEngine::Transform* SlotAt(int32_t index) const;

    CV_CLASS(TimedRewardPanel, PopupScreenComponent, CV_SERIALIZED(slotPrefab),
             CV_NONSERIALIZED(slotContainer, slotList, claimedCount, rewardData, stepCount, refreshRoutine, timeLabel,
                              progressBar, remainingLabel),
             CV_METHODS(Awake, Start, Setup, OnSlotClicked, RefreshSlots, RefreshProgress));

private:
    static cv::Coroutine RefreshLoop(TimedRewardPanel* panel);
};

void RegisterTimedRewardClasses(cv::Image* image);
}  // namespace Game
