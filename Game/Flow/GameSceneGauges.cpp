// The scene manager's gauge fill, count-up and level-up effect (GameSceneManager.h).
#include <cmath>
#include <cstdint>

#include "Game/Flow/GameSceneManager.h"
#include "Kits/Corvic/Convert.h"

namespace Game
{
namespace
{
cv::Coroutine FillGaugeSteps(NGUI::UIProgressBar* bar, int32_t laps, GameSceneManager::LapCallback* onLap,
                             System::Object* lapArgument, float delay, float duration, float from, float to)
{
    float fill = from;
    int32_t lapsLeft = laps < 0 ? 0 : laps;
    cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    const float distance = to + static_cast<float>(lapsLeft) - from;
    for (;;)
    {
        if (duration > 0.0f)
            fill += distance / duration * VexraEngine::Time::get_deltaTime();
        else
            fill = to + static_cast<float>(lapsLeft);
        while (lapsLeft > 0 && fill >= 1.0f)
        {
            fill -= 1.0f;
            --lapsLeft;
            if (onLap != nullptr)
                onLap->Invoke(lapArgument, lapsLeft);
        }
        if (lapsLeft == 0 && fill >= to)
        {
            cv::Ref<NGUI::UIProgressBar>(bar)->set_value(to);
            co_return;
        }
        cv::Ref<NGUI::UIProgressBar>(bar)->set_value(fill);
        co_yield nullptr;
    }
}

cv::Str CountUpText(cv::Str prefix, float number, cv::Str suffix)
{
    return cv::Concat({prefix, cv::DecimalText(static_cast<int32_t>(number)), suffix});
}

cv::Coroutine CountUpSteps(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone, cv::Str prefix,
                           cv::Delegate<void()>* onStep, float delay, float duration, float from, float to)
{
    cv::Ref<NGUI::UILabel> shown(label);
    if (shown.IsNull())
        co_return;
    float number = from;
    label->set_text(CountUpText(prefix, number, suffix));
    label->get_transform()->set_localScale(Vector3f(1.2f, 1.2f, 1.2f));
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    const float distance = std::fabs(to - from);
    const float speed = distance < 1.0f || !(duration > 0.0f) ? 1.0f : distance / duration;
    int32_t lastWhole = static_cast<int32_t>(number);
    while (number != to)
    {
        if (shown.IsNull())
            co_return;
        const float step = speed * VexraEngine::Time::get_deltaTime();
        number = to > number ? std::fmin(to, number + step) : std::fmax(to, number - step);
        label->set_text(CountUpText(prefix, number, suffix));
        if (static_cast<int32_t>(number) != lastWhole)
        {
            lastWhole = static_cast<int32_t>(number);
            if (onStep != nullptr)
                onStep->Invoke();
        }
        if (number != to)
            co_yield nullptr;
    }
    if (shown.IsNull())
        co_return;
    label->get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    label->set_text(CountUpText(prefix, to, suffix));
    if (onDone != nullptr)
        onDone->Invoke();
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

PlayRoutine* GameSceneManager::CountUpRoutine(NGUI::UILabel* label, cv::Str suffix, cv::Delegate<void()>* onDone,
                                              cv::Str numberFormat, cv::Str prefix, cv::Delegate<void()>* onStep,
                                              float delay, float duration, float from, float to)
{
    (void)numberFormat;
    return PlayRoutine::Make(CountUpSteps(label, suffix, onDone, prefix, onStep, delay, duration, from, to));
}

VexraEngine::Coroutine* GameSceneManager::StartSequenceCoroutine(NGUI::UILabel* label, cv::Str suffix,
                                                                 cv::Delegate<void()>* onDone, cv::Str numberFormat,
                                                                 cv::Str prefix, cv::Delegate<void()>* onStep,
                                                                 float delay, float duration, float from, float to)
{
    return StartCoroutine(CountUpRoutine(label, suffix, onDone, numberFormat, prefix, onStep, delay, duration, from, to));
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
