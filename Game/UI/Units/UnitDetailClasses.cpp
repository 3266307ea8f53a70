#include "Game/UI/Units/UnitDetailClasses.h"

#include "Game/UI/Units/UnitDetailScreen.h"

namespace Game
{
void RegisterUnitDetailClasses(cv::Image* image) { cv::RegisterClass<UnitDetailScreen>(image); }
}  // namespace Game
