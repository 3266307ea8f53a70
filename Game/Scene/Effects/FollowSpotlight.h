#pragma once
// The stage's scene light, LightFlicker: a behaviour on an object carrying a Light that hangs it
// `offset` above its followed transform every frame, switches it between a normal and a
// highlighted intensity (by the light's type: spot 8 and 16, others 1 and 5) and between a spot
// and a point light, fades its intensity in and out (30 a second) and blends its colour (a
// fraction of frame time x 5 of what is left each frame, the goal after half a second). At most
// one fade or blend runs: starting one stops the one before where it stands. The light is found
// on first use (GetLight); without one the operations have nothing to act on.
//
// The flow's calls keep their own records: its mode (0 normal, 1 dark, or the mode set), the aim's
// highlight and the scene tint until Restore, and whether the light is on (SetLit).
//
//     light->HighlightOn();      // intensity 16 for a spot light, the base colour
//     light->BlendToBase();      // cyan while not highlighted
//
// Registered in the scene folder's one list (RegisterSceneClasses). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/CameraClasses.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class LightFlicker final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kNormalMode = 0, kDarkMode = 1;
    static constexpr int32_t kSpotType = 0, kPointType = 2;
    static constexpr float kFadeRate = 30.0f, kBlendRate = 5.0f, kBlendSeconds = 0.5f;

    VexraEngine::Transform* target = nullptr;
    Vector3f offset = Vector3f(0.0f, 13.0f, 0.0f);
    VexraEngine::Transform* ownTransform = nullptr;
    VexraEngine::Light* light = nullptr;
    ColorRGBAf baseColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    float intensity = 16.0f;
    VexraEngine::Coroutine* routine = nullptr;
    bool highlighted = false;
    int32_t mode = kNormalMode;
    bool lit = true;

    // The light: fetched from the object when none is held or the held one is gone.
    VexraEngine::Light* GetLight();
    void SetLight(VexraEngine::Light* value) { light = value; }
    void Start();
    void Update();

    void SetTarget(VexraEngine::Transform* followed) { target = followed; }
    // Stores the colour the light returns to and gives it to the light.
    void SetBaseColor(ColorRGBAf color);
    void HighlightOn();
    void HighlightOff();
    void UpdateIntensity();
    // Point light (range 10, 1 above its target) or spot light (range 18, 13 above).
    void SetPointMode(bool point);
    void FadeIn();
    void FadeOut();
    void BlendToColor(ColorRGBAf goal);
    void BlendToMagenta() { BlendToColor(ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f)); }
    void BlendToBase();
    void AcceptTarget(System::Object*) {}
    void Idle() {}

    void SetMode(int32_t value) { mode = value; }
    void SetDarkMode() { mode = kDarkMode; }
    void SetNormalMode() { mode = kNormalMode; }
    // Switches the light on or off (its object's Light component follows, when it has one).
    void SetLit(bool on);
    // The aim's highlight of the scene light and its end (the flow's records; the light's colour
    // stays).
    void Highlight() { highlighted = true; }
    void Restore()
    {
        highlighted = false;
        tinted = false;
    }
    // The tint of a unit's blow or a hazard over the whole scene (blue, red), until Restore (the
    // colour and the flag).
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool tinted = false;
    void SetColor(ColorRGBAf color)
    {
        tint = color;
        tinted = true;
    }

    CV_CLASS(LightFlicker, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(target, offset, ownTransform, light, baseColor, intensity, highlighted),
             CV_NONSERIALIZED(routine, mode, lit, tint, tinted),
             CV_METHODS(GetLight, SetLight, Start, Update, SetBaseColor, HighlightOn, HighlightOff, UpdateIntensity,
                        SetPointMode, FadeIn, FadeOut, BlendToColor, BlendToMagenta, BlendToBase, AcceptTarget, Idle));

private:
    // Stops the running fade or blend and starts `next` in its place.
    void Replace(cv::Coroutine next);
    cv::Coroutine FadeInRoutine();
    cv::Coroutine FadeOutRoutine();
    cv::Coroutine BlendRoutine(ColorRGBAf goal);
};
}  // namespace Game
