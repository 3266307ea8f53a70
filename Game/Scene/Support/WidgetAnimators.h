#pragma once
// Behaviours through which an animation clip drives a kit widget: the clip animates a plain field
// of the behaviour and the behaviour copies it onto the widget in its late update, after the
// frame's animation (never before), and once when enabled (the references are looked up then, on
// the behaviour's own object).
// - AnimatedAlpha: `Alpha` onto the object's widget and its panel, each when present.
// - AnimatedColor: `Tint` onto the object's widget (it must have one).
// - AnimatedWidth: `Width`, then `Height`, each rounded half to even, onto the widget when present
//   (the widget raises a value below its minimum itself).
// A widget or panel removed after enabling is skipped from then on.
//
// WidgetPopIn (Play, or the message kPlayMessage): the widget at startScale times its natural size
// shrinks back at shrinkSpeed units a second in both axes together (each step's size truncated to
// whole units, the step that reaches the natural size applied too), then after blinkDelay seconds
// blinks blinkCount times (alpha 0 for 0.2 s, then 1 for 0.4 s). The natural size is read at start
// (SetBaseSize replaces it); a second Play runs a second routine beside the first. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/VectorClasses.h"

namespace Game
{
class AnimatedAlpha final : public VexraEngine::MonoBehaviour
{
public:
    float Alpha = 1.0f;
    NGUI::UIWidget* TargetWidget = nullptr;
    NGUI::UIPanel* TargetPanel = nullptr;

    void OnEnable();
    void LateUpdate() { Apply(); }
    void Apply();

    CV_CLASS(AnimatedAlpha, VexraEngine::MonoBehaviour, CV_SERIALIZED(Alpha), CV_NONSERIALIZED(TargetWidget, TargetPanel),
             CV_METHODS(OnEnable, LateUpdate, Apply));
};

class AnimatedColor final : public VexraEngine::MonoBehaviour
{
public:
    ColorRGBAf Tint = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    NGUI::UIWidget* TargetWidget = nullptr;

    void OnEnable();
    void LateUpdate() { Apply(); }
    void Apply();

    CV_CLASS(AnimatedColor, VexraEngine::MonoBehaviour, CV_SERIALIZED(Tint), CV_NONSERIALIZED(TargetWidget),
             CV_METHODS(OnEnable, LateUpdate, Apply));
};

class AnimatedWidth final : public VexraEngine::MonoBehaviour
{
public:
    float Width = 1.0f;
    float Height = 1.0f;
    NGUI::UIWidget* TargetWidget = nullptr;

    void OnEnable();
    void LateUpdate() { Apply(); }
    void Apply();

    CV_CLASS(AnimatedWidth, VexraEngine::MonoBehaviour, CV_SERIALIZED(Width, Height), CV_NONSERIALIZED(TargetWidget),
             CV_METHODS(OnEnable, LateUpdate, Apply));
};

class WidgetPopIn final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr char kPlayMessage[] = "PlayPopIn";
    static constexpr float kBlinkOff = 0.2f;
    static constexpr float kBlinkOn = 0.4f;

    float shrinkSpeed = 20.0f;
    float blinkDelay = 0.0f;
    float startScale = 5.0f;
    Vector2f baseSize = Vector2f(0.0f, 0.0f);
    Vector2f currentSize = Vector2f(0.0f, 0.0f);
    NGUI::UIWidget* widget = nullptr;
    int32_t blinkCount = 0;

    void Start();
    void SetBaseSize(float x, float y) { baseSize = Vector2f(x, y); }
    void Play();
    void PlayPopIn() { Play(); }

    CV_CLASS(WidgetPopIn, VexraEngine::MonoBehaviour, CV_SERIALIZED(shrinkSpeed, blinkDelay, startScale, blinkCount),
             CV_NONSERIALIZED(baseSize, currentSize, widget), CV_METHODS(Start, SetBaseSize, Play, PlayPopIn));

private:
    cv::Coroutine PopInRoutine();
};
}  // namespace Game
