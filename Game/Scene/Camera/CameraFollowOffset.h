#pragma once
// The field camera's follow controller (on the main camera). Every frame the follow speed eases
// toward the target speed by at most 10 a second, then the camera glides toward the followed
// transform plus the offset by speed x frame time (no target: the camera stays). Game flow switches
// what it follows (Follow starts fast at speed 10, FollowSmooth and FollowPoint from 0), snaps it,
// zooms it through three levels (field of view 30 - 6 x level: 30, 24, 18, eased at 20 degrees a
// second), bumps it (0.15 up, the view 0.5 degree narrower for 0.1 s, then back to the base view),
// turns it between two viewing angles and restricts it to one layer for close-ups; overlays shift
// the offset once and put it back.
//
//     rig->FollowSmooth(leader, 5.0f);   // accelerates from 0 toward speed 5
//     rig->CycleZoom();                  // the zoom button: levels 1 -> 2 -> 0 -> 1
//
// The zoom button asks whether the play controller (the object tagged CameraNames::kControllerTag)
// allows a zoom through zoomAllowedHook; the layer above the flow sets it to the play controller's
// state flag. While it is unset a tagged controller object allows it. The play controller's earlier
// requests (SetTarget, MoveTo, PlaceAt, OnHit, NarrowView and the two battle switches) stay, and are
// recorded in the fields it reads back. A camera object without a Camera component follows and
// turns; its field-of-view and culling operations do nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class CameraFollowOffset final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kDefaultTargetSpeed = 5.0f;
    static constexpr float kFastStartSpeed = 10.0f;
    static constexpr float kSpeedEasing = 10.0f;
    static constexpr int32_t kBaseFieldOfView = 30;
    static constexpr float kZoomDegreesPerSecond = 20.0f;
    static constexpr float kTurnDegreesPerSecond = 60.0f;
    static constexpr float kBumpRise = 0.15f;
    static constexpr float kBumpNarrowing = 0.5f;
    static constexpr float kBumpSeconds = 0.1f;
    // The two viewing angles (Euler degrees) and their offsets: view mode on, then off.
    static const Vector3f kViewOnAngles, kViewOnOffset, kViewOffAngles, kViewOffOffset;
    // The field of view of a zoom level (0 to 2).
    static constexpr int32_t ZoomFieldOfView(int32_t level) { return kBaseFieldOfView - 6 * level; }

    VexraEngine::Transform* CameraTransform = nullptr;
    VexraEngine::Transform* Target = nullptr;
    Vector3f Offset = Vector3f::zero;
    Vector3f BaseOffset = Vector3f::zero;
    float TargetSpeed = kDefaultTargetSpeed;
    float FollowSpeed = 0.0f;
    VexraEngine::Camera* Camera = nullptr;
    VexraEngine::Transform* FreeTarget = nullptr;
    bool Bumping = false;
    int32_t SavedCullingMask = 0;
    int32_t BaseFov = kBaseFieldOfView;
    int32_t ZoomLevel = 1;
    VexraEngine::Coroutine* ZoomRoutine = nullptr;
    bool ViewMode = false;
    bool Rotating = false;
    VexraEngine::Coroutine* RotateRoutine = nullptr;

    // Set by the layer that sees the play controller: whether the tagged controller object's
    // play controller allows a zoom (none, or its state flag false: not). Unset: the tagged object
    // allows it.
    static bool (*zoomAllowedHook)(VexraEngine::GameObject* controllerObject);

    void Start();
    void Update();

    void Follow(VexraEngine::Transform* target, float speed);
    void FollowSmooth(VexraEngine::Transform* target, float speed);
    void FollowPoint(Vector3f point, float speed);
    void SnapTo(Vector3f point);
    void SetSpeed(int32_t speed);
    void SetCameraPosition(Vector3f position);
    void ShiftOffset(Vector3f delta);
    void ResetOffset() { Offset = BaseOffset; }
    void Notify() {}

    void Bump();
    void NarrowFov();
    void ApplyBaseFov();
    void ApplyZoomLevel();
    void ResetZoom(bool keepLevel);
    void CycleZoom();
    void ShowOnlyLayer(cv::Str layerName);
    void RestoreCullingMask();

    void ToggleViewMode();
    void ResetViewMode(bool keep) { ApplyViewMode(keep ? ViewMode : false); }
    void ApplyViewMode(bool on);

    // The play controller's requests, recorded as it reads them back: SetTarget follows (null:
    // stops following); MoveTo drops the target and puts the camera at the point at once; PlaceAt
    // puts it there at once; OnHit bumps; NarrowView narrows the view by a degree. SetCloseMode (a
    // skill area's close view) and SetZoomLevel (an approach to an instant field event) are kept.
    VexraEngine::Transform* target = nullptr;
    float speed = 0.0f;
    Vector3f point = Vector3f::zero;
    int32_t placements = 0;
    bool battleView = false;
    bool battleZoom = false;
    int32_t hits = 0, narrowings = 0;
    void SetTarget(VexraEngine::Transform* followed, float followSpeed);
    void MoveTo(Vector3f to, float moveSpeed);
    void PlaceAt(Vector3f at);
    void SetBattleView(bool on) { battleView = on; }
    void SetBattleZoom(bool on) { battleZoom = on; }
    void OnHit();
    void NarrowView();
    bool closeMode = false;
    bool zoomedIn = false;
    void SetCloseMode(bool on) { closeMode = on; }
    void SetZoomLevel(bool in) { zoomedIn = in; }

    CV_CLASS(CameraFollowOffset, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(CameraTransform, Target, Offset, BaseOffset, TargetSpeed, FollowSpeed, Camera, FreeTarget,
                              Bumping, SavedCullingMask, BaseFov, ZoomLevel, ZoomRoutine, ViewMode, Rotating,
                              RotateRoutine, target, speed, point, placements, battleView, battleZoom, hits,
                              narrowings, closeMode, zoomedIn),
             CV_METHODS(Start, Update, CycleZoom));

private:
    VexraEngine::Transform* OwnTransform();
    VexraEngine::Camera* LiveCamera();
    void RestartZoom(int32_t goal);
    cv::Coroutine RunZoom(int32_t goal);
    cv::Coroutine RunBump();
    cv::Coroutine RunRotate(Vector3f goal);
};
}  // namespace Game
