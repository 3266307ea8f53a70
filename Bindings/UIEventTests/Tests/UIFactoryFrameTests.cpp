// The control factory's acceptance scene: every object of it made by the factory with the built-in
// resource file's sprites and font ("Arial.ttf"), read as the player reads that file: a panel over
// an overlay canvas (scaled by 0.5, so the 128 x 128 frame shows 256 x 256 canvas units) holding an
// input field, a button, a toggle, a slider, a scrollbar, a drop-down and a scroll view, placed by
// the test. Its hierarchy (objects, layers, components and the settings the factory gives them)
// matches Tests/Golden/factory-scene.txt and its first frame, drawn on the OpenGL ES device, matches
// Runtime/Player/Tests/Golden/UIFactoryFrame.ppm.txt within 2 per channel (VEXRA_UPDATE_GOLDENS=1
// writes both). The graphics take the test's "UI/Default" material (the engine's default UI
// material is not made here). A suite of its own (UIFrameSupport.h).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Bindings/UIEventTests/Tests/UIBuiltinResourceFile.h"
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include "Bindings/UIEventTests/Tests/UIFrameSupport.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "UI/Controls/DefaultControlFactory.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

std::string FactoryNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

std::string FactoryPair(Vector2f v)
{
    return "(" + FactoryNumber(v.x) + ", " + FactoryNumber(v.y) + ")";
}

std::string FactoryColor(ColorRGBAf c)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%.3f, %.3f, %.3f, %.3f)", static_cast<double>(c.r), static_cast<double>(c.g),
                  static_cast<double>(c.b), static_cast<double>(c.a));
    return text;
}

// One line an object (indented by depth: name, layer, inactive), then one a component with what the
// factory set on it.
void DescribeTree(VexraEngine::GameObject* object, int32_t depth, std::string& out)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out += indent + Utf8Of(object->get_name()) + " [layer " + std::to_string(object->get_layer()) + "]" +
           (object->get_activeSelf() ? "" : " inactive") + "\n";
    cv::Array<VexraEngine::Component*>* components =
        object->GetComponents(cv::TypeObjectForClass(VexraEngine::Component::StaticClass()));
    for (int32_t i = 0; i < components->Length(); ++i)
    {
        VexraEngine::Component* component = (*components)[i];
        std::string line = indent + "  - " + component->GetClass()->name;
        if (auto* rect = cv::As<RectTransform>(component))
            line += " anchors " + FactoryPair(rect->get_anchorMin()) + ".." + FactoryPair(rect->get_anchorMax()) +
                    " pivot " + FactoryPair(rect->get_pivot()) + " pos " + FactoryPair(rect->get_anchoredPosition()) +
                    " size " + FactoryPair(rect->get_sizeDelta());
        if (auto* image = cv::As<Image>(component))
        {
            VexraEngine::Sprite* sprite = image->get_sourceSprite();
            line += " sprite " + (sprite != nullptr ? Utf8Of(sprite->get_name()) : std::string("none")) + " mode " +
                    std::to_string(static_cast<int32_t>(image->get_drawMode())) + " tint " + FactoryColor(image->get_Tint());
        }
        if (auto* text = cv::As<Text>(component))
        {
            VexraEngine::Font* font = text->get_fontAsset();
            line += " \"" + Utf8Of(text->get_content()) + "\" anchor " +
                    std::to_string(static_cast<int32_t>(text->get_anchor())) + " style " +
                    std::to_string(text->get_style()) + " markup " + (text->get_markupEnabled() ? "on" : "off") +
                    " font " + (font != nullptr ? Utf8Of(font->get_name()) : std::string("none")) + " tint " +
                    FactoryColor(text->get_Tint());
        }
        if (auto* selectable = cv::As<Selectable>(component))
        {
            const TransitionColors colors = selectable->get_colors();
            Graphic* shown = selectable->get_highlightGraphic();
            line += " shows " + (shown != nullptr ? Utf8Of(shown->get_gameObject()->get_name()) : std::string("none")) +
                    " highlighted " + FactoryColor(colors.highlightedColor) + " pressed " +
                    FactoryColor(colors.pressedColor) + " disabled " + FactoryColor(colors.disabledColor);
        }
        out += line + "\n";
    }
    VexraEngine::Transform* transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        DescribeTree(transform->GetChild(i)->get_gameObject(), depth + 1, out);
}

class UIFactoryFrame : public UIFrameTest
{
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        if (!m_Started || HasFatalFailure())
            return;
        ASSERT_TRUE(m_Builtins.Open()) << "the sample bundle's built-in resource file is missing";
    }
    void ReleaseScene() override
    {
        UIFrameTest::ReleaseScene();
        m_Builtins.Close();
    }
    // Every graphic below the object in the test's UI material.
    void UseTestMaterial(VexraEngine::GameObject* object)
    {
        cv::Array<VexraEngine::Component*>* graphics =
            object->GetComponentsInChildren(cv::TypeObjectForClass(Graphic::StaticClass()), true);
        for (int32_t i = 0; i < graphics->Length(); ++i)
            cv::As<Graphic>((*graphics)[i])
                ->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
    }
    static void Place(VexraEngine::GameObject* control, Vector2f at, Vector2f size)
    {
        auto* rect = static_cast<RectTransform*>(control->get_transform());
        rect->set_anchoredPosition(at);
        rect->set_sizeDelta(size);
    }

    BuiltinResourceFile m_Builtins;
};

TEST_F(UIFactoryFrame, ASceneMadeByTheFactoryMatchesItsGoldenHierarchyAndFirstFrame)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    Camera& eye = MakeEye();
    UI::Canvas& overlay = MakeCanvas("Overlay", nullptr);
    overlay.SetScaleFactor(0.5f);
    VexraEngine::GameObject* canvas = Managed(overlay.GetGameObject());
    canvas->set_layer(5);

    const DefaultControlFactory::Resources sprites = DefaultControlFactory::BuiltinResources();
    VexraEngine::GameObject* panel = DefaultControlFactory::BuildPanel(sprites);
    DefaultControlFactory::AttachAndAlign(panel, canvas);
    struct Placed
    {
        VexraEngine::GameObject* (*build)(DefaultControlFactory::Resources);
        Vector2f at, size;
    };
    // The left column at their own sizes; the scroll view narrowed to fit beside them.
    const Placed controls[] = {
        {&DefaultControlFactory::BuildInputField, Vector2f(-40, 100), DefaultControlFactory::kLargeElementSize},
        {&DefaultControlFactory::BuildButton, Vector2f(-40, 60), DefaultControlFactory::kLargeElementSize},
        {&DefaultControlFactory::BuildToggle, Vector2f(-40, 25), DefaultControlFactory::kSmallElementSize},
        {&DefaultControlFactory::BuildSlider, Vector2f(-40, -5), DefaultControlFactory::kSmallElementSize},
        {&DefaultControlFactory::BuildScrollbar, Vector2f(-40, -35), DefaultControlFactory::kSmallElementSize},
        {&DefaultControlFactory::BuildDropdown, Vector2f(-40, -70), DefaultControlFactory::kLargeElementSize},
        {&DefaultControlFactory::BuildScrollView, Vector2f(84, 0), Vector2f(80, 200)},
    };
    for (const Placed& placed : controls)
    {
        VexraEngine::GameObject* control = placed.build(sprites);
        ASSERT_NE(control, nullptr);
        DefaultControlFactory::AttachAndAlign(control, panel);
        Place(control, placed.at, placed.size);
    }
    UseTestMaterial(canvas);

    std::string hierarchy;
    DescribeTree(panel, 0, hierarchy);
    const std::string path = std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Golden/factory-scene.txt";
    if (std::getenv("VEXRA_UPDATE_GOLDENS") != nullptr)
        std::ofstream(path) << hierarchy;
    std::ifstream in(path);
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(hierarchy, golden.str());

    golden::Expect(Draw(eye), kFrameSize, "UIFactoryFrame.ppm.txt", 2);
}
}  // namespace
}  // namespace UIEventTests
