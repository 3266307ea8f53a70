/*
 * Drives the daily screen through its own button handlers and logs what its widgets show. Update
 * notices the player opening and closing the screen and runs steps 1 and 7 itself, while the
 * scripted keys reach Press through a callback. Most steps report first and click afterwards, so a
 * log line shows the outcome of the step before. Steps 1 and 7 set the screen pointer that the
 * other steps share, and those check that it is live before using it.
 */
#include "Game/UI/Screens/Daily/DailyTasksRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/DailyRecords.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Screens/Daily/DailyRewardTaskScreen.h"
#include "Game/UI/Screens/Daily/DailyScreenOpener.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
cv::Str DailyRunText(VexraEngine::Transform* at)
{
    // A dash stands for a missing, dead or switched-off label, so the log tells it apart from a
    // label that is shown but empty.
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(at);
    return label != nullptr && ScreenParts::IsLive(at) && at->get_gameObject()->get_activeSelf() ? label->get_text()
                                                                                                : cv::Str(CV_LIT(u"-"));
}

// Looks at the object's own flag and not at its parents', so a part under a hidden parent still
// counts as shown.
bool DailyRunShown(VexraEngine::Transform* at) { return ScreenParts::IsLive(at) && at->get_gameObject()->get_activeSelf(); }
}  // namespace

void DailyTasksRun::Awake()
{
    GameSceneManager::GetInstance();
    // A fixed server time, so that the reset time the calendar shows is the same in every run.
    ServerClock::SetServerTime(System::DateTime(2027, 1, 2, 9, 30, 0));
    UserProfile* profile = UserProfile::get_Instance();
    // Only a profile without level data is created here; one that already has it keeps its
    // contents.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
}

void DailyTasksRun::ReportCalendar(int32_t key)
{
    // The grid is the first child of the calendar root's first child. A missing screen or grid
    // leaves the count below at 0, and the line is still logged.
    VexraEngine::Transform* grid = ScreenParts::IsLive(screen) ? ScreenParts::ChildAt(screen->calendarRoot, {0, 0}) : nullptr;
    int32_t active = 0;
    cv::Str stamped = cv::EmptyString();
    cv::Str scale = CV_LIT(u"-");
    const int32_t count = ScreenParts::IsLive(grid) ? grid->get_childCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* cell = grid->GetChild(i);
        if (!DailyRunShown(cell))
            continue;
        ++active;
        VexraEngine::Transform* stamp = cell->Find(CV_LIT(DailyRewardTaskScreen::kStampName));
        if (!DailyRunShown(stamp))
            continue;
        // Gathers the index of each stamped cell: with cells 0, 1 and 2 stamped the text becomes "
        // 0 1 2". The scale below is overwritten on each pass, so the log carries that of the last
        // stamped cell.
        stamped = cv::Concat({stamped, cv::Format(CV_LIT(u" {0}"), i)});
        const Vector3f s = stamp->get_localScale();
        scale = cv::Format(CV_LIT(u"{0},{1},{2}"), s.x, s.y, s.z);
    }
    CalendarStatusRecord* status = UserProfile::get_Instance()->GetCalendarStatus(1);
    // A -1 marks a missing screen or calendar record, which keeps it apart from tab 0 or a count
    // of 0. The day 1 text is the fifth child of the grid's first cell.
    GameLog::Info(cv::Format(CV_LIT(u"DailyTasksRun: key {0} tab {1} claimed {2} claimable {3} cells {4} active, stamped{5} (last "
                                    u"stamp {6}) stamping {7} day 1 \"{8}\" message {9}"),
                             key, ScreenParts::IsLive(screen) ? screen->currentTab : -1,
                             status != nullptr ? status->claimedCount : -1, status != nullptr ? status->claimable : -1, active,
                             stamped, scale, ScreenParts::IsLive(screen) && screen->IsStamping() ? 1 : 0,
                             DailyRunText(ScreenParts::ChildAt(ScreenParts::ChildAt(grid, 0), 4)), ScriptedRunKeys::LastMessageKey()));
}

void DailyTasksRun::ReportTasks(int32_t key)
{
    cv::Str rows = cv::EmptyString();
    VexraEngine::Transform* wrap = ScreenParts::IsLive(screen) && ScreenParts::IsLive(screen->taskWrap)
                                       ? screen->taskWrap->get_transform()
                                       : nullptr;
    const int32_t count = ScreenParts::IsLive(wrap) ? wrap->get_childCount() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        VexraEngine::Transform* row = wrap->GetChild(i);
        // Hidden rows are passed over, so the report lists just the rows in use.
        if (!DailyRunShown(row))
            continue;
        VexraEngine::Transform* claim = row->Find(CV_LIT(DailyRewardTaskScreen::kClaimButtonName));
        VexraEngine::Transform* progress = row->Find(CV_LIT(DailyRewardTaskScreen::kProgressName));
        // Children 1 to 3 of a row hold its texts. The bar's label is read only when the bar
        // itself is shown, because a label under a hidden bar can still have its own flag set.
        rows = cv::Concat({rows, cv::Format(CV_LIT(u" [{0}: \"{1}\" \"{2}\" \"{3}\" claim {4} bar \"{5}\"]"), row->get_name(),
                                            DailyRunText(ScreenParts::ChildAt(row, 1)), DailyRunText(ScreenParts::ChildAt(row, 2)),
                                            DailyRunText(ScreenParts::ChildAt(row, 3)), DailyRunShown(claim) ? 1 : 0,
                                            DailyRunShown(progress)
                                                ? DailyRunText(progress->Find(CV_LIT(DailyRewardTaskScreen::kProgressLabelName)))
                                                : cv::Str(CV_LIT(u"-")))});
    }
    // The profile's own task count stands beside the rows, so the log shows whether the list on
    // screen agrees with the stored tasks.
    GameLog::Info(cv::Format(CV_LIT(u"DailyTasksRun: key {0} tab {1} tasks {2} rows{3}"), key,
                             ScreenParts::IsLive(screen) ? screen->currentTab : -1,
                             UserProfile::get_Instance()->GetTaskCount(2), rows));
}

void DailyTasksRun::ClickTab(int32_t tab)
{
    VexraEngine::Transform* tabs = ScreenParts::IsLive(screen) ? screen->tabBar : nullptr;
    // The handler takes no argument and finds its tab through the kit's current button, so that
    // must be set before the call. A missing tab gives null, and the handler is not called.
    NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(ScreenParts::ChildAt(tabs, tab));
    if (NGUI::UIButton::current != nullptr)
        screen->OnTabClicked();
    // Cleared again so that later code does not take this tab for a button being clicked.
    NGUI::UIButton::current = nullptr;
}

void DailyTasksRun::MakeClaimableAgain()
{
    // The next day: the claimed count stays, today's reward may be claimed again.
    if (CalendarStatusRecord* status = UserProfile::get_Instance()->GetCalendarStatus(1))
        status->claimable = 1;
}

void DailyTasksRun::Press(int32_t key)
{
    switch (key)
    {
        case 1:
            // The player's tap on the side menu's daily button showed it.
            screen = DailyScreenOpener::Current();
            GameLog::Info(cv::Format(CV_LIT(u"DailyTasksRun: key 1 shown {0} claim 54 in flight {1}"),
                                     ScreenParts::IsLive(screen) ? 1 : 0,
                                     ScreenParts::IsLive(screen) && screen->claims->IsPending(54, 3) ? 1 : 0));
            break;
        case 2:
            // The calendar is read before the click, while the tab from the opening is still up.
            ReportCalendar(2);
            ClickTab(2);
            break;
        case 3:
        {
            ReportTasks(3);
            VexraEngine::Transform* wrap = ScreenParts::IsLive(screen) && ScreenParts::IsLive(screen->taskWrap)
                                               ? screen->taskWrap->get_transform()
                                               : nullptr;
            // Claims the first shown row with a shown claim button and then leaves the loop, so
            // one task is claimed per run of this step.
            for (int32_t i = 0; ScreenParts::IsLive(wrap) && i < wrap->get_childCount(); ++i)
            {
                VexraEngine::Transform* claim = wrap->GetChild(i)->Find(CV_LIT(DailyRewardTaskScreen::kClaimButtonName));
                if (!DailyRunShown(wrap->GetChild(i)) || !DailyRunShown(claim))
                    continue;
                // Stays set across both calls below, so the second tap names the same button as
                // the first.
                NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(claim);
                screen->OnClaimTaskClicked();
                // A second tap before the answer sends nothing.
                screen->OnClaimTaskClicked();
                NGUI::UIButton::current = nullptr;
                break;
            }
            break;
        }
        case 4:
            ReportTasks(4);
            // Must come before the tab click: the click shows the calendar again, and a claim goes
            // out only if the reward is claimable by then.
            MakeClaimableAgain();
            ClickTab(0);
            break;
        case 5:
            ReportCalendar(5);
            MakeClaimableAgain();
            ClickTab(0);
            break;
        case 6:
        {
            ReportCalendar(6);
            VexraEngine::Transform* root = ScreenParts::IsLive(screen) ? screen->get_transform() : nullptr;
            // Presses the close button's own handler and not the opener's HideShown, so the climb
            // from the button to the screen is exercised too.
            VexraEngine::Transform* close = root != nullptr ? root->Find(CV_LIT(DailyScreenCloseButton::kObjectName)) : nullptr;
            if (auto* button = ScreenParts::PartOf<DailyScreenCloseButton>(close))
                button->OnClick();
            // SetActive changes the flag at once, so the value logged here already reflects the
            // click above.
            GameLog::Info(cv::Format(CV_LIT(u"DailyTasksRun: key 6 closed, shown {0}"),
                                     ScreenParts::IsLive(screen) && screen->get_gameObject()->get_activeSelf() ? 1 : 0));
            break;
        }
        case 7:
        {
            // Kept so that the log can tell whether the second open showed the copy from step 1 or
            // another one.
            DailyRewardTaskScreen* before = screen;
            // The player's second tap on the daily button showed it again.
            screen = DailyScreenOpener::Current();
            GameLog::Info(cv::Format(CV_LIT(u"DailyTasksRun: key 7 shown again {0}, the same copy {1}"),
                                     ScreenParts::IsLive(screen) && screen->get_gameObject()->get_activeSelf() ? 1 : 0,
                                     screen == before ? 1 : 0));
            ReportCalendar(7);
            break;
        }
        default:
            break;
    }
}

void DailyTasksRun::Update()
{
    // The player opens the screen (and opens it again after key 6 closed it): its lines go out on
    // the frame it shows.
    const bool open = DailyScreenOpener::IsShown();
    // The state moves 0, 1, 2, 3: the first open runs step 1, the close moves it to 2, and the
    // next open runs step 7. At 3 neither branch applies, so later opens and closes log nothing
    // from here.
    if ((shown == 0 || shown == 2) && open)
    {
        Press(shown == 0 ? 1 : 7);
        ++shown;
    }
    else if (shown == 1 && !open)
        shown = 2;
    // The lambda captures nothing, so the behaviour travels as the untyped pointer and is cast
    // back before the step runs.
    ScriptedRunKeys::PressOnly(kKeyCount, this, [](void* self, int32_t key) { static_cast<DailyTasksRun*>(self)->Press(key); });
}
}  // namespace Game
