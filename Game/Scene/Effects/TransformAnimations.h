#pragma once
// Small behaviours that animate their own transform or set up their material, configured by their
// fields in prefabs and scenes and run by the engine's messages only. Awake caches the transform;
// OnEnable starts (and restarts) the routines, so an effect replays on each activation; starting a
// routine stops the one it replaces, and deactivating the object stops it. Scaled frame time unless
// a field says otherwise; vectors compare by the engine's approximate equality. Main thread only.
//
// - `RepeatingEulerRotator`: every 0.0167 s (a repeating call of `kStepMethod`) adds `eulerStep` to
//   the local Euler angles; enabled or started it begins, disabled or destroyed it stops.
// - `SceneRandomBehaviour01`: spins about one axis (right, up, forward or (1, 1, 1) by the first
//   flag set; with none the serialized axis stays, zero by default) at `speed` degrees a second,
//   from a random whole-degree start with `randomStart`.
// - `SceneTimedBehaviour01`: turns 45 degrees about its forward axis every 0.1 s (the first turn on
//   the second frame).
// - `SceneRoutineBehaviour01`: from `startEuler`, turns toward `targetEuler` by a factor of frame
//   time x `speed` a frame for one second after `delay`; a low speed stops short.
// - `SceneRoutineBehaviour02` / `03`: from the scale it had at Awake, eases (02, for two seconds) or
//   moves linearly (03, until there) its local scale toward `targetScale` after `delay` (read once,
//   at Awake).
// - `SceneRoutineBehaviour04`: pops its local scale from `startScale` to exactly (1, 1, 1) at
//   `speed` units a second (unscaled with `useUnscaledTime`), after `delay` and a frame.
// - `SceneMaterialBehaviour01`: at Awake sets its renderer's material's render queue (the shared
//   material with `useSharedMaterial`); without a renderer it logs one line.
// - `ForwardMover`: moves along its forward axis at 1000 units a second.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class RepeatingEulerRotator final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char kStepMethod[] = "StepRotation";
    static constexpr float kRepeatSeconds = 0.0167f;

    Vector3f eulerStep = Vector3f(0.0f, 0.0f, 0.0f);

    void Start() { Begin(); }
    void OnEnable() { Begin(); }
    void OnDisable() { CancelInvoke(); }
    void OnDestroy() { CancelInvoke(); }
    // Starts the repeating step, replacing a running one (so Start after OnEnable keeps one).
    void Begin();
    void StepRotation();

    CV_CLASS(RepeatingEulerRotator, VexraEngine::MonoBehaviour, CV_SERIALIZED(eulerStep),
             CV_METHODS(Start, OnEnable, OnDisable, OnDestroy, Begin, StepRotation));
};

class SceneRandomBehaviour01 final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    int32_t speed = 500;
    bool useRight = false;
    bool useUp = false;
    bool useForward = false;
    bool useOne = false;
    bool randomStart = false;
    Vector3f axis = Vector3f(0.0f, 0.0f, 0.0f);

    void Awake();
    void OnEnable();
    void Update();

    CV_CLASS(SceneRandomBehaviour01, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cachedTransform, speed, useRight, useUp, useForward, useOne, randomStart, axis),
             CV_METHODS(Awake, OnEnable, Update));
};

class SceneTimedBehaviour01 final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    float timer = 0.0f;

    void Awake() { cachedTransform = get_transform(); }
    void Update();

    CV_CLASS(SceneTimedBehaviour01, VexraEngine::MonoBehaviour, CV_SERIALIZED(cachedTransform, timer),
             CV_METHODS(Awake, Update));
};

class SceneRoutineBehaviour01 final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    Vector3f targetEuler = Vector3f(0.0f, 90.0f, 0.0f);
    Vector3f startEuler = Vector3f(0.0f, 0.0f, 0.0f);
    float speed = 3.0f;
    float delay = 0.0f;
    VexraEngine::Coroutine* routine = nullptr;

    void Awake() { cachedTransform = get_transform(); }
    void OnEnable();

    CV_CLASS(SceneRoutineBehaviour01, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cachedTransform, targetEuler, startEuler, speed, delay), CV_NONSERIALIZED(routine),
             CV_METHODS(Awake, OnEnable));
};

// The two scale easers' fields: 02 eases for two seconds, 03 moves linearly until it arrives.
class SceneScaleEaser : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    Vector3f savedScale = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f targetScale = Vector3f(1.0f, 1.0f, 1.0f);
    float speed = 3.0f;
    float delay = 0.0f;
    VexraEngine::WaitForSeconds* delayWait = nullptr;
    VexraEngine::Coroutine* routine = nullptr;

    // Caches the transform and the scale to replay from, and makes the delay's wait once.
    void SetUp();
    // Stands the scale at `savedScale` and starts `easing` in place of the running routine.
    void Replay(cv::Coroutine easing);

    CV_CLASS(SceneScaleEaser, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cachedTransform, savedScale, targetScale, speed, delay),
             CV_NONSERIALIZED(delayWait, routine));
};

class SceneRoutineBehaviour02 final : public SceneScaleEaser
{
public:
    void Awake() { SetUp(); }
    void OnEnable();

    CV_CLASS(SceneRoutineBehaviour02, SceneScaleEaser, CV_METHODS(Awake, OnEnable));
};

class SceneRoutineBehaviour03 final : public SceneScaleEaser
{
public:
    SceneRoutineBehaviour03() { speed = 20.0f; }
    void Awake() { SetUp(); }
    void OnEnable();

    CV_CLASS(SceneRoutineBehaviour03, SceneScaleEaser, CV_METHODS(Awake, OnEnable));
};

class SceneRoutineBehaviour04 final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    float speed = 20.0f;
    Vector3f startScale = Vector3f(0.0f, 0.0f, 0.0f);
    bool useUnscaledTime = false;
    float delay = 0.0f;
    VexraEngine::Coroutine* routine = nullptr;

    void Awake() { cachedTransform = get_transform(); }
    void Start() { Replay(); }
    void OnEnable() { Replay(); }
    // Stands the scale at `startScale` and pops it again.
    void Replay();

    CV_CLASS(SceneRoutineBehaviour04, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(cachedTransform, speed, startScale, useUnscaledTime, delay), CV_NONSERIALIZED(routine),
             CV_METHODS(Awake, Start, OnEnable, Replay));
};

class SceneMaterialBehaviour01 final : public VexraEngine::MonoBehaviour
{
public:
    int32_t renderQueue = 4000;
    bool useSharedMaterial = false;

    void Awake();

    CV_CLASS(SceneMaterialBehaviour01, VexraEngine::MonoBehaviour, CV_SERIALIZED(renderQueue, useSharedMaterial),
             CV_METHODS(Awake));
};

class ForwardMover final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kSpeed = 1000.0f;

    void Awake() {}
    void Update();

    CV_CLASS(ForwardMover, VexraEngine::MonoBehaviour, CV_METHODS(Awake, Update));
};
}  // namespace Game
