#pragma once
// The effect components effect prefabs and the showcase scene carry, run by the engine's messages
// on the scaled frame time. Main thread only.
//
// - `ScriptLightFlicker`: a light's intensity after a start blink (light off for `blinkTime`), a
//   steady fade at `fadeSpeed` a second (paused while `holding`), or a pulse between `pulseMin`
//   and `pulseMax`; four routines started at Start change it once each after their delays
//   (reverse the fade, begin holding, end the pulse). Nothing bounds a reversed fade.
// - `ParticleUvScroller`: its renderer's main texture scrolled up (`scrollMode`, wrapped to 0
//   past 1) or played as a `columns` x `rows` sheet while its particle system plays (rows from
//   the top; `holdLastFrame` keeps the last cell), re-armed whenever the system stops.
// - `RandomMover`: spins about its own axes (rates optionally drawn in [-r, r] at Start) and
//   moves by its velocity or forward.
//
// Content without what a component drives (no light, renderer or particle system) logs one line
// per component and the rest goes on.
#include <cstdint>

#include "Game/Showcase/ShowcaseNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/ParticleSystemClasses.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Showcase
{
class ScriptLightFlicker final : public VexraEngine::MonoBehaviour
{
public:
    float fadeSpeed = 1.0f;
    VexraEngine::Light* light = nullptr;
    bool blinkAtStart = false;
    float blinkTime = 0.3f;
    bool holding = false;
    float reverseDelay = 0.0f;
    float holdDelay = 0.0f;
    float holdTime = 0.0f;
    bool pulse = false;
    float pulseMin = 0.0f;
    float pulseMax = 1.0f;
    bool pulseDown = false;
    float pulseStopDelay = 0.0f;
    float afterPulseSpeed = 0.0f;
    float afterPulseIntensity = 1.0f;
    bool reported = false;

    void Start();
    void Update();
    cv::Coroutine BlinkRoutine();
    cv::Coroutine ReverseRoutine();
    cv::Coroutine HoldRoutine();
    cv::Coroutine PulseStopRoutine();

    CV_CLASS(ScriptLightFlicker, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(fadeSpeed, light, blinkAtStart, blinkTime, holding, reverseDelay, holdDelay, holdTime, pulse,
                           pulseMin, pulseMax, pulseDown, pulseStopDelay, afterPulseSpeed, afterPulseIntensity),
             CV_NONSERIALIZED(reported), CV_METHODS(Start, Update));

private:
    // The light, or null with one log line.
    VexraEngine::Light* Driven();
};

class ParticleUvScroller final : public VexraEngine::MonoBehaviour
{
public:
    bool holdLastFrame = false;
    bool scrollMode = false;
    VexraEngine::Material* material = nullptr;
    float scrollSpeed = 1.0f;
    float framesPerSecond = 30.0f;
    int32_t columns = 1;
    int32_t rows = 1;
    Vector2f heldOffset = Vector2f(0.0f, 0.0f);
    float startDelay = 0.0f;
    float initialDelay = 0.0f;
    float clock = 0.0f;
    VexraEngine::ParticleSystem* particles = nullptr;
    bool reported = false;

    void Start();
    void Update();
    // The sheet's cell shown at `seconds` of playback and its offset (row 0 at the top); a count
    // below 1 counts as 1.
    static int32_t CellAt(float seconds, float framesPerSecond, int32_t columns, int32_t rows);
    static Vector2f CellOffset(int32_t cell, int32_t columns, int32_t rows);

    CV_CLASS(ParticleUvScroller, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(holdLastFrame, scrollMode, material, scrollSpeed, framesPerSecond, columns, rows, heldOffset,
                           startDelay, initialDelay, clock, particles),
             CV_NONSERIALIZED(reported), CV_METHODS(Start, Update));
};

class RandomMover final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* ownTransform = nullptr;
    Vector3f spinRates = Vector3f(0.0f, 0.0f, 0.0f);
    bool randomiseSpin = false;
    bool spinOff = false;
    bool moveForward = false;
    bool moveByVelocity = false;
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    float forwardSpeed = 5.0f;

    void Start();
    void Update();

    CV_CLASS(RandomMover, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(ownTransform, spinRates, randomiseSpin, spinOff, moveForward, moveByVelocity, velocity,
                           forwardSpeed),
             CV_METHODS(Start, Update));
};
}  // namespace Showcase
