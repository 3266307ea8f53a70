// What the play HUD asks of the play controller, in its least forms (PlayController.h).
#include "Game/Flow/PlayController.h"

namespace Game
{
void PlayController::StartUnitRoutine(BattleUnit* unit)
{
    if (unitRoutineStarts == nullptr)
        unitRoutineStarts = cv::New<cv::List<BattleUnit*>>();
    unitRoutineStarts->Add(unit);
}

void PlayController::StopRouteWalk(bool stopAutoPlay)
{
    (void)stopAutoPlay;
    ++routeWalkStops;
    pathLength = 0;
    // The party stands: every player unit on the field leaves its walking pose.
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StopUnitWalkPose>(this));
}

void PlayController::ApplyEntry1(BattleUnit* unit)
{
    entry1Unit = unit;
    ++entry1Applied;
}

void PlayController::ClearEntry1(BattleUnit* unit)
{
    if (entry1Unit == unit)
        entry1Unit = nullptr;
    ++entry1Cleared;
}
}  // namespace Game
