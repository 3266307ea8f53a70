/*
 * Drives the popup that counts down a unit's timer and spends items to shorten it. The opener
 * writes the unit's key through ReceiveCall before the panel is shown; OnShow then reads the held
 * items, starts the countdown routine and picks the starting selection. Plus and minus change that
 * selection through UnitListModel, while use and finish first ask in a message box and act only in
 * the confirmed handler. Handlers look the unit up by key again on each call, so one that has left
 * the roster ends them quietly.
 */
#include "Game/UI/Units/TimerBoostPanel.h"

#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/UnitDispatchManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Server/Records/ListEntry.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
using VexraEngine::Transform;

// Also asks the object itself, because an engine object can count as null while its pointer is
// not.
bool BoostLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// A missing parent or an index out of range gives null, and BoostPart and BoostText accept null in
// turn. A layout that lacks a part therefore loses that part only.
Transform* BoostChild(Transform* parent, int32_t index)
{
    return BoostLive(parent) && index >= 0 && index < parent->get_childCount() ? parent->GetChild(index) : nullptr;
}

template <class T>
T* BoostPart(Transform* at)
{
    return BoostLive(at) ? at->GetComponent<T>() : nullptr;
}

void BoostText(NGUI::UILabel* label, cv::Str text)
{
    if (BoostLive(label))
        label->set_text(text);
}

void PlusColour(NGUI::UISprite* sprite, bool grey)
{
    if (BoostLive(sprite))
        sprite->set_color(grey ? ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f) : ColorRGBAf(1.0f, 0.6f, 0.0f, 1.0f));
}

DurationTierRecord* TierRow(int32_t tier)
{
    return MasterDataRegistry::get_Instance()->get_DurationTierTable()->Find(
        [&](DurationTierRecord* r) { return r->tier == tier; });
}
}  // namespace

void TimerBoostPanel::FindParts()
{
    if (foundParts)
        return;
    // Set before the wiring: Awake and OnShow both come here, and the click handlers and the wait
    // object are to be set up just once.
    foundParts = true;
    Transform* root = get_transform();
    countdownLabel = BoostPart<NGUI::UILabel>(BoostChild(root, 0));
    ownedLabel = BoostPart<NGUI::UILabel>(BoostChild(root, 1));
    selectedLabel = BoostPart<NGUI::UILabel>(BoostChild(root, 2));
    itemIcon = BoostPart<NGUI::UISprite>(BoostChild(BoostChild(root, 1), 0));
    amountLabel = BoostPart<NGUI::UILabel>(root->Find(CV_LIT(u"Amount")));
    Transform* plus = root->Find(CV_LIT(u"PlusButton"));
    plusSprite = BoostPart<NGUI::UISprite>(BoostChild(plus, 1));
    const auto wire = [root](const char* name, cv::Delegate<void()>* handler) {
        if (NGUI::UIButton* button = BoostPart<NGUI::UIButton>(root->Find(cv::Str(name))); BoostLive(button))
            NGUI::EventDelegate::Add(button->onClick, handler);
    };
    wire("PlusButton", cv::Bind<&TimerBoostPanel::OnPlus>(this));
    wire("MinusButton", cv::Bind<&TimerBoostPanel::OnMinus>(this));
    wire("UseButton", cv::Bind<&TimerBoostPanel::OnUseItems>(this));
    wire("FinishButton", cv::Bind<&TimerBoostPanel::OnFinishConfirm>(this));
    oneSecond = cv::New<VexraEngine::WaitForSeconds>(1.0f);
}

// -1 covers three cases: no unit, no tier row for its rank, and no material entry for the row's
// item. RefreshSelection passes the -1 on to StartBoost, while the stored and displayed count is
// raised to 0.
int32_t TimerBoostPanel::HeldItems(CharacterUnitModel* unit)
{
    DurationTierRecord* row = unit != nullptr ? TierRow(UnitSortKeys::Rank(unit)) : nullptr;
    if (row == nullptr)
        return -1;
    ServerDataEntry* entry = MaterialInventory::get_Instance()->FindByKey(row->itemKey);
    return entry != nullptr ? entry->GetValueIfValid() : -1;
}

// Worked out from the end time and the server clock on each call, not counted down, so a moved end
// time shows at the next reading. The result is negative once the end has passed.
double TimerBoostPanel::RemainingSeconds(CharacterUnitModel* unit)
{
    const int32_t duration = UnitDispatchManager::get_Instance()->GetDuration(UnitSortKeys::Rank(unit));
    return (UnitListModel::TimerEnd(unit, duration) - ServerClock::Now()).get_TotalSeconds();
}

// Rebuilds the model's input from the panel's two counts and the time left now, in hours: 5400
// seconds become 1.5. The model's functions work on this copy, and the handlers write the new
// count back.
BoostSelection TimerBoostPanel::CurrentSelection(CharacterUnitModel* unit) const
{
    BoostSelection selection;
    selection.selected = selectedCount;
    selection.owned = ownedCount;
    selection.remainingHours = RemainingSeconds(unit) / 3600.0;
    return selection;
}

void TimerBoostPanel::ShowSelection(const BoostSelection& selection)
{
    BoostText(selectedLabel, cv::DecimalText(selection.selected));
    BoostText(amountLabel, UnitListModel::BoostAmountText(selection.selected));
}

void TimerBoostPanel::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(u"unitKey")) || args == nullptr || args->Length() == 0 || (*args)[0] == nullptr)
        return;
    System::Object* value = (*args)[0];
    // The class is compared before unboxing because the pointer is cast to that exact type. The
    // key may come as a 64-bit or a 32-bit integer; a value of another type leaves the previous
    // key in place.
    if (value->GetClass() == cv::TypeOf<int64_t>())
        Setup(*static_cast<int64_t*>(cv::Unbox(value)));
    else if (value->GetClass() == cv::TypeOf<int32_t>())
        Setup(*static_cast<int32_t*>(cv::Unbox(value)));
}

void TimerBoostPanel::OnShow()
{
    FindParts();
    if (BoostLive(countdownLabel))
        countdownLabel->get_gameObject()->SetActive(true);
    BoostText(amountLabel, UnitListModel::BoostAmountText(1));
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    if (BoostLive(itemIcon))
        itemIcon->set_spriteName(cv::Concat({IconPrefix(), cv::DecimalText(UnitSortKeys::Rank(unit))}));
    const int32_t held = HeldItems(unit);
    // Kept at 0 or more, since this count is shown to the player and goes into later selections.
    ownedCount = held < 0 ? 0 : held;
    BoostText(ownedLabel, cv::DecimalText(ownedCount));
    // A routine left from an earlier show is stopped first, or two would update the label side by
    // side.
    if (countdownRoutine != nullptr)
        StopCoroutine(countdownRoutine);
    countdownRoutine = StartCoroutine(CountdownRoutine(this));
    RefreshSelection();
}

void TimerBoostPanel::OnHide()
{
    // RefreshSelection and OnPlus only ever turn the plus sign grey, so its normal colour is put
    // back here for the next show.
    PlusColour(plusSprite, false);
    selectedCount = 1;
}

void TimerBoostPanel::RefreshSelection()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    const BoostSelection selection = UnitListModel::StartBoost(RemainingSeconds(unit), HeldItems(unit));
    selectedCount = selection.selected;
    ShowSelection(selection);
    if (selection.plusGrey)
        PlusColour(plusSprite, true);
}

bool TimerBoostPanel::UpdateCountdown(CharacterUnitModel* unit)
{
    const double seconds = RemainingSeconds(unit);
    // Each unit is the remainder of the next larger one. 93784 seconds give 1 day, 2 hours, 3
    // minutes and 4 seconds, shown without the seconds; 7384 seconds give 0 days and are shown as
    // 2 hours, 3 minutes and 4 seconds.
    const int64_t ticks = static_cast<int64_t>(seconds * System::TimeSpan::TicksPerSecond);
    const int64_t days = ticks / System::TimeSpan::TicksPerDay;
    const int64_t hours = (ticks % System::TimeSpan::TicksPerDay) / System::TimeSpan::TicksPerHour;
    const int64_t minutes = (ticks % System::TimeSpan::TicksPerHour) / System::TimeSpan::TicksPerMinute;
    const int64_t secs = (ticks % System::TimeSpan::TicksPerMinute) / System::TimeSpan::TicksPerSecond;
    if (days <= 0)
        BoostText(countdownLabel, cv::Format(Localization::Get(CountdownHmsKey()), hours, minutes, secs));
    else
        BoostText(countdownLabel, cv::Format(Localization::Get(CountdownDhmKey()), days, hours, minutes));
    // Tests the seconds as a fraction, not the rounded parts: with half a second left the label
    // already reads zero throughout, but the panel stays open until the next tick.
    if (seconds <= 0)
    {
        ClosePanel();
        return true;
    }
    return false;
}

// Looks the unit up once, when it starts, and then updates once per wait. It ends when
// UpdateCountdown reports that the timer has run out, or at once when the key finds no unit.
cv::Coroutine TimerBoostPanel::CountdownRoutine(TimerBoostPanel* panel)
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(panel->unitKey);
    while (unit != nullptr)
    {
        if (panel->UpdateCountdown(unit))
            co_return;
        co_yield panel->oneSecond;
    }
}

void TimerBoostPanel::OnPlus()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    BoostSelection selection = CurrentSelection(unit);
    const bool changed = UnitListModel::BoostPlus(selection);
    selectedCount = selection.selected;
    // Checked apart from the changed flag, so a press that adds nothing can still turn the plus
    // sign grey.
    if (selection.plusGrey)
        PlusColour(plusSprite, true);
    if (changed)
        ShowSelection(selection);
}

void TimerBoostPanel::OnMinus()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    BoostSelection selection = CurrentSelection(unit);
    // A refused step returns before the colour, the stored count or the labels are touched.
    if (!UnitListModel::BoostMinus(selection))
        return;
    PlusColour(plusSprite, false);
    selectedCount = selection.selected;
    ShowSelection(selection);
}

void TimerBoostPanel::OnUseItems()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    // Spends nothing yet; ConfirmUse does that once the player agrees. For rank 3 and 2 items the
    // box gets the icon name "boost_item_3" and the count "x2".
    const cv::Str amount = UnitListModel::BoostAmountText(selectedCount);
    MessageBoxManager::Show(2, cv::Format(Localization::Get(ConfirmKey()), amount),
                            cv::Bind<&TimerBoostPanel::ConfirmUse>(this), nullptr,
                            cv::Concat({IconPrefix(), cv::DecimalText(UnitSortKeys::Rank(unit))}),
                            cv::Concat({CountPrefix(), cv::DecimalText(selectedCount)}), cv::EmptyString(),
                            cv::EmptyString());
}

void TimerBoostPanel::ConfirmUse()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    // Counted again, because the stock may have changed while the question was open. A missing
    // entry (-1) fails the first test, and a selection of 0 with 0 held passes it but fails the
    // second.
    const int32_t held = HeldItems(unit);
    if (held < selectedCount || selectedCount < 1)
    {
        static cv::Delegate<void()>* openShop = nullptr;
        if (openShop == nullptr)
        {
            // Made once and shared by later shortages, as it captures nothing. The strong handle
            // keeps it alive between calls, when no message box holds it.
            openShop = cv::Delegate<void()>::FromLambda([]() { PopupManager::GetInstance()->ShowPopup100(1); });
            cv::NewStrongHandle(openShop);
        }
        MessageBoxManager::Show(2, Localization::Get(ShortageKey()), openShop, nullptr, cv::EmptyString(),
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
        return;
    }
    TimerBoostPanel* self = this;
    // Handed to the dispatch manager to run when the request is done, so it reads the stock anew
    // instead of subtracting the selection. The selection goes back to 1, not to the amount
    // RefreshSelection would choose.
    auto* done = cv::Delegate<void()>::FromLambda([self, unit]() {
        const int32_t now = HeldItems(unit);
        self->ownedCount = now < 0 ? 0 : now;
        BoostText(self->ownedLabel, cv::DecimalText(self->ownedCount));
        self->selectedCount = 1;
        BoostText(self->selectedLabel, cv::DecimalText(1));
        BoostText(self->amountLabel, UnitListModel::BoostAmountText(1));
        self->UpdateCountdown(unit);
    });
    UnitDispatchManager::get_Instance()->RescheduleDispatch(unitKey, selectedCount, done);
    // Replaces the running routine, so that one countdown remains and its first update does not
    // wait out the old pause.
    if (countdownRoutine != nullptr)
        StopCoroutine(countdownRoutine);
    countdownRoutine = StartCoroutine(CountdownRoutine(this));
}

void TimerBoostPanel::OnFinishConfirm()
{
    MessageBoxManager::Show(2, Localization::Get(FinishKey()), cv::Bind<&TimerBoostPanel::OnFinish>(this), nullptr,
                            cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

void TimerBoostPanel::OnFinish()
{
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(unitKey);
    if (unit == nullptr)
        return;
    UnitDispatchManager* timers = UnitDispatchManager::get_Instance();
    // A unit in the timer state is recalled, and the panel closes only from that request's
    // callback. In any other state just its key is removed from the manager, and this handler does
    // not close the panel.
    if (unit->GetState() == UnitListModel::kTimerState)
        timers->RecallDispatch(unitKey, cv::Delegate<void()>::FromLambda([]() { ClosePanel(); }));
    else
        timers->RemoveAwayKey(unitKey);
}

void TimerBoostPanel::ClosePanel() { PopupManager::GetInstance()->ClosePopup(kPopupId, false); }
}  // namespace Game
