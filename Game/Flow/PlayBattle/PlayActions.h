#pragma once
// The battle actions of the play controller: a unit's reach and strike cells, the skill slot it
// uses, the aim with the skill's information and area, the run of an action with its cost and the
// action queue, the cell highlighter, the clip swaps of an action, and the field HUD's commands.
// The controller owns the state (currentAction, the started and waiting actions, the highlight).
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayActions final : public PlayPart
{
public:
    explicit PlayActions(PlayController& owner) : PlayPart(owner) {}

    // --- Battle actions (PlayControllerActions.cpp) ----------------------------------------------
    // The reach and strike cells of a unit (its Actions, CellAction.h), the skill slot it uses,
    // the aim with the skill's information and area, the run of an action with its cost, and the
    // action queue. The actions are the skill uses above: currentAction the one being aimed or run,
    // startedActions the active ones, waitingActions the pending ones. One unit never runs two
    // actions at once: an action whose unit has an unfinished active one waits in the queue and
    // starts when that one ends. A routine that must not run twice is held in its field
    // (turnToRoutine, clipRestoreRoutine, unitActionRoutine) and a new start disposes the old one
    // first (StartHeldRoutine). A skill row an action cannot use is refused with a log line and the
    // turn goes on (ValidateAction: an area pattern outside the known ones, a reach beyond the
    // field, a cost past 32 bits):
    //
    //     controller->actions.BuildMoveTargets(unit, true);   // unit->Actions: kinds 5, 6, 7, 8
    //     if (controller->actions.TryUseSkill(unit)) controller->ExecuteAction(controller->currentAction);
    //     controller->actions.OnActionFinished(unit->GetControllerData());
    static constexpr int32_t kSearchRange = 4, kAttackRange = 3;
    // A reach past which the searched cells would leave the 60 x 60 field.
    static constexpr int32_t kMaxReach = 30;
    // The skill effect that keeps an ally from swapping cells.
    static constexpr int32_t kNoSwapEffect = 312127;
    // The highlighter's colours: a refused skill's area, a usable one's.
    static constexpr int32_t kRefusedColour = 1, kAreaColour = 4;
    static constexpr float kCameraSpeed = 5.0f;
    // The attack kind of an aimed skill's blow in Strike: the skill's power, dealt whole (the
    // calculator reduces no defence from it).
    static constexpr int32_t kSkillStrikeKind = 4;
    // The message panel's texts of a skill: its id followed by the title, description and action
    // suffixes (the language rows: Tools/MasterData/gen/SkillBattleTexts.py); the description's
    // values are wrapped in the value prefix and suffix.
    static constexpr char16_t kTitleSuffix[] = u"_title";
    static constexpr char16_t kDescriptionSuffix[] = u"_description";
    static constexpr char16_t kActionTextSuffix[] = u"_action";
    static constexpr char16_t kSkillValuePrefix[] = u"[FFD34D]";
    static constexpr char16_t kSkillValueSuffix[] = u"[-]";
    void BuildMoveTargets(BattleUnit* unit, bool show);
    void ShowTargetCells(BattleUnit* unit);
    void HighlightCells(cv::List<GridCell>* cells, int32_t colour);
    void RefreshTargetCells(bool show);
    // The first slot with an active skill when the current slot has no marker (SelectCurrentSlot).
    static void PickUsableSkillSlot(BattleUnit* unit);
    // A tap on the acting unit's own cell: the first one chooses its skill slot and aims the
    // slot's skill (TryUseSkill; its strike then runs it), true while the unit has a slot; one
    // while the aim is shown cancels it and gives false (the tap then commands the unit to stay).
    bool ChooseSkillSlot(BattleUnit* unit);
    // The action of the unit's current slot (the acting unit when null): an automatic unit's
    // starts at once, a player's waits in currentAction for its target; false when none is made.
    bool TryUseSkill(BattleUnit* unit);
    // The action of the unit's current slot: kind 2 for an area skill aimed at a cell, else 0.
    SkillAction* MakeSlotAction(BattleUnit* unit);
    // False (logged, counted in refusedActions) when the unit's current skill cannot be used.
    bool ValidateAction(BattleUnit* unit);
    void BeginAim(SkillAction* action);
    void EndAim(BattleUnit* unit);
    void CancelAim();
    // The current action when another unit's turn begins (next) and it is an aim its unit never
    // used: not running nor finished, not started by the automatic play, not waiting for its skill
    // effect's hits. Its aim ends (the texts, the ring, the area, the input lock) and so does the
    // action, with a log line; anything else is kept.
    void DropUnusedAim(BattleUnit* next);
    void ShowSkillInfo(SkillAction* action);
    void ShowActionInfo(SkillAction* action);
    void ShowSkillArea(SkillAction* action);
    // The skill's effect on a use: the unit's slot marker, placed at the unit's cell, turned as its
    // model and activated, gets EffectNames::kTargetsMessage (the area's cells, else the target
    // cell) then kLevelMessage (the slot's level); counted in skillEffectsStarted. A missing
    // marker, or one without a presenter or settings, logs one line with the skill id and path
    // and shows nothing (the skill's hits still resolve).
    void StartSkillEffect(SkillAction* action);
    // The marker of the action's slot, loaded through BattleUnit::SlotMarkerLoaded (the bundle's
    // BattleCommand::kMarkerPrefix + the skill's asset name) when the slot holds none; a marker the
    // unit holds is kept, and nothing is loaded without an asset name.
    static void LoadSlotMarker(SkillAction* action);
    // An inactive instance of the prefab at the resource path, named as the prefab; null when the
    // path holds none (the registration's BattleUnit::SlotMarkerLoaded).
    static VexraEngine::GameObject* InstantiateSlotMarker(cv::Str path);
    void ExecuteAction(SkillAction* action);
    void EnqueueAction(SkillAction* action);
    void ReactivateAction();
    void EndAction(SkillAction* action);
    void EndAllActions();
    bool HasActionInProgress();
    // The action of the unit carrying the data has finished (its animation's end).
    void OnActionFinished(int64_t unitData);
    void OnTargetChosen(int64_t unitData);
    void ShowUnitPanel(BattleUnit* unit);
    void ShowActiveMarker();
    // Disposes the routine held in the field, holds the new one there and starts it.
    void StartHeldRoutine(PlayRoutine*& field, PlayRoutine* routine);
    // Turns the unit towards the point over a few frames (rate 10).
    PlayRoutine* CreateTurnTowardRoutine(BattleUnit* unit, Vector3f point);
    // The clip swapped for an action and its restore: the override controller's strike slot
    // (kStrikeClipSlot) takes the clip found under a key, then the unit plays the strike state
    // (entry 25) without a cross-fade. RestoreInspectedClip puts the default strike clip
    // (kDefaultStrikeClip) back on inspectedUnit; StartClipRestore holds its routine in
    // clipRestoreRoutine (a new start disposes the old one), which waits while the unit plays the
    // damaged state (entry 3) and then swaps the key's clip in. A unit without an override
    // controller only plays the state; a gone unit changes nothing. The clips are looked up in the
    // unit's own override controller by name until the asset registry lands.
    static constexpr char16_t kStrikeClipSlot[] = u"Strike";
    static constexpr char16_t kDefaultStrikeClip[] = u"StrikeDefault";
    // The animator speed of a plain action's animation (back to 1 when it finishes).
    static constexpr float kPlainActionSpeed = 1.4f;
    void RestoreInspectedClip();
    void StartClipRestore(BattleUnit* unit, cv::Str clipKey);
    static PlayRoutine* CreateClipRestoreRoutine(BattleUnit* unit, cv::Str clipKey);
    // The clip under the key (none: an empty slot) into the strike slot, then the strike state.
    static void SwapStrikeClip(BattleUnit* unit, cv::Str clipKey);
    // Whether the unit has an active action not finished yet.
    bool UnitHasRunningAction(BattleUnit* unit);
    void SetHighlight(cv::List<GridCell>* cells, int32_t colour);
    void ClearHighlight();
    void DrawHighlight();
    static ColorRGBAf HighlightColour(int32_t colour);
    // --- The field HUD's commands (PlayActionsFieldHud.cpp) --------------------------------
    // What the field's HUD asks of the unit command: least forms until the selection of a unit's
    // command is built (that work replaces them): the action waiting for its target is the aimed
    // one (currentAction); beginning a unit's action (the acting unit's when null) and confirming
    // are counted with the unit; cancelling cancels the aim when one is shown and is counted; a
    // selection can be cancelled while an action waits; the result code is kept as it was set.
    void BeginUnitAction(BattleUnit* unit);
    void ConfirmAction();
    void CancelAction();
    // Moves the party unit whose key (BattleUnit::GetControllerData) is the owner key to the
    // index of the party (BattleUnitList's player units) when it stands elsewhere; an unknown key
    // or an index outside the party moves nothing. Logged: "Play controller: party member KEY to
    // INDEX".
    void MovePartyMember(int64_t ownerKey, int32_t index);

};
}  // namespace Game
