// The text editor's commands, and text fields: the mouse placing the cursor and selecting, keys
// editing the focused field only, the maximum length, Tab selecting all, the cursor and selection
// drawn under the text (glyphs 8 points wide, lines 16 points high), scrolling, password masks,
// the font's characters, the input method's composition, the blink, and the on-screen keyboard.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITextEditor.h"
#include "Runtime/IMGUI/ITextRendering.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/TimeAndInput/Tests/TimeAndInputTestFixture.h"

namespace
{
std::u16string U(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

InputEvent Key(uint16_t keyCode, int32_t modifiers = 0, uint16_t character = 0)
{
    InputEvent event;
    event.type = kEventKeyDown;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    event.character = character;
    return event;
}

TEST(GUITextEditor, CommandsMoveSelectAndDelete)
{
    constexpr int32_t shift = kGUIModifierShift;
    struct Case
    {
        const char* name;
        const char* text;
        int32_t cursor, selectIndex;
        std::vector<InputEvent> keys;
        const char* result;
        int32_t resultCursor, resultSelect;
        bool changed;   // by the last key
    };
    const Case cases[] = {
        {"left then backspace", "abcd", 4, 4, {Key(kGUIKeyLeft), Key(kGUIKeyBackspace)}, "abd", 2, 2, true},
        {"backspace at the start", "abc", 0, 0, {Key(kGUIKeyBackspace)}, "abc", 0, 0, false},
        {"delete at the end", "abc", 3, 3, {Key(kGUIKeyDelete)}, "abc", 3, 3, false},
        {"delete before the cursor's character", "abc", 1, 1, {Key(kGUIKeyDelete)}, "ac", 1, 1, true},
        {"shift-left selects, delete removes it", "abcd", 4, 4,
         {Key(kGUIKeyLeft, shift), Key(kGUIKeyLeft, shift), Key(kGUIKeyDelete)}, "ab", 2, 2, true},
        {"left collapses a selection to its start", "abcd", 3, 1, {Key(kGUIKeyLeft)}, "abcd", 1, 1, false},
        {"right collapses a selection to its end", "abcd", 1, 3, {Key(kGUIKeyRight)}, "abcd", 3, 3, false},
        {"home and shift-end", "abcd", 2, 2, {Key(kGUIKeyHome), Key(kGUIKeyEnd, shift)}, "abcd", 4, 0, false},
        {"select all with control-A", "abcd", 1, 1, {Key(kGUIKeyA, kGUIModifierControl)}, "abcd", 4, 0, false},
        {"moves stop at the ends", "ab", 0, 0, {Key(kGUIKeyLeft), Key(kGUIKeyRight), Key(kGUIKeyRight), Key(kGUIKeyRight)},
         "ab", 2, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUITextEditor editor;
        editor.SetText(U(c.text));
        editor.cursor = c.cursor;
        editor.selectIndex = c.selectIndex;
        bool changed = false;
        for (const InputEvent& key : c.keys)
            EXPECT_TRUE(editor.HandleKeyEvent(key, changed));
        EXPECT_EQ(editor.text, U(c.result));
        EXPECT_EQ(editor.cursor, c.resultCursor);
        EXPECT_EQ(editor.selectIndex, c.resultSelect);
        EXPECT_EQ(changed, c.changed);
    }
    GUITextEditor editor;
    bool changed = true;
    EXPECT_FALSE(editor.HandleKeyEvent(Key(kGUIKeyA, 0, 'a'), changed)) << "a plain letter is typed, not a command";
    EXPECT_FALSE(changed);
}

TEST(GUITextEditor, WordsLinesAndReplacement)
{
    GUITextEditor editor;
    editor.SetText(U("hello big world"));
    editor.MoveCursorTo(7, false);
    editor.SelectWordAtCursor();
    EXPECT_EQ(editor.SelectedText(), U("big"));
    editor.ReplaceSelection(U("small"));
    EXPECT_EQ(editor.text, U("hello small world"));
    EXPECT_EQ(editor.cursor, 11);
    EXPECT_FALSE(editor.HasSelection());
    editor.SetText(U("ab"));
    EXPECT_EQ(editor.cursor, 2) << "indices stay inside a shorter text";

    editor.multiline = true;
    editor.SetText(U("one\ntwo\nthree"));
    editor.MoveCursorTo(5, false);   // "t|wo"
    bool changed = false;
    editor.HandleKeyEvent(Key(kGUIKeyUp), changed);
    EXPECT_EQ(editor.cursor, 0);
    editor.MoveCursorTo(5, false);
    editor.HandleKeyEvent(Key(kGUIKeyDown), changed);
    EXPECT_EQ(editor.cursor, 8);
    editor.HandleKeyEvent(Key(kGUIKeyEnd), changed);
    EXPECT_EQ(editor.cursor, 13);
    editor.OnFocus();
    EXPECT_EQ(editor.cursor, 0) << "a multi-line field gains focus with the cursor at the start";
}

struct LineText
{
    Vector2f size;
};

class LineTextRendering final : public TextRendering::ITextRendering
{
public:
    TextRendering::TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t* text, int32_t length, TextRendering::Font&,
                                                             int32_t, int32_t, bool, bool, ColorRGBA32, int32_t, float,
                                                             float, float, float, int32_t) override
    {
        laidOut.assign(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length));
        m_Last.size = Vector2f(8.0f * static_cast<float>(length), 16.0f);
        return *reinterpret_cast<TextRendering::TextMeshGeneratorCacheEntry*>(&m_Last);
    }
    Vector2f GetCursorPosition(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf& rect,
                               int32_t index) override
    {
        return Vector2f(rect.x + 8.0f * static_cast<float>(index), rect.y);
    }
    int32_t GetCursorIndex(const TextRendering::TextMeshGeneratorCacheEntry&, const Rectf& rect,
                           const Vector2f& point) override
    {
        return std::max(0, static_cast<int32_t>(std::floor((point.x - rect.x) / 8.0f + 0.5f)));
    }
    void Flush() override {}
    int32_t GetCharacterIndexAtWidth(TextRendering::Font&, const uint16_t*, int32_t length, int32_t, int32_t,
                                     float width) override
    {
        return std::clamp(static_cast<int32_t>(std::floor(width / 8.0f)), 0, length);
    }

    // The last text laid out (what a field showed).
    std::u16string laidOut;

private:
    LineText m_Last;
};

char g_LineFont;
struct TextFieldDraw
{
    Rectf rect;
    int32_t texture;
};
std::vector<TextFieldDraw> g_TextFieldDraws;

// One font of 8-point glyphs and 16-point lines; drawn rectangles are recorded.
GUIStyleResources LineTextResources()
{
    GUIStyleResources resources;
    resources.getFont = [](int32_t) { return reinterpret_cast<TextRendering::Font*>(&g_LineFont); };
    resources.getDefaultFont = [] { return reinterpret_cast<TextRendering::Font*>(&g_LineFont); };
    resources.getFontMetrics = [](TextRendering::Font&, int32_t& size, float& lineSpacing) {
        size = 14;
        lineSpacing = 16.0f;
        return true;
    };
    resources.getTextSize = [](const TextRendering::TextMeshGeneratorCacheEntry& entry) {
        return reinterpret_cast<const LineText&>(entry).size;
    };
    resources.drawTexture = [](const Rectf& rect, int32_t texture, const GUIStyleOffset&, const ColorRGBAf&) {
        g_TextFieldDraws.push_back({rect, texture});
    };
    return resources;
}

class GUITextFieldTest : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        SetITextRendering(&m_Text);
        GUIStyleResources resources = LineTextResources();
        resources.fontHasCharacter = [](TextRendering::Font&, char16_t c) { return c >= 32 && c != u'~'; };
        SetGUIStyleResources(resources);
        IOSKeyboardSetAvailable(false);
        m_Style.m_Font.instanceID = 1;
        m_Style.m_Padding = {2, 2, 3, 3};
        g_TextFieldDraws.clear();
    }
    void TearDown() override
    {
        IOSKeyboardSetAvailable(true);
        ResetKeyboard();
        SetGUIStyleResources({});
        SetITextRendering(nullptr);
        GUIManagerTest::TearDown();
    }
    // A script with one text field at (10, 10, 200, 22) (text starting at x = 12) after a button.
    void Send(InputEvent event)
    {
        Manager().DoGUIEvent(event, true);
        lastType = event.type;
    }
    void Click(float x, int32_t clickCount = 1, int32_t modifiers = 0)
    {
        InputEvent down = MouseEvent(kEventMouseDown, x, 20);
        down.clickCount = clickCount;
        down.modifiers = modifiers;
        Send(down);
        Send(MouseEvent(kEventMouseUp, x, 20));
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c != 0; ++c)
            Send(KeyEvent(static_cast<uint16_t>(*c), false));
    }
    GUITestScript Script()
    {
        return GUITestScript(1, [this](GUIState& state) {
            GUIStyleOps::DoButton(state, Rectf(10, 40, 50, 20), GUIContent(), m_Style);
            changed |= GUIStyleOps::DoTextField(state, Rectf(10, 10, 200, 22), text, maxLength, false, m_Style, options);
            guiChanged = state.changed != 0;
        });
    }
    void Repaint()
    {
        InputEvent repaint(0);
        repaint.type = kEventRepaint;
        g_TextFieldDraws.clear();
        Send(repaint);
    }

    LineTextRendering m_Text;
    GUIStyle m_Style;
    std::u16string text = U("hello");
    int32_t maxLength = -1;
    GUITextFieldOptions options;
    bool changed = false;
    bool guiChanged = false;
    int64_t lastType = kEventIgnore;
};

TEST_F(GUITextFieldTest, KeysEditOnlyTheFocusedFieldAtTheCursor)
{
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Type("x");
    EXPECT_EQ(lastType, kEventKeyDown) << "an unfocused field leaves keys alone";
    EXPECT_EQ(text, U("hello"));

    Click(12 + 8 * 2);   // between "he" and "llo"
    EXPECT_EQ(lastType, kEventUsed);
    EXPECT_NE(KeyboardControl(0), 0);
    Type("XY");
    EXPECT_EQ(text, U("heXYllo"));
    EXPECT_TRUE(changed);
    Send(Key(kGUIKeyBackspace));
    EXPECT_EQ(lastType, kEventUsed);
    EXPECT_EQ(text, U("heXllo"));
    Send(Key(kGUIKeyLeft, kGUIModifierShift));
    Send(Key(kGUIKeyLeft, kGUIModifierShift));
    Type("_");
    EXPECT_EQ(text, U("h_llo")) << "a typed character replaces the selection";

    Send(KeyEvent('\n', false));
    EXPECT_EQ(text, U("h_llo")) << "a single-line field takes no line feed";
    EXPECT_EQ(lastType, kEventKeyDown);

    Click(12 + 8 * 1, 2);   // a double press selects the word
    Type("W");
    EXPECT_EQ(text, U("W"));

    // A press outside every control clears keyboard control; keys then pass by.
    Click(500);
    EXPECT_EQ(KeyboardControl(0), 0);
    Type("z");
    EXPECT_EQ(text, U("W"));
    Manager().RemoveGUIBehaviour(script);
}

TEST_F(GUITextFieldTest, DragsSelectAndTheMaximumLengthCutsTheText)
{
    maxLength = 6;
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Send(MouseEvent(kEventMouseDown, 12 + 8 * 1, 20));
    Send(MouseEvent(kEventMouseDrag, 12 + 8 * 4, 20));
    EXPECT_EQ(lastType, kEventUsed);
    Send(MouseEvent(kEventMouseUp, 12 + 8 * 4, 20));
    EXPECT_EQ(GetGUIControlState().hotControl, 0);
    Type("ABCDEFGH");   // "ello"[0..3) -> typed text, cut at six characters
    EXPECT_EQ(text, U("hABCDE"));
    text = U("a much longer text");
    InputEvent repaint(0);
    repaint.type = kEventRepaint;
    Send(repaint);
    EXPECT_EQ(text, U("a much")) << "a text longer than the maximum is cut on every pass";
    Manager().RemoveGUIBehaviour(script);
}

TEST_F(GUITextFieldTest, TabSelectsAllAndRepaintDrawsTheCursorOrSelection)
{
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Send(KeyEvent('\t', false));   // the button is not focusable: the field is next
    ASSERT_NE(KeyboardControl(0), 0);
    InputEvent repaint(0);
    repaint.type = kEventRepaint;
    Send(repaint);
    // Tab focus selects the whole text: one rectangle over its five glyphs, one line high.
    ASSERT_EQ(g_TextFieldDraws.size(), 1u);
    EXPECT_EQ(g_TextFieldDraws[0].rect, Rectf(12, 13, 8 * 5 + 1, 16));
    Send(Key(kGUIKeyEnd));
    g_TextFieldDraws.clear();
    Send(repaint);
    ASSERT_EQ(g_TextFieldDraws.size(), 1u) << "the cursor";
    EXPECT_EQ(g_TextFieldDraws[0].rect, Rectf(12 + 8 * 5, 13, 1, 16));
    Manager().RemoveGUIBehaviour(script);
}
TEST_F(GUITextFieldTest, ALongTextScrollsToKeepTheCursorInsideTheField)
{
    // The content is 196 points wide (24.5 glyphs); the text is 40 glyphs.
    text = U("abcdefghijabcdefghijabcdefghijabcdefghij");
    m_Style.m_TextClipping = 1;
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Click(12 + 8 * 20);
    Send(Key(kGUIKeyEnd));
    Repaint();
    // The cursor at 320 points into the text is the field's last visible point: scrolled by 125.
    ASSERT_EQ(g_TextFieldDraws.size(), 1u);
    EXPECT_EQ(g_TextFieldDraws[0].rect, Rectf(12 + 320 - 125, 13, 1, 16));
    EXPECT_EQ(m_Text.laidOut, text) << "the whole text is drawn, shifted";

    Click(12 + 8 * 3);   // on the scrolled text: glyph 3 + 125 / 8 = index 19
    Type("_");
    EXPECT_EQ(text, U("abcdefghijabcdefghi_jabcdefghijabcdefghij"));
    Send(Key(kGUIKeyHome));
    Repaint();
    ASSERT_EQ(g_TextFieldDraws.size(), 1u);
    EXPECT_EQ(g_TextFieldDraws[0].rect, Rectf(12, 13, 1, 16)) << "back at the start, the text is not scrolled";

    Manager().RemoveGUIBehaviour(script);
}

TEST_F(GUITextFieldTest, APasswordFieldShowsItsMaskAndEditsItsText)
{
    options.maskCharacter = u'*';
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Repaint();
    EXPECT_EQ(m_Text.laidOut, U("*****"));
    Click(12 + 8 * 2);
    Type("X");
    EXPECT_EQ(text, U("heXllo"));
    Repaint();
    EXPECT_EQ(m_Text.laidOut, U("******")) << "the focused field shows the mask too";
    Manager().RemoveGUIBehaviour(script);
}

TEST_F(GUITextFieldTest, CharactersTheFontLacksAreIgnoredAndTheBlinkHidesOnlyTheCursor)
{
    GUITestScript script = Script();
    Manager().AddGUIBehaviour(script);
    Click(12 + 8 * 5);
    Type("a~");
    EXPECT_EQ(lastType, kEventKeyDown) << "the font has no '~': the key is left to others";
    Type("b");
    EXPECT_EQ(text, U("helloab"));

    options.cursorShown = false;
    Repaint();
    EXPECT_TRUE(g_TextFieldDraws.empty()) << "no cursor in the blink's dark half";
    Send(Key(kGUIKeyLeft, kGUIModifierShift));
    Repaint();
    EXPECT_EQ(g_TextFieldDraws.size(), 1u) << "a selection is drawn all the same";
    Manager().RemoveGUIBehaviour(script);

    struct Case
    {
        float speed;
        double now, lastInput;
        bool shown;
    };
    const Case cases[] = {
        {0.0f, 10.3, 10.0, true},   {-1.0f, 10.3, 10.0, true}, {2.0f, 10.0, 10.0, true},
        {2.0f, 10.2, 10.0, true},   {2.0f, 10.3, 10.0, false}, {2.0f, 10.6, 10.0, true},
        {1.0f, 10.75, 10.0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GUICursorBlinkShown(c.speed, c.now, c.lastInput), c.shown) << c.speed << " at " << c.now - c.lastInput;
}

TEST_F(GUITextFieldTest, CharactersThatFitLeaveOutThePadding)
{
    EXPECT_EQ(GUIStyleOps::GetNumCharactersThatFitWithinWidth(m_Style, U("abcdefgh"), 4 + 8 * 3 + 5), 3);
    EXPECT_EQ(GUIStyleOps::GetNumCharactersThatFitWithinWidth(m_Style, U("ab"), 100), 2);
    SetITextRendering(nullptr);
    EXPECT_EQ(GUIStyleOps::GetNumCharactersThatFitWithinWidth(m_Style, U("abcdefgh"), 100), 0);
}

// The on-screen keyboard, as the shell would drive it: shown after the request, typed into, closed.
TEST_F(GUITextFieldTest, APressOpensTheScreenKeyboardWhoseTextComesBackUntilItIsDone)
{
    IOSKeyboardSetAvailable(true);
    std::u16string other = U("second");
    GUITestScript script(1, [&](GUIState& state) {
        changed |= GUIStyleOps::DoTextField(state, Rectf(10, 10, 200, 22), text, 8, false, m_Style, options);
        GUIStyleOps::DoTextField(state, Rectf(10, 50, 200, 22), other, -1, true, m_Style);
        guiChanged = state.changed != 0;
    });
    Manager().AddGUIBehaviour(script);
    Type("x");
    EXPECT_EQ(text, U("hello")) << "keys do not edit a touch field";

    options.maskCharacter = u'*';
    Click(20);
    EXPECT_EQ(GetGUIControlState().hotControl, 0) << "the release lets the field go";
    EXPECT_NE(KeyboardControl(0), 0);
    ASSERT_TRUE(TakeKeyboardShowRequest());
    EXPECT_EQ(IOSKeyboardGetText(), "hello");
    EXPECT_TRUE(IOSKeyboardGetParams().secure);
    EXPECT_FALSE(IOSKeyboardGetParams().multiline);
    IOSKeyboardShow();
    IOSKeyboardUserText("hello there");
    Repaint();
    EXPECT_EQ(text, U("hello th")) << "the keyboard's text, cut to the field's length";
    EXPECT_TRUE(changed);
    EXPECT_FALSE(guiChanged) << "not changed until the keyboard is done";

    IOSKeyboardUserFinished(false);
    Repaint();
    EXPECT_TRUE(guiChanged);
    IOSKeyboardSetText("ignored");
    Repaint();
    EXPECT_EQ(text, U("hello th")) << "a closed keyboard's text is not taken again";

    // The second field takes the keyboard; the first no longer reads it.
    InputEvent down = MouseEvent(kEventMouseDown, 20, 60);
    Send(down);
    Send(MouseEvent(kEventMouseUp, 20, 60));
    EXPECT_TRUE(IOSKeyboardGetParams().multiline);
    EXPECT_FALSE(IOSKeyboardGetParams().secure);
    IOSKeyboardShow();
    IOSKeyboardUserText("typed");
    Repaint();
    EXPECT_EQ(other, U("typed"));
    EXPECT_EQ(text, U("hello th"));

    // Text that is not UTF-8 from the platform is reported once and leaves the field as it was.
    LogCapture log;
    IOSKeyboardUserText("ok \x80 more");
    Repaint();
    Repaint();
    EXPECT_EQ(other, U("typed"));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "The on-screen keyboard's text is not UTF-8 text; the text field ignores it");
    Manager().RemoveGUIBehaviour(script);
}
}  // namespace

// The input method's composing text, from the input manager.
class GUITextFieldCompositionTest : public ManagersTest
{
};

TEST_F(GUITextFieldCompositionTest, TheCompositionIsDrawnUnderlinedAtTheCursorAndEndsWithItsKey)
{
    GUIManagerScope manager;
    LineTextRendering rendering;
    SetITextRendering(&rendering);
    SetGUIStyleResources(LineTextResources());
    IOSKeyboardSetAvailable(false);

    GUIStyle style;
    std::u16string text = U("abcd");
    GUITestScript script(1, [&](GUIState& state) {
        GUIStyleOps::DoTextField(state, Rectf(0, 0, 200, 16), text, -1, false, style);
    });
    GetGUIManagerIfExists()->AddGUIBehaviour(script);
    auto send = [](InputEvent event) { GetGUIManagerIfExists()->DoGUIEvent(event, true); };
    send(MouseEvent(kEventMouseDown, 8 * 2, 8));
    send(MouseEvent(kEventMouseUp, 8 * 2, 8));
    m_Input->SetCompositionString("xy");
    InputEvent repaint(0);
    repaint.type = kEventRepaint;
    g_TextFieldDraws.clear();
    send(repaint);
    EXPECT_EQ(rendering.laidOut, U("abxycd"));
    // The underline from index 2 to 4 (16 to 32 points), 1 point thick at the line's foot, then the
    // cursor after the composition.
    ASSERT_EQ(g_TextFieldDraws.size(), 2u);
    EXPECT_EQ(g_TextFieldDraws[0].rect, Rectf(16, 16 * 0.95f - 1, 17, 1));
    EXPECT_EQ(g_TextFieldDraws[1].rect, Rectf(32, 0, 1, 16));

    send(KeyEvent(0, false));   // the composition's end, with a selection to replace
    EXPECT_EQ(text, U("abcd")) << "no selection: nothing goes";
    InputEvent shiftRight = KeyEvent(0, true);
    shiftRight.keyCode = kGUIKeyRight;
    send(shiftRight);
    send(KeyEvent(0, false));
    EXPECT_EQ(text, U("abd"));
    m_Input->SetCompositionString("");

    GetGUIManagerIfExists()->RemoveGUIBehaviour(script);
    IOSKeyboardSetAvailable(true);
    SetGUIStyleResources({});
    SetITextRendering(nullptr);
}
