/*
 * Registers the classes of the field's panels, the message log and the popups over the field with
 * one class image, so that the runtime knows these types.
 */
#include "Game/UI/Field/FieldPanelClasses.h"

#include "Game/UI/Field/DragPlacePanel.h"
#include "Game/UI/Field/FieldHudRun.h"
#include "Game/UI/Field/FieldMinimapPanel.h"
#include "Game/UI/Field/FieldPanelsRun.h"
#include "Game/UI/Field/FieldServicePanels.h"
#include "Game/UI/Field/PlacementRun.h"
#include "Game/UI/Field/StageStatusPanel.h"
#include "Game/UI/Screens/MessageLogPanel.h"
#include "Game/UI/Screens/Misc/AutoSettingPanel.h"
#include "Game/UI/Screens/Misc/PlaySettingsPanel.h"

namespace Game
{
// Adds to the given image and returns nothing. A new panel class of this group needs its own line
// here, or a line in RegisterFieldServicePanelClasses.
void RegisterFieldPanelClasses(cv::Image* image)
{
    cv::RegisterClass<FieldMinimapPanel>(image);
    cv::RegisterClass<FieldHudRun>(image);
    cv::RegisterClass<StageStatusPanel>(image);
    cv::RegisterClass<MessageLogLine>(image);
    // The singleton template's instance is a type of its own, so it is registered separately from
    // the state class it is made for.
    cv::RegisterClass<LazySingleton<MessageLogState>>(image);
    cv::RegisterClass<MessageLogState>(image);
    cv::RegisterClass<MessageLogPanel>(image);
    // The placement board.
    cv::RegisterClass<DragPlacePanel>(image);
    cv::RegisterClass<PlacementRun>(image);
    // The auto setting and play settings popups over the field.
    cv::RegisterClass<AutoSettingPanel>(image);
    cv::RegisterClass<PlaySettingsPanel>(image);
    // The field service panels.
    RegisterFieldServicePanelClasses(image);
    cv::RegisterClass<FieldPanelsRun>(image);
}
}  // namespace Game
