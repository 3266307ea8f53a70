#pragma once
// Popup 89: the player's current step mission (UserListModel's step record, request 1230): the step
// out of the step count, its text and name, its reward, its status and progress
// (StepMissionRules), and a go button that claims a ready reward or closes the popup and opens the
// step's destination (the area destination opens popup 5 on the target area's row).
//
//     PopupManager::GetInstance()->ShowPopup89();   // OnEnable: request 1230, then Refresh
//
// A reached step past the table (one the answer puts outside 1 to one past the step count) is
// logged and bounded to the last step. Children of the popup's root: 0 › 0 the root of the parts
// (child 0 the step text label, child 1 › 0 the name label, child 2 the reward's sprites 0-2 and
// labels 3, 4; kStatusName: child 0 its label, child 1 the ready mark, child 2 the badge sprite;
// kProgressName the progress label); kStepName the step label. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class StepRewardRecord;

class StepMissionPanel final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 89;
    static constexpr const char16_t kStepName[] = u"Step";
    static constexpr const char16_t kStatusName[] = u"Status";
    static constexpr const char16_t kProgressName[] = u"Progress";
    static constexpr const char16_t kStepFormat[] = u"{0}/{1}";
    static constexpr const char16_t kNameSuffix[] = u"_step_name";
    static constexpr const char16_t kInProgressKey[] = u"step_mission_in_progress";
    static constexpr const char16_t kRewardReadyKey[] = u"step_mission_reward_ready";
    static constexpr const char16_t kClearedKey[] = u"step_mission_cleared";
    static constexpr const char16_t kPartyNoticeKey[] = u"step_mission_party_notice";

    // The step shown and the reached step of the last fill.
    int32_t shownStep = 0;
    int32_t reachedStep = 0;

    void OnEnable();
    void Refresh();
    void Fill();
    void OnClickGo();
    void OnClickClose();
    void OpenDestination23();
    // Opens a destination (StepMissionRules) for a step row.
    static void OpenDestination(int32_t destination, StepRewardRecord* step);
    // The reached step of the model's record (claimed count + 1) and the step shown for it.
    static int32_t ReachedStep();

    CV_CLASS(StepMissionPanel, PopupScreenComponent, CV_NONSERIALIZED(shownStep, reachedStep),
             CV_METHODS(OnEnable, Refresh, Fill, OnClickGo, OnClickClose, OpenDestination23));
};

void RegisterStepMissionClasses(cv::Image* image);
}  // namespace Game
