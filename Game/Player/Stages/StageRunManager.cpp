#include "Game/Player/Stages/StageRunManager.h"

namespace Game
{
StageRunManager::StageRunManager()
    : context(cv::New<PlayEntryContext>()), enemies(cv::New<cv::List<EnemyUnitModel*>>())
{
}

void StageRunManager::ResetContext()
{
    context = cv::New<PlayEntryContext>();
    enemies->Clear();
}
}  // namespace Game
