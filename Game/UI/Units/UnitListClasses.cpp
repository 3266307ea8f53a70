/*
 * Hands each class of the unit list to the Corvic registry together with the caller's image,
 * without conditions and in a fixed order: the sorters, the sort setting records, the model, then
 * the interface types. Nothing is kept here; a new class of the list needs its own line.
 */
#include "Game/UI/Units/UnitListClasses.h"

#include "Game/UI/Units/TimerBoostPanel.h"
#include "Game/UI/Units/UnitListModel.h"
#include "Game/UI/Units/UnitListRun.h"
#include "Game/UI/Units/UnitListScreen.h"
#include "Game/UI/Units/UnitSorters.h"

namespace Game
{
void RegisterUnitListClasses(cv::Image* image)
{
    cv::RegisterClass<UnitSorter>(image);
    cv::RegisterClass<RankSorter>(image);
    cv::RegisterClass<LevelSorter>(image);
    cv::RegisterClass<ClassSorter>(image);
    cv::RegisterClass<PartyFirstSorter>(image);
    cv::RegisterClass<StateSorter>(image);
    cv::RegisterClass<FlagSorter>(image);
    cv::RegisterClass<UnitSortSetting>(image);
    cv::RegisterClass<SavedSortSetting>(image);
    cv::RegisterClass<UnitListModel>(image);
    cv::RegisterClass<UnitPartySlot>(image);
    cv::RegisterClass<UnitListItem>(image);
    cv::RegisterClass<UnitListScreen>(image);
    cv::RegisterClass<TimerBoostPanel>(image);
    cv::RegisterClass<UnitListRun>(image);
}
}  // namespace Game
