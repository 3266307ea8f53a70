#include "Game/UI/Field/FieldPanelClasses.h"

#include "Game/UI/Field/FieldMinimapPanel.h"

namespace Game
{
void RegisterFieldPanelClasses(cv::Image* image)
{
    cv::RegisterClass<FieldMinimapPanel>(image);
}
}  // namespace Game
