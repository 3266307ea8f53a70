#pragma once
// Lens flares: the process-wide flare list lights keep their flare in, with a visibility per flare
// and camera that fades in and out; and the pieces of a flare's geometry: the element image
// rectangles of a flare texture layout and the flare's gamma brightness.
//
//     FlareManager& flares = GetFlareManager();
//     const int32_t index = flares.AddFlare();
//     flares.UpdateFlare(index, flare);                      // the light, each frame it changes
//     const float target = FlareVisibilityTarget(viewport, directional, farClip, false);   // per flare and camera
//     flares.Visibility(camera)[index] = StepFlareVisibility(current, target, fadeSpeed, deltaTime);
//
// Main thread, except the visibility step, which jobs may run for their own flares.
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

struct FlareEntry
{
    ColorRGBAf color = ColorRGBAf(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);   // the direction for directional flares
    int32_t flareAsset = 0;                  // instance id of the flare asset
    int32_t layer = -1;
    int32_t ignoredLayers = -1;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool inUse = true;
};

class FlareManager
{
public:
    // Reuses the first entry not in use (its visibility 0 for every camera), else appends one.
    int32_t AddFlare();
    // Stores every field; the entry is in use afterwards. An index outside the list is ignored.
    void UpdateFlare(int32_t index, const FlareEntry& entry);
    void RemoveFlare(int32_t index);
    const std::vector<FlareEntry>& Flares() const { return m_Flares; }
    // The camera's visibility per flare (0 invisible, 1 fully visible), made on first use.
    std::vector<float>& Visibility(int32_t cameraInstanceID);
    void RemoveCamera(int32_t cameraInstanceID) { m_Visibility.erase(cameraInstanceID); }
    void Clear();

private:
    std::vector<FlareEntry> m_Flares;
    std::map<int32_t, std::vector<float>> m_Visibility;
};

FlareManager& GetFlareManager();

// Whether a ray can hide a flare: the raycast module slot is set. While it is empty (no physics)
// nothing occludes a flare.
bool FlareOcclusionAvailable();
// 1 when the flare is in view (directional, or nearer than the far clip plane, and strictly inside
// the viewport) and not occluded; else 0.
float FlareVisibilityTarget(const Vector3f& viewportPoint, bool directional, float farClip, bool occluded);

// Towards the target by fadeSpeed x deltaTime (1 while not playing): up at full speed, down at half.
float StepFlareVisibility(float current, float target, float fadeSpeed, float deltaTime);

// Image m of a flare texture with the layout value, in fractions from the top-left corner, with the
// half-texel insets hx, hy: (ua, va) - (ub, vb).
struct FlareImageRect
{
    float ua, va, ub, vb;
};
FlareImageRect GetFlareImageRect(int32_t layout, int32_t image, float hx, float hy);

// The brightness as a gamma-space factor: 0 at or below 0, linear to gamma above.
float FlareGammaBrightness(float brightness);
