#pragma once
// The showcase scene's browser and camera. Main thread only.
//
// - `ScriptObjectSpawner`: an immediate-mode strip at the top left (previous, the shown prefab's
//   name, next, the alternate when the current prefab has one, the spin switch, a zoom slider)
//   that steps through `prefabs`, shows one clone at a time (none until the first press), swaps
//   in the alternate of the same object name, spins `spinPivot` and moves `zoomTransform` one
//   step per slider change, never below its start height or behind its start depth.
// - `MouseOrbitCamera`: while mouse button 0 or 1 is held outside that strip (380 x 250 points,
//   scaled by the screen density over 200), orbits its object around `target` by the pointer's
//   axes; the pitch is clamped to [yMinLimit, yMaxLimit] after a +-360 wrap, the yaw never.
#include <cstdint>

#include "Game/Showcase/ShowcaseNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Showcase
{
class ScriptObjectSpawner final : public VexraEngine::MonoBehaviour
{
public:
    // The strip's captions and the pointer axes the orbit reads.
    static constexpr const char* kPreviousCaption = "<";
    static constexpr const char* kNextCaption = ">";
    static constexpr const char* kAlternateCaption = "Alternate version";
    static constexpr const char* kSpinOffLabel = "Spin: off";
    static constexpr const char* kSpinOnLabel = "Spin: on";
    static constexpr int32_t kZoomSteps = 20;
    static constexpr float kZoomRise = 0.05f, kZoomDepth = 0.3f;

    VexraEngine::Transform* zoomTransform = nullptr;
    VexraEngine::Transform* spinPivot = nullptr;
    int32_t spinSpeed = 20;
    cv::Array<VexraEngine::GameObject*>* prefabs = nullptr;
    cv::Array<VexraEngine::GameObject*>* alternates = nullptr;
    int32_t index = 0;
    VexraEngine::GameObject* currentInstance = nullptr;
    // Null, or fewer than two, takes the compiled-in labels.
    cv::Array<cv::Str>* spinLabels = nullptr;
    int32_t spinOn = 0;
    int32_t zoom = 0;
    int32_t previousZoom = 0;
    Vector3f startPosition = Vector3f(0.0f, 0.0f, 0.0f);
    bool hasAlternate = false;
    VexraEngine::GameObject* alternate = nullptr;

    bool FindAlternate();
    void Start();
    void Update();
    void OnGUI();
    void Respawn();
    // The strip's buttons, as OnGUI presses them.
    void PressPrevious();
    void PressName() { Respawn(); }
    void PressNext();
    void PressAlternate();
    void PressSpin() { spinOn = spinOn != 1 ? 1 : 0; }

    CV_CLASS(ScriptObjectSpawner, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(zoomTransform, spinPivot, spinSpeed, prefabs, alternates, index, currentInstance, spinLabels,
                           spinOn, zoom, previousZoom, startPosition, hasAlternate, alternate),
             CV_METHODS(FindAlternate, Start, Update, OnGUI, Respawn, PressPrevious, PressNext, PressAlternate));

private:
    int32_t PrefabCount() const { return prefabs != nullptr ? prefabs->Length() : 0; }
};

class MouseOrbitCamera final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char* kYawAxis = "Mouse X";
    static constexpr const char* kPitchAxis = "Mouse Y";
    // The strip the spawner draws, in GUI points before the density scale.
    static constexpr float kStripWidth = 380.0f, kStripHeight = 250.0f;

    VexraEngine::Transform* target = nullptr;
    float distance = 10.0f;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    int32_t yMinLimit = -20;
    int32_t yMaxLimit = 80;
    float x = 0.0f;
    float y = 0.0f;

    void Start();
    void LateUpdate();
    static float ClampAngle(float angle, float min, float max);
    // Whether the pointer (y from the bottom) is over the spawner's strip on this screen.
    static bool OverStrip(const Vector3f& pointer, float screenHeight, float dpi);

    CV_CLASS(MouseOrbitCamera, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, distance, xSpeed, ySpeed, yMinLimit, yMaxLimit, x, y),
             CV_METHODS(Start, LateUpdate, ClampAngle));
};
}  // namespace Showcase
