#pragma once
// Behaviours on animated objects that turn the events their clips fire (by method name, at chosen
// frames) into calls on the play controller or the field overlay, and one that slows a legacy
// clip at start-up. They keep no logic of their own; the receivers with empty bodies exist
// because clips name them.
//
//     event 0.4 OnReactionValue        # a unit clip: the unit's reaction with the event's int
//       parameters 0 2
//
// UnitAnimationEvents finds the play controller (the object tagged "PlayController") at start;
// without one in the scene every event is ignored. OverlayAnimationEvents takes the field overlay
// screen of popup 2 at start; without it its event does nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Flow/Play/PlayController.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/Flow/Play/PlayController.h"
#include "Kits/Corvic/Delegate.h"
#include "ScriptingAPI/AnimationClasses.h"

namespace Game
{
// The field overlay (popup 2): its reaction to its clips' event (least form: activations are
// counted; the overlay's own animation replaces the body).
class FieldOverlayScreen final : public PopupScreen
{
public:
    int32_t activeStates = 0;
    void SetActiveState() { ++activeStates; }
    CV_CLASS(FieldOverlayScreen, PopupScreen, CV_NONSERIALIZED(activeStates), CV_METHODS(SetActiveState));
};

// Relays a clip's event to its callback (Invoke) or as a message to the play controller.
class ControllerMessageRelay final : public VexraEngine::MonoBehaviour
{
public:
    cv::Delegate<void(int32_t)>* Callback = nullptr;
    // The callback with the event's value; nothing without one.
    void Invoke(int32_t value);
    // The message AnimationEventNames::kControllerMessageName to the tagged play controller, which
    // need not receive it; nothing without one.
    void NotifyController();
    CV_CLASS(ControllerMessageRelay, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(Callback),
             CV_METHODS(Invoke, NotifyController));
};

class UnitAnimationEvents final : public VexraEngine::MonoBehaviour
{
public:
    cv::Ref<PlayController> Controller;
    cv::Ref<VexraEngine::Animator> UnitAnimator;
    int64_t UnitKey = 0;
    cv::Ref<VexraEngine::Transform> CachedTransform;

    void Start();
    void OnReaction();
    void OnReactionValue(int32_t value);
    void OnEffect(float angle);
    void OnRelease();
    void OnAnimatorEvent();
    void OnStep();
    // Named by clips; nothing to do.
    void OnPoseStart() {}
    void OnPoseEnd() {}
    void OnSwing() {}
    CV_CLASS(UnitAnimationEvents, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(Controller, UnitAnimator, UnitKey, CachedTransform),
             CV_METHODS(Start, OnReaction, OnReactionValue, OnEffect, OnRelease, OnAnimatorEvent, OnStep, OnPoseStart,
                        OnPoseEnd, OnSwing));
};

class OverlayAnimationEvents final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kOverlayPopup = 2;
    FieldOverlayScreen* Overlay = nullptr;

    void Start();
    void OnOverlayEvent();
    // Named by clips; nothing to do.
    void OnOverlayStart() {}
    void OnOverlayLoop() {}
    void OnOverlayFade() {}
    void OnOverlayEnd() {}
    CV_CLASS(OverlayAnimationEvents, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(Overlay),
             CV_METHODS(Start, OnOverlayEvent, OnOverlayStart, OnOverlayLoop, OnOverlayFade, OnOverlayEnd));
};

// At start the state of ClipName in the legacy animation on this object plays at Speed.
class ClipSpeedSetter final : public VexraEngine::MonoBehaviour
{
public:
    cv::Str ClipName = cv::EmptyString();
    float Speed = 0.3f;
    void Start();
    // Named by clips; nothing to do.
    void OnClipEvent() {}
    CV_CLASS(ClipSpeedSetter, VexraEngine::MonoBehaviour, CV_SERIALIZED(ClipName, Speed), CV_METHODS(Start, OnClipEvent));
};

void RegisterAnimationEventClasses(cv::Image* image);
}  // namespace Game
