/*
 * Turns the answered step into what the panel draws and a row's key into a destination number;
 * StatusOf takes ShownStep's result and reads a shown step below the reached one as finished.
 */
#include "Game/UI/Screens/Misc/StepMissionRules.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
int32_t StepMissionRules::ShownStep(int32_t reached, int32_t stepCount)
{
    // std::clamp needs its upper bound at or above the lower, so an empty table still gives 1.
    // With 10 steps, 11 gives 10 silently and 12 gives 10 with a log line.
    int32_t last = std::max(stepCount, 1);
    if (reached < 1 || reached > stepCount + 1)
        GameLog::Error(cv::Format(CV_LIT(u"Step missions: the answered step {0} is outside the {1} steps; bounded"),
                                  reached, stepCount));
    return std::clamp(reached, 1, last);
}

StepMissionRules::Status StepMissionRules::StatusOf(int32_t shown, int32_t reached, int32_t state, int32_t progress,
                                                    int32_t target)
{
    if (shown < reached)
        return {Look::Cleared, target, target};
    return {state == kRunning ? Look::InProgress : Look::RewardReady, progress, target};
}

int32_t StepMissionRules::DestinationOf(cv::Str key)
{
    if (key.IsNull())
        return kNoDestination;
    for (const Destination& row : kDestinations)
        if (key == cv::Str(RowText(row.key)))
            return row.destination;
    return kNoDestination;
}
}  // namespace Game
