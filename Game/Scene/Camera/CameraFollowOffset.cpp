// The field camera's follow controller (CameraFollowOffset.h).
#include "Game/Scene/Camera/CameraFollowOffset.h"

#include "Game/Scene/Camera/CameraNames.h"
#include "Game/Scene/TaggedObject.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace Game
{
// Angles and offsets belong together. For view mode on, the offset lies about 9.3 units back along
// the ground diagonal and 13.5 up, a downward angle of about 55 degrees, matching the pitch; the
// equal x and z match the yaw of 45. Changing one without the other moves the followed object away
// from the middle of the view.
const Vector3f CameraFollowOffset::kViewOnAngles(55.0f, 45.0f, 0.0f);
const Vector3f CameraFollowOffset::kViewOnOffset(-6.6f, 13.5f, -6.6f);
const Vector3f CameraFollowOffset::kViewOffAngles(40.0f, 45.0f, 0.0f);
const Vector3f CameraFollowOffset::kViewOffOffset(-9.4f, 11.5f, -9.4f);

bool (*CameraFollowOffset::zoomAllowedHook)(VexraEngine::GameObject*) = nullptr;

namespace
{
VexraEngine::Transform* MakeFreeTarget()
{
    // An object that serves only as a position, so that following a fixed point runs through the
    // same code in Update as following a character.
    auto* free = cv::New<VexraEngine::GameObject>();
    free->Construct(cv::Str(CameraNames::kFreeTargetName));
    return free->get_transform();
}
}  // namespace

VexraEngine::Transform* CameraFollowOffset::OwnTransform()
{
    // Looked up on demand, so the methods that move the camera also work before Start has run.
    if (cv::Ref<VexraEngine::Transform>(CameraTransform) == nullptr)
        CameraTransform = get_transform();
    return CameraTransform;
}

VexraEngine::Camera* CameraFollowOffset::LiveCamera()
{
    return cv::Ref<VexraEngine::Camera>(Camera) != nullptr ? Camera : nullptr;
}

void CameraFollowOffset::Start()
{
    CameraTransform = get_transform();
    Camera = GetComponent<VexraEngine::Camera>();
    // The camera's starting position is taken as its offset, as if the followed object stood at
    // the world origin. Both fields start equal, which ShiftOffset requires before it will shift.
    Offset = BaseOffset = CameraTransform->get_position();
    if (VexraEngine::Camera* camera = LiveCamera())
        SavedCullingMask = camera->get_cullingMask();
    FreeTarget = MakeFreeTarget();
}

void CameraFollowOffset::Update()
{
    const float dt = VexraEngine::Time::get_deltaTime();
    // Runs before the target check, so the speed keeps easing while nothing is followed. From 0 to
    // a target speed of 5 takes half a second.
    FollowSpeed = VexraEngine::Mathf::MoveTowards(FollowSpeed, TargetSpeed, kSpeedEasing * dt);
    if (cv::Ref<VexraEngine::Transform>(Target) == nullptr)
        return;
    VexraEngine::Transform* own = OwnTransform();
    // Covers a share of the remaining distance, not a fixed length: at speed 5 and a frame of 0.02
    // s, a tenth of it. The camera therefore slows down as it gets close.
    own->set_position(VexraEngine::Vector3::Lerp(own->get_position(), Target->get_position() + Offset, FollowSpeed * dt));
}

void CameraFollowOffset::Follow(VexraEngine::Transform* followed, float followSpeed)
{
    // Starting above the usual speed closes the gap to a new target quickly; Update then eases the
    // speed down to followSpeed.
    FollowSpeed = kFastStartSpeed;
    TargetSpeed = followSpeed;
    Target = followed;
}

void CameraFollowOffset::FollowSmooth(VexraEngine::Transform* followed, float followSpeed)
{
    FollowSpeed = 0.0f;
    TargetSpeed = followSpeed;
    Target = followed;
}

void CameraFollowOffset::FollowPoint(Vector3f at, float followSpeed)
{
    FollowSpeed = 0.0f;
    TargetSpeed = followSpeed;
    if (cv::Ref<VexraEngine::Transform>(FreeTarget) == nullptr)
        FreeTarget = MakeFreeTarget();
    // The one free target is reused, so a second call redirects the camera instead of adding
    // another object.
    FreeTarget->set_position(at);
    Target = FreeTarget;
}

void CameraFollowOffset::SnapTo(Vector3f at)
{
    // Jumps without a glide, then hands the camera to the tagged controller. If there is none the
    // target is cleared and the camera stays at the point.
    OwnTransform()->set_position(at + Offset);
    VexraEngine::GameObject* controller = FindTaggedObject(CameraNames::kControllerTag);
    Target = controller != nullptr ? controller->get_transform() : nullptr;
}

// Setting both speeds skips the easing.
void CameraFollowOffset::SetSpeed(int32_t value) { TargetSpeed = FollowSpeed = static_cast<float>(value); }

void CameraFollowOffset::SetCameraPosition(Vector3f position) { OwnTransform()->set_position(position); }

void CameraFollowOffset::ShiftOffset(Vector3f delta)
{
    // Shifts only from the base offset, so repeated calls do not add up: two shifts of (0, 1, 0)
    // raise the camera by 1, not 2. ResetOffset allows the next one.
    if (VexraEngine::Vector3::op_Equality(Offset, BaseOffset))
        Offset = Offset + delta;
}

void CameraFollowOffset::Bump()
{
    // A bump during a bump is ignored, so neither the rise nor the narrowing piles up. The rise is
    // not undone here: the glide in Update brings the camera down again while it has a target.
    if (Bumping)
        return;
    VexraEngine::Transform* own = OwnTransform();
    own->set_position(own->get_position() + Vector3f(0.0f, kBumpRise, 0.0f));
    StartCoroutine(RunBump());
}

void CameraFollowOffset::NarrowFov()
{
    if (VexraEngine::Camera* camera = LiveCamera())
        camera->set_fieldOfView(camera->get_fieldOfView() - 1.0f);
}

void CameraFollowOffset::ApplyBaseFov()
{
    if (VexraEngine::Camera* camera = LiveCamera())
        camera->set_fieldOfView(static_cast<float>(BaseFov));
}

void CameraFollowOffset::ApplyZoomLevel()
{
    // Changes only the stored base view, and leaves it alone for a level outside 0 to 2. The
    // camera shows it once ApplyBaseFov or a zoom runs.
    if (ZoomLevel >= 0 && ZoomLevel <= 2)
        BaseFov = ZoomFieldOfView(ZoomLevel);
}

void CameraFollowOffset::ResetZoom(bool keepLevel)
{
    BaseFov = keepLevel && ZoomLevel >= 0 && ZoomLevel <= 2 ? ZoomFieldOfView(ZoomLevel) : kBaseFieldOfView;
    TargetSpeed = kDefaultTargetSpeed;
    RestartZoom(BaseFov);
}

void CameraFollowOffset::CycleZoom()
{
    // The level advances even when the controller refuses the zoom.
    ZoomLevel = (ZoomLevel + 1) % 3;
    VexraEngine::GameObject* controller = FindTaggedObject(CameraNames::kControllerTag);
    if (controller == nullptr || (zoomAllowedHook != nullptr && !zoomAllowedHook(controller)))
        return;
    BaseFov = ZoomFieldOfView(ZoomLevel);
    // NGUI sets current while a button's click is being handled, so the icon changes only when the
    // zoom comes from a button. The sprite is expected on the button's first child.
    if (cv::Ref<NGUI::UIButton> button(NGUI::UIButton::current); button != nullptr)
    {
        VexraEngine::Transform* own = button->get_transform();
        if (own->get_childCount() > 0)
        {
            if (cv::Ref<NGUI::UISprite> sprite(own->GetChild(0)->GetComponent<NGUI::UISprite>()); sprite != nullptr)
                sprite->set_spriteName(cv::Str(CameraNames::kZoomSpritePrefix) + cv::DecimalText(ZoomLevel));
        }
    }
    RestartZoom(BaseFov);
}

void CameraFollowOffset::ShowOnlyLayer(cv::Str layerName)
{
    VexraEngine::Camera* camera = LiveCamera();
    if (camera == nullptr)
        return;
    // The mask is replaced, not extended. SavedCullingMask is taken in Start and not here, so
    // several calls in a row still restore the original layers.
    auto* names = cv::Array<cv::Str>::New(1);
    (*names)[0] = layerName;
    camera->set_cullingMask(VexraEngine::LayerMask::GetMask(names));
}

void CameraFollowOffset::RestoreCullingMask()
{
    if (VexraEngine::Camera* camera = LiveCamera())
        camera->set_cullingMask(SavedCullingMask);
}

void CameraFollowOffset::ToggleViewMode()
{
    ViewMode = !ViewMode;
    ApplyViewMode(ViewMode);
}

void CameraFollowOffset::ApplyViewMode(bool on)
{
    // Setting both drops any overlay shift still in force. The position glides to the new offset
    // in Update while the coroutine turns the camera.
    Offset = BaseOffset = on ? kViewOnOffset : kViewOffOffset;
    if (RotateRoutine != nullptr)
        StopCoroutine(RotateRoutine);
    RotateRoutine = StartCoroutine(RunRotate(on ? kViewOnAngles : kViewOffAngles));
}

void CameraFollowOffset::RestartZoom(int32_t goal)
{
    // A zoom still running would pull the view toward its old goal each frame, so it is stopped
    // first.
    if (ZoomRoutine != nullptr)
        StopCoroutine(ZoomRoutine);
    ZoomRoutine = StartCoroutine(RunZoom(goal));
}

cv::Coroutine CameraFollowOffset::RunZoom(int32_t goal)
{
    const float to = static_cast<float>(goal);
    while (VexraEngine::Camera* camera = LiveCamera())
    {
        // The exact comparison is reached because MoveTowards returns the goal itself once it is
        // within one step. From 30 to 24 takes 0.3 s.
        if (camera->get_fieldOfView() == to)
            break;
        camera->set_fieldOfView(
            VexraEngine::Mathf::MoveTowards(camera->get_fieldOfView(), to, kZoomDegreesPerSecond * VexraEngine::Time::get_deltaTime()));
        co_yield nullptr;
    }
}

cv::Coroutine CameraFollowOffset::RunBump()
{
    Bumping = true;
    if (VexraEngine::Camera* camera = LiveCamera())
        camera->set_fieldOfView(camera->get_fieldOfView() - kBumpNarrowing);
    co_yield cv::New<VexraEngine::WaitForSeconds>(kBumpSeconds);
    // Returns to the base view at once rather than adding the narrowing back, so rounding cannot
    // build up over many bumps.
    ApplyBaseFov();
    Bumping = false;
}

cv::Coroutine CameraFollowOffset::RunRotate(Vector3f goal)
{
    Rotating = true;
    VexraEngine::Transform* own = OwnTransform();
    // The angles are kept in a local variable and not read back, since the engine may return a
    // different set of Euler angles for the same rotation.
    Vector3f current = own->get_eulerAngles();
    for (float elapsed = 0.0f; elapsed < 1.0f;)
    {
        const float dt = VexraEngine::Time::get_deltaTime();
        elapsed += dt;
        current = VexraEngine::Vector3::Lerp(current, goal, dt * FollowSpeed);
        own->set_eulerAngles(current);
        co_yield nullptr;
    }
    // The Lerp of the first second only nears the goal. This second phase closes the rest at a
    // constant rate, so the turn does end.
    while (VexraEngine::Vector3::op_Inequality(current, goal))
    {
        current = VexraEngine::Vector3::MoveTowards(current, goal, kTurnDegreesPerSecond * VexraEngine::Time::get_deltaTime());
        own->set_eulerAngles(current);
        co_yield nullptr;
    }
    Rotating = false;
}

void CameraFollowOffset::SetTarget(VexraEngine::Transform* followed, float followSpeed)
{
    // These lower-case fields are only a record for the play controller; Update works from Target
    // and the follow speeds that Follow sets.
    target = followed;
    speed = followSpeed;
    Follow(followed, followSpeed);
}

void CameraFollowOffset::MoveTo(Vector3f to, float moveSpeed)
{
    target = nullptr;
    speed = moveSpeed;
    // Target must be cleared too, or the next Update would glide the camera away from the point.
    // The speed is only recorded, as the move is immediate.
    Target = nullptr;
    PlaceAt(to);
}

void CameraFollowOffset::PlaceAt(Vector3f at)
{
    point = at;
    ++placements;
    // The point is the camera's own position, without the offset that SnapTo adds. Target is kept,
    // so a camera that is following something glides back from here.
    SetCameraPosition(at);
}

void CameraFollowOffset::OnHit()
{
    // Counted even when Bump ignores the hit because one is still running.
    ++hits;
    Bump();
}

void CameraFollowOffset::NarrowView()
{
    ++narrowings;
    NarrowFov();
}
}  // namespace Game
