#pragma once
// The dispatch screen: units of the current party go on the mission board's timed missions
// (MissionBoard). A behaviour placed in the scene (no popup wrapper opens it); the engine calls
// Awake, OnEnable and OnDisable, the kit its button and list callbacks.
//
// Views, children of the screen's root: 0 the mission list, 1 the running mission, 2 the level
// view, 3 the unit selection. Refresh picks the view from the tab and the board: tab 1 the level
// view, a running or done mission the running view, else the list (three pooled mission items on a
// wrap content, with the free, ticket or paid refresh: free refreshes first, then tickets at a
// shown cost of 1, then the second currency at the parameter "dispatch_refresh_cost", 100 without
// one). The unit selection lists the party's eligible units strongest first on eight pooled cards
// and starts the mission (request 1326) with exactly the required number; the running view counts
// the mission down on the server clock (one label change a minute while an hour or more is left,
// a second below) and ends it (player action 75). The level view shows the board's level and
// points and offers its two level actions (player action 76), hidden from level 10 on. A seven
// step guide (guide 26) walks a new player through the screen.
//
// Every child path is read through ScreenParts: a part the prefab lacks is skipped. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"

#include "Game/Player/Units/CharacterUnitModel.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace NGUI
{
class UILabel;
class UIProgressBar;
}  // namespace NGUI

namespace Game
{
class MissionBoostResult;
class ServerRequest;

class GroupCScreen final : public VexraEngine::MonoBehaviour
{
public:
    // Child names (by role).
    static constexpr char16_t kItemButtonName[] = u"Button";
    static constexpr char16_t kRefreshButtonName[] = u"Button";
    static constexpr char16_t kTicketRefreshButtonName[] = u"TicketButton";
    static constexpr char16_t kCountLabelName[] = u"DispatchCount";
    static constexpr char16_t kRewardBoxName[] = u"RewardBox";
    static constexpr char16_t kNoUnitsName[] = u"NoUnits";
    static constexpr char16_t kSummaryName[] = u"Summary";
    static constexpr char16_t kDoneName[] = u"Done";
    static constexpr char16_t kStatusName[] = u"Status";
    static constexpr char16_t kEffectName[] = u"Effect";
    static constexpr char16_t kTabGroupName[] = u"Tabs";
    static constexpr char16_t kMissionGuideTargetName[] = u"GuideTarget";
    static constexpr char16_t kLevelGuideTargetName[] = u"GuideTarget";

    // Texts: format keys, prefixes and the paid refresh cost's parameter.
    static constexpr char16_t kCountFormatKey[] = u"dispatch_count_format";
    static constexpr char16_t kDaysHoursKey[] = u"time_days_hours";
    static constexpr char16_t kHoursMinutesKey[] = u"time_hours_minutes";
    static constexpr char16_t kMinutesKey[] = u"time_minutes";
    static constexpr char16_t kSecondsKey[] = u"time_seconds";
    static constexpr char16_t kMinutesSecondsKey[] = u"time_minutes_seconds";
    static constexpr char16_t kTimerSecondsKey[] = u"dispatch_timer_seconds";
    static constexpr char16_t kLevelTimerSecondsKey[] = u"dispatch_level_timer_seconds";
    static constexpr char16_t kNameSuffix[] = u"_name";
    static constexpr char16_t kTicketCostPrefix[] = u"x";
    static constexpr char16_t kCurrencyCostPrefix[] = u"x";
    static constexpr char16_t kActionACostPrefix[] = u"x";
    static constexpr char16_t kBonusPrefix[] = u"+";
    static constexpr char16_t kBandSpritePrefix[] = u"band_frame_";
    static constexpr char16_t kLevelPrefix[] = u"Lv.";
    static constexpr char16_t kPaidRefreshCostKey[] = u"dispatch_refresh_cost";
    static constexpr int32_t kPaidRefreshDefault = 100;
    static constexpr char16_t kRefreshFreeKey[] = u"dispatch_refresh_free_confirm";
    static constexpr char16_t kRefreshTicketKey[] = u"dispatch_refresh_ticket_confirm";
    static constexpr char16_t kRefreshPaidKey[] = u"dispatch_refresh_paid_confirm";
    static constexpr char16_t kRequiredUnitsKey[] = u"dispatch_required_units";
    static constexpr char16_t kSummaryKey[] = u"dispatch_summary";
    static constexpr char16_t kSummaryFormatKey[] = u"dispatch_summary_format";
    static constexpr char16_t kRunningStatusKey[] = u"dispatch_status_running";
    static constexpr char16_t kDoneStatusKey[] = u"dispatch_status_done";
    static constexpr char16_t kBonusRewardId[] = u"dispatch_bonus";
    static constexpr char16_t kActionAConfirmKey[] = u"dispatch_level_action_a_confirm";
    static constexpr char16_t kActionBConfirmKey[] = u"dispatch_level_action_b_confirm";
    // Message keys.
    static constexpr char16_t kMissionNotAvailableKey[] = u"dispatch_mission_not_available";
    static constexpr char16_t kNoDispatchLeftKey[] = u"dispatch_no_dispatch_left";
    static constexpr char16_t kUnitUnavailableKey[] = u"dispatch_unit_unavailable";
    static constexpr char16_t kSelectionFullKey[] = u"dispatch_selection_full";
    static constexpr char16_t kUnitCannotGoKey[] = u"dispatch_unit_cannot_go";
    static constexpr char16_t kNotEnoughUnitsKey[] = u"dispatch_not_enough_units";
    static constexpr char16_t kStartFailedKey[] = u"dispatch_start_failed";

    static constexpr int32_t kMissionItems = 3;
    static constexpr int32_t kUnitCards = 8;
    static constexpr int32_t kGuideId = 26;
    static constexpr int32_t kLevelActionsHiddenFrom = 10;
    static constexpr float kRewardOffset = 120.0f;
    static constexpr float kEffectSeconds = 1.7f;
    static constexpr float kBarSeconds = 0.25f;
    // The bar runs at most this many wraps for one answer: the board has ten levels, and an answer
    // claiming more would keep the bar wrapping once a frame for that many frames.
    static constexpr int32_t kMaxBarWraps = 10;

    VexraEngine::Transform* rootTransform = nullptr;
    NGUI::UIWrapContent* missionWrap = nullptr;
    NGUI::UIWrapContent* unitWrap = nullptr;
    VexraEngine::GameObject* missionItemPrefab = nullptr;
    VexraEngine::GameObject* unitItemPrefab = nullptr;
    VexraEngine::Transform* missionView = nullptr;
    VexraEngine::Transform* runningView = nullptr;
    VexraEngine::Transform* levelView = nullptr;
    VexraEngine::Transform* unitSelectView = nullptr;
    VexraEngine::Transform* refreshButton = nullptr;
    VexraEngine::Transform* ticketRefreshButton = nullptr;
    cv::List<CharacterUnitModel*>* unitCandidates = nullptr;
    // The picked units' keys, in picking order.
    cv::List<int64_t>* selectedUnitKeys = nullptr;
    VexraEngine::GameObject* viewFrame = nullptr;
    int32_t guideStep = 0;
    VexraEngine::Transform* guideHighlight = nullptr;
    int32_t currentTab = 0;
    VexraEngine::WaitForSeconds* waitMinute = nullptr;
    VexraEngine::WaitForSeconds* waitSecond = nullptr;
    VexraEngine::Coroutine* levelCountdown = nullptr;

    GroupCScreen();

    // --- Structure, views, mission list and refresh -------------------------------------------------
    void Awake();
    void OnEnable();
    void OnDisable();
    void LoadMissions();
    void Refresh();
    void OnTabClick();
    void SetTab(int32_t tab);
    void InitMissionItem(VexraEngine::GameObject* item, int32_t wrapIndex, int32_t realIndex);
    void OnMissionClick();
    void OnRefreshClick();
    void SendRefreshFree();
    void SendRefreshTicket();
    void SendRefreshPaid();
    void ReloadFromRunningView() { Refresh(); }
    void ReloadFromUnitSelection() { Refresh(); }
    static cv::Str FormatDuration(System::TimeSpan span);
    // The paid refresh's cost: the parameter, 100 without one.
    static int32_t PaidRefreshCost();
    // The tickets held (the server list's value under "dispatch_ticket", 0 without one).
    static int32_t GetTicketCount();

    // --- Unit selection -----------------------------------------------------------------------------
    void OpenUnitSelection();
    void InitUnitItem(VexraEngine::GameObject* card, int32_t wrapIndex, int32_t realIndex);
    void OnUnitClick();
    void OnStartClick();

    // --- Running mission ----------------------------------------------------------------------------
    void ShowRunningMission();
    void SendEndMission();
    // One step of the mission timer: fills the label and the bar and answers the wait to yield, or
    // null once the mission is done (the done state shown).
    VexraEngine::WaitForSeconds* MissionTimerStep(NGUI::UILabel* timeLabel, NGUI::UIProgressBar* bar,
                                                  VexraEngine::GameObject* done);

    // --- Level view ---------------------------------------------------------------------------------
    void ShowLevelView(bool setBar);
    void RefreshLevelView() { ShowLevelView(false); }
    void SetLevelActionReady(bool ready);
    void ConfirmLevelActionA();
    void ConfirmLevelActionB();
    void SendLevelActionA();
    void SendLevelActionB();
    void OnLevelActionResult(MissionBoostResult* result);
    // One step of the level countdown: the label and the wait, or null once action A is offered.
    VexraEngine::WaitForSeconds* LevelCountdownStep(NGUI::UILabel* label);

    // --- Guide --------------------------------------------------------------------------------------
    void NextGuideStep();

    CV_CLASS(GroupCScreen, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(missionItemPrefab, unitItemPrefab, viewFrame, guideHighlight),
             CV_NONSERIALIZED(rootTransform, missionWrap, unitWrap, missionView, runningView, levelView,
                              unitSelectView, refreshButton, ticketRefreshButton, unitCandidates, selectedUnitKeys,
                              guideStep, currentTab, waitMinute, waitSecond, levelCountdown),
             CV_METHODS(Awake, OnEnable, OnDisable, Refresh, OnTabClick, SetTab, OnMissionClick, OnRefreshClick,
                        SendRefreshFree, SendRefreshTicket, SendRefreshPaid, ReloadFromRunningView,
                        ReloadFromUnitSelection, OpenUnitSelection, OnUnitClick, OnStartClick, SendEndMission,
                        ConfirmLevelActionA, ConfirmLevelActionB, SendLevelActionA, SendLevelActionB,
                        NextGuideStep));

private:
    void ShowOnly(VexraEngine::Transform* view);
    VexraEngine::Transform* CountLabelObject() const;
    VexraEngine::Transform* RewardRow() const;
    void UpdateSelectionLabels();
    void PlaceRewards(VexraEngine::Transform* row, bool bonus);
    static cv::Coroutine MissionTimer(GroupCScreen* screen);
    static cv::Coroutine LevelActionCountdown(GroupCScreen* screen);
};

// Registers the dispatch screen's classes (GameClasses.cpp).
void RegisterDispatchClasses(cv::Image* image);
}  // namespace Game
