/*
 * Steers a pivot and the camera's field of view from held keys and input axes, or starts a
 * scripted flight instead. Start finds the camera and pivot, then may launch two path tweens and
 * the opening coroutine. Update turns input into goals (speeds, Yaw, Pitch, TargetFov) and moves
 * the pivot and the view toward them a little each frame, so motion carries on briefly after the
 * input stops. Without a parent to act as pivot, Update does nothing.
 */
#include "Game/Scene/Camera/CameraFovZoom.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Kits/Tween/TweenPath.h"

namespace Game
{
namespace FlyNames = CameraNames;

void CameraFovZoom::Start()
{
    Rig = get_transform();
    Pivot = Rig->get_parent();
    Camera = GetComponent<VexraEngine::Camera>();
    // The camera's own view replaces the serialized value, so the first updates do not drift
    // toward a different one.
    if (Camera)
        TargetFov = Camera->get_fieldOfView();
    if (AutoMode && LookTarget)
    {
        Rig->LookAt(LookTarget, Vector3f(0.0f, 1.0f, 0.0f));
        Tween::MoveAlongPath(get_gameObject(), Tween::TweenPath::GetPath(CV_LIT(FlyNames::kFlyPathName)), PathDuration,
                             kPathEase, LookTarget, kPathLookTime);
        // The target flies with the same duration and ease as the camera, which keeps the two in
        // step along their paths.
        Tween::MoveAlongPath(LookTarget->get_gameObject(), Tween::TweenPath::GetPath(CV_LIT(FlyNames::kFlyTargetPathName)),
                             PathDuration, kPathEase, nullptr, 0.0f);
    }
    if (FovStart != FovEnd)
    {
        easeStarted = true;
        StartCoroutine(OpeningEase());
    }
}

float CameraFovZoom::Eased(float speed, int32_t firstKey, float firstTarget, int32_t secondKey, float dt) const
{
    const float target = VexraEngine::Input::GetKey(firstKey)    ? firstTarget
                         : VexraEngine::Input::GetKey(secondKey) ? -firstTarget
                                                                 : 0.0f;
    // At the default acceleration of 0.8 a move speed needs 5 s to reach 4, and as long to die
    // away after the key is released.
    return VexraEngine::Mathf::MoveTowards(speed, target, Acceleration * dt);
}

void CameraFovZoom::Update()
{
    if (!Pivot)
        return;
    const float dt = VexraEngine::Time::get_deltaTime();
    RollSpeed = Eased(RollSpeed, FlyNames::kRollForwardKey, kRollRate, FlyNames::kRollBackKey, dt);
    Pivot->Rotate(Pivot->get_forward() * (dt * RollSpeed), VexraEngine::Space::Self);
    if (AutoMode)
        return;

    const float zoom = VexraEngine::Input::GetAxis(CV_LIT(FlyNames::kZoomAxis));
    if (zoom != 0.0f)
        TargetFov += zoom * ScrollSensitivity;
    if (Camera)
        Camera->set_fieldOfView(VexraEngine::Mathf::Lerp(Camera->get_fieldOfView(), TargetFov, dt));

    // The lock stops only new look input; the pivot still finishes turning toward the stored Yaw
    // and Pitch.
    if (!LookLocked)
    {
        const float x = VexraEngine::Input::GetAxis(CV_LIT(FlyNames::kLookAxisX));
        const float y = VexraEngine::Input::GetAxis(CV_LIT(FlyNames::kLookAxisY));
        if (x != 0.0f || y != 0.0f)
        {
            Yaw += x * LookSensitivity;
            Pitch = VexraEngine::Mathf::Clamp(Pitch - y * LookSensitivity, -kPitchLimit, kPitchLimit);
        }
    }
    Pivot->set_rotation(VexraEngine::Quaternion::Lerp(Pivot->get_rotation(), VexraEngine::Quaternion::Euler(Pitch, Yaw, 0.0f),
                                                      dt * TurnSmoothing));
    if (VexraEngine::Input::GetKeyDown(FlyNames::kLookLockKey))
        LookLocked = !LookLocked;

    // The first target is negative here, so the left key drives the speed toward -4 and the right
    // key toward 4 along the pivot's right axis.
    StrafeSpeed = Eased(StrafeSpeed, FlyNames::kStrafeLeftKey, -kMoveRate, FlyNames::kStrafeRightKey, dt);
    ForwardSpeed = Eased(ForwardSpeed, FlyNames::kForwardKey, kMoveRate, FlyNames::kBackKey, dt);
    VerticalSpeed = Eased(VerticalSpeed, FlyNames::kUpKey, kMoveRate, FlyNames::kDownKey, dt);

    Vector3f right = Pivot->get_right();
    Vector3f forward = Pivot->get_forward();
    // Dropping the height keeps movement level when the camera looks up or down. The vectors are
    // not lengthened again, so at a pitch of 60 degrees forward movement runs at half speed.
    right.y = 0.0f;
    forward.y = 0.0f;
    Pivot->set_position(Pivot->get_position() + right * (dt * StrafeSpeed));
    Pivot->set_position(Pivot->get_position() + forward * (dt * ForwardSpeed));
    Pivot->set_position(Pivot->get_position() + Vector3f(0.0f, 1.0f, 0.0f) * (dt * VerticalSpeed));
}

cv::Coroutine CameraFovZoom::OpeningEase()
{
    if (FovStartDelay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(FovStartDelay);
    float current = FovStart;
    // The condition compares the two settings, not the current view, so the loop goes on after
    // reaching FovEnd. It writes that value every frame, after Update has run, and so overrides
    // the zoom axis.
    while (FovStart != FovEnd)
    {
        current = VexraEngine::Mathf::MoveTowards(current, FovEnd, FovEaseSpeed * VexraEngine::Time::get_deltaTime());
        if (Camera)
            Camera->set_fieldOfView(current);
        co_yield nullptr;
    }
}
}  // namespace Game
