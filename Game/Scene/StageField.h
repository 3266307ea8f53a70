#pragma once
// The scene objects of the field scan and the stage in their least form, until the stage's scene
// objects are built: the scene object registry (SceneObjectRegistry) the scene manager's field scan
// hands the field's base objects and its registered objects to, and the stage field behaviour
// (SceneBehaviour07) the play controller finds by its first stage tag. The scan tags the cells with
// the grid-cell component of GridCellTile.h. The registry keeps what it was given, in order; the
// scene manager reserves the cell of each registered object itself.
//
//     auto* registry = cv::New<Game::SceneObjectRegistry>();
//     manager->ScanField(registry);
//     for (int32_t i = 0; i < registry->objects->get_Count(); ++i) ... registry->cells->get_Item(i)
//
// Both are registered in the folder's one list (RegisterSceneClasses). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
class SceneObjectRegistry final : public System::Object
{
public:
    // The base objects announced (the first cell of each base), in order; and the registered
    // objects with their cells, in order. The transforms are held as objects (the class list of a
    // program without the engine's classes has no list class of theirs).
    cv::List<System::Object*>* baseObjects = nullptr;
    cv::List<System::Object*>* objects = nullptr;
    cv::List<GridPoint>* cells = nullptr;

    SceneObjectRegistry();
    void OnBaseObject(VexraEngine::Transform* base);
    void RegisterObject(VexraEngine::Transform* object, GridPoint cell);
    CV_CLASS(SceneObjectRegistry, System::Object, CV_NONSERIALIZED(baseObjects, objects, cells));
};

// The stage field behaviour (on the object of the play controller's first stage tag) in its least
// form, until the stage's scene objects are built: it answers that no unit stands anywhere, that
// no cell has a pass or arrival event and that nothing is revealed but on the cells it was given
// (revealCells), and it keeps what it was told
// (the party's steps, the unit-range highlight, darkness, the light radius, the goal's opening, a
// battle turn's enemy roster).
class SceneBehaviour07 final : public VexraEngine::MonoBehaviour
{
public:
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
    System::Object* GetPassEvent(GridPoint) { return nullptr; }
    System::Object* GetArrivalEvent(GridPoint) { return nullptr; }
    void OnPartyStep() { ++partySteps; }
    // The cells whose step reveals hidden units (the least form's stand-in for the stage's hidden
    // units; none: nothing is revealed).
    cv::List<GridPoint>* revealCells = nullptr;
    bool RevealAround(GridPoint cell) { return revealCells != nullptr && revealCells->Contains(cell); }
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
    CV_CLASS(SceneBehaviour07, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(partySteps, unitRangesShown, dark, lightRadius, goalOpenings, introFocus, ambienceOff,
                              revealCells, enemyRoster, enemyRosterActive, refreshes, refreshedCell));
};
}  // namespace Game
