// The play controller's small handlers: the lost play's slots and report answers, the retire
// popup's report, the field event and treasure answers and the offers' buttons, the per-unit
// actions of the unit list's walks and the auto-play stops that show a message box.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

// The per-unit actions: the walk pose on (the walking flag set) or off; a player unit's new
// place after a unit left (its order and its character record's, not saved); a partner cleared.

// A treasure's answers: the plain ones (B: after a declined offer) set the current play
// record's value to the record's value C, save the records, unlock and continue; the bonus
// answer stores value C as the treasure offer count and value D as the record's value, unlocks
// and, with a route pending, walks the units on (busy cleared). Failures unlock and continue
// (the bonus one walks on with a route pending), counted in treasureFailures. An answer whose
// action record cannot be read is logged and only unlocks and continues.

// The lost play: a fallen unit's roster slot released (state 0 becomes -1; others, and a unit
// without a character, stay); the loss report's answer and failure (B: play mode 4's) end it.

// --- callbacks and hooks (PlayControllerCallbacks.cpp, PlayEffectsHooks.cpp) -------------

namespace Game
{
namespace
{
PlayController::CallbackLink callbackLink;

// A class-level handler, made on first use and kept for the process (a strong handle roots it).
template <class D>
D* Kept(uint32_t& handle, D* (*make)())
{
    if (handle == 0)
        handle = cv::NewStrongHandle(cv::ObjectOf(make()));
    return static_cast<D*>(cv::HandleTarget(handle));
}

// The action record of a 1400 answer (its JSON parameter); null, logged, when there is none or it
// cannot be read.
UserValueRecord* ActionRecordOf(ServerRequest* answer, const char16_t* handler)
{
    UserValueRecord* record = RewardManager::ReadActionRecord(answer);
    if (record == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: the answer to {0} holds no readable action record"),
                                  PlayText(handler)));
    return record;
}

// The record's text as an integer under the key (an unreadable text is logged and not stored).
void StoreCount(const char16_t* key, cv::Str text)
{
    int32_t value = 0;
    if (UserValueRecord::TryParseInt(text, value))
        ParameterStore::Set(PlayText(key), cv::BoxValue<int32_t>(value));
    else
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: the offer count \"{0}\" is no number"), text));
}

// The current play record takes the record's text as its value, and the records are saved.
void StoreCurrentValue(cv::Str text)
{
    int32_t value = 0;
    DataRecordSet* records = DataRecordSet::get_Instance();
    if (UserValueRecord::TryParseInt(text, value))
        records->SetCurrentValue(value);
    else
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: the play record value \"{0}\" is no number"), text));
    records->SaveRecords();
}

uint32_t declineRetireHandle = 0, releaseSlotHandle = 0, renumberHandle = 0, clearUnitHandle = 0,
         clearEnemyHandle = 0, chargePopupHandle = 0;
}  // namespace

void PlayTurns::SetCallbackLink(const CallbackLink& link) { callbackLink = link; }

cv::Delegate<void()>* PlayController::DeclineRetireHandler()
{
    return Kept<cv::Delegate<void()>>(declineRetireHandle,
                                      [] { return cv::BindStatic<&PlayController::DeclineRetire>(); });
}

BattleUnitList::UnitAction* PlayTurns::ReleaseFallenUnitSlotHandler()
{
    return Kept<BattleUnitList::UnitAction>(releaseSlotHandle,
                                            [] { return cv::BindStatic<&PlayController::ReleaseFallenUnitSlot>(); });
}

BattleUnitList::IndexedAction* PlayTurns::RenumberPlayerUnitHandler()
{
    return Kept<BattleUnitList::IndexedAction>(renumberHandle,
                                               [] { return cv::BindStatic<&PlayController::RenumberPlayerUnit>(); });
}

// --- the lost play and the retire ---------------------------------------------------------------

void PlayController::ReleaseFallenUnitSlot(BattleUnit* unit)
{
    if (unit == nullptr || unit->GetRosterState() != 0)
        return;
    if (CharacterUnitModel* character = unit->GetControllerKind1(); character != nullptr && character->data != nullptr)
        character->data->state = -1;
}

// The answer's report values are not used: delivered or not, the play ends.
void PlayController::OnLossReportSent(ServerRequest*)
{
    if (IsLive(this))
        turns.EndPlay(true);
}
void PlayController::OnLossReportFailed(ServerRequest*)
{
    if (IsLive(this))
        turns.EndPlay(true);
}
void PlayController::OnLossReportSentB(ServerRequest*)
{
    if (IsLive(this))
        turns.EndPlay(true);
}
void PlayController::OnLossReportFailedB(ServerRequest*)
{
    if (IsLive(this))
        turns.EndPlay(true);
}

void PlayTurns::ReportRetire() { GameSceneManager::ReportRetire(); }

// --- the field event and the treasure -------------------------------------------------------------

// A video that does not complete counts as a declined offer: the plain request still goes out,
// so the event is not left open with the input locked.
void PlayController::WatchVideoForEvent()
{
    AdsHelper::ShowRewarded(cv::Bind<&PlayController::RequestEventWithBonusNow>(this),
                            cv::Bind<&PlayController::DeclineEventOffer>(this));
}
void PlayController::RequestEventWithBonusNow() { RequestFieldEventWithBonus(); }
void PlayController::DeclineEventOffer() { fieldEvents.SendPlainFieldEvent(); }

void PlayController::OnEventWithItemDone(ServerRequest* request)
{
    if (!IsLive(this))
        return;
    if (UserValueRecord* record = ActionRecordOf(request, u"the field event's bonus"))
        StoreCount(PlayFieldEvents::kEventOfferKey, record->GetE());
    if (fieldEvents.AwaitsFieldEvent())
        fieldEvents.CloseFieldEvent(nullptr);
}

void PlayController::WatchVideoForTreasure()
{
    AdsHelper::ShowRewarded(cv::Bind<&PlayController::RequestTreasureWithBonusNow>(this),
                            cv::Bind<&PlayController::DeclineTreasureOffer>(this));
}
void PlayController::RequestTreasureWithBonusNow() { RequestTreasureWithBonus(); }
void PlayController::DeclineTreasureOffer()
{
    fieldEvents.SendFieldAction(cv::New<UserValueRecord>(PlayFieldEvents::kTreasureRequestKind), cv::Bind<&PlayController::OnTreasureOpenedB>(this),
                    cv::Bind<&PlayController::OnTreasureFailedB>(this));
}

void PlayController::OnTreasureOpened(ServerRequest* request)
{
    if (!IsLive(this))
        return;
    if (UserValueRecord* record = ActionRecordOf(request, u"the treasure"))
        StoreCurrentValue(record->GetC());
    stage.SetInputLocked(false);
    fieldEvents.ContinueAfterEvent();
}
void PlayController::OnTreasureOpenedB(ServerRequest* request) { OnTreasureOpened(request); }

// The play state stays: the input comes back and the play goes on (a dropped request fails here
// too).
void PlayController::OnTreasureFailed(ServerRequest*)
{
    if (!IsLive(this))
        return;
    ++treasureFailures;
    stage.SetInputLocked(false);
    fieldEvents.ContinueAfterEvent();
}
void PlayController::OnTreasureFailedB(ServerRequest* request) { OnTreasureFailed(request); }

void PlayController::OnTreasureWithItemDone(ServerRequest* request)
{
    if (!IsLive(this))
        return;
    if (UserValueRecord* record = ActionRecordOf(request, u"the treasure's bonus"))
    {
        StoreCount(PlayFieldEvents::kTreasureOfferKey, record->GetC());
        StoreCurrentValue(record->GetD());
    }
    stage.SetInputLocked(false);
    if (routeLength > 0)
    {
        BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StartUnitWalkPoseB>(this));
        busy = false;
    }
}

void PlayController::OnTreasureWithItemFailed(ServerRequest*)
{
    if (!IsLive(this))
        return;
    ++treasureFailures;
    stage.SetInputLocked(false);
    if (routeLength > 0)
    {
        BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StartUnitWalkPoseC>(this));
        busy = false;
    }
}

// --- the per-unit actions -------------------------------------------------------------------------

void PlayController::StartUnitWalkPose(BattleUnit* unit)
{
    VEXRA_ASSERT_MSG(unit != nullptr, "a walk pose starts for a unit on the field");
    unit->set_Flag2(true);
    attacks.SetWalkPose(unit, true);
}

void PlayController::RenumberPlayerUnit(BattleUnit* unit, int32_t index)
{
    unit->set_PartyIndex(index);
    if (CharacterUnitModel* character = unit->GetControllerKind1())
        character->SetPlaceOrder(index, false);
}

void PlayController::ClearUnitPartner(BattleUnit* unit) { unit->set_Partner(nullptr); }
void PlayController::ClearEnemyPartner(BattleUnit* unit) { unit->set_Partner(nullptr); }

void PlayTurns::ClearUnitPartners()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    units->ForEachPlayerUnit(Kept<BattleUnitList::UnitAction>(
        clearUnitHandle, [] { return cv::BindStatic<&PlayController::ClearUnitPartner>(); }));
    units->ForEachEngagedEnemy(Kept<BattleUnitList::UnitAction>(
        clearEnemyHandle, [] { return cv::BindStatic<&PlayController::ClearEnemyPartner>(); }));
}

// --- the auto-play stops --------------------------------------------------------------------------

void PlayTurns::StopAutoPlayNoCharge()
{
    ++play.chargeStops;
    ShowMessageDialog(2, Localization::Get(PlayText(PlayController::kNoChargeKey)),
                      Kept<cv::Delegate<void()>>(chargePopupHandle,
                                                 [] { return cv::BindStatic<&PlayController::OpenChargePopup>(); }),
                      nullptr, cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
    play.stage.SetInputLocked(false);
    UserOptions::get_Instance()->StopAuto();
}

void PlayController::OpenChargePopup()
{
    if (callbackLink.showChargePopup != nullptr)
        callbackLink.showChargePopup(kChargePopupArgument);
}
}  // namespace Game
