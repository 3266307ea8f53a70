#pragma once
// The kit's spring mover: a behaviour that glides its transform's local position toward `target`,
// each frame covering the spring's share of what is left (1 - e^(-strength x frame time)), and
// stops once within a hundredth of a unit (it then stands exactly on the target, switches itself
// off and runs `onFinished` with `current` set). `Begin` adds or reuses the mover of an object and
// starts it toward a new target; a mover that is already moving just takes the new target, so
// a row that lays itself out again mid-glide bends every card toward its new place without a jump.
// On the game's scaled clock unless `ignoreTimeScale`. Main thread only.
//
//     NGUI::SpringPosition::Begin(card->get_gameObject(), Vector3f(x, 200.0f, 0.0f), 13.0f);
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "Kits/NGUI/EventDelegate.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
class SpringPosition final : public VexraEngine::MonoBehaviour
{
public:
    // The mover whose finished list runs (null outside one).
    static SpringPosition* current;
    // The distance (in local units, squared below) under which the mover lands on the target.
    static constexpr float kLandingDistance = 0.01f;

    Vector3f target = Vector3f(0.0f, 0.0f, 0.0f);
    float strength = 10.0f;
    bool ignoreTimeScale = false;
    cv::List<EventDelegate*>* onFinished = nullptr;

    SpringPosition();

    // The object's mover (added when it has none) aimed at the target with the strength, its
    // finished list cleared, enabled.
    static SpringPosition* Begin(VexraEngine::GameObject* object, const Vector3f& target, float strength);
    // The share of the way a spring of the strength covers in a frame of `delta` seconds (0..1).
    static float SpringShare(float strength, float delta);
    // One frame: moves toward the target; lands, switches off and runs onFinished at the end.
    void Update();

    CV_CLASS(SpringPosition, VexraEngine::MonoBehaviour, CV_SERIALIZED(target, strength, ignoreTimeScale),
             CV_NONSERIALIZED(onFinished), CV_METHODS(Update));
};
}  // namespace NGUI
