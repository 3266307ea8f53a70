#pragma once
// Builds each standard control as a ready hierarchy of new game objects, each with a RectTransform
// (and a CanvasRenderer under every graphic), and returns its root. Stateless: the caller gives the
// sprites in a Resources record; sizes, anchors, colours and settings are fixed here.
//
//     DefaultControlFactory::Resources sprites = DefaultControlFactory::BuiltinResources();
//     GameObject* button = DefaultControlFactory::BuildButton(sprites);
//     button->get_transform()->SetParent(canvasTransform, false);
//     DefaultControlFactory::AttachAndAlign(button, canvasObject);   // also takes the canvas's layer
//
// - A child takes its parent's layer (the whole subtree is set when a built control is attached);
//   a root keeps the layer a new object gets.
// - Texts take TextColor and the text's default font, the built-in "Arial.ttf" (ApplyTextDefaults);
//   selectables take the factory's highlighted, pressed and disabled colours and keep their other
//   transition settings (ApplyColorDefaults).
// - The names below are the objects' names; a button's and a toggle's label shows its root's name,
//   and the drop-down's label its first option.
// - The built-in resource file holds the seven sprites BuiltinResources returns ("UIControls/
//   <name>.png", 32 x 32 or smaller, nine-sliced where the controls slice them).
#include <cstdint>

#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/AssetClasses.h"
#include "UI/Controls/Selectable.h"
#include "UI/Graphics/Text.h"

namespace VexraEngine::UI
{
class DefaultControlFactory final : public System::Object
{
public:
    // The sprites the controls draw with, in this order.
    struct Resources
    {
        Sprite* standard = nullptr;
        Sprite* backdrop = nullptr;
        Sprite* inputBox = nullptr;
        Sprite* handle = nullptr;
        Sprite* tick = nullptr;
        Sprite* arrow = nullptr;
        Sprite* viewMask = nullptr;

        CV_STRUCT(Resources, CV_SERIALIZED(standard, backdrop, inputBox, handle, tick, arrow, viewMask));
    };

    static constexpr Vector2f kLargeElementSize{160.0f, 30.0f};
    static constexpr Vector2f kSmallElementSize{160.0f, 20.0f};
    static constexpr Vector2f kImageElementSize{100.0f, 100.0f};
    static constexpr ColorRGBAf kSelectableColor{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr ColorRGBAf kPanelColor{1.0f, 1.0f, 1.0f, 0.392f};
    static constexpr ColorRGBAf kTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

    static GameObject* BuildPanel(Resources resources);
    static GameObject* BuildButton(Resources resources);
    static GameObject* BuildLabel(Resources resources);
    static GameObject* BuildImage(Resources resources);
    static GameObject* BuildRawImage(Resources resources);
    static GameObject* BuildSlider(Resources resources);
    static GameObject* BuildScrollbar(Resources resources);
    static GameObject* BuildToggle(Resources resources);
    static GameObject* BuildInputField(Resources resources);
    static GameObject* BuildDropdown(Resources resources);
    static GameObject* BuildScrollView(Resources resources);

    // The built-in resource file's seven control sprites (none for a sprite it lacks, logged by the
    // resource lookup).
    static Resources BuiltinResources();

    // A new object of the name with a RectTransform of that size delta.
    static GameObject* NewRootObject(cv::Str name, Vector2f size);
    // A new object of the name with a RectTransform, attached under parent (AttachAndAlign).
    static GameObject* NewChildObject(cv::Str name, GameObject* parent);
    // Nothing for a missing or destroyed parent; else the child's transform under the parent's
    // (its local pose kept, not its world pose) and the child's subtree on the parent's layer.
    static void AttachAndAlign(GameObject* child, GameObject* parent);
    // The object's layer, then every descendant's.
    static void SetLayerTree(GameObject* object, int32_t layer);
    // TextColor and the default font.
    static void ApplyTextDefaults(Text* text);
    // The highlighted, pressed and disabled colours; the rest of the colours record is kept.
    static void ApplyColorDefaults(Selectable* selectable);

    CV_CLASS(DefaultControlFactory, System::Object);
};
}  // namespace VexraEngine::UI
