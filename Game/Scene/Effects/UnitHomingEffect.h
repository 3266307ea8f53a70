#pragma once
// The effect that flies down onto a battle unit and hands control back to the play controller.
// Launch (unit) shows the object `height` above the unit (or its partner with `usePartner`),
// restarts its children's particles when `lingerTime` is positive and faces the unit when
// `height` is, then flies straight down at `speed` units a second. On arrival it calls the play
// controller's continuation (EffectLink::continueActor: the controller goes on with its current
// actor, without waiting for the fade), stops the particles, shrinks to nothing, waits
// `lingerTime` and hides; with `lingerTime` 0 it hides in the frame of arrival and leaves the
// particles and the scale alone.
//
//     homing (inactive)
//     + Game.UnitHomingEffect speed=10 height=5 lingerTime=1.5
//
// The battle units sit above this layer: the unit's partner and position come through the
// effect manager's link. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class UnitHomingEffect final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* cachedTransform = nullptr;
    int32_t speed = 10;
    float height = 0.0f;
    float lingerTime = 0.0f;
    bool usePartner = false;

    void Awake() { cachedTransform = get_transform(); }
    void Launch(System::Object* unit);

    CV_CLASS(UnitHomingEffect, VexraEngine::MonoBehaviour, CV_SERIALIZED(speed, height, lingerTime, usePartner),
             CV_NONSERIALIZED(cachedTransform), CV_METHODS(Awake, Launch));

private:
    cv::Coroutine FlyRoutine(Vector3f target);
    cv::Coroutine FadeRoutine();
};
}  // namespace Game
