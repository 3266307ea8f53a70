// The scene manager's gauge fill, count-up and level-up effect (GameSceneManager.h).
#include <cmath>
#include <cstdint>

#include "Game/Flow/GameSceneManager.h"
#include "Kits/Corvic/Convert.h"

namespace Game
{
namespace
{
// Fills the bar through a number of full laps and then up to the target. A negative lap count is
// taken as none.
cv::Coroutine FillGaugeSteps(NGUI::UIProgressBar* bar, int32_t laps, GameSceneManager::LapCallback* onLap,
                             System::Object* lapArgument, float delay, float duration, float from, float to)
{
    float fill = from;
    int32_t lapsLeft = laps < 0 ? 0 : laps;
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // The whole way in bar lengths: from 0.5 with 2 laps to 0.25 is 0.25 + 2 - 0.5 = 1.75, covered
    // evenly over the duration.
    const float distance = to + static_cast<float>(lapsLeft) - from;
    for (;;)
    {
        if (duration > 0.0f)
            fill += distance / duration * VexraEngine::Time::get_deltaTime();
        else
            fill = to + static_cast<float>(lapsLeft);
        // A long frame can finish several laps, so this loops. Each lap takes 1 off the fill and
        // reports the laps still left: with 2 laps, onLap gets 1 and then 0. With no duration and
        // a target of 0.25, the fill goes 2.25, 1.25, 0.25 in one pass.
        while (lapsLeft > 0 && fill >= 1.0f)
        {
            fill -= 1.0f;
            --lapsLeft;
            if (onLap != nullptr)
                onLap->Invoke(lapArgument, lapsLeft);
        }
        // The target counts only after the last lap. The bar is set to it exactly, dropping any
        // overshoot.
        if (lapsLeft == 0 && fill >= to)
        {
            cv::Ref<NGUI::UIProgressBar>(bar)->set_value(to);
            co_return;
        }
        cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
        co_yield nullptr;
    }
}
}  // namespace

PlayRoutine* GameSceneManager::FillGaugeRoutine(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                                System::Object* lapArgument, float delay, float duration, float from,
                                                float to)
{
    return PlayRoutine::Make(FillGaugeSteps(bar, laps, onLap, lapArgument, delay, duration, from, to));
}

VexraEngine::Coroutine* GameSceneManager::StartBarFill(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                                       System::Object* lapArgument, float delay, float duration,
                                                       float from, float to)
{
    return StartCoroutine(FillGaugeRoutine(bar, laps, onLap, lapArgument, delay, duration, from, to));
}

// Scale and delay have no effect. The target is activated before its particle system is looked up
// and played.
void GameSceneManager::PlayLevelUpEffect(VexraEngine::GameObject* target, float scale, float delay)
{
    (void)scale;
    (void)delay;
    if (cv::Ref<VexraEngine::GameObject>(target).IsNull())
        return;
    target->SetActive(true);
    if (auto* particles = target->get_transform()->GetComponentInChildren<VexraEngine::ParticleSystem>())
        particles->Play();
}
}  // namespace Game
