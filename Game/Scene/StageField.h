#pragma once
// The scene object registry (SceneObjectRegistry) the scene manager's field scan hands the
// field's base objects and its registered objects to; the battle field's map controller
// (SceneBehaviour07, Field/FieldMapController.h), which the play controller finds by its first
// stage tag, is included for the flow's callers. The scan tags the cells with
// the grid-cell component of GridCellTile.h. The registry keeps what it was given, in order; the
// scene manager reserves the cell of each registered object itself.
//
//     auto* registry = cv::New<Game::SceneObjectRegistry>();
//     manager->ScanField(registry);
//     for (int32_t i = 0; i < registry->objects->get_Count(); ++i) ... registry->cells->get_Item(i)
//
// Registered in the folder's one list (RegisterSceneClasses). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Player/Stages/GridCell.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/EngineObjectClasses.h"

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

}  // namespace Game
