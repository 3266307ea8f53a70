#pragma once
// The play controller's records (the field event, a cell trap, a cell marker) and the links the
// layers above the flow set for it (the stage's screens and requests, the input source, the
// battle's actions, the effects, the field play's services).
#include "Game/Common/GameNamespace.h"
#include <cstdint>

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
#include "Game/Battle/CellAction.h"
#include "Game/Flow/Field/FieldMessages.h"
#include "Game/Flow/Play/PlayClosures.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Stages/EncounterRoller.h"
#include "Game/Scene/Effects/RandomFieldEffect.h"
#include "Game/Scene/StageCamera.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Battle/Flow/SkillRun.h"

namespace Game
{
class BattleUnit;
class SkillAction;
class PlayController;
class GameSceneManager;
class UserValueRecord;
class SkillRun;
class StageObjectRecord;
class CharacterUnitModel;
class SceneObjectHandle;
class UnitActionMachine;
class BattleCommand;
class SkillVisual;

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
    // The battle talk: the controller's manager (made once, on its first ask) and the ask at a
    // moment (advance: a step of the party's walk, else a battle's start), which starts the chosen
    // talk's routine on the controller and answers whether it did. Unset: nobody talks.
    System::Object* (*makeBattleTalk)() = nullptr;
    bool (*sayBattleTalk)(System::Object* talk, bool advance, PlayController* controller) = nullptr;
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
    // The closing popups: 32 with the profile number in its value form (number -1: its second
    // variant, the note) and 77.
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

    // --- The unit events' panels (PlayAttacksUnitEvents.cpp).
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

}  // namespace Game
