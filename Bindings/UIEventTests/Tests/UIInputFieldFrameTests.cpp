// The input fields' acceptance scene, drawn for real and driven by scripted input: on an overlay
// canvas (128 x 128, its point (x, y) the screen's pixel (64 + x, 64 + y)) four one-line fields (free
// text, an e-mail address, a hidden text, one edited through the on-screen keyboard) and a
// multi-line field, each a light panel with a text in the test font. Taps go through the standalone
// module and the graphic raycaster, keys through the GUI event queue, the keyboard's typing and
// closing as the shell reports them, one player frame a step. Each scenario's events, values and
// caret positions match Tests/Golden/inputfield-<scenario>.txt and the field drawn after editing
// its golden image within 2 per channel (VEXRA_UPDATE_GOLDENS=1 writes both). A suite of its own.
#include <string>
#include <vector>

#include "Bindings/Tests/TestFont.h"
#include "Bindings/UIEventTests/Tests/UIFrameStepSupport.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/PlatformIdentity.h"
#include "UI/Controls/InputField.h"
#include "Kits/Corvic/Scanned.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::RectTransform;

std::string FrameFieldText(cv::Str text)
{
    std::string out;
    for (int32_t i = 0; !text.IsNull() && i < text.Length(); ++i)
    {
        const char16_t c = text.Chars()[i];
        out += c == u'\n' ? std::string("\\n") : std::string(1, c < 128 ? static_cast<char>(c) : '?');
    }
    return out;
}

class UIInputFieldFrame : public SteppedFrameTest
{
protected:
    void SetUp() override
    {
        SteppedFrameTest::SetUp();
        m_GoldenFolder = std::string(VEXRA_SOURCE_DIR) + "/Bindings/UIEventTests/Tests/Golden";
        SetRuntimePlatformForTests(13);
        GetGUIEventManager().Clear();
    }
    void ReleaseScene() override
    {
        GetGUIEventManager().Clear();
        ResetKeyboard();
        SetRuntimePlatformForTests(-1);
        SteppedFrameTest::ReleaseScene();
    }
    // The shell shows a keyboard a script asked for; the caret objects take the test's material
    // (the engine's default UI material is not loaded here).
    void BeforeFrame() override
    {
        if (TakeKeyboardShowRequest())
            IOSKeyboardShow();
        for (InputField* field : m_Fields)
            if (field->caretRenderer != nullptr)
                field->caretRenderer->SetMaterial(
                    static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)),
                    static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(m_White)));
    }
    InputField* Field(const char* name, GameObject& root, Vector2f at, Vector2f size, LineMode mode)
    {
        RectTransform* rect = Node(name, root, size, at);
        AddComponent(NativeObject(rect), UI::CanvasRenderer::GetClassTypeStatic());
        Image* back = rect->get_gameObject()->AddComponent<Image>();
        back->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
        back->set_sourceSprite(m_WhiteSprite);
        back->set_Tint(ColorRGBAf(0.85f, 0.87f, 0.9f, 1));
        InputField* field = rect->get_gameObject()->AddComponent<InputField>();
        TransitionColors colors = field->get_colors();
        colors.fadeDuration = 0.0f;
        field->set_colors(colors);
        field->set_highlightGraphic(back);
        RectTransform* label = Node("Text", NativeObject(rect), Vector2f(-4, -2));
        label->set_anchorMin(Vector2f(0, 0));
        label->set_anchorMax(Vector2f(1, 1));
        AddComponent(NativeObject(label), UI::CanvasRenderer::GetClassTypeStatic());
        Text* text = label->get_gameObject()->AddComponent<Text>();
        text->set_Material(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)));
        text->set_fontAsset(m_Font);
        text->set_pointSize(10);
        text->set_anchor(TextAnchor::UpperLeft);
        text->set_Tint(ColorRGBAf(0.1f, 0.1f, 0.15f, 1));
        field->set_textWidget(text);
        field->set_lineMode(mode);
        field->set_cursorBlinkRate(0.0f);
        const char* tag = name;
        field->get_onValueChanged()->AddListener(ValueChangeEvent::Action::FromLambda(
            [tag](cv::Str value) { Hear(std::string(tag) + " changed '" + FrameFieldText(value) + "'"); }));
        field->get_onEditEnded()->AddListener(EditEndEvent::Action::FromLambda(
            [tag](cv::Str value) { Hear(std::string(tag) + " ended '" + FrameFieldText(value) + "'"); }));
        m_Fields.push_back(field);
        return field;
    }
    void BuildScene()
    {
        GameObject& root = MakeOverlayScene();
        TextRendering::Font* nativeFont = testfont::MakeFont(m_Made);
        Material* fontMaterial = Material::CreateMaterial(m_Shader, 0);
        fontMaterial->SetTexture(FastPropertyName("_MainTex").index, nativeFont->m_Texture);
        m_Objects.insert(m_Objects.begin(), fontMaterial);
        nativeFont->m_DefaultMaterial = PPtr<Object>::FromInstanceID(fontMaterial->GetInstanceID());
        m_Font = static_cast<VexraEngine::Font*>(Scripting::WrapperForObject(nativeFont));

        m_Free = Field("free", root, Vector2f(0, 50), Vector2f(100, 14), LineMode::OneLine);
        m_Mail = Field("mail", root, Vector2f(0, 32), Vector2f(100, 14), LineMode::OneLine);
        m_Mail->set_contentKind(ContentKind::MailAddress);
        m_Hidden = Field("hidden", root, Vector2f(0, 14), Vector2f(100, 14), LineMode::OneLine);
        m_Hidden->set_contentKind(ContentKind::HiddenText);
        m_Keyed = Field("keyed", root, Vector2f(0, -4), Vector2f(100, 14), LineMode::OneLine);
        m_Keyed->set_hidesMobileInput(true);
        m_Many = Field("many", root, Vector2f(0, -36), Vector2f(100, 34), LineMode::ManyLinesNewline);
    }
    static void Press(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        QueueKeyDown(keyCode, character, modifiers);
    }
    // The keys a step sends, each a typed character.
    void TypeStep(const char* label, const char* ascii)
    {
        for (const char* c = ascii; *c != 0; ++c)
            Press(0, static_cast<char16_t>(*c));
        Step(label);
    }
    void KeyStep(const char* label, int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        Press(keyCode, character, modifiers);
        Step(label);
    }
    void Tap(Vector2f at)
    {
        Step("press", {Finger(0, at)});
        Step("release", {Finger(3, at)});
        Step("begin");
    }
    void State(InputField* field)
    {
        Note("value '" + FrameFieldText(field->get_textValue()) + "' anchor " + std::to_string(field->anchorPos) +
             " focus " + std::to_string(field->focusPos) + " editing " + std::to_string(field->get_isEditing() ? 1 : 0) +
             " shown '" + FrameFieldText(field->get_textWidget()->get_content()) + "'");
    }
    void Clipboard() { Note("clipboard '" + FrameFieldText(VexraEngine::GUIUtility::get_systemCopyBuffer()) + "'"); }

    VexraEngine::Font* m_Font = nullptr;
    cv::ScannedVector<InputField*> m_Fields;
    InputField* m_Free = nullptr;
    InputField* m_Mail = nullptr;
    InputField* m_Hidden = nullptr;
    InputField* m_Keyed = nullptr;
    InputField* m_Many = nullptr;
};

TEST_F(UIInputFieldFrame, ScriptedEditsGiveTheirGoldenTracesAndFrames)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    BuildScene();
    VexraEngine::GUIUtility::set_systemCopyBuffer(CV_LIT(u""));
    Step("start");
    m_Trace.clear();

    // Typing, word moves, a selection copied and pasted at the end, on one line.
    Tap(Vector2f(0, 50));
    State(m_Free);
    TypeStep("type", "hello world");
    State(m_Free);
    KeyStep("word left", 276, 0, 2);
    State(m_Free);
    KeyStep("shift left", 276, 0, 1);
    KeyStep("shift left", 276, 0, 1);
    State(m_Free);
    KeyStep("copy", 99, u'c', 2);
    Clipboard();
    KeyStep("end", 279);
    KeyStep("paste", 118, u'v', 2);
    State(m_Free);
    KeyStep("word left", 276, 0, 2);
    KeyStep("shift word right", 275, 0, 3);
    State(m_Free);
    ExpectTrace("inputfield-typing");
    ExpectPart(Vector2f(-26, 40), "UIInputFieldTyping.ppm.txt");

    // The e-mail field keeps one at sign and no doubled points; Return ends the edit.
    Tap(Vector2f(0, 32));
    TypeStep("type", "me@x@y..z");
    State(m_Mail);
    KeyStep("return", 13, 10);
    State(m_Mail);
    ExpectTrace("inputfield-email");
    ExpectPart(Vector2f(-26, 32), "UIInputFieldMail.ppm.txt");

    // The hidden field shows asterisks, selects everything and copies nothing.
    Tap(Vector2f(0, 14));
    TypeStep("type", "pin 42");
    State(m_Hidden);
    KeyStep("select all", 97, u'a', 2);
    KeyStep("copy", 99, u'c', 2);
    Clipboard();
    State(m_Hidden);
    ExpectTrace("inputfield-masked");
    ExpectPart(Vector2f(-26, 14), "UIInputFieldMasked.ppm.txt");
    KeyStep("return", 13, 10);

    // Several lines: Return breaks the line, word and line moves, a cut and a paste.
    Tap(Vector2f(0, -36));
    TypeStep("type", "one two");
    KeyStep("return", 13, 13);
    TypeStep("type", "three");
    State(m_Many);
    KeyStep("word left", 276, 0, 2);
    KeyStep("up", 273);
    State(m_Many);
    KeyStep("shift down", 274, 0, 1);
    State(m_Many);
    KeyStep("cut", 120, u'x', 2);
    Clipboard();
    State(m_Many);
    KeyStep("end", 279);
    KeyStep("paste", 118, u'v', 2);
    State(m_Many);
    KeyStep("shift left", 276, 0, 1);
    KeyStep("shift left", 276, 0, 1);
    KeyStep("shift left", 276, 0, 1);
    State(m_Many);
    ExpectTrace("inputfield-multiline");
    ExpectPart(Vector2f(-26, -36), "UIInputFieldMultiLine.ppm.txt");

    // The on-screen keyboard: its text is confirmed, then a second edit is cancelled.
    SetRuntimePlatformForTests(8);
    Tap(Vector2f(0, -4));
    Step("shown");
    Note("keyboard '" + IOSKeyboardGetText() + "' active " + std::to_string(IOSKeyboardIsActive() ? 1 : 0));
    IOSKeyboardUserText("typed");
    Step("typed");
    State(m_Keyed);
    IOSKeyboardUserFinished(false);
    Step("confirmed");
    State(m_Keyed);
    Tap(Vector2f(0, -4));
    Step("shown");
    IOSKeyboardUserText("other");
    Step("typed");
    State(m_Keyed);
    IOSKeyboardUserFinished(true);
    Step("cancelled");
    State(m_Keyed);
    ExpectTrace("inputfield-keyboard");
    ExpectPart(Vector2f(-26, -4), "UIInputFieldKeyboard.ppm.txt");
}
}  // namespace
}  // namespace UIEventTests
