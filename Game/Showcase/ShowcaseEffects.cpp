/*
 * Drives a light's intensity, a material's texture offset and an object's motion, each from its
 * own component's Update. The light's routines do not animate anything themselves: after their
 * waits they change the speed and flags that Update reads on later frames. The scroller keeps a
 * playback clock and turns it into a sheet cell with CellAt and then into an offset with
 * CellOffset. Each Start fetches the engine objects its Update works on, and a missing one makes
 * Update return early.
 */
#include "Game/Showcase/ShowcaseEffects.h"

#include <cmath>

#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Showcase
{
namespace
{
constexpr const char* kShowcaseMainTexture = "_MainTex";

// Logs `text` for `owner` once (`reported` remembers it).
void ReportShowcaseOnce(VexraEngine::MonoBehaviour* owner, bool& reported, const char* text)
{
    if (reported)
        return;
    reported = true;
    VexraEngine::Debug::LogError(cv::Str(text), owner);
}
}  // namespace

void ScriptLightFlicker::Start()
{
    // Fetched before the routines start, because two of them reach the light through Driven.
    light = GetComponent<VexraEngine::Light>();
    StartCoroutine(BlinkRoutine());
    StartCoroutine(ReverseRoutine());
    StartCoroutine(HoldRoutine());
    StartCoroutine(PulseStopRoutine());
}

// Tests the light anew on each call, so one destroyed during a routine's wait also gives null;
// callers ask again after a wait instead of keeping the pointer.
VexraEngine::Light* ScriptLightFlicker::Driven()
{
    if (VexraEngine::Object::op_Implicit(light))
        return light;
    ReportShowcaseOnce(this, reported, "ScriptLightFlicker: no light on its object");
    return nullptr;
}

cv::Coroutine ScriptLightFlicker::BlinkRoutine()
{
    if (!blinkAtStart)
        co_return;
    if (VexraEngine::Light* driven = Driven())
        driven->set_enabled(false);
    co_yield cv::New<VexraEngine::WaitForSeconds>(blinkTime);
    if (VexraEngine::Light* driven = Driven())
        driven->set_enabled(true);
}

cv::Coroutine ScriptLightFlicker::ReverseRoutine()
{
    if (reverseDelay <= 0.0f)
        co_return;
    co_yield cv::New<VexraEngine::WaitForSeconds>(reverseDelay);
    // Update subtracts `fadeSpeed`, so a negative value makes the plain fade brighten the light: a
    // speed of 1 becomes -1 and adds 1 a second.
    fadeSpeed = -fadeSpeed;
}

cv::Coroutine ScriptLightFlicker::HoldRoutine()
{
    if (holdDelay <= 0.0f)
        co_return;
    co_yield cv::New<VexraEngine::WaitForSeconds>(holdDelay);
    // Update releases the hold once `holdTime` has run down. A `holdTime` of 0 or less is not
    // counted, so the hold then lasts.
    holding = true;
}

cv::Coroutine ScriptLightFlicker::PulseStopRoutine()
{
    if (pulseStopDelay <= 0.0f)
        co_return;
    co_yield cv::New<VexraEngine::WaitForSeconds>(pulseStopDelay);
    pulse = false;
    // Without a positive `afterPulseSpeed` the light fades on from wherever the pulse left it, at
    // the old speed. With one, it first jumps to `afterPulseIntensity`.
    if (afterPulseSpeed > 0.0f)
    {
        if (VexraEngine::Light* driven = Driven())
            driven->set_intensity(afterPulseIntensity);
        fadeSpeed = afterPulseSpeed;
    }
}

void ScriptLightFlicker::Update()
{
    VexraEngine::Light* driven = Driven();
    if (driven == nullptr)
        return;
    const float d = VexraEngine::Time::get_deltaTime();
    if (pulse)
    {
        if (pulseDown)
        {
            driven->set_intensity(driven->get_intensity() - fadeSpeed * d);
            // The turn is tested after the step, so the intensity can pass a bound by one frame's
            // change: at speed 1 and a 0.02 s frame, 0.99 rises to 1.01 before a `pulseMax` of 1
            // turns it.
            if (driven->get_intensity() <= pulseMin)
                pulseDown = false;
        }
        else
        {
            driven->set_intensity(driven->get_intensity() + fadeSpeed * d);
            if (driven->get_intensity() > pulseMax)
                pulseDown = true;
        }
    }
    else if (driven->get_intensity() > 0.0f && driven->get_enabled() && !holding)
    {
        // A light switched off by the start blink does not fade, so it comes back at the intensity
        // it had.
        driven->set_intensity(driven->get_intensity() - fadeSpeed * d);
    }
    if (holding && holdTime > 0.0f)
    {
        holdTime -= d;
        if (holdTime <= 0.0f)
            holding = false;
    }
}

void ParticleUvScroller::Start()
{
    if (auto* renderer = GetComponent<VexraEngine::Renderer>())
        material = renderer->get_material();
    // Update counts `startDelay` down in place, so the full delay is kept here for the next time
    // the system plays.
    initialDelay = startDelay;
    particles = GetComponent<VexraEngine::ParticleSystem>();
}

int32_t ParticleUvScroller::CellAt(float seconds, float rate, int32_t columnCount, int32_t rowCount)
{
    const int32_t cells = (columnCount < 1 ? 1 : columnCount) * (rowCount < 1 ? 1 : rowCount);
    // Whole frames are counted first and then wrapped over the sheet: 1.5 s at 30 a second is
    // frame 45, which on a 4 x 4 sheet is cell 45 % 16 = 13.
    const float frames = std::trunc(seconds * rate);
    // A frame count past the integers' range (an hour-long play at a huge rate) starts over.
    const int64_t frame = std::fabs(frames) < 9.0e18f ? static_cast<int64_t>(frames) : 0;
    return static_cast<int32_t>(frame % cells);
}

Vector2f ParticleUvScroller::CellOffset(int32_t cell, int32_t columnCount, int32_t rowCount)
{
    const int32_t across = columnCount < 1 ? 1 : columnCount;
    const int32_t down = rowCount < 1 ? 1 : rowCount;
    const Vector2f size(1.0f / static_cast<float>(across), 1.0f / static_cast<float>(down));
    const int32_t column = cell % across, row = cell / across;
    // Texture height counts from the bottom, so the row is subtracted from the top: on a 4 x 4
    // sheet cell 0 gives (0, 0.75), and cell 13, column 1 of row 3, gives (0.25, 0).
    return Vector2f(size.x * static_cast<float>(column), 1.0f - size.y - size.y * static_cast<float>(row));
}

void ParticleUvScroller::Update()
{
    if (!VexraEngine::Object::op_Implicit(material))
    {
        ReportShowcaseOnce(this, reported, "ParticleUvScroller: no renderer material on its object");
        return;
    }
    const float d = VexraEngine::Time::get_deltaTime();
    if (startDelay > 0.0f)
        startDelay -= d;
    else
        clock += d;
    const cv::Str mainTexture = cv::Str(kShowcaseMainTexture);
    if (scrollMode)
    {
        const Vector2f offset = material->get_mainTextureOffset();
        material->set_mainTextureOffset(Vector2f(offset.x, offset.y + d * scrollSpeed));
        if (material->get_mainTextureOffset().y > 1.0f)
            material->set_mainTextureOffset(Vector2f(offset.x, 0.0f));
        return;
    }
    if (!VexraEngine::Object::op_Implicit(particles))
    {
        ReportShowcaseOnce(this, reported, "ParticleUvScroller: no particle system on its object");
        return;
    }
    if (!particles->get_isPlaying())
    {
        // A scale of 0 makes the whole surface sample one point, so no cell shows while the system
        // is stopped. Clearing the clock and the held offset lets the next play start from cell 0.
        material->SetTextureOffset(mainTexture, Vector2f(0.0f, 0.0f));
        material->SetTextureScale(mainTexture, Vector2f(0.0f, 0.0f));
        clock = 0.0f;
        heldOffset = Vector2f(0.0f, 0.0f);
        startDelay = initialDelay;
        return;
    }
    const int32_t across = columns < 1 ? 1 : columns, down = rows < 1 ? 1 : rows;
    const int32_t cell = CellAt(clock, framesPerSecond, across, down);
    Vector2f offset = CellOffset(cell, across, down);
    // An offset of (0, 0) stands for nothing held. On a 4 x 4 sheet the last cell, 15, lies at
    // (0.75, 0), so storing it ends the search and later frames reuse it.
    const bool nothingHeld = heldOffset.x == 0.0f && heldOffset.y == 0.0f;
    if (holdLastFrame)
    {
        if (nothingHeld && cell == across * down - 1)
            heldOffset = offset;
        else if (!nothingHeld)
            offset = heldOffset;
    }
    material->SetTextureOffset(mainTexture, offset);
    material->SetTextureScale(mainTexture,
                              Vector2f(1.0f / static_cast<float>(across), 1.0f / static_cast<float>(down)));
}

void RandomMover::Start()
{
    ownTransform = get_transform();
    if (!randomiseSpin)
        return;
    // Each drawn rate replaces its limit, so the spin stays constant afterwards: a limit of 90 may
    // become any rate from -90 to 90.
    spinRates.x = VexraEngine::Random::Range(-spinRates.x, spinRates.x);
    spinRates.y = VexraEngine::Random::Range(-spinRates.y, spinRates.y);
    spinRates.z = VexraEngine::Random::Range(-spinRates.z, spinRates.z);
}

void RandomMover::Update()
{
    if (!VexraEngine::Object::op_Implicit(ownTransform))
        return;
    const float d = VexraEngine::Time::get_deltaTime();
    if (!spinOff)
        ownTransform->Rotate(spinRates * d);
    // Velocity wins when both movement flags are set.
    if (moveByVelocity)
        ownTransform->Translate(velocity * d);
    else if (moveForward)
        ownTransform->Translate(Vector3f(0.0f, 0.0f, d * forwardSpeed));
}
}  // namespace Showcase
