#pragma once
// The play controller, the component on the stage scene's camera rig (and the field scene's player
// object) that owns the play's state: the skill uses (UseSkill), the battle interfaces it
// implements (ISkillStage, IPlayController, IActionStage, ISequencerListener, ITriggerStage,
// IPassiveStage, ISkillPresenter) and its collaborators, each in a header of its own and given a
// reference back: walk (PlayWalk.h), stage (PlayStage.h), turns (PlayTurns.h), actions
// (PlayActions.h), attacks (PlayAttacks.h), effects (PlayEffects.h) and fieldEvents
// (PlayFieldEvents.h). The records and the links above the flow are in PlayLinks.h. The
// collaborators hold no managed references of their own: what they work on is the controller's
// fields, which its managed object keeps. Main thread only.
//
//     controller->UseSkill(unit, skillId, unit->actionArg, onDone);
//     controller->turns.BeginTurn();
#include "Game/Common/GameNamespace.h"

#include "Game/Flow/Play/PlayClosures.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Flow/Play/PlayLinks.h"
#include "Game/Flow/PlayField/PlayWalk.h"
#include "Game/Flow/PlayField/PlayStage.h"
#include "Game/Flow/PlayBattle/PlayTurns.h"
#include "Game/Flow/PlayBattle/PlayActions.h"
#include "Game/Flow/PlayBattle/PlayAttacks.h"
#include "Game/Flow/PlayField/PlayEffects.h"
#include "Game/Flow/PlayField/PlayFieldEvents.h"
#include "Game/Scene/Scenario/IScenarioHost.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{

class PlayController final : public VexraEngine::MonoBehaviour,
                             public ISkillStage,
                             public IPlayController,
                             public IScenarioHost,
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

    void SetTalkEndCallback(Callback* callback) { talkEndCallback = callback; }
    // The talk the character started is over: runs the talk-end callback once.
    void EndTalk();

    void HideWalkInterface() { ++walkInterfaceHides; }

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
    // The scenario player's host on the field (PlayScenarioHost.cpp): the input lock is inputLocked;
    // the focus is GetFocusTransform's. The scenario's actors are the battle units: FindHandle
    // takes the player actor's text (MasterTexts::kPlayerActor) for the lead unit and any other key
    // for the unit whose actor key it is, else for the field's named point (a child of the field
    // map's root by that name, else a scene object; held as a plain handle over its transform, the
    // same one each time); FindHandleAlt takes the key as a character id; FindCharacterHandle the
    // unit of that actor id; FindHandleByNumber the party's unit at that place (0: the lead).
    // ReleaseCharacter hides the unit whose object has the name, takes it out of the unit lists (its
    // figure leaves the field) and keeps the name.
    void SetInputLocked(bool locked) override { inputLocked = locked; }
    void RefreshScene() override {}
    SceneObjectHandle* FindCharacterHandle(int32_t characterId) override;
    SceneObjectHandle* FindHandle(cv::Str key) override;
    SceneObjectHandle* FindHandleByNumber(int32_t number) override;
    SceneObjectHandle* FindHandleAlt(cv::Str key) override;
    void ForwardValue(System::Object*) override {}
    void ReleaseCharacter(cv::Str objectName) override;
    void NotifyArrival() override { ++scenarioArrivals; }
    // A unit model joins the field (the scenario's joins and summons): a battle unit of the model on
    // the cell, standing on its tile (the cell's point without one), with its display name, its
    // character as its actor id and its stats from its rows; on the party's side (after the party's
    // last unit, its body the stage's party view of that place modulo the party's places, its slot
    // on the field messages, the unit panels laid out again) or, opposing, among the engaged
    // enemies (driven as they are, its model answering for their team, its body kSummonedView).
    // The controller registers it as it does a deployed unit. Refused with one error line and null: no model, a model without its
    // character or class row, a cell outside the field or one a unit stands on, a missing view.
    static constexpr const char kSummonedView[] = "Stage/Enemy0";
    BattleUnit* AddUnitModel(CharacterUnitModel* model, GridCell cell, bool opposing);
    // The first of the cell's four neighbours (west, east, south, north) inside the field that no
    // unit stands on; GridCell::Invalid() when none is.
    static GridCell FreeCellBeside(GridCell cell);
    // The scenario player finished its scenario (counted).
    void OnScenarioFinished() { ++scenarioFinishes; }
    int32_t scenarioArrivals = 0, scenarioFinishes = 0;
    // The battle talk manager (PlayStageLink::makeBattleTalk's, made on the first ask), the asks
    // and the talks they started.
    System::Object* battleTalk = nullptr;
    int32_t battleTalkAsks = 0, battleTalksStarted = 0;
    void AskBattleTalk(bool advance);
    // The named points' handles made so far and the released characters' object names.
    cv::Dictionary<cv::Str, SceneObjectHandle*>* scenarioPoints = nullptr;
    cv::List<cv::Str>* releasedCharacters = nullptr;

    BattleUnit* inspectedUnit = nullptr;
    // The cell highlighter: the cells it shows and their colour (0: the unit's target list), and
    // how often it was cleared. It draws them on the field (DrawHighlight: a tile overlay of its
    // own prefab, kCellHighlighterPath, made on first use, a missing one logged; a quad over each
    // cell with a tile, kHighlightLift over its top, in the colour's tint, HighlightColour; shown
    // at once, hidden when no cell is left). Without a scene manager nothing is drawn.
    cv::List<GridCell>* highlightedCells = nullptr;
    int32_t highlightColour = 0, highlightClears = 0;
    VexraEngine::Transform* aimMarker = nullptr;
    VexraEngine::Transform* activeMarker = nullptr;
    bool aimShown = false, activeMarkerShown = false, skillCastFlag = false;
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
    void EndUnitTurn(BattleUnit* unit) override;

    VexraEngine::Transform* impactEffectObject = nullptr;
    cv::Array<System::Object*>* unitTextures = nullptr;
    int32_t chargeStarts = 0;
    VexraEngine::Transform* healEffect = nullptr;
    bool oneDamageMode = false, guideActive = false;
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
    void ResolveAction(BattleUnit* attacker, BattleUnit* target, int32_t kind, int32_t slot, float fixedPower) override;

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
    int32_t unitAttacks = 0, fieldEventsEntered = 0, fieldEventsClosed = 0;
    // The clip an approach plays for an event whose part has sub-kind 1 or 2 (a scene setting).
    cv::Str eventActionClip;

    VexraEngine::Transform* attackEffect = nullptr;
    int32_t attackRoutines = 0, partnerAttackRoutines = 0, skillVisualPlays = 0, battleBusyHolds = 0;
    int32_t counterStarts = 0;
    TileOverlay* cellHighlighter = nullptr;
    cv::List<Vector3f>* highlightCentres = nullptr;
    cv::List<ColorRGBAf>* highlightTints = nullptr;
    int32_t slotAreaShows = 0;
    // Skill effects started on a slot marker's presenter (Targets and Level sent) and ended.
    int32_t skillEffectsStarted = 0;
    int32_t skillEffectHits = 0;
    int32_t skillEffectsEnded = 0;
    // The current action whose blows wait for its skill effect's hits (armed when its marker's
    // presenter starts, skillEffectsArmed counting), the marker whose end finishes it, the unit the
    // blow was aimed at (struck at the end when no hit reached it) and the units already struck.
    SkillAction* skillEffectAction = nullptr;
    VexraEngine::GameObject* skillEffectMarker = nullptr;
    BattleUnit* skillEffectTarget = nullptr;
    cv::List<BattleUnit*>* skillEffectStruck = nullptr;
    int32_t skillEffectsArmed = 0;
    // The units whose legacy animation a skill effect drives (the battle flow plays none of their
    // clips meanwhile), the units whose handle holds an effect's animation with the animation each
    // had before (parallel lists), and the continuations and restarts asked for.
    cv::List<BattleUnit*>* effectDrivenUnits = nullptr;
    cv::List<BattleUnit*>* handedUnits = nullptr;
    cv::List<VexraEngine::Animation*>* handedOwnAnimations = nullptr;
    int32_t actorContinues = 0, actorAnimationRestarts = 0;

    VexraEngine::Transform* rigTransform = nullptr;
    VexraEngine::Transform* destinationTile = nullptr;
    SceneBehaviour07* stageField = nullptr;
    // The message panel's object (its component is the field UI's, above the flow).
    VexraEngine::GameObject* messageDisplay = nullptr;
    cv::Array<GridPoint>* pathCells = nullptr;
    // Scene settings.
    VexraEngine::Camera* uiCamera = nullptr;
    int32_t tileLayerMask = 1 << 13, uiLayerMask = 1 << 5;
    VexraEngine::Transform* destinationMarker = nullptr;
    VexraEngine::Transform* pickupEffectTransform = nullptr;
    VexraEngine::LineRenderer* pathLine = nullptr;
    VexraEngine::Transform* lanternTransform = nullptr;
    VexraEngine::Material* minimapMaterial = nullptr;
    // State.
    bool inputLocked = false, battleMode = false;
    float walkSpeed = PlayStage::kFootSpeed;
    bool pointerHeld = false;
    VexraEngine::Camera* mainCamera = nullptr;
    bool continueOfferAllowed = false;
    BattleUnit* leader = nullptr;
    bool lanternLit = true, darknessEnabled = false;
    Vector3f destinationPoint = Vector3f::zero;
    bool walkHalted = false, destinationActionable = false, pointerOverUi = false, goalUnlocked = false;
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
    float speedFactor = 1.0f;
    bool isDark = false;
    int32_t pathProgress = 0, pathLength = 0;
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

    // The path line's point count (kept: the line only takes it).
    int32_t pathLinePoints = 0;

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
    bool turnRunning = false, busy = false, finishing = false, spotLightLocked = false, singleHitMode = false;
    bool suppressHitEvents = false, playLostPending = false, eventApproachRunning = false;
    int32_t turnCount = 0, stallCount = 0, playerUnitsAtTurnStart = 0;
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
    VexraEngine::Transform* GetFocusTransform() override;
    // A skill effect's hit on a cell (the effect manager's play-mode entry, hit numbers from 1):
    // with an action in progress it is counted (skillEffectHits) and logged; when that action waits
    // for its effect (skillEffectAction), the unit in the cell (the aimed unit, else an opponent)
    // takes the skill's blow on its first hit, never twice. Nothing without an action.
    void ApplyCellAction(int32_t hitCount, GridCell cell, int32_t hit);
    // A skill effect on the object ended (its presenter asked the effect manager); the end of the
    // waiting action's marker finishes that action (FinishSkillEffect).
    void OnActionDone(VexraEngine::GameObject* object);
    // The waiting action's end: the aimed unit no hit reached is struck now (logged), the action
    // ends and nothing waits any more. Nothing without a waiting action.
    void FinishSkillEffect();
    // Whether a skill effect still holds the unit's action (the settle state waits for it).
    bool IsSkillEffectRunning(BattleUnit* unit) const;
    // The acting unit's model part (null without an actor or once it is gone).
    VexraEngine::Transform* GetActorModel();
    // The skill effects' hold on a unit's animation: while `on`, the effect drives the unit's
    // legacy animation and the battle flow plays none of its clips. A handed animation becomes the
    // unit's legacy animation; null gives the unit back the one it had before the first hand-over.
    void SetEffectDrivesAnimation(BattleUnit* unit, bool on);
    bool IsAnimationDrivenByEffect(BattleUnit* unit) const;
    void HandUnitAnimation(BattleUnit* unit, VexraEngine::Animation* animation);
    // The continuation an effect calls when it hands control back: with the given unit (null: the
    // acting unit) through ContinueWith; the argument is passed on.
    void ContinueActor(System::Object* actor, System::Object* argument);
    // The unit goes on: an effect's hold on its animation ends (its own legacy animation back),
    // its animation restarts, and the continuation is counted and logged.
    void ContinueWith(BattleUnit* unit, System::Object* argument);
    // The acting unit's animation starts again (RestartUnitAnimation).
    void RestartActorAnimation();
    // A unit's own animation goes on: nothing while an effect drives it; with an override
    // controller its strike slot takes the interface registry's default strike clip and the
    // animator plays the reset state; else its legacy animation plays its rest clip.
    void RestartUnitAnimation(BattleUnit* unit);
    // The play stage's entries of the effect manager's link (set at Start; tests set them alone).
    static void LinkEffects();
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

    PlayRoutine* goalRoutine = nullptr;
    PlayRoutine* turnRoutine = nullptr;
    // The marker objects the battle's operations track (destroyed by the goal, emptied at the
    // stage's start; held as objects, as the ring textures).
    cv::List<System::Object*>* trackedMarkers = nullptr;
    // The routines started (the intro, the camera intro) and the continue dialogs shown.
    int32_t introStarts = 0, cameraIntroStarts = 0, continueDialogs = 0, continueChoices = 0;
    bool unitDowned = false;

    using GoalLink = Game::GoalLink;
    int32_t leaversRemoved = 0, goalRecordsSent = 0, goalRecordsKept = 0, goalResultsSent = 0, goalBadge = -1;
    int32_t goalExits = 0;

    int32_t partySize = 0, turnChanges = 0, encounterStarts = 0, resultPopupsClosed = 0, eventMessages = 0;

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
    SkillAction* get_PendingAction() const { return currentAction; }
    bool get_CanCancel() const { return currentAction != nullptr; }
    int32_t get_ResultCode() const { return resultCode; }
    int32_t resultCode = 0, unitActionsBegun = 0;
    BattleUnit* beganActionUnit = nullptr;
    int32_t actionsConfirmed = 0, actionsCancelled = 0;

    int32_t mountsMade = 0;

    bool runFlag = false;
    cv::List<BattleUnit*>* unitRoutineStarts = nullptr;
    int32_t routeWalkStops = 0;
    BattleUnit* entry1Unit = nullptr;
    int32_t entry1Applied = 0, entry1Cleared = 0, entry2Applied = 0, collectionLabelRefreshes = 0, modeActions = 0;
    System::Object* entry2Target = nullptr;
    bool GetBusyFlag() const { return busy; }
    bool GetRunFlag() const { return runFlag; }
    bool CanDrainGauge() const { return !busy; }
    void ApplyEntry2() { ++entry2Applied; }
    System::Object* GetEntry2Target() const { return entry2Target; }
    void ModeAction() { ++modeActions; }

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
    // The battle's two cues of the scene (entering and leaving battle), played on the sound
    // manager's effect channel with the sound manager's battle start and end cues; nothing without
    // a clip or a sound manager.
    VexraEngine::AudioClip* cueClipA = nullptr;
    VexraEngine::AudioClip* cueClipB = nullptr;
    // The formation walks taken along a searched route (the rest walk straight or are put there).
    int32_t formationWalks = 0;
    // The turn banner's last text (the unit's name and its localised turn message), the progress
    // shown (its number and the warning gauge's fill, 0 without one) and the snapshot the leave of a
    // battle took (UnitSnapshot, PlayClosures.h).
    cv::Str turnBannerText;
    int32_t progressShown = 0;
    float progressWarning = 0.0f;
    cv::List<UnitRecord*>* unitSnapshot = nullptr;

    int32_t readyMarksShown = 0;

    void OnUnitModeChanged(BattleUnit* unit, int32_t mode);
    void OnUnitRecovered(BattleUnit* unit, bool isHp, float amount);
    void OnUnitEffectRemoved(BattleUnit* unit, int32_t skillId, int32_t value, UnitEffect* effect);
    void OnUnitPaired(BattleUnit* unit, BattleUnit* other);
    bool playLost = false;
    int32_t lossReports = 0, playEnds = 0;
    bool retireConfirmed = false;
    int32_t retireItemRequests = 0;
    void ConfirmRetire();
    static void DeclineRetire();
    TileOverlay* tileOverlay = nullptr;
    bool tileOverlayShown = false;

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
    void ApplyCellHazard(BattleUnit* unit) override { attacks.TriggerCellTraps(unit); }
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
    bool IsAnimationSettled(BattleUnit* unit) override { return !IsSkillEffectRunning(unit); }
    System::Object* GetTileEvent(GridCell, int32_t&) override { return nullptr; }
    void SetPendingTileEvent(int32_t, int32_t, GridCell, System::Object*) override {}
    void StartTileEvent(BattleUnit*) override {}
    void ShowCommandBanner(BattleCommand*) override {}
    void StartCommand(BattleCommand*) override {}
    bool IsFocusedUnit(BattleUnit* unit) override { return unit == actingUnit; }
    void RefocusView() override {}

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

    void OnCycleStarted(int32_t cycle, int32_t parameter) override;
    void ResumeEntry(SequenceEntry* entry, int32_t value) override;
    cv::Str GetStateName() override;
    bool TurnGateOpen() const { return turnRunning; }

    void QueueSecondTarget(BattleUnit* source, BattleUnit* target) override { attacks.TryQueueSecondTarget(source, target); }
    void QueuePendingAction(BattleUnit* source, Passive::SkillAction* action) override;
    void QueueFollowUp(BattleUnit* source, BattleUnit* target, int32_t count) override;
    void StartOpponentSweep(BattleUnit* source, cv::List<BattleUnit*>* units) override;
    void StartSwapWalks(BattleUnit* owner, BattleUnit* ally, int32_t mode, SequenceEntry* entry) override;
    void StartDisplaceWalk(BattleUnit* owner, BattleUnit* ally, SequenceEntry* entry) override;
    // A status-13 hit's forced move (StatusApplier::ForcedMoveStarted): nothing while a move or a
    // push runs; else the target's forced-move event (hub kind 21, the source first), then the
    // target moves cell by cell away from the source, up to the distance, over the tile tops. With
    // the blocking check it stops before a taken cell and takes each cell it reaches; the battle's
    // state machine is not resumed at its end (a hit, not a command, started it).
    void StartForcedMove(BattleUnit* target, BattleUnit* source, int32_t distance, int32_t blockingCheck);
    int32_t passiveSweeps = 0, passiveWalks = 0;
    // The sweeps that hold the sequencer now; a controller destroyed mid-sweep releases them
    // (OnDestroy), since its routines stop and would never unlock it.
    int32_t sweepHolds = 0;
    void OnDestroy();
    void PlaySkill(BattleUnit* holder, cv::List<BattleUnit*>* targets, int32_t skillId, int32_t priority,
                   cv::Delegate<void()>* done) override;
    void OnEffectWithoutTargets(bool) override {}
    int32_t passivePlays = 0;
    void SuppressHitEvents() override;
    void PlayUnitEffect(BattleUnit* unit) override;
    void ClearHitSuppression() { suppressHitEvents = false; }

    VexraEngine::Transform* defeatParticles = nullptr;
    PlayRoutine* knockbackRoutine = nullptr;
    // The knock-backs started and the cells they pushed (the tests' and the scripted runs' trace).
    int32_t knockbackStarts = 0, knockbackSteps = 0, forcedMoveStarts = 0, fadePropertyId = 0;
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
    // The strike clips already logged as missing (each is logged once).
    cv::List<cv::Str>* missingStrikeClips = nullptr;
    // The support strike running (the unit events'), cleared by a move-and-attack's end.
    PlayRoutine* supportRoutine = nullptr;
    int32_t supportRoutines = 0;
    // The routines made, and their trace (null: none kept): a line "ROUTINE[ UNIT]: STEP" for each
    // start, step and end ("stopped" when disposed, failed or its object gone) of the move-and-attack
    // ("start", "walk", "skill", "strike CLIP", "shot"), the chain ("start", "target NAME"), the
    // partner attack ("Hit" when its legacy clip plays, "turned", "area") and the hazard ("start",
    // "charge SHARE", "burst", "fade"), for the tests and the scripted runs.
    int32_t moveAttackRoutines = 0, multiAttackRoutines = 0, hazardRoutines = 0;
    cv::List<cv::Str>* routineTrace = nullptr;

    VexraEngine::GameObject* eventObject = nullptr;
    cv::Str hazardTitle;
    cv::Str hazardShareText;

    using FieldEventLink = Game::FieldEventLink;
    void RequestFieldEventWithBonus();
    void RequestTreasureWithBonus();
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
    int32_t awaitedFieldEvent = 0;
    // The offers' buttons: watching runs the rewarded video (AdsHelper) with the bonus request as
    // its continuation; declining, or a video that fails or is skipped, sends the plain request.
    void WatchVideoForEvent();
    void DeclineEventOffer();
    void WatchVideoForTreasure();
    void DeclineTreasureOffer();
    int32_t routeLength = 0;
    System::Object* pickedObject = nullptr;
    int32_t fieldRequests = 0, storageFullStops = 0, specialSounds = 0, eventOffers = 0, treasureFailures = 0;
    int32_t turnTreasures = 0;

    using CallbackLink = Game::CallbackLink;
    static constexpr int32_t kChargePopupArgument = 2;
    static constexpr char16_t kNoChargeKey[] = u"auto_play_no_charge";
    static void ReleaseFallenUnitSlot(BattleUnit* unit);
    void OnLossReportSent(ServerRequest* request);
    void OnLossReportFailed(ServerRequest* request);
    void OnLossReportSentB(ServerRequest* request);
    void OnLossReportFailedB(ServerRequest* request);
    // The offers' video continuations: the bonus requests.
    void RequestEventWithBonusNow();
    void RequestTreasureWithBonusNow();
    // A field event's bonus answer: its value E becomes the event offer count, then the event
    // closes without a result (its failure closes it through OnFieldEventFailed).
    void OnEventWithItemDone(ServerRequest* request);
    void OnTreasureOpenedB(ServerRequest* request);
    void OnTreasureFailedB(ServerRequest* request);
    void OnTreasureWithItemDone(ServerRequest* request);
    void OnTreasureWithItemFailed(ServerRequest* request);
    void StartUnitWalkPose(BattleUnit* unit);
    void StartUnitWalkPoseB(BattleUnit* unit) { StartUnitWalkPose(unit); }
    void StartUnitWalkPoseC(BattleUnit* unit) { StartUnitWalkPose(unit); }
    void StopUnitWalkPose(BattleUnit* unit) { attacks.SetWalkPose(unit, false); }
    static void RenumberPlayerUnit(BattleUnit* unit, int32_t index);
    static void ClearUnitPartner(BattleUnit* unit);
    static void ClearEnemyPartner(BattleUnit* unit);
    static void OpenChargePopup();
    void StopAutoPlayAgain() { turns.StopAutoPlay(); }
    static cv::Delegate<void()>* DeclineRetireHandler();
    int32_t chargeStops = 0;

    VexraEngine::AudioClip* stageMusic = nullptr;
    VexraEngine::AudioClip* altMusic = nullptr;
    bool healEffectBusy = false;
    cv::Delegate<System::Object*()>* externalQuery = nullptr;
    int32_t healEffectPlays = 0;
    void PlayAltMusicAgain() { effects.PlayAltMusic(); }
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
    using FieldPlayLink = Game::FieldPlayLink;
    int32_t specialRewards = 0, specialSuspends = 0;

    SkillRun* currentSkillRun = nullptr;
    int32_t cellCommands = 0, deployedUnits = 0;
    void LeaveStep();
    int32_t playLeaves = 0;

    VexraEngine::GameObject* cellTrapPrefab = nullptr;
    VexraEngine::Transform* cellTrapParent = nullptr;
    int32_t markersMade = 0;

    cv::List<SceneObjectHandle*>* sceneActors = nullptr;
    cv::List<SceneObjectHandle*>* placedObjects = nullptr;
    static VexraEngine::Transform* GetFirstPlayerUnitTransform() { return GetLeadUnitTransform(); }
    BattleUnit* selectedUnit = nullptr;
    VexraEngine::Transform* selectionCursor = nullptr;
    int32_t modelRebuilds = 0;
    // The editor's cube (DrawGizmo: at gizmoCenter with gizmoSize, once the centre is not zero).
    Vector3f gizmoCenter = Vector3f::zero;
    Vector3f gizmoSize = Vector3f::one;
    int32_t gizmoDraws = 0;
    void SetGizmoCenter(float x, float y, float z) { gizmoCenter = Vector3f(x, y, z); }

    static constexpr float kEventEffectLift = 1.0f;
    static constexpr float kHeldDropOffset = 0.6f;
    static constexpr float kStepEffectLift = 0.2f;
    cv::Ref<VexraEngine::Transform> eventEffect;
    cv::Ref<VexraEngine::Transform> heldObject;
    cv::Ref<VexraEngine::Transform> stepEffect;
    cv::List<cv::Str>* animationEvents = cv::New<cv::List<cv::Str>>();
    // --- End of the animation events ---

    // The entry points the screens above the flow call, forwarded to the collaborators.
    void BeginUnitAction(BattleUnit* unit) { actions.BeginUnitAction(unit); }
    void CancelAction() { actions.CancelAction(); }
    void ConfirmAction() { actions.ConfirmAction(); }
    void EndPresentation() { stage.EndPresentation(); }
    static const FieldPlayLink& GetFieldPlayLink() { return PlayFieldEvents::GetFieldPlayLink(); }
    static const GoalLink& GetGoalLink() { return PlayStage::GetGoalLink(); }
    void InvokeFieldChanged() { fieldEvents.InvokeFieldChanged(); }
    void MovePartyMember(int64_t ownerKey, int32_t index) { actions.MovePartyMember(ownerKey, index); }
    void OnResultPopupClosed() { turns.OnResultPopupClosed(); }
    void OnStageResultAnswered(int32_t kind, bool delivered) { turns.OnStageResultAnswered(kind, delivered); }
    void ResumePlay() { stage.ResumePlay(); }
    static void SetFieldPlayLink(const FieldPlayLink& link) { PlayFieldEvents::SetFieldPlayLink(link); }
    static void SetGoalLink(const GoalLink& link) { PlayStage::SetGoalLink(link); }
    static void SetHazardLabelHook(void (*hook)(cv::Str title, cv::Str text, ColorRGBAf colour)) { PlayAttacks::SetHazardLabelHook(hook); }
    void SetLightMode(int32_t mode) { effects.SetLightMode(mode); }
    void StartFieldRoutine() { fieldEvents.StartFieldRoutine(); }
    void Suspend() { stage.Suspend(); }
    void UpdateLantern() { effects.UpdateLantern(); }
    void ApplyEntry1(BattleUnit* unit) { stage.ApplyEntry1(unit); }
    void ClearEntry1(BattleUnit* unit) { stage.ClearEntry1(unit); }
    void RefreshCollectionLabel() { effects.RefreshCollectionLabel(); }
    void DropHeldObject() { effects.DropHeldObject(); }
    void ForwardAnimatorEvent(VexraEngine::Animator* animator, int64_t unitKey) { effects.ForwardAnimatorEvent(animator, unitKey); }
    void PlayStepEffect(int64_t unitKey, VexraEngine::Transform* target) { effects.PlayStepEffect(unitKey, target); }
    void ShowEventEffect(float angle, VexraEngine::Transform* target) { effects.ShowEventEffect(angle, target); }
    void TriggerUnitReaction(int64_t unitKey, int32_t value) { effects.TriggerUnitReaction(unitKey, value); }
    static void SetCallbackLink(const CallbackLink& link) { PlayTurns::SetCallbackLink(link); }
    void StartUnitRoutine(BattleUnit* unit) { stage.StartUnitRoutine(unit); }
    void StopRouteWalk(bool stopAutoPlay) { stage.StopRouteWalk(stopAutoPlay); }
    // The collaborators (a reference back each; their state is the fields above).
    PlayWalk walk{*this};
    PlayStage stage{*this};
    PlayTurns turns{*this};
    PlayActions actions{*this};
    PlayAttacks attacks{*this};
    PlayEffects effects{*this};
    PlayFieldEvents fieldEvents{*this};
    friend class PlayWalk;
    friend class PlayStage;
    friend class PlayTurns;
    friend class PlayActions;
    friend class PlayAttacks;
    friend class PlayEffects;
    friend class PlayFieldEvents;

    CV_CLASS(PlayController, VexraEngine::MonoBehaviour, CV_INTERFACES(ISkillStage, IPlayController, IScenarioHost, IActionStage, ISequencerListener,
                                                                  ITriggerStage, IPassiveStage, ISkillPresenter),
             CV_NONSERIALIZED(passiveSweeps, passiveWalks, unitPanelRefreshes, sweepHolds, passivePlays, enemyRoster,
                              commandStateMachine, actingUnitMarker, turnObjectA, turnObjectC, battleEndReported,
                              runEntryRestarts, turnReports, controlReturns, retireQuestions, limitSequences,
                              turnSequences, turnLabels, lostUnitMessages, stallMessages, autoStops,
                              delayedStepRoutine, turnBanner, formationWalks, turnBannerText, progressShown,
                              progressWarning, unitSnapshot),
             CV_NONSERIALIZED(runFlag, scenarioArrivals, scenarioFinishes, scenarioPoints, releasedCharacters, battleTalk, battleTalkAsks, battleTalksStarted, unitRoutineStarts, routeWalkStops, entry1Unit, entry1Applied, entry1Cleared,
                              entry2Applied, collectionLabelRefreshes, modeActions, entry2Target),
             CV_NONSERIALIZED(partySize, turnChanges, encounterStarts, resultPopupsClosed, eventMessages),
             CV_NONSERIALIZED(playLost, lossReports, playEnds, retireConfirmed, retireItemRequests),
             CV_NONSERIALIZED(inspectedUnit, highlightedCells, highlightColour, highlightClears, aimMarker,
                              activeMarker, aimShown, activeMarkerShown, skillCastFlag, turnToRoutine,
                              clipRestoreRoutine, unitActionRoutine, actionNotices, endedUnitTurns, refusedActions,
                              skillInfoTitle, skillInfoText, skillInfoShown),
             CV_NONSERIALIZED(healEffect, oneDamageMode, guideActive, cellTraps, shownNumbers, playerFlashes,
                              enemyFlashes, hitReactions, hitEffectPlays, impactEffects, hitStops, cameraShakes,
                              cameraHits, playLosses, shakeAmplitude, defeatedUnits, chargeStarts),
             CV_SERIALIZED(impactEffectObject, unitTextures, hitClipNames),
             CV_NONSERIALIZED(oneShotStateId, actionStateId, actionClipNames, unitAttacks, fieldEventsEntered,
                              fieldEventsClosed, awaitedFieldEvent, readyMarksShown),
             CV_NONSERIALIZED(routeLength, pickedObject, fieldRequests, storageFullStops, specialSounds, eventOffers,
                              treasureFailures, turnTreasures),
             CV_SERIALIZED(eventActionClip),
             CV_SERIALIZED(lightFlicker, fieldClipA, fieldClipB, fieldClipC, lanternClip, mountPrefab, ringTextures,
                           placeEffectTransform, arrowTransform),
             CV_NONSERIALIZED(cameraRig, encounterRoller, savedClipA, savedClipB, savedClipC, lanternAttached,
                              areaMarker, pickupParticles, ambience, mountsMade),
             CV_NONSERIALIZED(goalRoutine, turnRoutine, trackedMarkers, introStarts, cameraIntroStarts,
                              continueDialogs, continueChoices, unitDowned),
             CV_NONSERIALIZED(leaversRemoved, goalRecordsSent, goalRecordsKept, goalResultsSent, goalBadge,
                              goalExits),
             CV_SERIALIZED(character, walkLayerMask, uiCamera, tileLayerMask, uiLayerMask, destinationMarker,
                           pickupEffectTransform, pathLine, lanternTransform, minimapMaterial, cueClipA, cueClipB,
                           randomFieldEffect),
             CV_NONSERIALIZED(fieldMessages),
             CV_NONSERIALIZED(destination, arrivalCallback, talkEndCallback, arrivalFacing, stopFlag, routeSteps,
                              routeEnd, walkInterfaceHides, currentAction, startedActions, waitingActions,
                              focusedUnit, cameraFollow, actionStarts, reportedEffects, cameraTargets, cameraFactor,
                              partyExits, rigTransform, destinationTile, stageField, messageDisplay, pathCells,
                              inputLocked, battleMode, walkSpeed, pointerHeld, mainCamera, continueOfferAllowed,
                              leader, lanternLit, darknessEnabled, destinationPoint, walkHalted,
                              destinationActionable, pointerOverUi, goalUnlocked, mountStepScale, playPaused,
                              profileNumber, resultRequested, companionTransform, companionCell, companionHeight,
                              companionParticles, companionEffectsOn, speedFactor, isDark, pathProgress, pathLength,
                              scriptedMovement, pathLinePoints, goalStarted, goalStarts, missingObjects, darkSwitches,
                              visitedCells, autoDisplay, targetSearch, currentFieldEvent, hitEffect, actingUnit,
                              nearestOpponent, focusTarget, focusTransform, focusPoints, turnRunning, busy, finishing,
                              spotLightLocked, singleHitMode, suppressHitEvents, playLostPending,
                              eventApproachRunning, turnCount, stallCount, playerUnitsAtTurnStart, readyCells,
                              spotLightSwitches, spotLightOn, fieldLightLevel, tileOverlay, tileOverlayShown),
             CV_SERIALIZED(attackEffect),
             CV_SERIALIZED(defeatParticles),
             CV_NONSERIALIZED(knockbackRoutine, knockbackStarts, knockbackSteps, forcedMoveStarts),
             CV_NONSERIALIZED(attackRoutines, partnerAttackRoutines, skillVisualPlays, battleBusyHolds, counterStarts,
                              slotAreaShows, skillEffectsStarted, skillEffectHits, skillEffectsEnded, skillEffectAction,
                              effectDrivenUnits, handedUnits, handedOwnAnimations, actorContinues,
                              actorAnimationRestarts,
                              skillEffectMarker, skillEffectTarget, skillEffectStruck, skillEffectsArmed, cellHighlighter, highlightCentres, highlightTints),
             CV_NONSERIALIZED(resultCode, unitActionsBegun, beganActionUnit, actionsConfirmed, actionsCancelled),
             CV_NONSERIALIZED(cellMarkers, cellTurnEndHandler),
             CV_SERIALIZED(vanishFlash, vanishBurst, dissolveMaterialA, dissolveMaterial, fadeMaterial,
                           spawnEffectTransform),
             CV_NONSERIALIZED(fadePropertyId, appearInProgress, projectileHits, impactsShown, vanishesDone,
                              appearsDone),
             CV_NONSERIALIZED(missingStrikeClips, supportRoutine, supportRoutines, moveAttackRoutines,
                              multiAttackRoutines, hazardRoutines, eventObject, hazardTitle, hazardShareText,
                              routineTrace),
             CV_NONSERIALIZED(chargeStops, healEffectBusy, externalQuery, healEffectPlays),
             CV_SERIALIZED(stageMusic, altMusic),
             CV_NONSERIALIZED(fieldChanged, fieldRoutine, fieldRoutineFlag, fieldChanges),
             CV_NONSERIALIZED(specialRewards, specialSuspends, currentSkillRun, cellCommands, deployedUnits,
                              playLeaves, markersMade, sceneActors, placedObjects, selectedUnit, selectionCursor,
                              modelRebuilds, gizmoCenter, gizmoSize, gizmoDraws),
             CV_SERIALIZED(cellTrapPrefab, cellTrapParent),
             CV_SERIALIZED(eventEffect, heldObject, stepEffect),
             CV_NONSERIALIZED(animationEvents),
             CV_NATIVE(walk, stage, turns, actions, attacks, effects, fieldEvents),
             CV_METHODS(EndTalk, Start, Update, OnDestroy));

private:
    // The use's steps; true when the completion is due now (no use made).
    bool UseSkillGuarded(BattleUnit* unit, int32_t skillId, int32_t actionArg, cv::Delegate<void()>* onDone,
                         bool fromSkill);
};
}  // namespace Game
