// The play's field events and treasures: entering, resolving and closing them, their play
// requests (1400 of kinds 1, 2 and 58) and the reply handlers.
#include "Game/Flow/PlayController.h"
#include "Game/Flow/PlayControllerTypes.h"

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
// Takes a field event or treasure from the moment it is entered to its closing. EnterFieldEvent
// resolves an instant event at once and otherwise highlights the object and tries to open it as a
// treasure. ResolveFieldEvent checks the event's row and the storage space, then offers a bonus or
// sends the request. The awaited event id, set just before sending, lets the reply handlers close
// only the event they belong to. The hooks of fieldLink replace or add single steps; with one
// unset, the code uses its own source or leaves the step out.
PlayController::FieldEventLink fieldLink;

// A treasure is known by its object's name alone: kTreasureNamePart may stand anywhere in it, but
// the letter case must match.
bool NameHasTreasurePart(VexraEngine::Transform* anchor)
{
    if (!PlayController::IsLive(anchor))
        return false;
    const cv::Str name = anchor->get_name();
    if (name == nullptr)
        return false;
    return std::u16string_view(name.Chars(), static_cast<size_t>(name.Length()))
               .find(PlayController::kTreasureNamePart) != std::u16string_view::npos;
}

// Storage 1 is the server storage and any other number the user storage; ResolveFieldEvent passes
// 1 for item codes and 2 for equipment codes. A set hook answers for both.
bool StorageFull(int32_t storage)
{
    if (fieldLink.storageFull != nullptr)
        return fieldLink.storageFull(storage);
    return storage == 1 ? ServerStorage::get_Instance()->IsFull(1) : UserStorage::get_Instance()->IsFull(1);
}

// A text that is not a whole number counts as 0, and since callers test for more than 0, a bad
// parameter means no offer.
int32_t OfferCount(const char16_t* key)
{
    int32_t count = 0;
    const cv::Str text = ParameterStore::Get(PlayText(key), cv::BoxValue<int32_t>(0));
    return UserValueRecord::TryParseInt(text, count) ? count : 0;
}

void ZoomBack()
{
    if (fieldLink.zoomBack != nullptr)
        fieldLink.zoomBack(PlayController::kZoomBack);
}

void PlayOpening(VexraEngine::Animation* opener)
{
    if (PlayController::IsLive(opener))
        if (VexraEngine::AnimationState* state = opener->get_Item(PlayText(PlayController::kOpeningClip));
            PlayController::IsLive(state))
        {
            // Slows the clip before it starts: at 0.3 a clip of one second takes about 3.3
            // seconds.
            state->set_speed(0.3f);
            opener->Play(PlayText(PlayController::kOpeningClip));
        }
}

void Sound(void (*play)())
{
    if (play != nullptr)
        play();
}

// The auto-play flag's two texts of the requests.
cv::Str AutoFlagText(bool on) { return on ? CV_LIT(u"1") : CV_LIT(u"0"); }
}  // namespace

// The video-bonus offer: with the bonus pass its request at once, else the offer's message box.
void PlayController::OfferBonus(cv::Delegate<void()>* requestNow, cv::Delegate<void()>* watch,
                                cv::Delegate<void()>* decline, cv::Str text1, cv::Str text2, cv::Str text3,
                                cv::Str text4)
{
    ++eventOffers;
    if (fieldLink.hasBonusPass != nullptr && fieldLink.hasBonusPass())
        requestNow->Invoke();
    else
        ShowMessageDialog(4, Localization::Get(PlayText(kOfferTextKey)), watch, decline, text1, text2, text3, text4);
}

bool PlayController::IsTreasureObject(VexraEngine::Transform* object) { return NameHasTreasurePart(object); }

void PlayController::SetFieldEventLink(const FieldEventLink& link) { fieldLink = link; }
const PlayController::FieldEventLink& PlayController::GetFieldEventLink() { return fieldLink; }

// Counts and logs before choosing the way out, so requests taken by the hook are included too.
bool PlayController::SendFieldAction(UserValueRecord* record, RequestListener* done, RequestListener* failed)
{
    ++fieldRequests;
    GameLog::Info(cv::Format(CV_LIT(u"PlayController: field request of kind {0}"), record->GetA()));
    if (fieldLink.sendAction != nullptr)
        return fieldLink.sendAction(record, done, failed);
    return RewardManager::get_Instance()->SendUserAction(record, done, failed, 0);
}

void PlayController::EnterFieldEvent()
{
    ++fieldEventsEntered;
    FieldEventRecord* event = currentFieldEvent;
    // Leaves before busy is set, so an event whose object is gone does not hold up the controller.
    if (!IsLive(event->anchor))
        return;
    busy = true;
    if (event->eventKind == kInstantEventKind)
    {
        // An instant event skips the highlight and the treasure check below; its resolution
        // handles the sounds and the input lock.
        ResolveFieldEvent();
        return;
    }
    if (fieldLink.takeObjectAt != nullptr)
        fieldLink.takeObjectAt(event->cell);
    if (fieldLink.highlight != nullptr)
        fieldLink.highlight(event->anchor, kHighlightAmount);
    if (NameHasTreasurePart(event->anchor))
    {
        // False means that no request was sent and no offer shown, so no answer would come to
        // release the input; it is released here. After true, that is left to the answer.
        if (!OpenTreasure())
            SetInputLocked(false);
    }
    else
        SetInputLocked(false);
    Sound(fieldLink.playFieldObjectSound);
}

// Returns true only when the plain request goes out. False covers a missing row, a special stage,
// full storage and also a shown offer, whose own callbacks carry the event on.
bool PlayController::ResolveFieldEvent()
{
    FieldEventRecord* event = currentFieldEvent;
    StageObjectRecord* row = MasterDataRegistry::get_Instance()->get_StageObjectTable()->Get(event->eventId);
    if (row == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"PlayController: field event {0} has no stage object row"), event->eventId));
        return false;
    }
    VexraEngine::Animation* opener = nullptr;
    // The first child carries the opening animation; the count is tested so that an anchor without
    // children simply plays none.
    if (IsLive(event->anchor) && event->anchor->get_childCount() > 0)
        opener = event->anchor->GetChild(0)->GetComponent<VexraEngine::Animation>();
    if (IsSpecialStage())
    {
        // A special stage grants its special objects locally and sends no request.
        ResolveSpecialEvent(row);
        PlayOpening(opener);
        // With no request there is no reply to wait for, so the event is closed at once with a
        // null one.
        CloseFieldEvent(nullptr);
        return false;
    }
    // Drops the rest of the walk, so ContinueAfterEvent finds no route and does not set the party
    // walking along the old one.
    routeLength = 0;
    pickedObject = nullptr;
    // The first unit slows to the event's pace (the next walk step sets its walk speed again).
    if (BattleUnit* lead = BattleUnitList::get_Instance()->GetAt(0))
        lead->speedValue = kEventMoveSpeed;
    const int32_t code = UiNameCode::FromName(row->key3);
    if ((UiNameCode::IsItemCode(code) && StorageFull(1)) || (UiNameCode::IsEquipmentCode(code) && StorageFull(2)))
    {
        // The event stays on the field for a second try once space is freed.
        ++storageFullStops;
        ShowMessageDialog(1, Localization::Get(PlayText(kStorageFullKey)), nullptr, nullptr, cv::Str(), cv::Str(),
                          cv::Str(), cv::Str());
        // The event is not closed on this path, so the zoom and the input lock that
        // CloseFieldEvent would undo have to be undone here.
        ZoomBack();
        SetInputLocked(false);
        if (UserOptions::get_Instance()->IsAutoActive())
            StopAutoPlay();
        return false;
    }
    // Placed after the storage check, so an object that cannot be collected yet does not play its
    // opening.
    PlayOpening(opener);
    // Codes 101 and 102 change only the sound and still send the plain request. Code 2 stops at
    // the offer while offers remain; with a count of 0 it falls through to the ordinary sound and
    // the plain request.
    if (code == 101 || code == 102)
    {
        ++specialSounds;
        Sound(fieldLink.playSpecialObjectSound);
    }
    else if (code == 2 && OfferCount(kEventOfferKey) > 0)
    {
        const cv::Str label = PlayText(kOfferLabelText);
        OfferBonus(cv::Bind<&PlayController::RequestFieldEventWithBonus>(this),
                   cv::Bind<&PlayController::WatchVideoForEvent>(this), cv::Bind<&PlayController::DeclineEventOffer>(this),
                   label, cv::DecimalText(OfferBonusNumber(0)), label, cv::DecimalText(OfferBonusNumber(1)));
        return false;
    }
    else
        Sound(fieldLink.playFieldObjectSound);
    SendPlainFieldEvent();
    return true;
}

void PlayController::SendPlainFieldEvent()
{
    auto* record = cv::New<UserValueRecord>(kFieldEventRequestKind);
    record->SetB(cv::DecimalText(currentFieldEvent->value).Get());
    record->SetC(AutoFlagText(UserOptions::get_Instance()->IsAutoActive()));
    // Set before sending: an answer arriving within the call would otherwise find no awaited event
    // and leave this one open.
    awaitedFieldEvent = currentFieldEvent->eventId;
    SendFieldAction(record, cv::Bind<&PlayController::OnFieldEventReply>(this),
                    cv::Bind<&PlayController::OnFieldEventFailed>(this));
}

void PlayController::RequestFieldEventWithBonus()
{
    auto* record = cv::New<UserValueRecord>(kFieldEventRequestKind);
    record->SetB(cv::DecimalText(currentFieldEvent->value).Get());
    record->SetC(AutoFlagText(UserOptions::get_Instance()->IsAutoActive()));
    // The fourth value is what sets this request apart from the plain one. Success has its own
    // handler, while a failure closes the event through the shared one.
    record->SetD(AutoFlagText(true));
    awaitedFieldEvent = currentFieldEvent->eventId;
    SendFieldAction(record, cv::Bind<&PlayController::OnEventWithItemDone>(this),
                    cv::Bind<&PlayController::OnFieldEventFailed>(this));
}

void PlayController::CloseFieldEvent(System::Object* reply)
{
    ++fieldEventsClosed;
    // Cleared first, so a second answer for the same event is turned away by AwaitsFieldEvent.
    awaitedFieldEvent = 0;
    FieldEventRecord* event = currentFieldEvent;
    // Hides the second child only; the first, which carries the opening animation, stays as it is.
    if (IsLive(event->anchor) && event->anchor->get_childCount() > 1)
        event->anchor->GetChild(1)->get_gameObject()->SetActive(false);
    if (fieldLink.removeEvent != nullptr)
        fieldLink.removeEvent(event->cell);
    // The cell stays: the next SetFieldEvent sets it again.
    event->eventKind = 0;
    // With no anchor, entering the closed event again returns before anything is started.
    event->anchor = nullptr;
    event->value = 0;
    event->eventId = 0;
    ZoomBack();
    SetInputLocked(false);
    (void)reply;  // the reply's rewards were applied by the request's own result handler
    // Comes last, so automatic play goes on only after the event is cleared and the input
    // released.
    if (UserOptions::get_Instance()->IsAutoActive())
        ContinueAutoPlay();
}

// Returns true when a request or an offer is under way, which tells the caller to leave the input
// to the answer.
bool PlayController::OpenTreasure()
{
    // Treasures met while a turn runs are counted but not opened.
    if (turnRunning)
    {
        ++turnTreasures;
        return false;
    }
    if (fieldLink.treasureAvailable != nullptr && !fieldLink.treasureAvailable())
        return false;
    const int32_t rate = fieldLink.treasureRate != nullptr ? fieldLink.treasureRate()
                                                           : ModelTable::get_Instance()->GetInt(PlayText(kTreasureRateRow), 0);
    const int32_t roll = fieldLink.roll != nullptr ? fieldLink.roll() : RandomUtil::Range(0, 100);
    // With a rate of 30 a roll of 12 passes and a roll of 30 does not; a rate of 0 lets no roll
    // from 0 upwards pass. A failed roll or no offers left leads to the plain request below.
    if (roll < rate && OfferCount(kTreasureOfferKey) > 0)
    {
        OfferBonus(cv::Bind<&PlayController::RequestTreasureWithBonus>(this),
                   cv::Bind<&PlayController::WatchVideoForTreasure>(this),
                   cv::Bind<&PlayController::DeclineTreasureOffer>(this), PlayText(kOfferLabelText),
                   cv::DecimalText(ModelTable::get_Instance()->GetInt(PlayText(kTreasureBonusRow), 0)),
                   cv::EmptyString(), PlayText(kTreasureOfferTail));
        return true;
    }
    SendFieldAction(cv::New<UserValueRecord>(kTreasureRequestKind), cv::Bind<&PlayController::OnTreasureOpened>(this),
                    cv::Bind<&PlayController::OnTreasureFailed>(this));
    return true;
}

void PlayController::RequestTreasureWithBonus()
{
    auto* record = cv::New<UserValueRecord>(kTreasureBonusRequestKind);
    record->SetB(CV_LIT(u"1"));
    SendFieldAction(record, cv::Bind<&PlayController::OnTreasureWithItemDone>(this),
                    cv::Bind<&PlayController::OnTreasureWithItemFailed>(this));
}

void PlayController::ContinueAfterEvent()
{
    // ResolveFieldEvent sets the route to 0, so after a sent request it is automatic play, if
    // active, that moves the party on.
    if (routeLength <= 0)
    {
        if (UserOptions::get_Instance()->IsAutoActive())
            ContinueAutoPlay();
        return;
    }
    // The units take their walking pose before busy is lifted, so the walk resumes with the party
    // already in it.
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StartUnitWalkPose>(this));
    busy = false;
}

// Guards against late answers. If event 7 was sent and closed and event 9 is now current, the
// awaited id is 0 and the answer for 7 leaves 9 alone.
bool PlayController::AwaitsFieldEvent()
{
    const int32_t awaited = awaitedFieldEvent;
    if (awaited != 0 && currentFieldEvent->eventId == awaited)
        return true;
    GameLog::Info(CV_LIT(u"PlayController: a field event's answer came after its event closed; nothing more is closed"));
    return false;
}

void PlayController::OnFieldEventReply(ServerRequest* request)
{
    if (AwaitsFieldEvent())
        CloseFieldEvent(request);
}

// A failed request closes the event just as a reply does, so play goes on instead of staying
// locked; the event is gone without a second try.
void PlayController::OnFieldEventFailed(ServerRequest*)
{
    if (AwaitsFieldEvent())
        CloseFieldEvent(nullptr);
}

// The treasure's answers and the offers' buttons: with the other callbacks
// (PlayControllerCallbacks.cpp).
}  // namespace Game
