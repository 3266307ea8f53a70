#pragma once
// Six small timed effects effect prefabs carry, run by the engine's messages on the scaled frame
// time. Bad content (no renderer, a material without the property written, a missing child,
// emitter or burst object) logs one line per behaviour and the rest goes on. Main thread only.
//
// - `TimedSelfDestroy`: destroys its object once `Lifetime` seconds have passed (asking again
//   every later frame until it is gone; 0 goes on the first frame).
// - `AnimationTriggeredBurst`: `Restart` hides `BurstRoot`, plays the first clip and queues the
//   second (both at speed 0.4); on the first frame the second clip plays, the burst root stands at
//   `Follow`, shows and plays each child's particle system, once a restart.
// - `RootHeightMaterialParameter`: writes -(root's height) into its renderer's material float.
// - `ColorFadeToTarget`: eases its renderer's shared material colour (every user of it changes)
//   toward `TargetColor` by frame time x 3 a frame.
// - `ChildEmitterBurst`: `Emit` fires the legacy emitters of children 0 and 1.
// - `MaterialValueFade`: `Play` sets the fade float to `StartValue` (fading in from 0 first with
//   `FadeInFirst`, 5 a second), holds `HoldSeconds`, then moves it to `EndValue` at `EndSpeed` a
//   second.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/AnimationClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RendererClasses.h"

namespace Game
{
class TimedSelfDestroy final : public VexraEngine::MonoBehaviour
{
public:
    float elapsed = 0.0f;
    float Lifetime = 10.0f;

    void Start() {}
    void Update();

    CV_CLASS(TimedSelfDestroy, VexraEngine::MonoBehaviour, CV_SERIALIZED(elapsed, Lifetime), CV_METHODS(Start, Update));
};

class AnimationTriggeredBurst final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kClipSpeed = 0.4f;

    VexraEngine::Animation* animation = nullptr;
    bool shown = false;
    VexraEngine::Transform* BurstRoot = nullptr;
    VexraEngine::Transform* Follow = nullptr;
    bool reported = false;

    void Start();
    void Restart();
    void Update();
    void Show();

    CV_CLASS(AnimationTriggeredBurst, VexraEngine::MonoBehaviour, CV_SERIALIZED(animation, shown, BurstRoot, Follow),
             CV_NONSERIALIZED(reported), CV_METHODS(Start, Restart, Update, Show));

private:
    // False (with one log line) while the animation, the burst root or the followed object is missing.
    bool Ready();
};

class RootHeightMaterialParameter final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    int32_t propertyId = 0;
    bool reported = false;

    void Awake();
    void Update();

    CV_CLASS(RootHeightMaterialParameter, VexraEngine::MonoBehaviour, CV_SERIALIZED(cachedTransform, propertyId),
             CV_NONSERIALIZED(reported), CV_METHODS(Awake, Update));
};

class ColorFadeToTarget final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Renderer* targetRenderer = nullptr;
    ColorRGBAf TargetColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    ColorRGBAf currentColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    bool reported = false;

    void Start();
    void Update();

    CV_CLASS(ColorFadeToTarget, VexraEngine::MonoBehaviour, CV_SERIALIZED(targetRenderer, TargetColor, currentColor),
             CV_NONSERIALIZED(reported), CV_METHODS(Start, Update));
};

class ChildEmitterBurst final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;

    void Awake() { cachedTransform = get_transform(); }
    void Emit();

    CV_CLASS(ChildEmitterBurst, VexraEngine::MonoBehaviour, CV_SERIALIZED(cachedTransform), CV_METHODS(Awake, Emit));
};

class MaterialValueFade final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kFadeInSpeed = 5.0f;

    VexraEngine::Material* material = nullptr;
    int32_t StartValue = 3;
    int32_t EndValue = 3;
    int32_t EndSpeed = 2;
    float HoldSeconds = 0.0f;
    bool FadeInFirst = false;

    void Start();
    // Starts the fade (nothing without a material that has the fade property; logged once).
    void Play();

    CV_CLASS(MaterialValueFade, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(material, StartValue, EndValue, EndSpeed, HoldSeconds, FadeInFirst), CV_METHODS(Start, Play));
};
}  // namespace Game
