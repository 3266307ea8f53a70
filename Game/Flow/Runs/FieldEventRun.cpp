/*
 * Plays a timetable of field steps on the play controller and logs what comes back. Update counts
 * frames, finds the controller, has Link install the callbacks and the message shower once, then
 * starts each step whose frame has come. Event steps go through Approach, which lays an object,
 * makes it the current event and starts the leader's approach. The answers arrive later in
 * SendTraced's listeners and in AnswerBox, free functions that share activeRun and gameShower with
 * the run. OnDestroy clears the link and puts the game's shower back.
 */
#include "Game/Flow/Runs/FieldEventRun.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/Scene/Effects/PathPointMarker.h"
#include "Game/Scene/Effects/ScenePathLine.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Format.h"

#include <cmath>
#include <vector>

namespace Game
{
namespace
{
// The run whose link is set (one run a scene), and the game's shower it passes boxes on to.
FieldEventRun* activeRun = nullptr;
MessageDialogShower gameShower = nullptr;

void Trace(cv::Str line) { GameLog::Info(cv::Str("FieldEventRun: ") + line); }

// The grants of a user action's answer, one line each (what the reward notices show).
void TraceRewards(ServerRequest* request)
{
    if (request == nullptr || request->message == nullptr)
        return;
    // The grants are JSON held as text inside the answer, so they are read out as a string first
    // and parsed on their own below. An answer without them logs nothing.
    const cv::Str text =
        ResultReader::Text(ResultReader::Answer(request->message), RewardManager::ActionDataKey());
    if (cv::Str::IsNullOrEmpty(text))
        return;
    UserValueRecord* bundle = JsonUtil::Deserialize<UserValueRecord>(text);
    if (bundle == nullptr || bundle->entries == nullptr)
        return;
    for (UserValueEntry* entry : *bundle->entries)
        if (entry != nullptr)
            Trace(cv::Format(CV_LIT(u"reward kind {0} key {1} count {2}"), entry->int1, entry->text1, entry->int2));
}

// Wraps the caller's two listeners in ones that log first and then pass the request on, so the
// controller gets its answer as if it had sent the action itself. The record must not be null, as
// its kind is read at once.
bool SendTraced(UserValueRecord* record, RequestListener* done, RequestListener* failed)
{
    const int32_t kind = record->GetA();
    auto orDash = [](cv::Str text) { return cv::Str::IsNullOrEmpty(text) ? cv::Str(CV_LIT(u"-")) : text; };
    Trace(cv::Format(CV_LIT(u"request kind {0} (B {1}, C {2}, D {3})"), kind, orDash(record->GetB()),
                     orDash(record->GetC()), orDash(record->GetD())));
    // The kind is captured as a number, so the later log line does not depend on what becomes of
    // the record.
    auto* tracedDone = RequestListener::FromLambda([kind, done](ServerRequest* request) {
        Trace(cv::Format(CV_LIT(u"done kind {0}"), kind));
        // Logged ahead of the caller's listener, so the grants stand in the log before whatever
        // that listener sets off.
        TraceRewards(request);
        if (done != nullptr)
            done->Invoke(request);
    });
    auto* tracedFailed = RequestListener::FromLambda([kind, failed](ServerRequest* request) {
        Trace(cv::Format(CV_LIT(u"failed kind {0}"), kind));
        if (failed != nullptr)
            failed->Invoke(request);
    });
    // The wrappers keep done and failed only as captured pointers, so the list holds all four and
    // not just the two that are sent. A null done or failed is added as a null entry.
    if (activeRun != nullptr && activeRun->listeners != nullptr)
        for (RequestListener* listener : {done, failed, tracedDone, tracedFailed})
            activeRun->listeners->Add(listener);
    return RewardManager::get_Instance()->SendUserAction(record, tracedDone, tracedFailed,
                                                         RewardManager::kNotifyNotice);
}

System::Object* AnswerBox(int32_t type, cv::Str text, cv::Delegate<void()>* onConfirm, cv::Delegate<void()>* onSecond,
                          cv::Str iconName, cv::Str valueText, cv::Str text3, cv::Str text4)
{
    Trace(cv::Format(CV_LIT(u"message {0}: {1}"), type, text));
    // The offer's box is answered at once with its first button: the video, whose outcome the run
    // set; every other box is the game's.
    if (type != 4)
        return gameShower != nullptr ? gameShower(type, text, onConfirm, onSecond, iconName, valueText, text3, text4)
                                     : nullptr;
    // An offer without a confirm callback is dropped with only its message logged; onSecond is not
    // called for an offer in either case.
    if (onConfirm != nullptr)
    {
        static constexpr const char* kOutcomes[] = {"completed", "failed", "skipped"};
        // Read and logged before the confirm runs, so this line comes ahead of anything the video
        // leads to. A number outside 0 to 2 prints as "?" instead of indexing past the names.
        const int32_t outcome = static_cast<int32_t>(AdsHelper::GetNextOutcome());
        Trace(cv::Str("the offer's video is watched: ") +
              cv::Str(outcome >= 0 && outcome < 3 ? kOutcomes[outcome] : "?"));
        onConfirm->Invoke();
    }
    return nullptr;
}

// Collects each run of digits as one number and takes every other character as a separator, so
// "101 102" and "101,102" both give 101 and 102. A minus sign separates too, so no id is negative.
// Null or empty text gives an empty list.
std::vector<int32_t> ParseIds(cv::Str text)
{
    std::vector<int32_t> ids;
    if (text.IsNull())
        return ids;
    int32_t value = 0;
    // Tells a number of value 0 from no digits at all, so "0" still yields an id while double
    // spaces yield nothing.
    bool any = false;
    // Goes one step past the end and reads a space there, so a number that ends the text is stored
    // by the same branch as the others: "101 102" has length 7, and 102 is pushed at i = 7.
    for (int32_t i = 0; i <= text.Length(); ++i)
    {
        const char16_t c = i < text.Length() ? text.Chars()[i] : u' ';
        if (c >= u'0' && c <= u'9')
        {
            // Shifts the digits read so far one place to the left: "101" goes 1, 10, 101.
            value = value * 10 + (c - u'0');
            any = true;
        }
        else if (any)
        {
            ids.push_back(value);
            value = 0;
            any = false;
        }
    }
    return ids;
}
}  // namespace

// Runs once, in the frame the controller is found and before the first step can start, so that no
// step's request or message goes out untraced.
void FieldEventRun::Link()
{
    activeRun = this;
    listeners = cv::New<cv::List<RequestListener*>>();
    PlayController::FieldEventLink link;
    // Only storage 1 can report full, and only while itemsFull is set. The flag is read through
    // activeRun at each call, so the gather and free steps switch the answer without a new link.
    link.storageFull = [](int32_t storage) { return storage == 1 && activeRun != nullptr && activeRun->itemsFull; };
    link.playFieldObjectSound = [] { Trace(CV_LIT(u"the field object's sound")); };
    link.playSpecialObjectSound = [] { Trace(CV_LIT(u"the special object's sound")); };
    // Fixed answers in place of the player's state and of chance, so the steps do not vary between
    // runs.
    link.hasBonusPass = [] { return false; };
    link.treasureRate = [] { return 0; };
    link.roll = [] { return 50; };
    link.sendAction = &SendTraced;
    PlayFieldEvents::SetFieldEventLink(link);
    // Must be read before the next line replaces it; otherwise AnswerBox would be kept as the
    // game's shower and pass its boxes to itself without end.
    gameShower = GetMessageDialogShower();
    SetMessageDialogShower(&AnswerBox);
    AdsHelper::SetNextOutcome(videoOutcome == 0   ? AdsHelper::Outcome::Completed
                              : videoOutcome == 1 ? AdsHelper::Outcome::Failed
                                                  : AdsHelper::Outcome::Skipped);
    // Both offers start at 0; the offer step raises the event one to 1 when its frame comes.
    ParameterStore::Set(CV_LIT(PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
    ParameterStore::Set(CV_LIT(PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(0));
}

void FieldEventRun::OnDestroy()
{
    // A run that never found a controller has not linked anything, so it must leave the link and
    // the shower as they are.
    if (activeRun != this)
        return;
    PlayFieldEvents::SetFieldEventLink({});
    SetMessageDialogShower(gameShower);
    gameShower = nullptr;
    activeRun = nullptr;
}

void FieldEventRun::Update()
{
    // Counted while the controller is still being sought, so a step whose frame passes before then
    // is skipped. The value is at least 1 from here on, which is why steps left at 0 never match
    // even where no test for above zero stands.
    ++frame;
    if (controller == nullptr)
    {
        controller = PlayController::FindTagged();
        if (controller == nullptr)
            return;
        Link();
    }
    if (frame == treasureFrame)
    {
        Trace(CV_LIT(u"a treasure"));
        Approach(kTreasurePrefab, kTreasureKind, treasureId, 1);
    }
    if (frame == gatherFrame)
    {
        Trace(CV_LIT(u"a gathering point with the item storage full"));
        // Set before the approach starts, so the storage callback already answers full when the
        // controller asks.
        itemsFull = true;
        Approach(kGatherPrefab, PlayAttacks::kInstantEventKind, gatherId, 1);
    }
    if (frame == freeFrame)
    {
        Trace(CV_LIT(u"the storage freed, the gathering point again"));
        itemsFull = false;
        // Nothing new is laid here: the approach is started again for the event the gather step
        // left current. If that event or its anchor is gone, only a line is logged.
        FieldEventRecord* event = controller->currentFieldEvent;
        if (event != nullptr && PlayController::IsLive(event->anchor))
            controller->StartCoroutine(controller->attacks.CreateEventApproach(BattleUnitList::get_Instance()->GetAt(0)));
        else
            Trace(CV_LIT(u"no event stayed"));
    }
    const std::vector<int32_t> specials = ParseIds(specialIds);
    // The special objects start 60 frames apart: with specialFrame 400 and the ids 101 and 102,
    // 101 is laid at 400 and 102 at 460.
    for (size_t i = 0; i < specials.size(); ++i)
        if (specialFrame > 0 && frame == specialFrame + static_cast<int32_t>(i) * 60)
        {
            Trace(cv::Format(CV_LIT(u"special object {0}"), specials[i]));
            Approach(kSpecialPrefab, PlayAttacks::kInstantEventKind, specials[i], 1);
        }
    if (frame == offerFrame)
    {
        Trace(CV_LIT(u"an event with a video offer"));
        // The offer has to be in the store before the event is entered, so it is set ahead of the
        // approach.
        ParameterStore::Set(CV_LIT(PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(1));
        Approach(kGatherPrefab, PlayAttacks::kInstantEventKind, offerId, 1);
    }
    if (viewFrame > 0 && frame == viewFrame)
    {
        Trace(CV_LIT(u"an event only viewed"));
        // Read before the approach, so an entry made while the approach starts is counted as well.
        const int32_t entered = controller->fieldEventsEntered;
        Approach(kViewPrefab, PlayAttacks::kInstantEventKind, viewId, 1);
        viewEntered = entered;
    }
    // Waits, over as many frames as it takes, for the entry count to leave its noted value, logs
    // the difference once and goes back to -1 to stop watching.
    if (viewEntered >= 0 && controller->fieldEventsEntered != viewEntered)
    {
        Trace(cv::Format(CV_LIT(u"the viewed event entered {0} time(s)"),
                         controller->fieldEventsEntered - viewEntered));
        viewEntered = -1;
    }
    // Both run after the event steps, so a change a step makes at once is logged in the same
    // frame.
    RunStageEnd();
    TraceEvent();
}

void FieldEventRun::PickTile(GridPoint cell)
{
    GameSceneManager* field = GameSceneManager::GetInstance();
    VexraEngine::Transform* tile = field != nullptr ? field->GetObjectByIndex(cell) : nullptr;
    if (!PlayController::IsLive(tile))
    {
        Trace(cv::Format(CV_LIT(u"no tile on {0},{1}"), cell.x, cell.y));
        return;
    }
    Trace(cv::Format(CV_LIT(u"the tile {0},{1} picked"), cell.x, cell.y));
    // The press picks the tile (the path shown, the walk held), its release lets the walk go.
    controller->walk.SelectDestination(tile);
    // Cleared by hand ahead of the confirm, the same order PlayWalk::HandleInput keeps when a
    // press is released.
    controller->walkHalted = false;
    controller->walk.ConfirmDestination();
}

void FieldEventRun::TraceCloseUp(cv::Str when)
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    BattleUnit* first = units->GetAt(0);
    BattleUnit* second = units->GetAt(1);
    if (first == nullptr || second == nullptr || !PlayController::IsLive(first->root) ||
        !PlayController::IsLive(second->root))
    {
        Trace(when + cv::Str(": no second unit"));
        return;
    }
    const Vector3f d = second->root->get_position() - first->root->get_position();
    // In tenths of a cell, rounded: the steps of the fixed frame time repeat from run to run.
    const int32_t tenths = static_cast<int32_t>(std::lround(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 10.0f));
    // Whole cells and the tenth are printed apart: a gap of (1, 0.5, 0) is about 1.118 cells,
    // which rounds to 11 tenths and prints as 1.1.
    Trace(cv::Format(CV_LIT(u"{0}: the second unit {1}.{2} cells from the leader"), when, tenths / 10, tenths % 10));
}

void FieldEventRun::MoveLinePathCorner()
{
    VexraEngine::GameObject* pathObject = VexraEngine::GameObject::Find(PlayText(kLinePath));
    ScenePathLine* path = PlayController::IsLive(pathObject) ? pathObject->GetComponent<ScenePathLine>() : nullptr;
    // At least three children are required, which makes GetChild(2) below valid.
    if (path == nullptr || pathObject->get_transform()->get_childCount() < 3)
    {
        Trace(CV_LIT(u"no line path of three corners or more"));
        return;
    }
    // Kept so that the trace shows only the rebuilds made by this refresh, not the path's total.
    const int32_t before = path->rebuilds;
    VexraEngine::Transform* corner = pathObject->get_transform()->GetChild(2);
    corner->set_position(corner->get_position() + Vector3f(1.0f, 0.0f, 0.0f));
    // Moving the corner and refreshing are separate steps: a corner without a marker is still
    // moved, but no refresh is asked for here.
    if (PathPointMarker* point = corner->GetComponent<PathPointMarker>(); point != nullptr)
        point->RefreshPath();
    Trace(cv::Format(CV_LIT(u"the line path's third corner moved: {0} corners redrawn ({1} rebuild)"),
                     pathObject->get_transform()->get_childCount(), path->rebuilds - before));
}

// Makes one actor by number and one by key, checks that the searches lead back to the same
// objects, then destroys the second and logs what is left.
void FieldEventRun::RunActors()
{
    auto describe = [](SceneObjectHandle* actor) -> cv::Str {
        if (actor == nullptr)
            return CV_LIT(u"none");
        const int32_t models = PlayController::IsLive(actor->root) ? actor->root->get_childCount() : 0;
        return cv::Format(CV_LIT(u"id {0}, key {1}, {2} model(s)"), actor->actorId, actor->actorKey, models);
    };
    SceneObjectHandle* byNumber = controller->fieldEvents.GetOrCreateActorById(kActorNumber);
    SceneObjectHandle* byKey = controller->fieldEvents.GetOrCreateActorByKey(PlayText(kActorKey));
    Trace(cv::Str("the actor by number: ") + describe(byNumber));
    Trace(cv::Str("the actor by key: ") + describe(byKey));
    // The actor by number must be found by its id and by its own key, and asking for it a second
    // time must return the same pointer and not a second actor. A failed creation counts as not
    // found.
    const bool foundAgain = byNumber != nullptr && controller->fieldEvents.FindActorById(kActorNumber) == byNumber &&
                            controller->fieldEvents.FindActorByKey(byNumber->actorKey) == byNumber && byKey != nullptr &&
                            controller->fieldEvents.FindActorByKey(PlayText(kActorKey)) == byKey &&
                            controller->fieldEvents.GetOrCreateActorById(kActorNumber) == byNumber;
    Trace(foundAgain ? CV_LIT(u"both actors found again") : CV_LIT(u"an actor is not found again"));
    // Comes after the search check, which needs this actor still there. The count logged below is
    // taken after both destroys, so it also shows whether the one for the missing id removed
    // anything.
    controller->fieldEvents.DestroyActorByKey(PlayText(kActorKey));
    controller->fieldEvents.DestroyActorById(kMissingActor);
    Trace(cv::Format(CV_LIT(u"the actor by key destroyed: {0} scene actor(s) left, by key {1}"),
                     controller->sceneActors != nullptr ? controller->sceneActors->get_Count() : 0,
                     controller->fieldEvents.FindActorByKey(PlayText(kActorKey)) == nullptr ? CV_LIT(u"none")
                                                                                 : CV_LIT(u"still found")));
}

void FieldEventRun::RunStageEnd()
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    if (trapFrame > 0 && frame == trapFrame && leader != nullptr)
    {
        const GridCell at = leader->GetCell();
        // Ahead means along x: a leader on 4,10 with trapAhead 2 gets the trap on 6,10.
        trapCell = GridCell{at.x + trapAhead, at.y};
        controller->fieldEvents.PlaceCellTrap(trapCell, leader, 1.0f);
        Trace(cv::Format(CV_LIT(u"a trap marker on {0},{1} ({2} traps, {3} markers made)"), trapCell.x, trapCell.y,
                         controller->cellTraps != nullptr ? controller->cellTraps->get_Count() : 0,
                         controller->markersMade));
    }
    // trapCell starts at x -1, which stands for no trap laid. The flag keeps the line to the first
    // step, however long the leader stays on the cell.
    if (!tracedTrapStep && trapCell.x >= 0 && leader != nullptr && leader->GetCell() == trapCell)
    {
        tracedTrapStep = true;
        Trace(cv::Format(CV_LIT(u"the leader walks on the trap marker on {0},{1}"), trapCell.x, trapCell.y));
    }
    if (musicFrame > 0 && frame == musicFrame)
    {
        controller->effects.PlayStageMusic();
        // The clip is read in the same frame, right after the music was asked for. A missing sound
        // manager, source or clip logs "none playing".
        SoundManager* sounds = SoundManager::FindInScene();
        VexraEngine::AudioClip* clip = sounds != nullptr && PlayController::IsLive(sounds->musicSource)
                                           ? sounds->musicSource->get_clip()
                                           : nullptr;
        Trace(cv::Str("the stage music: ") +
              (PlayController::IsLive(clip) ? cv::Str(clip->get_name()) : cv::Str("none playing")));
    }
    if (healFrame > 0 && frame == healFrame && leader != nullptr)
    {
        // The effect is made only when the controller has no live one; otherwise the existing one
        // is played again.
        if (!PlayController::IsLive(controller->healEffect))
            if (GameSceneManager* field = GameSceneManager::GetInstance())
                controller->healEffect = field->InstantiateResourceAtRoot(PlayText(kHealEffect));
        const Vector3f at = leader->field.GetWorldPoint();
        controller->effects.PlayHealEffectAt(at.x, at.y, at.z);
        Trace(CV_LIT(u"the heal effect at the leader"));
    }
    // The count is read two frames after the effect was played. Without the test for above zero, a
    // healFrame of 0 would match at frame 2.
    if (frame == healFrame + 2 && healFrame > 0)
        Trace(cv::Format(CV_LIT(u"heal effects played: {0}"), controller->healEffectPlays));
    // The walk as the taps make it: onto the trap's cell (five cells ahead without a trap), then the
    // goal once the party stands.
    if (goalFrame > 0 && frame == goalFrame && leader != nullptr)
        PickTile(trapCell.x >= 0 ? GridPoint{trapCell.x, trapCell.y}
                                 : GridPoint{leader->GetCell().x + 5, leader->GetCell().y});
    // The second pick comes after a fixed wait, not on arrival: with goalFrame 500 the goal is
    // picked at 650, wherever the party is by then.
    if (goalFrame > 0 && frame == goalFrame + kGoalLegFrames)
        PickTile(GridPoint{goalX, goalY});
    // The goal's close-up: the gap between the leader and the second unit when the goal starts and
    // half a second into the close-up.
    if (controller->goalStarted && goalSeenFrame == 0)
        goalSeenFrame = frame;
    // goalSeenFrame is latched the first time the goal is seen started, so there are two traces:
    // seen at 700, the gap is logged at 700 and again at 730.
    if (goalSeenFrame > 0 && (frame == goalSeenFrame || frame == goalSeenFrame + kCloseUpFrames))
        TraceCloseUp(frame == goalSeenFrame ? CV_LIT(u"the goal starts") : CV_LIT(u"the close-up"));
    if (pathFrame > 0 && frame == pathFrame)
        MoveLinePathCorner();
    if (actorFrame > 0 && frame == actorFrame)
        RunActors();
    if (exitFrame > 0 && frame == exitFrame)
    {
        Trace(CV_LIT(u"the party exit"));
        controller->StartPartyExit();
    }
}

void FieldEventRun::Approach(const char16_t* prefab, int32_t kind, int32_t id, int32_t ahead)
{
    BattleUnit* leader = BattleUnitList::get_Instance()->GetAt(0);
    GameSceneManager* field = GameSceneManager::GetInstance();
    if (leader == nullptr || field == nullptr)
    {
        Trace(CV_LIT(u"the stage has no leader"));
        return;
    }
    const GridCell at = leader->GetCell();
    const GridPoint cell{at.x + ahead, at.y};
    VexraEngine::Transform* anchor = field->InstantiateResourceAtRoot(PlayText(prefab));
    if (anchor == nullptr)
    {
        Trace(cv::Str("no prefab ") + PlayText(prefab));
        return;
    }
    anchor->set_position(GameSceneManager::WorldOfCell(cell));
    // Gives each laid object its own number, 7001 for the first, even when two steps use the same
    // id.
    ++eventSerial;
    // The approach is given only the leader, so the event has to be the controller's current one
    // before the coroutine starts.
    controller->SetFieldEvent(kind, id, 7000 + eventSerial, cell, anchor);
    controller->StartCoroutine(controller->attacks.CreateEventApproach(leader));
}

// Logs only when one of the two counters has moved since the last line. Both remembered values
// start at 0, so nothing is logged until the first close or storage stop.
void FieldEventRun::TraceEvent()
{
    // Each frame the event changed hands: whether it is still on the field, the input's lock.
    if (controller->fieldEventsClosed == tracedClosed && controller->storageFullStops == tracedStops)
        return;
    tracedClosed = controller->fieldEventsClosed;
    tracedStops = controller->storageFullStops;
    FieldEventRecord* event = controller->currentFieldEvent;
    // An event record whose anchor is no longer live counts as gone, even if the controller still
    // holds the record.
    const bool stays = event != nullptr && PlayController::IsLive(event->anchor);
    Trace(cv::Format(CV_LIT(u"events closed {0}, storage stops {1}, event {2}, input {3}"), tracedClosed, tracedStops,
                     stays ? CV_LIT(u"stays") : CV_LIT(u"gone"),
                     controller->inputLocked ? CV_LIT(u"locked") : CV_LIT(u"free")));
}
}  // namespace Game
