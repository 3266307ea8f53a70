// The play controller's stage goal and party exit: the goal routine with its close-up, the units
// that leave the party at the goal, the rebuilt order, the recovery of the gauges, the stage
// result or the pending stage record with their answers, and the party's exit one unit at a time.
#include "Game/Flow/Play/PlayControllerTypes.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayBattleLink.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
// The goal's helpers have a name of their own: the batched builds join this file with others.
namespace PlayGoal
{
// One set of optional callbacks for the whole process. The steps below test a callback's pointer
// before they call it, so that a host can replace a send, a report or a popup without changing the
// order of the goal itself.
PlayController::GoalLink goalLink;

VexraEngine::WaitForSeconds* WaitSeconds(float seconds) { return cv::New<VexraEngine::WaitForSeconds>(seconds); }

// The closing rate of the close-up (the gap shrinks by this share a second) and its turn rate.
constexpr float kCloseUpRate = 3.0f, kCloseUpTurn = 5.0f;

// An answer's value as an int: a missing or empty value is 0.
int32_t AnswerInt(ParamBag* bag, cv::Str key)
{
    // The null test lets callers hand on what AnswerOf gave them without testing it: a failed
    // answer then reads as 0 in each field.
    if (bag == nullptr || !bag->Contains(key))
        return 0;
    return CommonUtil::ToInt(bag->Get(key));
}

// An answer's bag; null (logged) for a request without one.
ParamBag* AnswerOf(ServerRequest* request)
{
    try
    {
        // The exception stays inside this function. The answer handlers go on with a null bag, so
        // an unreadable answer still leads to a popup or to the exit and the player does not stay
        // at the goal.
        return ResultReader::Answer(request != nullptr ? request->message : nullptr);
    }
    catch (System::Exception*)
    {
        GameLog::Error(CV_LIT(u"Play controller: a goal request's answer has no values"));
        return nullptr;
    }
}

// The record answer's JSON text (empty without one).
cv::Str RecordTextOf(ParamBag* answer)
{
    return answer != nullptr ? ResultReader::Text(answer, CV_LIT(PlayStage::kRecordTextField)) : cv::Str();
}

// A JSON text read as an object of texts (null for an empty text or one that is not such an
// object: logged).
cv::Dictionary<cv::Str, cv::Str>* ReadTextObject(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    try
    {
        // The text must be an object whose values are texts. A failure ends like an empty text, in
        // null, and MemberInt reads a null dictionary as 0.
        return JsonUtil::Deserialize<cv::Dictionary<cv::Str, cv::Str>>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Play controller: the stage record's answer text is not read ({0})"),
                                  e->get_Message()));
        return nullptr;
    }
}

int32_t MemberInt(cv::Dictionary<cv::Str, cv::Str>* members, cv::Str key)
{
    cv::Str value;
    // The order of the tests matters: the dictionary is tested before it is asked, and the value
    // is looked at only after TryGetValue has filled it. Three cases give 0 here: no dictionary,
    // no such member, an empty text.
    if (members == nullptr || !members->TryGetValue(key, value) || cv::Str::IsNullOrEmpty(value))
        return 0;
    return CommonUtil::ToInt(value.Get());
}

// The record answer's data: entries 1 and 2 of the collection model and, for a first record of
// kind 5, the value. True when the record's value was applied there.
bool ApplyRecordAnswer(ParamBag* answer, cv::Dictionary<cv::Str, cv::Str>* members)
{
    UserCollectionModel* collection = UserCollectionModel::get_Instance();
    // Both entries are set on each call, whatever the first record's kind is; MemberInt supplies 0
    // for a member that the text does not have.
    collection->SetCharge(1, MemberInt(members, CV_LIT(PlayStage::kRecordEntryAMember)));
    collection->SetCharge(2, MemberInt(members, CV_LIT(PlayStage::kRecordEntryBMember)));
    collection->RefreshSwitchedOnKinds();
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The result steers OnGoalRecordReceived: true sends it straight to the exit, false makes it
    // look for a popup in the same members.
    if (!records->FirstIsKind5())
        return false;
    // This value is a field of the answer itself, while the two entries above come from the JSON
    // text inside the answer.
    records->SetFirstValue(AnswerInt(answer, CV_LIT(PlayStage::kRecordValueField)));
    return true;
}

bool SendRecordOf(int32_t kind, RequestListener* answered, RequestListener* failed)
{
    // The link's sender takes the place of the reward manager and must call one of the two
    // listeners in its turn, because ReportGoalResult ignores the returned flag and learns the
    // outcome from the listeners alone.
    if (goalLink.sendRecord != nullptr)
        return goalLink.sendRecord(kind, answered, failed);
    return RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kind), answered, failed, 1);
}

// A unit of the party closes up on the one before it (the first, and one behind a unit that
// leaves, move along the direction: zero from the goal, so they stay) for as long as play stays
// paused; the last one pulls the companion after it.
cv::Coroutine CloseUpSteps(PlayController* owner, int32_t index, Vector3f direction)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The unit is looked up once and kept. An index is no longer reliable later on, since
    // RemoveLeaver shortens the list while this routine is still running.
    BattleUnit* unit = units->GetAt(index);
    if (unit == nullptr || !PlayController::IsLive(unit->root))
        co_return;
    VexraEngine::Transform* body = unit->root;
    PlayWalk::SetWalkBlend(unit, 1.0f);
    owner->walk.PlayLeaderWalk(unit, true);
    // The factor belongs to the controller and is shared by the units. GoalSteps puts it to 1
    // before it starts the close-ups, and each of them then sets the same 2.
    owner->speedFactor = 2.0f;
    BattleUnit* predecessor = index > 0 ? units->GetAt(index - 1) : nullptr;
    // A leaver is about to vanish, so nobody may walk up to it. In a party of three whose unit 1
    // leaves, unit 2 gets no predecessor and takes the direction branch, while unit 1 still closes
    // up on unit 0.
    if (PlayStage::LeavesParty(predecessor))
        predecessor = nullptr;
    // Whether this unit is the last is decided now: the leavers go from the list while it runs.
    const bool last = index == units->get_Count() - 1;
    // The flag must be set before the routine starts, as GoalSteps does; with the flag clear the
    // loop would not run once. The routine has no other end of its own.
    while (owner->playPaused)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        // The predecessor is tested again in each frame, because its object can go while the loop
        // runs; the unit then falls back to the direction branch.
        if (predecessor != nullptr && PlayController::IsLive(predecessor->root))
        {
            const Vector3f gap = body->get_position() - predecessor->root->get_position();
            // The step is a share of the gap that is left, so the unit slows down as it comes
            // near. With a frame of 0.02 seconds the share is 0.02 * 3 = 0.06, and a gap of 2
            // shrinks to 1.88.
            body->set_position(body->get_position() - gap * (dt * kCloseUpRate));
            unit->field.MoveTowards(predecessor->root->get_position(), kCloseUpTurn);
        }
        else
        {
            const Vector3f from = body->get_position();
            // The direction is subtracted, like the gap above, so it points from the target back
            // to the unit. A direction of (0, 0, 1) moves the unit towards negative z at 3 units a
            // second; zero leaves it where it is.
            body->set_position(from - direction * (dt * kCloseUpRate));
            unit->field.MoveTowards(from - direction, kCloseUpTurn);
            VexraEngine::Transform* model = unit->field.GetModel();
            if (model != nullptr && PlayController::IsLive(unit->mount) && unit->mount->get_activeSelf())
                unit->mount->get_transform()->set_localRotation(model->get_localRotation());
        }
        // Only the last unit's routine moves the companion. If each routine did, the companion
        // would be pulled towards several units in one frame.
        if (last && PlayController::IsLive(owner->companionTransform))
        {
            VexraEngine::Transform* companion = owner->companionTransform;
            const Vector3f gap = companion->get_position() - body->get_position();
            companion->set_position(companion->get_position() - gap * (dt * kCloseUpRate));
            Vector3f look = body->get_position() - companion->get_position();
            // Without the height difference the companion turns about the vertical axis only and
            // does not tilt. When the rest is zero as well, there is no direction to look in, and
            // the test below keeps the old rotation.
            look.y = 0.0f;
            if (look.x != 0.0f || look.z != 0.0f)
                companion->set_rotation(VexraEngine::Quaternion::Lerp(
                    companion->get_rotation(), VexraEngine::Quaternion::LookRotation(look), dt * kCloseUpTurn));
        }
        co_yield nullptr;
    }
}

// The routine locks play, lets the units close up for half a second, removes the leavers, gives
// the others their slots and reports the result. The pause flag comes first because the close-up
// routines run only while it is set.
cv::Coroutine GoalSteps(PlayController* owner)
{
    // Play stops: no input, no path, the panel hidden.
    owner->playPaused = true;
    PlayWalk::OnSceneManager([](GameSceneManager* manager) { manager->SetFieldLocked(true); });
    owner->turnCount = 0;
    owner->stage.SetInputLocked(true);
    owner->walk.SetPathLinePoints(0);
    if (PlayController::IsLive(owner->destinationMarker))
        owner->destinationMarker->get_gameObject()->SetActive(false);
    owner->FocusCamera(nullptr, 5.0f);
    const PlayStageLink& link = PlayStageLink::Get();
    if (link.messageRefresh != nullptr)
        link.messageRefresh(false);
    if (link.messagePart5 != nullptr)
        link.messagePart5(false);
    owner->speedFactor = 1.0f;

    // The party closes up on the leader.
    BattleUnitList* units = BattleUnitList::get_Instance();
    // Each unit gets its own routine, leavers included, and none of them is awaited: they go on
    // through the steps below for as long as play is paused. The zero direction keeps the leader
    // in place.
    for (int32_t i = 0; i < units->get_Count(); ++i)
        owner->StartCoroutine(owner->stage.CreateCloseUpRoutine(i, Vector3f::zero));
    // At a rate of 3 a second, half a second leaves roughly 22 percent of a gap to a unit that
    // stands still (e to the power of -1.5).
    co_yield WaitSeconds(0.5f);

    // The leavers go (from the last to the first), nobody walks any more; the order is rebuilt
    // and the tracked markers go.
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
        if (BattleUnit* unit = units->GetAt(i))
            owner->stage.RemoveLeaver(unit);
    // This has to be a second pass: the slots are the indexes of the shortened list. If unit 1 of
    // three has left, the former unit 2 is now at index 1 and moves to slot 1.
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
        if (BattleUnit* unit = units->GetAt(i))
            owner->stage.MoveUnitToSlot(unit, i);
    owner->stage.ClearTrackedMarkers();
    // Read before the report, because ShowGoalPopup takes the number from the controller when the
    // answer comes.
    owner->profileNumber = UserProfile::get_Instance()->GetProfileNumberB();
    co_yield nullptr;
    // The routine ends with this call. What follows is driven by the request listeners, by the
    // popup or by AfterRecord.
    owner->stage.ReportGoalResult();
}

cv::Coroutine PartyExitSteps(PlayController* owner)
{
    owner->stage.SetInputLocked(true);
    VexraEngine::Transform* burst = nullptr;
    // One effect object serves the whole party and is moved from unit to unit. Without a scene
    // manager it stays null, and the units leave without the effect.
    if (GameSceneManager* manager = GameSceneManager::GetExisting())
        burst = manager->InstantiateResourceAtRoot(CV_LIT(PlayStage::kPartyExitEffect));
    VexraEngine::WaitForSeconds* step = WaitSeconds(0.2f);
    BattleUnitList* units = BattleUnitList::get_Instance();
    // The count can be taken once, since this routine switches units off but does not take them
    // from the list.
    const int32_t count = units->get_Count();
    for (int32_t index = 0; index < count; ++index)
    {
        // The wait comes before the unit is tested, so an empty place costs its 0.2 seconds too. A
        // party of four takes 4 * 0.2 seconds and the closing second, 1.8 seconds in all.
        co_yield step;
        BattleUnit* unit = units->GetAt(index);
        if (unit == nullptr || !PlayController::IsLive(unit->root))
            continue;
        if (PlayController::IsLive(burst))
        {
            burst->set_position(unit->root->get_position());
            PlayStage::PlayParticles(burst);
        }
        if (SoundManager* sounds = SoundManager::FindInScene())
            sounds->PlayExitCue();
        unit->root->get_gameObject()->SetActive(false);
    }
    co_yield WaitSeconds(1.0f);
    // The units are already switched off here. That does not matter to the recovery, which goes by
    // the list and the state of each unit's record and not by the scene object.
    PlayStage::RestoreByPercent(PlayStage::RecoveryPercent());
    owner->stage.SuspendForExit();
}
}  // namespace PlayGoal

using PlayGoal::goalLink;

// The link is replaced as a whole. To change a single callback, copy the current link, change the
// copy and set that.
void PlayStage::SetGoalLink(const GoalLink& link) { goalLink = link; }
// The reference is to the live link, so it shows the new callbacks after the next SetGoalLink.
// Keep a copy if the old ones are to be put back later.
const PlayController::GoalLink& PlayStage::GetGoalLink() { return goalLink; }

// The direction argument is not used: the goal routine itself passes zero to its close-ups.
PlayRoutine* PlayStage::CreateGoalRoutine(Vector3f) { return PlayRoutine::Make(PlayGoal::GoalSteps(&play)); }

PlayRoutine* PlayStage::CreateCloseUpRoutine(int32_t index, Vector3f direction)
{
    return PlayRoutine::Make(PlayGoal::CloseUpSteps(&play, index, direction));
}

PlayRoutine* PlayStage::CreateFollowSequence(int32_t index, float x, float y, float z)
{
    return CreateCloseUpRoutine(index, Vector3f(x, y, z));
}

PlayRoutine* PlayStage::CreatePartyExitRoutine() { return PlayRoutine::Make(PlayGoal::PartyExitSteps(&play)); }

// A unit leaves when the category of its data equals the leave mark. A null unit, a unit without
// this controller and one without data all stay, so callers such as the close-up may pass a null
// predecessor.
bool PlayStage::LeavesParty(BattleUnit* unit)
{
    if (unit == nullptr)
        return false;
    CharacterUnitModel* model = unit->GetControllerKind1();
    UserUnitData* data = model != nullptr ? model->get_Data() : nullptr;
    return data != nullptr && data->get_Category() == kLeaveMark;
}

// Called for each unit of the party, not just for leavers. For a leaver it drops the battle
// record, hides the unit, takes it from the list and refreshes the roster; the flag at the end is
// cleared for those who stay as well.
void PlayStage::RemoveLeaver(BattleUnit* unit)
{
    if (LeavesParty(unit))
    {
        ++play.leaversRemoved;
        if (PlayBattleLink::Get().removeRecord != nullptr)
            PlayBattleLink::Get().removeRecord(unit);
        unit->ResetPhaseEffects(false);
        // The ring's object is looked up now and handed over, since the routine that hides it does
        // so only after a frame.
        VexraEngine::GameObject* ring =
            PlayController::IsLive(unit->groundRing) ? unit->groundRing->get_gameObject() : nullptr;
        // The routine belongs to the controller and holds the unit itself, so it does not need the
        // unit's place in the list, which is given up below.
        play.StartCoroutine(CreateHideRoutine(unit, ring));
        if (unit->HasMarkerObject())
            unit->MarkerObject->SetActive(false);
        // This shortens the list under the caller's loop, which is why GoalSteps counts down:
        // taking out index 2 leaves indexes 1 and 0 as they were.
        BattleUnitList::get_Instance()->RemovePlayerUnit(unit);
        if (CharacterUnitModel* model = unit->GetControllerKind1())
            UnitRosterManager::get_Instance()->RefreshCurrentPartyUnits(model->GetUnitKey());
        GameLog::Info(cv::Format(CV_LIT(u"Play controller: a unit leaves the party at the goal ({0} left)"),
                                 BattleUnitList::get_Instance()->get_Count()));
    }
    unit->set_Flag2(false);
}

int32_t PlayStage::RecoveryPercent()
{
    // With a percentage of 0 the targets in RestoreByPercent are 0 too, so no gauge that holds
    // anything changes.
    return ModelTable::get_Instance()->GetIntValue(CV_LIT(kRecoveryKey), cv::BoxValue<int32_t>(0));
}

void PlayStage::RestoreByPercent(int32_t percent)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    for (int32_t i = 0; i < units->get_Count(); ++i)
    {
        // Active: a character whose record is deployed (state 0 or more).
        BattleUnit* unit = units->GetAt(i);
        CharacterUnitModel* controller = unit != nullptr ? unit->GetControllerKind1() : nullptr;
        if (controller == nullptr || controller->get_Data() == nullptr || controller->get_Data()->get_State() < 0)
            continue;
        // The product is formed in 64 bits: a maximum of 30000000 at 100 percent gives 3000000000,
        // more than an int32 holds. The division drops the fraction, so 30 percent of 155 is 46.
        const int32_t hp = static_cast<int32_t>(static_cast<int64_t>(controller->GetMaxHp()) * percent / 100);
        const int32_t sp = static_cast<int32_t>(static_cast<int64_t>(controller->GetMaxSp()) * percent / 100);
        // The target is a floor and is not added to the gauge. At 50 percent of 100, a unit with
        // 20 rises to 50 and a unit with 60 keeps its 60.
        if (controller->GetHp() < hp)
            controller->SetHp(hp);
        if (controller->GetSp() < sp)
            controller->SetSp(sp);
        // The report goes out for each active unit, even when neither gauge had to rise. The
        // link's callback replaces the server request for that unit.
        if (PlayGoal::goalLink.reportRecovery != nullptr)
        {
            PlayGoal::goalLink.reportRecovery(controller);
            continue;
        }
        auto* names = cv::New<cv::List<cv::Str>>();
        names->Add(CharacterUnitModel::CurrentStatAField());
        names->Add(CharacterUnitModel::CurrentStatBField());
        UnitRosterManager::get_Instance()->SendUnitItemsRequest(controller->GetUnitKey(), 0, names);
    }
}

// A pending stage record goes first and ends the stage without a recovery or a result. Only
// without one are the gauges raised and the result requested, either by the goal's own request or
// through RequestResult.
void PlayStage::ReportGoalResult()
{
    DataRecordSet* records = DataRecordSet::get_Instance();
    // The listeners run when an answer comes, which may be long after this call, so they test this
    // reference before they touch the stage.
    cv::Ref<PlayController> self(&play);
    if (records->HasPendingRecord())
    {
        const int32_t kind = records->PendingKind();
        if (ServerSession::get_Instance()->IsReady())
        {
            ++play.goalRecordsSent;
            GameLog::Info(cv::Format(CV_LIT(u"Play controller: the stage record of kind {0} is reported"), kind));
            auto* answered = RequestListener::FromLambda([self](ServerRequest* request) {
                if (self != nullptr)
                    self->stage.OnGoalRecordReceived(request);
            });
            // A record the server refuses leaves the stage as its answer would.
            auto* failed = RequestListener::FromLambda([self](ServerRequest*) {
                if (self != nullptr)
                    self->stage.AfterRecord();
            });
            PlayGoal::SendRecordOf(kind, answered, failed);
            return;
        }
        // Without a ready account the record is not dropped (the player's rewards with it): the
        // request layer keeps it as a tracked request and sends it on the next connection.
        ++play.goalRecordsKept;
        play.goalRoutine = nullptr;
        // The kind was read before this line. The log, the listeners and the send below use that
        // copy and do not ask the records again.
        records->DropRecord();
        GameLog::Info(cv::Format(
            CV_LIT(u"Play controller: the server account is not ready; the stage record of kind {0} goes out on the "
                   u"next connection"),
            kind));
        // The listener captures only the kind, not the controller: the stage is left below without
        // waiting, and the late answer touches nothing but the collection and the records.
        auto* answered = RequestListener::FromLambda([kind](ServerRequest* request) {
            ParamBag* answer = PlayGoal::AnswerOf(request);
            PlayGoal::ApplyRecordAnswer(answer, PlayGoal::ReadTextObject(PlayGoal::RecordTextOf(answer)));
            GameLog::Info(
                cv::Format(CV_LIT(u"Play controller: the kept stage record of kind {0} was delivered"), kind));
        });
        auto* failed = RequestListener::FromLambda([kind](ServerRequest*) {
            GameLog::Error(
                cv::Format(CV_LIT(u"Play controller: the kept stage record of kind {0} was not delivered"), kind));
        });
        PlayGoal::SendRecordOf(kind, answered, failed);
        AfterRecord();
        return;
    }

    RestoreByPercent(RecoveryPercent());
    const PlayStageLink& stage = PlayStageLink::Get();
    // The goal sends its own request only in play mode 1, with a ready session, on a stage that is
    // not local only, and when no result has been requested yet. A missing isLocalOnly callback
    // counts as not local.
    const bool ownResult = PlayWalk::PlayMode() == 1 && ServerSession::get_Instance()->IsReady() &&
                           !(stage.isLocalOnly != nullptr && stage.isLocalOnly()) && !play.resultRequested;
    if (!ownResult)
    {
        RequestResult();
        return;
    }
    // Set before the request goes out, so that a second call takes the RequestResult branch and
    // ShowContinueDialog returns at once while the answer is awaited.
    play.resultRequested = true;
    ++play.goalResultsSent;
    auto* answered = RequestListener::FromLambda([self](ServerRequest* request) {
        if (self != nullptr)
            self->stage.OnGoalResultReceived(request);
    });
    auto* failed = RequestListener::FromLambda([self](ServerRequest*) {
        if (self != nullptr)
            self->stage.OnGoalResultFailed();
    });
    const bool sent = goalLink.sendResult != nullptr
                          ? goalLink.sendResult(answered, failed)
                          : DataRecordSet::get_Instance()->RequestStatusChange(1, answered, failed);
    GameLog::Info(sent ? CV_LIT(u"Play controller: the stage result is requested")
                       : CV_LIT(u"Play controller: the stage result request waits for the connection"));
}

namespace PlayGoal
{
void ShowGoalPopup(PlayController* controller, int32_t badge)
{
    // Stored before the popup opens: the stage link's popup is not given the badge as an argument
    // and can find it only on the controller it receives.
    controller->goalBadge = badge;
    GameLog::Info(cv::Format(CV_LIT(u"Play controller: the result popup opens (number {0}, badge {1})"),
                             controller->profileNumber, badge));
    if (goalLink.showResultPopup != nullptr)
        goalLink.showResultPopup(controller->profileNumber, badge, controller);
    else if (PlayStageLink::Get().showResultPopup != nullptr)
        PlayStageLink::Get().showResultPopup(32, controller->profileNumber, controller);
    DataRecordSet::get_Instance()->ActivateFirst();
}
}  // namespace PlayGoal

void PlayStage::OnGoalResultReceived(ServerRequest* request)
{
    ParamBag* answer = PlayGoal::AnswerOf(request);
    const int32_t areaId = PlayGoal::AnswerInt(answer, CV_LIT(kAreaIdField));
    const int32_t points = PlayGoal::AnswerInt(answer, CV_LIT(kPointsField));
    int32_t badge = 0;
    if (PlayWalk::PlayMode() == 1)
    {
        // An unreadable answer gives id 0. When no area has the id, the badge stays 0 and no first
        // clear is reported.
        AreaRecord* area =
            MasterDataRegistry::get_Instance()->get_AreaTable()->Find([&](AreaRecord* a) { return a->id == areaId; });
        if (area != nullptr)
            badge = area->awardCount;
        AreaRewardProgress* progress = AreaRewardProgress::get_Instance();
        // The count is read before AddClaim below, so the claim of this very clear cannot be part
        // of it.
        if (area != nullptr && ServerSession::get_Instance()->IsReady() && progress->GetRecordCount(areaId) == 0)
        {
            if (goalLink.reportFirstClear != nullptr)
                goalLink.reportFirstClear(areaId);
            else
                GameSceneManager::ReportNumberedEvent(area->areaNumber);
        }
        UserCollectionModel::get_Instance()->RefreshSwitchedOnKinds();
        progress->AddClaim(areaId, points);
    }
    PlayGoal::ShowGoalPopup(&play, badge);
}

// A failed request still opens the popup, with badge 0 and without adding a claim.
void PlayStage::OnGoalResultFailed() { PlayGoal::ShowGoalPopup(&play, 0); }

void PlayStage::OnGoalRecordReceived(ServerRequest* request)
{
    ParamBag* answer = PlayGoal::AnswerOf(request);
    cv::Dictionary<cv::Str, cv::Str>* members = PlayGoal::ReadTextObject(PlayGoal::RecordTextOf(answer));
    if (PlayGoal::ApplyRecordAnswer(answer, members))
    {
        AfterRecord();
        return;
    }
    cv::Str popup;
    if (members != nullptr && members->TryGetValue(CV_LIT(kRecordPopupMember), popup) &&
        !cv::Str::IsNullOrEmpty(popup) && !(popup == cv::Str(CV_LIT(kNoPopupText))))
    {
        cv::List<int32_t>* numbers = nullptr;
        try
        {
            // The member is a text that holds JSON of its own, so it is parsed a second time: the
            // text [3,1,20] becomes the three numbers handed to the popup.
            numbers = JsonUtil::Deserialize<cv::List<int32_t>>(popup);
        }
        catch (System::Exception* e)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Play controller: the stage record's popup text is not read ({0})"),
                                      e->get_Message()));
        }
        // The popup needs three numbers; further ones are ignored. A shorter list, like a text
        // that was not read, goes on to AfterRecord.
        if (numbers != nullptr && numbers->get_Count() >= 3)
        {
            GameLog::Info(CV_LIT(u"Play controller: the stage record opens its popup"));
            if (goalLink.showRecordPopup != nullptr)
                goalLink.showRecordPopup(UserOptions::get_Instance()->IsAutoActive(), (*numbers)[0], (*numbers)[1],
                                         (*numbers)[2]);
            // The stage is not left yet, because the popup is open. EndPresentation makes the call
            // to AfterRecord that is skipped here.
            return;
        }
    }
    AfterRecord();
}

void PlayStage::AfterRecord()
{
    play.goalRoutine = nullptr;
    ++play.goalExits;
    GameLog::Info(CV_LIT(u"Play controller: the stage is left behind the loading cover"));
    cv::Ref<PlayController> self(&play);
    // The same delegate serves the loading cover and the failure branch below, so both leave in
    // the same order: the stage stops first, then the way home. The way home is taken even when
    // the controller is gone.
    auto* leave = cv::Delegate<void()>::FromLambda([self] {
        if (self != nullptr)
            self->stage.StopForSuspend();
        GameSceneManager::ReturnHome(true);
    });
    // A manager without its scene objects cannot show the cover: the failure is logged and the
    // stage is left at once (the player is never kept on a finished stage).
    GameSceneManager* manager = GameSceneManager::GetExisting();
    try
    {
        // Throwing here brings a missing manager into the same catch as a cover that fails, so
        // there is one fallback for both.
        if (manager == nullptr)
            cv::ThrowNullReference();
        manager->ShowLoadingCoverThen(leave);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Play controller: no loading cover ({0}); the stage is left at once"),
                                  e->get_Message()));
        leave->Invoke();
    }
}

// --- The reward presenter's end ------------------------------------------------------------------

void PlayStage::EndPresentation()
{
    GameLog::Info(CV_LIT(u"Play controller: the reward presentation is over"));
    AfterRecord();
}
}  // namespace Game
