// The controls' acceptance scene, drawn for real and driven by scripted input: on an overlay canvas
// (128 x 128, its point (x, y) the screen's pixel (64 + x, 64 + y)) a button, a group of three
// toggles, a slider, a scroll view of 30 rows in a rect mask with a vertical scrollbar linked to
// it, and a drop-down of three options. Touches and keys go through the standalone module and the
// graphic raycasters, one player frame a step on a manual clock (input and the event system, the
// coroutines, the late-update message, then the camera frame on the OpenGL ES device). Each
// scenario's events and values, one line a frame, match Tests/Golden/controls-<scenario>.txt;
// read-back parts of the frame match their small golden images within 2 per channel
// (VEXRA_UPDATE_GOLDENS=1 writes both). A suite of its own (UIFrameSupport.h).
#include <string>
#include <vector>

#include "Bindings/UIEventTests/Tests/UIFrameStepSupport.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Dropdown.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/Controls/Slider.h"
#include "UI/Controls/Toggle.h"
#include "UI/Masking/RectMask.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

class UIControlsFrame : public SteppedFrameTest
{
protected:
    void SetUp() override
    {
        SteppedFrameTest::SetUp();
        m_GoldenFolder = std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Golden";
    }
    Image* ImageOn(RectTransform* rect, ColorRGBAf tint)
    {
        AddComponent(NativeObject(rect), UI::CanvasRenderer::GetClassTypeStatic());
        Image* image = rect->get_gameObject()->AddComponent<Image>();
        image->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
        image->set_sourceSprite(m_WhiteSprite);
        image->set_Tint(tint);
        return image;
    }
    template <class T>
    T* Control(RectTransform* rect, Graphic* shown)
    {
        T* control = rect->get_gameObject()->template AddComponent<T>();
        TransitionColors colors = control->get_colors();
        colors.fadeDuration = 0.0f;
        control->set_colors(colors);
        control->set_highlightGraphic(shown);
        return control;
    }
    // The scene: every control and its listeners.
    void BuildScene()
    {
        GameObject& root = MakeOverlayScene();

        // The button, top left.
        RectTransform* buttonRect = Node("Button", root, Vector2f(36, 14), Vector2f(-40, 48));
        m_Button = Control<Button>(buttonRect, ImageOn(buttonRect, ColorRGBAf(0.3f, 0.5f, 0.9f, 1)));
        m_Button->get_clickEvent()->AddListener(cv::Delegate<void()>::FromLambda([] { Hear("click"); }));

        // Three toggles in a group, under the button.
        RectTransform* groupRect = Node("Group", root, Vector2f(48, 14), Vector2f(-40, 28));
        ToggleGroup* group = groupRect->get_gameObject()->AddComponent<ToggleGroup>();
        for (int32_t i = 0; i < 3; ++i)
        {
            RectTransform* box = Node(("Toggle" + std::to_string(i)).c_str(), NativeObject(groupRect), Vector2f(12, 12),
                                      Vector2f(-16 + 16 * static_cast<float>(i), 0));
            Toggle* toggle = Control<Toggle>(box, ImageOn(box, ColorRGBAf(0.35f, 0.35f, 0.4f, 1)));
            RectTransform* mark = Node("Mark", NativeObject(box), Vector2f(6, 6));
            toggle->markGraphic = ImageOn(mark, ColorRGBAf(0.95f, 0.9f, 0.3f, 1));
            toggle->set_memberOf(group);
            toggle->set_switchedOn(i == 0);
            static const char* const kNames[] = {"toggle0", "toggle1", "toggle2"};
            const char* name = kNames[i];
            toggle->get_switchChanged()->AddListener(
                SwitchEvent::Action::FromLambda([name](bool on) { Hear(std::string(name) + (on ? " on" : " off")); }));
            m_Toggles.push_back(toggle);
        }

        // The slider, top right: a track, its fill and a knob.
        RectTransform* sliderRect = Node("Slider", root, Vector2f(48, 8), Vector2f(28, 48));
        ImageOn(sliderRect, ColorRGBAf(0.25f, 0.25f, 0.3f, 1));
        RectTransform* fillArea = Node("Fill Area", NativeObject(sliderRect), Vector2f(0, 0));
        fillArea->set_anchorMin(Vector2f(0, 0));
        fillArea->set_anchorMax(Vector2f(1, 1));
        RectTransform* fill = Node("Fill", NativeObject(fillArea), Vector2f(0, 0));
        ImageOn(fill, ColorRGBAf(0.3f, 0.8f, 0.4f, 1));
        RectTransform* knobArea = Node("Knob Area", NativeObject(sliderRect), Vector2f(0, 0));
        knobArea->set_anchorMin(Vector2f(0, 0));
        knobArea->set_anchorMax(Vector2f(1, 1));
        RectTransform* knob = Node("Knob", NativeObject(knobArea), Vector2f(6, 12));
        m_Slider = Control<Slider>(sliderRect, ImageOn(knob, ColorRGBAf(0.9f, 0.9f, 0.9f, 1)));
        m_Slider->set_fillArea(fill);
        m_Slider->set_knobRect(knob);
        m_Slider->get_amountChanged()->AddListener(
            AmountEvent::Action::FromLambda([](float amount) { Hear("slider " + Fixed(amount)); }));

        // The scroll view, bottom left: 30 rows of 10 in a 50 x 60 view, a bar at its right.
        RectTransform* view = Node("Scroll", root, Vector2f(50, 60), Vector2f(-34, -24));
        ImageOn(view, ColorRGBAf(0.2f, 0.22f, 0.3f, 1));
        view->get_gameObject()->AddComponent<RectMask2D>();
        m_Content = Node("Content", NativeObject(view), Vector2f(0, 300));
        m_Content->set_anchorMin(Vector2f(0, 1));
        m_Content->set_anchorMax(Vector2f(1, 1));
        m_Content->set_pivot(Vector2f(0.5f, 1));
        for (int32_t i = 0; i < 30; ++i)
        {
            RectTransform* row = Node(("Row" + std::to_string(i)).c_str(), NativeObject(m_Content), Vector2f(-4, 9),
                                      Vector2f(0, -5 - 10 * static_cast<float>(i)));
            row->set_anchorMin(Vector2f(0, 1));
            row->set_anchorMax(Vector2f(1, 1));
            const float shade = static_cast<float>(i % 6) / 5.0f;
            ImageOn(row, ColorRGBAf(0.9f, 0.3f + 0.6f * shade, 0.25f, 1))->set_HitTarget(false);
        }
        m_Scroll = view->get_gameObject()->AddComponent<ScrollRect>();
        m_Scroll->set_scrolledContent(m_Content);
        m_Scroll->get_positionChanged()->AddListener(ScrollPositionEvent::Action::FromLambda(
            [](Vector2f at) { Hear("scroll " + Fixed(at.y)); }));
        RectTransform* barRect = Node("Bar", root, Vector2f(6, 60), Vector2f(-5, -24));
        ImageOn(barRect, ColorRGBAf(0.15f, 0.15f, 0.2f, 1));
        RectTransform* slide = Node("Sliding Area", NativeObject(barRect), Vector2f(0, 0));
        slide->set_anchorMin(Vector2f(0, 0));
        slide->set_anchorMax(Vector2f(1, 1));
        RectTransform* thumb = Node("Thumb", NativeObject(slide), Vector2f(0, 0));
        m_Bar = Control<Scrollbar>(barRect, ImageOn(thumb, ColorRGBAf(0.7f, 0.7f, 0.8f, 1)));
        m_Bar->set_thumbRect(thumb);
        m_Bar->set_growthDirection(ScrollbarDirection::TowardTop);
        m_Scroll->set_verticalBar(m_Bar);
        m_Bar->get_thumbMoved()->AddListener(ThumbEvent::Action::FromLambda([](float at) { Hear("bar " + Fixed(at)); }));
        m_Scroll->set_scrollsHorizontally(false);

        // The drop-down, bottom right: a face and a template of one row (a toggle with its mark).
        RectTransform* face = Node("Dropdown", root, Vector2f(40, 12), Vector2f(34, 4));
        m_Dropdown = Control<Dropdown>(face, ImageOn(face, ColorRGBAf(0.5f, 0.4f, 0.7f, 1)));
        RectTransform* list = Node("Template", NativeObject(face), Vector2f(0, 36), Vector2f(0, -2));
        list->set_anchorMin(Vector2f(0, 0));
        list->set_anchorMax(Vector2f(1, 0));
        list->set_pivot(Vector2f(0.5f, 1));
        ImageOn(list, ColorRGBAf(0.85f, 0.85f, 0.9f, 1));
        RectTransform* listContent = Node("Content", NativeObject(list), Vector2f(0, 12));
        listContent->set_anchorMin(Vector2f(0, 1));
        listContent->set_anchorMax(Vector2f(1, 1));
        listContent->set_pivot(Vector2f(0.5f, 1));
        RectTransform* item = Node("Item", NativeObject(listContent), Vector2f(-4, 10));
        item->set_anchorMin(Vector2f(0, 0.5f));
        item->set_anchorMax(Vector2f(1, 0.5f));
        Toggle* itemToggle = Control<Toggle>(item, ImageOn(item, ColorRGBAf(0.6f, 0.6f, 0.65f, 1)));
        RectTransform* itemMark = Node("Mark", NativeObject(item), Vector2f(6, 6), Vector2f(-12, 0));
        itemToggle->markGraphic = ImageOn(itemMark, ColorRGBAf(0.2f, 0.3f, 0.9f, 1));
        m_Dropdown->set_listTemplate(list);
        list->get_gameObject()->SetActive(false);
        cv::List<cv::Str>* captions = cv::New<cv::List<cv::Str>>();
        for (const char* caption : {"A", "B", "C"})
            captions->Add(cv::Str(caption));
        m_Dropdown->AppendChoices(captions);
        m_Dropdown->get_selectionChanged()->AddListener(
            DropdownValueEvent::Action::FromLambda([](int32_t index) { Hear("dropdown " + std::to_string(index)); }));
    }
    float ContentY() { return m_Content->get_anchoredPosition().y; }

    Button* m_Button = nullptr;
    cv::ScannedVector<Toggle*> m_Toggles;
    Slider* m_Slider = nullptr;
    ScrollRect* m_Scroll = nullptr;
    RectTransform* m_Content = nullptr;
    Scrollbar* m_Bar = nullptr;
    Dropdown* m_Dropdown = nullptr;
};

TEST_F(UIControlsFrame, ScriptedScenariosGiveTheirGoldenTracesAndFrames)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    BuildScene();
    // The module wakes on a first finger off the controls.
    Step("activate", {FrameTouches::At(1, 0, Vector2f(2, 2))});
    Step("settle", {FrameTouches::At(1, 3, Vector2f(2, 2))});
    m_Trace.clear();

    // A click on the button.
    Step("press", {Finger(0, Vector2f(-40, 48))});
    Step("release", {Finger(3, Vector2f(-40, 48))});
    ExpectTrace("controls-click");
    ExpectPart(Vector2f(-36, 40), "UIControlsTopLeft.ppm.txt");

    // A drag on the slider from its left end to three quarters.
    Step("press", {Finger(0, Vector2f(6, 48))});
    Value("amount", m_Slider->get_amount());
    for (float x : {12.0f, 20.0f, 28.0f, 40.0f})
    {
        Step("drag", {Finger(1, Vector2f(x, 48))});
        Value("amount", m_Slider->get_amount());
    }
    Step("release", {Finger(3, Vector2f(40, 48))});
    ExpectTrace("controls-slider");

    // A fling up the scroll view, then a pull past its top and the spring back.
    Step("press", {Finger(0, Vector2f(-34, -40))});
    for (int32_t i = 1; i <= 4; ++i)
        Step("flick", {Finger(1, Vector2f(-34, -40 + 8.0f * static_cast<float>(i)))});
    Step("release", {Finger(3, Vector2f(-34, -8))});
    for (int32_t i = 0; i < 20; ++i)
    {
        Step("glide");
        Value("content", ContentY());
    }
    ExpectPart(Vector2f(-30, -10), "UIControlsScrolled.ppm.txt");
    m_Scroll->set_verticalFraction(1.0f);
    Step("top");
    Step("press", {Finger(0, Vector2f(-34, -10))});
    Step("pull", {Finger(1, Vector2f(-34, -20))});
    Step("pull", {Finger(1, Vector2f(-34, -40))});
    Value("content", ContentY());
    Step("release", {Finger(3, Vector2f(-34, -40))});
    for (int32_t i = 0; i < 30; ++i)
    {
        Step("spring");
        Value("content", ContentY());
    }
    ExpectTrace("controls-scroll");

    // Arrow keys from the button: down to the first toggle, right to the second, submit.
    m_System->SelectObject(m_Button->get_gameObject());
    Step("selected");
    for (int32_t code : {274, 275})
    {
        GetInputManager().SetKeyState(code, true);
        Step(code == 274 ? "down" : "right");
        GetInputManager().SetKeyState(code, false);
        Step("released");
        m_Trace += "  selected " + Utf8Of(m_System->get_selectedObject()->get_name()) + "\n";
    }
    GetInputManager().SetKeyState(13, true);
    Step("submit");
    GetInputManager().SetKeyState(13, false);
    // The marks fade over 0.1 s.
    for (int32_t i = 0; i < 8; ++i)
        Step("released");
    ExpectTrace("controls-keys");
    ExpectPart(Vector2f(-36, 40), "UIControlsToggled.ppm.txt");

    // The drop-down: a tap opens it, a tap on the third row chooses it.
    Step("press", {Finger(0, Vector2f(34, 4))});
    Step("release", {Finger(3, Vector2f(34, 4))});
    // The shield's image takes the test's material (the engine's default UI material is not
    // loaded here); it is transparent either way.
    ASSERT_NE(m_Dropdown->clickShield, nullptr);
    m_Dropdown->clickShield->GetComponent<Image>()->set_Material(
        static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
    for (int32_t i = 0; i < 12; ++i)
        Step("fade in");
    m_Trace += "  open " + std::to_string(m_Dropdown->get_isOpen() ? 1 : 0) + "\n";
    ExpectPart(Vector2f(34, -12), "UIControlsDropdownOpen.ppm.txt");
    Step("press", {Finger(0, Vector2f(34, -28))});
    Step("release", {Finger(3, Vector2f(34, -28))});
    for (int32_t i = 0; i < 12; ++i)
        Step("fade out");
    m_Trace += "  open " + std::to_string(m_Dropdown->get_isOpen() ? 1 : 0) + "\n";
    m_Trace += "  selected " + std::to_string(m_Dropdown->get_selected()) + "\n";
    ExpectTrace("controls-dropdown");
}
}  // namespace
}  // namespace UIEventTests
