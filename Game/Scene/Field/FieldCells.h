#pragma once
// The field scan's scene objects in their least form, until the scene objects are built: the cell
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
    // The base objects announced (the first cell of each base), in order.
    cv::List<VexraEngine::Transform*>* baseObjects = nullptr;
    // The registered objects and their cells, in order.
    cv::List<VexraEngine::Transform*>* objects = nullptr;
    cv::List<GridPoint>* cells = nullptr;

    SceneObjectRegistry();
    void OnBaseObject(VexraEngine::Transform* base);
    void RegisterObject(VexraEngine::Transform* object, GridPoint cell);
    CV_CLASS(SceneObjectRegistry, System::Object, CV_NONSERIALIZED(baseObjects, objects, cells));
};

void RegisterFieldCellClasses(cv::Image* image);
}  // namespace Game
