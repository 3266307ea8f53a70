/*
 * Turns taps on the shop's items and its two mode buttons into popups, confirmations and server
 * requests. A tapped id is looked up in the list that belongs to the current mode and ends in a
 * form of popup 59, in a message, or in nothing. The buttons act in modes 5 and 6: a confirmation
 * box comes first, then a send method builds a record, and its reply handler stores the result and
 * redraws. Amounts and counters are read before the box opens and travel in the callback, so the
 * request matches the text the player agreed to. Stored entries pass between server replies and
 * taps as JSON text in ParameterStore.
 */
#include "Game/UI/Screens/Shop/EventScreen.h"

#include <string>

#include <cstring>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/TermRewards.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Guid.h"
#include "Kits/NGUI/UIButton.h"

namespace Game
{
namespace
{
using ConfirmDone = cv::Delegate<void()>;

// The box gets a single handler: the second delegate is null and the other four texts are empty,
// so no code of this screen is attached to declining.
void ShopConfirm(cv::Str text, ConfirmDone* onConfirm)
{
    const cv::Str none = cv::EmptyString();
    MessageBoxManager::Show(2, text, onConfirm, nullptr, none, none, none, none);
}

// The number is passed as a 64-bit value, the same form the seconds and days lines of the
// countdowns use.
cv::Str ShopFormat(const char16_t* key, int32_t value)
{
    return Localization::Format(EventScreen::Literal(key), int64_t{value});
}

int32_t ShopModelInt(const char16_t* key)
{
    return ValueConvert::ToInt(ModelTable::get_Instance()->GetValueOrEmpty(EventScreen::Literal(key)).Get());
}
}  // namespace

// NGUI sets UIButton::current just for the duration of the click callback, so it has to be read
// here and not in a later callback.
void EventScreen::OnItemClick()
{
    NGUI::UIButton* button = NGUI::UIButton::current;
    if (!ScreenParts::IsLive(button))
        return;
    OnItemClicked(IntTag::ValueOn(button, 0));
}

// The id has no meaning without the mode: it names a preset in mode 4, a stored entry in mode 6
// and a term reward in mode 5. Whatever is left goes to the default branch.
void EventScreen::OnItemClicked(int32_t id)
{
    PopupManager* popups = PopupManager::GetInstance();
    switch (mode)
    {
        case 4:
        {
            CharacterPresetRecord* look = nullptr;
            for (CharacterPresetRecord* row : *presets)
                if (row->id == id)
                {
                    look = row;
                    break;
                }
            if (look == nullptr)
                return;
            // A preset has no direct link to its offer; the two rows are joined by the offer's
            // key6 being equal to the look's skinKey. The first match wins, so a second offer with
            // the same key would not be reached.
            EventRecord* offer = nullptr;
            for (EventRecord* row : *offers)
                if (cv::Str::Equals(row->key6, look->skinKey))
                {
                    offer = row;
                    break;
                }
            if (offer == nullptr)
                return;
            // An owned look, or an offer the player's profile holds an active purchase of (its
            // event entry, read as the pack grid reads it).
            if (CharacterPresetStore::get_Instance()->IsOwnedByKey(look->skinKey) ||
                UserProfile::get_Instance()->IsEventOpen(offer->id))
            {
                MessageBoxManager::ShowMessageKey(EventScreen::Literal(kUnavailableKey));
                return;
            }
            popups->ShowPopup59Variant3(cv::BoxValue<int32_t>(id), look);
            return;
        }
        case 6:
        {
            EventEntryRecord* entry = nullptr;
            for (EventEntryRecord* row : *entries)
                if (row->id == id)
                {
                    entry = row;
                    break;
                }
            // The stored text is parsed again on each tap, so the state checked below is the one
            // from the latest reply that was saved.
            cv::List<EventStoredEntry*>* stored = ReadStoredEntries();
            // An id without a master row, or no readable stored list, ends the tap silently; the
            // message below is for lists that exist.
            if (entry == nullptr || stored == nullptr || stored->get_Count() == 0)
                return;
            for (EventStoredEntry* each : *stored)
                if (each->id == id)
                {
                    // A state of 0 or less opens the popup, while 1 or more counts as unavailable.
                    // The first stored entry with this id decides, and later duplicates are
                    // ignored.
                    if (each->state < 1)
                        popups->ShowPopup59Variant4(entry);
                    else
                        MessageBoxManager::ShowMessageKey(EventScreen::Literal(kUnavailableKey));
                    return;
                }
            // The entry is in the master table but not in the stored list, which is answered like
            // an entry already used.
            MessageBoxManager::ShowMessageKey(EventScreen::Literal(kUnavailableKey));
            return;
        }
        case 5:
        {
            TermReward* reward = TermRewards::get_Instance()->GetTermReward(id);
            // The null test must stay first, since the second half reads the reward. Popup 59
            // opens only if Apply returns true.
            if (reward != nullptr && RewardKinds::Apply(reward->kind, reward->key.Get(), 1, true))
                popups->ShowPopup59Variant2(cv::BoxValue<int32_t>(id), reward);
            return;
        }
        // SetMode clears both lists and then fills at most one, so the two tests below do not both
        // pass in normal use: modes 1 and 2 fill the steps, modes 0 and 3 the offers.
        default:
            // Popup 59's entry set-up takes the id and whether the entry is paid with real money
            // (a flag: a number there leaves the popup without its entry).
            if (steps->get_Count() > 0)
                popups->ShowPopup59(cv::BoxValue<int32_t>(id), cv::BoxValue(false));
            if (offers->get_Count() > 0)
                popups->ShowPopup59(cv::BoxValue<int32_t>(id), cv::BoxValue(true));
            return;
    }
}

void EventScreen::OnPrimaryButton()
{
    if (mode == 5)
    {
        // The count is read once and captured, so the figure in the box and the one checked
        // against the currency stay equal even if the model table changes while the box is open.
        const int32_t count = ShopModelInt(kTermCountKey);
        // The box can outlive the screen, and the captured pointer does not tell whether the
        // screen was destroyed; hence the IsLive test inside the callback.
        EventScreen* self = this;
        ShopConfirm(ShopFormat(kTermPurchaseFormatKey, count), ConfirmDone::FromLambda([self, count]() {
                        if (ScreenParts::IsLive(self))
                            self->SendTermPurchase(count);
                    }));
    }
    else if (mode == 6)
        ConfirmEntryAction(false);
}

void EventScreen::OnSecondaryButton()
{
    if (mode == 6)
        ConfirmEntryAction(true);
    else if (mode == 5)
        ConfirmTermRenewal();
}

void EventScreen::ConfirmTermRenewal()
{
    // Unlike the purchase path, no amount is captured and SendTermRequest makes no currency check.
    ShopConfirm(Localization::Get(EventScreen::Literal(kRenewalKey)), cv::Bind<&EventScreen::SendTermRequest>(this));
}

// Both mode 6 buttons come here; the flag tells the secondary one. With flag false and a counter
// of 2, the box shows the counter text and the request goes out as kEntryKindD with no currency
// check. With a counter of 0 and a count of 300, the box shows 300, -300 is checked, and
// kEntryKindC is sent.
void EventScreen::ConfirmEntryAction(bool flag)
{
    const int32_t count = ShopModelInt(kEntryCountKey);
    // Captured with the count: reading it again after the confirmation could send a different kind
    // of request from the one the text described.
    const int32_t counter = GetServerCounter();
    cv::Str text;
    if (flag)
        text = Localization::Get(EventScreen::Literal(kRenewalKey));
    else if (counter != 0)
        text = ShopFormat(kCounterFormatKey, counter);
    else
        text = ShopFormat(kTermPurchaseFormatKey, count);
    EventScreen* self = this;
    ShopConfirm(text, ConfirmDone::FromLambda([self, flag, counter, count]() {
                    if (ScreenParts::IsLive(self))
                        self->SendEntryAction(flag, counter, count);
                }));
}

void EventScreen::SendTermPurchase(int32_t count)
{
    // The second currency must cover the count; the check shows its own shortage message.
    if (!UserProfile::get_Instance()->CanChangeCurrencyB(-count))
        return;
    // The record names the action and the kind but carries no amount; the count serves just the
    // check above.
    auto* record = cv::New<UserValueRecord>(kTermAction);
    record->text1 = EventScreen::Literal(kTermKindB);
    RequestParams::Build(record, cv::Bind<&EventScreen::OnTermPurchaseDone>(this));
}

void EventScreen::OnTermPurchaseDone(UserValueRecord* reply)
{
    // A null reply leaves the term data and the list as they were.
    if (reply == nullptr)
        return;
    // The reply carries its values as text; text3 is converted to a 64-bit number before
    // TermRewards takes it.
    TermRewards::get_Instance()->ApplyTermReply(reply->text2, ValueConvert::ToLong(reply->text3.Get()));
    BuildStepList();
}

void EventScreen::SendTermRequest()
{
    auto* record = cv::New<UserValueRecord>(kTermAction);
    record->text1 = EventScreen::Literal(kTermKindA);
    RequestParams::Build(record, cv::Bind<&EventScreen::OnTermRequestDone>(this));
}

void EventScreen::OnTermRequestDone(UserValueRecord* reply)
{
    if (reply == nullptr)
        return;
    TermRewards::get_Instance()->ApplyTermReply(reply->text2, ValueConvert::ToLong(reply->text3.Get()));
    // The term group replaces the done marker, which ShowTermHeader puts up when the term is over.
    ShowNamed(kTermGroupName, true);
    ShowNamed(kDoneMarkerName, false);
    if (NGUI::UILabel* countLabel = TermCountLabel())
        countLabel->set_text(cv::Format(EventScreen::Literal(kCountFormat), ShopModelInt(kTermCountKey)));
    NGUI::UILabel* countdown = TermCountdownLabel();
    if (ScreenParts::IsLive(countdown))
        countdown->get_gameObject()->SetActive(true);
    // A running countdown reads the remaining term anew on each pass and so picks up the new end
    // by itself. A new one is started only when none is held, which avoids two routines writing to
    // one label.
    if (countdownRoutine == nullptr)
        countdownRoutine = TermCountdown(countdown);
    BuildStepList();
}

// With flag set, counter and count have no effect: the check is skipped and kTermKindB is sent.
// Otherwise a nonzero counter selects kEntryKindD and zero selects kEntryKindC.
void EventScreen::SendEntryAction(bool flag, int32_t counter, int32_t count)
{
    // A paid entry (no counter left) needs the second currency to cover the count.
    if (!flag && counter == 0 && !UserProfile::get_Instance()->CheckCurrencyB(-count))
        return;
    auto* record = cv::New<UserValueRecord>(kEntryAction);
    record->text1 = EventScreen::Literal(flag ? kTermKindB : (counter != 0 ? kEntryKindD : kEntryKindC));
    // Each request gets a newly drawn number, written as decimal text.
    record->text2 = cv::Format(CV_LIT(u"{0}"), FreshRandom64());
    RequestParams::Build(record, cv::Bind<&EventScreen::OnEntryActionDone>(this));
}

void EventScreen::OnEntryActionDone(UserValueRecord* reply)
{
    if (reply == nullptr)
        return;
    // Both values must be stored before the redraw, because ShowEntryHeader reads the done number
    // back from ParameterStore.
    ParameterStore::Set(EventScreen::Literal(kEntryDoneKey), cv::BoxValue<int32_t>(ValueConvert::ToInt(reply->text2.Get())));
    ParameterStore::Set(EventScreen::Literal(kEntryListKey), reply->text3.Get());
    ShowEntryHeader();
    BuildEntryList();
}

int64_t EventScreen::FreshRandom64()
{
    // The first eight bytes of a new random id, read as a signed little-endian number.
    cv::Array<uint8_t>* bytes = System::Guid::NewGuid().ToByteArray();
    uint64_t value = 0;
    // Starting at byte 7 leaves byte 0 in the lowest position: first bytes 0x01 and 0x02 end up as
    // the low digits 0x0201.
    for (int32_t i = 7; i >= 0; --i)
        value = (value << 8) | bytes->Elements()[i];
    int64_t result = 0;
    // Copies the bit pattern as it is, so a value with the top bit set becomes negative without
    // relying on a numeric conversion.
    std::memcpy(&result, &value, sizeof result);
    return result;
}

void EventScreen::GrantRolledUnit100()
{
    GameLog::Info(CV_LIT(u"The rolled unit of kind 100 is granted by the server's unit roll, which this build lacks"));
}

void EventScreen::GrantRolledUnit101()
{
    GameLog::Info(CV_LIT(u"The rolled unit of kind 101 is granted by the server's unit roll, which this build lacks"));
}

// Gives null when the text is empty, too long or unreadable, and otherwise a new list, which may
// be empty. Callers have to handle both null and a count of zero.
cv::List<EventStoredEntry*>* EventScreen::ReadStoredEntries()
{
    const cv::Str text = ParameterStore::Get(EventScreen::Literal(kEntryListKey), cv::Str(cv::EmptyString()).Get());
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    // The length is tested before parsing, so an oversized text costs no more than a log line.
    if (text.Length() > kMaxStoredText)
    {
        GameLog::Error(cv::Format(CV_LIT(u"A stored entry list of {0} characters is not read"), text.Length()));
        return nullptr;
    }
    try
    {
        auto* list = JsonUtil::Deserialize<cv::List<EventStoredEntry*>>(text);
        if (list == nullptr)
            return nullptr;
        // Null elements, which JSON allows in an array, are dropped here so that callers can read
        // each entry without testing it.
        auto* kept = cv::New<cv::List<EventStoredEntry*>>();
        for (EventStoredEntry* each : *list)
            if (each != nullptr)
                kept->Add(each);
        return kept;
    }
    catch (System::Exception* error)
    {
        // A parse failure is logged and then treated like a missing list, so damaged stored text
        // does not break the tap handler.
        GameLog::Error(cv::Format(CV_LIT(u"The stored entry list does not read: {0}"), error->get_Message()));
        return nullptr;
    }
}

void EventScreen::OpenListPopup() { PopupManager::GetInstance()->ShowPopup25(1); }
}  // namespace Game
