#pragma once
// The walks of the play controller: the player's character walking to a scene object (WalkTo, the
// arrival and talk-end callbacks) and, on a stage, the leader's walk along the searched route cell
// by cell with the followers and the companion behind it, the destination picked by a hold and
// confirmed by the release, the path line, the minimap and the entry of the goal tile; and the
// frame's input (HandleInput). The state it works on is the controller's (the route, pathCells,
// the destination, the walk flags); the controller owns it and calls these.
//
//     controller->walk.WalkTo(spot, cv::Bind<&NpcTalkPoint::ArriveAndTalk>(talkPoint), facing);
//
// Route finding for the field's characters is one step to a live target until the field scene's
// own comes; the move places the character there at once and then calls the arrival callback.
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class FieldMarkerRecord;

class PlayWalk final : public PlayPart
{
public:
    explicit PlayWalk(PlayController& owner) : PlayPart(owner) {}
    // The kind of a field event met on the way (the arrival's is PlayAttacks::kInstantEventKind).
    static constexpr int32_t kPassEventKind = 1;

    // Stops the current walk, then walks to the target; onArrive runs on arrival (dropped when the
    // route has no steps); facing is the direction to face there.
    // What a new walk tells the field (its manager forgets the pending talk): the field's class
    // registration (RegisterFieldClasses) sets it; until then a walk tells nothing.
    static void SetWalkStartedHook(void (*hook)());
    void WalkTo(VexraEngine::GameObject* target, cv::Delegate<void()>* onArrive, Vector3f facing);
    // Forgets the destination and the arrival callback.
    void ClearDestination();
    // The route to the target: one step to a live target, none otherwise.
    void ComputeRoute(VexraEngine::GameObject* target);
    // Moves along the route; on reaching its end the arrival callback runs (taken first, so a
    // callback that starts a new walk keeps the new one).
    void StartMove();
    void StopCompanionEffects();
    // Runs a presentation step of the scene manager (its black screen, its camera effect): a
    // failure there (a manager without its scene objects) is logged and the stage goes on.
    static void OnSceneManager(void (*step)(GameSceneManager* manager));
    // The play mode (the profile's mode code; 0 without a loaded profile).
    static int32_t PlayMode();
    // Walking.
    void SelectDestination(VexraEngine::Transform* tile);
    void ConfirmDestination();
    void DrawPath();
    void SetPathLinePoints(int32_t count);
    // A step onto a path cell (the pass event of the cell the leader enters: kind 1, no data) or
    // the walk's end (the arrival event at the destination's cell: kind 2, the marker's row id as
    // its data); either event becomes the play's field event and the leader's approach starts.
    void AdvancePath();
    // The field event of a marker met by the walk; an event already being approached is not met
    // again.
    void MeetFieldEvent(FieldMarkerRecord* marker, int32_t kind);
    void StopWalking(bool stopAuto);
    void SetPartyWalking(bool flag);
    void PlayLeaderWalk(BattleUnit* unit, bool flag);
    static void SetWalkBlend(BattleUnit* unit, float value);
    void HideMarkers();
    bool TryEnterGoal();
    bool IsGoalTile(VexraEngine::Transform* tile);
    void StartGoal();
    void UpdateCompanion(VexraEngine::Transform* follower);
    void UpdateMinimap();
    void FollowerStep();
    // Input.
    bool HandleInput();
    bool CanSelect();
    void UpdateDarknessForTile(VexraEngine::Transform* tile, bool force);
    // The destination's path search (stop distance 1, at most 100 expansions, the route backwards;
    // none: the no-route notice and no path) and its line (drawn with the walk halted, or cleared).
    void SearchPathTo(GridPoint from, GridPoint to);
    void ShowSearchedPath();

};
}  // namespace Game
