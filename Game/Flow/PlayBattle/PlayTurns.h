#pragma once
// The turns of a battle on the play controller: the turn sequence, each unit's turn, the turn
// report and control's return, the progress limit, the lost play and the retire question, and the
// turn change with its formation. The controller owns the state (turnCount, enemyRoster, the turn
// routines and counters) and its battle interfaces (IActionStage, ISequencerListener) call these.
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayTurns final : public PlayPart
{
public:
    explicit PlayTurns(PlayController& owner) : PlayPart(owner) {}

    void LosePlay();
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
    void ShowEventMessage();
    // --- Turns and unit turns (PlayControllerTurns.cpp), the turn change and its formation
    // (PlayTurnChange.cpp) and the battle on the controller (IActionStage,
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
    //     controller->turns.StartTurnChange(true, 0);     // into battle: formation, then the first turn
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
    // The effect manager's effect a unit's aura shows at its turn of type 7.
    static constexpr int32_t kAuraEffect = 3;
    void PlayBattleCueA();
    void PlayBattleCueB();
    // The tuning value of the share of their maximum hit points the progress limit takes from the
    // player's units.
    static constexpr char16_t kLimitRatioKey[] = u"battle_progress_limit_ratio";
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
    // The lost play (once a play: later calls are counted in playLosses only): the fallen units'
    // roster slots released (state 0 becomes -1), then in play modes 1 and 4 with a ready session
    // the end-of-play report (request 1309, kind kLossReport) whose answer and failure both end the
    // play (EndPlay(true)); otherwise the play ends at once. lossReports counts the reports sent.
    static constexpr int32_t kLossReport = 2, kRetireReport = 3;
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
    void AskRetire();
    void FocusCameraOn(VexraEngine::Transform* target, float zoom);
    void ContinueAutoPlay();
    // The tile overlay of the battle (TileOverlay, Game/Battle): the prefab kTileOverlayPath made on
    // first use (a missing prefab is logged once; the fades then move only the level), whether it
    // is shown, and the colours of its move and strike cells.
    static constexpr char16_t kTileOverlayPath[] = u"Effects/TileOverlay";
    TileOverlay* GetTileOverlay();
    // The battle's set-up on this controller: every unit's actor, the sequence's gate (open while a
    // turn runs) and the unit action machine; run when the battle starts.
    void PrepareBattle();
    // The acting unit's command: the unit action machine takes the target on the confirmed cell.
    void CommandActingUnit(GridPoint cell);


    static void SetCallbackLink(const CallbackLink& link);
    static BattleUnitList::UnitAction* ReleaseFallenUnitSlotHandler();
    static BattleUnitList::IndexedAction* RenumberPlayerUnitHandler();
    // The retire popup's close: the retire report (GameSceneManager::ReportRetire).
    static void ReportRetire();
    // Every player unit on the field, then every enemy, loses its partner.
    static void ClearUnitPartners();
    // Auto-play stops: with no charge left (a kind-2 box of kNoChargeKey whose button opens the
    // charge popup), and once more (as StopAutoPlay).
    void StopAutoPlayNoCharge();
};
}  // namespace Game
