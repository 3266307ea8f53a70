// The managed text fields: the controls' state table, the text editor's commands over a table of
// texts and keys, and GUI.TextField, PasswordField and TextArea driven by queued GUI events, by
// keys where the device has a hardware keyboard and by the on-screen keyboard where it has one.
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Bindings/Tests/GUIScenarioScript.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Textures/ScreenManager.h"

namespace TextFieldScripts
{
CV_NAMESPACE("TextFieldScripts");

// Two fields of the kind the test chooses, one above the other (y 10 and 40, 200 x 20); after each
// event the script keeps their texts, the GUI's changed flag and the current event's type.
class Fields final : public VexraEngine::MonoBehaviour
{
public:
    enum Kind : int32_t
    {
        kField,
        kPassword,
        kArea,
    };
    void OnGUI()
    {
        using VexraEngine::GUI;
        for (int32_t i = 0; i < 2; ++i)
        {
            const Rectf rect(10, 10 + 30 * i, 200, 20);
            cv::Str& text = i == 0 ? first : second;
            if (kind == kPassword)
                text = GUI::PasswordField(rect, text, u'*', maxLength);
            else if (kind == kArea)
                text = GUI::TextArea(rect, text, maxLength);
            else
                text = GUI::TextField(rect, text, maxLength);
        }
        changed = changed || GUI::get_changed();
        typeAfter = VexraEngine::Event::get_current()->get_type();
    }
    static inline Kind kind = kField;
    static inline int32_t maxLength = -1;
    static inline cv::Str first, second;
    static inline bool changed = false;
    static inline int32_t typeAfter = -1;
    CV_CLASS(Fields, VexraEngine::MonoBehaviour);
};
}  // namespace TextFieldScripts

void RegisterTextFieldTestScripts(cv::Image* image) { cv::RegisterClass<TextFieldScripts::Fields>(image); }

namespace
{
using TextFieldScripts::Fields;
using VexraEngine::Event;
using VexraEngine::GUITextEditor;
using VexraEngine::GUIUtility;

cv::Str Text(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

GUITextEditor* EditorOf(int32_t id)
{
    return static_cast<GUITextEditor*>(
        GUIUtility::GetControlState(cv::TypeObjectForClass(GUITextEditor::StaticClass()), id));
}

class TextFieldManagedTest : public GUIScenarioScripts::ManagedGUITest
{
protected:
    void SetUp() override
    {
        ManagedGUITest::SetUp();
        ResetKeyboard();
        Fields::kind = Fields::kField;
        Fields::maxLength = -1;
        Fields::first = Text(u"");
        Fields::second = Text(u"");
        Fields::changed = false;
    }
    void TearDown() override
    {
        Fields::first = Fields::second = cv::Str();
        ResetKeyboard();
        ManagedGUITest::TearDown();
    }
    static void Queue(int64_t type, float x, float y, char16_t character = 0, int32_t keyCode = 0,
                      int32_t modifiers = 0, int32_t clicks = 1)
    {
        InputEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.character = character;
        event.keyCode = static_cast<uint16_t>(keyCode);
        event.modifiers = modifiers;
        event.clickCount = clicks;
        GetGUIEventManager().QueueEvent(event);
    }
    static void Type(const std::u16string& characters)
    {
        for (const char16_t c : characters)
            Queue(kEventKeyDown, 0, 0, c);
    }
    static void Key(int32_t keyCode, int32_t modifiers = 0) { Queue(kEventKeyDown, 0, 0, 0, keyCode, modifiers); }
    static void Tap(float x, float y, int32_t clicks = 1)
    {
        Queue(kEventMouseDown, x, y, 0, 0, 0, clicks);
        Queue(kEventMouseUp, x, y, 0, 0, 0, clicks);
    }
    // Dispatches the queue; how many events no control used.
    static size_t Run(float time = 1.0f)
    {
        GetGUIManagerIfExists()->DoGUIEventsFromQueue(time);
        const size_t left = GetGUIEventManager().GetCount();
        GetGUIEventManager().Clear();
        return left;
    }
    static int32_t KeyboardControl() { return GetGUIStateForDisplay(0)->keyboardControl; }
};

// A control id keeps its state object while the type stays; another type replaces it; the editor
// starts empty in the shared empty style with nothing remembered, and keeps its indices inside
// the text it is given.
TEST_F(TextFieldManagedTest, TheStateTableKeepsOneEditorPerIdAndTheEditorClampsItsIndices)
{
    GUITextEditor* editor = EditorOf(7001);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(EditorOf(7001), editor);
    EXPECT_NE(EditorOf(7002), editor);
    EXPECT_EQ(editor->style, VexraEngine::GUIStyle::get_none());
    EXPECT_EQ(Utf8Of(editor->get_text()), "");
    EXPECT_EQ(editor->m_RememberedPosition, -1);
    EXPECT_EQ(editor->keyboardOnScreen, nullptr);

    editor->set_text(Text(u"hello"));
    editor->m_CursorIndex = 5;
    editor->m_SelectIndex = 4;
    editor->set_text(Text(u"hi"));
    EXPECT_EQ(editor->m_CursorIndex, 2);
    EXPECT_EQ(editor->m_SelectIndex, 2);
    bool raised = false;
    try
    {
        editor->set_text(cv::Str());
    }
    catch (System::NullReferenceException*)
    {
        raised = true;
    }
    EXPECT_TRUE(raised) << "a null text raises when its length is read";

    System::Object* other = GUIUtility::GetControlState(cv::TypeObjectForClass(VexraEngine::GUIContent::StaticClass()), 7001);
    EXPECT_EQ(other->GetClass(), VexraEngine::GUIContent::StaticClass());
    EXPECT_NE(EditorOf(7001), editor) << "a state of another type was stored in its place";
}

// The editing commands over a table: each starts from a text with the cursor and anchor given
// and expects the text, cursor and anchor after the key (and whether it was a command).
TEST_F(TextFieldManagedTest, TheEditorsKeyCommandsMoveSelectAndDelete)
{
    struct Case
    {
        const char* what;
        const char16_t* text;
        bool multiline;
        int32_t cursor, anchor;
        int32_t keyCode, modifiers;
        bool command;
        const char16_t* after;
        int32_t cursorAfter, anchorAfter;
    };
    constexpr int32_t kShift = 1, kControl = 2, kCommand = 8;
    const Case cases[] = {
        {"backspace", u"abc", false, 3, 3, 8, 0, true, u"ab", 2, 2},
        {"backspace at the start", u"abc", false, 0, 0, 8, 0, true, u"abc", 0, 0},
        {"backspace over a selection", u"abcd", false, 1, 3, 8, 0, true, u"ad", 1, 1},
        {"delete", u"abc", false, 1, 1, 127, 0, true, u"ac", 1, 1},
        {"delete at the end", u"abc", false, 3, 3, 127, 0, true, u"abc", 3, 3},
        {"delete over a selection", u"abc", false, 3, 0, 127, 0, true, u"", 0, 0},
        {"left", u"abc", false, 2, 2, 276, 0, true, u"abc", 1, 1},
        {"left at the start", u"abc", false, 0, 0, 276, 0, true, u"abc", 0, 0},
        {"left collapses a selection to its start", u"abcd", false, 3, 1, 276, 0, true, u"abcd", 1, 1},
        {"shift left extends", u"abc", false, 3, 3, 276, kShift, true, u"abc", 2, 3},
        {"right", u"abc", false, 1, 1, 275, 0, true, u"abc", 2, 2},
        {"right at the end", u"abc", false, 3, 3, 275, 0, true, u"abc", 3, 3},
        {"right collapses a selection to its end", u"abcd", false, 1, 3, 275, 0, true, u"abcd", 3, 3},
        {"home in a line", u"ab\ncd", true, 4, 4, 278, 0, true, u"ab\ncd", 3, 3},
        {"end in a line", u"ab\ncd", true, 3, 3, 279, 0, true, u"ab\ncd", 5, 5},
        {"shift end", u"abc", false, 0, 0, 279, kShift, true, u"abc", 3, 0},
        {"up to the line above", u"ab\ncd\nef", true, 7, 7, 273, 0, true, u"ab\ncd\nef", 3, 3},
        {"up in a single line", u"abc", false, 2, 2, 273, 0, true, u"abc", 0, 0},
        {"down to the line below", u"ab\ncd", true, 1, 1, 274, 0, true, u"ab\ncd", 3, 3},
        {"down on the last line", u"ab\ncd", true, 4, 4, 274, 0, true, u"ab\ncd", 5, 5},
        {"control A selects all", u"abc", false, 1, 1, 97, kControl, true, u"abc", 3, 0},
        {"command A selects all", u"abc", false, 1, 1, 97, kCommand, true, u"abc", 3, 0},
        {"a plain A is no command", u"abc", false, 1, 1, 97, 0, false, u"abc", 1, 1},
        {"escape is no command", u"abc", false, 1, 1, 27, 0, false, u"abc", 1, 1},
    };
    GUITextEditor* editor = EditorOf(7100);
    Event* key = Keep(Event::Create(0));
    key->set_type(kEventKeyDown);
    for (const Case& c : cases)
    {
        editor->multiline = c.multiline;
        editor->set_text(Text(c.text));
        editor->m_CursorIndex = c.cursor;
        editor->m_SelectIndex = c.anchor;
        key->set_keyCode(c.keyCode);
        key->set_modifiers(c.modifiers);
        EXPECT_EQ(editor->HandleKeyEvent(key), c.command) << c.what;
        EXPECT_EQ(Utf8Of(editor->get_text()), Utf8Of(Text(c.after))) << c.what;
        EXPECT_EQ(editor->m_CursorIndex, c.cursorAfter) << c.what;
        EXPECT_EQ(editor->m_SelectIndex, c.anchorAfter) << c.what;
    }
    // Typing replaces the selection; words and paragraphs around the cursor.
    editor->set_text(Text(u"one two\nthree"));
    editor->m_CursorIndex = 1;
    editor->m_SelectIndex = 3;
    editor->Insert(u'X');
    EXPECT_EQ(Utf8Of(editor->get_text()), "oX two\nthree");
    EXPECT_EQ(editor->m_CursorIndex, 2);
    editor->m_CursorIndex = editor->m_SelectIndex = 4;
    editor->SelectCurrentWord();
    EXPECT_EQ(Utf8Of(editor->get_SelectedText()), "two");
    editor->m_CursorIndex = editor->m_SelectIndex = 9;
    editor->SelectCurrentParagraph();
    EXPECT_EQ(Utf8Of(editor->get_SelectedText()), "three");
}

// With a hardware keyboard: a press gives the field keyboard control; typed characters, the
// arrows, Backspace and Delete edit it at the cursor; the text stops at the maximum length; the
// changed flag is set and every event used; a tab and a line feed are left to others in a
// single-line field; a press on the second field moves the focus there.
TEST_F(TextFieldManagedTest, TypedKeysEditTheFocusedFieldAtItsCursorWithinItsMaximumLength)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    AddScript<Fields>(*MakeGameObject("Fields"));
    Fields::maxLength = 5;
    LogCapture log;
    Tap(20, 20);
    EXPECT_EQ(Run(), 0u);
    const int32_t first = KeyboardControl();
    EXPECT_NE(first, 0);
    EXPECT_FALSE(Fields::changed) << "a press alone changes nothing";

    Type(u"hlo");
    Key(276);   // left
    Key(276);
    Type(u"e");
    Key(275);   // right
    Type(u"l");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "hello");
    EXPECT_TRUE(Fields::changed);
    EXPECT_EQ(Fields::typeAfter, 12) << "the key was used";

    Type(u"!");    // past the maximum length, before the last character
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "hell!") << "the cut keeps the first five";
    Key(279);      // end
    Type(u"?");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "hell!");
    Key(8);        // backspace: the last character
    Key(278);      // home
    Key(127);      // delete
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "ell");

    Type(u"\t\n");
    EXPECT_EQ(Run(), 2u) << "a single-line field takes neither a tab nor a line feed";
    EXPECT_EQ(Utf8Of(Fields::first), "ell");

    Tap(20, 50);
    Type(u"x");
    EXPECT_EQ(Run(), 0u);
    EXPECT_NE(KeyboardControl(), first);
    EXPECT_EQ(Utf8Of(Fields::first), "ell");
    EXPECT_EQ(Utf8Of(Fields::second), "x");
    EXPECT_FALSE(EditorOf(first)->m_HasFocus) << "the first field lost its focus";
    EXPECT_EQ(log.Count(), 0u) << log.Console();
}

// A password field edits the password on key events and shows only its mask on repaint; a text
// area takes line feeds; a double press selects the word at the cursor and a triple press the
// paragraph, which typing then replaces.
TEST_F(TextFieldManagedTest, APasswordIsEditedUnmaskedAndDrawnMaskedAndAnAreaTakesLineFeeds)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    AddScript<Fields>(*MakeGameObject("Fields"));
    Fields::kind = Fields::kPassword;
    Fields::first = Text(u"pw");
    Tap(20, 20);
    Key(279);   // end
    Type(u"d!");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "pwd!");
    GUITextEditor* editor = EditorOf(KeyboardControl());
    EXPECT_EQ(Utf8Of(editor->get_text()), "pwd!") << "a key event's editor holds the password";
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(Utf8Of(editor->get_text()), "****") << "a repaint's editor holds only the mask";
    EXPECT_EQ(Utf8Of(Fields::first), "pwd!") << "the drawn mask does not replace the password";

    Fields::kind = Fields::kArea;
    Fields::first = Text(u"one two");
    Tap(20, 20, 2);   // the cursor at 0 (no text module places it): the word "one"
    EXPECT_EQ(Run(), 0u);
    editor = EditorOf(KeyboardControl());
    EXPECT_EQ(Utf8Of(editor->get_SelectedText()), "one");
    Type(u"1\n2");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "1\n2 two");
    Tap(20, 20, 3);
    Type(u"z");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "z2 two") << "the first paragraph with its line feed replaced";
}

// Where the device has an on-screen keyboard a press opens it with the field's text (a text area
// multi-line, not secure) and the release lets the hot control go; what the user types there
// comes back at the next repaint cut to the maximum length; a press on the other field takes the
// keyboard from the first, whose text then stays; the keyboard's end sets the changed flag.
TEST_F(TextFieldManagedTest, TheOnScreenKeyboardFeedsOneFieldAtATimeUntilItIsDone)
{
    AddScript<Fields>(*MakeGameObject("Fields"));
    Fields::kind = Fields::kArea;
    Fields::maxLength = 4;
    Fields::first = Text(u"ab");
    Tap(20, 20);
    EXPECT_EQ(Run(), 0u);
    ASSERT_TRUE(TakeKeyboardShowRequest());
    EXPECT_EQ(IOSKeyboardGetText(), "ab");
    EXPECT_TRUE(IOSKeyboardGetParams().multiline);
    EXPECT_FALSE(IOSKeyboardGetParams().secure);
    EXPECT_EQ(GetGUIStateForDisplay(0)->control->hotControl, 0) << "the release let the field go";
    const int32_t first = KeyboardControl();
    EXPECT_EQ(VexraEngine::GUI::s_HotTextField, first);

    IOSKeyboardShow();   // as the shell does at its repaint
    IOSKeyboardUserText("abcdef");
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(Utf8Of(Fields::first), "abcd");
    EXPECT_FALSE(Fields::changed);

    Tap(20, 50);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(EditorOf(first)->keyboardOnScreen, nullptr) << "the second field took the keyboard";
    EXPECT_NE(VexraEngine::GUI::s_HotTextField, first);
    IOSKeyboardShow();
    IOSKeyboardUserText("xy");
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_EQ(Utf8Of(Fields::first), "abcd");
    EXPECT_EQ(Utf8Of(Fields::second), "xy");
    EXPECT_FALSE(Fields::changed);
    IOSKeyboardUserFinished(false);
    GetGUIManagerIfExists()->Repaint(0);
    EXPECT_TRUE(Fields::changed);
    EXPECT_EQ(VexraEngine::GUI::s_HotTextField, -1);
    EXPECT_EQ(EditorOf(KeyboardControl())->keyboardOnScreen, nullptr);
}
}  // namespace
