/*
 * Moves a light above its target and drives its intensity and colour. Start stores the transform
 * that Update needs and takes the light's own colour as the base. The target intensity is kept in
 * a field that the highlight and point-mode calls recompute and that the fades read. Fades and
 * blends are coroutines sharing one slot.
 */
#include "Game/Scene/Effects/FollowSpotlight.h"

#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
constexpr ColorRGBAf kSpotlightCyan(0.0f, 1.0f, 1.0f, 1.0f);
}  // namespace

VexraEngine::Light* LightFlicker::GetLight()
{
    if (!VexraEngine::Object::op_Implicit(light))
        light = GetComponent<VexraEngine::Light>();
    return light;
}

void LightFlicker::Start()
{
    ownTransform = get_transform();
    if (VexraEngine::Light* own = GetLight())
        baseColor = own->get_color();
}

void LightFlicker::Update()
{
    // Does nothing until Start has stored the transform, or while there is no live target.
    if (VexraEngine::Object::op_Implicit(target) && VexraEngine::Object::op_Implicit(ownTransform))
        ownTransform->set_position(target->get_position() + offset);
}

void LightFlicker::SetBaseColor(ColorRGBAf color)
{
    baseColor = color;
    if (VexraEngine::Light* own = GetLight())
        own->set_color(color);
}

void LightFlicker::UpdateIntensity()
{
    VexraEngine::Light* own = GetLight();
    // A missing light counts as not being a spot, so the field becomes 1 or 5.
    const bool spot = own != nullptr && own->get_type() == kSpotType;
    intensity = spot ? (highlighted ? 16.0f : 8.0f) : (highlighted ? 5.0f : 1.0f);
}

void LightFlicker::HighlightOn()
{
    highlighted = true;
    UpdateIntensity();
    if (VexraEngine::Light* own = GetLight())
    {
        own->set_intensity(intensity);
        own->set_color(baseColor);
    }
}

void LightFlicker::HighlightOff()
{
    highlighted = false;
    UpdateIntensity();
    if (VexraEngine::Light* own = GetLight())
    {
        own->set_intensity(intensity);
        own->set_color(kSpotlightCyan);
    }
}

void LightFlicker::SetPointMode(bool point)
{
    if (VexraEngine::Light* own = GetLight())
    {
        own->set_type(point ? kPointType : kSpotType);
        own->set_range(point ? 10.0f : 18.0f);
    }
    offset = point ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(0.0f, 13.0f, 0.0f);
    // Must follow set_type, since the level depends on the type: a highlighted spot at 16 drops to
    // 5 as a point light.
    UpdateIntensity();
    if (VexraEngine::Light* own = GetLight())
        own->set_intensity(intensity);
}

void LightFlicker::SetLit(bool on)
{
    lit = on;
    if (VexraEngine::Light* own = GetLight())
        own->set_enabled(on);
}

void LightFlicker::Replace(cv::Coroutine next)
{
    if (routine != nullptr)
        StopCoroutine(routine);
    routine = StartCoroutine(std::move(next));
}

// The goal of a blend is fixed when it starts; a later highlight change does not redirect it.
void LightFlicker::FadeIn() { Replace(FadeInRoutine()); }
void LightFlicker::FadeOut() { Replace(FadeOutRoutine()); }
void LightFlicker::BlendToColor(ColorRGBAf goal) { Replace(BlendRoutine(goal)); }
void LightFlicker::BlendToBase() { Replace(BlendRoutine(highlighted ? baseColor : kSpotlightCyan)); }

cv::Coroutine LightFlicker::FadeInRoutine()
{
    float level = 0.0f;
    // The field is read again each frame, so a changed target takes effect during the fade. Rising
    // to 16 takes about 0.53 seconds.
    while (level < intensity)
    {
        level += VexraEngine::Time::get_deltaTime() * kFadeRate;
        if (VexraEngine::Light* own = GetLight())
            own->set_intensity(level);
        co_yield nullptr;
    }
    // Removes the overshoot of the last step.
    if (VexraEngine::Light* own = GetLight())
        own->set_intensity(intensity);
}

cv::Coroutine LightFlicker::FadeOutRoutine()
{
    float level = intensity;
    while (level > 0.0f)
    {
        level -= VexraEngine::Time::get_deltaTime() * kFadeRate;
        if (VexraEngine::Light* own = GetLight())
            own->set_intensity(level);
        co_yield nullptr;
    }
    if (VexraEngine::Light* own = GetLight())
        own->set_intensity(0.0f);
}

cv::Coroutine LightFlicker::BlendRoutine(ColorRGBAf goal)
{
    float elapsed = 0.0f;
    while (elapsed < kBlendSeconds)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        elapsed += dt;
        // Each frame covers a share of the remaining distance, about a twelfth at 60 frames a
        // second, so the goal is approached but not reached.
        if (VexraEngine::Light* own = GetLight())
            own->set_color(VexraEngine::Color::Lerp(own->get_color(), goal, dt * kBlendRate));
        co_yield nullptr;
    }
    // Closes the gap left by the partial steps.
    if (VexraEngine::Light* own = GetLight())
        own->set_color(goal);
}
}  // namespace Game
