#pragma once
// A mover of its object's local position between a home and a target: enabled, it stands at home
// and, with `autoStart`, moves to the target; `Move` (true: to the target, false: home) stops a
// running movement first and does nothing on an object not active in the hierarchy. Each frame
// the position moves toward the goal by at most frame time x `speed` units, or by that factor of
// the way with `useLerp`, after `delay` seconds (one frame without a delay); positions count as
// equal by the engine's vector comparison. With `deactivateAtHome` the object hides on reaching
// home.
//
// Least form of the scene motion behaviours (the other movers, the child popper and the follower
// complete the set): what the dialogue's portrait needs. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineClasses.h"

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
    VexraEngine::Coroutine* routine = nullptr;

    void Awake();
    void OnEnable();
    void Move(bool toTarget);
    void Toggle() { Move(!forward); }
    void SetHome(float x, float y, float z) { home = Vector3f(x, y, z); }

    CV_CLASS(LocalMoverA, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, autoStart, speed, deactivateAtHome, useLerp, delay),
             CV_NONSERIALIZED(home, moverTransform, forward, routine),
             CV_METHODS(Awake, OnEnable, Move, Toggle, SetHome));

private:
    cv::Coroutine Movement(bool toTarget);
};
}  // namespace Game
