#pragma once
// The field scan's and the stage's scene objects in their least form, until the scene objects are built: the cell
// tag (SceneBehaviour08), a behaviour holding one grid cell that the scene manager's field scan
// puts on the objects it finds over the cells, and the scene object registry (SceneObjectRegistry)
// the scan hands the field's base object and its registered objects to. The registry keeps what it
// was given, in order; the scene manager reserves the cell of each registered object itself.
//
//     auto* registry = cv::New<Game::SceneObjectRegistry>();
//     manager->ScanField(registry);
//     for (int32_t i = 0; i < registry->objects->get_Count(); ++i) ... registry->cells->get_Item(i)
//
// RegisterFieldCellClasses registers both (the flow's class registration calls it). Main thread
// only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/GridCell.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineClasses.h"

namespace cv
{
class Image;
}

namespace Game
{
class SceneBehaviour08 final : public VexraEngine::MonoBehaviour
{
public:
    GridPoint cell;
    void SetCell(GridPoint value) { cell = value; }
    GridPoint GetCell() const { return cell; }
    CV_CLASS(SceneBehaviour08, VexraEngine::MonoBehaviour, CV_SERIALIZED(cell));
};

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
// no cell has a pass or arrival event and that nothing is revealed, and it keeps what it was told
// (the party's steps, the unit-range highlight, darkness, the light radius, the goal's opening).
class SceneBehaviour07 final : public VexraEngine::MonoBehaviour
{
public:
    int32_t partySteps = 0;
    bool unitRangesShown = false;
    bool dark = false;
    float lightRadius = 0.7f;
    int32_t goalOpenings = 0;
    bool HasUnitAt(GridPoint) { return false; }
    System::Object* GetPassEvent(GridPoint) { return nullptr; }
    System::Object* GetArrivalEvent(GridPoint) { return nullptr; }
    void OnPartyStep() { ++partySteps; }
    bool RevealAround(GridPoint) { return false; }
    void ShowUnitRanges(bool) { unitRangesShown = true; }
    void HideUnitRanges() { unitRangesShown = false; }
    void SetDark(bool value) { dark = value; }
    void SetLightRadius(float value) { lightRadius = value; }
    void CreateGoalOpenRoutine() { ++goalOpenings; }
    CV_CLASS(SceneBehaviour07, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(partySteps, unitRangesShown, dark, lightRadius, goalOpenings));
};

void RegisterFieldCellClasses(cv::Image* image);
}  // namespace Game
