#pragma once
// The battle stage's links of its field (SceneBehaviour07) to the play flow: the field's link
// (the play controller and the field message display it finds by tag, the grid of the game/scene
// manager, the current stage's data), its builders' link (the grid's cells and objects, the
// stage's map row, enemies and objects drawn from the master data, the enemy views on the field)
// and its view link (the grid's standing positions and free cells). FieldStageLinks sits on the
// battle stage beside the field: its Awake sets the three links (before any Start of the scene, so
// the field's start finds them); its OnDestroy clears them again, so a scene without it keeps the
// unset links. The battle scene carries it on an object of its own beside the stage:
//
//     < Field/BattleStage
//     FieldLinks
//     + Game.FieldStageLinks stageId=400001        // 0: the area run's current stage
//
// The map is loaded from the resources (FieldNames::kMapResourcePrefix + group + "/" + name) and
// instantiated at once, and the field gets the prop and decoration prefabs of the standard build
// (FieldBuildNames.h) when it has none.
// The stage is the area run's current stage; a non-zero stageId names one instead (a stage scene
// opened on its own). Its map (the area run's stage: the map the run chose), enemies and objects
// are drawn once per stage when the field first asks (StageDraws, in the order the builders ask:
// map, objects, enemies, then the extra enemy,
// which the special list holds for the boss's place); the theme is StageDraws::Theme (the stage's
// area group, so the map group Field/Maps/<theme>/), the time of day 1 (the map rows carry none).
// The party is the player's current party (its filled slots in slot order): the field makes a view
// of each of the first kPartyPlaces members (its body the stage's prefab kPartyViewPrefix + index
// at the grid's root, which the stage stands on the map: PartyView); the party's slots on the
// message display bind to the battle units, so the stage (ServedStageBuilder) shows them once it
// stands them and the display entry stays unset. The battle unit list is cleared when the field
// goes, and the builders' first unit is the field's first unit view. The event stage test of the
// builders and the views is the current stage data's first-value test: the data set's first value
// past its limit (DataRecordSet::CheckFirstValueLimit), or the stage the field is built for past it
// (AreaRunManager::IsChainStage: the story areas' stages, whose maps carry their scenarios). The
// scenario entries and the story placements' tests (a scenario passed, the scenario's material
// held) are the scenario player's, set from above. Entries this layer has no service for yet (the
// mission progress, the first scenario's threshold, the event and formation data) stay unset; the
// field then does without them (FieldLink.h, FieldBuildLink.h). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
struct FieldBuildLink;
struct FieldLink;

class FieldStageLinks final : public VexraEngine::MonoBehaviour
{
public:
    // The party members the stage stands, and their bodies' prefix (then the place's index).
    static constexpr int32_t kPartyPlaces = 4;
    static constexpr const char* kPartyViewPrefix = "Stage/Party";
    // The stage the field is built for (0: the area run's current stage).
    int32_t stageId = 0;
    void Awake();
    void OnDestroy();
    // The three links set (and the drawn stage forgotten), and cleared.
    static void Install(int32_t stageId);
    static void Clear();
    // The entries of the field's and the builders' links over the game/scene manager's grid: the
    // cell under a point, the area patterns (8: the four neighbours, 5: the square of radius 2,
    // others: radius 1), cell objects and standing positions, the free, spawn and candidate cells
    // (an empty list draws GridCell::Invalid()), blocked cells. Tests over the real grid start from
    // them and record the rest.
    static void SetGridEntries(FieldLink& link);
    static void SetGridEntries(FieldBuildLink& link);
    // The builders' scenario entries (FieldBuildLink::findScenarioStep and runScenarioStep), which
    // the scenario player above this layer sets; the next Install takes them. Unset: none.
    // The body of the party member the field made a view of at the index (null: none made, or gone).
    static VexraEngine::Transform* PartyView(int32_t index);
    static void SetScenarioEntries(int32_t (*findStep)(cv::Str mapName), void (*runStep)(int32_t step));
    // The story stages' placement tests (FieldBuildLink::scenarioPassed and scenarioMaterialHeld),
    // set the same way. Unset: no scenario counts as passed, so a story stage places the first
    // scenario's marker.
    static void SetScenarioTests(bool (*passed)(int32_t scenario), bool (*materialHeld)());
    CV_CLASS(FieldStageLinks, VexraEngine::MonoBehaviour, CV_SERIALIZED(stageId), CV_METHODS(Awake, OnDestroy));
};

// A scripted run's view of the built field (Tools/LoopbackServer's field frame and stage field
// runs): its Awake seeds the game's random draws (seed; the engine's come from the player's
// -random-seed) and sets the play kind (the profile's state code, 1: a standard stage) before the
// field starts; its first update after the field is ready logs the built field
// ("FieldFrame: map M, fog F, E enemies, P props, D decorations, markers K, ready R"), the boss
// ("FieldFrame: boss KEY on X,Y") and each marker with its stage object row's kind
// ("FieldFrame: marker ID KIND on X,Y"), and turns the main camera to the boss (focusBoss) or to
// the first marker whose row is of the kind focusObject, keeping the camera's offset from the
// field's centre ("FieldFrame: the camera looks at X,Y"); at frame darkFrame (0: never) the
// field's brightness goes to 0 ("FieldFrame: brightness 0").
class FieldFrameRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t seed = 1;
    int32_t playKind = 1;
    int32_t darkFrame = 0;
    int32_t focusBoss = 0;
    cv::Str focusObject = cv::EmptyString();
    bool logged = false;
    void Awake();
    void Update();
    void OnDestroy();
    CV_CLASS(FieldFrameRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(seed, playKind, darkFrame, focusBoss, focusObject),
             CV_NONSERIALIZED(logged), CV_METHODS(Awake, Update, OnDestroy));
};

// FieldStageLinks, FieldFrameRun and the game's stage over the links (ServedStageBuilder).
void RegisterFieldStageLinkClasses(cv::Image* image);
}  // namespace Game
