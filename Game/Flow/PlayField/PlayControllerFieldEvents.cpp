// The play's field events and treasures: entering, resolving and closing them, their play
// requests (1400 of kinds 1, 2 and 58) and the reply handlers.
#include "Game/Flow/Play/PlayController.h"
#include "Game/Flow/Play/PlayControllerTypes.h"

#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace
{
// Takes one field event at a time, held in play.currentFieldEvent, from the step that meets it to
// its removal. Instant events are resolved through their stage object row; the others lose their
// marker and, if they are treasures, may open. Resolving closes the event at once in a special
// stage, leaves it on the field when storage is full, or leads to a request, sent directly or
// through the bonus offer. awaitedFieldEvent, set just before an event request leaves and cleared
// on closing, lets the reply handlers drop a late answer. The functions in fieldLink are optional:
// a null one means the default path or no effect.
PlayController::FieldEventLink fieldLink;

// A treasure: the stage object row of the event is a chest, or (an object the stage's scripts
// placed without a row) its name holds the treasure part.
bool IsTreasure(int32_t eventId, VexraEngine::Transform* anchor)
{
    // A gone anchor is no treasure, even if the event's row is a chest.
    if (!PlayController::IsLive(anchor))
        return false;
    // An id without a row, or with a row of another type, falls through to the name test below, so
    // a scripted chest is still found.
    if (StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(eventId);
        row != nullptr && row->key1 == PlayText(PlayFieldEvents::kChestObjectType))
        return true;
    const cv::Str name = anchor->get_name();
    if (name == nullptr)
        return false;
    // The part may stand anywhere in the name, and the match is case-sensitive.
    return std::u16string_view(name.Chars(), static_cast<size_t>(name.Length()))
               .find(PlayFieldEvents::kTreasureNamePart) != std::u16string_view::npos;
}

// The field's marker at the cell taken off the field, its object hidden: an opened or closed
// event is not met again and no longer shows.
void ClearMarker(SceneBehaviour07* field, GridPoint cell, VexraEngine::Transform* anchor)
{
    // Field and anchor are tested separately, so a field that is gone does not keep the object
    // visible, nor the other way round.
    if (PlayController::IsLive(field))
        field->TakeObjectAt(cell);
    if (PlayController::IsLive(anchor))
        anchor->get_gameObject()->SetActive(false);
}

// Storage 1 is asked for item codes; any other number, 2 for equipment in ResolveFieldEvent, goes
// to UserStorage.
bool StorageFull(int32_t storage)
{
    if (fieldLink.storageFull != nullptr)
        return fieldLink.storageFull(storage);
    return storage == 1 ? ServerStorage::get_Instance()->IsFull(1) : UserStorage::get_Instance()->IsFull(1);
}

// Reads a parameter kept as text. A text that does not parse counts as 0, and both users of the
// count make an offer only above 0.
int32_t OfferCount(const char16_t* key)
{
    int32_t count = 0;
    const cv::Str text = ParameterStore::Get(PlayText(key), cv::BoxValue<int32_t>(0));
    return UserValueRecord::TryParseInt(text, count) ? count : 0;
}

// There is no default here: without the link function the view stays as it is.
void ZoomBack()
{
    if (fieldLink.zoomBack != nullptr)
        fieldLink.zoomBack(PlayFieldEvents::kZoomBack);
}

// A missing animation component or a missing clip is skipped silently, so objects without an
// opening can pass through the same path.
void PlayOpening(VexraEngine::Animation* opener)
{
    if (PlayController::IsLive(opener))
        if (VexraEngine::AnimationState* state = opener->get_Item(PlayText(PlayFieldEvents::kOpeningClip));
            PlayController::IsLive(state))
        {
            // At 0.3 of normal speed a one-second clip lasts about 3.3 seconds.
            state->set_speed(0.3f);
            opener->Play(PlayText(PlayFieldEvents::kOpeningClip));
        }
}

// Takes the link's function pointer untested, so callers can pass an entry that may be null.
void Sound(void (*play)())
{
    if (play != nullptr)
        play();
}

// The auto-play flag's two texts of the requests.
cv::Str AutoFlagText(bool on) { return on ? CV_LIT(u"1") : CV_LIT(u"0"); }
}  // namespace

// The video-bonus offer: with the bonus pass its request at once, else the offer's message box.
void PlayFieldEvents::OfferBonus(cv::Delegate<void()>* requestNow, cv::Delegate<void()>* watch,
                                cv::Delegate<void()>* decline, cv::Str text1, cv::Str text2, cv::Str text3,
                                cv::Str text4)
{
    // Counts treasure offers as well as event offers, and also those that the bonus pass turns
    // straight into a request.
    ++play.eventOffers;
    // With the pass, requestNow runs inside this call, before the caller returns. Otherwise
    // nothing is sent from here, and what follows depends on the watch and decline callbacks of
    // the dialog.
    if (fieldLink.hasBonusPass != nullptr && fieldLink.hasBonusPass())
        requestNow->Invoke();
    else
        ShowMessageDialog(4, Localization::Get(PlayText(kOfferTextKey)), watch, decline, text1, text2, text3, text4);
}

// Gives ApplyCellCommand the same treasure test that the walk uses.
bool PlayFieldEvents::IsTreasureObject(int32_t eventId, VexraEngine::Transform* object) { return IsTreasure(eventId, object); }

// Replaces the whole link: an entry left null in the new one goes back to the default path, even
// if it was set before.
void PlayFieldEvents::SetFieldEventLink(const FieldEventLink& link) { fieldLink = link; }
const PlayController::FieldEventLink& PlayFieldEvents::GetFieldEventLink() { return fieldLink; }

// Common exit for the event and treasure requests. A linked sendAction replaces the reward manager
// altogether, including its notices.
bool PlayFieldEvents::SendFieldAction(UserValueRecord* record, RequestListener* done, RequestListener* failed)
{
    ++play.fieldRequests;
    GameLog::Info(cv::Format(CV_LIT(u"PlayController: field request of kind {0}"), record->GetA()));
    if (fieldLink.sendAction != nullptr)
        return fieldLink.sendAction(record, done, failed);
    // The rewards the answer grants show as notices, as a turn report's do: a chest shows what it gave.
    return RewardManager::get_Instance()->SendUserAction(record, done, failed, RewardManager::kNotifyNotice);
}

// Starts the current event, which must be set beforehand. Instant events go to ResolveFieldEvent
// with their marker still in place; the others are taken off the field here and need no resolving.
void PlayFieldEvents::EnterFieldEvent()
{
    ++play.fieldEventsEntered;
    FieldEventRecord* event = play.currentFieldEvent;
    // Stands before busy is set, so an event whose object is gone does not leave the play marked
    // busy.
    if (!PlayController::IsLive(event->anchor))
        return;
    play.busy = true;
    if (event->eventKind == PlayAttacks::kInstantEventKind)
    {
        ResolveFieldEvent();
        return;
    }
    if (fieldLink.highlight != nullptr)
        fieldLink.highlight(event->anchor, kHighlightAmount);
    // Asked before the marker is taken, because the test needs a live anchor and may read its
    // name.
    const bool treasure = IsTreasure(event->eventId, event->anchor);
    if (fieldLink.takeObjectAt != nullptr)
        fieldLink.takeObjectAt(event->cell);
    else
        ClearMarker(play.stageField, event->cell, event->anchor);
    if (treasure)
    {
        // False means that neither an offer nor a request was started, so no answer will come to
        // unlock the input and it is unlocked here. After true it stays locked for the answer to
        // handle.
        if (!OpenTreasure())
            play.stage.SetInputLocked(false);
    }
    else
        play.stage.SetInputLocked(false);
    Sound(fieldLink.playFieldObjectSound);
}

// Returns true only when the plain request was sent. The offer path returns false even if the
// bonus pass has already sent its request, so false does not mean that nothing happened.
bool PlayFieldEvents::ResolveFieldEvent()
{
    FieldEventRecord* event = play.currentFieldEvent;
    StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(event->eventId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: field event {0} has no stage object row"), event->eventId));
        return false;
    }
    VexraEngine::Animation* opener = nullptr;
    // The opening animation sits on the anchor's first child; CloseFieldEvent hides the second.
    if (PlayController::IsLive(event->anchor) && event->anchor->get_childCount() > 0)
        opener = event->anchor->GetChild(0)->GetComponent<VexraEngine::Animation>();
    if (IsSpecialStage())
    {
        // A special stage grants its special objects locally and sends no request.
        ResolveSpecialEvent(row);
        PlayOpening(opener);
        // No request was sent, so there is no reply to pass. Closing unlocks the input and resumes
        // auto play just as an answer would.
        CloseFieldEvent(nullptr);
        return false;
    }
    // With a route length of 0, ContinueAfterEvent does not put the units back into their walk
    // pose.
    play.routeLength = 0;
    play.pickedObject = nullptr;
    // The first unit slows to the event's pace (the next walk step sets its walk speed again).
    if (BattleUnit* lead = BattleUnitList::get_Instance()->GetAt(0))
        lead->speedValue = kEventMoveSpeed;
    // The code from the row's key3 chooses the storage to check, the sound and whether a bonus is
    // offered. A code that is neither item nor equipment needs no free space.
    const int32_t code = UiNameCode::FromName(row->key3);
    if ((UiNameCode::IsItemCode(code) && StorageFull(1)) || (UiNameCode::IsEquipmentCode(code) && StorageFull(2)))
    {
        // The event stays on the field for a second try once space is freed.
        ++play.storageFullStops;
        ShowMessageDialog(1, Localization::Get(PlayText(kStorageFullKey)), nullptr, nullptr, cv::Str(), cv::Str(),
                          cv::Str(), cv::Str());
        ZoomBack();
        play.stage.SetInputLocked(false);
        // The event is still there and the storage still full, so auto play is stopped rather than
        // continued.
        if (UserOptions::get_Instance()->IsAutoActive())
            play.turns.StopAutoPlay();
        return false;
    }
    // Comes after the storage check, so an event left for a second try does not show as opened.
    PlayOpening(opener);
    if (code == 101 || code == 102)
    {
        ++play.specialSounds;
        Sound(fieldLink.playSpecialObjectSound);
    }
    else if (code == 2 && OfferCount(kEventOfferKey) > 0)
    {
        // The label goes in twice, once before each bonus number.
        const cv::Str label = PlayText(kOfferLabelText);
        OfferBonus(cv::Bind<&PlayController::RequestFieldEventWithBonus>(&play),
                   cv::Bind<&PlayController::WatchVideoForEvent>(&play), cv::Bind<&PlayController::DeclineEventOffer>(&play),
                   label, cv::DecimalText(OfferBonusNumber(0)), label, cv::DecimalText(OfferBonusNumber(1)));
        // Returns before SendPlainFieldEvent, since the offer's callbacks take over the request;
        // falling through would ask for the same event twice.
        return false;
    }
    else
        Sound(fieldLink.playFieldObjectSound);
    SendPlainFieldEvent();
    return true;
}

// The record carries the event's value in B and the auto-play flag in C. D stays unset, which sets
// it apart from the bonus request.
void PlayFieldEvents::SendPlainFieldEvent()
{
    auto* record = cv::New<UserValueRecord>(kFieldEventRequestKind);
    record->SetB(cv::DecimalText(play.currentFieldEvent->value).Get());
    record->SetC(AutoFlagText(UserOptions::get_Instance()->IsAutoActive()));
    // Set before sending, so that an answer arriving during the call already finds its event
    // awaited.
    play.awaitedFieldEvent = play.currentFieldEvent->eventId;
    SendFieldAction(record, cv::Bind<&PlayController::OnFieldEventReply>(&play),
                    cv::Bind<&PlayController::OnFieldEventFailed>(&play));
}

// The plain event request with D added and its own success handler. A failure goes to the same
// handler as the plain request's and closes the event too.
void PlayController::RequestFieldEventWithBonus()
{
    auto* record = cv::New<UserValueRecord>(PlayFieldEvents::kFieldEventRequestKind);
    record->SetB(cv::DecimalText(currentFieldEvent->value).Get());
    record->SetC(AutoFlagText(UserOptions::get_Instance()->IsAutoActive()));
    // Here "1" marks the bonus and has nothing to do with auto play, whose flag is in C.
    record->SetD(AutoFlagText(true));
    awaitedFieldEvent = currentFieldEvent->eventId;
    fieldEvents.SendFieldAction(record, cv::Bind<&PlayController::OnEventWithItemDone>(this),
                    cv::Bind<&PlayController::OnFieldEventFailed>(this));
}

// The common end of an event: reached from a reply, from a failure and from a special stage. The
// reply may be null.
void PlayFieldEvents::CloseFieldEvent(System::Object* reply)
{
    ++play.fieldEventsClosed;
    // Cleared first, so a second answer for this event no longer passes AwaitsFieldEvent.
    play.awaitedFieldEvent = 0;
    FieldEventRecord* event = play.currentFieldEvent;
    if (PlayController::IsLive(event->anchor) && event->anchor->get_childCount() > 1)
        event->anchor->GetChild(1)->get_gameObject()->SetActive(false);
    // The cell and the anchor are still needed here, so the marker goes before the record is
    // reset.
    if (fieldLink.removeEvent != nullptr)
        fieldLink.removeEvent(event->cell);
    else
        ClearMarker(play.stageField, event->cell, event->anchor);
    // The cell stays: the next SetFieldEvent sets it again.
    event->eventKind = 0;
    // With kind 0 and no anchor, MeetFieldEvent no longer takes the record for an event in
    // progress.
    event->anchor = nullptr;
    event->value = 0;
    event->eventId = 0;
    ZoomBack();
    play.stage.SetInputLocked(false);
    (void)reply;  // the reply's rewards were applied by the request's own result handler
    // Comes last, so that auto play's next step finds the record cleared and the input unlocked.
    if (UserOptions::get_Instance()->IsAutoActive())
        play.turns.ContinueAutoPlay();
}

// Returns true when an offer was made or a request sent, false when nothing was started.
bool PlayFieldEvents::OpenTreasure()
{
    // During a turn the treasure is only counted. ApplyCellCommand works only in a running turn,
    // so the chests it takes end up here.
    if (play.turnRunning)
    {
        ++play.turnTreasures;
        return false;
    }
    if (fieldLink.treasureAvailable != nullptr && !fieldLink.treasureAvailable())
        return false;
    // The chance of an offer. The table's default of 0 means that a missing rate gives no offers.
    const int32_t rate = fieldLink.treasureRate != nullptr ? fieldLink.treasureRate()
                                                           : ModelTable::get_Instance()->GetInt(PlayText(kTreasureRateRow), 0);
    const int32_t roll = fieldLink.roll != nullptr ? fieldLink.roll() : RandomUtil::Range(0, 100);
    // The roll must be below the rate: with a rate of 30, a roll of 29 can offer and 30 cannot.
    // The parameter must also allow offers; if either test fails, the plain request is sent.
    if (roll < rate && OfferCount(kTreasureOfferKey) > 0)
    {
        OfferBonus(cv::Bind<&PlayController::RequestTreasureWithBonus>(&play),
                   cv::Bind<&PlayController::WatchVideoForTreasure>(&play),
                   cv::Bind<&PlayController::DeclineTreasureOffer>(&play), PlayText(kOfferLabelText),
                   cv::DecimalText(ModelTable::get_Instance()->GetInt(PlayText(kTreasureBonusRow), 0)),
                   cv::EmptyString(), PlayText(kTreasureOfferTail));
        // True even while the dialog is still open, which keeps EnterFieldEvent from unlocking the
        // input behind it.
        return true;
    }
    // Needs no field but the kind, and leaves awaitedFieldEvent alone, since treasures have their
    // own handlers.
    SendFieldAction(cv::New<UserValueRecord>(kTreasureRequestKind), cv::Bind<&PlayController::OnTreasureOpened>(&play),
                    cv::Bind<&PlayController::OnTreasureFailed>(&play));
    return true;
}

// Uses a request kind of its own rather than an extra flag on the plain treasure's, and its own
// failure handler too.
void PlayController::RequestTreasureWithBonus()
{
    auto* record = cv::New<UserValueRecord>(PlayFieldEvents::kTreasureBonusRequestKind);
    record->SetB(CV_LIT(u"1"));
    fieldEvents.SendFieldAction(record, cv::Bind<&PlayController::OnTreasureWithItemDone>(this),
                    cv::Bind<&PlayController::OnTreasureWithItemFailed>(this));
}

void PlayFieldEvents::ContinueAfterEvent()
{
    // No route is left to walk, so only auto play, if active, goes on.
    if (play.routeLength <= 0)
    {
        if (UserOptions::get_Instance()->IsAutoActive())
            play.turns.ContinueAutoPlay();
        return;
    }
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StartUnitWalkPose>(&play));
    play.busy = false;
}

// Tells whether an answer still belongs to the current event. If event 12 was requested and closed
// meanwhile, the awaited id is 0, so the late answer is logged and dropped instead of closing
// whatever is current by then.
bool PlayFieldEvents::AwaitsFieldEvent()
{
    const int32_t awaited = play.awaitedFieldEvent;
    if (awaited != 0 && play.currentFieldEvent->eventId == awaited)
        return true;
    GameLog::Info(CV_LIT(u"PlayController: a field event's answer came after its event closed; nothing more is closed"));
    return false;
}

void PlayController::OnFieldEventReply(ServerRequest* request)
{
    if (fieldEvents.AwaitsFieldEvent())
        fieldEvents.CloseFieldEvent(request);
}

// A failed request closes the event as a reply does; otherwise the input would stay locked with no
// answer to come.
void PlayController::OnFieldEventFailed(ServerRequest*)
{
    if (fieldEvents.AwaitsFieldEvent())
        fieldEvents.CloseFieldEvent(nullptr);
}

// The treasure's answers and the offers' buttons: with the other callbacks
// (PlayControllerCallbacks.cpp).
}  // namespace Game
