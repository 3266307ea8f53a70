#pragma once
// The battle field's map controller (SceneBehaviour07): at start-up it finds the play controller
// and the field message display by tag, registers with the field registry, makes the party's unit
// views and loads the map of the current play kind (the profile's state code) with that kind's
// builder, and sets the sun light; the atmosphere of a built map (its variant, fog, ambient, fog
// and background colours by theme and time of day, its start area, the brightness) is in
// FieldAtmosphere.cpp. What it asks of the layers above goes through FieldLink (FieldLink.h).
//
//     field->LoadMap(FieldBuilder::Standard);   // the map of GetMapName in GetMapGroup
//     field->SetAtmosphereBrightness(0.7f);     // ambient, fog, background and map colour
//
// The play controller's stage calls of the field's later work (units on cells, revealing, the unit
// ranges, darkness, the light radius, the goal's openings, the intro's focus) keep their least form
// until the proximity and unit work lands: no unit stands anywhere, nothing is revealed but on
// revealCells, and what it was told is kept. A cell's pass and arrival events are the event
// markers standing on it (GetPassEvent, GetArrivalEvent). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Game/Scene/Field/FieldBuildLink.h"
#include "Kits/Corvic/Delegate.h"
#include "Game/Scene/Field/FieldLink.h"
#include "Game/Scene/Field/FieldUnitViews.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class SceneObjectHandle;

class SceneBehaviour07 final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kFixedSlots = 15;

    VexraEngine::MonoBehaviour* playController = nullptr;
    VexraEngine::MonoBehaviour* messageDisplay = nullptr;
    // Enemy prefabs by model name; unit views made by id; props, decorations, event markers and
    // the markers taken off the field (their records: FieldUnitViews.h).
    cv::Dictionary<cv::Str, System::Object*>* prefabCache = nullptr;
    cv::List<System::Object*>* extraUnits = nullptr;
    cv::List<FieldPropRecord*>* props = nullptr;
    cv::List<FieldDecorationRecord*>* decorations = nullptr;
    cv::List<FieldMarkerRecord*>* eventMarkers = nullptr;
    cv::List<FieldMarkerRecord*>* clearedMarkers = nullptr;
    cv::List<System::Object*>* propPrefabs = nullptr;
    VexraEngine::Transform* mapRoot = nullptr;
    VexraEngine::Transform* anchorTransform = nullptr;
    VexraEngine::Transform* bossTransform = nullptr;
    VexraEngine::Transform* exitSign = nullptr;
    bool skipPlacements = false;
    bool layoutOverride = false;
    cv::Str overrideMapName;
    int32_t overrideTheme = 1;
    cv::Str overrideGroup;
    int32_t overridePlacementCount = 0;
    VexraEngine::Material* specialMaterial = nullptr;
    int32_t mapColourId = 0, flashId = 0, depthId = 0;
    System::Object* controllerPart = nullptr;
    VexraEngine::Transform* mapVariant = nullptr;
    bool bossMoved = false;
    GridCell lastBossCell;
    cv::List<GridCell>* usedBossCells = nullptr;
    cv::List<GridCell>* rangeCells = nullptr;
    bool rangeShown = false;
    cv::List<System::Object*>* facilities = nullptr;
    VexraEngine::GameObject* decorationPrefab = nullptr;
    cv::List<System::Object*>* gates = nullptr;
    VexraEngine::Light* sunLight = nullptr;
    ColorRGBAf ambientColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    ColorRGBAf fogColour = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    int32_t propCount = 0, secondCount = 0;
    cv::Array<System::Object*>* fixedSlots = nullptr;
    // The character preview made by CreateCharacterPreviewAt: its name, value and highlight.
    cv::Str previewName;
    int32_t previewValue = 0;
    VexraEngine::GameObject* previewHighlight = nullptr;
    VexraEngine::Transform* indicator = nullptr;
    bool fieldReady = false;
    // The play kind Start read, and the start area the least build reserved.
    int32_t playKind = 0;
    cv::List<GridCell>* startArea = nullptr;

    SceneBehaviour07();
    static void SetLink(const FieldLink& link);
    static const FieldLink& Link();

    void Start();
    void OnDestroy();
    cv::Str GetMapName();
    cv::Str GetMapGroup();
    int32_t GetTheme();
    bool IsSpecialStage();
    void CreatePartyViews();
    void LoadMap(FieldBuilder builder);
    // The resource spawner's call back with the loaded map's root: the builder runs.
    void OnMapLoaded(VexraEngine::Transform* root, FieldBuilder builder);

    // The atmosphere (FieldAtmosphere.cpp).
    cv::List<GridCell>* SetupMapRoot(VexraEngine::Transform* root, cv::Str containerName, int32_t fogEnd);
    void SetAtmosphereBrightness(float factor);
    ColorRGBAf GetPlayerLightColour();
    ColorRGBAf GetAmbientColour(int32_t timeIndex);
    ColorRGBAf GetFogColour(int32_t timeIndex);
    // The stage's time index (0 to 3) from its map row's time of day (from 1).
    int32_t GetTimeIndex();

    VexraEngine::Transform* GetMapVariant() { return mapVariant; }
    VexraEngine::Transform* GetBossTransform() { return bossTransform; }
    VexraEngine::Transform* GetAnchorTransform() { return anchorTransform; }
    ColorRGBAf GetAmbient() { return ambientColour; }
    ColorRGBAf GetFog() { return fogColour; }

    // The play controller's stage calls in their least form (see the header's note).
    int32_t partySteps = 0;
    bool unitRangesShown = false;
    bool dark = false;
    float lightRadius = 0.7f;
    int32_t goalOpenings = 0;
    // The transform the stage's intro shows first (null: the intro hands control over at once).
    VexraEngine::Transform* introFocus = nullptr;
    VexraEngine::Transform* GetIntroFocus() { return introFocus; }
    // The stage shows no ambience object (the stage's own check).
    bool ambienceOff = false;
    bool HasUnitAt(GridPoint) { return false; }
    // The event met on a cell the walk enters (a pass event) or at the walk's destination (an
    // arrival event): the event marker standing on the cell with a live object, else null. A
    // marker taken off the field (opened) is no event any more (FieldProximity.cpp).
    FieldMarkerRecord* GetPassEvent(GridPoint cell);
    FieldMarkerRecord* GetArrivalEvent(GridPoint cell);
    void OnPartyStep() { ++partySteps; }
    // The cells whose step reveals hidden units (none: nothing is revealed), unless the link's
    // revealAround decides.
    cv::List<GridPoint>* revealCells = nullptr;
    bool RevealAround(GridPoint cell);
    void ShowUnitRanges(bool) { unitRangesShown = true; }
    void HideUnitRanges() { unitRangesShown = false; }
    void SetDark(bool value) { dark = value; }
    void SetLightRadius(float value) { lightRadius = value; }
    void CreateGoalOpenRoutine() { ++goalOpenings; }
    // The battle turn's enemies (their unit data), told at a turn's begin (true) and its end
    // (false): kept with the flag.
    cv::List<int64_t>* enemyRoster = nullptr;
    bool enemyRosterActive = false;
    void SetEnemyRoster(cv::List<int64_t>* roster, bool active)
    {
        enemyRoster = roster;
        enemyRosterActive = active;
    }
    // The field objects around a cell are refreshed (a unit walks on from a field event): counted,
    // with the last cell.
    int32_t refreshes = 0;
    GridPoint refreshedCell;
    void RefreshAround(GridPoint cell)
    {
        ++refreshes;
        refreshedCell = cell;
    }

    // --- standard build and placement (FieldBuild.cpp) and the special builders
    // (FieldSpecialBuilders.cpp); their services go through FieldBuildLink ---
    static void SetBuildLink(const FieldBuildLink& link);
    static const FieldBuildLink& BuildLink();
    // The builder of a kind on a loaded map (FieldLink::buildMap's own form).
    void RunBuilder(FieldBuilder builder, VexraEngine::Transform* root);
    void BuildStandardField(VexraEngine::Transform* root);
    bool PlaceBossUnit();
    void PlaceSingleEventMarker();
    int32_t DistributeEventMarkers();
    bool PlaceEnemyAt(int32_t index, GridCell cell);
    bool SpawnEnemyPrefab(FieldEnemyPlacement* record, GridCell cell);
    void PlaceEventMarker(FieldObjectRef* reference, GridCell cell);
    VexraEngine::Transform* AddEventMarker(VexraEngine::Transform* transform, GridCell cell, FieldObjectRef* reference,
                                           cv::Str name);
    VexraEngine::Transform* SpawnMarkerObject(GridCell cell);
    void PlaceProps();
    bool PlaceProp(int32_t prefabIndex, GridCell cell);
    void AddProp(VexraEngine::Transform* transform, GridCell cell);
    void ScatterProps(GridCell cell);
    void PlaceDecorations();
    void ReserveStartCells(GridCell cell);
    // The scenario (tutorial) placements of an event stage with a scenario step.
    void PlaceForScenario(VexraEngine::Transform* root);
    // The stage object reference of a kind and id (FieldBuildLink::makeObjectRef).
    static FieldObjectRef* MakeObjectRef(int32_t kind, int32_t id);
    // The step the running build reached (1 to 10; 0 before any), for the error report.
    int32_t buildStep = 0;
    void BuildAnchorField(VexraEngine::Transform* root);
    void BuildGateField(VexraEngine::Transform* root);
    void BuildFormationField(VexraEngine::Transform* root);
    void OpenGates(int32_t number);
    void PlayOpenSound(cv::Delegate<void()>* callback);
    // --- end of standard build and placement ---
    // --- unit views, proximity and frame step (FieldUnitViews.cpp, FieldProximity.cpp,
    // FieldStep.cpp) ---
    static void SetViewLink(const FieldViewLink& link);
    static const FieldViewLink& ViewLink();
    // The units the field made views for, in order (party members, then enemies); the active ones
    // are those whose active flag is set. The boss, the nearest target, the model keys whose prefab
    // could not be loaded (each logged once), and the boss's step count range (the model table's
    // two relocation settings; the layer above sets them).
    cv::List<FieldUnit*>* units = nullptr;
    FieldUnit* bossUnit = nullptr;
    FieldTargetRecord* nearestTarget = nullptr;
    cv::List<cv::Str>* missingPrefabs = nullptr;
    int32_t bossStepMin = 1, bossStepMax = 4;
    // Unit views.
    VexraEngine::GameObject* LoadModelPrefab(cv::Str modelKey);
    FieldUnit* CreateEnemyView(cv::Str modelKey, VexraEngine::GameObject* instance, GridCell cell, bool bossKind = false);
    FieldUnit* CreateEnemyById(cv::Str modelKey, VexraEngine::GameObject* instance, GridCell cell);
    FieldUnit* AddPartyView(VexraEngine::GameObject* instance, cv::Str modelName, int32_t partyIndex, bool reserve);
    void SetupUnitView(FieldUnit* unit, int32_t id, VexraEngine::GameObject* marker);
    void PlaceUnitAtCell(FieldUnit* unit, GridCell cell);
    void RegisterUnitOnField(FieldUnit* unit);
    bool RegisterUnitAtCell(GridCell cell);
    GridCell FindNearestUnitCell(GridCell cell, float height);
    FieldUnit* GetBossUnit() { return bossUnit; }
    void SetBossUnit(FieldUnit* unit);
    bool IsBossKind2();
    bool RelocateBoss();
    bool MoveBossToRandomCell();
    Vector3f StandingPosition(GridCell cell);
    // Proximity, marker queries, the movement range and the clean-up.
    bool SceneAnimLogic01(GridCell cell);
    void SceneToggleHelper01();
    Vector3f GetMarkerPosition(GridCell cell);
    FieldMarkerRecord* GetMarkerAt(GridCell cell);
    FieldPropRecord* GetPropAt(GridCell cell);
    VexraEngine::Transform* TakePropAt(GridCell cell);
    FieldMarkerRecord* SceneLogic12(float x, float y, float z);
    FieldMarkerRecord* SceneLogic13(FieldMarkerRecord* record);
    // field events and scene actors: the field object on a cell taken off the field (its marker
    // leaves the event markers for the cleared ones; null when no marker stands there), and a story
    // actor of a character id and key (null for an empty key): a new object named by the key with
    // the key's model prefab as its child 0 when there is one. The shadow and motion set-up of the
    // actor come with the stage field's unit work (FieldStoryActors.cpp).
    VexraEngine::Transform* TakeObjectAt(GridCell cell);
    SceneObjectHandle* CreateStoryActor(int32_t id, cv::Str key);
    VexraEngine::Transform* FindNearestTarget(GridCell cell, float height);
    void SceneLogic07(bool show, FieldUnit* unit);
    void HideMoveRange();
    int32_t FindUnitIdAtCell(GridCell cell);
    cv::List<GridCell>* GetActiveUnitCells();
    void SetExitSignActive(bool active);
    VexraEngine::Transform* SceneRandomHelper02(cv::Str name);
    // The indicator at an anchor: it follows the anchor (anchorTransform), stands 16 units behind
    // it with its rotation, and the anchor carries a copy of the indicator prefab the stage names
    // (FieldBuild.cpp), drawn with the map's material.
    void SceneMaterialHelper03(VexraEngine::Transform* anchor);
    cv::Str GetIndicatorName();
    // Whether an enemy model is drawn at 0.7 of its size: its key holds kLargeModelPart and the
    // current stage data's first record is of kind 5 (FieldBuild.cpp).
    bool ShrinksLargeModel(cv::Str modelKey);
    void ReleaseExtraUnits();
    void ReleaseFieldLists();
    // The reach display around a unit's cell: false on a special stage or without a unit there.
    bool SceneLogic10(FieldUnit* unit);
    // Night: the sun off and the map's night part swept in (on) or out (off).
    void SetNightMode(bool on);
    // The entrance and facility objects: the prefab at kFacilityPrefix + name under the map,
    // placed named on its spawn point with its body's highlight at its height + 0.01 and kept in
    // facilities; its FieldFacility (when it has one) gets the opener and value of its name (entrance
    // A: the link's entrance opener and the first entrance record's value, with the roster group;
    // entrance B: the opener of the second record's kind 1 or 2; any other: the opener of the stage's
    // special kind 1 to 3 and the stage's entrance value) and the field. A named part of the main
    // facility (kMainFacilityName) removed.
    VexraEngine::Transform* BuildStageObject(cv::Str name, VexraEngine::Transform* spawnPoint);
    void DestroyFacilityPart(cv::Str partName);
    // Character previews (FieldPreviews.cpp): the model of the name (a name holding
    // FieldNames::kPlayerModelPart takes the profile's model name there) under a root of the
    // name, its body's animator on the preview controller, the owner component on the body; its
    // handle, or null when the name has no model. The second also stores the name and the value
    // and shows the model part's highlight at the root's height + 0.01.
    SceneObjectHandle* CreateCharacterPreview(cv::Str name);
    SceneObjectHandle* CreateCharacterPreviewAt(int32_t value, cv::Str name);
    static cv::Str ResolvePreviewName(cv::Str name);
    // The entrance group: for each open member entry i (FieldLink::entranceMemberOpen) the model of
    // the roster's character i of list kEntranceRosterList, at -forward, -right and +forward times
    // kEntranceMemberDistance of the spawn point for i = 0, 1, 2, facing the centre, named after
    // its character, with its highlight at the spawn point's height + 0.01. Null without members.
    VexraEngine::Transform* BuildEntranceGroup(VexraEngine::Transform* spawnPoint);
    // The overlay copy of a model's part as a highlight at the height (null without a part).
    static VexraEngine::Renderer* MakeHighlight(VexraEngine::Transform* model, float height);
    // The per-frame step (the boss walks to its target) and the routines.
    void Update();
    static void TurnModelTowards(VexraEngine::Transform* root, Vector3f target);
    System::Collections::IEnumerator* FaceUnitsRoutine();
    static System::Collections::IEnumerator* FlashMaterialRoutine(VexraEngine::Material* material);
    System::Collections::IEnumerator* SweepRoutine(VexraEngine::Transform* target, bool reveal);
    System::Collections::IEnumerator* ReloadMapRoutine();
    System::Collections::IEnumerator* GrowIndicatorRoutine();
    // The enemy distribution over the free cells of pattern 5 around a centre, after a second; the
    // finished callback (may be null) runs before the first entry. The entries that failed are
    // counted in distributionFailures.
    void StartDistributionRoutine(GridCell centre, void (*finished)());
    System::Collections::IEnumerator* DistributeEnemiesRoutine(void (*finished)(), cv::List<GridCell>* freeCells);
    int32_t distributionFailures = 0;
    // The camera's zoom permission through the view link's zoomAllowed (SetViewLink installs it
    // as CameraFollowOffset::zoomAllowedHook while that entry is set).
    static bool ZoomAllowedOn(VexraEngine::GameObject* controllerObject);
    // --- end of unit views, proximity and frame step ---

    CV_CLASS(SceneBehaviour07, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(exitSign, skipPlacements, layoutOverride, overrideMapName, overrideTheme, overrideGroup,
                           overridePlacementCount, specialMaterial, decorationPrefab, sunLight, indicator),
             CV_NONSERIALIZED(playController, messageDisplay, prefabCache, extraUnits, props, decorations, eventMarkers,
                              clearedMarkers, propPrefabs, mapRoot, anchorTransform, bossTransform, mapColourId,
                              flashId, depthId, controllerPart, mapVariant, bossMoved, lastBossCell, usedBossCells,
                              rangeCells, rangeShown, facilities, gates, ambientColour, fogColour, propCount,
                              secondCount, fixedSlots, fieldReady, playKind, startArea, partySteps,
                              unitRangesShown, dark, lightRadius, goalOpenings, introFocus, ambienceOff,
                              revealCells, enemyRoster, enemyRosterActive, refreshes, refreshedCell, buildStep,
                              units, bossUnit, nearestTarget, missingPrefabs, bossStepMin, bossStepMax,
                              distributionFailures, previewName, previewValue, previewHighlight),
             CV_METHODS(Start, OnDestroy, Update));

private:
    void RunLeastBuild(VexraEngine::Transform* root);
    // Unit views, proximity and frame step: the routines' bodies.
    cv::Coroutine RunFaceUnits();
    static cv::Coroutine RunFlash(VexraEngine::Material* material);
    cv::Coroutine RunSweep(VexraEngine::Transform* target, bool reveal);
    cv::Coroutine RunReloadMap();
    cv::Coroutine RunGrowIndicator();
    cv::Coroutine RunDistribution(void (*finished)(), cv::List<GridCell>* freeCells);
};
}  // namespace Game
