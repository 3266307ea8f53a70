// The control factory: layers, labels, the drop-down's template and label, the colour and text
// defaults, and the built-in sprites, over the built-in resource file as the player reads it.
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIBuiltinResourceFile.h"
#include "Bindings/UIEventTests/Tests/UIControlTestSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/DefaultControlFactory.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"

namespace UIEventTests
{
namespace
{
using Factory = VexraEngine::UI::DefaultControlFactory;
using VexraEngine::RectTransform;

// The fixture opens the built-in resource file, reads the factory's sprites from it and passes
// them to whichever builder a test names. What is built goes through Owned for cleanup, and Find
// and CollectLayers let a test look inside the resulting hierarchy.
class ControlFactoryTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        // Open must come before the sprites are asked for. If it fails, the assertion leaves SetUp
        // early, the sprites aren't loaded and the test body doesn't run.
        ASSERT_TRUE(m_Builtins.Open()) << "the sample bundle's built-in resource file is missing";
        m_Sprites = Factory::BuiltinResources();
    }
    void TearDown() override
    {
        UIEventTest::TearDown();
        // Close destroys the built-in resources, so it follows the base teardown. It still runs
        // after a failed SetUp, where it returns at once because Open never marked the file as
        // open.
        m_Builtins.Close();
    }
    // A built control, destroyed at the test's end.
    VexraEngine::GameObject* Built(VexraEngine::GameObject* (*build)(Factory::Resources))
    {
        // The sprite set is passed as it was loaded in SetUp, so tests can compare a control's
        // sprite with the matching member of m_Sprites by pointer.
        return Owned(build(m_Sprites));
    }
    // Takes an object that has no parent to go with it, keeps it and lists it for destruction. It
    // returns the same pointer, so a creating call can be wrapped in place.
    VexraEngine::GameObject* Owned(VexraEngine::GameObject* object)
    {
        Keep(object);
        m_Objects.push_back(object);
        return object;
    }
    template <class T>
    static T* Find(VexraEngine::GameObject* root, const char* name)
    {
        // The true argument includes inactive objects, which matters for parts such as the
        // drop-down's template.
        cv::Array<VexraEngine::Component*>* found =
            root->GetComponentsInChildren(cv::TypeObjectForClass(T::StaticClass()), true);
        // The first component of type T whose object has the name wins; an object with the name
        // but no T is passed over, and null means no match.
        for (int32_t i = 0; i < found->Length(); ++i)
            if (Utf8Of((*found)[i]->get_gameObject()->get_name()) == name)
                return cv::As<T>((*found)[i]);
        return nullptr;
    }
    // The layers of the object and every descendant, inactive ones included.
    static void CollectLayers(VexraEngine::GameObject* object, std::vector<std::pair<std::string, int32_t>>& out)
    {
        out.emplace_back(Utf8Of(object->get_name()), object->get_layer());
        VexraEngine::Transform* transform = object->get_transform();
        // Depth first, each object before its children: a root with children A and B, where A
        // holds A1, is listed as root, A, A1, B.
        for (int32_t i = 0; i < transform->get_childCount(); ++i)
            CollectLayers(transform->GetChild(i)->get_gameObject(), out);
    }

    BuiltinResourceFile m_Builtins;
    Factory::Resources m_Sprites;
};

using Builder = VexraEngine::GameObject* (*)(Factory::Resources);
// The layer test walks this table, so a new builder is covered there only once it is added here.
// Each entry must have the Builder signature.
constexpr Builder kAllBuilders[] = {&Factory::BuildPanel,  &Factory::BuildButton,    &Factory::BuildLabel,
                                    &Factory::BuildImage,  &Factory::BuildRawImage,  &Factory::BuildSlider,
                                    &Factory::BuildScrollbar, &Factory::BuildToggle, &Factory::BuildInputField,
                                    &Factory::BuildDropdown, &Factory::BuildScrollView};

TEST_F(ControlFactoryTest, EveryCreatedObjectTakesItsParentsLayerAndARootKeepsANewObjectsLayer)
{
    VexraEngine::GameObject* host = Make("Host");
    // Any value other than 0, the layer of a new object, shows that the layer was really copied
    // from the parent.
    host->set_layer(5);
    for (Builder build : kAllBuilders)
    {
        VexraEngine::GameObject* root = Built(build);
        ASSERT_NE(root, nullptr);
        const std::string name = Utf8Of(root->get_name());
        // Checked before attaching, so that the 5 found afterwards can only come from
        // AttachAndAlign.
        EXPECT_EQ(root->get_layer(), 0) << name;
        EXPECT_NE(root->GetComponent<RectTransform>(), nullptr) << name;
        std::vector<std::pair<std::string, int32_t>> layers;
        // The layers are collected after this call, and the loop expects 5 on the root and on
        // every descendant, not just on the root.
        Factory::AttachAndAlign(root, host);
        CollectLayers(root, layers);
        for (const auto& [object, layer] : layers)
            EXPECT_EQ(layer, 5) << name << ": " << object;
    }
    // A child made under a parent takes its layer at once; a missing or destroyed parent leaves it.
    VexraEngine::GameObject* child = Factory::NewChildObject(cv::Str("Child"), host);
    EXPECT_EQ(child->get_layer(), 5);
    EXPECT_EQ(child->get_transform()->get_parent(), host->get_transform());
    // Without a parent this object isn't part of the host's hierarchy, so it needs Owned; the
    // child above sits under the host.
    VexraEngine::GameObject* loose = Owned(Factory::NewChildObject(cv::Str("Loose"), nullptr));
    EXPECT_EQ(loose->get_layer(), 0);
    EXPECT_EQ(loose->get_transform()->get_parent(), nullptr);
    VexraEngine::GameObject* gone = cv::New<VexraEngine::GameObject>();
    gone->Construct(cv::Str("Gone"));
    gone->set_layer(7);
    // The pointer stays non-null after this, so the next call tests a destroyed parent, not a null
    // one. Had its layer been used, loose would end with 7 instead of 0.
    VexraEngine::Object::DestroyImmediate(gone);
    Factory::AttachAndAlign(loose, gone);
    EXPECT_EQ(loose->get_layer(), 0);
}

TEST_F(ControlFactoryTest, AButtonsAndAToggleLabelShowTheirRootsName)
{
    VexraEngine::GameObject* button = Built(&Factory::BuildButton);
    Text* buttonLabel = button->GetComponentInChildren<Text>();
    ASSERT_NE(buttonLabel, nullptr);
    // The label is compared with the root's actual name, so renaming the control in the factory
    // without its label fails here.
    EXPECT_EQ(Utf8Of(buttonLabel->get_content()), Utf8Of(button->get_name()));
    EXPECT_EQ(buttonLabel->get_anchor(), TextAnchor::MiddleCenter);
    // The text control's root name is the name of the button's text child.
    VexraEngine::GameObject* label = Built(&Factory::BuildLabel);
    EXPECT_EQ(Utf8Of(buttonLabel->get_gameObject()->get_name()), Utf8Of(label->get_name()));

    VexraEngine::GameObject* toggleRoot = Built(&Factory::BuildToggle);
    Toggle* toggle = toggleRoot->GetComponent<Toggle>();
    Text* toggleLabel = toggleRoot->GetComponentInChildren<Text>();
    ASSERT_NE(toggleLabel, nullptr);
    EXPECT_EQ(Utf8Of(toggleLabel->get_content()), Utf8Of(toggleRoot->get_name()));
    EXPECT_TRUE(toggle->get_switchedOn());
    ASSERT_NE(toggle->markGraphic, nullptr);
    EXPECT_EQ(cv::As<Image>(toggle->markGraphic)->get_sourceSprite(), m_Sprites.tick);
    // The mark and the highlight must be separate graphics, so that the state tint doesn't fall on
    // the tick itself.
    EXPECT_NE(toggle->get_highlightGraphic(), toggle->markGraphic);
}

TEST_F(ControlFactoryTest, TheInputFieldsHintIsItalicInTheTextsColourAtHalfAlpha)
{
    VexraEngine::GameObject* root = Built(&Factory::BuildInputField);
    InputField* field = root->GetComponent<InputField>();
    ASSERT_NE(field, nullptr);
    Text* shown = field->get_textWidget();
    Text* hint = cv::As<Text>(field->get_hintGraphic());
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hint, nullptr);
    // A fresh label is built just to read its name, which keeps the expected name out of the test.
    EXPECT_EQ(Utf8Of(shown->get_gameObject()->get_name()), Utf8Of(Built(&Factory::BuildLabel)->get_name()));
    EXPECT_EQ(Utf8Of(shown->get_content()), "");
    EXPECT_FALSE(shown->get_markupEnabled());
    // Style 2 is the italic that the test's name speaks of.
    EXPECT_EQ(hint->get_style(), 2);
    ColorRGBAf halved = Factory::kTextColor;
    // Only alpha is scaled, so the hint must keep the text's red, green and blue: an alpha of 0.8
    // would have to become 0.4.
    halved.a *= 0.5f;
    EXPECT_TRUE(SameColor(hint->get_Tint(), halved));
    EXPECT_EQ(cv::As<Image>(field->get_highlightGraphic())->get_sourceSprite(), m_Sprites.inputBox);
}

TEST_F(ControlFactoryTest, TheDropdownsTemplateIsInactiveAndItsLabelShowsTheFirstOption)
{
    VexraEngine::GameObject* root = Built(&Factory::BuildDropdown);
    Dropdown* dropdown = root->GetComponent<Dropdown>();
    ASSERT_NE(dropdown, nullptr);
    ASSERT_NE(dropdown->get_listTemplate(), nullptr);
    // This reads the template's own flag, so an inactive parent couldn't make the check pass.
    EXPECT_FALSE(dropdown->get_listTemplate()->get_gameObject()->get_activeSelf());
    ASSERT_EQ(dropdown->get_choices()->get_Count(), 3);
    // The caption comes from the built control, so the check holds whatever the options are
    // called. Both the closed control's label and the template's row must show it, in line with
    // the selected index 0.
    const std::string first = Utf8Of((*dropdown->get_choices())[0]->get_caption());
    EXPECT_EQ(Utf8Of(dropdown->get_labelText()->get_content()), first);
    EXPECT_EQ(Utf8Of(dropdown->get_rowText()->get_content()), first);
    EXPECT_EQ(dropdown->get_selected(), 0);
    // The template's scroll view scrolls its content vertically only, with its upright bar.
    ScrollRect* list = dropdown->get_listTemplate()->get_gameObject()->GetComponent<ScrollRect>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->get_scrollsHorizontally());
    ASSERT_NE(list->get_verticalBar(), nullptr);
    EXPECT_EQ(list->get_verticalBar()->get_growthDirection(), ScrollbarDirection::TowardTop);
    EXPECT_EQ(static_cast<RectTransform*>(list->get_verticalBar()->get_transform())->get_sizeDelta(), Vector2f(20, 0));
    EXPECT_EQ(list->get_verticalBarGap(), -3.0f);
}

TEST_F(ControlFactoryTest, ApplyColorDefaultsChangesOnlyTheHighlightedPressedAndDisabledColours)
{
    Button* button = Add<Button>(Make("Plain"));
    // The fields set below are given unusual values so that a reset to defaults would show up.
    // They take effect on the button only through set_colors.
    TransitionColors before = button->get_colors();
    before.normalColor = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    before.colorMultiplier = 2.5f;
    before.fadeDuration = 0.7f;
    button->set_colors(before);
    Factory::ApplyColorDefaults(button);
    const TransitionColors after = button->get_colors();
    EXPECT_TRUE(SameColor(after.highlightedColor, ColorRGBAf(0.882f, 0.882f, 0.882f, 1)));
    EXPECT_TRUE(SameColor(after.pressedColor, ColorRGBAf(0.698f, 0.698f, 0.698f, 1)));
    EXPECT_TRUE(SameColor(after.disabledColor, ColorRGBAf(0.521f, 0.521f, 0.521f, 1)));
    EXPECT_TRUE(SameColor(after.normalColor, before.normalColor));
    // Exact float comparison works because the value is only stored and read back, not computed.
    EXPECT_EQ(after.colorMultiplier, 2.5f);
    EXPECT_EQ(after.fadeDuration, 0.7f);
}

TEST_F(ControlFactoryTest, TextDefaultsAndTheBuiltInSprites)
{
    Text* text = MakeGraphicObject<Text>("Plain", Vector2f(10, 10));
    Factory::ApplyTextDefaults(text);
    EXPECT_TRUE(SameColor(text->get_Tint(), Factory::kTextColor));
    ASSERT_NE(text->get_fontAsset(), nullptr);
    // The font is expected by its asset name, without the .ttf ending used to request it.
    EXPECT_EQ(Utf8Of(text->get_fontAsset()->get_name()), "Arial");

    // Each of the seven sprites from the built-in file, the sliced ones with their borders.
    struct SpriteCase
    {
        VexraEngine::Sprite* sprite;
        const char* name;
        float border;
    };
    // The last number is the border expected on all four sides: 5 means (5, 5, 5, 5), and 0 marks
    // a sprite that isn't sliced.
    const SpriteCase cases[] = {{m_Sprites.standard, "UIControls/Standard.png", 5},
                                {m_Sprites.backdrop, "UIControls/Backdrop.png", 5},
                                {m_Sprites.inputBox, "UIControls/InputBox.png", 5},
                                {m_Sprites.handle, "UIControls/Handle.png", 0},
                                {m_Sprites.tick, "UIControls/Tick.png", 0},
                                {m_Sprites.arrow, "UIControls/Arrow.png", 0},
                                {m_Sprites.viewMask, "UIControls/ViewMask.png", 3}};
    for (const SpriteCase& c : cases)
    {
        // A missing sprite ends the test here, since the checks after it read through the pointer.
        ASSERT_NE(c.sprite, nullptr) << c.name;
        EXPECT_EQ(Utf8Of(c.sprite->get_name()), c.name);
        EXPECT_EQ(c.sprite->get_border(), Vector4f(c.border, c.border, c.border, c.border)) << c.name;
        EXPECT_NE(c.sprite->get_texture(), nullptr) << c.name;
    }

    // The slider's knob is its highlight and is not sliced; the track and fill are.
    VexraEngine::GameObject* slider = Built(&Factory::BuildSlider);
    Slider* control = slider->GetComponent<Slider>();
    // A slider holds several images, so the knob is picked by its object's name.
    Image* knob = Find<Image>(slider, "Knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(control->get_highlightGraphic(), knob);
    // The control refers to the knob twice, as the graphic it tints and as the rect it moves; both
    // must belong to the same object.
    EXPECT_EQ(control->get_knobRect(), knob->GetRectTransform());
    EXPECT_EQ(knob->get_drawMode(), ImageDrawMode::Stretch);
    EXPECT_EQ(Find<Image>(slider, "Fill")->get_drawMode(), ImageDrawMode::NineSlice);
}
}  // namespace
}  // namespace UIEventTests
