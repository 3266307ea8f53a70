/*
 * Turns a tuning value into a percent chance, rolls it against the steps walked, and blocks
 * further rolls from the creation of an encounter routine until that routine resumes.
 */
#include "Game/Player/Stages/EncounterRoller.h"

#include "Game/Common/RandomUtil.h"
#include "Game/Server/Stores/ModelTable.h"

#include <algorithm>

namespace Game
{
void EncounterRoller::Load()
{
    const int32_t value = ModelTable::get_Instance()->GetIntValue(CV_LIT(kChanceKey), cv::BoxValue<int32_t>(0));
    chancePercent = std::clamp(value, 0, 100);
}

bool EncounterRoller::Roll(int32_t steps)
{
    if (running || chancePercent <= 0 || steps <= 0)
        return false;
    // Multiplied in 64 bits so many steps cannot overflow: 30 percent over 4 steps is 120, capped
    // to 100.
    const int64_t percent = std::min<int64_t>(100, static_cast<int64_t>(chancePercent) * steps);
    return RandomUtil::ChancePercent(static_cast<int32_t>(percent));
}

System::Collections::IEnumerator* EncounterRoller::CreateEncounterRoutine(Callback* onEncounter)
{
    running = true;
    ++encounters;
    return EncounterSteps(onEncounter).AsEnumerator();
}

cv::Coroutine EncounterRoller::EncounterSteps(Callback* onEncounter)
{
    co_yield nullptr;
    // Cleared before the callback, so a callback that rolls again is not refused.
    running = false;
    if (onEncounter != nullptr)
        onEncounter->Invoke();
}
}  // namespace Game
