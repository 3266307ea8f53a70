#pragma once
// The test stage's builder (the game bundle's "Field" scene, Samples/Game), standing in for the
// stage builders of a served stage: at its first frame it scans the field, hands the scene's 16
// chunk objects ("Chunk<row>_<column>") to the field, makes the party of partyCount units from the
// prefabs "Stage/Party<i>" on the cells behind (startX, startY) facing +x (the leader first), the
// companion ("Stage/Companion") behind the last, sets the play mode (a profile that is not loaded
// is marked loaded, as the login's answer would), the stage's darkness and the controller's trace
// list, and calls the controller's BeginStage (whose intro hands control over) and the enter fade (with unlockGoal
// set, the default, the goal is unlocked: the test stage has no condition for it). With autoPlay
// set it switches the stored automatic-play option on (the field's target search is the builder:
// its targets are the cells of autoTargets, "x,y x,y ...", in order; it plans the next move
// whenever the party stands), so the party walks with no touch.
// Each later frame it logs what the scripted scenarios compare: every cell the leader enters
// ("TestStage: cell X,Y"), each darkness switch ("TestStage: dark on|off") and the stage's end
// ("TestStage: the stage ended"). A party (and companion) that does not fit the field from the
// start cell is logged and no stage is built.
//
//     Stage
//     + Game.TestStageBuilder startX=10 startY=10 partyCount=4 playMode=2 darkStage=1
//
// With enemyCells set ("x,y x,y", at most two) it stands up a battle: the party's units take the
// character models of kPartyCharacters (unit keys 1, 2, ... in party order; the field's display, when
// the controller has one, builds their party slots; so they can act; the leader the skill kLeaderSkill at
// kLeaderSkillLevel when its character has no active one, with its slot object
// kLeaderSkillMarker, inactive, whose skill visual is the skill's look), an enemy of kEnemyIds (the test enemy
// kind) from the prefab
// "Stage/Enemy<i>" stands hidden on each cell, engaged, and the steps onto revealCells bring them to
// light (the stage field's reveal, which starts the turn change); with battleSeed the game's rolls
// follow that seed for the rest of the run. Its battle lines: "TestStage: N
// enemies revealed", "TestStage: turn N", "TestStage: NAME acts", "TestStage: NAME falls",
// "TestStage: the turn report went out" and "TestStage: control returned"; trapCells lays the
// first enemy's traps on its cells ("TestStage: a trap on X,Y").
//
// A stage the area select started (the profile's state code 1 or 4, the field's standard play
// kinds) is a served stage: its party is as large as the player's current party (the units'
// look stays the stage's prefabs; the leader's slot object is kServedSkillMarker, whose skill
// effect shows), it keeps the profile's play mode instead of playMode (a registered
// player's 1: the goal asks the server for the result and opens popup 32), and its map is the
// scene's chunks: Awake gives the field (SceneBehaviour07) a map loader that loads nothing when no
// other layer set one (the field links, FieldStageLinks), so the field does not ask the resources
// for a map of the stage's row; OnDestroy takes that loader back. A stage opened on its own (the
// scripted runs) plays in playMode and leaves the field's loading as it is.
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Stages/FieldTargetSearch.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "Game/Flow/Play/PlayController.h"

namespace Game
{

class TestStageBuilder final : public VexraEngine::MonoBehaviour, public IFieldTargetSearch
{
public:
    static constexpr int32_t kMaxParty = 4;
    static constexpr float kUnitSpacing = 1.0f;
    int32_t startX = 10, startY = 10;
    int32_t partyCount = kMaxParty;
    int32_t playMode = 2;
    int32_t darkStage = 0;
    int32_t autoPlay = 0;
    int32_t unlockGoal = 1;
    cv::Str autoTargets = cv::EmptyString();
    cv::Str enemyCells = cv::EmptyString();
    cv::Str revealCells = cv::EmptyString();
    // Not 0: the game's rolls follow this seed from the battle's set-up on (a scripted run's battle
    // repeats itself); 0 leaves the game's own generator.
    int32_t battleSeed = 0;
    // The battle's traps ("x,y x,y"): each cell gets a trap laid by the first enemy, of power
    // trapPower, in the controller's cellTraps (it fires when a unit's turn begins there), and the
    // trap's mark (kTrapMark) on its tile; logged "TestStage: a trap on X,Y". None without enemies.
    cv::Str trapCells = cv::EmptyString();
    int32_t trapPower = 12;
    // Not 0: the hit points every unit of the party starts the battle with (a run's defeat: the
    // first enemy's strike ends it); 0 keeps the stats' own.
    int32_t partyHitPoints = 0;
    // A served stage's battle (servedStage): its enemies' and reveal cells and its seed, which take
    // the place of enemyCells, revealCells and battleSeed when the area select started the stage
    // (the game bundle's one stage: walk, a battle, the goal); a stage opened on its own leaves them.
    // Not 0: a scripted run's stage opened on its own plays as one the area select started for a
    // registered player (Awake sets the profile's state code 1; the build, play mode 1).
    int32_t playServed = 0;
    static constexpr int32_t kServedStateCode = 1, kRegisteredPlayMode = 1;
    cv::Str servedEnemyCells = cv::EmptyString();
    cv::Str servedRevealCells = cv::EmptyString();
    int32_t servedBattleSeed = 0;
    static constexpr char16_t kTrapMark[] = u"Stage/Trap";
    // The party's character models and the enemies' rows in a battle (the compiled-in master rows:
    // both enemies are of the battle's test enemy kind).
    static constexpr int32_t kPartyCharacters[kMaxParty] = {100003, 100002, 100003, 100002};
    static constexpr int32_t kTestEnemy = 429001;
    static constexpr int32_t kEnemyIds[2] = {kTestEnemy, kTestEnemy};
    // The reach (the area pattern of the cells a unit acts on, BattleUnit::AreaCode) of the party's
    // units: the eight cells around them; an enemy's is its row's reach pattern.
    static constexpr int32_t kPartyReach = 3;
    // The leader's skill when its character has no active one (the master rows' test skill).
    static constexpr int32_t kLeaderSkill = 319001;
    // Its level: the strike's power (40, 5 more a level) is then 65, past the overkill of the test
    // enemy's 40 hit points (1.5 times them).
    static constexpr int32_t kLeaderSkillLevel = 6;
    // The test skill's slot object (its SkillVisual: clip key, partner flag, effect and sound).
    static constexpr char16_t kLeaderSkillMarker[] = u"Battle/SlotMarkers/TestSkill";
    // A served stage's: the same look with its presenter (an area burst of one hit).
    static constexpr char16_t kServedSkillMarker[] = u"Battle/SlotMarkers/StageSkill";
    static constexpr int64_t kEnemyUid = 9100;
    bool built = false;
    int32_t loggedCells = 0;
    bool loggedDark = false;
    bool loggedEnd = false;
    int32_t nextTarget = 0;
    PlayController* controller = nullptr;
    // What the battle lines last saw.
    cv::List<BattleUnit*>* enemies = nullptr;
    bool loggedReveal = false;
    int32_t loggedTurn = 0, loggedReports = 0, loggedReturns = 0, loggedNumbers = 0;
    BattleUnit* loggedActor = nullptr;
    cv::List<BattleUnit*>* loggedFallen = nullptr;

    // Whether the area select started the stage (Awake reads it) and whether Awake gave the field
    // its map loader (OnDestroy takes it back).
    bool servedStage = false;
    bool placedMapLoader = false;

    void Awake();
    void OnDestroy();
    void Update();
    // Builds the stage once (Update's first frame: every Start of the scene has run).
    void Build();

    // The field's target search for automatic play: the next cell of autoTargets.
    Vector3f GetLeaderPosition() override;
    System::Object* GetLeaderAnchor() override;
    FieldTarget* FindNextTarget(GridCell from, Vector3f position) override;
    void FallbackAt(Vector3f) override {}
    System::Object* CvObject() noexcept override { return this; }

    CV_CLASS(TestStageBuilder, VexraEngine::MonoBehaviour, CV_INTERFACES(IFieldTargetSearch),
             CV_SERIALIZED(startX, startY, partyCount, playMode, darkStage, autoPlay, unlockGoal, autoTargets),
             CV_SERIALIZED(enemyCells, revealCells, battleSeed, trapCells, trapPower, partyHitPoints),
             CV_SERIALIZED(playServed, servedEnemyCells, servedRevealCells, servedBattleSeed),
             CV_NONSERIALIZED(built, loggedCells, loggedDark, loggedEnd, nextTarget, controller, servedStage, placedMapLoader),
             CV_NONSERIALIZED(enemies, loggedReveal, loggedTurn, loggedReports, loggedReturns, loggedNumbers, loggedActor,
                              loggedFallen),
             CV_METHODS(Awake, OnDestroy, Update));

private:
    void BuildEnemies();
    void LogBattle();
};
}  // namespace Game
