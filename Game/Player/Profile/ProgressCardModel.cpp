/*
 * Builds a step's message by putting its number into the localised text.
 */
#include "Game/Player/Profile/ProgressCardModel.h"

#include "Game/Common/Localization.h"

namespace Game
{
cv::Str ProgressCardModel::GetStepMessage(int32_t step) const
{
    return Localization::Format(CV_LIT(kStepMessageKey), step);
}
}  // namespace Game
