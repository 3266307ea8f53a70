#pragma once
// The step mission panel's rules, apart from its scene objects: the step shown for the reached
// step the server answered, and the status and progress that step shows. The server's reached
// step runs from 1 to one past the step count (every step done); the shown step is capped at the
// step count. Main thread only.
//
//     int32_t shown = Game::StepMissionRules::ShownStep(reached, stepCount);
//     Game::StepMissionRules::Status status = Game::StepMissionRules::StatusOf(shown, reached, state, progress, target);
#include <cstdint>

#include "Game/Common/GameNamespace.h"

namespace Game
{
class StepMissionRules final
{
public:
    static constexpr int32_t kPopupId = 89;
    static constexpr int32_t kProgressRequest = 1230;
    // The manager's states: running, reward ready, no progress record.
    static constexpr int32_t kRunning = 0, kRewardReady = 1, kNoProgress = 2;

    enum class Look : int32_t { InProgress, RewardReady, Cleared };
    struct Status
    {
        Look look;
        // The progress label's two numbers.
        int32_t shownProgress;
        int32_t target;
    };

    // The step shown for the reached step: capped at the step count, at least 1. A reached step
    // the answer puts outside 1 to one past the count (no such step in the table) is logged and
    // bounded the same way.
    static int32_t ShownStep(int32_t reached, int32_t stepCount);
    // The shown step's status: while it is the reached step, in progress (state 0) or reward ready
    // with the progress value against the target; once every step is reached, cleared with a full
    // progress.
    static Status StatusOf(int32_t shown, int32_t reached, int32_t state, int32_t progress, int32_t target);
};
}  // namespace Game
