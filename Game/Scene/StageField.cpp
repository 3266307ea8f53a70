/*
 * Collects what a field scan reports into growing lists, in the order of the calls.
 */
#include "Game/Scene/StageField.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
SceneObjectRegistry::SceneObjectRegistry()
    : baseObjects(cv::New<cv::List<System::Object*>>()),
      objects(cv::New<cv::List<System::Object*>>()),
      cells(cv::New<cv::List<GridPoint>>())
{
}

void SceneObjectRegistry::OnBaseObject(VexraEngine::Transform* base) { baseObjects->Add(base); }

void SceneObjectRegistry::RegisterObject(VexraEngine::Transform* object, GridPoint cell)
{
    // Both lists grow together, so one index gives an object and its cell.
    objects->Add(object);
    cells->Add(cell);
}
}  // namespace Game
