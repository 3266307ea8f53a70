#pragma once
// The stage's scene light (LightFlicker) in its least form, until the stage's scene objects are
// built: it keeps its target, its mode (0 normal, 1 dark, or the mode set), its base colour and
// whether it is on, and shows its own object's Light component while on; it keeps the aim's
// highlight. The camera follow controller (CameraFollowOffset) is in Camera/CameraFollowOffset.h,
// included here for the flow's callers.
//
//     light->SetDarkMode();                  // the dark tiles' light
//
// Registered in the folder's one list (RegisterSceneClasses). Main thread only.
#include "Game/Common/GameNamespace.h"
#include "Game/Scene/Camera/CameraFollowOffset.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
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
    void Restore()
    {
        highlighted = false;
        tinted = false;
    }
    // The tint of a unit's blow or a hazard over the whole scene (blue, red), until Restore (kept
    // in the least form as the colour and the flag).
    ColorRGBAf tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool tinted = false;
    void SetColor(ColorRGBAf color)
    {
        tint = color;
        tinted = true;
    }
    CV_CLASS(LightFlicker, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(target, mode, baseColor, lit, highlighted),
             CV_NONSERIALIZED(tint, tinted));
};
}  // namespace Game
