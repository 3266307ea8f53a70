#pragma once
// A keyboard-and-mouse camera rig for looking around a scene (a presentation and inspection tool,
// not part of play): the camera sits under a pivot; keys move the pivot with eased speeds, the look
// axes turn it, the zoom axis changes the field of view and two keys roll it. In AutoMode it flies
// along the tween path CameraNames::kFlyPathName looking at LookTarget (which flies along
// kFlyTargetPathName), reading no input but the roll keys. When FovStart and FovEnd differ an
// opening ease takes the field of view from one to the other after FovStartDelay and holds it.
// Its keys and axes are the engine's input (in a player: the scripted input queue; CameraNames.h
// names them). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/CameraClasses.h"

namespace Game
{
class CameraFovZoom final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kPitchLimit = 140.0f;
    static constexpr float kRollRate = 40.0f;
    static constexpr float kMoveRate = 4.0f;
    static constexpr int32_t kPathEase = 21;
    static constexpr float kPathLookTime = 0.1f;

    cv::Ref<VexraEngine::Transform> Rig;
    cv::Ref<VexraEngine::Transform> Pivot;
    cv::Ref<VexraEngine::Camera> Camera;
    float Yaw = 0.0f;
    float Pitch = 0.0f;
    float LookSensitivity = 1.0f;
    float TurnSmoothing = 3.0f;
    bool LookLocked = true;
    float ScrollSensitivity = 3.0f;
    // The scene's value; nothing here reads it.
    float MaxSpeed = 4.0f;
    float Acceleration = 0.8f;
    bool AutoMode = false;
    float TargetFov = 100.0f;
    float ForwardSpeed = 0.0f;
    float VerticalSpeed = 0.0f;
    float StrafeSpeed = 0.0f;
    float RollSpeed = 0.0f;
    cv::Ref<VexraEngine::Transform> LookTarget;
    float PathDuration = 20.0f;
    float FovStart = 90.0f;
    float FovEnd = 90.0f;
    float FovStartDelay = 0.0f;
    float FovEaseSpeed = 10.0f;
    // Whether the opening ease was started (it runs until the behaviour stops).
    bool easeStarted = false;

    void Start();
    void Update();
    cv::Coroutine OpeningEase();

    CV_CLASS(CameraFovZoom, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(Yaw, Pitch, LookSensitivity, TurnSmoothing, LookLocked, ScrollSensitivity, MaxSpeed,
                           Acceleration, AutoMode, TargetFov, LookTarget, PathDuration, FovStart, FovEnd, FovStartDelay,
                           FovEaseSpeed),
             CV_NONSERIALIZED(Rig, Pivot, Camera, ForwardSpeed, VerticalSpeed, StrafeSpeed, RollSpeed, easeStarted),
             CV_METHODS(Start, Update));

private:
    // The speed moved by at most Acceleration x dt toward firstTarget while the first key is held,
    // else toward -firstTarget while the second is, else toward 0 (the first key wins).
    float Eased(float speed, int32_t firstKey, float firstTarget, int32_t secondKey, float dt) const;
};
}  // namespace Game
