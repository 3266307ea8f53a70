// The random field effect in its least form (RandomFieldEffect.h).
#include "Game/Scene/Effects/RandomFieldEffect.h"

#include "Game/Common/RandomUtil.h"

namespace Game
{
bool RandomFieldEffect::CheckChance()
{
    ++checks;
    return chancePercent > 0 && RandomUtil::ChancePercent(chancePercent);
}

System::Collections::IEnumerator* RandomFieldEffect::CreateRoutine() { return Run().AsEnumerator(); }

cv::Coroutine RandomFieldEffect::Run()
{
    ++runs;
    co_yield nullptr;
}
}  // namespace Game
