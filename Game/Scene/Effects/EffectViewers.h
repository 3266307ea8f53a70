#pragma once
// The effect viewers a viewer scene carries. Main thread only; they act only while the
// application plays (the cycler's teardown always runs).
//
// - `EffectPreviewCycler`: one clone of `previewPrefabs` at a time, two buttons stepping back
//   and forth (stopping at either end), the clone's name as a label and its own transform
//   turned toward the clone every frame (`lookAtPreview`).
// - `EffectSpawner`: one effect clone on one model clone, buttons stepping the effects (wrapping)
//   and the models, a day/night switch of the scene light and ambient settings, the effect's name
//   and a hue slider that recolours every colour the effect exposes (renderer and material-holder
//   materials by four colour names, projector materials by the first, the first light). Material
//   colours keep an intensity above 1 (normalised by their largest channel around the shift) and
//   their alpha; 360 degrees gives the original colours back within rounding.
//
//     EffectSpawner::HsvToColor(EffectSpawner::ColorToHsv(c)) == c  (within rounding)
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/RendererClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class EffectPreviewCycler final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char* kPreviousCaption = "Previous";
    static constexpr const char* kNextCaption = "Next";

    cv::Array<VexraEngine::GameObject*>* previewPrefabs = nullptr;
    bool lookAtPreview = true;
    VexraEngine::GameObject* currentPreview = nullptr;
    int32_t previewIndex = 0;
    cv::Str previewName;

    void Start();
    void Update();
    void OnGUI();
    void OnDestroy();
    void ShowPrevious();
    void ShowNext();

    CV_CLASS(EffectPreviewCycler, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(previewPrefabs, lookAtPreview, currentPreview, previewIndex, previewName),
             CV_METHODS(Start, Update, OnGUI, OnDestroy, ShowPrevious, ShowNext));

private:
    int32_t Count() const { return previewPrefabs != nullptr ? previewPrefabs->Length() : 0; }
    void Show();
};

// A colour as hue (a fraction of a full turn), saturation, value and alpha.
struct HsvColor
{
    float h = 0.0f, s = 0.0f, v = 0.0f, a = 0.0f;
    CV_STRUCT(HsvColor, CV_NONSERIALIZED(h, s, v, a));
};

class EffectSpawner final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr const char* kPreviousCaption = "Previous";
    static constexpr const char* kNextCaption = "Next";
    static constexpr const char* kNextModelCaption = "Next model";
    static constexpr const char* kDayNightCaption = "Day / Night";
    static constexpr const char* kLabelPrefix = "Effect: ";
    static constexpr const char* kLabelSuffix = "";
    // The colour properties recoloured, the first also on projector materials.
    static constexpr const char* kColorProperties[4] = {"_TintColor", "_Color", "_EmisColor", "_CoreColor"};
    static constexpr float kHueStep = 0.001f;

    cv::Array<VexraEngine::GameObject*>* effectPrefabs = nullptr;
    VexraEngine::Light* sceneLight = nullptr;
    cv::Array<VexraEngine::GameObject*>* modelPrefabs = nullptr;
    VexraEngine::Texture* hueBarTexture = nullptr;
    int32_t effectIndex = 0;
    VexraEngine::GameObject* currentEffect = nullptr;
    VexraEngine::GUIStyle* labelStyle = nullptr;
    float savedLightIntensity = 0.0f;
    ColorRGBAf savedAmbient = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    float guiScale = 0.0f;
    bool night = false;
    float hue = 0.0f;
    int32_t modelIndex = 0;
    VexraEngine::GameObject* currentModel = nullptr;

    void Start();
    void OnGUI();
    void ShowEffect(int32_t step);
    void ApplyHue();
    // The buttons, as OnGUI presses them.
    void PressPrevious() { SwapModel(0), ShowEffect(-1); }
    void PressNext() { SwapModel(0), ShowEffect(1); }
    void PressNextModel() { SwapModel(1), ShowEffect(0); }
    void SwitchDayNight();
    // The hue slider's new value: recolours when it moved by more than kHueStep.
    void SetHue(float value);

    static HsvColor ColorToHsv(float r, float g, float b, float a);
    static ColorRGBAf HsvToColor(const HsvColor& hsv);
    static VexraEngine::Material* ShiftMaterialHue(VexraEngine::Material* material, cv::Str name, float degrees);

    CV_CLASS(EffectSpawner, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(effectPrefabs, sceneLight, modelPrefabs, hueBarTexture, effectIndex, currentEffect, labelStyle,
                           savedLightIntensity, savedAmbient, guiScale, night, hue, modelIndex, currentModel),
             CV_METHODS(Start, OnGUI, ShowEffect, ApplyHue, SwitchDayNight, SetHue));

private:
    // Destroys the model clone and makes one of the model `step` places on (wrapping).
    void SwapModel(int32_t step);
    void ShiftHolderMaterial(VexraEngine::Material* material);
};
}  // namespace Game
