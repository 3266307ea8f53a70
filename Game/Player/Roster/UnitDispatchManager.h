#pragma once
// The player's units sent away for a while. A unit on dispatch has state -2 and its data record
// holds the time its dispatch started; it comes back when its band's duration has passed. The
// manager keeps the keys of the units away (in the order they left, stored as a JSON list in the
// encrypted preference store), the duration of each band (DurationTierTable rows 1-5, scaled by
// the "dispatch_duration_factor" parameter unless the request manager runs in mode 1), and the
// server exchanges that start, recall, finish, complete, reschedule and buy slots.
//
//     Game::UnitDispatchManager* dispatch = Game::UnitDispatchManager::get_Instance();
//     dispatch->Refresh();                                         // keys from the units, durations
//     if (Game::UnitDispatchManager::HasFreeSlot()) dispatch->StartDispatch(unit, onStarted, onFailed);
//     if (dispatch->AnyDispatchFinished()) dispatch->FinishDispatch(key, onDone);
//
// Every change waits for the server's success: a failed start, recall or finish leaves the unit's
// state and the list of keys as they were (the failure of a finish is shown and its error kept in
// the parameter store under "dispatch_error"). The start, recall and finish return false and send
// nothing while the server session is not ready or the key is not away. Times read the
// server-corrected clock. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class ServerRequest;
class CharacterUnitModel;

class UnitDispatchManager final : public LazySingleton<UnitDispatchManager>
{
public:
    static constexpr int32_t kBandCount = 5;
    static constexpr int32_t kAwayState = -2;
    static constexpr int32_t kRecalledState = -1;
    static constexpr int32_t kStartAction = 9, kRecallAction = 10, kFinishAction = 11;
    static constexpr int32_t kCompleteNowCode = 37, kRescheduleCode = 38, kBuySlotCode = 8;

    cv::List<int64_t>* awayKeys = nullptr;
    cv::Array<int32_t>* durations = nullptr;

    UnitDispatchManager();

    // The fixed texts: the store key, the duration parameter, the answer's parameters of a start,
    // the failure message key, the parameter that keeps a failure, the slot purchase's title and
    // currency texts.
    static cv::Str StoreKey() { return CV_LIT(u"unit_dispatch_keys"); }
    static cv::Str DurationFactorName() { return CV_LIT(u"dispatch_duration_factor"); }
    static cv::Str KeyParam() { return CV_LIT(u"firstText"); }
    static cv::Str TimeParam() { return CV_LIT(u"secondText"); }
    static cv::Str ErrorMessageKey() { return CV_LIT(u"msg_dispatch_error"); }
    static cv::Str ErrorParam() { return CV_LIT(u"dispatch_error"); }
    static cv::Str BuySlotTitleKey() { return CV_LIT(u"title_dispatch_slot_buy"); }
    static cv::Str CurrencyText1() { return CV_LIT(u"coin"); }
    static cv::Str CurrencyText2() { return CV_LIT(u"gem"); }

    // The profile's dispatch slot value + 1; GetSlotCountPlusOne one more.
    static int32_t GetSlotCount();
    static int32_t GetSlotCountPlusOne() { return GetSlotCount() + 1; }
    // GetSlotCount minus the roster's units (party first) in state -2.
    static int32_t GetFreeSlots();
    static bool HasFreeSlot() { return GetFreeSlots() > 0; }

    // The stored keys (a damaged store is logged and read as none).
    void Load();
    // The keys of the roster's units in state -2 replace the list unless it holds as many; the
    // band durations are recomputed.
    void Refresh();
    // Nothing: the next Refresh rebuilds the list.
    void Clear() {}
    void Save();

    int32_t GetAwayCount() const { return awayKeys->get_Count(); }
    bool IsUnitAway(CharacterUnitModel* unit) const;
    bool IsKeyAway(int64_t key) const { return awayKeys->Contains(key); }
    bool IsSlotUsed(int32_t index) const;
    int64_t GetAwayKeyAt(int32_t index) const;
    int64_t GetAwayKeyOrZero(int32_t index) const;
    void RemoveAwayKey(int64_t key);
    // Seconds of band 1-5; -1 for any other band; 0 before the first Refresh.
    int32_t GetDuration(int32_t band) const;
    // Whether a listed unit's dispatch has ended (keys naming no unit are skipped).
    bool AnyDispatchFinished() const;
    // The end of a unit's dispatch: its start time + its band's duration.
    System::DateTime GetDispatchEnd(CharacterUnitModel* unit) const;

    bool StartDispatch(CharacterUnitModel* unit, cv::Delegate<void()>* onStarted, cv::Delegate<void()>* onFailed);
    bool RecallDispatch(int64_t key, cv::Delegate<void()>* onDone);
    bool FinishDispatch(int64_t key, cv::Delegate<void()>* onDone);
    bool CompleteDispatchNow(int64_t key, cv::Delegate<void()>* onDone);
    void RescheduleDispatch(int64_t key, int32_t value, cv::Delegate<void()>* onDone);
    // A confirmation box; its OK checks the price and sends the purchase.
    void ConfirmBuySlot(int32_t price, int32_t currencyKind, cv::Delegate<void()>* onDone);

    CV_CLASS(UnitDispatchManager, LazySingleton<UnitDispatchManager>, CV_NONSERIALIZED(awayKeys, durations));

private:
    // The finish's success: state 0, full stats A and B, the key removed.
    void CompleteReturn(int64_t key);
};
}  // namespace Game
