#pragma once
// The daily reward and task screen: four tabs over the profile's daily data (DailyRewardTaskRules
// has the tab table): two reward calendars of 28 cells with their claimed stamps and the time left
// to the daily reset, two task lists of five pooled rows with progress, reward and claim button.
//
// A behaviour placed in the scene; Awake sets it up, OnEnable shows tab 0, OnDisable stops the
// reset-time count. Children: 0 the calendar (child 0 -> 0 holds the cells), 1 the task list
// (child 0 the scroll view, its child 0 the wrap content); the named children "ResetTime" (label),
// "Tabs" (buttons 0-3 with their IntTag tab; 1 shown only with calendar 2; 2 and 3 each with a
// "Badge") and "Title" (label).
//
// A cell (IntTag: its day; button -> OnCalendarCellClicked): 0 icon (its 0 the name label), 1
// amount label, 2 and 3 frame sprites, 4 day label, "Stamp". A task row: 0 icon, 1 name, 2
// description, 3 status (its 0 the note), 4 reward group (0-2 sprites, 3 amount label), 5
// "ClaimButton" (IntTag: the task id; button -> OnClaimTaskClicked), "Progress" (bar, children 0
// and 1, label "ProgressLabel").
//
// Showing the screen claims today's reward of calendar A at once when the profile says it may be
// claimed and the session is ready (command 54; the answer's C field is the new claimed count and
// stamps cell count - 1 with a shrinking stamp, one step a frame; a count outside the cells is
// logged and the calendar redrawn at once). A task tab fetches its list (request 1213) on every
// visit unless it was fetched less than 0.5 s before and is not empty; a task in status 1 is
// claimed with command 53 (tab 2) or 52 (tab 3), the list fetched again on the answer; a failed
// claim redraws from the profile. One claim per calendar cell or task is in flight at a time: a
// second tap before the answer sends nothing. The task tabs' badges follow the UI manager's
// hasNewTasksA (tab 2) and hasNewTasksB (tab 3), cleared as the tab opens; a row's icon is its
// mission's sprite (the flagged text table); a tab click closes the top reward window. Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/UI/Screens/Daily/DailyRewardTaskRules.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UIWrapContent.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UserValueRecord;

class DailyRewardTaskScreen final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kStampStartScale = 2.5f, kStampDepthScale = 1.5f, kStampEndScale = 0.93f;
    static constexpr float kStampShrinkPerSecond = 10.0f;
    static constexpr float kResetTimeSeconds = 60.0f;
    static constexpr const char16_t kStampName[] = u"Stamp";
    static constexpr const char16_t kClaimButtonName[] = u"ClaimButton";
    static constexpr const char16_t kProgressName[] = u"Progress";
    static constexpr const char16_t kProgressLabelName[] = u"ProgressLabel";
    static constexpr const char16_t kResetTimeName[] = u"ResetTime";
    static constexpr const char16_t kTabsName[] = u"Tabs";
    static constexpr const char16_t kTitleName[] = u"Title";
    static constexpr const char16_t kBadgeName[] = u"Badge";
    static constexpr const char16_t kPoolSeparator[] = u"_";
    // Stored (with the server) as false each time the screen is shown: the hub's daily mark.
    static constexpr const char16_t kSeenParameterKey[] = u"daily_reward_unseen";

    // Fields in declaration order.
    VexraEngine::GameObject* taskRowPrefab = nullptr;
    VexraEngine::GameObject* calendarCellPrefab = nullptr;
    int32_t calendarCellCount = DailyRewardTaskRules::kCalendarCells;
    int32_t taskRowPoolSize = DailyRewardTaskRules::kTaskRowPool;
    VexraEngine::Transform* calendarRoot = nullptr;
    VexraEngine::Transform* taskRoot = nullptr;
    int32_t currentTab = 0;
    NGUI::UIScrollView* taskScrollView = nullptr;
    NGUI::UIWrapContent* taskWrap = nullptr;
    NGUI::UILabel* resetTimeLabel = nullptr;
    VexraEngine::Transform* cachedTransform = nullptr;
    VexraEngine::Transform* tabBar = nullptr;
    bool keepTaskScroll = false;
    // The reset-time count runs while a calendar tab is current (seconds to its next redraw; below
    // 0: stopped).
    float resetTimeWait = -1.0f;
    // The running stamp: its cell (-1: none), frames left after it shrank (the redraw's wait).
    int32_t stampCell = -1;
    int32_t stampSettleFrames = 0;
    // The earliest time (Unix milliseconds, server clock) a non-empty task list is fetched again.
    int64_t nextTaskRefreshTime = 0;
    ClaimsInFlight* claims = nullptr;

    void Awake();
    void OnEnable();
    void OnDisable() { StopTimer(); }
    void Update();
    void SelectTab(int32_t tab);
    void OnTabClicked();
    void ShowCalendar();
    void ShowTaskList();
    void InitTaskRow(VexraEngine::GameObject* row, int32_t wrapIndex, int32_t dataIndex);
    void OnCalendarCellClicked();
    void OnClaimTaskClicked();
    // True when a claim was sent.
    bool RequestCalendarClaim();
    void OnCalendarClaimed(UserValueRecord* answer);
    bool NeedsTaskRefresh(int32_t kind);
    void StopTimer() { resetTimeWait = -1.0f; }
    void ReplayFirstStamp();
    // Starts the stamp on cell k (a cell outside the grid redraws at once).
    void StartStamp(int32_t cell);
    bool IsStamping() const { return stampCell >= 0; }

    CV_CLASS(DailyRewardTaskScreen, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(taskRowPrefab, calendarCellPrefab, calendarCellCount, taskRowPoolSize),
             CV_NONSERIALIZED(calendarRoot, taskRoot, currentTab, taskScrollView, taskWrap, resetTimeLabel, cachedTransform,
                              tabBar, keepTaskScroll, resetTimeWait, stampCell, stampSettleFrames),
             CV_NONSERIALIZED(nextTaskRefreshTime, claims),
             CV_METHODS(Awake, OnEnable, OnDisable, Update, SelectTab, OnTabClicked, OnCalendarCellClicked,
                        OnClaimTaskClicked, ReplayFirstStamp));

    DailyRewardTaskScreen();

private:
    VexraEngine::Transform* CalendarGrid() const;
    void OnTaskClaimAnswered(int32_t command, int32_t taskId, UserValueRecord* answer);
    void ShowTaskTab();
    void SetResetTimeText();
};

void RegisterDailyRewardClasses(cv::Image* image);
}  // namespace Game
