// The timed effect keeper in its least form (TimedEffectManager.h).
#include "Game/Battle/TimedEffectManager.h"

namespace Game
{
// Keeps two parallel lists, in which the data at an index belongs to the unit at that index, and
// counters and flags that the step and pause calls update.
TimedEffectManager::TimedEffectManager()
    : units(cv::New<cv::List<BattleUnit*>>()), unitData(cv::New<cv::List<System::Object*>>())
{
}

void TimedEffectManager::RegisterUnit(BattleUnit* unit, System::Object* data)
{
    if (unit == nullptr || units->Contains(unit))
        return;
    units->Add(unit);
    unitData->Add(data);
}

void TimedEffectManager::BeginTurnStep()
{
    ++stepsBegun;
    stepRunning = true;
}

void TimedEffectManager::EndTurnStep()
{
    ++stepsEnded;
    stepRunning = false;
}

void TimedEffectManager::Pause()
{
    ++pauses;
    paused = true;
}

void TimedEffectManager::Resume()
{
    ++resumes;
    paused = false;
}

// The counters and the paused flag survive a clear, so a paused keeper stays paused until Resume.
void TimedEffectManager::Clear()
{
    units->Clear();
    unitData->Clear();
    pairFirst = pairSecond = nullptr;
    stepRunning = false;
}
}  // namespace Game
