#pragma once
// The stage of the game's "Field" scene: the area run's current stage, whose map the field
// (SceneBehaviour07) loads and builds from the stage's rows through the stage links
// (FieldStageLinks: the run's map, the enemies, objects, props and decorations drawn from the
// tables). Once the field is ready, the builder stands the player's current party (its filled
// slots in slot order, at most kMaxParty; each unit's body the view the field made of it through
// the stage links, FieldStageLinks::PartyView, else the stage's prefab "Stage/Party<i>") on the map's start
// cell and the cells behind it along -x, the leader first and facing +x; makes a battle unit of
// every enemy the field placed (its model from the placement's enemy row, its body the field's
// view), kept out of the battle until the party steps onto its cell or its alert area (its row's
// alertPattern as the field's area pattern: the field's reveal, answered here through the link's
// revealAround; those enemies join the battle and the turn change starts); takes the map's goal tile (FieldBase, at the map's exit)
// for the goal, open from the start; and begins the stage in the profile's play mode (a registered
// player's 1: the goal asks the server for the result).
//
//     FieldLinks
//     + Game.FieldStageLinks
//     Stage
//     + Game.ServedStageBuilder
//
// The game's rolls (the stage's draws and its battle) follow one seed taken from the engine's
// generator at Awake, before the field's start draws the stage, so a player run with
// -random-seed repeats its stage. Its lines for the scripted runs: "Stage: a party of N on X,Y,
// E enemies, the goal on X,Y", "Stage: the enemies on X,Y ...", "Stage: the boss KEY on X,Y" (a
// stage whose extra enemy stands on the field), every cell the leader enters
// ("Stage: cell X,Y"), "Stage: N enemies join the battle at X,Y", the battle's trace ("Stage: turn N",
// "Stage: NAME acts on X,Y", "Stage: NAME falls", "Stage: the turn report went out", "Stage: control
// returned"), the field events ("Stage: the field event is entered", "Stage: the field event closed, N
// markers on the field"; the play controller logs the event the walk meets) and "Stage: the stage ended". A field that is not ready after kReadyFrames frames, a map without a start cell that
// holds the party, or no play controller is logged and builds no stage. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SceneBehaviour07;

class ServedStageBuilder final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kMaxParty = 4;
    static constexpr int32_t kReadyFrames = 600;
    bool built = false, loggedEnd = false;
    int32_t waitedFrames = 0, loggedCells = 0;
    // The battle's trace already logged: the turn, the reports, the returns, the actor, the fallen.
    int32_t loggedTurn = 0, loggedReports = 0, loggedReturns = 0;
    // The field events already logged: entered and closed.
    int32_t loggedEventsEntered = 0, loggedEventsClosed = 0;
    BattleUnit* loggedActor = nullptr;
    cv::List<BattleUnit*>* loggedFallen = nullptr;
    PlayController* controller = nullptr;
    // The field's enemies not in the battle yet, and the alert pattern of each (its row's).
    cv::List<BattleUnit*>* hidden = nullptr;
    // Every enemy of the field, joined or not.
    cv::List<BattleUnit*>* enemies = nullptr;
    cv::List<int32_t>* alertPatterns = nullptr;

    void Awake();
    void Update();
    void OnDestroy();
    // Builds the stage on the ready field; false (logged) when it cannot.
    bool Build(SceneBehaviour07* field);
    // The enemies whose cell or alert area (the field's area pattern of the row's alertPattern
    // around the enemy) holds the cell join the battle; whether any did.
    bool RevealAround(GridCell cell);
    // The battle's trace lines since the last call.
    void LogBattle();

    CV_CLASS(ServedStageBuilder, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(built, loggedEnd, waitedFrames, loggedCells, loggedTurn, loggedReports, loggedReturns, loggedEventsEntered, loggedEventsClosed, loggedActor, loggedFallen, controller, hidden, enemies, alertPatterns), CV_METHODS(Awake, Update, OnDestroy));
};
}  // namespace Game
