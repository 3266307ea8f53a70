/*
 * Works out the values and texts for daily rewards and tasks without touching any widget. Tabs
 * become kinds and claim commands, counts become the state of calendar cells, and a task's target
 * and progress become localization keys, a description and a bar fraction. Describe joins most of
 * the text helpers: it looks for three markers in a fixed order and fills the text by the first
 * kind it finds. The DailyRewardTaskRules functions keep no state; the refresh throttle works on a
 * time its caller holds, and ClaimsInFlight remembers the claims already begun.
 */
#include "Game/UI/Screens/Daily/DailyRewardTaskRules.h"

#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// The view copies nothing, so it is valid only while the text's characters live. A null text gives
// an empty view, as an empty one does.
std::u16string_view DailyTextView(const cv::Str& text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return {};
    return {text.Chars(), static_cast<size_t>(text.Length())};
}

cv::Str DailyTextPart(std::u16string_view units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}
}  // namespace

int32_t DailyRewardTaskRules::CalendarKindOfTab(int32_t tab)
{
    return tab == 0 ? 1 : tab == 1 ? 2 : 0;
}

// Runs opposite to the tab order: tab 2 gives kind 2 and tab 3 gives kind 1. Any other tab gives
// 0.
int32_t DailyRewardTaskRules::TaskKindOfTab(int32_t tab)
{
    return tab == 2 ? 2 : tab == 3 ? 1 : 0;
}

int32_t DailyRewardTaskRules::ClaimCommandOfTab(int32_t tab)
{
    // Indexed by tab, so the order of the values matters. A tab outside the table gives 0.
    static constexpr int32_t kCommands[kTabCount] = {54, 55, 53, 52};
    return tab >= 0 && tab < kTabCount ? kCommands[tab] : 0;
}

// With 7 entries and 3 claimed, cells 0 to 2 are stamped, 3 to 6 are active without a stamp, and
// cell 7 is inactive though its day label still reads 8.
CalendarCellState DailyRewardTaskRules::CellState(int32_t cell, int32_t entries, int32_t claimed)
{
    CalendarCellState state;
    state.active = cell >= 0 && cell < entries;
    state.dayLabel = cell + 1;
    state.stamped = state.active && cell < claimed;
    return state;
}

// Turns a count into the index of the last claimed cell: with 30 cells, 5 gives cell 4, while 0
// and 31 are logged and give -1. The range is checked in 64 bits, before the value is narrowed.
int32_t DailyRewardTaskRules::StampCell(int64_t claimedCount, int32_t cells)
{
    if (claimedCount >= 1 && claimedCount <= cells)
        return static_cast<int32_t>(claimedCount - 1);
    GameLog::Error(cv::Format(CV_LIT(u"Daily rewards: the claim answer's count {0} is outside 1 ... {1}; the "
                                     u"calendar is redrawn without the stamp"),
                              claimedCount, cells));
    return -1;
}

bool DailyRewardTaskRules::ShowsAmount(int32_t kindCode)
{
    return (kindCode >= 1 && kindCode <= 7) || kindCode == 40 || kindCode == 41;
}

// Targets 6 to 10 give group 1, 11 to 15 group 2 and 16 to 20 group 3; targets up to 5 and from 21
// on give 0. The subtraction is done in 64 bits, as the lowest int32_t minus 1 would overflow.
int32_t DailyRewardTaskRules::TierGroup(int32_t target)
{
    const int64_t group = (static_cast<int64_t>(target) - 1) / 5;
    return group >= 1 && group <= 3 ? static_cast<int32_t>(group) : 0;
}

// The position within a block of five, from 1 to 5: 7 gives 2 and 10 gives 5. Adding 5 before the
// second remainder keeps negative targets in range as well, so -3 gives 2.
int32_t DailyRewardTaskRules::TierLevel(int32_t target)
{
    const int32_t level = ((target % 5) + 5) % 5;
    return level == 0 ? 5 : level;
}

cv::Str DailyRewardTaskRules::TierGroupKey(int32_t group)
{
    return cv::Format(CV_LIT(u"task_tier_group_{0}"), group);
}

cv::Str DailyRewardTaskRules::TierLevelKey(int32_t level)
{
    return cv::Format(CV_LIT(u"task_tier_level_{0}"), level);
}

cv::Str DailyRewardTaskRules::TargetKey(int32_t target)
{
    return cv::Format(CV_LIT(u"task_target_{0}"), target);
}

cv::Str DailyRewardTaskRules::TabTitleKey(int32_t tab)
{
    return cv::Format(CV_LIT(u"daily_tab_title_{0}"), tab);
}

cv::Str DailyRewardTaskRules::TaskNameKey(int32_t taskId)
{
    return cv::Format(CV_LIT(u"task_{0}_name"), taskId);
}

cv::Str DailyRewardTaskRules::TaskDescriptionKey(int32_t taskId)
{
    return cv::Format(CV_LIT(u"task_{0}_desc"), taskId);
}

cv::Str DailyRewardTaskRules::TaskNoteKey(int32_t taskId)
{
    return cv::Format(CV_LIT(u"task_{0}_note"), taskId);
}

// The first kind of marker found decides, and markers of the other kinds stay in the text. Without
// any marker `written` stays false and the description is not set, so callers have to check the
// flag first.
TaskDescriptionText DailyRewardTaskRules::Describe(cv::Str localised, int32_t progress, int32_t target)
{
    TaskDescriptionText text;
    text.progress = cv::EmptyString();
    const std::u16string_view units = DailyTextView(localised);
    auto split = [&](const cv::Str& marker, cv::Str& head, cv::Str& tail) {
        const std::u16string_view mark = DailyTextView(marker);
        const size_t at = units.find(mark);
        if (at == std::u16string_view::npos)
            return false;
        head = DailyTextPart(units.substr(0, at));
        tail = DailyTextPart(units.substr(at + mark.size()));
        return true;
    };
    cv::Str head, tail;
    // Here split only tests for the marker, as FillPlaceholder finds it again by itself. This is
    // the only case that fills the progress text.
    if (split(PlaceholderMarker(), head, tail))
    {
        // Only the placeholder is filled: any other brace of the text stays as written.
        text.description = FillPlaceholder(localised, target);
        text.progress = cv::Format(Localization::Get(ProgressFormatKey()), progress, target);
    }
    else if (split(TierMarker(), head, tail))
    {
        // Target 7 lies in group 1 at level 2, so the marker is replaced by the text of
        // "task_tier_level_2" followed by the tier format filled with the text of
        // "task_tier_group_1".
        const cv::Str group = Localization::Get(TierGroupKey(TierGroup(target)));
        text.description = cv::Concat({head, Localization::Get(TierLevelKey(TierLevel(target))),
                                   cv::Format(Localization::Get(TierFormatKey()), group), tail});
    }
    else if (split(TargetMarker(), head, tail))
        text.description = cv::Concat({head, Localization::Get(TargetKey(target)), tail});
    else
        return text;
    text.written = true;
    return text;
}

// Replaces the first marker only and returns a text without one unchanged.
cv::Str DailyRewardTaskRules::FillPlaceholder(cv::Str text, int32_t value)
{
    const std::u16string_view units = DailyTextView(text);
    const size_t at = units.find(DailyTextView(PlaceholderMarker()));
    if (at == std::u16string_view::npos)
        return text;
    return cv::Concat({DailyTextPart(units.substr(0, at)), cv::DecimalText(value),
                       DailyTextPart(units.substr(at + PlaceholderMarker().Length()))});
}

float DailyRewardTaskRules::ProgressFill(int32_t progress, int32_t target)
{
    // Guards the division: a target of 0 or less shows an empty bar. Otherwise 3 of 4 gives 0.75,
    // 9 of 4 is held at 1 and negative progress at 0.
    if (target <= 0)
        return 0.0f;
    const float fill = static_cast<float>(progress) / static_cast<float>(target);
    return fill < 0.0f ? 0.0f : fill > 1.0f ? 1.0f : fill;
}

// An empty list asks for a refresh each time and leaves the next time untouched. Otherwise the
// time must be past, not equal: with a next time of 1000, 1000 gives false, while 1001 gives true
// and moves the next time to 1001 plus the interval.
bool TaskRefreshThrottle::NeedsRefresh(bool listEmpty, int64_t nowMilliseconds, int64_t& nextMilliseconds)
{
    if (listEmpty)
        return true;
    if (nowMilliseconds <= nextMilliseconds)
        return false;
    nextMilliseconds = nowMilliseconds + DailyRewardTaskRules::kTaskRefreshMilliseconds;
    return true;
}

// True means the claim is now marked as pending and the caller may send it. The same command and
// key give false until the id is taken out of the set again, which keeps a repeated tap from
// claiming twice.
bool ClaimsInFlight::TryBegin(int32_t command, int32_t key)
{
    const int64_t id = KeyOf(command, key);
    if (pending->Contains(id))
        return false;
    pending->Add(id);
    return true;
}
}  // namespace Game
