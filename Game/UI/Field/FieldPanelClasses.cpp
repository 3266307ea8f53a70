#include "Game/UI/Field/FieldPanelClasses.h"

#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/Field/FieldHudRun.h"
#include "Game/UI/Field/FieldMinimapPanel.h"
#include "Game/UI/Field/StageStatusPanel.h"
#include "Game/UI/Screens/MessageLogPanel.h"
#include "Game/UI/Screens/Misc/AutoSettingPanel.h"

namespace Game
{
void RegisterFieldPanelClasses(cv::Image* image)
{
    cv::RegisterClass<FieldMinimapPanel>(image);
    cv::RegisterClass<FieldHudRun>(image);
    cv::RegisterClass<StageStatusPanel>(image);
    cv::RegisterClass<MessageLogLine>(image);
    cv::RegisterClass<LazySingleton<MessageLogState>>(image);
    cv::RegisterClass<MessageLogState>(image);
    cv::RegisterClass<MessageLogPanel>(image);
    // The placement board.
    cv::RegisterClass<DragPlacePanel>(image);
    // The auto setting popup over the field.
    cv::RegisterClass<AutoSettingPanel>(image);
}
}  // namespace Game
