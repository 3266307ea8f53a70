#include "Game/Field/FieldClasses.h"

#include "Game/Field/FieldManager.h"
#include "Game/Flow/PlayController.h"
#include "Game/Player/FieldMoveState.h"
#include "Game/Server/FieldTalkPoints.h"
#include "Game/UI/FieldUi.h"
#include "Game/UI/PopupManager.h"

namespace Game
{
void RegisterFieldClasses(cv::Image* image)
{
    cv::RegisterClass<FieldMessageRecord>(image);
    cv::RegisterClass<UIButton>(image);
    cv::RegisterClass<UISpriteView>(image);
    cv::RegisterClass<UIFollowTarget>(image);
    cv::RegisterClass<FieldMessageDisplay>(image);
    cv::RegisterClass<PlayController>(image);
    cv::RegisterClass<Singleton<FieldMoveState>>(image);
    cv::RegisterClass<FieldMoveState>(image);
    cv::RegisterClass<FieldObstacle>(image);
    // The talk points before the manager that lists them.
    cv::RegisterClass<NpcTalkPoint>(image);
    cv::RegisterClass<FieldManager>(image);
    cv::RegisterClass<FieldNpcRegistrar>(image);
    cv::RegisterClass<OffsetFollower>(image);
    cv::RegisterClass<TrailingFollower>(image);
}
}  // namespace Game
