/*
 * Registers five classes in the given image, two of which UnitDetailScreen creates itself in
 * MakeParts: UnitModelView through AddComponent when its object has none, and UnitEquipmentTab
 * through cv::New.
 */
#include "Game/UI/Units/UnitDetailPartClasses.h"

#include "Game/UI/Units/CellHighlightWidget.h"
#include "Game/UI/Units/PreviewEffectPlayer.h"
#include "Game/UI/Units/UnitEquipmentTab.h"
#include "Game/UI/Units/UnitModelView.h"
#include "Game/UI/Units/UnitDetailScreen.h"

namespace Game
{
void RegisterUnitDetailPartClasses(cv::Image* image)
{
    cv::RegisterClass<CellHighlightWidget>(image);
    cv::RegisterClass<UnitEquipmentTab>(image);
    cv::RegisterClass<UnitModelView>(image);
    cv::RegisterClass<PreviewEffectPlayer>(image);
    // The hire answer's result record.
    cv::RegisterClass<UnitHireResult>(image);
}
}  // namespace Game
