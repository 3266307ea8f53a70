#pragma once
// The play controller, a component of the field scene's player object, as the field characters
// reach it: the walk of the player's character to a scene object with a callback on arrival and a
// direction to face there, and the callback that runs when a talk the character started is over
// (the walk members are defined in PlayControllerWalk.cpp). Route finding and the animated move
// come with the flow's field scene; until then the route to a live target is one step to its
// position and the move places the character there at once and then calls the arrival callback
// (so a tap on a character still walks the player's character to it and talks). Main thread only.
//
//     controller->WalkTo(spot, cv::Bind<&NpcTalkPoint::ArriveAndTalk>(talkPoint), facing);
//
// Its skill uses: a unit's use of a skill, started at once, queued behind the
// running one or ignored as a repeat, and the flash of a unit's body when a triggered use ends.
//
//     controller->UseSkill(unit, skillId, unit->actionArg, onDone);
//
// UseSkill (unit, skillId, actionArg, onDone[, fromSkill]; UseSkillFromSkill sets fromSkill, which
// a normal use keeps), inside one guard: any failure in it (a skill id the
// skill table lacks, a null collaborator) ends in onDone instead, and with no onDone the
// NullReferenceException reaches the caller. The completion runs once, after the guard.
//  1. No unit: the material-effect manager's busy flag is refreshed; nothing else.
//  2. The skill record is searched by id; special = its kindKey is "special".
//  3. The current use of the same unit with the same argument: a repeat, ignored (a special skill
//     refreshes the busy flag).
//  4. A skill whose logicKey is "no_action" makes no use: the busy flag is refreshed when the
//     skill (or its record found again by id) is special, then onDone runs.
//  5. Otherwise a use is made (SkillLogic05 for special skills, SkillLogic06 for others); the
//     camera turns to a unit that is not the focused one while the follow switch is on (factor 1);
//     while an unfinished use runs, a use of mode 1 or 2 starts at once and one of mode 0 waits in
//     the queue; with none running, a mode-0 use becomes the current one and joins the started
//     list, and the use starts.
//
// An active skill's hit (ApplySkillHit) is dealt at once: the attacker's LastDamage is the amount,
// the target's barriers absorb first and the rest leaves its hit points (nothing for a target
// without hit points); the damage number and the hit events belong to the battle scene, which is
// not built. ReportEffect keeps each announced effect (bearer, skill id, texts) in reportedEffects
// for the battle flow and the tests to read.
//
// FlashUnit starts material effect 3 on the unit's body renderer. StartAction and FocusCamera are
// the scene's side of a use (the battle view and the camera rig); here they keep what they were
// given, in order, for the battle flow and the tests to read.
//
// The party's exit from the stage (StartPartyExit, asked by a leaving item's accepted use) is in
// its least form until the stage play is built: the call is counted in partyExits and logged.
// FindTagged finds the controller of the scene by its tag. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Descriptors/TriggerStage.h"
#include "Game/Battle/Flow/ActionStage.h"
#include "Game/Battle/Flow/SequenceEntry.h"
#include "Game/Battle/Flow/UnitActionMachine.h"
#include "Game/Battle/Flow/TileOverlay.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Battle/SkillStage.h"
#include "Game/Player/Stages/GridCell.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "Game/Player/Stages/IPlayController.h"
#include "Game/Scene/StageField.h"
// The stage's routines, camera, light and encounters (PlayControllerRoutines.cpp,
// PlayControllerPresentation.cpp, PlayControllerBattle.cpp).
#include "Game/Battle/CellAction.h"
#include "Game/Flow/FieldMessages.h"
#include "Game/Flow/PlayClosures.h"
#include "Game/Flow/PlayRoutine.h"
#include "Game/Player/Stages/EncounterRoller.h"
#include "Game/Scene/Effects/RandomFieldEffect.h"
#include "Game/Scene/StageCamera.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AudioClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/VectorClasses.h"
// stage ends and encounters
#include "Game/Server/Transport/RequestCallbacks.h"
// field events and scene actors
#include "Game/Battle/Flow/SkillRun.h"

namespace Game
{
class BattleUnit;
class SkillAction;

class PlayController;
class GameSceneManager;
// stage ends and encounters
class UserValueRecord;
// field events and scene actors
class SkillRun;
class StageObjectRecord;
class CharacterUnitModel;
class SceneObjectHandle;


// The play's field event record (one a controller, reused): the stage object row's id, its kind
// (2: resolved at once when reached), the server's key of the event, its cell and the field object
// itself (null when no event is pending).
class FieldEventRecord final : public System::Object
{
public:
    int32_t eventId = 0;
    int32_t eventKind = 0;
    int64_t value = 0;
    GridPoint cell;
    VexraEngine::Transform* anchor = nullptr;
    CV_CLASS(FieldEventRecord, System::Object, CV_NONSERIALIZED(eventId, eventKind, value, cell, anchor));
};

// What the stage play asks of the screens, the popups and the server above the flow. The UI's and
// the server's registrations set it (InstallUiHooks, the stage's result handlers); an unset entry
// does nothing and answers false or 0, so a stage without them plays and ends with nothing shown
// or sent. Tests set recording ones.
struct PlayStageLink
{
    // The popup manager: busy (CheckManagerStates), the count of open popups, the leave popup
    // (the quit confirmation, popup 1000).
    bool (*popupBusy)() = nullptr;
    int32_t (*openPopupCount)() = nullptr;
    void (*openLeavePopup)() = nullptr;
    // A notice of two localisation keys (the no-route, goal-locked and closing notices).
    void (*showNotice)(cv::Str titleKey, cv::Str bodyKey) = nullptr;
    // The UI manager's press handlers: a field press began, the press ended.
    void (*beginFieldPress)() = nullptr;
    void (*endFieldPress)() = nullptr;
    // The stage data set: local only (no request is sent), the stage result request (kind 2 at the
    // goal, 1 at a won battle's end) whose answer or failure goes to the controller's
    // OnStageResultAnswered, the stage record of play mode 3 (flag 1: the battle's end, 0: the
    // result of a lost one).
    bool (*isLocalOnly)() = nullptr;
    void (*sendStageResult)(int32_t kind, PlayController* controller) = nullptr;
    void (*sendStageRecord)(int32_t flag) = nullptr;
    // The closing popups: 32 with the profile number (number -1: its second variant) and 77.
    void (*showResultPopup)(int32_t popup, int32_t number, PlayController* controller) = nullptr;
    // Play mode 4's stored index (the scene object count - 1).
    void (*storeIndex)(int32_t index) = nullptr;
    // The reset of the stage's run state when it ends (the unit registry, the run context, the
    // view binder, the battle sequencer).
    void (*clearStage)() = nullptr;

    // --- The stage flow's screens: the routines, the hand-over of control, the continue dialog.
    // The message panel (the field UI's panel on the second tagged object): its label 3 (set when
    // the stage begins), its refresh (shown or not), its routine's start, its part 5 shown or not,
    // hiding it, and a unit's information (the unit, the title and body texts, visible).
    void (*messageLabel)(int32_t value) = nullptr;
    void (*messageRefresh)(bool shown) = nullptr;
    void (*messageStart)() = nullptr;
    void (*messagePart5)(bool shown) = nullptr;
    void (*hideMessage)() = nullptr;
    void (*showUnitInfo)(BattleUnit* unit, cv::Str title, cv::Str body, bool visible) = nullptr;
    // The UI manager: its input lock, the stage's screen routine, the minimap's material for the
    // stage field (null: no minimap), the automatic-play indicators (switched together).
    void (*setUiLocked)(bool locked) = nullptr;
    void (*startStageUi)() = nullptr;
    VexraEngine::Material* (*createMinimap)(SceneBehaviour07* field) = nullptr;
    void (*setAutoIndicators)(bool on) = nullptr;
    // The popup manager at a turn's begin: whether a popup of the id is open, the close of every
    // open popup.
    bool (*popupOpen)(int32_t id) = nullptr;
    void (*closeAllPopups)() = nullptr;
    // The UI manager's turn banner (its element of the banner's prefab, made on first use; null
    // when it cannot be made), asked when a battle starts without a ready session.
    VexraEngine::GameObject* (*makeTurnBanner)() = nullptr;

    // --- The turn change's UI steps.
    // The UI manager's field press and field panels reset as a battle begins.
    void (*resetFieldPress)() = nullptr;
    // A player unit at its turn's begin: its status bar refreshed and the side menu closed.
    void (*prepareUnitTurn)(BattleUnit* unit) = nullptr;
    // The view of a field event that is only viewed (the prefab loader's ShowEventView).
    void (*showEventView)(int32_t eventId) = nullptr;

    // --- The unit events' panels (PlayControllerUnitEvents.cpp).
    // The message panel: a unit's entry cleared (its state by the unit's controller data, then its
    // object hidden), a removed unit's three label texts written (a unit with a kind-1 record),
    // the two units of a duel shown. The UI manager: a fallen player unit's badge, the party
    // panel's refresh after the party is renumbered.
    void (*clearUnitEntry)(BattleUnit* unit) = nullptr;
    void (*writeUnitLabels)(BattleUnit* unit) = nullptr;
    void (*showDuel)(BattleUnit* unit, BattleUnit* target) = nullptr;
    void (*showUnitBadge)(BattleUnit* unit) = nullptr;
    void (*refreshPartyPanel)() = nullptr;
    static void Set(const PlayStageLink& link);
    static const PlayStageLink& Get();
};

// One frame's input as the controller reads it: from the engine (the any-key state, Escape, the
// pointer and the two cameras' rays) unless a source is set (the tests' and the scripted
// scenarios' seam). tileHit is the tile the main camera's ray through the pointer hits (150 units,
// the tile layers); uiHit whether the UI camera's ray hits the UI layers (30 units).
struct PlayInputSource
{
    bool (*pointerDown)() = nullptr;
    bool (*escapeDown)() = nullptr;
    VexraEngine::Transform* (*tileHit)() = nullptr;
    bool (*uiHit)() = nullptr;
    static void Set(const PlayInputSource& source);
    static const PlayInputSource& Get();
};

// A trap on a field cell: its cell, the unit that laid it and the power of its blow. The stage
// builders add them to the controller's cellTraps; a trap stays when it fires.
// PlaceCellTrap makes them active with the marker shown on the cell; RemoveCellTrap hides the
// marker (kept in the pool) and empties the field.
class CellTrapRecord final : public System::Object
{
public:
    bool active = false;
    GridCell cell;
    BattleUnit* owner = nullptr;
    float power = 0;
    VexraEngine::Transform* marker = nullptr;
    CV_CLASS(CellTrapRecord, System::Object, CV_NONSERIALIZED(active, cell, owner, power, marker));
};

// A cell effect's marker on a field cell: its cell, the skill effect it stands for and its
// strength.
class CellMarkerRecord final : public System::Object
{
public:
    GridCell cell;
    System::Object* effectData = nullptr;
    float amount = 0;
    CV_CLASS(CellMarkerRecord, System::Object, CV_NONSERIALIZED(cell, effectData, amount));
};

// What the battle's actions and hits ask above the flow: the battle state machine's end of a
// unit's turn, the UI manager's notices of a refused action (a localisation key with its number as
// text, the empty text when it has none), the play HUD's unit panel after a hit (the unit panels'
// bars), the field messages (a number over a unit with its style, the overkill banner, the release
// of a unit's gauge, a message over a unit with its four flags) and the sound manager (kMissSound,
// kHitSound and kVoiceSound with the clip; the popup root's aim and cancel cues, kAimCue and
// kCancelCue, without one; a skill visual's sound, kSkillSound, with its clip). The UI's registration sets it (InstallUiHooks); an unset entry does nothing. Tests set recording
// ones. Main thread only.
struct PlayActionLink
{
    static constexpr int32_t kMissSound = 1, kHitSound = 2, kVoiceSound = 3, kAimCue = 4, kCancelCue = 5;
    static constexpr int32_t kSkillSound = 6;
    // A unit's shot (its shot sound), played on the popup root's sound player.
    static constexpr int32_t kShotSound = 7;
    void (*endUnitTurn)(BattleUnit* unit) = nullptr;
    void (*showNotice)(cv::Str key, cv::Str number) = nullptr;
    void (*refreshUnitPanel)(BattleUnit* unit) = nullptr;
    void (*showNumber)(BattleUnit* unit, int32_t amount, int32_t style, Vector3f position) = nullptr;
    void (*showOverkill)(BattleUnit* unit) = nullptr;
    void (*releaseGauge)(BattleUnit* unit) = nullptr;
    void (*playSound)(int32_t kind, System::Object* clip) = nullptr;
    void (*showMessage)(BattleUnit* unit, int32_t amount, int32_t critical, int32_t missed, int32_t halved,
                        int32_t absorbed, Vector3f position) = nullptr;
    static void Set(const PlayActionLink& link);
    static const PlayActionLink& Get();
};


// What the effect routines and the skill effect display ask of the screens above the flow: the UI
// manager's panel for a unit that has appeared and the party panel's refresh after it, a unit's
// two HUD parts (its gauge and its label) shown while it appears and hidden after, and the hide of
// the status mark of an effect in a unit's HUD (the field message display's, by the unit's id and
// the effect id). The UI's registration sets it; an unset entry does nothing. Main thread only.
struct PlayEffectLink
{
    void (*addUnitPanel)(BattleUnit* unit) = nullptr;
    void (*refreshPartyPanel)() = nullptr;
    void (*showUnitHud)(BattleUnit* unit, bool shown) = nullptr;
    void (*hideStatusMark)(int64_t unitId, int32_t effectId) = nullptr;
    static void Set(const PlayEffectLink& link);
    static const PlayEffectLink& Get();
};


class UnitActionMachine;
class BattleCommand;
class SkillVisual;

class PlayController final : public VexraEngine::MonoBehaviour,
                             public ISkillStage,
                             public IPlayController,
                             public IActionStage,
                             public ISequencerListener,
                             public ITriggerStage,
                             public IPassiveStage,
                             public ISkillPresenter
{
public:
    using Callback = cv::Delegate<void()>;

    // The tag of the play controller's object.
    static constexpr const char kTag[] = "PlayController";

    // The player's character (the object the walk moves).
    cv::Ref<VexraEngine::Transform> character;
    // The layers the walk grid's ground is on.
    int32_t walkLayerMask = 1;
    cv::Ref<VexraEngine::GameObject> destination;
    Callback* arrivalCallback = nullptr;
    Callback* talkEndCallback = nullptr;
    Vector3f arrivalFacing = Vector3f::zero;
    bool stopFlag = false;
    int32_t routeSteps = 0;
    Vector3f routeEnd = Vector3f::zero;
    // Times the walk hid the interface objects it hides.
    int32_t walkInterfaceHides = 0;

    // Stops the current walk, then walks to the target; onArrive runs on arrival (dropped when the
    // route has no steps); facing is the direction to face there.
    // What a new walk tells the field (its manager forgets the pending talk): the field's class
    // registration (RegisterFieldClasses) sets it; until then a walk tells nothing.
    static void SetWalkStartedHook(void (*hook)());
    void WalkTo(VexraEngine::GameObject* target, Callback* onArrive, Vector3f facing);
    void SetTalkEndCallback(Callback* callback) { talkEndCallback = callback; }
    // The talk the character started is over: runs the talk-end callback once.
    void EndTalk();
    // Forgets the destination and the arrival callback.
    void ClearDestination();

    // The route to the target: one step to a live target, none otherwise.
    void ComputeRoute(VexraEngine::GameObject* target);
    void HideWalkInterface() { ++walkInterfaceHides; }
    // Moves along the route; on reaching its end the arrival callback runs (taken first, so a
    // callback that starts a new walk keeps the new one).
    void StartMove();

    // The skill uses.
    SkillAction* currentAction = nullptr;
    cv::List<SkillAction*>* startedActions = nullptr;
    cv::List<SkillAction*>* waitingActions = nullptr;
    BattleUnit* focusedUnit = nullptr;
    bool cameraFollow = false;
    // What the scene was asked: the started uses in order, the camera's targets and factors.
    cv::List<SkillAction*>* actionStarts = nullptr;
    cv::List<System::Object*>* cameraTargets = nullptr;
    float cameraFactor = 0;

    PlayController();
    void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone) override;
    // A use another skill started: UseSkill with fromSkill set, which the normal (not special)
    // use keeps (SkillAction::fromSkill).
    void UseSkillFromSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone) override;
    void UseSkill(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone, bool fromSkill);
    static void FlashUnit(BattleUnit* unit);
    void FocusCamera(System::Object* target, float factor);
    void StartAction(SkillAction* action) override;
    void ApplySkillHit(int32_t kind, int32_t amount, int32_t fixedPart, BattleUnit* attacker, BattleUnit* target,
                       int32_t flags, bool moreHits, int32_t hitIndex) override;
    void ReportEffect(BattleUnit* bearer, int32_t skillId, cv::List<cv::Str>* texts, int32_t value,
                      int32_t amount) override;
    // The skill ids ReportEffect was told of, in order.
    cv::List<int32_t>* reportedEffects = nullptr;
    System::Object* CvObject() noexcept override { return this; }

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
    //     controller->BuildMoveTargets(unit, true);   // unit->Actions: kinds 5, 6, 7, 8
    //     if (controller->TryUseSkill(unit)) controller->ExecuteAction(controller->currentAction);
    //     controller->OnActionFinished(unit->GetControllerData());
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
    BattleUnit* inspectedUnit = nullptr;
    // The cell highlighter: the cells it shows and their colour (0: the unit's target list), and
    // how often it was cleared. It draws them on the field (DrawHighlight: a tile overlay of its
    // own prefab, kCellHighlighterPath, made on first use, a missing one logged; a quad over each
    // cell with a tile, kHighlightLift over its top, in the colour's tint, HighlightColour; shown
    // at once, hidden when no cell is left). Without a scene manager nothing is drawn.
    cv::List<GridCell>* highlightedCells = nullptr;
    int32_t highlightColour = 0;
    int32_t highlightClears = 0;
    VexraEngine::Transform* aimMarker = nullptr;
    VexraEngine::Transform* activeMarker = nullptr;
    bool aimShown = false;
    bool activeMarkerShown = false;
    bool skillCastFlag = false;
    PlayRoutine* turnToRoutine = nullptr;
    PlayRoutine* clipRestoreRoutine = nullptr;
    PlayRoutine* unitActionRoutine = nullptr;
    // What the actions told the player and the state machine: the notices' keys, the units whose
    // turn ended, the actions refused for their skill rows, the message panel's skill texts (their
    // keys; the field messages show their localised texts, ShowSkillInfo: the title, the
    // description with the slot's two skill values between kSkillValuePrefix and
    // kSkillValueSuffix, the unit's name or, for a second-kind unit, kSecondKindName's text).
    cv::List<cv::Str>* actionNotices = nullptr;
    cv::List<BattleUnit*>* endedUnitTurns = nullptr;
    int32_t refusedActions = 0;
    cv::Str skillInfoTitle;
    cv::Str skillInfoText;
    bool skillInfoShown = false;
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
    void ShowSkillInfo(SkillAction* action);
    void ShowActionInfo(SkillAction* action);
    void ShowSkillArea(SkillAction* action);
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
    void EndUnitTurn(BattleUnit* unit) override;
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

    // --- Action resolution and damage (PlayControllerDamage.cpp) --------------------------------
    // One unit acts on another: the basic blow or heal (PerformBasicAction), a skill's or a scene
    // object's action (ResolveAction: it always hits), a trap's blow (TriggerCellTraps), and the
    // damage with all that follows (ApplyDamage): the shields absorb first, the rest leaves the hit
    // points, the number shows in its style, the target faces its attacker, a fall raises event 22,
    // ends the play when no player unit is left and is the attacker's kill (overkill: the amount at
    // least the overkill ratio times the maximum hit points of a second-kind unit), and the hit
    // effect plays. Damage is the calculator's float damage truncated toward zero, changed by the
    // target's incoming modifiers in float and truncated again (TruncToInt32). ResolveAction on a
    // target below 1 hit point, a null target, a null attacker or a destroyed target ends quietly
    // with nothing changed; so does PerformBasicAction with no target and no partner or a
    // destroyed target, and ApplyDamage on a destroyed target. Every hit on a player unit updates
    // its HUD panel (PlayActionLink::refreshUnitPanel).
    //
    //     controller->ResolveAction(attacker, target, 1, attacker->CurrentSlot, 0);
    //     controller->ApplyDamage(1, 12, false, attacker, target, false, false, 0);
    static constexpr int32_t kStyleNormal = 0, kStyleMissed = 1, kStyleCritical = 2, kStyleHalved = 3,
                             kStyleAbsorbed = 4;
    // The basic action's name that heals instead of striking.
    static constexpr char16_t kHealActionName[] = u"heal";
    // The parameter table's overkill ratios of a boss and of any other second-kind unit (no row:
    // no overkill).
    static constexpr char16_t kOverkillBossKey[] = u"overkill_ratio_boss";
    static constexpr char16_t kOverkillKey[] = u"overkill_ratio";
    static constexpr float kShakeStrong = 0.06f, kShakeLight = 0.03f;
    // A blow's camera shake (the scene manager's shake routine: rate, steps, damping) and the hit
    // flash of a unit other than the player's (CreateHitFlashRoutine: its renderer's material lit
    // for this long).
    static constexpr int32_t kShakeRate = 40, kShakeCount = 4;
    static constexpr float kShakeDamping = -0.8f;
    static constexpr float kHitFlashSeconds = 0.14f;
    PlayRoutine* CreateHitFlashRoutine(BattleUnit* unit);
    // A blow's shake of the main camera at the amplitude along x (counted in cameraShakes).
    void ShakeCamera(float amplitude);
    // The hit stop of a blow dealt without a prop (CreateHitStop, started by the controller): an
    // attacker with an animator freezes (animator speed 0) for kHitStopSeconds while the impact
    // effect (impactEffectObject) plays at the point, facing along the attacker model's forward,
    // and the main camera's screen effect is on; then the screen effect goes off, the camera rig
    // narrows the view by one degree and the animator runs at speed 1 again. An attacker without
    // an animator stops nothing. The blow's impact effect (PerformBasicAction's impactEffect) is
    // the effect manager's effect kImpactEffect at the target.
    //
    //     controller->StartCoroutine(controller->CreateHitStop(attacker, hitEffect->get_position()));
    static constexpr float kHitStopSeconds = 0.2f;
    static constexpr int32_t kImpactEffect = 0;
    VexraEngine::Transform* impactEffectObject = nullptr;
    PlayRoutine* CreateHitStop(BattleUnit* attacker, Vector3f point);
    // The texture flash of a player unit that takes damage (CreateTextureFlash, TextureFlashRoutine):
    // the renderer's material shows unitTextures entry textureIndex (kHitFlashTexture) for
    // kTextureFlashSeconds, then the lit entry (kLitTexture) when the field is lit (lanternLit),
    // else the dark one (kDarkTexture). The textures are a scene setting; without them, or without
    // a live renderer and material, nothing flashes. An index past the array is the caller's fault
    // and raises the index exception. Held as objects, as the ring textures.
    static constexpr float kTextureFlashSeconds = 0.2f;
    static constexpr int32_t kLitTexture = 0, kHitFlashTexture = 2, kDarkTexture = 4;
    cv::Array<System::Object*>* unitTextures = nullptr;
    PlayRoutine* CreateTextureFlash(BattleUnit* unit, int32_t textureIndex);
    // A skill's charge (StartChargeSequence, the routine of CreateChargeSequence): the timed effects
    // and the unit action machine's current state pause, the unit is marked charging (its blows
    // repeat its last one, RepeatLastHit), it runs toward the first target at kChargeSpeed until it
    // stands within kChargeReach of it (facing it), then plays its charge motion (the slot motion
    // of its current slot) with the targets. When the motion has reached them, the charge ends:
    // the mark is cleared, the machine and the timed effects resume. No targets, or a first target gone, skip the run; no motion ends the charge
    // there. Counted in chargeStarts.
    //
    //     controller->StartChargeSequence(unit, targets);
    static constexpr float kChargeSpeed = 8.0f, kChargeReach = 1.0f;
    int32_t chargeStarts = 0;
    void StartChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    PlayRoutine* CreateChargeSequence(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    // The game bundle's hit, heal and overkill effects (their tones on their audio sources) and the
    // localisation keys of the number styles, by style.
    static constexpr char16_t kHitEffectPath[] = u"Effects/BattleHit";
    static constexpr char16_t kHealEffectPath[] = u"Effects/BattleHeal";
    static constexpr char16_t kOverkillEffectPath[] = u"Effects/BattleOverkill";
    static constexpr const char* kNumberStyleKeys[] = {"battle_number_normal", "battle_number_missed",
                                                       "battle_number_critical", "battle_number_halved",
                                                       "battle_number_absorbed"};
    VexraEngine::Transform* healEffect = nullptr;
    bool oneDamageMode = false;
    bool guideActive = false;
    cv::List<CellTrapRecord*>* cellTraps = nullptr;
    // What the hits showed and played while the scene's parts are least forms: the numbers (amount,
    // style, in pairs), the flashes of player and other units, the hit reactions, the hit effects
    // played, the impact effects, the hit stops, the camera shakes and the last amplitude, the
    // camera's hit responses, the units defeated in order and the plays lost.
    cv::List<int32_t>* shownNumbers = nullptr;
    int32_t playerFlashes = 0, enemyFlashes = 0, hitReactions = 0, hitEffectPlays = 0, impactEffects = 0,
            hitStops = 0, cameraShakes = 0, cameraHits = 0, playLosses = 0;
    float shakeAmplitude = 0;
    cv::List<BattleUnit*>* defeatedUnits = nullptr;
    static int32_t GridDistance(BattleUnit* a, BattleUnit* b);
    void PerformBasicAction(BattleUnit* attacker, BattleUnit* target, bool impactEffect, int32_t type);
    void ResolveAction(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t slot, float fixedPower) override;
    void ApplyDamage(int32_t kind, int32_t amount, bool missed, BattleUnit* attacker, BattleUnit* target, bool critical,
                     bool halve, int32_t type);
    void TriggerCellTraps(BattleUnit* unit);
    // The slot action: a unit's action of a kind at a slot, resolved when its slot motion reaches
    // the target (DeferredResolve: not once the target has left the fight). The unit's body takes
    // material effect 5 first; a unit without a motion at the slot does nothing more.
    //
    //     controller->PerformSlotAction(unit, target, 1, 2, 0);
    static constexpr int32_t kSlotActionMaterialEffect = 5;
    void PerformSlotAction(BattleUnit* unit, BattleUnit* target, int32_t kind, int32_t slot, int32_t fixedPower);
    // The closures a skill use, the slot action and the other areas' searches take (PlayClosures.h):
    // the deferred resolution of an action, a skill use's captured scope, and the skill row of an id
    // (ValueMatch; null when the skill table lacks it).
    DeferredResolve* CreateDeferredResolve(BattleUnit* actor, BattleUnit* target, int32_t kind, int32_t slot,
                                           float fixedPower);
    CaptureScope* CreateCaptureScope(BattleUnit* unit, int32_t actionArg);
    static SkillRecord* FindByValue(int32_t value);
    // The number over the unit (the field messages, through PlayActionLink), kept in shownNumbers.
    void ShowDamageNumber(BattleUnit* unit, int32_t amount, int32_t style);
    // A message over the unit at its position with its four flags passed on unchanged
    // (PlayActionLink::showMessage).
    void ShowFieldMessageAtUnit(BattleUnit* unit, int32_t amount, int32_t critical, int32_t missed, int32_t halved,
                                int32_t absorbed);
    // A value label over the unit in cyan (the field messages' floating text): the value in the
    // label format (kValueLabelFormat) between the variant's prefix and the common suffix. With the
    // variant set, a boss of the enemy side then refreshes the boss gauge with its id, its name
    // and its hit points and maximum. Nothing without the field messages or a unit.
    //
    //     controller->ShowValueLabel(unit, true, 12.5f);   // "+12.5%" over the unit, in cyan
    static constexpr char16_t kValueLabelPrefix[] = u"+";
    static constexpr char16_t kValueLabelPrefixOther[] = u"-";
    static constexpr char16_t kValueLabelSuffix[] = u"%";
    static constexpr char16_t kValueLabelFormat[] = u"{0:F1}";
    void ShowValueLabel(BattleUnit* unit, bool variant, float value);
    // The defeat's handling (PlayControllerUnitEvents.cpp, "Unit events and knock-back" below) and
    // the lost play (PlayControllerTurns.cpp): recorded in defeatedUnits and playLosses; a defeated
    // unit's fallen flag is set, its entry leaves the action sequence's turns, a player unit goes
    // to the fallen units, an enemy leaves both enemy lists and joins the stage's removed enemies
    // (which the turn report names), and it leaves the field. The last argument destroys a unit of
    // the second kind at once (an overkill).
    void OnUnitDefeated(BattleUnit* attacker, BattleUnit* target, int32_t kind, bool overkill);
    void LosePlay();

    // --- Unit action sequences (PlayControllerSequences.cpp) -------------------------------------
    // Three routines of the routine form (PlayRoutine) that move and animate one unit over frames:
    // the unit action (the unit's range drawn in colour 3, a boss on the enemy side without the
    // cells of pattern 2 around it; it turns to its partner while its attack state plays or for
    // 0.3 s, then strikes it with its basic action when it has a legacy animation and holds while
    // the attack clip plays or for 0.3 s; held in unitActionRoutine, StartUnitAction), the event
    // approach (the unit walks up to 0.8 from the current field event's anchor and enters it; a
    // second approach waits while eventApproachRunning is set; input stays locked) and the walk to
    // the unit's target point (moveTarget, at 5 a second; it stops within one step of the point,
    // then stands, holds and reports its step). A unit's done mark is set when it has no prop
    // object, after the range alone always.
    //
    //     controller->StartUnitAction(unit, unit->get_Partner());
    //     controller->StartCoroutine(controller->CreateEventApproach(unit));
    //     controller->StartCoroutine(controller->CreateWalkToTarget(unit, 0, onStepDone));
    static constexpr float kTurnHold = 0.3f, kApproachDistance = 0.8f, kApproachSpeed = 4.0f, kWalkSpeed = 5.0f;
    static constexpr int32_t kRangeColour = 3;
    // The two action states an approach plays on an animator, the event kind resolved at once.
    static constexpr char16_t kEventActionState[] = u"EventAction";
    static constexpr char16_t kEventTouchState[] = u"EventTouch";
    static constexpr int32_t kInstantEventKind = 2;
    // The animator's one-shot state (a unit in it waits before it attacks), the clips an approach
    // picks from (at random, of the first two) and what the sequences did while the scene's parts
    // are least forms: the unit attacks and the field events entered.
    int32_t oneShotStateId = 0;
    // The action state a one-shot clip of a field event's approach plays (a scene setting).
    int32_t actionStateId = 0;
    cv::Array<cv::Str>* actionClipNames = nullptr;
    // The hit reactions' three clip names (entry 0 also names the clip slot they take; a scene
    // setting, three empty names until set) and the legacy animation's fallback reaction clip.
    cv::Array<cv::Str>* hitClipNames = cv::Array<cv::Str>::New(3);
    static constexpr char16_t kHitFallbackClip[] = u"damage";
    // A surviving target's hit reaction: one of the hit clips at random into the slot of entry 0,
    // then the one-shot state (SceneObjectHandle::PlayHitReaction); counted in hitReactions.
    void PlayHitReaction(BattleUnit* target);
    int32_t unitAttacks = 0;
    int32_t fieldEventsEntered = 0;
    PlayRoutine* CreateUnitActionRoutine(BattleUnit* unit, BattleUnit* partner);
    void StartUnitAction(BattleUnit* unit, BattleUnit* partner);
    PlayRoutine* CreateEventApproach(BattleUnit* unit);
    // onStepDone (may be null) is the step record's report to the battle's step scheduler.
    PlayRoutine* CreateWalkToTarget(BattleUnit* unit, float hold, cv::Delegate<void()>* onStepDone);
    // The field event being approached is entered, and closed with its result (null: none); both
    // are counted (PlayControllerFieldEvents.cpp).
    void EnterFieldEvent();
    void CloseFieldEvent(System::Object* result);
    int32_t fieldEventsClosed = 0;
    // The clip an approach plays for an event whose part has sub-kind 1 or 2 (a scene setting).
    cv::Str eventActionClip;
    // A unit's walking or standing motion while the play is not paused, for a unit without its own
    // motion driver (an animator): its action flag (walking) with turnRunning as the restart.
    void SetWalkPose(BattleUnit* unit, bool walking);

    // --- Skill action routines and the counter (PlayControllerAttacks.cpp, PlayControllerDamage.cpp)
    // An action's look (ExecuteAction) comes from its slot object's skill visual (SkillVisual,
    // Game/Battle/Flow/BattleCommand.h: SlotVisual; none: the action plays no sound, effect or
    // routine): its sound (PlayActionLink::kSkillSound), its effect on the unit's model, then,
    // unless the action is immediate, its routine: a unit with an animator attacks
    // (CreateAttackRoutine with the visual's clip key and partner flag), a legacy unit its partner
    // (CreatePartnerAttackRoutine). The attack waits out the action (entry 24) and fallen (22)
    // states; with the partner flag it stands kAttackStandOff from its target cell's top (the
    // attack effect, attackEffect, there facing back), plays the action state with the key's clip
    // under kActionClipSlot, holds the battle (the state machine's current state paused and the
    // sequencer busy, BeginBattleBusy), puts kDefaultActionClip back, waits kAttackReturnDelay,
    // walks home while the state plays, shows the active marker and releases the hold; the hold is
    // released however the routine ends. The partner attack shares the unit action's opening (the
    // one-shot state waited out, the action state cross-faded, the voice one time in two:
    // ActionOpening) and its turn to the partner (TurnToPartner), plays the strike sound and, with
    // a legacy animation, shows the skill's area between its two skill clips. The sequencer's busy
    // count is PlayBattleLink's when set, else the action sequencer's (which starts no entry while
    // busy). Counted in attackRoutines, partnerAttackRoutines, skillVisualPlays; battleBusyHolds
    // is the count this controller holds.
    //
    //     controller->StartCoroutine(controller->CreateAttackRoutine(unit, CV_LIT(u"Slash"), true));
    static constexpr char16_t kActionClipSlot[] = u"Action";
    static constexpr char16_t kDefaultActionClip[] = u"ActionDefault";
    static constexpr float kAttackStandOff = 1.2f, kAttackReturnDelay = 0.2f, kAttackReturnRate = 4.0f;
    VexraEngine::Transform* attackEffect = nullptr;
    int32_t attackRoutines = 0, partnerAttackRoutines = 0, skillVisualPlays = 0, battleBusyHolds = 0;
    PlayRoutine* CreateAttackRoutine(BattleUnit* unit, cv::Str clipKey, bool moveToTarget);
    PlayRoutine* CreatePartnerAttackRoutine(BattleUnit* unit);
    // playAction: the state as an action (a legacy unit plays its clips for it), else the
    // animator's cross-fade alone.
    cv::Coroutine ActionOpening(BattleUnit* unit, int32_t stateHash, bool playAction = false);
    cv::Coroutine TurnToPartner(BattleUnit* unit, BattleUnit* partner, int32_t stateHash);
    void BeginBattleBusy();
    void EndBattleBusy();
    static SkillVisual* SlotVisual(BattleUnit* unit, int32_t slot);
    void PlaySkillVisual(BattleUnit* unit, SkillVisual* visual);
    void StartActionRoutine(SkillAction* action, SkillVisual* visual);
    // The counter (PerformBasicAction): a target whose counter check passed takes the attacker as
    // its counter target only when the attacker stands within the target's strike reach (its
    // reach, at least the next cell); the timed material effect kCounterMaterialEffect then starts
    // on the target's body. Counted in counterStarts.
    static constexpr int32_t kCounterMaterialEffect = 1;
    int32_t counterStarts = 0;
    // The cell highlighter's drawing (highlightedCells above): SetHighlight shows the cells in
    // the colour whatever the mode (the unit action's range), ClearHighlight empties it.
    static constexpr char16_t kCellHighlighterPath[] = u"Effects/CellHighlighter";
    static constexpr float kHighlightLift = 0.03f;
    TileOverlay* cellHighlighter = nullptr;
    cv::List<Vector3f>* highlightCentres = nullptr;
    cv::List<ColorRGBAf>* highlightTints = nullptr;
    void SetHighlight(cv::List<GridCell>* cells, int32_t colour);
    void ClearHighlight();
    void DrawHighlight();
    static ColorRGBAf HighlightColour(int32_t colour);
    // ShowSkillArea's slot object (the unit's slot marker of the action's slot, with a model): it
    // stands at the target cell's top, turned as the model, is shown and receives the area's cells
    // (kAreaCellsMessage) and the skill's id (kAreaSkillMessage), no receiver required. Counted in
    // slotAreaShows.
    static constexpr char16_t kAreaCellsMessage[] = u"OnSkillAreaCells";
    static constexpr char16_t kAreaSkillMessage[] = u"OnSkillAreaSkill";
    int32_t slotAreaShows = 0;
    void SetCounterTarget(BattleUnit* target, BattleUnit* attacker);

    // --- The stage play (PlayControllerStage.cpp, PlayControllerInput.cpp, PlayControllerFlow.cpp)
    // The controller on the camera rig of a stage scene. The constructor leaves play paused;
    // Start caches the stage objects (each missing one is logged once by its role, and each
    // operation that needs it stops there); the stage builders register the party in the unit list
    // (unit 0 leads) and call BeginStage; Update then reads the input (HandleInput, unless auto play
    // is on), walks the leader along pathCells cell by cell towards each cell's tile top, moves the
    // followers in a column behind it and the companion behind the last, and eases the walk speed.
    // A destination tile picked by a hold is searched (FindPath, stop distance 1, smoothed, the
    // route backwards) and drawn; the release reverses the route, appends the destination and
    // starts the walk (ConfirmDestination). Entering the goal tile (layer kBaseLayer) while the goal
    // is unlocked ends the walk and starts the goal (goalStarts); RequestResult and FinishStage end
    // the stage by play mode (the profile's mode code): 1 sends the result and shows popup 32, 2
    // sends nothing, 3 sends the stage record (no leader presentation, the lantern lit), 4 stores
    // the index, 6 shows popup 77; without a server session the stage ends at once with
    // FinishStage(true). The update allocates nothing while walking: pathCells (300) and the
    // field's search lists are reused. Main thread only.
    //
    //     controller->BeginStage();                  // after the party was added to BattleUnitList
    //     controller->BeginControl();                // the intro's end: input free
    //     ... frames: a tap on a tile walks the party there ...
    //     controller->UnlockGoal();                  // the goal tile may be entered

    // The two stage tags: the stage field's object and the message panel's object.
    static constexpr const char kStageFieldTag[] = "StageField";
    static constexpr const char kMessageTag[] = "FieldMessage";
    static constexpr int32_t kPathCapacity = 300;
    static constexpr float kTileRayLength = 150.0f, kUiRayLength = 30.0f;
    static constexpr int32_t kEscapeKey = 27;
    static constexpr float kFootSpeed = 3.0f;

    VexraEngine::Transform* rigTransform = nullptr;
    VexraEngine::Transform* destinationTile = nullptr;
    SceneBehaviour07* stageField = nullptr;
    // The message panel's object (its component is the field UI's, above the flow).
    VexraEngine::GameObject* messageDisplay = nullptr;
    cv::Array<GridPoint>* pathCells = nullptr;
    // Scene settings.
    VexraEngine::Camera* uiCamera = nullptr;
    int32_t tileLayerMask = 1 << 13;
    int32_t uiLayerMask = 1 << 5;
    VexraEngine::Transform* destinationMarker = nullptr;
    VexraEngine::Transform* pickupEffectTransform = nullptr;
    VexraEngine::LineRenderer* pathLine = nullptr;
    VexraEngine::Transform* lanternTransform = nullptr;
    VexraEngine::Material* minimapMaterial = nullptr;
    // State.
    bool inputLocked = false;
    bool battleMode = false;
    float walkSpeed = kFootSpeed;
    bool pointerHeld = false;
    VexraEngine::Camera* mainCamera = nullptr;
    bool continueOfferAllowed = false;
    BattleUnit* leader = nullptr;
    bool lanternLit = true;
    bool darknessEnabled = false;
    Vector3f destinationPoint = Vector3f::zero;
    bool walkHalted = false;
    bool destinationActionable = false;
    bool pointerOverUi = false;
    bool goalUnlocked = false;
    float mountStepScale = 1.0f;
    bool playPaused = true;
    int32_t profileNumber = 0;
    bool resultRequested = false;
    VexraEngine::Transform* companionTransform = nullptr;
    GridPoint companionCell;
    float companionHeight = 0.0f;
    // The companion's walk particles (its effects play once while the leader walks:
    // companionEffectsOn) and their stop with the idle clip when it stands or a battle turn changes.
    VexraEngine::ParticleSystem* companionParticles = nullptr;
    bool companionEffectsOn = false;
    void StopCompanionEffects();
    float speedFactor = 1.0f;
    bool isDark = false;
    int32_t pathProgress = 0;
    int32_t pathLength = 0;
    bool scriptedMovement = false;
    // The goal routine's start (its routine comes with the goal's issue): started at most once.
    bool goalStarted = false;
    int32_t goalStarts = 0;
    // The stage objects Start found missing, by role (each logged once).
    int32_t missingObjects = 0;
    // What the presentation asked while its scene parts are least forms: the ambient mode
    // (dark or light) and the times the walk line was redrawn.
    int32_t darkSwitches = 0;
    // The field's cells the leader entered, in order (the scripted scenario's trace).
    cv::List<GridPoint>* visitedCells = nullptr;

    void Start();
    void Update();
    bool get_InputLocked() const { return inputLocked; }
    void set_InputLocked(bool value) { inputLocked = value; }
    bool get_BattleMode() const { return battleMode; }
    void set_BattleMode(bool value) { battleMode = value; }
    bool get_LanternLit() const { return lanternLit; }
    int32_t get_PathLength() const { return pathLength; }
    void set_PathLength(int32_t value) { pathLength = value; }
    VexraEngine::Transform* get_Companion() const { return companionTransform; }
    // Whether a scene object (or managed object) is there: the engine's null test.
    static bool IsLive(System::Object* object) { return cv::Ref<System::Object>(object) != nullptr; }
    // Runs a presentation step of the scene manager (its black screen, its camera effect): a
    // failure there (a manager without its scene objects) is logged and the stage goes on.
    static void OnSceneManager(void (*step)(GameSceneManager* manager));
    // The play mode (the profile's mode code; 0 without a loaded profile).
    static int32_t PlayMode();

    // Walking.
    void SelectDestination(VexraEngine::Transform* tile);
    void ConfirmDestination();
    void DrawPath();
    // The path line's point count (kept: the line only takes it).
    int32_t pathLinePoints = 0;
    void SetPathLinePoints(int32_t count);
    void AdvancePath();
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
    // Presentation.
    void RefreshLeader(bool carry);
    void SetDark(bool dark, bool force);
    void UpdateDarknessForTile(VexraEngine::Transform* tile, bool force);
    // Stage flow.
    void BeginStage();
    void BeginControl();
    void SetInputLocked(bool flag);
    void ResumePlay();
    void Suspend();
    void SuspendForExit();
    void UnlockGoal();
    void RequestResult();
    void FinishStage(bool showNumber);
    void ToggleAutoPlay();
    void StartAutoPlay();
    void MoveUnitToSlot(BattleUnit* unit, int32_t slot);

    // The auto-play seam (IPlayController): the move target is the destination tile, the path
    // buffer pathCells, the movement the release's walk.
    void ClearMoveTarget() override { destinationTile = nullptr; }
    void SetMoveTarget(System::Object* ground) override;
    void ClearTargets() override;
    void SetStopFlag(bool stop) override { walkHalted = stop; }
    void ClearGuideLine() override;
    cv::Array<GridCell>*& GetPathBuffer() override { return pathCells; }
    void SetPathLength(int32_t length) override { pathLength = length; }
    void OnPathFailed() override;
    void StartMovement() override;
    // The automatic-play indicators (the UI's, through the stage link), switched together.
    void UpdateAutoDisplay(bool on) override;
    bool autoDisplay = false;
    // The field's search for automatic play's next target (the stage builders set it; none: no
    // automatic move is planned).
    IFieldTargetSearch* targetSearch = nullptr;

    // --- The play's turn state and small accessors (PlayControllerState.cpp) ----------------
    // The field event being approached or resolved (one record, reused; never null).
    cv::Ref<FieldEventRecord> currentFieldEvent;
    VexraEngine::Transform* hitEffect = nullptr;
    // The unit whose turn is current; the opponent nearest to it.
    BattleUnit* actingUnit = nullptr;
    BattleUnit* nearestOpponent = nullptr;
    // What the effects aim at: a transform and optional transforms (null: the controller's own).
    System::Object* focusTarget = nullptr;
    VexraEngine::Transform* focusTransform = nullptr;
    cv::Array<System::Object*>* focusPoints = nullptr;
    bool turnRunning = false;
    bool busy = false;
    bool finishing = false;
    bool spotLightLocked = false;
    bool singleHitMode = false;
    bool suppressHitEvents = false;
    bool playLostPending = false;
    bool eventApproachRunning = false;
    int32_t turnCount = 0;
    int32_t stallCount = 0;
    int32_t playerUnitsAtTurnStart = 0;
    cv::List<GridPoint>* readyCells = nullptr;
    // The spot light's switch requests while its controller is a least form (on: +1, off: -1).
    int32_t spotLightSwitches = 0;
    bool spotLightOn = false;
    // The light level the field lighting switch last set (0.7 lit, 0.2 dark).
    float fieldLightLevel = 0.7f;

    VexraEngine::Transform* get_HitEffect() const { return hitEffect; }
    bool IsActingUnit(BattleUnit* unit) const { return unit != nullptr && unit == actingUnit; }
    int32_t get_TurnCount() const { return turnCount; }
    static void NoOp() {}
    // Nothing while spotLightLocked; else the spot light's switch on or off.
    void SetSpotLight(bool on);
    void SetFieldEvent(int32_t kind, int32_t id, int64_t value, GridPoint cell, VexraEngine::Transform* anchor);
    // The owner of the current skill action when there is one, else the acting unit.
    BattleUnit* GetActingUnit() const;
    // The focus record's transform, else the controller's own.
    VexraEngine::Transform* GetFocusTransform();
    // Null without a focus record; its first point when it has points and that one is live; else
    // the first child of its transform.
    System::Object* GetFocusPoint();
    // The transform of the player's first unit; null without one.
    static VexraEngine::Transform* GetLeadUnitTransform();
    // Nothing while a turn runs. Lit: the lantern's light child shown, the spot light on, the
    // stage field's light level 0.7; dark: the light child hidden, the spot light off, 0.2. The
    // lantern's state (lanternLit) follows.
    void SetFieldLit(bool lit);

    // The party's exits asked for.
    int32_t partyExits = 0;
    void StartPartyExit();
    // The play controller on the object of kTag; null when there is none (or the tag is not
    // defined).
    static PlayController* FindTagged();

    // --- The stage's routines (PlayControllerRoutines.cpp) -------------------------------------
    // Each routine has the routine form (PlayRoutine); the controller starts it on itself. The
    // intro waits 0.5 s, clears the destination and hands control over (BeginControl), after the
    // camera intro when the stage field has an intro focus; the suspend routine waits, then
    // Suspend; the goal routine stops play, closes the party up on the leader for 0.5 s, hides
    // the units that leave the party, rebuilds the order, clears the tracked markers and requests
    // the result by play mode (RequestResult); the party exit hides the units one by one (0.2 s
    // apart), waits 1 s and leaves (SuspendForExit). The goal and turn routines run at most one
    // at a time (goalRoutine once a stage, turnRoutine replaced by the next).
    static constexpr float kIntroDelay = 0.5f, kIntroFocusDistance = 5.0f, kIntroHold = 1.5f;
    static constexpr int32_t kIntroGuide = 11;
    // The stored settings the continue offer reads at Start (A, B, C) and the continue dialog's
    // text.
    static constexpr char16_t kContinueModelKey[] = u"continue_offer_enabled";
    static constexpr char16_t kContinueCountKey[] = u"continue_offer_count";
    static constexpr char16_t kContinueDeclinedKey[] = u"continue_offer_declined";
    static constexpr char16_t kContinueTextKey[] = u"field_continue_confirm";
    static constexpr int32_t kContinueGuide = 23;
    static constexpr char16_t kPartyExitEffect[] = u"Effects/PartyExit";
    PlayRoutine* goalRoutine = nullptr;
    PlayRoutine* turnRoutine = nullptr;
    // The marker objects the battle's operations track (destroyed by the goal, emptied at the
    // stage's start; held as objects, as the ring textures).
    cv::List<System::Object*>* trackedMarkers = nullptr;
    // The routines started (the intro, the camera intro) and the continue dialogs shown.
    int32_t introStarts = 0;
    int32_t cameraIntroStarts = 0;
    int32_t continueDialogs = 0;
    int32_t continueChoices = 0;
    bool unitDowned = false;
    PlayRoutine* CreateIntroRoutine();
    PlayRoutine* CreateCameraIntroRoutine(VexraEngine::Transform* focus, float distance, float hold);
    PlayRoutine* CreateSuspendRoutine(float seconds);
    PlayRoutine* CreateGoalRoutine(Vector3f forward);
    PlayRoutine* CreateHideRoutine(BattleUnit* unit, VexraEngine::GameObject* extra);
    PlayRoutine* CreateCloseUpRoutine(int32_t index, Vector3f direction);
    // The follow routine of the turns: the party unit at the index closes up on the one before it
    // while play stays paused (the close-up routine above; the first unit moves along (x, y, z)).
    PlayRoutine* CreateFollowSequence(int32_t index, float x, float y, float z);
    PlayRoutine* CreatePartyExitRoutine();
    // Start's continue offer: with the stored model value 1, allowed when the guide of
    // kContinueGuide may be shown, no continue was counted and none was declined.
    void ComputeContinueOffer();
    // The continue dialog (a lost battle): once per stage with the result; no connection ends the
    // stage; only in play mode 1 (local only: the stage ends without a request).
    void ShowContinueDialog();
    // The dialog's first button (the continue itself is the battle's: counted here).
    void OnContinueChosen();
    // The second button: the busy state ended and the offer declined for later stages.
    static void OnContinueDeclined();
    // A destination's information on the message panel, by the record's kind (5, 6, 7, 10-30).
    void ShowDestinationInfo(CellAction* record);
    void HideMessage();
    // Plays the particle system of the holder (nothing without one).
    static void PlayParticles(VexraEngine::Transform* holder);
    void ClearTrackedMarkers();
    static void StopBattleEffects();
    // Suspend's and SuspendForExit's common steps, before the return home.
    void StopForSuspend();

    // --- stage goal and party exit (PlayControllerGoal.cpp) ------------------------------------
    // The goal routine (CreateGoalRoutine, started once a stage by StartGoal): play stops (paused,
    // the field locked, input locked, no path line or destination marker, the camera on the
    // controller, the message panel hidden, speed 1); every unit closes up on the one before it
    // (CreateCloseUpRoutine) for 0.5 s; from the last unit to the first, a unit with the leave mark
    // (its data's category, kLeaveMark) leaves the sequencer's records, drops its per-turn effects,
    // hides (CreateHideRoutine with its ground ring), loses its marker and leaves the unit list,
    // and every unit stops walking; the order is rebuilt slot by slot (MoveUnitToSlot), the
    // tracked markers are destroyed and profileNumber taken; a frame later the result is reported
    // (ReportGoalResult):
    //  - a pending stage record with the server account ready goes out (request 1400 of its kind);
    //    its answer (OnGoalRecordReceived) fills collection entries 1 and 2 and either applies its
    //    value to a first record of kind 5, opens popup 66 with the three numbers of its text, or
    //    leaves the stage (AfterRecord);
    //  - a pending record while the account is not ready is handed to the request layer as a
    //    tracked request (sent now when the connection takes it, else kept in the pending table
    //    and sent on the next connection, once) with a log line, and the stage is left behind the
    //    loading cover;
    //  - otherwise every active unit's hit and skill points rise to the recovery percentage of
    //    their maxima (kRecoveryKey, truncated; a gauge above it keeps its value) and, in play
    //    mode 1 with the account ready and the stage not local only, the stage result goes out
    //    (request 1309 with the value 1): its answer (OnGoalResultReceived) counts the area's claim
    //    and gives the badge, then popup 32 opens with the profile number and the badge; its
    //    failure opens popup 32 with badge 0. Other modes end as RequestResult does (2 sends
    //    nothing, 3 the stage record, 4 the result and the stored index, 6 popup 77).
    // The party exit (CreatePartyExitRoutine): input locked, the exit effect made, each unit in
    // turn (0.2 s apart) hidden under the effect with the exit cue, then after 1 s the recovery
    // percentage is applied and the controller suspends for the exit (SuspendForExit).
    static constexpr int32_t kLeaveMark = 12;
    static constexpr char16_t kRecoveryKey[] = u"goal_recovery_percent";
    // The result answer's area id and points, and the record answer's value, popup text and
    // collection entries (members of its JSON text); the popup text that opens nothing.
    static constexpr char16_t kAreaIdField[] = u"firstText";
    static constexpr char16_t kPointsField[] = u"secondText";
    static constexpr char16_t kRecordValueField[] = u"mainArg";
    static constexpr char16_t kRecordTextField[] = u"f1400a";
    static constexpr char16_t kRecordPopupMember[] = u"popupText";
    static constexpr char16_t kRecordEntryAMember[] = u"entryA";
    static constexpr char16_t kRecordEntryBMember[] = u"entryB";
    static constexpr char16_t kNoPopupText[] = u"none";
    // What the goal asks above the flow. Unset entries: the result goes out through the record
    // set (DataRecordSet::RequestStatusChange), the record through RewardManager::SendUserAction,
    // popup 32 through PlayStageLink::showResultPopup (badge lost), popup 66 does nothing, the
    // area's first clear goes out as the scene manager's numbered event of the area's number and a
    // recovered unit's gauges through the roster's items request ("statA" and "statB").
    struct GoalLink
    {
        bool (*sendResult)(RequestListener* answered, RequestListener* failed) = nullptr;
        bool (*sendRecord)(int32_t kind, RequestListener* answered, RequestListener* failed) = nullptr;
        void (*showResultPopup)(int32_t number, int32_t badge, PlayController* controller) = nullptr;
        void (*showRecordPopup)(bool autoPlay, int32_t first, int32_t second, int32_t third) = nullptr;
        void (*reportFirstClear)(int32_t areaId) = nullptr;
        void (*reportRecovery)(CharacterUnitModel* unit) = nullptr;
    };
    static void SetGoalLink(const GoalLink& link);
    static const GoalLink& GetGoalLink();
    // A unit whose data carries the leave mark.
    static bool LeavesParty(BattleUnit* unit);
    void RemoveLeaver(BattleUnit* unit);
    // Raises every active unit's hit and skill points to the percentage of their maxima and
    // reports each active unit's two gauges to the server.
    static void RestoreByPercent(int32_t percent);
    static int32_t RecoveryPercent();
    void ReportGoalResult();
    void OnGoalResultReceived(ServerRequest* request);
    void OnGoalResultFailed();
    void OnGoalRecordReceived(ServerRequest* request);
    // Clears goalRoutine and leaves the stage behind the loading cover (the play's records reset).
    void AfterRecord();
    int32_t leaversRemoved = 0;
    int32_t goalRecordsSent = 0;
    int32_t goalRecordsKept = 0;
    int32_t goalResultsSent = 0;
    int32_t goalBadge = -1;
    int32_t goalExits = 0;

    // --- The battle on the field (PlayControllerBattle.cpp) ------------------------------------
    // A battle runs on the same field: the turn change routine (one at a time, turnRoutine)
    // switches battleMode, pulls the party into a formation of free cells around unit 0 and starts
    // the battle through PlayBattleLink, or leaves it (the mount back, the result or record by
    // play mode); in battle the update only steps the sequencer and touches pick the active
    // unit's reachable cells (actingUnit stands for the battle's active unit). The walk rolls for
    // encounters in play mode 1. The party comes from the stage scene: the children of the object
    // tagged kPartyTag, in order, each on the cell under it (FillPartyFromScene).
    static constexpr char kPartyTag[] = "PartyUnits";
    static constexpr char16_t kBattleLimitKey[] = u"battle_turn_limit";
    static constexpr char16_t kTrialLimitKey[] = u"battle_turn_limit_trial";
    // The longest the battle's start waits for the lantern to be attached (the carry animation's
    // event attaches it); then it is attached at once.
    static constexpr float kLanternWait = 1.0f;
    int32_t partySize = 0;
    int32_t turnChanges = 0;
    int32_t encounterStarts = 0;
    PlayRoutine* CreateTurnChangeRoutine(bool toBattle, float delay);
    // Stops the running turn change, then starts a new one in turnRoutine.
    void StartTurnChange(bool toBattle, float delay);
    // The stage result request's outcome (PlayStageLink::sendStageResult): a won battle's end
    // (kind 1) opens the closing popup 77 when delivered and finishes the stage when it failed; the
    // goal's result (kind 2) finishes the stage either way. The closing and result popups' close
    // leaves the stage for home (OnResultPopupClosed; after a confirmed retire it reports the
    // retire, whose answer goes home).
    void OnStageResultAnswered(int32_t kind, bool delivered);
    void OnResultPopupClosed();
    // The reward presenter's end (popup 66, opened by the stage record's answer): the stage is
    // left as after a record answer without a popup (AfterRecord).
    void EndPresentation();
    int32_t resultPopupsClosed = 0;
    // Leaving a battle in play mode 1 while automatic play runs with no scripted event to hand out
    // tells the player so in a message box (kEventMessageKey's text), counted in eventMessages.
    static constexpr char16_t kEventMessageKey[] = u"battle_auto_play_goes_on";
    int32_t eventMessages = 0;
    void ShowEventMessage();
    // The walk's roll for an encounter (play mode 1, a roller, no encounter running).
    void RollEncounter();
    void OnEncounter();
    // The destination's path search (stop distance 1, at most 100 expansions, the route backwards;
    // none: the no-route notice and no path) and its line (drawn with the walk halted, or cleared).
    void SearchPathTo(GridPoint from, GridPoint to);
    void ShowSearchedPath();
    // The battle's share of the destination, the hold and the release.
    void SelectInBattle(VexraEngine::Transform* tile, bool isTile);
    bool HoldInBattle();
    bool ReleaseInBattle();
    // A tap on an opponent's cell with the acting unit's skill aimed (its current action made and
    // not yet run): the unit is commanded to strike the tapped unit, from its own cell when that is
    // one of its strike cells, else from the strike cell nearest to it (the smaller Manhattan
    // distance, the earlier cell on a tie), and the skill strikes it there. False, with nothing
    // commanded and the aim kept, when nothing is aimed or no strike cell reaches the tapped unit.
    bool StrikeTappedUnit(GridPoint cell);
    // The tapped unit the aimed skill takes: its skill's target on the cell, else a living opponent
    // there that a strike cell of the acting unit reaches; null when nothing is aimed.
    BattleUnit* TappedTarget(GridPoint cell);
    // The unit's strike cell for the target (see StrikeTappedUnit); null when none reaches it.
    static CellAction* StrikeCellFor(BattleUnit* unit, BattleUnit* target);
    // The current action is ended (its unit is no longer the active one).
    void EndCurrentAction();
    // A unit joins the battle's records.
    void RegisterUnit(BattleUnit* unit);
    // A unit of the player's side for the body, on the cell under it, following; registered.
    BattleUnit* AddPartyUnit(VexraEngine::Transform* body, CharacterUnitModel* model);
    // The party from the stage scene (see kPartyTag); the count added.
    int32_t FillPartyFromScene();
    static bool IsPartyEmpty();

    // --- The leader's presentation (PlayControllerPresentation.cpp) ------------------------------
    // The leader takes the stage's field clips on its override controller (its own kept to give
    // back), carries the lantern (on its attach point in the field, beside it in battle) and may
    // ride the mount, which quickens the walk; dark tiles switch the ambient light, the fog, the
    // camera's background and the scene light; the camera rig and the scene light follow a
    // transform. The clip names are kClipA, kClipB and kClipC (A and C after the model kind's prefix,
    // GetClipPrefix); kClipD is the clip the lantern replaces in battle.
    static constexpr char16_t kClipA[] = u"FieldIdle", kClipB[] = u"FieldWalk", kClipC[] = u"FieldRun",
                              kClipD[] = u"BattleCarry";
    static constexpr char16_t kRiderState[] = u"Ride", kIdleState[] = u"Idle", kCarryState[] = u"Carry";
    static constexpr char16_t kMountState[] = u"MountIdle";
    static constexpr char16_t kAttachPoint[] = u"LanternPoint";
    static constexpr char16_t kAmbiencePrefix[] = u"Ambience/Ambience";
    static constexpr char16_t kAreaMarkerResource[] = u"Effects/AreaMarker";
    // The stage parameter whose value the stage's count must pass for the lantern to be lit.
    static constexpr char16_t kLanternParameter[] = u"lantern_lit_count";
    static constexpr float kMountedStepScale = 0.8f;
    CameraFollowOffset* cameraRig = nullptr;
    LightFlicker* lightFlicker = nullptr;
    EncounterRoller* encounterRoller = nullptr;
    VexraEngine::AnimationClip* fieldClipA = nullptr;
    VexraEngine::AnimationClip* fieldClipB = nullptr;
    VexraEngine::AnimationClip* fieldClipC = nullptr;
    VexraEngine::AnimationClip* lanternClip = nullptr;
    VexraEngine::AnimationClip* savedClipA = nullptr;
    VexraEngine::AnimationClip* savedClipB = nullptr;
    VexraEngine::AnimationClip* savedClipC = nullptr;
    bool lanternAttached = false;
    VexraEngine::GameObject* mountPrefab = nullptr;
    // The ground ring textures (held as objects: a test program without the engine's classes has no
    // array class of theirs).
    cv::Array<System::Object*>* ringTextures = nullptr;
    VexraEngine::Transform* placeEffectTransform = nullptr;
    VexraEngine::Transform* arrowTransform = nullptr;
    VexraEngine::Transform* areaMarker = nullptr;
    VexraEngine::ParticleSystem* pickupParticles = nullptr;
    // The ambience object under the rig (SetAmbience) and the mounts made, by unit.
    VexraEngine::Transform* ambience = nullptr;
    // --- The field HUD's commands (PlayControllerFieldHud.cpp) --------------------------------
    // What the field's HUD asks of the unit command: least forms until the selection of a unit's
    // command is built (that work replaces them): the action waiting for its target is the aimed
    // one (currentAction); beginning a unit's action (the acting unit's when null) and confirming
    // are counted with the unit; cancelling cancels the aim when one is shown and is counted; a
    // selection can be cancelled while an action waits; the result code is kept as it was set.
    SkillAction* get_PendingAction() const { return currentAction; }
    bool get_CanCancel() const { return currentAction != nullptr; }
    int32_t get_ResultCode() const { return resultCode; }
    void BeginUnitAction(BattleUnit* unit);
    void ConfirmAction();
    void CancelAction();
    int32_t resultCode = 0;
    int32_t unitActionsBegun = 0;
    BattleUnit* beganActionUnit = nullptr;
    int32_t actionsConfirmed = 0;
    int32_t actionsCancelled = 0;
    // Moves the party unit whose key (BattleUnit::GetControllerData) is the owner key to the
    // index of the party (BattleUnitList's player units) when it stands elsewhere; an unknown key
    // or an index outside the party moves nothing. Logged: "Play controller: party member KEY to
    // INDEX".
    void MovePartyMember(int64_t ownerKey, int32_t index);

    int32_t mountsMade = 0;
    static cv::Str GetClipPrefix(cv::Str kind);
    void AttachLantern();
    void AttachLanternForBattle();
    void UpdateLantern();
    void MountLeader(BattleUnit* unit);
    void DismountLeader(BattleUnit* unit);
    void SetUnitRing(BattleUnit* unit, int32_t index);
    void SetAmbience(int32_t kind, ColorRGBAf light);
    void SetLightMode(int32_t mode);
    void MoveCameraTo(Vector3f point, float speed);
    void PlayPickupEffect();
    void PlayPickupAt(VexraEngine::Transform* at);
    void PlaySpawnEffect(BattleUnit* unit);
    void ShowAreaMarker(bool show, Vector3f position);
    void PlaceDirectionArrow(float angle, VexraEngine::Transform* at);

    // --- What the play HUD asks of the controller (PlayControllerHud.cpp) -----------------------
    // Least forms until the stage's own parts build them in place: the busy flag (`busy`), the run
    // flag the card notice waits on, whether the auto-play gauge may drain (while not busy), the
    // per-unit routine after a fallen unit's countdown and the route walk's stop (each recorded),
    // and the collection entries' actions: entry 1 applied to or taken off a unit, entry 2
    // applied, the collection label's redraw and the mode action (each counted), and the entry-2
    // target (entry2Target, set by the stage; null when none).
    bool runFlag = false;
    cv::List<BattleUnit*>* unitRoutineStarts = nullptr;
    int32_t routeWalkStops = 0;
    BattleUnit* entry1Unit = nullptr;
    int32_t entry1Applied = 0, entry1Cleared = 0, entry2Applied = 0, collectionLabelRefreshes = 0, modeActions = 0;
    System::Object* entry2Target = nullptr;
    bool GetBusyFlag() const { return busy; }
    bool GetRunFlag() const { return runFlag; }
    bool CanDrainGauge() const { return !busy; }
    void StartUnitRoutine(BattleUnit* unit);
    void StopRouteWalk(bool stopAutoPlay);
    void ApplyEntry1(BattleUnit* unit);
    void ClearEntry1(BattleUnit* unit);
    void ApplyEntry2() { ++entry2Applied; }
    void RefreshCollectionLabel();
    System::Object* GetEntry2Target() const { return entry2Target; }
    void ModeAction() { ++modeActions; }

    // --- Turns and unit turns (PlayControllerTurns.cpp), the turn change and its formation
    // (PlayControllerTurnChange.cpp) and the battle on the controller (IActionStage,
    // ISequencerListener) -------------------------------------------------------------------------
    // A battle runs in turns. The turn sequence (CreateTurnSequence) begins a turn (BeginTurn:
    // stallCount 0, the waiting actions emptied, turnCount + 1, the enemies' data in enemyRoster)
    // or ends it (EndTurn: the turn report, request 1400 of kind 4 through the stage's enemy
    // store, whose answer, a failure or a dropped request's failure alike, returns control to the
    // player: ReturnControlToPlayer); play mode 6 returns control without a report. While a turn
    // runs the action sequence's entries are the units' turns: each unit's actor begins its unit
    // turn (BeginUnitTurn: its remaining turns, -1 unlimited, counted down, the end-of-play
    // checks, the camera, the turn banner, then the unit action machine, commandStateMachine, runs
    // the turn on this controller as its stage); the sequence's next cycle ends the turn, and the
    // gate holds the sequence while no turn runs. Main thread only.
    //
    //     controller->StartTurnChange(true, 0);     // into battle: formation, then the first turn
    //     ... frames: the units' turns; a release on a reachable cell commands the acting unit
    //     ... the cycle ends: EndTurn, the report, its answer: ReturnControlToPlayer, next turn
    static constexpr int32_t kTurnReportKind = 4;
    // The localisation keys of the three turn messages, the stalled-progress, lost-unit and
    // stop-rate messages, and the fixed name of second-kind units; the rate's number format.
    static constexpr char16_t kTurnMessageKey1[] = u"battle_turn_message_1";
    static constexpr char16_t kTurnMessageKey2[] = u"battle_turn_message_2";
    static constexpr char16_t kTurnMessageKey3[] = u"battle_turn_message_3";
    static constexpr char16_t kStalledKey[] = u"auto_play_stalled";
    static constexpr char16_t kLostUnitKey[] = u"auto_play_unit_lost";
    static constexpr char16_t kStopRateKey[] = u"auto_play_stop_rate";
    static constexpr char16_t kSecondKindName[] = u"battle_second_kind_name";
    static constexpr char16_t kRateFormat[] = u"0";
    // The tuning value of the dark field's chance (percent, rolled once a turn) that the enemies'
    // timed material effect kDarkFieldMaterialEffect starts at a turn's begin.
    static constexpr char16_t kDarkChanceKey[] = u"battle_dark_field_rate";
    static constexpr int32_t kDarkFieldMaterialEffect = 6;
    static constexpr int32_t kStallLimit = 3;
    // The popup a turn's begin leaves open (with every other one).
    static constexpr int32_t kChatPopup = 26;
    static constexpr int32_t kProgressWarning = 6;
    static constexpr float kDelayedStepSeconds = 0.2f;
    // The enemy data (the models' keys) of the turn, in list order.
    cv::List<int64_t>* enemyRoster = nullptr;
    // The unit action machine the units' turns run on (made at Start).
    UnitActionMachine* commandStateMachine = nullptr;
    VexraEngine::Transform* actingUnitMarker = nullptr;
    VexraEngine::Transform* turnObjectA = nullptr;
    VexraEngine::Transform* turnObjectC = nullptr;
    // Set when leaving a battle reported its end (the result or the stage record, or in play modes
    // 2 and 6 the stage run's next entry restarted, counted in runEntryRestarts), cleared when a
    // battle begins: a second leave of the same battle reports nothing.
    bool battleEndReported = false;
    int32_t runEntryRestarts = 0;
    // What the turns did (the tests' and the scripted scenarios' trace): turn reports sent, control
    // returned, retire questions, limit sequences started, turn sequences made, turn labels shown,
    // lost-unit and stalled messages shown, auto-play stops.
    int32_t turnReports = 0, controlReturns = 0, retireQuestions = 0, limitSequences = 0;
    int32_t turnSequences = 0, turnLabels = 0, lostUnitMessages = 0, stallMessages = 0, autoStops = 0;
    PlayRoutine* delayedStepRoutine = nullptr;
    // The turn banner's object, made through PlayStageLink::makeTurnBanner when a battle starts
    // without a ready session and none is kept (shown when a unit's banner is).
    VexraEngine::GameObject* turnBanner = nullptr;
    // The field's message display as the turns use it (FieldMessages.h: found on the message
    // panel's object at Start; none: the turns show nothing there).
    IFieldMessages* fieldMessages = nullptr;
    // The stage's random field effect (a scene setting): at a turn's begin on a stage of kind 1 its
    // coroutine runs on the controller when its own chance check passes.
    RandomFieldEffect* randomFieldEffect = nullptr;
    // The effect manager's effect a unit's aura shows at its turn of type 7.
    static constexpr int32_t kAuraEffect = 3;
    // The battle's two cues of the scene (entering and leaving battle), played on the sound
    // manager's effect channel with the sound manager's battle start and end cues; nothing without
    // a clip or a sound manager.
    VexraEngine::AudioClip* cueClipA = nullptr;
    VexraEngine::AudioClip* cueClipB = nullptr;
    void PlayBattleCueA();
    void PlayBattleCueB();
    // The formation walks taken along a searched route (the rest walk straight or are put there).
    int32_t formationWalks = 0;
    // The turn banner's last text (the unit's name and its localised turn message), the progress
    // shown (its number and the warning gauge's fill, 0 without one) and the snapshot the leave of a
    // battle took (UnitSnapshot, PlayClosures.h).
    cv::Str turnBannerText;
    int32_t progressShown = 0;
    float progressWarning = 0.0f;
    cv::List<UnitRecord*>* unitSnapshot = nullptr;
    // The tuning value of the share of their maximum hit points the progress limit takes from the
    // player's units.
    static constexpr char16_t kLimitRatioKey[] = u"battle_progress_limit_ratio";
    void TakeUnitSnapshot();

    PlayRoutine* CreateTurnSequence(bool begin, float delay);
    void StartTurn(float delay);
    void StartDelayedStep(float delay);
    PlayRoutine* CreateDelayedStep(float delay);
    void BeginUnitTurn(BattleUnit* unit, int32_t type);
    // The older form of a unit's turn, from a record naming the unit's data (the player units, the
    // fallen ones, then any unit): its lifetime's end, the two sides' checks, the banner and camera,
    // then the unit's turn start and the machine's BeginUnit. Remaining turns are not counted down.
    void BeginTurnForRecord(int64_t unitData, int32_t type);
    // The steps the two turn starts share; withActionState sets the unit's action state as the
    // camera has framed it (0 for a unit whose current slot is special and holds no entries, else
    // 2), which the record's form leaves out.
    bool PresentUnitTurn(BattleUnit* unit, int32_t type, bool withActionState);
    void RefreshCommandSides(BattleUnit* unit);
    void BeginTurn();
    void EndTurn();
    void ReturnControlToPlayer();
    void SettleFallenUnits();
    void ReportProgress(int32_t current, int32_t limit);
    void CheckEnemiesAfterProgress();
    PlayRoutine* CreateLimitSequence(float ratio);
    void DamagePlayerUnitsByRatio(float ratio);
    void TurnPlayerUnitsTowards(float x, float y, float z);
    void StopAutoPlay();
    void StopAutoPlayWithRate();
    void StopAutoPlayForLoss();
    // True while the player's side has units; an empty side loses the play (false).
    bool CheckPlayerSide();
    // The turn change's turn label (the field messages' turn number).
    void ShowTurnLabel();
    // A unit's command finished (null: the acting unit's): its done mark set, the pending actions
    // dropped when there are any, else its command ended (the battle state machine's through
    // PlayActionLink::endUnitTurn, else the controller's machine's), then its mark refreshed.
    void FinishUnitCommand(BattleUnit* unit);
    // The unit's ready mark: a player unit that reports itself ready (BattleUnit::ReportsReady)
    // shows its marker object, any other unit's is hidden; readyMarksShown counts the shows.
    void RefreshUnitMark(BattleUnit* unit);
    int32_t readyMarksShown = 0;
    // The end step of a lost play runs it on every player unit, on the field and off it: the value
    // change by the unit's slot-9 stat (its hit points), then its event with the slot-10 stat and 1.
    static void RaiseUnitTurnEvent(BattleUnit* unit);

    // --- The turns' player-unit steps, unit callbacks, lost play and retire ------------------------
    // A turn's begin runs PrepareUnitForTurn on every player unit on the field (its ready mark, the
    // animator's moving switch to turnRunning, its HUD gauge made in green over it or shown again,
    // its status bar through PlayStageLink::prepareUnitTurn, its cell into readyCells); its end
    // runs ResetUnitAtTurnEnd on them (its per-turn effects ended, the animator at speed 1, the
    // moving switch to turnRunning). Both keep the unit's entry count (BattleUnit::entryCount,
    // which the turn report sends).
    // AttachUnitCallbacks gives a unit the controller's four listeners: a turn mode's change
    // refreshes its mark, a recovery floats its amount over it ("+N", green for hit points, blue
    // for the other gauge), a removed effect refreshes the acting unit's effect icons, a pairing
    // makes the other unit its partner.
    void PrepareUnitForTurn(BattleUnit* unit);
    void ResetUnitAtTurnEnd(BattleUnit* unit);
    void AttachUnitCallbacks(BattleUnit* unit);
    void OnUnitModeChanged(BattleUnit* unit, int32_t mode);
    void OnUnitRecovered(BattleUnit* unit, bool isHp, float amount);
    void OnUnitEffectRemoved(BattleUnit* unit, int32_t skillId, int32_t value, UnitEffect* effect);
    void OnUnitPaired(BattleUnit* unit, BattleUnit* other);
    // The lost play (once a play: later calls are counted in playLosses only): the fallen units'
    // roster slots released (state 0 becomes -1), then in play modes 1 and 4 with a ready session
    // the end-of-play report (request 1309, kind kLossReport) whose answer and failure both end the
    // play (EndPlay(true)); otherwise the play ends at once. lossReports counts the reports sent.
    static constexpr int32_t kLossReport = 2, kRetireReport = 3;
    bool playLost = false;
    int32_t lossReports = 0, playEnds = 0;
    // The play's end: input locked, then the stage's end by play mode (FinishStage with the flag).
    void EndPlay(bool flag);
    // The retire question (a kind-2 box of kRetireKey) with the battle's busy count raised while it
    // shows: its first button (ConfirmRetire) marks the play finishing, settles the fallen units,
    // sends each rostered character whose state is -1 its record's "state" and "condition" at 0
    // (the roster's unit items request) and opens popup
    // 32's second variant, whose close reports the retire (GameSceneManager::ReportRetire); its
    // second (DeclineRetire) ends the busy state and stores 1 under the retire prompt.
    static constexpr char16_t kRetireKey[] = u"battle_retire_confirm";
    static constexpr char16_t kRetireEntryA[] = u"state";
    static constexpr char16_t kRetireEntryB[] = u"condition";
    bool retireConfirmed = false;
    int32_t retireItemRequests = 0;
    void AskRetire();
    void ConfirmRetire();
    static void DeclineRetire();
    void FocusCameraOn(VexraEngine::Transform* target, float zoom);
    void ContinueAutoPlay();
    // The tile overlay of the battle (TileOverlay, Game/Battle): the prefab kTileOverlayPath made on
    // first use (a missing prefab is logged once; the fades then move only the level), whether it
    // is shown, and the colours of its move and strike cells.
    static constexpr char16_t kTileOverlayPath[] = u"Effects/TileOverlay";
    TileOverlay* tileOverlay = nullptr;
    bool tileOverlayShown = false;
    TileOverlay* GetTileOverlay();
    // The battle's set-up on this controller: every unit's actor, the sequence's gate (open while a
    // turn runs) and the unit action machine; run when the battle starts.
    void PrepareBattle();
    // The acting unit's command: the unit action machine takes the target on the confirmed cell.
    void CommandActingUnit(GridPoint cell);

    // IActionStage: the unit action machine's stage.
    void StartRoutine(System::Collections::IEnumerator* routine) override;
    void StopRoutine(System::Collections::IEnumerator* routine) override;
    float GetFrameTime() override;
    bool IsBattleRunning() override { return battleMode && turnRunning; }
    bool IsSpecialActionActive() override { return false; }
    // Automatic play drives every unit of the player's side.
    bool IsEventReady() override;
    bool TakesUnit(BattleUnit*) override { return false; }
    bool GetRecordFlag() override { return false; }
    bool ShowsSkippedTurn() override { return false; }
    void ShowSkippedTurnMessage(BattleUnit*) override {}
    // A unit whose turn begins on a trap's cell, or whose walk ends there, takes the trap's blow
    // (TriggerCellTraps).
    void ApplyCellHazard(BattleUnit* unit) override { TriggerCellTraps(unit); }
    void RefreshBlockedCells(BattleUnit* unit) override;
    void BuildActionEntries(BattleUnit* unit, bool shown) override;
    // A unit still in the sequence, of the player's side, whose current skill slot is ready (a
    // slot chosen, its countdown run out) shows on the field messages' unit panel
    // (PlayControllerPassiveStage.cpp); counted for the tests.
    void UpdateUnitPanel(BattleUnit* unit) override;
    int32_t unitPanelRefreshes = 0;
    // A unit the player commands shows its move cells (kinds 5 and 7) and strike cells (kind 6) on
    // the tile overlay, faded in; hiding the command menus fades a shown overlay out.
    void DrawActionEntries(BattleUnit* unit) override;
    void HideCommandMenus() override;
    bool TryStartSpecialActivation(BattleUnit*) override { return false; }
    void ContinueSpecialActivation(BattleUnit*) override {}
    void Strike(BattleUnit* unit) override;
    // (EndUnitTurn, the battle actions' end of a unit's turn, is the machine's as well.)
    bool HasTile(GridCell cell) override;
    Vector3f GetTileTop(GridCell cell) override;
    Vector3f GetCellPosition(GridCell cell) override;
    Vector3f GetUnitPosition(BattleUnit* unit) override;
    void SetUnitPosition(BattleUnit* unit, Vector3f position, float offset) override;
    void FaceTowards(BattleUnit* unit, Vector3f point) override;
    int32_t GetAnimationState(BattleUnit*) override { return 0; }
    bool IsWalkHeld(BattleUnit*) override { return false; }
    void SetMoving(BattleUnit* unit, bool moving, bool crossFade) override;
    void PlayDefaultState(BattleUnit*) override {}
    bool IsAnimationSettled(BattleUnit*) override { return true; }
    System::Object* GetTileEvent(GridCell, int32_t&) override { return nullptr; }
    void SetPendingTileEvent(int32_t, int32_t, GridCell, System::Object*) override {}
    void StartTileEvent(BattleUnit*) override {}
    void ShowCommandBanner(BattleCommand*) override {}
    void StartCommand(BattleCommand*) override {}
    bool IsFocusedUnit(BattleUnit* unit) override { return unit == actingUnit; }
    void RefocusView() override {}

    // --- The hooked triggers' stage (ITriggerStage, PlayControllerTriggerStage.cpp) -------------
    // What the battle's hooked triggers, strikes and cell effects ask of the play, over the
    // controller's own operations. The side value they pass is the slot argument of those
    // operations:
    //  - ResolveAction (source, target, kind, side, flag, amount): ResolveAction (source, target,
    //    kind, side, amount) above (a target below 1 hit point is skipped); the flag is always 0
    //    and not read.
    //  - QueueSkillAction (source, targets, skill id, side, completion): UseSkill (source, skill id,
    //    side, completion): started, queued behind the running use or ignored as a repeat (then the
    //    completion does not run). The use resolves its own targets; the list is not read. A null
    //    completion is allowed: a use that completes at once then completes with nothing.
    //  - ApplySkillTextEffect (unit, skill id, labels, number, amount): each label's localised text
    //    floats over a live unit (the field messages), and the effect is announced as ReportEffect
    //    (unit, skill id, labels, number, amount) does.
    //  - ShowUnitNumber (unit, number, kind): ShowDamageNumber with the kind as its style.
    //  - MarkCells (cells, kind): the cell highlighter's HighlightCells with the kind as its colour
    //    (nothing while the field shows no highlight: outside a battle and unlit).
    //  - EndSkillStep: the current use, once finished, is ended (EndAction); a use still running
    //    is left alone.
    //  - PlaceCellMarker / RemoveCellMarkers: the cell effects on the field's cells, one record per
    //    marker in cellMarkers; a removal takes every record of the cell. The markers' objects on
    //    the field come with the battle scene's view; until then only the records are kept.
    //  - CellTurnEndHandler: one handler for the controller's life (so a cell effect's removal
    //    finds it on the units): a turn-end handler that passes the unit's turn-end chain on.
    //
    //     controller->PlaceCellMarker({3, 4}, effectData, 20.0f);   // cellMarkers: one record
    void ResolveAction(BattleUnit* source, BattleUnit* target, int32_t kind, int32_t side, int32_t flag,
                       float amount) override;
    void QueueSkillAction(BattleUnit* source, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t side,
                          cv::Delegate<void()>* completion) override;
    void ApplySkillTextEffect(BattleUnit* unit, int32_t skillId, cv::List<cv::Str>* labels, int32_t number,
                              int32_t amount) override;
    void ShowUnitNumber(BattleUnit* unit, int32_t number, int32_t kind) override;
    void MarkCells(cv::List<GridCell>* cells, int32_t kind) override;
    void EndSkillStep() override;
    void PlaceCellMarker(GridCell cell, System::Object* effectData, float amount) override;
    void RemoveCellMarkers(GridCell cell) override;
    cv::Delegate<void(BattleUnit*)>* CellTurnEndHandler() override;
    cv::List<CellMarkerRecord*>* cellMarkers = nullptr;
    cv::Delegate<void(BattleUnit*)>* cellTurnEndHandler = nullptr;
    void OnCellTurnEnd(BattleUnit* unit);

    // ISequencerListener: a new cycle ends the running turn.
    void OnCycleStarted(int32_t cycle, int32_t parameter) override;
    void ResumeEntry(SequenceEntry* entry, int32_t value) override;
    cv::Str GetStateName() override;
    bool TurnGateOpen() const { return turnRunning; }

    // IPassiveStage: the passive skills' requests on the battle (PlayControllerPassiveStage.cpp);
    // ResolveAction, EndUnitTurn and GetTileTop are the controller's own. The queue requests go
    // to the action sequencer; the sweep and the walks are routines the controller starts.
    //   QueueSecondTarget   answers whether the target stood in the source's area (and was queued)
    //   QueueFollowUp       nothing without an acting unit
    //   StartOpponentSweep  the sequencer is locked until the source has faced and struck each unit
    //   StartSwapWalks      both walk to their WalkDestination; the ally's arrival finishes the entry
    bool TryQueueSecondTarget(BattleUnit* source, BattleUnit* target);
    void QueueSecondTarget(BattleUnit* source, BattleUnit* target) override { TryQueueSecondTarget(source, target); }
    void QueuePendingAction(BattleUnit* source, Passive::SkillAction* action) override;
    void QueueFollowUp(BattleUnit* source, BattleUnit* target, int32_t count) override;
    void StartOpponentSweep(BattleUnit* source, cv::List<BattleUnit*>* units) override;
    void StartSwapWalks(BattleUnit* owner, BattleUnit* ally, int32_t mode, SequenceEntry* entry) override;
    void StartDisplaceWalk(BattleUnit* owner, BattleUnit* ally, SequenceEntry* entry) override;
    // The walk of a passive request: the unit walks to its WalkDestination, then the entry (when
    // given) is finished. The sweeps and walks started (counted for the tests).
    void StartPassiveWalk(BattleUnit* unit, SequenceEntry* entry);
    int32_t passiveSweeps = 0, passiveWalks = 0;
    // The sweeps that hold the sequencer now; a controller destroyed mid-sweep releases them
    // (OnDestroy), since its routines stop and would never unlock it.
    int32_t sweepHolds = 0;
    void ReleaseSweepHold();
    void OnDestroy();
    // ISkillPresenter, the presenter the battle units build their passive effects with (the flow's
    // class registration points BattleUnit::ScenePresenter at the tagged controller). A passive
    // skill's presentation is not built yet: PlaySkill counts it and calls done at once; an
    // activation without targets shows nothing. ReportEffect is the skills' stage's one.
    void PlaySkill(BattleUnit* holder, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t priority,
                   cv::Delegate<void()>* done) override;
    void OnEffectWithoutTargets(bool) override {}
    int32_t passivePlays = 0;
    // --- The skill presenter's scene operations (PlayControllerPresenter.cpp) ----------------
    // SuppressHitEvents sets suppressHitEvents: ResolveAction raises no hit events (kinds 8 and 10)
    // for the rest of the action; the next action's start clears it (BeginUnitTurn and Strike, the
    // two places an action of a unit starts). PlayUnitEffect shows the heal effect (healEffect,
    // through PlayHealEffectAt: one at a time) at the unit's scene position moved
    // kUnitEffectTowardCamera units toward the main camera, so it draws in front of the model; the
    // unit's position itself without a main camera or with the camera on the unit; nothing for a
    // unit without a scene object.
    static constexpr float kUnitEffectTowardCamera = 0.5f;
    void SuppressHitEvents() override;
    void PlayUnitEffect(BattleUnit* unit) override;
    Vector3f UnitEffectPoint(BattleUnit* unit);
    void ClearHitSuppression() { suppressHitEvents = false; }

    // --- Unit events and knock-back (PlayControllerUnitEvents.cpp, PlayControllerKnockback.cpp) ---
    // A unit's defeat is handled once however many hits reach it in its last frame (the unit's
    // defeated flag, BattleUnit::defeated, until it is revived): the defeat particles
    // (defeatParticles, a scene setting) play half a unit over it, a current action of the unit is
    // dropped and the next pending one whose unit still stands starts (the defeated unit's pending
    // actions leave the queue), the unit leaves the action sequence, the unit lists (a player unit
    // to the fallen units, an enemy out of both enemy lists: its cell is free) and the stage's
    // enemies, and then leaves the field: a unit of the second kind through RemoveUnit (destroyed at
    // once with destroyNow, else vanishing, and pushed one cell away from its attacker unless it
    // leads its group), any other through RemoveFallenUnit (vanishing, the party renumbered and,
    // unless it is now empty, the leader refreshed). The knock-back (StartKnockback, one at a time: nothing while
    // knockbackRoutine is set) pushes a unit cell by cell away from its pusher over the tiles' tops
    // (6 a second); with commit it stops before a cell another unit stands on, moves the unit's
    // cell with it and resumes the unit action machine's current state at its end. Every end of
    // the routine (its last step, its unit destroyed during the push, a failure, its disposal)
    // clears knockbackRoutine and releases what it holds, so the next knock-back always starts.
    //
    //     controller->OnUnitDefeated(attacker, enemy, 0, false);   // once; later calls do nothing
    //     controller->StartKnockback(enemy, attacker, 2, 1);       // two cells, committed
    static constexpr float kKnockbackSpeed = 6.0f, kKnockbackLift = 0.01f, kDefeatParticleLift = 0.5f;
    VexraEngine::Transform* defeatParticles = nullptr;
    PlayRoutine* knockbackRoutine = nullptr;
    // The knock-backs started and the cells they pushed (the tests' and the scripted runs' trace).
    int32_t knockbackStarts = 0, knockbackSteps = 0;
    void RemoveFallenUnit(BattleUnit* unit);
    void RemoveUnit(BattleUnit* attacker, BattleUnit* unit, bool destroyNow);
    // The defeat recorded, then the unit's object destroyed at once (fade 0 or less) or vanishing.
    void RemoveUnitObjects(BattleUnit* unit, int32_t fade);
    // The appearance of the unit of a character model's owner (searched among the fallen units as
    // well), or of a unit: its appear routine.
    void StartUnitAppear(CharacterUnitModel* model);
    void StartAppearRoutine(BattleUnit* unit);
    // The marks: a unit whose move reach (its move type's area around its cell) holds the other's
    // cell takes it as its target and shows material effect kMarkMaterialEffect; a linked object is
    // kept on the unit with material effect kLinkMaterialEffect; while an active unit exists, a
    // partner becomes the unit's target with the link value (its ActionValue).
    static constexpr int32_t kMarkMaterialEffect = 1, kLinkMaterialEffect = 7;
    void TryMarkTarget(BattleUnit* unit, BattleUnit* other);
    void SetUnitLink(BattleUnit* unit, System::Object* object);
    void LinkPartner(BattleUnit* unit, BattleUnit* partner, int32_t value);
    // A duel: the sound manager's impact cue, then the move-and-attack routines of both units at
    // the shared target (the unit's with no end record, the target's with the end record).
    void StartDuel(BattleUnit* unit, BattleUnit* target, BattleUnit* sharedTarget, SequenceEntry* endRecord);
    // A shot of the unit whose data is given, from the slot: the slot kept on the unit, its shot
    // sound played (PlayActionLink::kShotSound), then its projectile flown at its target, or, with
    // no projectile object, the attack at once. AttackWithActive is the strike of a shot that
    // landed (the unit defaults to the acting unit) from its shot's slot; PerformAttack (unit,
    // target, flag, kind) is the basic action with the flag as its impact effect and the kind as
    // its type.
    void OnShot(int64_t unitData, int32_t slot);
    void AttackWithActive(BattleUnit* unit, BattleUnit* target);
    void PerformAttack(BattleUnit* unit, BattleUnit* target, int32_t flag, int32_t kind);
    void StartKnockback(BattleUnit* unit, BattleUnit* pusher, int32_t steps, int32_t commit);
    PlayRoutine* CreateKnockbackRoutine(BattleUnit* unit, BattleUnit* pusher, int32_t steps, bool commit);
    // The vanish, appear and projectile routines these events start are the effect routines'
    // (below), the duel's move-and-attack routines the move routines' (below).
    // The party is renumbered after a defeat by RenumberPlayerUnit (callbacks and hooks, below).
    // --- The effect routines and the skill effect display (PlayControllerEffects.cpp,
    // UnitSkillEffectDisplay.cpp) -------------------------------------------------------------
    // Routines of the routine form that show what an action does to the field, each made here and
    // started by its caller on the controller:
    //  - the projectile (CreateProjectileRoutine): the shooter's projectile leaves its muzzle (a
    //    second-kind unit's) or kProjectileLift over it towards the centre of the target's body
    //    bounds; a ProjectileKind of kind 2 flies an arc (it climbs at kArcClimb, falls at
    //    kArcFall, eases toward the aim by kArcEase a second, lands below the aim's height: the
    //    effect manager's flag cleared and its effect 0 at the aim), any other flies straight at
    //    the shooter's projectileSpeed until the distance measured before a frame's move is at most
    //    kHitDistance; then it is hidden, the blow lands (AttackWithActive) and the shooter's done
    //    mark is set. A missing shooter, target or projectile ends it at once.
    //  - the impact (CreateImpactRoutine): impactEffectObject at the point facing as the unit's
    //    model, its first child's particles played, the unit frozen (animator speed 0) with the
    //    sweep trail under arrowTransform's first child on for kImpactSeconds; then the trail off,
    //    the camera rig's view narrowed by a degree and the animator at speed 1. A unit without an
    //    animator ends it at once.
    //  - the vanish (CreateVanishRoutine): vanishFlash at the body, kVanishFlashSeconds, vanishBurst,
    //    the renderer's material to dissolveMaterialA (useMaterialA non-zero) or dissolveMaterial,
    //    the extra object destroyed (destroy) or hidden, the fade property (fadePropertyId) from 0
    //    up by kVanishRate a second to 1, then the body destroyed or hidden. Without a renderer the
    //    fade is skipped; the body is always removed or hidden at the end (also when the routine is
    //    disposed or fails on the way, so no half-dissolved unit stays on the field).
    //  - the appear (CreateAppearRoutine): waits out battle mode and another appear
    //    (appearInProgress), halts the walk, waits while a popup is open, locks input; the unit
    //    takes the first free cell with a tile of the area kAppearArea around the leader (else the
    //    leader's own), joins the unit list, the battle's records and the party's numbering; its
    //    appear clip (kAppearClip) plays at kAppearSpeed with its HUD parts shown and its ring
    //    hidden while dissolveMaterial fades in from 1 down by kAppearRate a second; then its own
    //    material (BaseMaterial), the spawn effect, its panel, the leader refreshed and framed, the
    //    flags cleared and input unlocked (AfterAppear). The flags, the input lock and the halted
    //    walk are released however it ends, and a unit stopped while fading in gets its own
    //    material and animator speed back.
    // The skill effect display (ShowSkillEffect, a unit effect's reporter's form; ShowUnitText;
    // ClearSkillEffect): over a unit with a model and its shown flag (onField), the skill's name
    // (the localised text of the skill id's number + kSkillNameSuffix, in cyan, unless it is
    // kUnsetFlagText), then each key's text in white (empty keys and kSkipKey skipped; a text
    // with kTwoArgMarker formatted with the amount twice, else one with kOneArgMarker with it
    // once), then the skill row's effect (its assetName; none, empty or kUnsetFlagText: none) from
    // the pooled effects (ResourceObjectPool: handed out again once hidden, so a warm pool makes no
    // instance) following the model under the unit id's number; the effect kFadeEffectName puts
    // fadeMaterial on and hides the weapon models and the level badge. The clear stops the pooled
    // effect, takes the fade look off (BaseMaterial back, the attachments shown), clears the slot's
    // status icon when it shows the effect and hides the effect's status mark (PlayEffectLink); a
    // slot past the icons stops after the effect. The per-unit material actions: the shader value
    // (HashedNames::kEmission) reset to 0, and the lit (kLitTexture) or dark (kDarkTexture) unit
    // texture, which SetFieldLit applies to every player unit on the field.
    //
    //     controller->StartCoroutine(controller->CreateVanishRoutine(0, body, renderer, nullptr, false));
    //     controller->ShowSkillEffect(unit, 310501, keys, 0, 20);
    static constexpr char16_t kFadeProperty[] = u"_DissolveAmount";
    static constexpr float kProjectileLift = 0.6f, kProjectileReach = 100.0f, kHitDistance = 0.5f;
    static constexpr float kArcClimb = 20.0f, kArcFall = -40.0f, kArcEase = 3.0f;
    static constexpr int32_t kLandingEffect = 0;
    static constexpr float kImpactSeconds = 0.2f, kImpactNarrowing = 1.0f;
    static constexpr float kVanishFlashSeconds = 1.0f, kVanishRate = 0.5f;
    static constexpr float kAppearRate = 0.8f, kAppearSpeed = 0.4f, kAppearEffectLift = 0.4f, kAppearFocus = 5.0f;
    static constexpr int32_t kAppearArea = 3;
    static constexpr char16_t kAppearClip[] = u"Appear";
    static constexpr char16_t kSkillNameSuffix[] = u"_skill_name";
    static constexpr char16_t kSkipKey[] = u"-";
    static constexpr char16_t kOneArgMarker[] = u"{0}";
    static constexpr char16_t kTwoArgMarker[] = u"{1}";
    static constexpr char16_t kUnsetFlagText[] = u"none";
    static constexpr char16_t kFadeEffectName[] = u"fade";
    int32_t fadePropertyId = 0;
    VexraEngine::ParticleSystem* vanishFlash = nullptr;
    VexraEngine::ParticleSystem* vanishBurst = nullptr;
    VexraEngine::Material* dissolveMaterialA = nullptr;
    VexraEngine::Material* dissolveMaterial = nullptr;
    VexraEngine::Material* fadeMaterial = nullptr;
    VexraEngine::Transform* spawnEffectTransform = nullptr;
    bool appearInProgress = false;
    // What the routines did (the tests' and the scripted runs' trace): projectiles landed, impacts,
    // vanishes and appears ended.
    int32_t projectileHits = 0, impactsShown = 0, vanishesDone = 0, appearsDone = 0;
    PlayRoutine* CreateProjectileRoutine(BattleUnit* unit, BattleUnit* target);
    PlayRoutine* CreateImpactRoutine(BattleUnit* unit, Vector3f point);
    PlayRoutine* CreateVanishRoutine(int32_t useMaterialA, VexraEngine::Transform* body, VexraEngine::Renderer* renderer,
                                     VexraEngine::GameObject* extraObject, bool destroy);
    PlayRoutine* CreateAppearRoutine(BattleUnit* unit);
    // The shot's blow on its target: the unit's (the acting unit when null) basic action with its
    // impact effect.
    // The end of an appear: input unlocked and automatic play stopped.
    void AfterAppear();
    void ShowSkillEffect(BattleUnit* unit, int32_t skillId, cv::List<cv::Str>* keys, int32_t value, int32_t amount);
    void ShowUnitText(BattleUnit* unit, cv::Str text);
    void ClearSkillEffect(BattleUnit* unit, int32_t effectId, int32_t slot, UnitEffect* entry);
    static void ResetUnitShaderValueChecked(BattleUnit* unit);
    static void ResetUnitShaderValue(BattleUnit* unit);
    void ApplyFieldLitTexture(BattleUnit* unit);
    void ApplyFieldDarkTexture(BattleUnit* unit);
    // The unit's body material (null without a live renderer and material) and the unit texture of
    // the index on it (an index past unitTextures raises the index exception; nothing without the
    // textures or the material).
    static VexraEngine::Material* UnitMaterial(BattleUnit* unit);
    void SetUnitTexture(BattleUnit* unit, int32_t index);
    // --- move, attack and hazard routines (PlayControllerMoveAttack.cpp, PlayControllerHazard.cpp)
    // Three routines of the routine form that show a unit's blow on the field, and the hazard that
    // strikes the whole party:
    //  - The move-and-attack (CreateMoveAttackRoutine; a duel starts one for each of its two units,
    //    the second with the sequence entry to finish): a target is the given one or the nearest
    //    living opponent (CreateSubstituteTarget) and becomes the unit's partner. With an entry the
    //    scene light turns blue and a unit of the first kind with an override controller and no
    //    legacy animation strikes where it stands after 0.1 s: the strike clip of its kind key
    //    (ChooseStrikeClip: 9 keys, 7 clips and animator speeds; another key keeps the speed and
    //    empties the slot) takes the strike slot, the strike state (entry 25) plays at once, effect
    //    kStrikeEffect plays at the unit, the voice sounds one time in two and the strike sound on
    //    its channel, and the unit slides to its destination (WalkDestination, rate 3) facing the
    //    target while the strike state plays or for kStrikeHold; then the animator speed is 1 again.
    //    Any other unit walks to its destination (6 a second with an entry, 5 without), stops and
    //    plays the skill state (entry 20), facing the target while it plays or for kSkillHold. At
    //    the end a unit off the field is marked done; one with a legacy animation whose target is
    //    still there fires its shot (OnShot) and waits out its attack clip or kShotHold, is marked
    //    done unless it carries a prop; any other is marked done and clears supportRoutine. A
    //    strike clip its controller lacks is logged once by name and the strike plays with the
    //    empty slot. The entry is finished and the light restored however the routine ends (the
    //    end, a destroyed unit, Dispose, an exception), once.
    //  - The multi-target chain (CreateMultiAttackRoutine): the battle held (the sequencer busy, the
    //    state machine's current state paused) and the unit busy while it turns to each target at
    //    once, makes it its partner and plays the skill state for at least kSkillHold, waiting out
    //    a running support routine first; released at its end, on Dispose, on a destroyed unit and
    //    on an exception alike.
    //  - The party hazard (CreatePartyHazardRoutine): the event object (kHazardResource, made once
    //    under the scene manager and reused; its two clips at kHazardClipSpeed) floats over the
    //    party's average position at its highest unit's height, turned -135 degrees, glows up
    //    (shader entry 6 of its second child's material, to 3 at 4 a second) while the charge clip
    //    plays, bursts (the camera rig's bump, the impact cue, its third child's particles, the
    //    share of each player unit's maximum hit points taken: DamagePlayerUnitsByRatio, the
    //    defeat particles there, the main camera's shake, the burst clip) and fades out (to 0 at 2
    //    a second). The share is a tuning value chosen by play mode and the current stage record
    //    (kHazardShareKeys: mode 6 F; kind 5 E; by the record's name A, B, C; else D; no record:
    //    kHazardDefaultShare) and is shown as a whole percent in magenta under the title
    //    (hazardTitle, hazardShareText; the field display's banner through SetHazardLabelHook). The
    //    scene light is red meanwhile. The sequencer's busy count and the light are released and the
    //    event object hidden however the routine ends.
    //
    //     controller->StartCoroutine(controller->CreateMoveAttackRoutine(unit, target, entry));
    //     controller->StartCoroutine(controller->CreateMultiAttackRoutine(unit, targets));
    //     controller->StartCoroutine(controller->CreatePartyHazardRoutine());
    static constexpr float kWalkActSpeed = 6.0f, kWalkPlainSpeed = 5.0f, kStrikeSlideSpeed = 3.0f;
    static constexpr float kStrikeDelay = 0.1f, kSkillHold = 0.2f, kStrikeHold = 0.3f, kShotHold = 0.3f;
    static constexpr float kWalkLift = 0.01f, kTurnRate = 10.0f;
    static constexpr int32_t kStrikeEffect = 3;
    static constexpr int32_t kStrikeKindCount = 9;
    PlayRoutine* CreateMoveAttackRoutine(BattleUnit* unit, BattleUnit* target, SequenceEntry* endRecord);
    PlayRoutine* CreateMultiAttackRoutine(BattleUnit* unit, cv::List<BattleUnit*>* targets);
    // The nearest opponent with hit points left (null when none).
    static BattleUnit* CreateSubstituteTarget(BattleUnit* unit);
    // The battle held (the state machine's current state paused, the sequencer busy) and let go;
    // the attack routines' and the chain's hold.
    void HoldBattle();
    void ReleaseBattle();
    // The strike clip name and animator speed of a kind key; false (nothing set) outside the table.
    static bool ChooseStrikeClip(cv::Str kindKey, cv::Str& clip, float& speed);
    // The strike clips already logged as missing (each is logged once).
    cv::List<cv::Str>* missingStrikeClips = nullptr;
    // The support strike running (the unit events'), cleared by a move-and-attack's end.
    PlayRoutine* supportRoutine = nullptr;
    // Support strikes (PlayControllerSupport.cpp): StartSupport ends the unit's turn instead when
    // the active unit has left the field; otherwise it starts the unit's support routine at its
    // partner and keeps it in supportRoutine, or, while one runs, a chain that waits for it
    // (kSupportChainWait at most, then stops it) and starts the unit's in its place. The support
    // routine is the unit's move-and-attack at its partner with no end record (whose end clears
    // supportRoutine); supportRoutines counts those made.
    //
    //     controller->StartSupport(unit);   // unit->get_Partner() is struck
    static constexpr float kSupportChainWait = 2.0f;
    int32_t supportRoutines = 0;
    void StartSupport(BattleUnit* unit);
    PlayRoutine* CreateSupportRoutine(BattleUnit* unit, BattleUnit* partner);
    PlayRoutine* CreateSupportChainRoutine(BattleUnit* unit, BattleUnit* partner);
    // The routines made, and their trace (null: none kept): a line "ROUTINE[ UNIT]: STEP" for each
    // start, step and end ("stopped" when disposed, failed or its object gone) of the move-and-attack
    // ("start", "walk", "skill", "strike CLIP", "shot"), the chain ("start", "target NAME"), the
    // partner attack ("Hit" when its legacy clip plays, "turned", "area") and the hazard ("start",
    // "charge SHARE", "burst", "fade"), for the tests and the scripted runs.
    int32_t moveAttackRoutines = 0, multiAttackRoutines = 0, hazardRoutines = 0;
    cv::List<cv::Str>* routineTrace = nullptr;
    void TraceRoutine(cv::Str routine, BattleUnit* unit, cv::Str step);

    static constexpr char16_t kHazardResource[] = u"Effects/PartyHazard";
    static constexpr char16_t kHazardChargeClip[] = u"HazardCharge";
    static constexpr char16_t kHazardBurstClip[] = u"HazardBurst";
    static constexpr float kHazardClipSpeed = 0.3f, kHazardDefaultShare = 0.25f;
    static constexpr float kHazardGlowPeak = 3.0f, kHazardGlowRise = 4.0f, kHazardGlowFade = 2.0f;
    static constexpr float kHazardFadeStart = 2.0f, kHazardYaw = -135.0f, kHazardCameraSpeed = 5.0f;
    static constexpr int32_t kHazardShakeRate = 40, kHazardShakeCount = 5;
    static constexpr float kHazardShakeAmplitude = 0.1f, kHazardShakeDamping = -0.8f;
    // The share keys A to F and the stage record names that choose A (two), B and C.
    static constexpr const char16_t* kHazardShareKeys[] = {
        u"party_hazard_share_a", u"party_hazard_share_b", u"party_hazard_share_c",
        u"party_hazard_share_d", u"party_hazard_share_e", u"party_hazard_share_f"};
    static constexpr const char16_t* kHazardRecordNames[] = {u"storm_ridge", u"storm_valley", u"ember_keep",
                                                             u"frost_hollow"};
    static constexpr char16_t kHazardTitleKey[] = u"party_hazard_title";
    static constexpr char16_t kHazardShareKey[] = u"party_hazard_share";
    VexraEngine::GameObject* eventObject = nullptr;
    cv::Str hazardTitle;
    cv::Str hazardShareText;
    PlayRoutine* CreatePartyHazardRoutine();
    // The share of the current play mode and stage record.
    static float HazardShare();
    // The field display's banner (title, text, colour), set by the UI's registration.
    static void SetHazardLabelHook(void (*hook)(cv::Str title, cv::Str text, ColorRGBAf colour));

    // --- stage ends and encounters: field events, treasures and their play requests
    // (PlayControllerFieldEvents.cpp) -----------------------------------------------------------
    // A field event reached (EnterFieldEvent) is resolved at once when its kind is 2, else its
    // object leaves the field and, when it is a treasure (its name holds kTreasureNamePart), the
    // treasure opens. ResolveFieldEvent reads the stage object row by the event id (its reward
    // kind name, key3, as a kind code): an item kind with the first storage full or an equipment kind with the
    // second one full shows the storage-full message and stops (the event stays and can be entered
    // again); codes 101 and 102 play the special object sound; code 2 with an offer count above 0
    // offers the video bonus (the bonus pass requests it at once); otherwise the plain request
    // 1400 of kind 2 goes out, whose answer closes the event with the reply and whose failure
    // closes it without one. A treasure sends kind 1 (or offers the bonus, kind 58, when the roll
    // is below the treasure rate); its failure unlocks the input. The rewards come from the
    // answer only (the request's own result handler applies them). Main thread only.
    //
    //     controller->SetFieldEvent(1, 403001, 7, cell, anchor);
    //     controller->EnterFieldEvent();     // ... the answer: OnTreasureOpened / CloseFieldEvent
    static constexpr int32_t kFieldEventRequestKind = 2, kTreasureRequestKind = 1, kTreasureBonusRequestKind = 58;
    static constexpr int32_t kHighlightAmount = 80, kCellHighlightAmount = 120, kZoomBack = 30;
    // The first unit's move speed once a field event resolves (units a second).
    static constexpr float kEventMoveSpeed = 2.0f;
    static constexpr char16_t kTreasureNamePart[] = u"Treasure";
    static constexpr char16_t kOpeningClip[] = u"open";
    static constexpr char16_t kEventOfferKey[] = u"field_event_offer_count";
    static constexpr char16_t kTreasureOfferKey[] = u"treasure_offer_count";
    static constexpr char16_t kStorageFullKey[] = u"storage_full_message";
    static constexpr char16_t kOfferTextKey[] = u"video_bonus_offer";
    // The messages go through the message box link (ShowMessageDialog). What the field events ask
    // of the services above the flow; an unset entry takes the game's
    // own service (the storages, the user action request) or does nothing and answers false or 0.
    struct FieldEventLink
    {
        // Which storage is full: 1 the item storage (ServerStorage), 2 the equipment storage.
        bool (*storageFull)(int32_t storage) = nullptr;
        void (*playFieldObjectSound)() = nullptr;
        void (*playSpecialObjectSound)() = nullptr;
        void (*highlight)(VexraEngine::Transform* anchor, int32_t amount) = nullptr;
        void (*zoomBack)(int32_t level) = nullptr;
        bool (*hasBonusPass)() = nullptr;
        // The stage field takes the object at a cell (struck from the field-object cells), and
        // removes the closed event's object with the map's mark of its cell.
        void (*takeObjectAt)(GridPoint cell) = nullptr;
        void (*removeEvent)(GridPoint cell) = nullptr;
        // The play records: a treasure can be opened (and its count is at least 1).
        bool (*treasureAvailable)() = nullptr;
        // The treasure-rate row of the event parameter table (0..100) and the roll (0..99).
        int32_t (*treasureRate)() = nullptr;
        int32_t (*roll)() = nullptr;
        // Sends request 1400 with the record (null: RewardManager::SendUserAction).
        bool (*sendAction)(UserValueRecord* record, RequestListener* done, RequestListener* failed) = nullptr;
    };
    static void SetFieldEventLink(const FieldEventLink& link);
    static const FieldEventLink& GetFieldEventLink();
    bool ResolveFieldEvent();
    void RequestFieldEventWithBonus();
    bool OpenTreasure();
    void RequestTreasureWithBonus();
    void ContinueAfterEvent();
    // The reply handlers: a treasure's answer and its failure (both unlock and continue the
    // play; PlayControllerCallbacks.cpp); the field event's answer (closes with the reply) and
    // failure (closes without one). A field event's request records the event it was sent for
    // (awaitedFieldEvent, the event's id; 0: none); an answer or failure that comes after that
    // event was closed (an event only viewed closes as it is entered) closes nothing more, logged:
    // AwaitsFieldEvent tells and takes the mark.
    void OnTreasureOpened(ServerRequest* request);
    void OnTreasureFailed(ServerRequest* request);
    void OnFieldEventReply(ServerRequest* request);
    void OnFieldEventFailed(ServerRequest* request);
    bool AwaitsFieldEvent();
    int32_t awaitedFieldEvent = 0;
    bool SendFieldAction(UserValueRecord* record, RequestListener* done, RequestListener* failed);
    void SendPlainFieldEvent();
    // The offer's four texts follow its message in the message box.
    void OfferBonus(cv::Delegate<void()>* requestNow, cv::Delegate<void()>* watch, cv::Delegate<void()>* decline,
                    cv::Str text1, cv::Str text2, cv::Str text3, cv::Str text4);
    // The offers' buttons: watching runs the rewarded video (AdsHelper) with the bonus request as
    // its continuation; declining, or a video that fails or is skipped, sends the plain request.
    void WatchVideoForEvent();
    void DeclineEventOffer();
    void WatchVideoForTreasure();
    void DeclineTreasureOffer();
    int32_t routeLength = 0;
    System::Object* pickedObject = nullptr;
    int32_t fieldRequests = 0;
    int32_t storageFullStops = 0;
    int32_t specialSounds = 0;
    int32_t eventOffers = 0;
    int32_t treasureFailures = 0;
    int32_t turnTreasures = 0;

    // --- callbacks and hooks (PlayControllerCallbacks.cpp, PlayControllerHooks.cpp) -------------
    // The small handlers the controller hands to the request layer, the message boxes, the popups,
    // the rewarded video and the unit list's walks. A failed action request changes nothing of the
    // play but the input lock and the continuation; a failed loss report ends the play as a
    // delivered one does. A handler runs once, on the main thread; one whose controller was
    // destroyed before the answer came does nothing. The class-level handlers (static here) are
    // made once and kept (the *Handler accessors).
    //
    //     SendFieldAction(record, cv::Bind<&PlayController::OnTreasureOpenedB>(this),
    //                     cv::Bind<&PlayController::OnTreasureFailedB>(this));
    // What the callbacks ask of the screens above the flow: the charge popup (popup 100 with its
    // argument); unset: nothing opens.
    struct CallbackLink
    {
        void (*showChargePopup)(int32_t argument) = nullptr;
    };
    static void SetCallbackLink(const CallbackLink& link);
    static constexpr int32_t kChargePopupArgument = 2;
    static constexpr char16_t kNoChargeKey[] = u"auto_play_no_charge";
    // The lost play: a fallen unit's roster slot released (state 0 becomes -1; others, and a unit
    // without a character, stay); the loss report's answer and failure (B: play mode 4's) end it.
    static void ReleaseFallenUnitSlot(BattleUnit* unit);
    void OnLossReportSent(ServerRequest* request);
    void OnLossReportFailed(ServerRequest* request);
    void OnLossReportSentB(ServerRequest* request);
    void OnLossReportFailedB(ServerRequest* request);
    // The retire popup's close: the retire report (GameSceneManager::ReportRetire).
    static void ReportRetire();
    // The offers' video continuations: the bonus requests.
    void RequestEventWithBonusNow();
    void RequestTreasureWithBonusNow();
    // A field event's bonus answer: its value E becomes the event offer count, then the event
    // closes without a result (its failure closes it through OnFieldEventFailed).
    void OnEventWithItemDone(ServerRequest* request);
    // A treasure's answers: the plain ones (B: after a declined offer) set the current play
    // record's value to the record's value C, save the records, unlock and continue; the bonus
    // answer stores value C as the treasure offer count and value D as the record's value, unlocks
    // and, with a route pending, walks the units on (busy cleared). Failures unlock and continue
    // (the bonus one walks on with a route pending), counted in treasureFailures. An answer whose
    // action record cannot be read is logged and only unlocks and continues.
    void OnTreasureOpenedB(ServerRequest* request);
    void OnTreasureFailedB(ServerRequest* request);
    void OnTreasureWithItemDone(ServerRequest* request);
    void OnTreasureWithItemFailed(ServerRequest* request);
    // The per-unit actions: the walk pose on (the walking flag set) or off; a player unit's new
    // place after a unit left (its order and its character record's, not saved); a partner cleared.
    void StartUnitWalkPose(BattleUnit* unit);
    void StartUnitWalkPoseB(BattleUnit* unit) { StartUnitWalkPose(unit); }
    void StartUnitWalkPoseC(BattleUnit* unit) { StartUnitWalkPose(unit); }
    void StopUnitWalkPose(BattleUnit* unit) { SetWalkPose(unit, false); }
    static void RenumberPlayerUnit(BattleUnit* unit, int32_t index);
    static void ClearUnitPartner(BattleUnit* unit);
    static void ClearEnemyPartner(BattleUnit* unit);
    // Every player unit on the field, then every enemy, loses its partner.
    static void ClearUnitPartners();
    // Auto-play stops: with no charge left (a kind-2 box of kNoChargeKey whose button opens the
    // charge popup), and once more (as StopAutoPlay).
    void StopAutoPlayNoCharge();
    static void OpenChargePopup();
    void StopAutoPlayAgain() { StopAutoPlay(); }
    static cv::Delegate<void()>* DeclineRetireHandler();
    static BattleUnitList::UnitAction* ReleaseFallenUnitSlotHandler();
    static BattleUnitList::IndexedAction* RenumberPlayerUnitHandler();
    int32_t chargeStops = 0;

    // The hooks: the stage music and the second clip (nothing while it is unset or destroyed, the
    // music playing on), the heal effect moved to a point and played (a second request waits
    // while one plays: one frame apart), the collection label's refresh, the query hook
    // (externalQuery; nothing in the game sets it) and two hooks that do nothing.
    VexraEngine::AudioClip* stageMusic = nullptr;
    VexraEngine::AudioClip* altMusic = nullptr;
    bool healEffectBusy = false;
    cv::Delegate<System::Object*()>* externalQuery = nullptr;
    int32_t healEffectPlays = 0;
    void PlayStageMusic();
    void PlayAltMusic();
    void PlayAltMusicAgain() { PlayAltMusic(); }
    void PlayHealEffectAt(float x, float y, float z);
    PlayRoutine* CreateHealEffectRoutine(float x, float y, float z);
    System::Object* InvokeExternalQuery();
    void NotifyEvent(int32_t, int32_t) {}
    void EmptyHook() {}
    // --- Field service panels ---------------------------------------------------------------
    // A panel that changed the field data tells the controller: InvokeFieldChanged runs
    // fieldChanged when one is set; StartFieldRoutine runs fieldRoutine when fieldRoutineFlag is
    // set (the flow that owns the routine sets both). fieldChanges counts the calls.
    Callback* fieldChanged = nullptr;
    Callback* fieldRoutine = nullptr;
    bool fieldRoutineFlag = false;
    int32_t fieldChanges = 0;
    void InvokeFieldChanged();
    void StartFieldRoutine();
    // --- field events and scene actors (PlayControllerFieldPlay.cpp, PlayControllerActors.cpp,
    // PlayControllerTraps.cpp) ----------------------------------------------------------------
    // In a special stage (the play records' first value past its limit) a field event sends no
    // request: the four special objects below grant their reward locally (a new local record id of
    // the id kind), the last two also open their event view and suspend the play after 1 s; every
    // other id is only opened and closed.
    static constexpr int32_t kSpecialMaterialEvent = 403286, kSpecialEquipmentEvent = 403287;
    static constexpr int32_t kEventOneViewEvent = 403579, kEventTwoViewEvent = 403580;
    static constexpr int32_t kEventOneView = 31, kEventTwoView = 20;
    static constexpr int32_t kMaterialRewardKind = 40, kEquipmentRewardKind = 30;
    static constexpr int32_t kMaterialIdKind = 9, kEquipmentIdKind = 4;
    static constexpr float kSpecialSuspendDelay = 1.0f;
    static constexpr char16_t kSpecialMaterialKeyA[] = u"material_special_ore";
    static constexpr char16_t kSpecialMaterialKeyB[] = u"material_special_crystal";
    static constexpr char16_t kSpecialMaterialKeyC[] = u"material_special_shard";
    static constexpr char16_t kSpecialEquipmentKey[] = u"special_stage_equipment_key";
    // The offers' texts after the message: the label, and the treasure's bonus row and last text.
    static constexpr char16_t kOfferLabelText[] = u"video_bonus_label";
    static constexpr char16_t kTreasureRateRow[] = u"treasure_offer_rate";
    static constexpr char16_t kTreasureBonusRow[] = u"treasure_offer_bonus";
    static constexpr char16_t kTreasureOfferTail[] = u"video_bonus_tail";
    // What the special events, the deployment, leaving the play, the cell commands and the scene
    // actors ask above the flow. An unset entry takes the game's own service where one is built
    // (the play records, the reward manager, the user options, the character table), else does
    // nothing and answers false, 0 or null. Tests and the scripted runs set recording ones.
    struct FieldPlayLink
    {
        bool (*specialStage)() = nullptr;
        // A local reward: kind, key, count, the new record id, the value and second texts.
        void (*grantReward)(int32_t kind, cv::Str key, int32_t count, int64_t recordId, cv::Str value,
                            cv::Str second) = nullptr;
        // The prefab loader's event view (event 1 or 2, the view number).
        void (*showEventView)(int32_t event, int32_t view) = nullptr;
        // The profile's two bonus numbers of the field-event offer (0 or 1; null: OfferBonusNumber's
        // parameter rows).
        int32_t (*bonusNumber)(int32_t which) = nullptr;
        // The stage field takes the object at a cell (null: none there; unset: stageField's).
        VexraEngine::Transform* (*takeObjectAt)(GridCell cell) = nullptr;
        // The enemy at a cell (a boss on its surrounding cells too); null: the unit list's.
        BattleUnit* (*findEnemyAt)(GridCell cell) = nullptr;
        // The deployment: the roster allows the character, the stage field places it at the slot,
        // the field messages add the new unit's entry, the UI lays the unit panels out again.
        bool (*canDeploy)(CharacterUnitModel* data) = nullptr;
        bool (*placeUnit)(CharacterUnitModel* data, int32_t slot) = nullptr;
        void (*addUnitEntry)(BattleUnit* unit) = nullptr;
        void (*layoutUnitPanels)() = nullptr;
        // Leaving: the play records' saved entry cleared, the game/scene manager's fade-out that
        // then calls back (null: the call back at once).
        void (*clearSavedEntry)() = nullptr;
        void (*resetManagers)() = nullptr;
        void (*fadeOutThen)(cv::Delegate<void()>* then) = nullptr;
        // The scene actors: the stage field's story actor of a character id and key (null when it
        // cannot be made; unset: stageField's), the profile number the player-actor keys follow, the top of a cell's
        // tile ((x, 0, y) without one).
        SceneObjectHandle* (*createStoryActor)(int32_t id, cv::Str key) = nullptr;
        int32_t (*profileNumber)() = nullptr;
        Vector3f (*cellTop)(GridCell cell) = nullptr;
        // The unit model's rebuild: the new model of a character (null: none made), the badge, the
        // motion, the stage field's set-up, the weapons, the owner tag, the voices and the HUD.
        VexraEngine::Transform* (*createModel)(BattleUnit* unit) = nullptr;
        void (*setUpModel)(BattleUnit* unit, VexraEngine::Transform* model) = nullptr;
        // The unit's refresh and weapons, slot skills and stats of its character (the refresh of the
        // units of one character).
        void (*refreshUnit)(BattleUnit* unit, bool ofCharacter) = nullptr;
        VexraEngine::Transform* (*cursorAnchor)(VexraEngine::Transform* model) = nullptr;
    };
    // The field-event offer's two bonus numbers: at least 1, else the parameter rows below.
    static constexpr const char16_t* kEventBonusRows[] = {u"field_event_bonus_first", u"field_event_bonus_second"};
    static int32_t OfferBonusNumber(int32_t which);
    static void SetFieldPlayLink(const FieldPlayLink& link);
    static const FieldPlayLink& GetFieldPlayLink();
    // The special stage's handling of the current event (ResolveFieldEvent's step in one).
    void ResolveSpecialEvent(StageObjectRecord* row);
    static bool IsSpecialStage();
    // Whether a field object's name holds kTreasureNamePart.
    static bool IsTreasureObject(VexraEngine::Transform* object);
    int32_t specialRewards = 0;
    int32_t specialSuspends = 0;

    // The cell commands of a skill run aimed at cells (currentSkillRun, only while a turn runs):
    // a run of the cell targeting takes the field object at the cell (highlighted, its sound, a
    // treasure opened), else its owner's cell target handler performs the command on the target it
    // names and accepts; a run of any other targeting is stepped.
    SkillRun* currentSkillRun = nullptr;
    int32_t cellCommands = 0;
    void ApplyCellCommand(int32_t a, GridCell cell, int32_t b);
    void ApplyCellCommandToCells(int32_t a, cv::List<GridCell>* cells, int32_t b);
    // A unit deployed from the roster onto the field (the next slot); the unit panels are laid out
    // again even when the field cannot place it.
    void DeployUnit(CharacterUnitModel* data);
    int32_t deployedUnits = 0;
    // The play's quit: the saved entry cleared, the user options' managers reset, the fade-out,
    // then the leave step (SuspendForExit).
    void LeavePlay();
    void LeaveStep();
    int32_t playLeaves = 0;

    // Cell traps: PlaceCellTrap adds an active trap with its marker from the pool under
    // cellTrapParent (the first inactive child, else a new instance of cellTrapPrefab) at the top
    // of the cell's tile; RemoveCellTrap takes the first trap of the cell, hiding its marker for
    // reuse. Markers are never destroyed here, so after warm-up no marker is instantiated
    // (markersMade counts the instances).
    //
    //     controller->PlaceCellTrap({3, 4}, unit, 1.5f);
    //     controller->RemoveCellTrap({3, 4});
    VexraEngine::GameObject* cellTrapPrefab = nullptr;
    VexraEngine::Transform* cellTrapParent = nullptr;
    int32_t markersMade = 0;
    void PlaceCellTrap(GridCell cell, BattleUnit* owner, float power);
    void RemoveCellTrap(GridCell cell);

    // Scene actors: the player units on the field, sceneActors (the ones the stage's scripts made)
    // and placedObjects (the stage's other placed objects) searched by actor id or key. A key that
    // holds kPlayerActorMarker is resolved by the profile number (1: kPlayerActorKeyA, 0:
    // kPlayerActorKeyB) for the first two lists; the placed objects are searched by the key as
    // given. The get-or-create forms make a story actor from the character table's row (by id: none
    // without a row; by key: id 0 without one); the destroy forms destroy the found actor's model
    // and drop it from sceneActors (nothing when none is found). A null key finds nothing.
    //
    //     SceneObjectHandle* guide = controller->GetOrCreateActorByKey(CV_LIT(u"guide"));
    //     controller->DestroyActorById(guide->actorId);
    static constexpr char16_t kPlayerActorMarker[] = u"{player}";
    static constexpr char16_t kPlayerActorKeyA[] = u"player_actor_first";
    static constexpr char16_t kPlayerActorKeyB[] = u"player_actor_second";
    cv::List<SceneObjectHandle*>* sceneActors = nullptr;
    cv::List<SceneObjectHandle*>* placedObjects = nullptr;
    static VexraEngine::Transform* GetFirstPlayerUnitTransform() { return GetLeadUnitTransform(); }
    cv::Str ResolveActorKey(cv::Str key);
    SceneObjectHandle* FindActorById(int32_t id);
    SceneObjectHandle* FindActorByKey(cv::Str key);
    SceneObjectHandle* GetOrCreateActorById(int32_t id);
    SceneObjectHandle* GetOrCreateActorByKey(cv::Str key);
    void DestroyActorById(int32_t id);
    void DestroyActorByKey(cv::Str key);
    // The units of a character (the unit id its controller reports): every player unit refreshed,
    // the ones of the id with their character's weapons, slot skills and stats again.
    void RefreshUnitsOfCharacter(int64_t unitId);
    // A player unit's model rebuilt after its character changed (nothing when no player unit has
    // the id): the old model goes, the new one stands where it stood, set up on the field, named by
    // the character's display name (the badge, motion, shadow, class prop, weapons, owner tag,
    // voices and HUD through setUpModel); a selected unit keeps the selection cursor and the
    // camera, and the lead unit is selected again.
    BattleUnit* selectedUnit = nullptr;
    VexraEngine::Transform* selectionCursor = nullptr;
    int32_t modelRebuilds = 0;
    static constexpr float kRebuildFocusDistance = 5.0f;
    void RebuildUnitModel(int64_t unitId);
    // The first player unit becomes the selected unit (none without units); with light the spot
    // light is switched on for it.
    void SelectLeadUnit(bool light);
    // The editor's cube (DrawGizmo: at gizmoCenter with gizmoSize, once the centre is not zero).
    Vector3f gizmoCenter = Vector3f::zero;
    Vector3f gizmoSize = Vector3f::one;
    int32_t gizmoDraws = 0;
    void SetGizmoCenter(float x, float y, float z) { gizmoCenter = Vector3f(x, y, z); }
    void DrawGizmo();

    // --- Animation events of the units' clips (UnitAnimationEvents calls these) ---
    // TriggerUnitReaction: the unit of the key takes the value as its reaction; ForwardAnimatorEvent:
    // the controller's reaction to a unit's animator event. Least forms until the units' reaction
    // sounds and animations exist: each call on a known unit is recorded in animationEvents
    // ("reaction <key> <value>", "animator <key>"); an unknown key does nothing.
    // ShowEventEffect: eventEffect goes kEventEffectLift above the transform's parent (the
    // transform itself without one), its first child turned by the angle about z, and is
    // activated. DropHeldObject: heldObject is activated, detached and set beside the acting
    // unit's model (kHeldDropOffset to its right; where it is without one). PlayStepEffect:
    // stepEffect moves kStepEffectLift above the transform and plays its particle system
    // ("step <key>" recorded: the step sound is not chosen yet).
    static constexpr float kEventEffectLift = 1.0f;
    static constexpr float kHeldDropOffset = 0.6f;
    static constexpr float kStepEffectLift = 0.2f;
    cv::Ref<VexraEngine::Transform> eventEffect;
    cv::Ref<VexraEngine::Transform> heldObject;
    cv::Ref<VexraEngine::Transform> stepEffect;
    cv::List<cv::Str>* animationEvents = cv::New<cv::List<cv::Str>>();
    void TriggerUnitReaction(int64_t unitKey, int32_t value);
    void ShowEventEffect(float angle, VexraEngine::Transform* target);
    void DropHeldObject();
    void ForwardAnimatorEvent(VexraEngine::Animator* animator, int64_t unitKey);
    void PlayStepEffect(int64_t unitKey, VexraEngine::Transform* target);
    // --- End of the animation events ---

    CV_CLASS(PlayController, VexraEngine::MonoBehaviour, CV_INTERFACES(ISkillStage, IPlayController, IActionStage, ISequencerListener,
                                                                  ITriggerStage, IPassiveStage, ISkillPresenter),
             CV_NONSERIALIZED(passiveSweeps, passiveWalks, unitPanelRefreshes, sweepHolds, passivePlays, enemyRoster, commandStateMachine, actingUnitMarker, turnObjectA, turnObjectC,
                              battleEndReported, runEntryRestarts, turnReports, controlReturns, retireQuestions,
                              limitSequences, turnSequences, turnLabels, lostUnitMessages, stallMessages,
                              autoStops, delayedStepRoutine, turnBanner, formationWalks, turnBannerText, progressShown,
                              progressWarning, unitSnapshot),
             CV_NONSERIALIZED(runFlag, unitRoutineStarts, routeWalkStops, entry1Unit, entry1Applied, entry1Cleared,
                              entry2Applied, collectionLabelRefreshes, modeActions, entry2Target),
             CV_NONSERIALIZED(partySize, turnChanges, encounterStarts, resultPopupsClosed, eventMessages),
             CV_NONSERIALIZED(playLost, lossReports, playEnds, retireConfirmed, retireItemRequests),
             CV_NONSERIALIZED(inspectedUnit, highlightedCells, highlightColour, highlightClears, aimMarker, activeMarker,
                              aimShown, activeMarkerShown, skillCastFlag, turnToRoutine, clipRestoreRoutine,
                              unitActionRoutine, actionNotices, endedUnitTurns, refusedActions, skillInfoTitle,
                              skillInfoText, skillInfoShown),
             CV_NONSERIALIZED(healEffect, oneDamageMode, guideActive, cellTraps, shownNumbers, playerFlashes,
                              enemyFlashes, hitReactions, hitEffectPlays, impactEffects, hitStops, cameraShakes,
                              cameraHits, playLosses, shakeAmplitude, defeatedUnits, chargeStarts),
             CV_SERIALIZED(impactEffectObject, unitTextures, hitClipNames),
             CV_NONSERIALIZED(oneShotStateId, actionStateId, actionClipNames, unitAttacks, fieldEventsEntered, fieldEventsClosed, awaitedFieldEvent,
                              readyMarksShown),
             CV_NONSERIALIZED(routeLength, pickedObject, fieldRequests, storageFullStops, specialSounds, eventOffers,
                              treasureFailures, turnTreasures),
             CV_SERIALIZED(eventActionClip),
             CV_SERIALIZED(lightFlicker, fieldClipA, fieldClipB, fieldClipC, lanternClip, mountPrefab, ringTextures,
                           placeEffectTransform, arrowTransform),
             CV_NONSERIALIZED(cameraRig, encounterRoller, savedClipA, savedClipB, savedClipC, lanternAttached, areaMarker,
                              pickupParticles, ambience, mountsMade),
             CV_NONSERIALIZED(goalRoutine, turnRoutine, trackedMarkers, introStarts, cameraIntroStarts, continueDialogs,
                              continueChoices, unitDowned),
             // stage goal and party exit
             CV_NONSERIALIZED(leaversRemoved, goalRecordsSent, goalRecordsKept, goalResultsSent, goalBadge, goalExits),
             CV_SERIALIZED(character, walkLayerMask, uiCamera, tileLayerMask, uiLayerMask, destinationMarker,
                           pickupEffectTransform, pathLine, lanternTransform, minimapMaterial, cueClipA, cueClipB,
                           randomFieldEffect),
             CV_NONSERIALIZED(fieldMessages),
             CV_NONSERIALIZED(destination, arrivalCallback, talkEndCallback, arrivalFacing, stopFlag, routeSteps,
                              routeEnd, walkInterfaceHides, currentAction, startedActions, waitingActions, focusedUnit,
                              cameraFollow, actionStarts, reportedEffects, cameraTargets, cameraFactor, partyExits, rigTransform,
                              destinationTile, stageField, messageDisplay, pathCells, inputLocked, battleMode, walkSpeed,
                              pointerHeld, mainCamera, continueOfferAllowed, leader, lanternLit, darknessEnabled,
                              destinationPoint, walkHalted, destinationActionable, pointerOverUi, goalUnlocked,
                              mountStepScale, playPaused, profileNumber, resultRequested, companionTransform,
                              companionCell, companionHeight, companionParticles, companionEffectsOn, speedFactor, isDark, pathProgress, pathLength,
                              scriptedMovement, pathLinePoints, goalStarted, goalStarts, missingObjects, darkSwitches, visitedCells,
                              autoDisplay, targetSearch, currentFieldEvent, hitEffect, actingUnit, nearestOpponent,
                              focusTarget, focusTransform, focusPoints, turnRunning, busy, finishing, spotLightLocked,
                              singleHitMode, suppressHitEvents, playLostPending, eventApproachRunning, turnCount,
                              stallCount, playerUnitsAtTurnStart, readyCells, spotLightSwitches, spotLightOn,
                              fieldLightLevel, tileOverlay, tileOverlayShown),
             CV_SERIALIZED(attackEffect),
             CV_SERIALIZED(defeatParticles),
             CV_NONSERIALIZED(knockbackRoutine, knockbackStarts, knockbackSteps),
             CV_NONSERIALIZED(attackRoutines, partnerAttackRoutines, skillVisualPlays, battleBusyHolds, counterStarts,
                              slotAreaShows, cellHighlighter, highlightCentres, highlightTints),
             CV_NONSERIALIZED(resultCode, unitActionsBegun, beganActionUnit, actionsConfirmed, actionsCancelled),
             CV_NONSERIALIZED(cellMarkers, cellTurnEndHandler),
             CV_SERIALIZED(vanishFlash, vanishBurst, dissolveMaterialA, dissolveMaterial, fadeMaterial, spawnEffectTransform),
             CV_NONSERIALIZED(fadePropertyId, appearInProgress, projectileHits, impactsShown, vanishesDone, appearsDone),
             CV_NONSERIALIZED(missingStrikeClips, supportRoutine, supportRoutines, moveAttackRoutines, multiAttackRoutines,
                              hazardRoutines, eventObject, hazardTitle, hazardShareText, routineTrace),
             CV_NONSERIALIZED(chargeStops, healEffectBusy, externalQuery, healEffectPlays),
             CV_SERIALIZED(stageMusic, altMusic),
             CV_NONSERIALIZED(fieldChanged, fieldRoutine, fieldRoutineFlag, fieldChanges),
             // field events and scene actors
             CV_NONSERIALIZED(specialRewards, specialSuspends, currentSkillRun, cellCommands, deployedUnits, playLeaves,
                              markersMade, sceneActors, placedObjects, selectedUnit, selectionCursor, modelRebuilds,
                              gizmoCenter, gizmoSize, gizmoDraws),
             CV_SERIALIZED(cellTrapPrefab, cellTrapParent),
             // animation events
             CV_SERIALIZED(eventEffect, heldObject, stepEffect), CV_NONSERIALIZED(animationEvents),
             CV_METHODS(EndTalk, Start, Update, OnDestroy));

private:
    // The use's steps; true when the completion is due now (no use made).
    bool UseSkillGuarded(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone,
                         bool fromSkill);
};
}  // namespace Game
