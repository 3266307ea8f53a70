// The play HUD's counters and timed notices (UIManager.h, "HUD counters and timed notices"): the
// event count and its refresh, the progress card's counter and one-time notice, the timed notice.
#include "Game/UI/Manager/UIManager.h"

#include <cstdint>

#include "Game/Flow/Field/GameFieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/ProgressCardModel.h"
#include "Game/UI/PlayHud/GaugeCountdown.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Server/Session/SessionRecord.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIProgressBar.h"

namespace Game
{
namespace
{
// The helpers below test their element through this, so their callers may pass null and get no
// action or a null label.
bool IsLiveElement(VexraEngine::Transform* element) { return !cv::Ref<VexraEngine::Transform>(element).IsNull(); }

// Turns a held reference into a plain pointer that is null whenever the reference reads as null,
// so callers need a single test.
VexraEngine::Transform* LiveOrNull(const cv::Ref<VexraEngine::Transform>& element)
{
    return element.IsNull() ? nullptr : element.Get();
}

void ShowElement(VexraEngine::Transform* element, bool shown)
{
    if (IsLiveElement(element))
        element->get_gameObject()->SetActive(shown);
}

NGUI::UILabel* LabelOf(VexraEngine::Transform* holder)
{
    return IsLiveElement(holder) ? holder->GetComponent<NGUI::UILabel>() : nullptr;
}

// An index past the last child gives null, and the caller then leaves the text alone. Indices must
// not be negative; the calls here use 0 and 1.
NGUI::UILabel* ChildLabel(VexraEngine::Transform* element, int32_t index)
{
    if (!IsLiveElement(element) || index >= element->get_childCount())
        return nullptr;
    return LabelOf(element->GetChild(index));
}

// Stops through the scene manager because StartRoutine starts there. The handle is taken by
// reference and cleared even when no manager exists, so a second call does nothing.
void StopRoutine(VexraEngine::Coroutine*& routine)
{
    if (routine == nullptr)
        return;
    if (GameSceneManager* flow = GameSceneManager::GetExisting())
        flow->StopCoroutine(routine);
    routine = nullptr;
}

// The routine belongs to the scene manager, not to the UIManager whose elements it changes, so the
// steps test those elements again after their waits.
VexraEngine::Coroutine* StartRoutine(cv::Coroutine steps)
{
    return GameSceneManager::GetInstance()->StartCoroutine(PlayRoutine::Make(std::move(steps)));
}

// A copy of the prefab under the status panel's object, its button's click list given the handler.
VexraEngine::Transform* MakeUnderStatusPanel(UIManager* ui, const char16_t* path, cv::Delegate<void()>* onClick)
{
    // A scene without the status bar's container (the field, the battle) has no status panel: no
    // element there, quietly (the event count's refresh runs in every scene of the session).
    if (ui->statusPanel.IsNull() && !ui->HasHudContainer(UIManager::kStatusContainer))
        return nullptr;
    VexraEngine::Transform* panel = ui->GetStatusPanel();
    if (panel == nullptr)
        return nullptr;
    VexraEngine::Transform* made = UIManager::LoadChildPrefab(panel->get_gameObject(), UIManager::TextOf(path));
    // The element's own button, or the first below it (the bundle writer keeps a kit button off a
    // prefab's root).
    if (made != nullptr)
        if (auto* button = made->GetComponentInChildren<NGUI::UIButton>())
            NGUI::EventDelegate::Add(button->onClick, onClick);
    return made;
}

// The default of -1 means nothing has been stored, so a count of 0 still differs from it and can
// be announced.
int32_t StoredNoticeCount() { return VexraEngine::PlayerPrefs::GetInt(UIManager::TextOf(UIManager::kCardNoticeKey), -1); }
void StoreNoticeCount(int32_t count) { VexraEngine::PlayerPrefs::SetInt(UIManager::TextOf(UIManager::kCardNoticeKey), count); }

// Passes three gates in order, then refreshes every 10 seconds until StopRoutine ends it. A gate
// is not tested again once passed, so a later scene change does not end the loop.
cv::Coroutine EventCountSteps(UIManager* ui)
{
    while (!ServerSession::get_Instance()->IsReady())
        co_yield cv::New<VexraEngine::WaitForSeconds>(10.0f);
    while (!GameSceneManager::IsSceneIndex1() && !GameSceneManager::IsSceneIndex2())
        co_yield cv::New<VexraEngine::WaitForSeconds>(10.0f);
    while (ProgressCardModel::get_Instance()->IsActive())
        co_yield cv::New<VexraEngine::WaitForSeconds>(10.0f);
    for (;;)
    {
        // Reads the limit from the manager on each pass, so a new limit takes effect without
        // restarting the routine.
        ui->RefreshEventCount(ui->eventCountLimit);
        co_yield cv::New<VexraEngine::WaitForSeconds>(10.0f);
    }
}

// Announces one card count, fixed when the routine starts. The count is stored once the notice has
// been on screen for its full time, and a run with that count already stored ends at once.
cv::Coroutine CardNoticeSteps(UIManager* ui, int32_t count)
{
    if (StoredNoticeCount() == count)
        co_return;
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.0f);
    VexraEngine::Transform* notice = ui->GetCollectionNotice();
    if (notice == nullptr)
        co_return;
    // Keeps the notice hidden during the waits below, whether it was just created or left showing
    // by an earlier run.
    ShowElement(notice, false);
    // The loop has no increment because CardNoticeMustWait advances `step` by reference. The value
    // survives each yield, so checks that have cleared are not repeated.
    for (int32_t step = 0; ui->CardNoticeMustWait(step);)
        co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
    ProgressCardModel* card = ProgressCardModel::get_Instance();
    // Asked again here because suppression may have begun during the waits. The card's current
    // count is stored, which may differ from the one this run began with.
    if (card->IsNoticeSuppressed())
    {
        StoreNoticeCount(card->GetCount());
        co_return;
    }
    // The pointer was taken before the waits, and the element may have been destroyed since.
    if (!IsLiveElement(notice))
        co_return;
    if (NGUI::UILabel* message = ChildLabel(notice, 0))
        message->set_text(card->GetStepMessage(count));
    if (!notice->get_gameObject()->get_activeSelf())
        ShowElement(notice, true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(3.0f);
    co_yield cv::New<VexraEngine::WaitForSeconds>(3.0f);
    if (!IsLiveElement(notice))
        co_return;
    // Stored only after the six seconds of display, so a run stopped earlier leaves the count
    // unmarked here and a later start can show it again.
    StoreNoticeCount(count);
    ShowElement(notice, false);
}

// Takes a tick off, waits it out, and only then takes the next charge. With `seconds` at 1, five
// ticks bring the bar to 0, and the charge changes after the fifth wait, one second after the
// start.
cv::Coroutine GaugeCountdownSteps(UIManager* ui, GaugeCountdown* gauge)
{
    VexraEngine::Transform* stop = LiveOrNull(gauge->stop);
    if (stop == nullptr)
        co_return;
    ShowElement(stop, true);
    cv::Ref<NGUI::UIProgressBar> bar(gauge->bar);
    if (bar.IsNull())
        bar = stop->GetChild(0)->GetComponent<NGUI::UIProgressBar>();
    if (gauge->remaining <= 0.0f)
        gauge->remaining = static_cast<float>(gauge->seconds);
    // Each tick waits until its own due time on the game clock, so frames that end a wait late do
    // not add up (a charge still lasts its seconds of unpaused play).
    float due = VexraEngine::Time::get_time();
    for (;;)
    {
        // Ends a countdown whose `seconds` gives no time, without calling any of the delegates.
        // Without this test a zero length would take a charge on every tick.
        if (gauge->remaining <= 0.0f)
            co_return;
        // While paused, or when the controller refuses, the tick still waits and moves `due` on,
        // so the paused ticks are not made up for afterwards.
        PlayController* controller = ui->gaugePaused ? nullptr : ui->GetPlayController();
        if (controller != nullptr && controller->CanDrainGauge())
        {
            gauge->remaining -= GaugeCountdown::kTick;
            // Single-precision ticks leave a remainder far below a tick (1 - 5 x 0.2 is 3e-8):
            // that is no time left, or each charge would last a tick longer.
            if (gauge->remaining < GaugeCountdown::kTick * 0.5f)
                gauge->remaining = 0.0f;
            if (!bar.IsNull())
                bar->set_value(gauge->seconds > 0 ? gauge->remaining / static_cast<float>(gauge->seconds) : 0.0f);
        }
        due += GaugeCountdown::kTick;
        const float wait = due - VexraEngine::Time::get_time();
        // A wait that ended 0.03 s late makes the next one 0.17 s. When the clock is already past
        // `due`, the wait is 0 and the routine catches up.
        co_yield cv::New<VexraEngine::WaitForSeconds>(wait > 0.0f ? wait : 0.0f);
        if (gauge->remaining <= 0.0f)
        {
            // Refilled before the delegates run, so they see a full charge. It also stays full
            // when the countdown stops, and the next one starts from there.
            gauge->remaining = static_cast<float>(gauge->seconds);
            // A missing delegate counts as no charge left, which leads to the stop below.
            const bool more = gauge->takeNextCharge != nullptr && gauge->takeNextCharge->Invoke();
            if (gauge->onChargeTaken != nullptr)
                gauge->onChargeTaken->Invoke(more);
            if (!more)
            {
                if (gauge->onStopped != nullptr)
                    gauge->onStopped->Invoke();
                co_return;
            }
        }
    }
}

cv::Coroutine TimedNoticeSteps(UIManager* ui)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(8.0f);
    // Reads the manager's reference after the wait instead of keeping a pointer across it, so a
    // notice that is gone by then is skipped.
    ShowElement(LiveOrNull(ui->timedNotice), false);
}
}  // namespace

// Creates the element on first use. A failed creation leaves the reference null, so the next call
// tries again.
VexraEngine::Transform* UIManager::GetEventCount()
{
    if (!eventCount.IsNull())
        return eventCount.Get();
    eventCount = MakeUnderStatusPanel(this, kEventCountPath, cv::Bind<&UIManager::OnEventCountClicked>(this));
    return LiveOrNull(eventCount);
}

void UIManager::RefreshEventCount(int32_t limit)
{
    VexraEngine::Transform* element = GetEventCount();
    if (element == nullptr)
        return;
    eventCountLimit = limit;
    // Widened to 64 bits before subtracting so that extreme counts cannot overflow. More used than
    // allowed shows as 0: a limit of 10 with 12 used gives -2, drawn as 0.
    const int64_t left = int64_t{limit} - SessionRecord::get_Instance()->GetUsedCount();
    if (NGUI::UILabel* label = ChildLabel(element, 1))
        label->set_text(cv::DecimalText(left > 0 ? left : 0));
}

// The limit is set before the routine starts because the routine reads it from here. Stopping the
// old routine first keeps a single refresh loop running.
void UIManager::StartEventCountRefresh(int32_t limit)
{
    eventCountLimit = limit;
    StopRoutine(eventCountRoutine);
    eventCountRoutine = StartRoutine(EventCountSteps(this));
}

void UIManager::RemoveEventCount()
{
    if (!eventCount.IsNull())
        VexraEngine::Object::Destroy(eventCount->get_gameObject());
    // The refresh has to end with the element, or its next pass would create the element again
    // through GetEventCount.
    StopRoutine(eventCountRoutine);
}

// Uses the held reference rather than GetEventCount, so opening or closing a menu does not create
// the element.
void UIManager::UpdateEventCountForMenu(bool menuOpen) { ShowElement(LiveOrNull(eventCount), !menuOpen); }

// Returns null while the card is inactive and hides a counter made earlier, so callers treat an
// inactive card like a missing element.
VexraEngine::Transform* UIManager::GetCollectionCounter()
{
    if (!ProgressCardModel::get_Instance()->IsActive())
    {
        ShowElement(LiveOrNull(collectionCounter), false);
        return nullptr;
    }
    if (!collectionCounter.IsNull())
        return collectionCounter.Get();
    collectionCounter = MakeUnderStatusPanel(this, kCardCounterPath, cv::Bind<&UIManager::OnCollectionCounterClicked>(this));
    return LiveOrNull(collectionCounter);
}

void UIManager::RefreshCollectionCounter()
{
    VexraEngine::Transform* counter = GetCollectionCounter();
    if (counter == nullptr)
        return;
    ProgressCardModel* card = ProgressCardModel::get_Instance();
    if (NGUI::UILabel* label = LabelOf(counter->Find(UIManager::TextOf(kCounterLabelName))))
        label->set_text(cv::Concat({cv::DecimalText(card->GetShownCount()), CV_LIT(u" / "), cv::DecimalText(card->GetStepCount())}));
    VexraEngine::Transform* badge = counter->Find(UIManager::TextOf(kBadgeName));
    // State 1 shows the badge and starts the notice, and state 0 hides the badge. Other states
    // leave the badge as it was.
    if (card->GetState() == 1)
    {
        ShowElement(badge, true);
        StartCollectionNotice();
    }
    else if (card->GetState() == 0)
        ShowElement(badge, false);
    if (!card->IsActive())
        ShowElement(counter, false);
}

void UIManager::RefreshCollectionCounterVisibility()
{
    if (!ProgressCardModel::get_Instance()->IsActive())
    {
        UpdateCollectionCounterForMenu(true);
        return;
    }
    UpdateCollectionCounterForMenu(false);
    RefreshCollectionCounter();
}

// Closing the menu also redraws the counter, which starts the notice routine again when the card's
// state is 1. Opening it only hides the counter.
void UIManager::UpdateCollectionCounterForMenu(bool menuOpen)
{
    if (!ProgressCardModel::get_Instance()->IsActive())
    {
        ShowElement(LiveOrNull(collectionCounter), false);
        return;
    }
    VexraEngine::Transform* counter = GetCollectionCounter();
    ShowElement(counter, !menuOpen);
    if (!menuOpen)
        RefreshCollectionCounter();
}

VexraEngine::Transform* UIManager::GetCollectionNotice()
{
    if (!ProgressCardModel::get_Instance()->IsActive())
    {
        ShowElement(LiveOrNull(collectionNotice), false);
        return nullptr;
    }
    if (!collectionNotice.IsNull())
        return collectionNotice.Get();
    collectionNotice = CreateUnderRoot(UIManager::TextOf(kCardNoticePath));
    // A prefab without the named child, or a child without a button, still gives a usable notice,
    // just without a click handler.
    if (!collectionNotice.IsNull())
        if (VexraEngine::Transform* holder = collectionNotice->Find(UIManager::TextOf(kNoticeButtonName)))
            if (auto* button = holder->GetComponent<NGUI::UIButton>())
                NGUI::EventDelegate::Add(button->onClick, cv::Bind<&UIManager::OnCollectionCounterClicked>(this));
    return LiveOrNull(collectionNotice);
}

// Safe to call repeatedly for a count already stored, since the new run ends at once. Before that,
// a call starts the sequence over, first delay included.
void UIManager::StartCollectionNotice()
{
    ProgressCardModel* card = ProgressCardModel::get_Instance();
    if (card->IsNoticeSuppressed())
    {
        StoreNoticeCount(card->GetCount());
        return;
    }
    StopRoutine(collectionNoticeRoutine);
    collectionNoticeRoutine = StartRoutine(CardNoticeSteps(this, card->GetCount()));
}

// Returns true at the first check that holds and leaves `step` on it. If check 0 is clear and
// check 1 holds, the next call resumes at 1; false comes only when `step` reaches 5.
bool UIManager::CardNoticeMustWait(int32_t& step)
{
    for (; step < 5; ++step)
    {
        bool holds = false;
        switch (step)
        {
            case 0:
            {
                PlayController* controller = GetPlayController();
                holds = controller != nullptr && controller->GetRunFlag();
                break;
            }
            case 1: holds = IsPlayBusy(); break;
            case 2: holds = PopupManager::GetInstance()->HasBackConfirmTarget(); break;
            case 3: holds = PopupManager::GetInstance()->GetOpenTargetOnLayer(1) != nullptr; break;
            default:
            {
                GameFieldManager* field = GameFieldManager::GetInstance();
                holds = field != nullptr && field->CanInteract(15);
                break;
            }
        }
        if (holds)
            return true;
    }
    return false;
}

void UIManager::OnCollectionCounterClicked()
{
    // Stopped first, or a run still waiting could bring the notice up after the click.
    StopRoutine(collectionNoticeRoutine);
    ProgressCardModel* card = ProgressCardModel::get_Instance();
    // The click counts as having seen the notice, so this count is not announced again.
    if (card->GetState() == 1)
        StoreNoticeCount(card->GetCount());
    VexraEngine::Transform* notice = LiveOrNull(collectionNotice);
    if (notice != nullptr && notice->get_gameObject()->get_activeSelf())
        ShowElement(notice, false);
    PopupManager::GetInstance()->ShowPopup89();
}

void UIManager::HideCollectionNotice()
{
    StopRoutine(collectionNoticeRoutine);
    ShowElement(GetCollectionNotice(), false);
}

// Wraps the steps for the caller, who has to pass the result to StartCoroutine and keep the handle
// if the countdown is to be stopped early.
PlayRoutine* UIManager::GaugeCountdownRoutine(GaugeCountdown* gauge)
{
    return PlayRoutine::Make(GaugeCountdownSteps(this, gauge));
}

void UIManager::ShowTimedNotice(cv::Str text)
{
    if (!GameSceneManager::IsSceneIndex2() && !GameSceneManager::IsSceneIndex1())
        return;
    if (timedNotice.IsNull())
        timedNotice = CreateUnderRoot(UIManager::TextOf(kTimedNoticePath));
    VexraEngine::Transform* notice = LiveOrNull(timedNotice);
    if (notice == nullptr)
        return;
    ShowElement(notice, true);
    if (NGUI::UILabel* label = ChildLabel(notice, 0))
        label->set_text(text);
    // Restarts the eight seconds for the new text. Otherwise a second notice shown 5 s after the
    // first would vanish after 3 s.
    StopRoutine(timedNoticeRoutine);
    timedNoticeRoutine = StartRoutine(TimedNoticeSteps(this));
}
}  // namespace Game
