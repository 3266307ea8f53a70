/*
 * Builds the daily screen's pooled cells and rows once, then redraws them from UserProfile
 * whenever a tab, a fetch or a claim answer calls for it. Awake finds the children and hooks the
 * clicks, OnEnable opens tab 0, and SelectTab leads to ShowCalendar or ShowTaskList. Claims pass
 * through ClaimsInFlight before they are sent; a calendar answer updates the profile's count and
 * starts a stamp, while a task answer fetches the list again. Update runs the two timed parts, the
 * shrinking stamp and the reset-time count. currentTab links all of this, so it is set before
 * anything is fetched or drawn.
 */
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/DetailPanels/MenuScreenManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardDisplay.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"
#include "Kits/NGUI/UIScrollView.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
using Rules = DailyRewardTaskRules;

// Leaves things as they are when the transform has no label, so callers need no check of their own
// for an optional child.
void DailySetText(VexraEngine::Transform* at, cv::Str text)
{
    if (auto* label = ScreenParts::PartOf<NGUI::UILabel>(at))
        label->set_text(text);
}

// A parent that is not live gives null instead of a lookup, so calls can be nested, as for a tab's
// badge. The name must end in a zero character, because its length is counted here.
VexraEngine::Transform* DailyNamed(VexraEngine::Transform* at, const char16_t* name)
{
    return ScreenParts::IsLive(at) ? at->Find(cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name)))))
                                   : nullptr;
}

// The reward's widgets: icon and frames by the kind and key, the amount (shown only for the
// counted kinds) and the name.
void DailyShowReward(cv::Str kindName, cv::Str key, int32_t amount, VexraEngine::Transform* icon,
                     VexraEngine::Transform* frameA, VexraEngine::Transform* frameB, VexraEngine::Transform* amountAt,
                     VexraEngine::Transform* nameAt)
{
    // One code picks the amount's visibility, the reward display and the frame sprites, so the
    // three agree on the kind. A reward of code 8, for example, has its amount hidden.
    const int32_t code = UiNameCode::FromName(kindName);
    ScreenParts::SetShown(amountAt, Rules::ShowsAmount(code));
    RewardDisplay::Show(code, key, amount, ScreenParts::PartOf<NGUI::UISprite>(icon),
                        ScreenParts::PartOf<NGUI::UILabel>(amountAt), ScreenParts::PartOf<NGUI::UILabel>(nameAt));
    // Both frames take the sprite name of the same code and key; a frame without a sprite is
    // skipped.
    for (VexraEngine::Transform* frame : {frameA, frameB})
        if (auto* sprite = ScreenParts::PartOf<NGUI::UISprite>(frame))
            sprite->set_spriteName(RewardDisplay::IconSpriteOf(code, key));
}

// The IntTag value of the button being clicked; false without a button or a tag.
bool DailyClickedTag(int32_t& value)
{
    // NGUI sets the current button just for the duration of its click callbacks, so this works
    // inside a click handler but not later, such as in a request's answer.
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return false;
    auto* tag = button->GetComponent<IntTag>();
    if (!ScreenParts::IsLive(tag))
        return false;
    // Written on success alone; on false the caller's value is untouched, which is why the callers
    // start theirs at 0.
    value = tag->get_Value();
    return true;
}

// Null when no task has the id; null entries are passed over and the first match wins. The list
// itself must not be null.
TaskEntryRecord* DailyFindTask(cv::List<TaskEntryRecord*>* tasks, int32_t id)
{
    for (TaskEntryRecord* task : *tasks)
        if (task != nullptr && task->id == id)
            return task;
    return nullptr;
}
}  // namespace

// Made here so the set exists before any click. Neither OnEnable nor OnDisable clears it, so a
// claim still waiting when the screen is hidden goes on blocking a second one until it is
// answered.
DailyRewardTaskScreen::DailyRewardTaskScreen() : claims(cv::New<ClaimsInFlight>()) {}

// The order of the children here is the cell index that ShowCalendar, StartStamp and Update use,
// so a child placed before the cells would shift every day and stamp.
VexraEngine::Transform* DailyRewardTaskScreen::CalendarGrid() const
{
    return ScreenParts::ChildAt(calendarRoot, {0, 0});
}

// Does the one-time setup: objects are created and handlers bound here, and later draws just
// change their contents. OnEnable relies on the transform cached here.
void DailyRewardTaskScreen::Awake()
{
    cachedTransform = get_transform();
    calendarRoot = ScreenParts::ChildAt(cachedTransform, 0);
    VexraEngine::Transform* grid = CalendarGrid();
    if (ScreenParts::IsLive(grid) && ScreenParts::IsLive(calendarCellPrefab))
        for (int32_t i = 0; i < calendarCellCount; ++i)
        {
            VexraEngine::GameObject* cell = NGUI::NGUITools::AddChild(grid->get_gameObject(), calendarCellPrefab);
            if (auto* button = cell->GetComponent<NGUI::UIButton>(); ScreenParts::IsLive(button))
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&DailyRewardTaskScreen::OnCalendarCellClicked>(this));
            // A cell stays hidden until ShowCalendar finds an entry for its index.
            cell->SetActive(false);
        }
    taskRoot = ScreenParts::ChildAt(cachedTransform, 1);
    taskScrollView = ScreenParts::PartAt<NGUI::UIScrollView>(taskRoot, {0});
    taskWrap = ScreenParts::PartAt<NGUI::UIWrapContent>(taskRoot, {0, 0});
    if (ScreenParts::IsLive(taskWrap))
    {
        if (ScreenParts::IsLive(taskRowPrefab))
            for (int32_t i = 0; i < taskRowPoolSize; ++i)
            {
                VexraEngine::GameObject* row = NGUI::NGUITools::AddChild(taskWrap->get_gameObject(), taskRowPrefab);
                // The pool index makes the names distinct: a prefab named Row with a pool of 5
                // gives Row_0 to Row_4.
                row->set_name(cv::Concat({taskRowPrefab->get_name(), CV_LIT(kPoolSeparator), cv::DecimalText(i)}));
                // The click belongs to the row's claim button, not to the row itself, and
                // InitTaskRow puts the task id on that same button.
                auto* button = ScreenParts::PartOf<NGUI::UIButton>(DailyNamed(row->get_transform(), kClaimButtonName));
                if (button != nullptr)
                    NGUI::EventDelegate::Add(button->onClick, cv::Bind<&DailyRewardTaskScreen::OnClaimTaskClicked>(this));
            }
        // Has to follow the loop, since the rows it collects are added there.
        taskWrap->CollectActiveChildren();
    }
    resetTimeLabel = ScreenParts::PartOf<NGUI::UILabel>(DailyNamed(cachedTransform, kResetTimeName));
    tabBar = DailyNamed(cachedTransform, kTabsName);
    // One handler serves all the tab buttons; it tells them apart by their IntTag, not by their
    // place in the bar.
    for (int32_t i = 0; ScreenParts::IsLive(tabBar) && i < Rules::kTabCount; ++i)
        if (auto* button = ScreenParts::PartOf<NGUI::UIButton>(ScreenParts::ChildAt(tabBar, i)))
            NGUI::EventDelegate::Add(button->onClick, cv::Bind<&DailyRewardTaskScreen::OnTabClicked>(this));
}

void DailyRewardTaskScreen::OnEnable()
{
    if (!ScreenParts::IsLive(cachedTransform))
        return;
    if (!ScreenParts::IsLive(tabBar))
        tabBar = DailyNamed(cachedTransform, kTabsName);
    if (!ScreenParts::IsLive(resetTimeLabel))
        resetTimeLabel = ScreenParts::PartOf<NGUI::UILabel>(DailyNamed(cachedTransform, kResetTimeName));
    // Restarts the fetch throttle at this showing, so a time left from an earlier one has no
    // effect. It comes before SelectTab so that the tab logic already sees the new value.
    nextTaskRefreshTime = ServerClock::NowUnixMillis();
    // May send the calendar claim at once, not just draw the tab.
    SelectTab(0);
    UserProfile* profile = UserProfile::get_Instance();
    ScreenParts::SetShown(ScreenParts::ChildAt(tabBar, 1), profile->GetCalendar(2) != nullptr);
    ParameterStore::Set(CV_LIT(kSeenParameterKey), cv::BoxValue(false));
    if (UIManager* ui = UIManager::get_Instance(); ui != nullptr)
    {
        // The pairing of flag and tab must match SelectTab, which clears the same flag when the
        // tab opens: B with tab 3, A with tab 2.
        ScreenParts::SetShown(DailyNamed(ScreenParts::ChildAt(tabBar, 3), kBadgeName), ui->hasNewTasksB);
        ScreenParts::SetShown(DailyNamed(ScreenParts::ChildAt(tabBar, 2), kBadgeName), ui->hasNewTasksA);
    }
}

// Moves the stamp and the reset-time count on by one frame. The stamp comes first because the
// count's part can return early on a task tab.
void DailyRewardTaskScreen::Update()
{
    if (stampCell >= 0)
    {
        VexraEngine::Transform* marker = DailyNamed(ScreenParts::ChildAt(CalendarGrid(), stampCell), kStampName);
        // The marker is looked up anew each frame; if it is gone, the stamp ends at once and the
        // calendar is drawn in its final state.
        if (!ScreenParts::IsLive(marker))
        {
            stampCell = -1;
            ShowCalendar();
        }
        else if (stampSettleFrames == 0 && marker->get_localScale().x > kStampEndScale)
        {
            // The step scales with the frame time, so the speed does not depend on the frame rate.
            // From 2.5 at 10 a second and 60 frames a second, each step is about 0.167: nine steps
            // reach about 1.0, the tenth about 0.83, which is below 0.93 and ends the shrinking.
            // The depth scale stays fixed.
            Vector3f scale = marker->get_localScale();
            const float step = kStampShrinkPerSecond * VexraEngine::Time::get_deltaTime();
            marker->set_localScale(Vector3f(scale.x - step, scale.y - step, kStampDepthScale));
            if (marker->get_localScale().x <= kStampEndScale)
                stampSettleFrames = 1;
        }
        else if (stampSettleFrames > 0)
            --stampSettleFrames;
        else
        {
            // Reached after the shrink and one waiting frame. The marker ended below full size, so
            // its scale is put back to 1 before the redraw, which leaves it as an ordinary stamp.
            marker->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
            stampCell = -1;
            ShowCalendar();
        }
    }
    if (resetTimeWait >= 0.0f)
    {
        // A task tab stops the count here by setting it below 0; the next ShowCalendar on a
        // calendar tab starts it again.
        if (currentTab != 0 && currentTab != 1)
        {
            if (ScreenParts::IsLive(resetTimeLabel))
                resetTimeLabel->set_text(cv::EmptyString());
            resetTimeWait = -1.0f;
            return;
        }
        resetTimeWait -= VexraEngine::Time::get_deltaTime();
        if (resetTimeWait < 0.0f)
        {
            SetResetTimeText();
            resetTimeWait = kResetTimeSeconds;
        }
    }
}

void DailyRewardTaskScreen::SetResetTimeText()
{
    if (!ScreenParts::IsLive(resetTimeLabel))
        return;
    // ShowTaskList hides this label, so it has to be shown again along with its new text.
    ScreenParts::SetShown(resetTimeLabel->get_transform(), true);
    // A reset time already past would give negative ticks; it reads as 0 hours and 0 minutes
    // instead.
    const int64_t ticks = std::max<int64_t>(UserProfile::GetTimeUntilDailyReset().get_Ticks(), 0);
    // Whole days and seconds are dropped: 26 h 5 min 40 s gives 2 and 5. Minutes are the smallest
    // unit shown, so a redraw every 60 seconds is enough.
    resetTimeLabel->set_text(cv::Format(Localization::Get(Rules::ResetTimeFormatKey()),
                                        ticks / System::TimeSpan::TicksPerHour % 24,
                                        ticks / System::TimeSpan::TicksPerMinute % 60));
}

// Makes the tab current and draws it, possibly after a fetch. Tapping the tab that is already open
// runs all of it again, including the check for a calendar claim.
void DailyRewardTaskScreen::SelectTab(int32_t tab)
{
    // The first list drawn after a tab change is laid out with false; ShowTaskList then sets it to
    // true for later redraws of the same tab.
    keepTaskScroll = false;
    currentTab = tab;
    DailySetText(DailyNamed(cachedTransform, kTitleName), Localization::Get(Rules::TabTitleKey(tab)));
    if (tab == 2 || tab == 3)
    {
        ScreenParts::SetShown(DailyNamed(ScreenParts::ChildAt(tabBar, tab), kBadgeName), false);
        // Clearing the flag as well as hiding the badge keeps OnEnable from showing it again at
        // the next showing.
        if (UIManager* ui = UIManager::get_Instance(); ui != nullptr)
            (tab == 2 ? ui->hasNewTasksA : ui->hasNewTasksB) = false;
        const int32_t kind = Rules::TaskKindOfTab(tab);
        if (NeedsTaskRefresh(kind))
        {
            // The tab is captured because the answer comes later: if tab 2's list arrives after a
            // change to tab 3, it is not drawn over the open tab.
            auto* onLoaded = RequestListener::FromLambda([this, tab](ServerRequest*) {
                if (currentTab == tab)
                    ShowTaskList();
            });
            UserProfile::FetchTaskList(kind, 0, onLoaded, nullptr);
        }
        else
            ShowTaskList();
        return;
    }
    if (tab == 0 || tab == 1)
    {
        // The calendar kind is tab + 1 here (tab 0 is kind 1, tab 1 is kind 2), the same as
        // CalendarKindOfTab gives.
        if (UserProfile::get_Instance()->CanClaimCalendar(tab + 1) && ServerSession::get_Instance()->IsReady())
            RequestCalendarClaim();
        // Drawn without waiting for the claim, so the old count shows first; the answer then adds
        // the new stamp through OnCalendarClaimed.
        ShowCalendar();
    }
}

// Asking has a side effect: nextTaskRefreshTime goes in by reference and moves on when the answer
// is true, so ask just once, right before fetching. After a fetch at 10,000 ms, a visit at 10,300
// draws the list it has, if not empty, and one at 10,600 fetches again.
bool DailyRewardTaskScreen::NeedsTaskRefresh(int32_t kind)
{
    return TaskRefreshThrottle::NeedsRefresh(UserProfile::get_Instance()->GetTaskCount(kind) == 0,
                                             ServerClock::NowUnixMillis(), nextTaskRefreshTime);
}

void DailyRewardTaskScreen::OnTabClicked()
{
    // Tag 0 is a real tab here, unlike in OnCalendarCellClicked, where 0 means no day.
    int32_t tab = 0;
    if (!DailyClickedTag(tab))
        return;
    SelectTab(tab);
    // An open reward window (the cells' detail) closes with the tab change: the top one.
    if (MenuScreenManager* menus = MenuScreenManager::Current(); ScreenParts::IsLive(menus))
        menus->CloseTopPanel();
}

void DailyRewardTaskScreen::ShowCalendar()
{
    ScreenParts::SetShown(calendarRoot, true);
    ScreenParts::SetShown(taskRoot, false);
    if (currentTab != 0 && currentTab != 1)
    {
        if (ScreenParts::IsLive(resetTimeLabel))
            ScreenParts::SetShown(resetTimeLabel->get_transform(), false);
        return;
    }
    SetResetTimeText();
    // Started just when stopped, so a redraw in the middle of a count does not push back the next
    // update.
    if (resetTimeWait < 0.0f)
        resetTimeWait = kResetTimeSeconds;
    const int32_t kind = Rules::CalendarKindOfTab(currentTab);
    UserProfile* profile = UserProfile::get_Instance();
    CalendarStatusRecord* status = profile->GetCalendarStatus(kind);
    // Without a status record nothing counts as claimed, so no cell is stamped.
    const int32_t claimed = status != nullptr ? status->claimedCount : 0;
    cv::List<CalendarEntryRecord*>* entries = profile->GetCalendar(kind);
    VexraEngine::Transform* grid = CalendarGrid();
    if (entries == nullptr || !ScreenParts::IsLive(grid))
        return;
    const int32_t count = entries->get_Count();
    // Goes over the grid's cells, not the entries: 20 entries leave cells 20 to 27 of 28 hidden,
    // and of 30 entries the first 28 show.
    for (int32_t i = 0; i < grid->get_childCount(); ++i)
    {
        VexraEngine::Transform* cell = grid->GetChild(i);
        const CalendarCellState state = Rules::CellState(i, count, claimed);
        cell->get_gameObject()->SetActive(state.active);
        DailySetText(ScreenParts::ChildAt(cell, 4), cv::DecimalText(state.dayLabel));
        if (!state.active)
            continue;
        CalendarEntryRecord* entry = entries->get_Item(i);
        if (entry == nullptr)
            continue;
        // Replaces the index-based label above, which stays when the entry is null.
        DailySetText(ScreenParts::ChildAt(cell, 4), cv::DecimalText(entry->day));
        // The tag holds the entry's day, not the cell index, because OnCalendarCellClicked
        // searches the entries by day.
        if (auto* tag = ScreenParts::PartOf<IntTag>(cell))
            tag->set_Value(entry->day);
        // With 3 claimed, cells 0 to 2 carry the stamp. It is set both ways, since the cells are
        // shared by the two calendars.
        ScreenParts::SetShown(DailyNamed(cell, kStampName), state.stamped);
        DailyShowReward(entry->rewardKindName, entry->rewardKey, entry->rewardAmount, ScreenParts::ChildAt(cell, 0),
                        ScreenParts::ChildAt(cell, 2), ScreenParts::ChildAt(cell, 3), ScreenParts::ChildAt(cell, 1),
                        ScreenParts::ChildAt(cell, {0, 0}));
    }
}

void DailyRewardTaskScreen::ShowTaskList()
{
    ScreenParts::SetShown(calendarRoot, false);
    ScreenParts::SetShown(taskRoot, true);
    const int32_t count = UserProfile::get_Instance()->GetTaskList(Rules::TaskKindOfTab(currentTab))->get_Count();
    if (ScreenParts::IsLive(taskScrollView))
        taskScrollView->SetDragAmount(0.0f, 0.0f);
    if (ScreenParts::IsLive(taskWrap))
    {
        // The wrap content fills its rows through this callback, so it is set before the rows are
        // laid out.
        taskWrap->onInitializeItem = cv::Bind<&DailyRewardTaskScreen::InitTaskRow>(this);
        taskWrap->ShowFirstItems(count);
        taskWrap->RepositionChildren(keepTaskScroll);
    }
    keepTaskScroll = true;
    if (ScreenParts::IsLive(resetTimeLabel))
        ScreenParts::SetShown(resetTimeLabel->get_transform(), false);
}

// Fills a pooled row with the task at dataIndex of the current tab's list. The row may have shown
// another task before, so what that task left visible has to be set again here.
void DailyRewardTaskScreen::InitTaskRow(VexraEngine::GameObject* row, int32_t, int32_t dataIndex)
{
    if (!ScreenParts::IsLive(row))
        return;
    cv::List<TaskEntryRecord*>* tasks = UserProfile::get_Instance()->GetTaskList(Rules::TaskKindOfTab(currentTab));
    // An index without a task hides the row, as when the list is shorter than the pool.
    if (dataIndex < 0 || dataIndex >= tasks->get_Count() || tasks->get_Item(dataIndex) == nullptr)
    {
        row->SetActive(false);
        return;
    }
    row->SetActive(true);
    TaskEntryRecord* task = tasks->get_Item(dataIndex);
    VexraEngine::Transform* root = row->get_transform();
    VexraEngine::Transform* reward = ScreenParts::ChildAt(root, 4);
    ScreenParts::SetShown(reward, true);
    if (!cv::Str::IsNullOrEmpty(task->rewardKey))
        DailyShowReward(task->rewardKindName, task->rewardKey, task->rewardAmount, ScreenParts::ChildAt(reward, 0),
                        ScreenParts::ChildAt(reward, 1), ScreenParts::ChildAt(reward, 2), ScreenParts::ChildAt(reward, 3),
                        nullptr);
    // The task's icon: the sprite of its mission row, when the task has one.
    if (FlaggedTextRecord* mission = MasterDataRegistry::get_Instance()->get_FlaggedTextTable()->Get(task->id))
        if (auto* icon = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(root, 0)))
            icon->set_spriteName(mission->iconSprite);
    DailySetText(ScreenParts::ChildAt(root, 1),
                 Rules::FillPlaceholder(Localization::Get(Rules::TaskNameKey(task->id)), task->nameParameter));
    // Also gives the progress text that the in-progress case below puts in the status label.
    const TaskDescriptionText text =
        Rules::Describe(Localization::Get(Rules::TaskDescriptionKey(task->id)), task->progress, task->target);
    if (text.written)
        DailySetText(ScreenParts::ChildAt(root, 2), text.description);
    VexraEngine::Transform* statusAt = ScreenParts::ChildAt(root, 3);
    VexraEngine::Transform* note = ScreenParts::ChildAt(statusAt, 0);
    VexraEngine::Transform* claim = DailyNamed(root, kClaimButtonName);
    VexraEngine::Transform* progress = DailyNamed(root, kProgressName);
    // OnClaimTaskClicked knows the task by this id alone, so it has to be renewed whenever the row
    // changes its task.
    if (auto* tag = ScreenParts::PartOf<IntTag>(claim))
        tag->set_Value(task->id);
    // Each of the three cases sets the status, note, claim button and progress bar, shown or
    // hidden, so nothing carries over from the row's earlier task.
    switch (task->status)
    {
    case Rules::kTaskInProgress:
        ScreenParts::SetShown(statusAt, true);
        DailySetText(statusAt, text.progress);
        ScreenParts::SetShown(note, true);
        DailySetText(note, Localization::Get(Rules::TaskNoteKey(task->id)));
        ScreenParts::SetShown(claim, false);
        ScreenParts::SetShown(progress, true);
        ScreenParts::SetShown(ScreenParts::ChildAt(progress, 0), true);
        ScreenParts::SetShown(ScreenParts::ChildAt(progress, 1), true);
        DailySetText(DailyNamed(progress, kProgressLabelName), Localization::Get(Rules::InProgressKey()));
        // A progress of 3 with a target of 10 fills the bar to 0.3.
        if (auto* bar = ScreenParts::PartOf<NGUI::UIProgressBar>(progress))
            bar->set_value(Rules::ProgressFill(task->progress, task->target));
        break;
    case Rules::kTaskClaimable:
        ScreenParts::SetShown(statusAt, true);
        DailySetText(statusAt, Localization::Get(Rules::CompletedKey()));
        ScreenParts::SetShown(note, false);
        ScreenParts::SetShown(claim, true);
        ScreenParts::SetShown(progress, false);
        break;
    case Rules::kTaskClaimed:
        ScreenParts::SetShown(statusAt, false);
        ScreenParts::SetShown(note, false);
        ScreenParts::SetShown(claim, false);
        ScreenParts::SetShown(progress, true);
        DailySetText(DailyNamed(progress, kProgressLabelName), Localization::Get(Rules::CompletedKey()));
        // Just the label of the bar remains for a claimed task; the in-progress case shows these
        // two children again when the row is reused.
        ScreenParts::SetShown(ScreenParts::ChildAt(progress, 0), false);
        ScreenParts::SetShown(ScreenParts::ChildAt(progress, 1), false);
        break;
    default:
        break;
    }
}

void DailyRewardTaskScreen::OnCalendarCellClicked()
{
    int32_t day = 0;
    if (!DailyClickedTag(day) || day == 0)
        return;
    cv::List<CalendarEntryRecord*>* entries = UserProfile::get_Instance()->GetCalendar(Rules::CalendarKindOfTab(currentTab));
    if (entries == nullptr)
        return;
    // The first entry with the tapped day opens its reward; a day no longer in the list does
    // nothing.
    for (CalendarEntryRecord* entry : *entries)
        if (entry != nullptr && entry->day == day)
        {
            if (MenuScreenManager* menus = MenuScreenManager::Current(); ScreenParts::IsLive(menus))
                menus->OpenRewardPanel(0, entry->rewardKindName, entry->rewardKey, entry->rewardAmount, false);
            return;
        }
}

// Every way out after TryBegin has to release the same command and cell, or that cell could not be
// claimed again from this screen: the answer, the failure and a request that was not built each
// call End.
bool DailyRewardTaskScreen::RequestCalendarClaim()
{
    const int32_t tab = currentTab;
    const int32_t kind = Rules::CalendarKindOfTab(tab);
    CalendarStatusRecord* status = UserProfile::get_Instance()->GetCalendarStatus(kind);
    // A missing status does not stop the claim; it goes on as for a calendar with nothing claimed,
    // with cell 0.
    if (status != nullptr && status->claimable != 1)
    {
        MessageBoxManager::ShowMessageKey(Rules::AlreadyClaimedKey());
        return false;
    }
    const int32_t command = Rules::ClaimCommandOfTab(tab);
    if (tab != 0 && tab != 1)
        return false;
    // The cell being claimed: the next one after the claimed count.
    const int32_t cell = status != nullptr ? status->claimedCount : 0;
    // With 3 claimed, the key is cell 3, the fourth one; an answer of 4 then stamps 4 - 1 = 3, the
    // same cell.
    if (!claims->TryBegin(command, cell))
        return false;
    auto* record = cv::New<UserValueRecord>(command);
    // The command and cell are captured by value, so the right claim is released even if the tab
    // has changed by then. A null answer releases it without a redraw.
    auto* onDone = RequestDone::FromLambda([this, command, cell](UserValueRecord* answer) {
        claims->End(command, cell);
        if (answer != nullptr)
            OnCalendarClaimed(answer);
    });
    auto* onFailed = RequestDone::FromLambda([this, command, cell](UserValueRecord*) { claims->End(command, cell); });
    if (!RequestParams::Build(record, onDone, onFailed))
    {
        claims->End(command, cell);
        return false;
    }
    return true;
}

void DailyRewardTaskScreen::OnCalendarClaimed(UserValueRecord* answer)
{
    int32_t n = 0;
    if (answer == nullptr || !UserValueRecord::TryParseInt(answer->GetC(), n))
    {
        GameLog::Error(cv::Format(CV_LIT(u"Daily rewards: the claim answer's count \"{0}\" is no number; the calendar is "
                                         u"redrawn as it was"),
                                  answer != nullptr ? answer->GetC() : cv::Str(cv::EmptyString())));
        ShowCalendar();
        return;
    }
    // A count beyond the calendar (or below 1) is not stored: the claimed count stays, today's
    // reward is claimed.
    const int32_t kind = Rules::CalendarKindOfTab(currentTab);
    UserProfile* profile = UserProfile::get_Instance();
    cv::List<CalendarEntryRecord*>* entries = profile->GetCalendar(kind);
    // The limit is the larger of the entries and the cells. With 31 entries and 28 cells, an
    // answer of 30 is stored but has no cell, so StampCell gives -1 and the calendar is redrawn
    // without a stamp; an answer of 40 is not stored.
    const int32_t most = std::max(entries != nullptr ? entries->get_Count() : 0, calendarCellCount);
    CalendarStatusRecord* status = profile->GetCalendarStatus(kind);
    profile->SetCalendarClaimed(kind, n >= 1 && n <= most ? n : status != nullptr ? status->claimedCount : 0);
    const int32_t cell = Rules::StampCell(n, calendarCellCount);
    // The count is stored before this check, so an answer that arrives while the screen is hidden
    // still shows in the next draw.
    if (get_gameObject()->get_activeInHierarchy())
        StartStamp(cell);
}

void DailyRewardTaskScreen::StartStamp(int32_t cell)
{
    VexraEngine::Transform* marker = DailyNamed(ScreenParts::ChildAt(CalendarGrid(), cell), kStampName);
    if (cell < 0 || !ScreenParts::IsLive(marker))
    {
        ShowCalendar();
        return;
    }
    // Scaled up before it is shown, so it does not appear at its resting size first.
    marker->set_localScale(Vector3f(kStampStartScale, kStampStartScale, kStampDepthScale));
    ScreenParts::SetShown(marker, true);
    // A cell of 0 or more hands the animation to Update. The settle count must be 0 as well, or
    // Update would skip the shrinking.
    stampCell = cell;
    stampSettleFrames = 0;
}

// Plays the stamp without a claim or any change to the profile. The redraw at its end restores
// cell 0 to the claimed count, so the stamp disappears again when nothing is claimed.
void DailyRewardTaskScreen::ReplayFirstStamp()
{
    ScreenParts::SetShown(DailyNamed(ScreenParts::ChildAt(CalendarGrid(), 0), kStampName), false);
    StartStamp(0);
}

void DailyRewardTaskScreen::OnClaimTaskClicked()
{
    int32_t id = 0;
    if (!DailyClickedTag(id))
        return;
    // The status is read again from the profile, since it may have changed after the row was
    // drawn; a task that is gone or not claimable sends nothing.
    TaskEntryRecord* task = DailyFindTask(UserProfile::get_Instance()->GetTaskList(Rules::TaskKindOfTab(currentTab)), id);
    if (task == nullptr || task->status != Rules::kTaskClaimable || (currentTab != 2 && currentTab != 3))
        return;
    const int32_t command = Rules::ClaimCommandOfTab(currentTab);
    if (!claims->TryBegin(command, id))
        return;
    UserValueRecord* record = UserValueRecord::Make(command, {cv::DecimalText(id)});
    // Success and failure share one handler, which takes a null answer as a failure.
    auto* onDone = RequestDone::FromLambda(
        [this, command, id](UserValueRecord* answer) { OnTaskClaimAnswered(command, id, answer); });
    auto* onFailed = RequestDone::FromLambda([this, command, id](UserValueRecord*) {
        OnTaskClaimAnswered(command, id, nullptr);
    });
    if (!RequestParams::Build(record, onDone, onFailed))
        claims->End(command, id);
}

void DailyRewardTaskScreen::OnTaskClaimAnswered(int32_t command, int32_t taskId, UserValueRecord* answer)
{
    // Released first, so the task can be tapped again whichever way the claim ended.
    claims->End(command, taskId);
    if (answer == nullptr)
    {
        // A failed claim: the list as the profile has it.
        if (currentTab == 0 || currentTab == 1)
            ShowCalendar();
        else if (currentTab == 2 || currentTab == 3)
            ShowTaskList();
        return;
    }
    const int32_t tab = currentTab;
    auto* onLoaded = RequestListener::FromLambda([this, tab](ServerRequest*) {
        if (UIManager* ui = UIManager::get_Instance(); ui != nullptr)
            ui->SetSideMenuBadge(false);
        if (tab == 2 || tab == 3)
            ShowTaskList();
    });
    // Fetches directly, without asking NeedsTaskRefresh: a list fetched less than half a second
    // ago would otherwise be kept, with the task still shown as claimable.
    UserProfile::FetchTaskList(Rules::TaskKindOfTab(tab), 0, onLoaded, nullptr);
}

void RegisterDailyRewardClasses(cv::Image* image)
{
    cv::RegisterClass<ClaimsInFlight>(image);
    cv::RegisterClass<DailyRewardTaskScreen>(image);
}
}  // namespace Game
