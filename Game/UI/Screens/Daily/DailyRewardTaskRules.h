#pragma once
// The daily reward and task screen's rules, apart from its scene objects: which tab reads which
// calendar or task list and sends which claim command, the calendar cells' states, the cell a
// claim answer stamps, the task list's fetch throttle, the reward kinds whose amount shows, the
// task description's markers (the tier groups and levels) and the claims in flight. Main thread
// only.
//
//     Game::CalendarCellState cell = Game::DailyRewardTaskRules::CellState(i, entries, claimed);
//     const int32_t stamped = Game::DailyRewardTaskRules::StampCell(answerCount, cells);  // -1: redraw
//     if (claims->TryBegin(command, id)) { ... send ...; }   // claims->End(command, id) on the answer
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// One calendar cell as drawn: shown, the day number its label holds before the entry's own, and
// the claimed stamp.
struct CalendarCellState
{
    bool active = false;
    int32_t dayLabel = 0;
    bool stamped = false;
};

// A task's description and the progress text of a task in progress (empty when none).
struct TaskDescriptionText
{
    bool written = false;
    cv::Str description;
    cv::Str progress;
};

class DailyRewardTaskRules final
{
public:
    static constexpr int32_t kTabCount = 4;
    static constexpr int32_t kCalendarCells = 28;
    static constexpr int32_t kTaskRowPool = 5;
    // A non-empty task list is fetched again only this long after the last fetch.
    static constexpr int64_t kTaskRefreshMilliseconds = 500;
    // The task statuses.
    static constexpr int32_t kTaskInProgress = 0, kTaskClaimable = 1, kTaskClaimed = 2;

    // Tab 0: calendar kind 1, tab 1: calendar kind 2; any other tab 0 (no calendar).
    static int32_t CalendarKindOfTab(int32_t tab);
    // Tab 2: task kind 2, tab 3: task kind 1; any other tab 0 (no task list).
    static int32_t TaskKindOfTab(int32_t tab);
    // The claim command of a tab: 54, 55, 53, 52 for tabs 0 to 3; 0 (nothing is sent) otherwise.
    static int32_t ClaimCommandOfTab(int32_t tab);

    // Cell `cell` of a grid over `entries` entries with `claimed` claimed: active below the number
    // of entries (so a grid shows at most its own cells, the first entries), its day label i + 1
    // until the entry's day is written, stamped below the claimed count.
    static CalendarCellState CellState(int32_t cell, int32_t entries, int32_t claimed);
    // The cell a claim answer with the new claimed count n stamps: n - 1 for n in 1 ... cells;
    // -1 (the calendar is redrawn at once, without the stamp) for any other count, which is logged.
    static int32_t StampCell(int64_t claimedCount, int32_t cells);
    // Whether a reward of the kind code shows its amount: codes 1-7, 40 and 41.
    static bool ShowsAmount(int32_t kindCode);

    // The tier marker's group (an index into the four group names): (target - 1) / 5 when that is
    // 1, 2 or 3, else 0; and its level: target mod 5, 5 for a multiple of 5 (1-5 for any target).
    static int32_t TierGroup(int32_t target);
    static int32_t TierLevel(int32_t target);

    // The markers a localised description may hold and the keys the rows read.
    static cv::Str PlaceholderMarker() { return CV_LIT(u"{0}"); }
    static cv::Str TierMarker() { return CV_LIT(u"{tier}"); }
    static cv::Str TargetMarker() { return CV_LIT(u"{target}"); }
    static cv::Str TierGroupKey(int32_t group);      // "task_tier_group_<0-3>"
    static cv::Str TierLevelKey(int32_t level);      // "task_tier_level_<n>"
    static cv::Str TierFormatKey() { return CV_LIT(u"task_tier_format"); }
    static cv::Str TargetKey(int32_t target);        // "task_target_<target>"
    static cv::Str ProgressFormatKey() { return CV_LIT(u"task_progress_format"); }
    static cv::Str TabTitleKey(int32_t tab);         // "daily_tab_title_<0-3>"
    static cv::Str TaskNameKey(int32_t taskId);      // "task_<id>_name"
    static cv::Str TaskDescriptionKey(int32_t taskId);  // "task_<id>_desc"
    static cv::Str TaskNoteKey(int32_t taskId);      // "task_<id>_note"
    static cv::Str ResetTimeFormatKey() { return CV_LIT(u"daily_reset_time_format"); }
    static cv::Str AlreadyClaimedKey() { return CV_LIT(u"daily_reward_already_claimed"); }
    static cv::Str InProgressKey() { return CV_LIT(u"task_in_progress"); }
    static cv::Str CompletedKey() { return CV_LIT(u"task_completed"); }

    // The description of a task from its localised text: the placeholder filled with the target
    // (and the progress text "progress/target" by its format); else the tier marker replaced by the
    // level's text and the group's name in the tier format; else the target marker replaced by the
    // target's text; else not written.
    static TaskDescriptionText Describe(cv::Str localised, int32_t progress, int32_t target);
    // The text with its first placeholder replaced by the value's digits (unchanged without one).
    static cv::Str FillPlaceholder(cv::Str text, int32_t value);
    // The progress bar's fill: progress / target, 0 for a target of 0 or less, at most 1.
    static float ProgressFill(int32_t progress, int32_t target);
};

// The task list's fetch throttle: a task tab's visit fetches the list when it is empty, or when
// now is past `next` (the last fetch, or the screen's showing, plus the throttle's span is moved
// there when it fetches).
class TaskRefreshThrottle final
{
public:
    static bool NeedsRefresh(bool listEmpty, int64_t nowMilliseconds, int64_t& nextMilliseconds);
};

// The claims sent and not answered yet, one at most per calendar cell or task (by its claim
// command and its cell or task id): a second tap before the answer sends nothing.
class ClaimsInFlight final : public System::Object
{
public:
    cv::List<int64_t>* pending = nullptr;
    ClaimsInFlight() : pending(cv::New<cv::List<int64_t>>()) {}
    // True (and the claim is marked) when no claim of the command and key is in flight.
    bool TryBegin(int32_t command, int32_t key);
    void End(int32_t command, int32_t key) { pending->Remove(KeyOf(command, key)); }
    bool IsPending(int32_t command, int32_t key) const { return pending->Contains(KeyOf(command, key)); }
    void Clear() { pending->Clear(); }
    static int64_t KeyOf(int32_t command, int32_t key)
    {
        return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(command)) << 32 |
                                    static_cast<uint32_t>(key));
    }
    CV_CLASS(ClaimsInFlight, System::Object, CV_NONSERIALIZED(pending));
};
}  // namespace Game
