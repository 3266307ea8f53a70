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

namespace
{
using TextFieldScripts::Fields;
using VexraEngine::Event;
using VexraEngine::GUITextEditor;
using VexraEngine::GUIUtility;

// An editor of the text with the caret and anchor given (and multi-line when asked).
GUITextEditor* EditorWith(const char16_t* text, int32_t caret, int32_t anchor, bool multiline = false)
{
    GUITextEditor* editor = EditorOf(7200);
    editor->multiline = multiline;
    editor->isPasswordField = false;
    editor->set_text(Text(text));
    editor->m_CursorIndex = caret;
    editor->m_SelectIndex = anchor;
    editor->m_JustSelected = false;
    editor->controlID = GUIUtility::get_keyboardControl();   // focused
    editor->m_HasFocus = true;
    return editor;
}

// The editing actions over a table: text, caret and anchor before and after, and the answer (true
// only when an erase, cut or paste changed the text).
TEST_F(TextFieldManagedTest, TheEditingActionsMoveExtendAndEraseAsTheirTableSays)
{
    using A = GUITextEditor;
    struct Case
    {
        const char* what;
        const char16_t* text;
        int32_t caret, anchor;
        int32_t action;
        const char16_t* after;
        int32_t caretAfter, anchorAfter;
        bool result;
    };
    const Case cases[] = {
        {"left over 2..5 goes to its start", u"abcdefg", 5, 2, A::kCaretLeft, u"abcdefg", 2, 2, false},
        {"right over 2..5 goes to its end", u"abcdefg", 5, 2, A::kCaretRight, u"abcdefg", 5, 5, false},
        {"left", u"abc", 2, 2, A::kCaretLeft, u"abc", 1, 1, false},
        {"left at 0", u"abc", 0, 0, A::kCaretLeft, u"abc", 0, 0, false},
        {"right at the end", u"abc", 3, 3, A::kCaretRight, u"abc", 3, 3, false},
        {"erase backward at 0", u"abc", 0, 0, A::kEraseBackward, u"abc", 0, 0, false},
        {"erase backward", u"abc", 3, 3, A::kEraseBackward, u"ab", 2, 2, true},
        {"erase backward over a selection", u"abcd", 1, 3, A::kEraseBackward, u"ad", 1, 1, true},
        {"erase forward", u"abc", 1, 1, A::kEraseForward, u"ac", 1, 1, true},
        {"erase forward at the end", u"abc", 3, 3, A::kEraseForward, u"abc", 3, 3, false},
        {"erase a word backward", u"ab  cd", 6, 6, A::kEraseWordBackward, u"ab  ", 4, 4, true},
        {"erase a word forward", u"ab  cd", 0, 0, A::kEraseWordForward, u"cd", 0, 0, true},
        {"erase to the line's start", u"ab\ncd", 5, 5, A::kEraseToLineHome, u"ab\n", 3, 3, true},
        {"erase to the line's start there", u"ab\ncd", 3, 3, A::kEraseToLineHome, u"ab\ncd", 3, 3, false},
        {"next word start", u"ab  cd", 0, 0, A::kCaretNextWordStart, u"ab  cd", 4, 4, false},
        {"previous word end", u"ab  cd", 6, 6, A::kCaretPrevWordEnd, u"ab  cd", 4, 4, false},
        {"next word start over a selection", u"ab  cd", 1, 3, A::kCaretNextWordStart, u"ab  cd", 3, 3, false},
        {"next word tail", u"ab, cd", 0, 0, A::kCaretNextWordTail, u"ab, cd", 2, 2, false},
        {"previous word head", u"ab, cd", 5, 5, A::kCaretPrevWordHead, u"ab, cd", 4, 4, false},
        {"line start", u"ab\ncd", 4, 4, A::kCaretLineHome, u"ab\ncd", 3, 3, false},
        {"line end", u"ab\ncd\nef", 3, 3, A::kCaretLineEnd, u"ab\ncd\nef", 5, 5, false},
        {"text end", u"ab\ncd", 1, 1, A::kCaretTextEnd, u"ab\ncd", 5, 5, false},
        {"this paragraph's end", u"ab\ncd\nef", 1, 1, A::kCaretParagraphNext, u"ab\ncd\nef", 2, 2, false},
        {"the next paragraph's end", u"ab\ncd\nef", 2, 2, A::kCaretParagraphNext, u"ab\ncd\nef", 5, 5, false},
        {"this paragraph's start", u"ab\ncd\nef", 7, 7, A::kCaretParagraphPrev, u"ab\ncd\nef", 6, 6, false},
        {"the previous paragraph's start", u"ab\ncd\nef", 6, 6, A::kCaretParagraphPrev, u"ab\ncd\nef", 3, 3,
         false},
        {"extend left", u"abc", 2, 2, A::kExtendLeft, u"abc", 1, 2, false},
        {"extend right", u"abc", 2, 2, A::kExtendRight, u"abc", 3, 2, false},
        {"extend to the next word start", u"ab  cd", 0, 0, A::kExtendNextWordStart, u"ab  cd", 4, 0, false},
        {"extend to the previous word head, not past the anchor", u"ab cd", 5, 4, A::kExtendPrevWordHead, u"ab cd",
         4, 4, false},
        {"extend to the text's start", u"abc", 2, 2, A::kExtendTextHome, u"abc", 0, 2, false},
        {"extend to the previous paragraph", u"ab\ncd", 5, 5, A::kExtendParagraphPrev, u"ab\ncd", 3, 5, false},
        {"collapse", u"abc", 1, 3, A::kCollapseSelection, u"abc", 1, 1, false},
        {"select all", u"abc", 1, 1, A::kSelectWholeText, u"abc", 0, 3, false},
        {"a row is its line without text measuring", u"ab\ncd", 4, 4, A::kCaretRowEnd, u"ab\ncd", 5, 5, false},
        {"a row's start likewise", u"ab\ncd", 4, 4, A::kCaretRowHome, u"ab\ncd", 3, 3, false},
        {"up: the line above", u"ab\ncd\nef", 7, 7, A::kCaretUp, u"ab\ncd\nef", 3, 3, false},
        {"down on the last line: the end", u"ab\ncd", 4, 4, A::kCaretDown, u"ab\ncd", 5, 5, false},
    };
    for (const Case& c : cases)
    {
        GUITextEditor* editor = EditorWith(c.text, c.caret, c.anchor, true);
        EXPECT_EQ(editor->RunAction(c.action), c.result) << c.what;
        EXPECT_EQ(Utf8Of(editor->get_text()), Utf8Of(Text(c.after))) << c.what;
        EXPECT_EQ(editor->m_CursorIndex, c.caretAfter) << c.what;
        EXPECT_EQ(editor->m_SelectIndex, c.anchorAfter) << c.what;
    }

    // Codes without behaviour log their name (or number) and change nothing.
    for (const int32_t code : {8, 9, 24, 25, 46, 1000})
    {
        LogCapture log;
        GUITextEditor* editor = EditorWith(u"abc", 1, 2);
        EXPECT_FALSE(editor->RunAction(code)) << code;
        const char* name = GUITextEditor::ActionName(code);
        EXPECT_TRUE(log.Contains("Unknown text editing action: " + (name != nullptr ? std::string(name) : std::to_string(code))))
            << log.Console();
        EXPECT_EQ(Utf8Of(editor->get_text()), "abc");
        EXPECT_EQ(editor->m_CursorIndex, 1);
        EXPECT_EQ(editor->m_SelectIndex, 2);
    }
}

// Word boundaries: runs of one character class (white space, word characters with the apostrophe,
// the rest), the spaces after a word skipped, a tab or line feed a stop of its own.
TEST_F(TextFieldManagedTest, WordBoundariesFollowTheCharacterClasses)
{
    enum Function
    {
        kPrevWordEnd,
        kWordStartAfter,
        kWordTailAfter,
        kWordHeadBefore,
        kRunForward,
        kRunBackward,
    };
    struct Case
    {
        const char16_t* text;
        Function function;
        int32_t from, expected;
    };
    const Case cases[] = {
        {u"ab  cd", kPrevWordEnd, 6, 4},    {u"ab  cd", kPrevWordEnd, 4, 0},     {u"ab  cd", kPrevWordEnd, 0, 0},
        {u"ab  cd", kWordStartAfter, 0, 4}, {u"ab  cd", kWordStartAfter, 2, 4},  {u"ab  cd", kWordStartAfter, 6, 6},
        {u"ab.cd", kWordStartAfter, 0, 2},  {u"ab.cd", kWordStartAfter, 2, 3},   {u"a\tb", kWordStartAfter, 1, 2},
        {u"a\nb", kWordStartAfter, 1, 2},   {u"ab \n cd", kWordStartAfter, 0, 5},
        {u"don't go", kRunForward, 0, 5},   {u"don't go", kRunBackward, 4, 0},   {u"don't go", kWordTailAfter, 0, 5},
        {u"don't go", kWordHeadBefore, 5, 0}, {u"x, don't", kWordHeadBefore, 8, 3}, {u"x, don't", kWordTailAfter, 1, 8},
        {u"ab", kRunForward, 0, 2},         {u"ab", kRunForward, 2, 2},
    };
    for (const Case& c : cases)
    {
        GUITextEditor* editor = EditorWith(c.text, 0, 0);
        int32_t result = -1;
        switch (c.function)
        {
        case kPrevWordEnd: result = editor->PrevWordEnd(c.from); break;
        case kWordStartAfter: result = editor->WordStartAfter(c.from); break;
        case kWordTailAfter: result = editor->WordTailAfter(c.from); break;
        case kWordHeadBefore: result = editor->WordHeadBefore(c.from); break;
        case kRunForward: result = editor->RunEnd(c.from, 1); break;
        case kRunBackward: result = editor->RunEnd(c.from, -1); break;
        }
        EXPECT_EQ(result, c.expected) << Utf8Of(Text(c.text)) << ", function " << c.function << " from " << c.from;
    }
    EXPECT_EQ(GUITextEditor::CharClassOf(u' '), 3);
    EXPECT_EQ(GUITextEditor::CharClassOf(u'\u00A0'), 3);
    EXPECT_EQ(GUITextEditor::CharClassOf(u'\''), 0);
    EXPECT_EQ(GUITextEditor::CharClassOf(u'\u00E9'), 0);
    EXPECT_EQ(GUITextEditor::CharClassOf(u'.'), 1);
}

// Focus follows the keyboard control: gaining it selects everything in a single-line editor and
// puts the caret at 0 in a multi-line one; losing it resets the scroll.
TEST_F(TextFieldManagedTest, GainingFocusSelectsAllInOneLineAndPutsTheCaretAtTheStartOfSeveral)
{
    for (const bool multiline : {false, true})
    {
        GUITextEditor* editor = EditorWith(u"hello", 3, 3, multiline);
        editor->m_HasFocus = false;
        editor->controlID = GUIUtility::get_keyboardControl();
        editor->TrackFocus();
        EXPECT_TRUE(editor->m_HasFocus);
        EXPECT_EQ(editor->m_CursorIndex, 0) << multiline;
        EXPECT_EQ(editor->m_SelectIndex, multiline ? 0 : 5) << multiline;
        editor->scrollOffset = Vector2f(4, 5);
        editor->controlID = GUIUtility::get_keyboardControl() + 1;
        editor->TrackFocus();
        EXPECT_FALSE(editor->m_HasFocus);
        EXPECT_EQ(editor->scrollOffset, Vector2f(0, 0));
    }
    // A text narrower than the field scrolls back to 0 even when the caret is to be revealed.
    GUITextEditor* editor = EditorWith(u"ab", 2, 2);
    editor->m_Position = Rectf(0, 0, 200, 20);
    editor->scrollOffset = Vector2f(30, 0);
    editor->m_RevealCursor = true;
    editor->RefreshScroll();
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
    EXPECT_FALSE(editor->m_RevealCursor);
}

// Cut, copy and paste through the system copy buffer: a masked editor copies and cuts nothing, a
// single-line paste turns line breaks into spaces, an empty buffer pastes nothing.
TEST_F(TextFieldManagedTest, TheClipboardCopiesCutsAndPastesThroughTheSystemCopyBuffer)
{
    GUIUtility::set_systemCopyBuffer(Text(u"kept"));
    GUITextEditor* editor = EditorWith(u"secret", 0, 6);
    editor->isPasswordField = true;
    editor->CopyToClipboard();
    EXPECT_FALSE(editor->CutToClipboard());
    EXPECT_EQ(Utf8Of(GUIUtility::get_systemCopyBuffer()), "kept");
    EXPECT_EQ(Utf8Of(editor->get_text()), "secret");

    editor = EditorWith(u"one two", 4, 7);
    EXPECT_TRUE(editor->RunAction(GUITextEditor::kCutSelection));
    EXPECT_EQ(Utf8Of(GUIUtility::get_systemCopyBuffer()), "two");
    EXPECT_EQ(Utf8Of(editor->get_text()), "one ");

    struct Paste
    {
        bool multiline;
        const char16_t* buffer;
        const char* after;
        bool result;
    };
    const Paste pastes[] = {
        {false, u"a\nb\r\nc\rd", "[a b c d]", true},
        {true, u"a\nb", "[a\nb]", true},
        {false, u"", "[]", false},
    };
    for (const Paste& p : pastes)
    {
        editor = EditorWith(u"[]", 1, 1, p.multiline);
        GUIUtility::set_systemCopyBuffer(Text(p.buffer));
        EXPECT_EQ(editor->RunAction(GUITextEditor::kPasteClipboard), p.result) << p.after;
        EXPECT_EQ(Utf8Of(editor->get_text()), p.after);
    }
}

// Keys reach the actions through the key table: parsed key descriptions, and the shell's keys
// without the function-key modifier; Control with C, X and V copy, cut and paste; an unbound key
// is left to the field.
TEST_F(TextFieldManagedTest, KeysReachTheActionsThroughTheKeyTable)
{
    struct Case
    {
        const char16_t* key;   // a key description, or empty for a raw key code
        int32_t keyCode, modifiers;
        bool bound;
        const char16_t* after;
        int32_t caretAfter, anchorAfter;
    };
    constexpr int32_t kControl = 2, kShift = 1;
    const Case cases[] = {
        {u"^left", 0, 0, true, u"one two", 4, 4},        {u"^right", 0, 0, true, u"one two", 7, 7},
        {u"#^left", 0, 0, true, u"one two", 4, 7},       {u"home", 0, 0, true, u"one two", 0, 0},
        {u"^backspace", 0, 0, true, u"one ", 4, 4},      {u"", 276, 0, true, u"one two", 6, 6},
        {u"", 276, kShift, true, u"one two", 6, 7},      {u"", 8, 0, true, u"one tw", 6, 6},
        {u"^a", 0, 0, true, u"one two", 0, 7},           {u"escape", 0, 0, false, u"one two", 7, 7},
        {u"", 276, 0x20, true, u"one two", 6, 6},        {u"", 97, kControl, true, u"one two", 0, 7},
    };
    Event* key = Keep(Event::Create(0));
    for (const Case& c : cases)
    {
        GUITextEditor* editor = EditorWith(u"one two", 7, 7);
        Event* event = key;
        if (*c.key != 0)
            event = Event::ParseKeyEvent(Text(c.key));
        else
        {
            key->set_type(kEventKeyDown);
            key->set_keyCode(c.keyCode);
            key->set_modifiers(c.modifiers);
        }
        const int32_t modifiers = event->get_modifiers();
        EXPECT_EQ(editor->ApplyKey(event), c.bound) << Utf8Of(Text(c.key)) << c.keyCode;
        EXPECT_EQ(event->get_modifiers(), modifiers) << "the event's modifiers stay";
        EXPECT_EQ(Utf8Of(editor->get_text()), Utf8Of(Text(c.after))) << Utf8Of(Text(c.key)) << c.keyCode;
        EXPECT_EQ(editor->m_CursorIndex, c.caretAfter) << Utf8Of(Text(c.key)) << c.keyCode;
        EXPECT_EQ(editor->m_SelectIndex, c.anchorAfter) << Utf8Of(Text(c.key)) << c.keyCode;
    }
    GUITextEditor* editor = EditorWith(u"copy me", 0, 4);
    EXPECT_TRUE(editor->ApplyKey(Event::ParseKeyEvent(Text(u"^c"))));
    EXPECT_EQ(Utf8Of(GUIUtility::get_systemCopyBuffer()), "copy");
    editor->m_CursorIndex = editor->m_SelectIndex = 7;
    EXPECT_TRUE(editor->ApplyKey(Event::ParseKeyEvent(Text(u"^v"))));
    EXPECT_EQ(Utf8Of(editor->get_text()), "copy mecopy");
}

// Typed into a focused field: words, a word move back with Control and the arrow, an insertion
// there, then a paste at the end (its line break a space in one line).
TEST_F(TextFieldManagedTest, TypingWithWordMovesAndAPasteEditsTheField)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    AddScript<Fields>(*MakeGameObject("Fields"));
    Tap(20, 20);
    Type(u"one two");
    Key(276, 2);   // Control-left: the end of the previous word, before "two"
    Type(u"big ");
    Key(279);      // end
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "one big two");
    GUIUtility::set_systemCopyBuffer(Text(u"!\n?"));
    Key(118, 2);   // Control-V
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(Fields::first), "one big two! ?");
    EXPECT_TRUE(Fields::changed);
}
}  // namespace

namespace
{
// A password field's editor is masked: Control-A then Control-C or Control-X leave the copy buffer
// and the password as they were.
TEST_F(TextFieldManagedTest, APasswordFieldCopiesAndCutsNothing)
{
    GUIScenarioScripts::HardwareKeyboard keys;
    AddScript<TextFieldScripts::Fields>(*MakeGameObject("Fields"));
    TextFieldScripts::Fields::kind = TextFieldScripts::Fields::kPassword;
    TextFieldScripts::Fields::first = Text(u"secret");
    VexraEngine::GUIUtility::set_systemCopyBuffer(Text(u"kept"));
    Tap(20, 20);
    Key(97, 2);    // Control-A
    Key(99, 2);    // Control-C
    Key(120, 2);   // Control-X
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Utf8Of(VexraEngine::GUIUtility::get_systemCopyBuffer()), "kept");
    EXPECT_EQ(Utf8Of(TextFieldScripts::Fields::first), "secret");
}
}  // namespace
