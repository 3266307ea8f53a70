/*
 * Drives the shop's countdowns and the headers of modes 5 and 6. Static line methods turn a time
 * span into a text and a wait kind; the coroutines write the text, sleep for that wait and measure
 * again from the clock. The daily and term countdowns share one handle, countdownRoutine, so a
 * header stops the old routine before starting its own or starts one only if none is held. Offer
 * countdowns keep no handle and end by themselves or when the screen stops its routines.
 */
#include "Game/UI/Screens/Shop/EventScreen.h"

#include <string>

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Results/TermRewards.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Stores/ServerDataList.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
using System::TimeSpan;

// The values are narrowed to 32 bits, which loses nothing because callers pass hours below 24 and
// minutes or seconds below 60.
cv::Str TimerFormat(const char16_t* key, int64_t a, int64_t b)
{
    return Localization::Format(EventScreen::Literal(key), cv::BoxValue<int32_t>(static_cast<int32_t>(a)),
                                cv::BoxValue<int32_t>(static_cast<int32_t>(b)));
}

void TimerLabelShown(NGUI::UILabel* label, bool shown)
{
    // Labels can be destroyed while a coroutine sleeps, so both label helpers test the label on
    // each call.
    if (ScreenParts::IsLive(label))
        label->get_gameObject()->SetActive(shown);
}

void TimerLabelText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

cv::Str CountText(int32_t count) { return cv::Format(EventScreen::Literal(EventScreen::kCountFormat), count); }

int32_t ModelInt(const char16_t* key)
{
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetValueOrEmpty(EventScreen::Literal(key)).Get());
}
}  // namespace

// Picks the two largest useful units and how soon to look again. A span of 90 minutes gives 1 hour
// and 30 minutes with the slow wait; 5 minutes 7.9 seconds gives 5 and 7 with the fast one. At
// zero or below the result is Ended and text is left untouched.
CountdownWait EventScreen::CountdownLine(TimeSpan remaining, cv::Str& text)
{
    // Whole units truncate toward zero; the shown parts are the span's components (hours 0-23).
    const int64_t ticks = remaining.get_Ticks();
    const int64_t totalHours = ticks / TimeSpan::TicksPerHour;
    const int64_t totalMinutes = ticks / TimeSpan::TicksPerMinute;
    const int64_t hours = totalHours % 24, minutes = totalMinutes % 60;
    const int64_t seconds = (ticks / TimeSpan::TicksPerSecond) % 60;
    if (totalHours >= 1)
    {
        text = TimerFormat(kHoursFormatKey, hours, minutes);
        // With hours on show a 60-second wait is enough, since seconds are not displayed; the line
        // can lag by up to a minute.
        return CountdownWait::Slow;
    }
    if (totalMinutes >= 1)
    {
        text = TimerFormat(kMinutesFormatKey, minutes, seconds);
        return CountdownWait::Fast;
    }
    // Anything above zero still counts as running, so half a second shows as 0 seconds before the
    // countdown ends.
    if (ticks > 0)
    {
        text = Localization::Format(EventScreen::Literal(kSecondsFormatKey), seconds);
        return CountdownWait::Fast;
    }
    return CountdownWait::Ended;
}

CountdownWait EventScreen::OfferLine(TimeSpan remaining, cv::Str& text)
{
    // Compared as a fraction of days, not in whole days, so a span slightly over the limit is
    // already hidden.
    if (static_cast<double>(remaining.get_Ticks()) / static_cast<double>(TimeSpan::TicksPerDay) > kOfferCountdownDays)
        return CountdownWait::Hidden;
    // Within the limit, a day and a half truncates to 1 and shows the days text, while 23 hours
    // gives 0 and falls through to the hours line.
    const int64_t days = remaining.get_Ticks() / TimeSpan::TicksPerDay;
    if (days >= 1)
    {
        text = Localization::Format(EventScreen::Literal(kDaysFormatKey), days);
        return CountdownWait::Slow;
    }
    return CountdownLine(remaining, text);
}

// Ended and Hidden have no wait object and give null; the coroutines leave their loops before
// asking for one in those cases.
VexraEngine::WaitForSeconds* EventScreen::WaitFor(CountdownWait wait) const
{
    switch (wait)
    {
        case CountdownWait::Slow:
            return slowTick;
        case CountdownWait::Fast:
            return fastTick;
        default:
            return nullptr;
    }
}

TimeSpan EventScreen::TimeToDailyReset()
{
    const int32_t hour = ModelTable::get_Instance()->GetInt(EventScreen::Literal(kResetHourKey), 0);
    // A configured hour outside 0 to 23 is replaced by 0, so 25 resets at hour 0, the same as a
    // missing value.
    return ServerClock::TimeUntilNextDay(hour < 0 || hour > 23 ? 0 : hour);
}

TimeSpan EventScreen::TermRemaining() { return TermRewards::get_Instance()->GetTermRemaining(); }

NGUI::UILabel* EventScreen::TermCountLabel() const { return ScreenParts::PartAt<NGUI::UILabel>(Named(kTermGroupName), {0}); }

NGUI::UILabel* EventScreen::TermCountdownLabel() const
{
    // One level below the count label's position, so hiding the whole term group hides both
    // labels.
    return ScreenParts::PartAt<NGUI::UILabel>(Named(kTermGroupName), {0, 0});
}

NGUI::UILabel* EventScreen::ResetCountdownLabel() const
{
    return ScreenParts::PartAt<NGUI::UILabel>(Named(kResetGroupName), {0, 0});
}

void EventScreen::StopCountdownRoutine()
{
    if (countdownRoutine != nullptr)
        StopCoroutine(countdownRoutine);
    // Cleared even after a stop, because the stopped routine no longer reaches the line where it
    // would clear the handle itself.
    countdownRoutine = nullptr;
}

// Hides the labels and also stops the shared routine, so it must not be called after starting a
// countdown that should go on.
void EventScreen::HideCountdowns()
{
    TimerLabelShown(TermCountdownLabel(), false);
    TimerLabelShown(ResetCountdownLabel(), false);
    StopCountdownRoutine();
}

void EventScreen::ShowTermHeader()
{
    ShowNamed(kResetGroupName, false);
    if (TermRewards::get_Instance()->IsTermOver())
    {
        ShowNamed(kTermGroupName, false);
        ShowNamed(kDoneMarkerName, true);
        // A finished term leaves nothing to count, so a routine left from before must not keep
        // writing to the hidden label.
        HideCountdowns();
        return;
    }
    ShowNamed(kTermGroupName, true);
    ShowNamed(kDoneMarkerName, false);
    TimerLabelText(TermCountLabel(), CountText(ModelInt(kTermCountKey)));
    NGUI::UILabel* countdown = TermCountdownLabel();
    TimerLabelShown(countdown, true);
    // The old routine is stopped first; otherwise two would write to labels at once and the handle
    // would know just the newer one.
    StopCountdownRoutine();
    countdownRoutine = TermCountdown(countdown);
}

// A lighter version of ShowTermHeader: it leaves the done marker and the count text alone and
// keeps a countdown that is already running.
void EventScreen::RefreshTermHeader()
{
    const bool over = TermRewards::get_Instance()->IsTermOver();
    if (over)
    {
        ShowNamed(kResetGroupName, false);
        ShowNamed(kTermGroupName, false);
    }
    else
        ShowNamed(kTermGroupName, true);
    NGUI::UILabel* countdown = TermCountdownLabel();
    TimerLabelShown(countdown, true);
    if (over)
        TimerLabelText(countdown, cv::EmptyString());
    else if (countdownRoutine == nullptr)
        countdownRoutine = TermCountdown(countdown);
}

int32_t EventScreen::GetServerCounter() { return ServerDataList::get_Instance()->GetValueByKey(EventScreen::Literal(kCounterKey)); }

void EventScreen::ShowEntryHeader()
{
    // OnEntryActionDone stores this number; with nothing stored the default of 0 leads to one of
    // the two open states below.
    const int32_t done = ValueConvert::ToInt(ParameterStore::Get(EventScreen::Literal(kEntryDoneKey), cv::BoxValue<int32_t>(0)).Get());
    if (done >= 1)
    {
        ShowNamed(kResetGroupName, false);
        ShowNamed(kTermGroupName, false);
        ShowNamed(kDoneMarkerName, true);
        HideCountdowns();
        return;
    }
    NGUI::UILabel* countdown = nullptr;
    // A nonzero server counter selects the reset group; zero selects the term group with the count
    // from the model table. This is the same test by which SendEntryAction chooses the kind of
    // request.
    if (GetServerCounter() != 0)
    {
        ShowNamed(kTermGroupName, false);
        ShowNamed(kResetGroupName, true);
        ShowNamed(kDoneMarkerName, false);
        countdown = ResetCountdownLabel();
    }
    else
    {
        ShowNamed(kResetGroupName, false);
        TimerLabelText(TermCountLabel(), CountText(ModelInt(kEntryCountKey)));
        ShowNamed(kTermGroupName, true);
        ShowNamed(kDoneMarkerName, false);
        countdown = TermCountdownLabel();
    }
    TimerLabelShown(countdown, true);
    StopCountdownRoutine();
    // Both open states count down to the daily reset; they differ in the label that shows it.
    countdownRoutine = EntryResetCountdown(countdown);
}

VexraEngine::Coroutine* EventScreen::StepResetCountdown(NGUI::UILabel* label)
{
    return StartCoroutine(DailyResetRun(this, label));
}

VexraEngine::Coroutine* EventScreen::EntryResetCountdown(NGUI::UILabel* label)
{
    return StartCoroutine(DailyResetRun(this, label));
}

VexraEngine::Coroutine* EventScreen::TermCountdown(NGUI::UILabel* label) { return StartCoroutine(TermRun(this, label)); }

// The handle is returned, but BuildPackList does not keep it; StopAllCoroutines ends these
// routines.
VexraEngine::Coroutine* EventScreen::OfferEndCountdown(NGUI::UILabel* label, System::DateTime end)
{
    return StartCoroutine(OfferEndRun(this, label, end));
}

cv::Coroutine EventScreen::DailyResetRun(EventScreen* screen, NGUI::UILabel* label)
{
    bool running = true;
    while (running)
    {
        cv::Str text;
        TimerLabelShown(label, true);
        // The remaining time comes from the clock on each pass instead of being counted down, so
        // late wake-ups do not add up to an error.
        const CountdownWait wait = CountdownLine(TimeToDailyReset(), text);
        if (wait == CountdownWait::Ended)
        {
            running = false;
            TimerLabelShown(label, false);
            // Gives up one frame before the handle is cleared. If the time is already over on the
            // first pass, StartCoroutine can return and the caller store the handle first;
            // otherwise that assignment would put back a finished routine.
            co_yield nullptr;
            break;
        }
        TimerLabelText(label, text);
        co_yield screen->WaitFor(wait);
    }
    // The screen may be gone after the wait, so it is tested before its field is written.
    if (ScreenParts::IsLive(screen))
        screen->countdownRoutine = nullptr;
}

cv::Coroutine EventScreen::TermRun(EventScreen* screen, NGUI::UILabel* label)
{
    bool running = true;
    while (running)
    {
        cv::Str text;
        // TermRemaining is asked again on each pass, so a term extended by a server reply shows up
        // without a restart.
        const CountdownWait wait = CountdownLine(TermRemaining(), text);
        if (wait == CountdownWait::Ended)
        {
            // The term is over while the screen is open: the label stays, with the term-over text.
            running = false;
            TimerLabelText(label, Localization::Get(EventScreen::Literal(kTermOverKey)));
            // The same one-frame pause as in DailyResetRun, so that the clearing below comes after
            // the caller's assignment.
            co_yield nullptr;
            break;
        }
        TimerLabelText(label, text);
        co_yield screen->WaitFor(wait);
    }
    if (ScreenParts::IsLive(screen))
        screen->countdownRoutine = nullptr;
}

// Takes the end time by value and touches no handle of the screen, so several of these can run
// side by side, one for each pack label.
cv::Coroutine EventScreen::OfferEndRun(EventScreen* screen, NGUI::UILabel* label, System::DateTime end)
{
    while (true)
    {
        TimerLabelShown(label, true);
        cv::Str text;
        const CountdownWait wait = OfferLine(end - ServerClock::Now(), text);
        // Too far off to count: the routine ends for good, and the label stays hidden until the
        // list is built again.
        if (wait == CountdownWait::Hidden)
        {
            TimerLabelShown(label, false);
            co_return;
        }
        if (wait == CountdownWait::Ended)
        {
            TimerLabelShown(label, false);
            co_yield nullptr;
            co_return;
        }
        TimerLabelText(label, text);
        co_yield screen->WaitFor(wait);
    }
}
}  // namespace Game
