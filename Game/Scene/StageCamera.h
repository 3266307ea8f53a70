#pragma once
// The stage's camera rig and scene light in their least form, until the stage's scene objects are
// built: the camera follow (CameraFollowOffset, on the main camera) and the scene light
// (LightFlicker) keep what the play controller asked of them, so the stage's presentation can be
// followed and tested (the skill area's close view and the aim's highlight among it). The follow places its own transform at once (PlaceAt) and for a point move
// (MoveTo); a target it follows (SetTarget) is kept with its speed, and the two battle switches are
// kept. The light keeps its target, its mode (0 normal, 1 dark, or the mode set), its base colour
// and whether it is on, and shows its own object's Light component while on.
//
//     rig->SetTarget(leader, 5.0f);          // follow the leader at speed 5
//     light->SetDarkMode();                  // the dark tiles' light
//
// Both are registered in the folder's one list (RegisterSceneClasses). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class CameraFollowOffset final : public VexraEngine::MonoBehaviour
{
public:
    VexraEngine::Transform* target = nullptr;
    float speed = 0.0f;
    Vector3f point = Vector3f::zero;
    int32_t placements = 0;
    bool battleView = false;
    bool battleZoom = false;

    // Follows the target (null: stops following) at the speed.
    void SetTarget(VexraEngine::Transform* followed, float followSpeed);
    // Goes to the point (the target is dropped); the least form is there at once.
    void MoveTo(Vector3f to, float moveSpeed);
    // Puts the rig at the point at once.
    void PlaceAt(Vector3f at);
    void SetBattleView(bool on) { battleView = on; }
    void SetBattleZoom(bool on) { battleZoom = on; }
    // The close view a skill's area is shown in (kept in its least form).
    bool closeMode = false;
    void SetCloseMode(bool on) { closeMode = on; }
    // The zoom a unit's approach to an instant field event asks (kept in its least form).
    bool zoomedIn = false;
    void SetZoomLevel(bool in) { zoomedIn = in; }
    // A hit's camera response (a short rise and its return) and the hit stop's narrowing of the
    // view by one degree: in the least form each is counted (hits, narrowings) and the camera
    // stays where it is.
    int32_t hits = 0, narrowings = 0;
    void OnHit() { ++hits; }
    void NarrowView() { ++narrowings; }
    CV_CLASS(CameraFollowOffset, VexraEngine::MonoBehaviour,
             CV_NONSERIALIZED(target, speed, point, placements, battleView, battleZoom, hits, narrowings, closeMode, zoomedIn));
};

class LightFlicker final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kNormalMode = 0, kDarkMode = 1;
    VexraEngine::Transform* target = nullptr;
    int32_t mode = kNormalMode;
    ColorRGBAf baseColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool lit = true;

    void SetTarget(VexraEngine::Transform* followed) { target = followed; }
    void SetMode(int32_t value) { mode = value; }
    void SetDarkMode() { mode = kDarkMode; }
    void SetNormalMode() { mode = kNormalMode; }
    void SetBaseColor(ColorRGBAf color) { baseColor = color; }
    // Switches the light on or off (its object's Light component follows, when it has one).
    void SetLit(bool on);
    // The aim's highlight of the scene light and its end (kept in the least form: the light's
    // colour stays).
    bool highlighted = false;
    void Highlight() { highlighted = true; }
    void Restore() { highlighted = false; }
    CV_CLASS(LightFlicker, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(target, mode, baseColor, lit, highlighted));
};
}  // namespace Game
