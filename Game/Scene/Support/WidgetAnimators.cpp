/*
 * Copies animated numbers onto a widget, and plays a shrinking and blinking entrance on one. The
 * three Animated behaviours share one pattern: OnEnable looks the targets up and applies once,
 * then each LateUpdate applies again. WidgetPopIn takes its widget and natural size in Start, so
 * Start must come before Play; the routine then runs across frames on the behaviour's own fields.
 */
#include "Game/Scene/Support/WidgetAnimators.h"

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
namespace
{
// A reference the engine may have destroyed since it was taken.
bool WidgetPartLive(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }
}  // namespace

void AnimatedAlpha::OnEnable()
{
    TargetWidget = GetComponent<NGUI::UIWidget>();
    TargetPanel = GetComponent<NGUI::UIPanel>();
    Apply();
}

void AnimatedAlpha::Apply()
{
    if (WidgetPartLive(TargetWidget))
        TargetWidget->set_alpha(Alpha);
    if (WidgetPartLive(TargetPanel))
        TargetPanel->set_alpha(Alpha);
}

void AnimatedColor::OnEnable()
{
    TargetWidget = GetComponent<NGUI::UIWidget>();
    Apply();
}

void AnimatedColor::Apply()
{
    // Null means that OnEnable found no widget or has not run yet; this behaviour raises then,
    // where the other two skip.
    if (TargetWidget == nullptr)
        cv::ThrowNullReference();
    TargetWidget->set_color(Tint);
}

void AnimatedWidth::OnEnable()
{
    TargetWidget = GetComponent<NGUI::UIWidget>();
    Apply();
}

void AnimatedWidth::Apply()
{
    if (!WidgetPartLive(TargetWidget))
        return;
    TargetWidget->set_width(VexraEngine::Mathf::RoundToInt(Width));
    TargetWidget->set_height(VexraEngine::Mathf::RoundToInt(Height));
}

void WidgetPopIn::Start()
{
    widget = GetComponent<NGUI::UIWidget>();
    if (WidgetPartLive(widget))
        baseSize = Vector2f(static_cast<float>(widget->get_width()), static_cast<float>(widget->get_height()));
}

void WidgetPopIn::Play() { StartCoroutine(PopInRoutine()); }

cv::Coroutine WidgetPopIn::PopInRoutine()
{
    if (widget == nullptr)
        cv::ThrowNullReference();
    widget->set_alpha(1.0f);
    currentSize = Vector2f(baseSize.x * startScale, baseSize.y * startScale);
    for (;;)
    {
        const float dx = currentSize.x - baseSize.x, dy = currentSize.y - baseSize.y;
        // The squared distance is compared, so the loop ends within about 0.00001 units of the
        // natural size. The negated test also ends it when a size is not a number.
        if (!(dx * dx + dy * dy >= 9.9999994e-11f))
            break;
        // From 500 x 200 to 100 x 40 the distance is about 431 units, so at speed 20 the shrinking
        // takes about 21.5 seconds.
        currentSize = VexraEngine::Vector2::MoveTowards(currentSize, baseSize, VexraEngine::Time::get_deltaTime() * shrinkSpeed);
        widget->SetDimensions(static_cast<int32_t>(currentSize.x), static_cast<int32_t>(currentSize.y));
        co_yield nullptr;
    }
    if (blinkDelay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(blinkDelay);
    // Each blink ends at alpha 1, so the widget is left visible; two blinks take about 1.2
    // seconds.
    for (int32_t i = 0; i < blinkCount; ++i)
    {
        widget->set_alpha(0.0f);
        co_yield cv::New<VexraEngine::WaitForSeconds>(kBlinkOff);
        widget->set_alpha(1.0f);
        co_yield cv::New<VexraEngine::WaitForSeconds>(kBlinkOn);
    }
}
}  // namespace Game
