// The text editor's commands, and text fields: the mouse placing the cursor and selecting, keys
// editing the focused field only, the maximum length, Tab selecting all, and the cursor and
// selection drawn under the text (glyphs 8 points wide, lines 16 points high).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUITextEditor.h"
#include "Runtime/IMGUI/ITextRendering.h"
#include "Runtime/IMGUI/Tests/GUITestScript.h"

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
    TextRendering::TextMeshGeneratorCacheEntry& GetGenerator(const uint16_t*, int32_t length, TextRendering::Font&,
                                                             int32_t, int32_t, bool, bool, ColorRGBA32, int32_t, float,
                                                             float, float, float, int32_t) override
    {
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
    int32_t GetCharacterIndexAtWidth(TextRendering::Font&, const uint16_t*, int32_t, int32_t, int32_t, float) override
    {
        return 0;
    }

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

class GUITextFieldTest : public GUIManagerTest
{
protected:
    void SetUp() override
    {
        GUIManagerTest::SetUp();
        SetITextRendering(&m_Text);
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
        SetGUIStyleResources(resources);
        m_Style.m_Font.instanceID = 1;
        m_Style.m_Padding = {2, 2, 3, 3};
        g_TextFieldDraws.clear();
    }
    void TearDown() override
    {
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
            changed |= GUIStyleOps::DoTextField(state, Rectf(10, 10, 200, 22), text, maxLength, false, m_Style);
        });
    }

    LineTextRendering m_Text;
    GUIStyle m_Style;
    std::u16string text = U("hello");
    int32_t maxLength = -1;
    bool changed = false;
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
}  // namespace
