#pragma once
// The result popups' routines are step classes (PlayRoutine) the screen keeps a handle of: a new
// run stops the one before through StopSteps (the engine's coroutine stopped, the steps disposed so
// that their end runs now). Nothing for a null handle. Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Game/Flow/PlayRoutine.h"
#include "ScriptingAPI/EngineClasses.h"

namespace Game
{
inline void StopSteps(VexraEngine::MonoBehaviour* host, PlayRoutine* running)
{
    if (running == nullptr)
        return;
    host->StopCoroutine(running);
    running->Dispose();
}
}  // namespace Game
