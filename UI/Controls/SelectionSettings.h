#pragma once
// The settings records of a selectable control: how the selection moves on from it (Navigation),
// the colours of its tint transition (TransitionColors), the sprites of its sprite swap
// (SpriteState) and its animator trigger names (TransitionTriggers).
//
// - Navigation, TransitionColors and SpriteState are value records: copied on assignment and
//   compared by value. Their fields are plain (no checks, no notices); the selectable compares a
//   whole record when it is assigned and refreshes its state only on a change.
// - TransitionTriggers is a reference object the selectable owns; a new one holds the default
//   trigger names "Normal", "Highlighted", "Pressed" and "Disabled".
//
//     TransitionColors colors = TransitionColors::StandardColors();
//     colors.disabledColor = ColorRGBAf(1, 0, 0, 1);
//     selectable->set_colors(colors);   // an equal record stores nothing
//
// Equality: references by the engine-object rule (a destroyed object equals an empty reference);
// colours by the engine's tolerant colour equality (a squared difference of the four channels
// below 9.99999944e-11), while colorMultiplier and fadeDuration must be exactly equal.
#include <cstdint>

#include "ScriptingAPI/RenderingClasses.h"

namespace VexraEngine::UI
{
class Selectable;

// Bit 1 enables the automatic search left and right, bit 2 up and down.
enum class NavigationMode : int32_t
{
    Off = 0,
    LeftRightOnly = 1,
    UpDownOnly = 2,
    AllDirections = 3,
    FixedTargets = 4,
};
CV_ENUM(NavigationMode)

struct Navigation
{
    NavigationMode navigationMode = NavigationMode::AllDirections;
    Selectable* selectOnUp = nullptr;
    Selectable* selectOnDown = nullptr;
    Selectable* selectOnLeft = nullptr;
    Selectable* selectOnRight = nullptr;

    // Mode AllDirections, no targets.
    static Navigation StandardNavigation() { return Navigation{}; }
    bool operator==(const Navigation& other) const;
    bool operator!=(const Navigation& other) const { return !(*this == other); }

    // The describer names the selectable's class, so it is defined beside the selectable.
    CV_DETAIL_CLASS_COMMON(Navigation)
    static void CvDescribe(::cv::ClassBuilder& cvb);
};

struct TransitionColors
{
    ColorRGBAf normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    ColorRGBAf pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    ColorRGBAf disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    // The defaults above: 8-bit colours divided by 255.
    static TransitionColors StandardColors();
    bool operator==(const TransitionColors& other) const;
    bool operator!=(const TransitionColors& other) const { return !(*this == other); }
    // False for anything but a boxed TransitionColors.
    bool Equals(System::Object* other) const;
    int32_t GetHashCode() const;

    CV_STRUCT(TransitionColors, CV_SERIALIZED(normalColor),
              CV_FIELD(highlightedColor, {cv::kFieldAttrPublic, "m_SelectedColor"}),
              CV_SERIALIZED(pressedColor, disabledColor, colorMultiplier, fadeDuration));
};

struct SpriteState
{
    Sprite* highlightedSprite = nullptr;
    Sprite* pressedSprite = nullptr;
    Sprite* disabledSprite = nullptr;

    bool operator==(const SpriteState& other) const;
    bool operator!=(const SpriteState& other) const { return !(*this == other); }

    CV_STRUCT(SpriteState, CV_FIELD(highlightedSprite, {cv::kFieldAttrPublic, "m_SelectedSprite"}),
              CV_SERIALIZED(pressedSprite, disabledSprite));
};

class TransitionTriggers final : public System::Object
{
public:
    cv::Str normalTrigger;
    cv::Str highlightedTrigger;
    cv::Str pressedTrigger;
    cv::Str disabledTrigger;

    // A new record with the default names.
    static TransitionTriggers* Create();
    void Construct();

    cv::Str get_normalTrigger() const { return normalTrigger; }
    void set_normalTrigger(cv::Str value) { normalTrigger = value; }
    cv::Str get_highlightedTrigger() const { return highlightedTrigger; }
    void set_highlightedTrigger(cv::Str value) { highlightedTrigger = value; }
    cv::Str get_pressedTrigger() const { return pressedTrigger; }
    void set_pressedTrigger(cv::Str value) { pressedTrigger = value; }
    cv::Str get_disabledTrigger() const { return disabledTrigger; }
    void set_disabledTrigger(cv::Str value) { disabledTrigger = value; }

    CV_CLASS(TransitionTriggers, System::Object, CV_SERIALIZED(normalTrigger),
             CV_FIELD(highlightedTrigger, {cv::kFieldAttrPublic, "m_SelectedTrigger"}),
             CV_SERIALIZED(pressedTrigger, disabledTrigger), CV_METHOD_AS(Construct, ".ctor"));
};
}  // namespace VexraEngine::UI
