#pragma once
// The stage flow of the play controller: its begin, the hand-over of control, suspend and resume,
// the goal and the result by play mode, automatic play's switches, the stage's routines (intro,
// camera intro, goal, close-up, party exit, continue offer) and the battle on the field (the turn
// change routine, encounters, the battle's leave). The controller owns the state; it calls these.
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/Play/PlayPart.h"

namespace Game
{
class PlayStage final : public PlayPart
{
public:
    explicit PlayStage(PlayController& owner) : PlayPart(owner) {}

    // --- The stage play (PlayControllerStage.cpp, PlayWalkInput.cpp, PlayStageFlow.cpp)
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
    //     controller->stage.BeginStage();                  // after the party was added to BattleUnitList
    //     controller->stage.BeginControl();                // the intro's end: input free
    //     ... frames: a tap on a tile walks the party there ...
    //     controller->stage.UnlockGoal();                  // the goal tile may be entered
    // The two stage tags: the stage field's object and the message panel's object.
    static constexpr const char kStageFieldTag[] = "StageField";
    static constexpr const char kMessageTag[] = "FieldMessage";
    static constexpr int32_t kPathCapacity = 300;
    static constexpr float kTileRayLength = 150.0f, kUiRayLength = 30.0f;
    static constexpr int32_t kEscapeKey = 27;
    static constexpr float kFootSpeed = 3.0f;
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
    // --- The stage's routines (PlayStageRoutines.cpp) -------------------------------------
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
    // --- stage goal and party exit (PlayStageGoal.cpp) ------------------------------------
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
    // The reward presenter's end (popup 66, opened by the stage record's answer): the stage is
    // left as after a record answer without a popup (AfterRecord).
    void EndPresentation();
    // Leaving a battle in play mode 1 while automatic play runs with no scripted event to hand out
    // tells the player so in a message box (kEventMessageKey's text), counted in eventMessages.
    static constexpr char16_t kEventMessageKey[] = u"battle_auto_play_goes_on";
    // The walk's roll for an encounter (play mode 1, a roller, no encounter running).
    void RollEncounter();
    void OnEncounter();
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


    void StartUnitRoutine(BattleUnit* unit);
    void StopRouteWalk(bool stopAutoPlay);
    void ApplyEntry1(BattleUnit* unit);
    void ClearEntry1(BattleUnit* unit);
};
}  // namespace Game
