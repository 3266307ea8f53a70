// What the play HUD asks of the play controller, in its least forms (PlayController.h).
#include "Game/Flow/Play/PlayController.h"
#include "ScriptingAPI/ManagedAssert.h"

// --- What the play HUD asks of the controller (PlayStageHud.cpp) -----------------------
// Least forms until the stage's own parts build them in place: the busy flag (`busy`), the run
// flag the card notice waits on, whether the auto-play gauge may drain (while not busy), the
// per-unit routine after a fallen unit's countdown and the route walk's stop (each recorded),
// and the collection entries' actions: entry 1 applied to or taken off a unit, entry 2
// applied, the collection label's redraw and the mode action (each counted), and the entry-2
// target (entry2Target, set by the stage; null when none).

namespace Game
{
void PlayStage::StartUnitRoutine(BattleUnit* unit)
{
    VEXRA_ASSERT_MSG(unit != nullptr, "the routine list holds units");
    if (play.unitRoutineStarts == nullptr)
        play.unitRoutineStarts = cv::New<cv::List<BattleUnit*>>();
    play.unitRoutineStarts->Add(unit);
}

void PlayStage::StopRouteWalk(bool stopAutoPlay)
{
    (void)stopAutoPlay;
    ++play.routeWalkStops;
    play.pathLength = 0;
    // The party stands: every player unit on the field leaves its walking pose.
    BattleUnitList::get_Instance()->ForEachPlayerUnit(cv::Bind<&PlayController::StopUnitWalkPose>(&play));
}

void PlayStage::ApplyEntry1(BattleUnit* unit)
{
    play.entry1Unit = unit;
    ++play.entry1Applied;
}

void PlayStage::ClearEntry1(BattleUnit* unit)
{
    if (play.entry1Unit == unit)
        play.entry1Unit = nullptr;
    ++play.entry1Cleared;
}
}  // namespace Game
