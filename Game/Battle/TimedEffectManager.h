#pragma once
// The keeper of the battle units' timed effects, as the play controller calls it: a unit is
// registered with its timed effect data when it joins the battle's turns, each battle turn begins
// and ends its step, and a suspended play pauses it (a resumed one resumes it). The controller
// relies on no value from it.
//
//     TimedEffectManager* timed = TimedEffectManager::get_Instance();
//     timed->RegisterUnit(unit, unit->effects);
//     timed->BeginTurnStep();   ...   timed->EndTurnStep();
//
// Least form until the units' timed effects are built (their own work replaces this): it records
// what it was asked (the units registered, each once, with their data; the steps begun and ended;
// whether a step runs; the pauses) and runs no effect. An end without a begun step, a second pause
// and a resume without a pause are counted and change nothing else. SetPair keeps the pair of
// units a linked flash is pending for (the latest pair wins; Clear forgets it). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Battle/BattleUnit.h"
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class TimedEffectManager final : public LazySingleton<TimedEffectManager>
{
public:
    cv::List<BattleUnit*>* units = nullptr;
    cv::List<System::Object*>* unitData = nullptr;
    int32_t stepsBegun = 0, stepsEnded = 0, pauses = 0, resumes = 0;
    bool stepRunning = false;
    bool paused = false;
    System::Object* pairFirst = nullptr;
    System::Object* pairSecond = nullptr;

    TimedEffectManager();
    // A unit already registered keeps its first data.
    void RegisterUnit(BattleUnit* unit, System::Object* data);
    void BeginTurnStep();
    void EndTurnStep();
    void Pause();
    void Resume();
    void SetPair(System::Object* first, System::Object* second)
    {
        pairFirst = first;
        pairSecond = second;
    }
    // Forgets every unit, the pending pair and the running step (a new battle's start, a stage's reset).
    void Clear();
    CV_CLASS(TimedEffectManager, LazySingleton<TimedEffectManager>,
             CV_NONSERIALIZED(units, unitData, stepsBegun, stepsEnded, pauses, resumes, stepRunning, paused, pairFirst,
                              pairSecond));
};
}  // namespace Game
