#pragma once
// The test stage's field-event run (the game bundle's "Field" scene with its test stage builder,
// Samples/Game), for the scripted run of the field's events and treasures against the game
// server: at each step's frame (its own frame count from its first update) it lays the step's
// object (a prefab of resources/Stage) on a cell before the leader, makes it the controller's
// current field event and starts the leader's approach to it (the controller's event approach),
// which enters it. The steps, each at its frame (0: not run):
//   treasureFrame  a treasure ("Stage/Treasure", stage object treasureId): request kind 1, its
//                  answer's grants shown as the reward notices;
//   gatherFrame    a gathering point ("Stage/GatheringPoint", gatherId) with the item storage
//                  marked full: the storage-full message, the event stays;
//   freeFrame      the storage freed, the same event entered again: request kind 2;
//   specialFrame   special objects 101 and 102 ("Stage/SpecialObject", specialIds "A B"), each
//                  a special sound and request kind 2;
//   offerFrame     an event of the second currency (offerId) with one video offer left: the
//                  offer's box, answered with its first button (watch), whose video's outcome is
//                  videoOutcome (0 completed, 1 failed, 2 skipped, another value is taken as
//                  skipped: a video not completed declines).
//   viewFrame      an event only viewed ("Stage/EventView", its field-event part of sub-kind 9,
//                  stage object viewId): its view opens, it is entered and closed unmoved (the
//                  request its entry sends closes it once more when answered);
// Then the stage's end, each at its frame (0: not run):
//   trapFrame      a cell trap laid trapAhead cells before the leader (the controller's pooled
//                  marker); the leader's step onto its cell is traced once;
//   musicFrame     the stage music (the controller's hook; the music source's clip is traced);
//   healFrame      the heal effect (kHealEffect, made once) played at the leader;
//   goalFrame      the trap's tile (without a trap the one five cells ahead) picked and confirmed
//                  (as two taps on it), the party walks onto it; kGoalLegFrames later the goal
//                  tile (goalX, goalY): the party walks there and the goal runs (the close-up,
//                  the result, popup 32): the gap between the leader and the second unit is
//                  traced at the goal's start and kCloseUpFrames into the close-up;
//   actorFrame     the scene actors: by number (kActorNumber, its character row's key) and by key
//                  (kActorKey, no row: id 0), each found again by both searches; the one by key
//                  destroyed, a destroy no search finds (kMissingActor) changing nothing;
//   pathFrame      the scene's line path (kLinePath): its third corner moved a cell and refreshed,
//                  the path's corners and the rebuild the refresh made traced;
//   exitFrame      the party exit (as an escape item starts it): the units vanish, then home.
// The run's link to the controller's field services (PlayController::FieldEventLink) sends the
// requests through the reward manager with the reward notices on, and traces every callback the
// controller hands out: "FieldEventRun: request kind K", "... done kind K", "... failed kind K",
// the messages ("message TYPE: TEXT") and the sounds; each step logs its start and, a frame after
// its last callback, whether its event is still on the field. Its message shower answers the
// offer's box itself and passes every other box on to the game's (the storage-full message shows),
// which it puts back when it is destroyed, with the controller's link.
//
//     Events
//     + Game.FieldEventRun treasureFrame=120 gatherFrame=220 freeFrame=300 offerFrame=380
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/Play/PlayController.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{
class FieldEventRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char16_t kTreasurePrefab[] = u"Stage/Treasure";
    static constexpr char16_t kGatherPrefab[] = u"Stage/GatheringPoint";
    static constexpr char16_t kSpecialPrefab[] = u"Stage/SpecialObject";
    static constexpr char16_t kViewPrefab[] = u"Stage/EventView";
    static constexpr char16_t kHealEffect[] = u"Effects/BattleHeal";
    static constexpr char16_t kLinePath[] = u"LinePath";
    static constexpr int32_t kActorNumber = 100002, kMissingActor = 999999;
    static constexpr char16_t kActorKey[] = u"story_guide";
    // The event kind of a treasure (an object that leaves the field and opens).
    static constexpr int32_t kTreasureKind = 1;
    // The frames between the walk's first leg (five cells ahead) and the pick of the goal.
    static constexpr int32_t kGoalLegFrames = 150;
    // The close-up's trace: at the goal's start and this many frames into it.
    static constexpr int32_t kCloseUpFrames = 30;
    int32_t treasureFrame = 0, gatherFrame = 0, freeFrame = 0, specialFrame = 0, offerFrame = 0;
    int32_t treasureId = 403001, gatherId = 409001, offerId = 409002, viewId = 403201, viewFrame = 0;
    cv::Str specialIds = cv::EmptyString();
    int32_t videoOutcome = 2;
    int32_t trapFrame = 0, trapAhead = 2, musicFrame = 0, healFrame = 0, goalFrame = 0, exitFrame = 0;
    int32_t pathFrame = 0, actorFrame = 0;
    int32_t goalX = 22, goalY = 10;
    GridCell trapCell{-1, -1};
    bool tracedTrapStep = false;
    int32_t goalSeenFrame = 0;
    // The entries counted before the viewed event's approach (-1: none traced now).
    int32_t viewEntered = -1;
    int32_t frame = 0;
    bool itemsFull = false;
    PlayController* controller = nullptr;
    // The callbacks handed to the request layer, held until the run ends.
    cv::List<RequestListener*>* listeners = nullptr;
    int32_t eventSerial = 0;
    int32_t tracedClosed = 0, tracedStops = 0;

    void Update();
    void OnDestroy();

    CV_CLASS(FieldEventRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(treasureFrame, gatherFrame, freeFrame, specialFrame, offerFrame, treasureId, gatherId,
                           offerId, specialIds, videoOutcome, viewId, viewFrame),
             CV_SERIALIZED(trapFrame, trapAhead, musicFrame, healFrame, goalFrame, exitFrame, pathFrame, actorFrame,
                           goalX, goalY),
             CV_NONSERIALIZED(trapCell, tracedTrapStep, goalSeenFrame, viewEntered),
             CV_NONSERIALIZED(frame, itemsFull, controller, listeners, eventSerial, tracedClosed, tracedStops),
             CV_METHODS(Update, OnDestroy));

private:
    // Lays the prefab on the cell ahead of the leader, sets it as the current event and starts the
    // leader's approach.
    void Approach(const char16_t* prefab, int32_t kind, int32_t id, int32_t ahead);
    void Link();
    void TraceEvent();
    void RunStageEnd();
    // Picks and confirms the tile of the cell (as two taps on it do).
    void PickTile(GridPoint cell);
    void TraceCloseUp(cv::Str when);
    void MoveLinePathCorner();
    void RunActors();
};
}  // namespace Game
