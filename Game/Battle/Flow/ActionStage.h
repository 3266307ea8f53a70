#pragma once
// The play controller as the unit action machine, its states and the battle commands see it: the
// field's play controller (Game/Flow, above the battle) implements it. It hosts the machine's
// per-frame routine and gives the frame time, answers the battle's flags, prepares and ends a
// unit's turn, strikes, and speaks for the scene: the tiles of the grid (a cell's tile and the top
// of its collider), a unit's world position, facing and animation, the tile events and the slot
// markers' scene objects.
//
//     class FieldPlay : public System::Object, public Game::IActionStage { ... };
//     auto* machine = Game::UnitActionMachine::Make(play);   // every state's owner is the stage
//     machine->StartTurn(unit, 0, true);                     // the stage's routine runs it
//
// The operations, in their groups:
//     routine          StartRoutine, StopRoutine (a coroutine on the controller), GetFrameTime
//     battle flags     IsBattleRunning, IsSpecialActionActive, the scripted event's answers
//                      (IsEventReady, TakesUnit, GetRecordFlag, ShowsSkippedTurn)
//     the turn         ShowSkippedTurnMessage, ApplyCellHazard, RefreshBlockedCells,
//                      BuildActionEntries, UpdateUnitPanel, DrawActionEntries, HideCommandMenus,
//                      TryStartSpecialActivation, ContinueSpecialActivation, Strike, EndUnitTurn
//     the scene        HasTile, GetTileTop, GetCellPosition, GetUnitPosition, SetUnitPosition,
//                      FaceTowards, GetAnimationState, IsWalkHeld, SetMoving, PlayDefaultState,
//                      IsAnimationSettled, GetTileEvent, SetPendingTileEvent, StartTileEvent
//     commands         ShowCommandBanner, StartCommand, IsFocusedUnit, RefocusView
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Corlib.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class BattleUnit;
class BattleCommand;

class IActionStage : public System::Interface
{
public:
    // The routine: started as a coroutine on the controller, stopped there.
    virtual void StartRoutine(System::Collections::IEnumerator* routine) = 0;
    virtual void StopRoutine(System::Collections::IEnumerator* routine) = 0;
    virtual float GetFrameTime() = 0;

    virtual bool IsBattleRunning() = 0;
    virtual bool IsSpecialActionActive() = 0;
    // The scripted event of the battle: whether it is ready (it then drives every unit), whether
    // it takes the unit, its record flag, and whether a skipped turn is announced.
    virtual bool IsEventReady() = 0;
    virtual bool TakesUnit(BattleUnit* unit) = 0;
    virtual bool GetRecordFlag() = 0;
    virtual bool ShowsSkippedTurn() = 0;

    virtual void ShowSkippedTurnMessage(BattleUnit* unit) = 0;
    virtual void ApplyCellHazard(BattleUnit* unit) = 0;
    // Calls the machine's SetBlockedCells with the unit's allies, its opponents and, for an
    // enemy-driven unit, the map object's tile cells.
    virtual void RefreshBlockedCells(BattleUnit* unit) = 0;
    virtual void BuildActionEntries(BattleUnit* unit, bool shown) = 0;
    virtual void UpdateUnitPanel(BattleUnit* unit) = 0;
    virtual void DrawActionEntries(BattleUnit* unit) = 0;
    virtual void HideCommandMenus() = 0;
    virtual bool TryStartSpecialActivation(BattleUnit* unit) = 0;
    virtual void ContinueSpecialActivation(BattleUnit* unit) = 0;
    // The unit's strike on its target (its Partner).
    virtual void Strike(BattleUnit* unit) = 0;
    virtual void EndUnitTurn(BattleUnit* unit) = 0;

    virtual bool HasTile(GridCell cell) = 0;
    // The tile's x, the top of its collider and its z; the zero vector without a tile.
    virtual Vector3f GetTileTop(GridCell cell) = 0;
    virtual Vector3f GetCellPosition(GridCell cell) = 0;
    virtual Vector3f GetUnitPosition(BattleUnit* unit) = 0;
    // The unit's world position, raised by the offset.
    virtual void SetUnitPosition(BattleUnit* unit, Vector3f position, float offset) = 0;
    // Turns the unit's model towards the point by frame time x 10 of the way.
    virtual void FaceTowards(BattleUnit* unit, Vector3f point) = 0;
    virtual int32_t GetAnimationState(BattleUnit* unit) = 0;
    // The unit's animation holds a walk: a skill, a hit, a jump (the three busy animator states)
    // or the win state.
    virtual bool IsWalkHeld(BattleUnit* unit) = 0;
    virtual void SetMoving(BattleUnit* unit, bool moving, bool crossFade) = 0;
    virtual void PlayDefaultState(BattleUnit* unit) = 0;
    virtual bool IsAnimationSettled(BattleUnit* unit) = 0;
    // The event object of the cell's tile record and the record's number; null when the cell has
    // no record or the record no event.
    virtual System::Object* GetTileEvent(GridCell cell, int32_t& number) = 0;
    virtual void SetPendingTileEvent(int32_t kind, int32_t number, GridCell cell, System::Object* eventObject) = 0;
    virtual void StartTileEvent(BattleUnit* unit) = 0;

    virtual void ShowCommandBanner(BattleCommand* command) = 0;
    virtual void StartCommand(BattleCommand* command) = 0;
    virtual bool IsFocusedUnit(BattleUnit* unit) = 0;
    virtual void RefocusView() = 0;

    CV_INTERFACE(IActionStage);

protected:
    ~IActionStage() = default;
};
}  // namespace Game
