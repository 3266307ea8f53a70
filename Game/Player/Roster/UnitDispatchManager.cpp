/*
 * Runs dispatches, which send units away for a time set by their band. The list of away keys is
 * kept in the preference store, while the unit model holds the state and the start time. Load
 * reads the list; Refresh compares it with the unit states and fills the durations, so it must run
 * before end times are asked for. The operations send a request and change local data in the
 * listener for the answer, not on sending. Answers that carry values are parsed before anything is
 * applied, so a damaged one is logged and dropped.
 */
#include "Game/Player/Roster/UnitDispatchManager.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/MissionBoard.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
using System::DateTime;
using System::TimeSpan;
using Done = cv::Delegate<void()>;

namespace
{
// Callbacks are optional, so a null one is skipped here and the listeners need no test of their
// own.
void Invoke(Done* callback)
{
    if (callback != nullptr)
        callback->Invoke();
}

// The second text of the answer's action record (the record the server sends back as JSON).
cv::Str ActionRecordText2(ServerRequest* request)
{
    // A missing request, a result of another type or an absent record gives an empty text. Damaged
    // JSON can throw, so both callers keep this call inside their try blocks.
    auto* bag = request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr;
    if (bag == nullptr)
        return cv::Str();
    UserValueRecord* record = JsonUtil::Deserialize<UserValueRecord>(bag->GetText(RewardManager::ActionDataKey()));
    return record != nullptr ? record->text2 : cv::Str();
}
}  // namespace

UnitDispatchManager::UnitDispatchManager()
    : awayKeys(cv::New<cv::List<int64_t>>()), durations(cv::Array<int32_t>::New(kBandCount))
{
}

// One slot exists without any purchase and dispatchSlots counts those beyond it: 0 gives 1 slot, 2
// gives 3.
int32_t UnitDispatchManager::GetSlotCount() { return UserProfile::get_Instance()->levelInfo->dispatchSlots + 1; }

// Counts by unit state, not by the key list, so a leftover key takes up no slot. The result is not
// clamped: 2 slots with 3 units away give -1.
int32_t UnitDispatchManager::GetFreeSlots()
{
    int32_t away = 0;
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetUnitsPartyFirst())
        if (unit != nullptr && unit->GetState() == kAwayState)
            ++away;
    return GetSlotCount() - away;
}

void UnitDispatchManager::Load()
{
    const cv::Str text = SecurePrefs::GetString(StoreKey(), cv::EmptyString());
    // Cleared before the text is tested, so an empty store does not leave the keys of an earlier
    // load behind.
    awayKeys->Clear();
    if (cv::Str::IsNullOrEmpty(text))
        return;
    try
    {
        if (auto* keys = JsonUtil::Deserialize<cv::List<int64_t>>(text))
            for (int64_t key : *keys)
                awayKeys->Add(key);
    }
    catch (System::Exception* e)
    {
        // Removes keys that may have been copied before the failure. The stored text itself stays
        // until the next Save.
        awayKeys->Clear();
        GameLog::Error(cv::Format(CV_LIT(u"The stored dispatch list is damaged and was dropped: {0}"), e->get_Message()));
    }
}

void UnitDispatchManager::Refresh()
{
    auto* keys = cv::New<cv::List<int64_t>>();
    for (CharacterUnitModel* unit : *UnitRosterManager::get_Instance()->GetUnitsPartyFirst())
        if (unit != nullptr && unit->GetState() == kAwayState)
            keys->Add(unit->GetUnitKey());
    if (awayKeys->get_Count() != keys->get_Count())
        awayKeys = keys;

    DurationTierTable* table = MasterDataRegistry::get_Instance()->get_DurationTierTable();
    // In mode 1 the table's seconds are used as they stand and the server's factor is not read.
    const bool unscaled = ServerRequestManager::GetInstance()->get_Mode() == 1;
    const float factor = unscaled ? 1.0f : ModelTable::get_Instance()->GetFloat(DurationFactorName(), 1.0f);
    for (int32_t band = 1; band <= kBandCount; ++band)
    {
        DurationTierRecord* row = table->GetByNumber(band);
        // A band without a row lasts 0 seconds.
        const int32_t seconds = row != nullptr ? row->durationSeconds : 0;
        int32_t d = seconds;
        if (!unscaled)
        {
            // A factor the server set out of range gives the nearest usable duration (0 for a
            // negative or undefined product), with a log line, never an undefined conversion.
            const double scaled = static_cast<double>(seconds) * static_cast<double>(factor);
            // The product is formed in double, so the range can be tested before the conversion.
            // 3600 s with a factor of 0.5 gives 1800; 90 s with 0.25 gives 22, as the fraction is
            // cut off.
            bool usable = true;
            // Written as a negated test so that NaN, for which the comparison is false, lands here
            // together with negative products such as 3600 times -1.
            if (!(scaled >= 0.0))
            {
                d = 0;
                usable = scaled == 0.0;
            }
            else if (scaled >= 2147483648.0)
            {
                // 2147483648 is the first whole number above the int32_t range; 3600 s with a
                // factor of 1000000 makes 3600000000 and ends here.
                d = INT32_MAX;
                usable = false;
            }
            else
                d = static_cast<int32_t>(scaled);
            if (!usable)
                GameLog::Error(cv::Format(CV_LIT(u"The dispatch duration factor {0} gives no usable duration; band {1} lasts {2} s"),
                                          static_cast<double>(factor), band, d));
        }
        // Bands count from 1 and the array from 0, so band 1 is element 0; GetDuration makes the
        // same shift.
        durations->Elements()[band - 1] = d;
    }
}

void UnitDispatchManager::Save() { SecurePrefs::SetString(StoreKey(), JsonUtil::Serialize(awayKeys)); }

bool UnitDispatchManager::IsUnitAway(CharacterUnitModel* unit) const
{
    return unit != nullptr && IsKeyAway(unit->GetUnitKey());
}

// A listed key of 0 counts as unused, just like an index outside the list.
bool UnitDispatchManager::IsSlotUsed(int32_t index) const
{
    return index >= 0 && index < awayKeys->get_Count() && (*awayKeys)[index] != 0;
}

// Just the upper end is tested, so the index must be 0 or more. With two keys listed, index 2
// gives -1.
int64_t UnitDispatchManager::GetAwayKeyAt(int32_t index) const
{
    return index >= awayKeys->get_Count() ? -1 : (*awayKeys)[index];
}

// Differs from GetAwayKeyAt in giving 0 past the end, the value IsSlotUsed also treats as unused.
// The index must not be negative here either.
int64_t UnitDispatchManager::GetAwayKeyOrZero(int32_t index) const
{
    return index >= awayKeys->get_Count() ? 0 : (*awayKeys)[index];
}

// Saves at once, so a unit that has come back is not read as away by the next Load.
void UnitDispatchManager::RemoveAwayKey(int64_t key)
{
    awayKeys->Remove(key);
    Save();
}

// The -1 for a band out of range is distinct from 0, which Refresh gives to a band without a row.
int32_t UnitDispatchManager::GetDuration(int32_t band) const
{
    if (band <= 0 || band > durations->Length())
        return -1;
    return durations->Elements()[band - 1];
}

// A start of 10:00:00 with a band of 3600 s ends at 11:00:00. The unit and its data must exist;
// AnyDispatchFinished tests both before it calls this.
DateTime UnitDispatchManager::GetDispatchEnd(CharacterUnitModel* unit) const
{
    VEXRA_ASSERT(unit != nullptr && unit->get_Data() != nullptr);
    return unit->get_Data()->dispatchStart.AddSeconds(static_cast<double>(GetDuration(unit->GetBand())));
}

bool UnitDispatchManager::AnyDispatchFinished() const
{
    const DateTime now = ServerClock::Now();
    UnitRosterManager* roster = UnitRosterManager::get_Instance();
    for (int64_t key : *awayKeys)
    {
        CharacterUnitModel* unit = roster->TryGet(key);
        if (unit == nullptr || unit->get_Data() == nullptr)
            continue;
        // The difference is the time left, and the test is strict: at the exact end it is 0 and
        // the dispatch still counts as running, one second later it is -1 and counts as finished.
        if ((GetDispatchEnd(unit) - now).get_TotalSeconds() < 0)
            return true;
    }
    return false;
}

namespace
{
// A unit action (request 1304) about one unit key; false (nothing sent) while the server session
// is not ready.
bool SendDispatchAction(int32_t action, int64_t key, RequestListener* done, RequestListener* failed)
{
    // Neither listener is called in this case, so the return value is the one sign a caller gets.
    if (!UnitRosterManager::IsServerReady())
        return false;
    return UnitRosterManager::SendRequest(UnitRosterManager::kUnitActionRequest, action, cv::DecimalText(key),
                                          cv::EmptyString(), cv::EmptyString(), true, done, failed);
}
}  // namespace

bool UnitDispatchManager::StartDispatch(CharacterUnitModel* unit, Done* onStarted, Done* onFailed)
{
    if (unit == nullptr)
        return false;
    // The listener runs when the answer arrives and uses this plain pointer, so the manager must
    // still exist then.
    UnitDispatchManager* self = this;
    auto* done = RequestListener::FromLambda([self, onStarted](ServerRequest* request) {
        auto* answer = request != nullptr ? cv::As<ParamBag>(request->get_Result()) : nullptr;
        int64_t key = 0, seconds = 0;
        DateTime start;
        // Key and time are both converted before the list or the unit is touched; a failure in
        // either returns without calling onStarted.
        try
        {
            if (answer == nullptr)
                cv::ThrowNullReference();
            key = CommonUtil::ToLong(answer->Get(KeyParam()));
            seconds = CommonUtil::ToLong(answer->Get(TimeParam()));
            start = MissionBoard::TimeOfUnixSeconds(seconds);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The dispatch start answer is damaged and was not applied: {0}"), e->get_Message()));
            return;
        }
        CharacterUnitModel* started = UnitRosterManager::get_Instance()->TryGet(key);
        // Keeps a key listed once even if the same start is answered twice.
        if (!self->awayKeys->Contains(key))
            self->awayKeys->Add(key);
        // The key is saved even when the roster does not hold the unit; the state and start time
        // are then skipped.
        self->Save();
        if (started != nullptr)
        {
            started->SetState(kAwayState);
            // The start comes from the answer, so the end time does not depend on when the answer
            // reached the device.
            started->get_Data()->dispatchStart = start;
        }
        Invoke(onStarted);
    });
    auto* failed = RequestListener::FromLambda([onFailed](ServerRequest*) { Invoke(onFailed); });
    return SendDispatchAction(kStartAction, unit->GetUnitKey(), done, failed);
}

bool UnitDispatchManager::RecallDispatch(int64_t key, Done* onDone)
{
    if (!IsKeyAway(key))
        return false;
    UnitDispatchManager* self = this;
    auto* done = RequestListener::FromLambda([self, key, onDone](ServerRequest*) {
        // The unit is looked up again on the answer, as it may have left the roster since the
        // request; its key is dropped either way.
        if (CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(key))
            unit->SetState(kRecalledState);
        self->RemoveAwayKey(key);
        Invoke(onDone);
    });
    return SendDispatchAction(kRecallAction, key, done, nullptr);
}

// Shared by FinishDispatch and CompleteDispatchNow, so both bring a unit home alike: state 0 and
// both current stats set to their computed values. RecallDispatch does not come this way; it sets
// kRecalledState and leaves the stats alone. The key is removed even when the unit is gone, or the
// list would keep an entry for nobody.
void UnitDispatchManager::CompleteReturn(int64_t key)
{
    if (CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(key))
    {
        unit->SetState(0);
        unit->SetCurrentStatA(unit->ComputeStatA());
        unit->SetCurrentStatB(unit->ComputeStatB());
    }
    RemoveAwayKey(key);
}

bool UnitDispatchManager::FinishDispatch(int64_t key, Done* onDone)
{
    if (!IsKeyAway(key))
        return false;
    UnitDispatchManager* self = this;
    auto* done = RequestListener::FromLambda([self, key, onDone](ServerRequest*) {
        self->CompleteReturn(key);
        Invoke(onDone);
    });
    auto* failed = RequestListener::FromLambda([](ServerRequest* request) {
        // The unit stays away and its key stays listed once; the player sees the failure.
        ShowMessageBoxKey(ErrorMessageKey());
        // Result code 12 with the message busy becomes the text 12 busy; a null request gives an
        // empty text.
        const cv::Str error = request != nullptr
                                  ? cv::Format(CV_LIT(u"{0} {1}"), request->resultCode, request->errorMessage)
                                  : cv::Str(cv::EmptyString());
        ParameterStore::Set(ErrorParam(), error.Get());
    });
    return SendDispatchAction(kFinishAction, key, done, failed);
}

// Goes through RewardManager's user action and not request 1304, with the key as the record's one
// value.
bool UnitDispatchManager::CompleteDispatchNow(int64_t key, Done* onDone)
{
    UnitDispatchManager* self = this;
    auto* done = RequestListener::FromLambda([self, key, onDone](ServerRequest*) {
        self->CompleteReturn(key);
        Invoke(onDone);
    });
    return RewardManager::get_Instance()->SendUserAction(UserValueRecord::Make(kCompleteNowCode, {cv::DecimalText(key)}),
                                                         done, nullptr, 0);
}

// A key that is not listed sends nothing, and onDone is then not called.
void UnitDispatchManager::RescheduleDispatch(int64_t key, int32_t value, Done* onDone)
{
    for (int64_t listed : *awayKeys)
    {
        if (listed != key)
            continue;
        // This listener changes the unit and leaves the key list alone, which matters because the
        // list is being walked when the request is sent.
        auto* done = RequestListener::FromLambda([key, onDone](ServerRequest* request) {
            try
            {
                // The server answers with the new start in Unix seconds. The band's duration is
                // unchanged, so a start moved back by 600 s brings the end 600 s nearer.
                const DateTime start = MissionBoard::TimeOfUnixSeconds(CommonUtil::ToLong(ActionRecordText2(request).Get()));
                if (CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(key))
                    unit->get_Data()->dispatchStart = start;
            }
            catch (System::Exception* e)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The dispatch reschedule answer is damaged and was not applied: {0}"),
                                          e->get_Message()));
                return;
            }
            Invoke(onDone);
        });
        // On failure the old start time stays and onDone does not run.
        auto* ignore = RequestListener::FromLambda([](ServerRequest*) {});
        RewardManager::get_Instance()->SendUserAction(
            UserValueRecord::Make(kRescheduleCode, {cv::DecimalText(key), cv::DecimalText(value)}), done, ignore, 1);
    }
}

// Nothing is checked or sent until the player confirms. A currency kind other than 1 or 2 shows
// the price without a currency text.
void UnitDispatchManager::ConfirmBuySlot(int32_t price, int32_t currencyKind, Done* onDone)
{
    cv::Str currency = cv::EmptyString();
    if (currencyKind == 1)
        currency = CurrencyText1();
    else if (currencyKind == 2)
        currency = CurrencyText2();
    auto* confirm = Done::FromLambda([price, currencyKind, onDone]() {
        // The price is passed negated because it is taken away: a price of 100 is checked as -100.
        // The check runs on confirmation, as the balance may change while the dialog is open.
        if (!RewardManager::get_Instance()->CanApply(currencyKind, cv::EmptyString(), -price, 1))
            return;
        auto* done = RequestListener::FromLambda([onDone](ServerRequest* request) {
            try
            {
                // The answer holds the new count itself, so it replaces the old value and is not
                // added to it: 2 makes GetSlotCount return 3.
                UserProfile::get_Instance()->levelInfo->dispatchSlots = CommonUtil::ToInt(ActionRecordText2(request).Get());
            }
            catch (System::Exception* e)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The dispatch slot answer is damaged and was not applied: {0}"),
                                          e->get_Message()));
                return;
            }
            Invoke(onDone);
        });
        RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kBuySlotCode), done, nullptr, 1);
    });
    ShowMessageDialog(2, Localization::Get(BuySlotTitleKey()), confirm, nullptr, currency, cv::DecimalText(price),
                      cv::Str(), cv::Str());
}
}  // namespace Game
