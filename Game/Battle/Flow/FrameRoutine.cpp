/*
 * Drives a coroutine one step per call, leaving the real work of each step to StepOnce.
 */
#include "Game/Battle/Flow/FrameRoutine.h"

namespace Game
{
bool FrameRoutine::MoveNext()
{
    const int32_t step = Step;
    Step = -1;
    if (step != 0 && step != 1)
        return false;
    if (!StepOnce(step == 0))
        return false;
    CurrentValue = nullptr;
    // A Dispose made inside StepOnce must keep the step at -1.
    if (!Disposing)
        Step = 1;
    return true;
}

void FrameRoutine::Reset() { cv::ThrowByName("System", "NotSupportedException", "Specified method is not supported."); }
}  // namespace Game
