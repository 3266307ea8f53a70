#pragma once
// Movers of their object's local position.
//
// `LocalMoverA` and `LocalMoverB` move between a home (the local position at set-up) and a target:
// enabled, the object stands at home and, with `autoStart`, moves to the target; `Move` (true: to
// the target, false: home) stops a running movement first and does nothing on an object not
// active in the hierarchy; `Toggle` flips the direction. Each frame the position moves toward the
// goal by at most frame time x `speed` units, or by that factor of the way with `useLerp`, after
// `delay` seconds (one frame without a delay); positions count as equal by the engine's vector
// comparison. A movement ends at its goal, or, placed there, as soon as the direction is changed.
// With `deactivateAtHome` the object hides on reaching home. Deactivating the object ends the
// running movement (the engine stops its coroutines); enabling it again puts it home. The two
// differ only in the type of `speed` (an integer for A, a float for B).
//
// `LocalMoverC` follows `target` every frame by the same step rule (no coroutine).
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
class LocalMoverA final : public VexraEngine::MonoBehaviour
{
public:
    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f home = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Transform* moverTransform = nullptr;
    bool forward = false;
    bool autoStart = false;
    int32_t speed = 8;
    bool deactivateAtHome = false;
    bool useLerp = false;
    float delay = 0.0f;
    VexraEngine::WaitForSeconds* delayWait = nullptr;
    VexraEngine::Coroutine* routine = nullptr;

    void Awake();
    void OnEnable();
    void Move(bool toTarget);
    void Toggle() { Move(!forward); }
    void SetHome(float x, float y, float z) { home = Vector3f(x, y, z); }
    // The target becomes the object's world position with one coordinate (0 x, 1 y, 2 z) replaced.
    void SetTargetAxis(int32_t axis, float value);

    CV_CLASS(LocalMoverA, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, autoStart, speed, deactivateAtHome, useLerp, delay),
             CV_NONSERIALIZED(home, moverTransform, forward, delayWait, routine),
             CV_METHODS(Awake, OnEnable, Move, Toggle, SetHome, SetTargetAxis));
};

class LocalMoverB final : public VexraEngine::MonoBehaviour
{
public:
    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f home = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Transform* moverTransform = nullptr;
    bool forward = false;
    bool autoStart = false;
    float speed = 8.0f;
    bool deactivateAtHome = false;
    bool useLerp = false;
    float delay = 0.0f;
    VexraEngine::WaitForSeconds* delayWait = nullptr;
    VexraEngine::Coroutine* routine = nullptr;

    void Awake();
    void OnEnable();
    void Move(bool toTarget);
    void Toggle() { Move(!forward); }
    void SetHome(float x, float y, float z) { home = Vector3f(x, y, z); }
    void SetTargetAxis(int32_t axis, float value);

    CV_CLASS(LocalMoverB, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, autoStart, speed, deactivateAtHome, useLerp, delay),
             CV_NONSERIALIZED(home, moverTransform, forward, delayWait, routine),
             CV_METHODS(Awake, OnEnable, Move, Toggle, SetHome, SetTargetAxis));
};

class LocalMoverC final : public VexraEngine::MonoBehaviour
{
public:
    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    VexraEngine::Transform* moverTransform = nullptr;
    bool useLerp = false;
    int32_t speed = 8;

    void Awake() { moverTransform = get_transform(); }
    void Update();

    CV_CLASS(LocalMoverC, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, useLerp, speed),
             CV_NONSERIALIZED(moverTransform), CV_METHODS(Awake, Update));
};
}  // namespace Game
