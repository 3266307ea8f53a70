// The scene manager's gauge fill, gauge laps and level-up effect (GameSceneManager.h).
#include <cmath>
#include <cstdint>

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Kits/Corvic/Convert.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
cv::Coroutine FillGaugeSteps(NGUI::UIProgressBar* bar, int32_t laps, GameSceneManager::LapCallback* onLap,
                             System::Object* lapArgument, float delay, float duration, float startFill, float endFill)
{
    float fill = startFill;
    // A negative lap count runs as no laps.
    int32_t lapsLeft = laps < 0 ? 0 : laps;
    // A null bar raises here, as the first use of it.
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
    const float speed = (endFill + static_cast<float>(lapsLeft) - fill) / duration;
    // The bar already shows startFill during this wait, and the delay comes on top of duration.
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    if (duration <= 0.0f)
    {
        // No time to spread the run over: every lap is called back and the bar ends at once.
        while (lapsLeft > 0)
        {
            // Counted down before the call, so the callback gets the laps still to come: with 2
            // laps it receives 1, then 0.
            --lapsLeft;
            if (onLap != nullptr)
                onLap->Invoke(lapArgument, lapsLeft);
        }
        cv::Ref<NGUI::UIProgressBar>(bar)->set_value(endFill);
        co_return;
    }
    // A start at or past the goal, such as 0.8 to 0.3 with no laps, skips the loop and the bar
    // jumps to endFill.
    while (fill < endFill + static_cast<float>(lapsLeft))
    {
        fill += speed * VexraEngine::Time::get_deltaTime();
        // At most one wrap a frame, and only while a lap is left: the last pass ends at endFill.
        if (fill > 1.0f && lapsLeft > 0)
        {
            fill -= 1.0f;
            --lapsLeft;
            if (onLap != nullptr)
                onLap->Invoke(lapArgument, lapsLeft);
        }
        cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
        co_yield nullptr;
    }
    // The last step can pass the goal by part of a frame's movement; this puts the bar exactly on
    // it.
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(endFill);
}

// Here speed is in fill per second, not derived from a duration: at 0.5 a full lap takes about two
// seconds. It must be above 0 for a pass to reach its end.
cv::Coroutine GaugeLapsSteps(NGUI::UIProgressBar* bar, int32_t laps, NGUI::UILabel* lapLabel, float delay,
                             float speed, float finalFill)
{
    float fill = 0.0f;
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    cv::Ref<NGUI::UILabel>(lapLabel)->set_text(CV_LIT(FlowNames::kGaugeLapsInitialText));
    // Runs laps + 1 passes, the last one only up to finalFill. With 2 laps and 0.3 the bar fills
    // to 1, 1 and 0.3, and the label reads 0, 1 and 2 as each pass ends. A negative count skips
    // the loop, leaving the initial text.
    for (int32_t lapIndex = 0; lapIndex <= laps; ++lapIndex)
    {
        fill = 0.0f;
        const float segmentEnd = lapIndex == laps ? finalFill : 1.0f;
        while (fill < segmentEnd)
        {
            fill += speed * VexraEngine::Time::get_deltaTime();
            cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
            co_yield nullptr;
        }
        cv::Ref<NGUI::UILabel>(lapLabel)->set_text(cv::DecimalText(lapIndex));
        // The label pulses once a lap: its legacy animation played again from the start.
        if (auto* pulse = lapLabel->GetComponent<VexraEngine::Animation>(); pulse != nullptr && !pulse->CvEqualsNull())
        {
            pulse->Stop();
            pulse->PlayDefaultAnimation(0);
        }
    }
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(finalFill);
}
}  // namespace

// Only builds the routine; nothing moves until it is started, as FillGauge does.
PlayRoutine* GameSceneManager::FillGaugeRoutine(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                                System::Object* lapArgument, float delay, float duration,
                                                float startFill, float endFill)
{
    return PlayRoutine::Make(FillGaugeSteps(bar, laps, onLap, lapArgument, delay, duration, startFill, endFill));
}

VexraEngine::Coroutine* GameSceneManager::FillGauge(NGUI::UIProgressBar* bar, int32_t laps, LapCallback* onLap,
                                                    System::Object* lapArgument, float delay, float duration,
                                                    float startFill, float endFill)
{
    return StartCoroutine(FillGaugeRoutine(bar, laps, onLap, lapArgument, delay, duration, startFill, endFill));
}

PlayRoutine* GameSceneManager::GaugeLapsRoutine(NGUI::UIProgressBar* bar, int32_t laps, NGUI::UILabel* lapLabel,
                                                float delay, float speed, float finalFill)
{
    return PlayRoutine::Make(GaugeLapsSteps(bar, laps, lapLabel, delay, speed, finalFill));
}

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
