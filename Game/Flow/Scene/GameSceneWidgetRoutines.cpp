// The scene manager's widget visibility and fade routines: the timed shows and hides of game
// objects, the alpha tween and the panel pop, the next-frame calls; the popup openings and panel
// fades are in GameSceneEffects.cpp.
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Scene/KitAlpha.h"

#include "Kits/Corvic/Corlib.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIRect.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace KitAlpha
{
// Plays timed visibility, scale and alpha changes on game objects as coroutines. The unnamed
// namespace holds the steps of an effect, a ...Routine method wraps them in a PlayRoutine, and a
// starter such as PopPanel passes that to StartCoroutine on the manager. Alpha goes through
// KitAlpha, which picks the panel's or the rect's accessor from the object's runtime type. The
// effects share no state and do not look for one another, so of two running on one object the
// later write in a frame wins.
float Get(VexraEngine::Component* target)
{
    if (cv::Ref<VexraEngine::Component>(target).IsNull())
        cv::ThrowNullReference();
    // In NGUI a panel is itself a UIRect, so the more specific type is asked first.
    if (auto* panel = cv::As<NGUI::UIPanel>(target))
        return panel->get_alpha();
    if (auto* rect = cv::As<NGUI::UIRect>(target))
        return rect->get_alpha();
    cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                               "Specified cast is not valid: the object has no kit alpha."));
}

void Set(VexraEngine::Component* target, float alpha)
{
    if (cv::Ref<VexraEngine::Component>(target).IsNull())
        cv::ThrowNullReference();
    if (auto* panel = cv::As<NGUI::UIPanel>(target))
        return panel->set_alpha(alpha);
    if (auto* rect = cv::As<NGUI::UIRect>(target))
        return rect->set_alpha(alpha);
    cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                               "Specified cast is not valid: the object has no kit alpha."));
}
}  // namespace KitAlpha

namespace
{
cv::Coroutine ShowTemporarilySteps(VexraEngine::GameObject* target, float showSeconds, float delay)
{
    // With a delay of 0 the object is neither hidden first nor waited for. With delay 1 and
    // showSeconds 3 it is off for the first second, on until second 4, then off.
    if (delay > 0.0f)
    {
        cv::Ref<VexraEngine::GameObject>(target)->SetActive(false);
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    }
    cv::Ref<VexraEngine::GameObject>(target)->SetActive(true);
    co_yield cv::New<VexraEngine::WaitForSeconds>(showSeconds);
    cv::Ref<VexraEngine::GameObject>(target)->SetActive(false);
}

cv::Coroutine ReactivateSteps(VexraEngine::GameObject* target)
{
    cv::Ref<VexraEngine::GameObject>(target)->SetActive(false);
    // Keeps the object inactive until the next frame. The wait runs on the manager that started
    // the coroutine, not on the target being switched off.
    co_yield nullptr;
    cv::Ref<VexraEngine::GameObject>(target)->SetActive(true);
}

cv::Coroutine ResetScaleSteps(VexraEngine::GameObject* target)
{
    co_yield nullptr;
    cv::Ref<VexraEngine::GameObject>(target)->get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
}

cv::Coroutine InvokeAfterDelaySteps(cv::Delegate<void()>* callback)
{
    co_yield cv::New<VexraEngine::WaitForSeconds>(2.0f);
    // Tested after the wait, so a null callback raises inside the coroutine two seconds later and
    // not at the call that started it.
    if (callback == nullptr)
        cv::ThrowNullReference();
    callback->Invoke();
}

cv::Coroutine ActivatePopupSteps(int32_t popupId)
{
    co_yield nullptr;
    // Looked up after the yield, so a function linked during the waiting frame is still found;
    // with none linked the popup id is dropped.
    if (FlowScreenLink::Get().activatePopup != nullptr)
        FlowScreenLink::Get().activatePopup(popupId);
}

cv::Coroutine AlphaTweenSteps(VexraEngine::Component* widget, float from, float to)
{
    // The tween counts from its own copy and does not read the widget, so from == to ends at once
    // without writing the alpha.
    float alphaNow = from;
    // The exact float comparison can end the loop because MoveTowards returns the target itself
    // once it is within one step.
    while (alphaNow != to)
    {
        // Two units of alpha a second: 0 to 1 takes half a second, in steps of 0.04 at 0.02 s a
        // frame.
        alphaNow = VexraEngine::Mathf::MoveTowards(alphaNow, to, VexraEngine::Time::get_deltaTime() * 2.0f);
        KitAlpha::Set(widget, alphaNow);
        co_yield nullptr;
    }
}

cv::Coroutine PopPanelSteps(VexraEngine::Component* panel, int32_t speed, float hold, float delay)
{
    cv::Ref<VexraEngine::Component> shown(panel);
    // Activated and made transparent without a yield between, so the panel does not show at its
    // old alpha, even during the delay.
    shown->get_gameObject()->SetActive(true);
    KitAlpha::Set(panel, 0.0f);
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // The panel's alpha is read once a frame; a panel destroyed meanwhile ends the pop quietly.
    const float perSecond = static_cast<float>(speed);
    for (;;)
    {
        // Must come before KitAlpha::Get, which raises on a destroyed panel.
        if (shown.IsNull())
            co_return;
        const float alpha = KitAlpha::Get(panel);
        if (!(alpha < 1.0f))
            break;
        // Steps from the alpha just read, so a change made elsewhere shifts the fade. A speed of 4
        // fades in over about a quarter of a second.
        KitAlpha::Set(panel, alpha + VexraEngine::Time::get_deltaTime() * perSecond);
        co_yield nullptr;
    }
    // A panel destroyed during the hold is noticed by the first test of the fade-out loop.
    co_yield cv::New<VexraEngine::WaitForSeconds>(hold);
    for (;;)
    {
        if (shown.IsNull())
            co_return;
        const float alpha = KitAlpha::Get(panel);
        if (!(alpha > 0.0f))
            break;
        KitAlpha::Set(panel, alpha - VexraEngine::Time::get_deltaTime() * perSecond);
        co_yield nullptr;
    }
    // The last step may pass below 0, for example 0.05 - 0.08, so the end value is written
    // exactly. No yield lies between the loop's null test and here, so the panel still exists.
    KitAlpha::Set(panel, 0.0f);
    shown->get_gameObject()->SetActive(false);
}
}  // namespace

PlayRoutine* GameSceneManager::ShowTemporarilyRoutine(VexraEngine::GameObject* target, float showSeconds, float delay)
{
    return PlayRoutine::Make(ShowTemporarilySteps(target, showSeconds, delay));
}

PlayRoutine* GameSceneManager::ReactivateRoutine(VexraEngine::GameObject* target)
{
    return PlayRoutine::Make(ReactivateSteps(target));
}

PlayRoutine* GameSceneManager::ResetScaleRoutine(VexraEngine::GameObject* target)
{
    return PlayRoutine::Make(ResetScaleSteps(target));
}

PlayRoutine* GameSceneManager::InvokeAfterDelayRoutine(cv::Delegate<void()>* callback)
{
    return PlayRoutine::Make(InvokeAfterDelaySteps(callback));
}

PlayRoutine* GameSceneManager::ActivatePopupRoutine(int32_t popupId)
{
    return PlayRoutine::Make(ActivatePopupSteps(popupId));
}

PlayRoutine* GameSceneManager::AlphaTweenRoutine(VexraEngine::Component* widget, float from, float to)
{
    return PlayRoutine::Make(AlphaTweenSteps(widget, from, to));
}

PlayRoutine* GameSceneManager::PopPanelRoutine(VexraEngine::Component* panel, int32_t speed, float hold, float delay)
{
    return PlayRoutine::Make(PopPanelSteps(panel, speed, hold, delay));
}

VexraEngine::Coroutine* GameSceneManager::ShowTemporarily(VexraEngine::GameObject* target, float showSeconds,
                                                          float delay)
{
    return StartCoroutine(ShowTemporarilyRoutine(target, showSeconds, delay));
}

VexraEngine::Coroutine* GameSceneManager::ReactivateNextFrame(VexraEngine::GameObject* target)
{
    return StartCoroutine(ReactivateRoutine(target));
}

VexraEngine::Coroutine* GameSceneManager::InvokeAfterDelay(cv::Delegate<void()>* callback)
{
    return StartCoroutine(InvokeAfterDelayRoutine(callback));
}

VexraEngine::Coroutine* GameSceneManager::ActivatePopupNextFrame(int32_t popupId)
{
    return StartCoroutine(ActivatePopupRoutine(popupId));
}

// Starts the alpha tween, so the values played from and to are alphas of the widget.
VexraEngine::Coroutine* GameSceneManager::PlayValueRoutine(VexraEngine::Component* widget, float from, float to)
{
    return StartCoroutine(AlphaTweenRoutine(widget, from, to));
}

VexraEngine::Coroutine* GameSceneManager::PopPanel(VexraEngine::Component* panel, int32_t speed, float hold, float delay)
{
    return StartCoroutine(PopPanelRoutine(panel, speed, hold, delay));
}
}  // namespace Game
