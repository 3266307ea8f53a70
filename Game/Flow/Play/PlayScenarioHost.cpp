#include "Game/Flow/Play/PlayController.h"

namespace Game
{
// The field's actors are the battle units, which the scenario's commands reach through the battle
// unit list; the host's own lookups find nothing yet.
SceneObjectHandle* PlayController::FindCharacterHandle(int32_t) { return nullptr; }
SceneObjectHandle* PlayController::FindHandle(cv::Str) { return nullptr; }
SceneObjectHandle* PlayController::FindHandleByNumber(int32_t) { return nullptr; }
SceneObjectHandle* PlayController::FindHandleAlt(cv::Str) { return nullptr; }
}  // namespace Game
