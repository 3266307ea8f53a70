// The input field: its settings and character filters, the shown text, caret and selection, keys,
// the clipboard, the on-screen keyboard's path and long pastes. Fields are a white panel with the
// field and a text child in the bindings' test font, on the stepped controls' fixture; the platform
// is a desktop one (keys from the GUI event queue) unless a test opens the on-screen keyboard.
#include <algorithm>
#include <string>
#include <vector>

#include "Bindings/Tests/TestFont.h"
#include "Bindings/UIEventTests/Tests/UIControlStepSupport.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Platform/Keyboard.h"
#include "Runtime/Platform/PlatformIdentity.h"
#include "UI/Controls/InputField.h"

namespace UIEventTests
{
namespace
{
using namespace VexraEngine::UI;
using VexraEngine::GUIUtility;
using VexraEngine::TextGenerator;
using VexraEngine::UICharInfo;

// Yields one char per UTF-16 unit, with '?' for every unit from 128 up, so positions in the result
// match caret indexes into the value. A null string gives the same empty result as an empty one,
// so a comparison made through this cannot tell the two apart.
std::string FieldUtf8(cv::Str text)
{
    std::string out;
    if (text.IsNull())
        return out;
    for (int32_t i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text.Chars()[i];
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The listeners of every field a test makes write into the one m_Heard in the order the events are
// raised. Tests compare that list as a whole, so an extra, missing or reordered event fails them.
class InputFieldTest : public SteppedControlTest
{
protected:
    void SetUp() override
    {
        SteppedControlTest::SetUp();
        // The platform override, the clipboard and the event queue outlive a single fixture, so
        // each is put into a known state here. A key left in the queue by an earlier test could
        // otherwise reach this test's first field.
        SetRuntimePlatformForTests(13);
        GUIUtility::set_systemCopyBuffer(CV_LIT(u""));
        GetGUIEventManager().Clear();
        m_Heard.clear();
    }
    void TearDown() override
    {
        GetGUIEventManager().Clear();
        ResetKeyboard();
        // -1 drops the override, after which the player's own platform counts again. The fixture's
        // own state goes first and the base class last, the reverse of SetUp.
        SetRuntimePlatformForTests(-1);
        SteppedControlTest::TearDown();
    }
    VexraEngine::Font* TestFont()
    {
        // Made on the first call and shared by the fields of one test. gtest builds a new fixture
        // object for each test, so the pointer starts at null again every time.
        if (m_Font == nullptr)
            m_Font = static_cast<VexraEngine::Font*>(Wrap(testfont::MakeFont(m_Made)));
        return m_Font;
    }
    // A field of the size at the canvas position; its text fills it, upper left.
    InputField* MakeField(Vector2f size, LineMode mode = LineMode::OneLine, Vector2f at = Vector2f(0, 0))
    {
        // The field component sits on the panel's own object and the text is a child of it. A
        // field therefore starts with one child, and its caret object later becomes the second.
        Image* back = MakePanel("Field", Canvas(), size, at);
        InputField* field = back->get_gameObject()->AddComponent<InputField>();
        TransitionColors colors = field->get_colors();
        // Without a fade, a state change puts its colour on at once instead of spreading it over
        // the following frames.
        colors.fadeDuration = 0.0f;
        field->set_colors(colors);
        Text* text = MakeGraphicObject<Text>("Text", size, back->get_gameObject());
        text->set_fontAsset(TestFont());
        text->set_anchor(TextAnchor::UpperLeft);
        text->set_Tint(ColorRGBAf(0, 0, 0, 1));
        field->set_textWidget(text);
        field->set_lineMode(mode);
        field->get_onValueChanged()->AddListener(ValueChangeEvent::Action::FromLambda(
            [this](cv::Str value) { m_Heard.push_back("changed " + FieldUtf8(value)); }));
        field->get_onEditEnded()->AddListener(EditEndEvent::Action::FromLambda(
            [this](cv::Str value) { m_Heard.push_back("ended " + FieldUtf8(value)); }));
        return field;
    }
    // A field being edited with the value and the caret at `caret` (no selection).
    InputField* EditingField(const char* value, int32_t caret, Vector2f size = Vector2f(100, 20),
                             LineMode mode = LineMode::OneLine)
    {
        InputField* field = MakeField(size, mode);
        // The value is set before editing begins because that is the text an Escape or a cancelled
        // keyboard goes back to.
        field->set_textValue(cv::Str(value));
        field->BeginEditing();
        // BeginEditing takes effect within a frame, so the state is checked after one Tick. The
        // check is an EXPECT because gtest's ASSERT macros need a function that returns void.
        Tick();
        EXPECT_TRUE(field->get_isEditing());
        // The caret is placed after the edit has started, since starting one may move it. The log
        // is cleared last, so a test hears nothing of the "changed" raised by the assignment
        // above.
        field->set_cursorIndex(caret);
        m_Heard.clear();
        return field;
    }
    // One player frame, the shell showing a keyboard a script asked for before it.
    void Tick()
    {
        // The request is taken before the step, so a keyboard asked for during one Tick appears at
        // the start of the next. That is why the keyboard tests tick twice after BeginEditing.
        if (TakeKeyboardShowRequest())
            IOSKeyboardShow();
        Step();
    }
    static void Press(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        // This queues the event and nothing more; the next Tick handles all queued keys in order,
        // so several presses can share one frame. In the modifiers 1 is shift, 2 is control, and 3
        // is both.
        QueueKeyDown(keyCode, character, modifiers);
    }
    static void Type(const char* ascii)
    {
        // Each character is its own event with key code 0, so typing "ed" raises two changes,
        // where a paste of the same text raises one.
        for (const char* c = ascii; *c != 0; ++c)
            Press(0, static_cast<char16_t>(*c));
    }
    // Value is what the field stores and Shown is what its text widget draws. They differ when the
    // field is masked or when a narrow field shows just a window of its value.
    static std::string Value(InputField* field) { return FieldUtf8(field->get_textValue()); }
    static std::string Shown(InputField* field) { return FieldUtf8(field->get_textWidget()->get_content()); }

    VexraEngine::Font* m_Font = nullptr;
    std::vector<std::string> m_Heard;
};

// --- The on-screen keyboard's managed handle -------------------------------------------------

TEST_F(InputFieldTest, TheKeyboardOpensWithItsDefaultsAndIsSupportedOnItsPlatformsOnly)
{
    // The arguments are the text, the keyboard type, autocorrection and multi-line. The secure,
    // alert and placeholder checks below therefore read the defaults of the parameters left out.
    VexraEngine::TouchScreenKeyboard* keyboard =
        VexraEngine::TouchScreenKeyboard::Open(CV_LIT(u"four"), 3, false, true);
    const KeyboardParams& params = IOSKeyboardGetParams();
    EXPECT_EQ(params.type, 3);
    EXPECT_FALSE(params.autocorrection);
    EXPECT_TRUE(params.multiline);
    EXPECT_FALSE(params.secure);
    EXPECT_FALSE(params.alert);
    EXPECT_EQ(params.placeholder, "");
    EXPECT_TRUE(keyboard->get_canGetSelection());
    // The selection starts collapsed at the end of the opening text: "four" has four characters,
    // so start is 4 and length 0.
    const VexraEngine::RangeInt selection = keyboard->get_selection();
    EXPECT_EQ(selection.start, 4);
    EXPECT_EQ(selection.length, 0);

    for (int32_t code = 18; code <= 26; ++code)
        EXPECT_EQ(VexraEngine::TouchScreenKeyboard::IsSupportedOn(code), code == 23 || code == 26) << code;
    for (int32_t code : {8, 11, 30, 31, 32})
        EXPECT_TRUE(VexraEngine::TouchScreenKeyboard::IsSupportedOn(code)) << code;
    EXPECT_FALSE(VexraEngine::TouchScreenKeyboard::IsSupportedHere()) << "platform 13";
    // With the override gone the same call answers for platform 8, which is in the supported list
    // above, so the result turns from false to true.
    SetRuntimePlatformForTests(-1);
    EXPECT_TRUE(VexraEngine::TouchScreenKeyboard::IsSupportedHere()) << "the player's platform 8";
}

// --- Settings and filters --------------------------------------------------------------------

TEST_F(InputFieldTest, AssignedTextIsFilteredAndCutPerSetting)
{
    struct Case
    {
        CharFilter filter;
        int32_t limit;
        const char* assigned;
        const char* stored;
    };
    // A limit of 0 means no limit. A minus passes at the front alone ("12-3" gives "123") and a
    // second decimal point is dropped. The last row shows the order for assigned text: the limit
    // of 3 first cuts "a-b-c-d" to "a-b", then the filter leaves "ab"; filtering first would have
    // given "abc".
    const Case cases[] = {
        {CharFilter::IntegerChars, 0, "12-3", "123"},    {CharFilter::IntegerChars, 0, "-12", "-12"},
        {CharFilter::DecimalChars, 0, "1.2.3", "1.23"},  {CharFilter::NameChars, 0, "bOOK", "Book"},
        {CharFilter::NameChars, 0, "a  b", "A B"},       {CharFilter::NameChars, 0, "xy z'w", "Xy Z'w"},
        {CharFilter::NameChars, 0, "o''neil", "O'neil"}, {CharFilter::EmailChars, 0, "a@b@c", "a@bc"},
        {CharFilter::EmailChars, 0, "a..b", "a.b"},      {CharFilter::EmailChars, 0, "a b!c", "ab!c"},
        {CharFilter::LettersDigits, 0, "a-b_7", "ab7"},  {CharFilter::NoFilter, 3, "abcdef", "abc"},
        {CharFilter::LettersDigits, 3, "a-b-c-d", "ab"},
    };
    for (const Case& c : cases)
    {
        InputField* field = MakeField(Vector2f(100, 20));
        field->set_validation(c.filter);
        field->set_characterLimit(c.limit);
        field->set_textValue(cv::Str(c.assigned));
        EXPECT_EQ(Value(field), c.stored) << c.assigned;
        // With a filter set the caret ends behind the last kept character, at 3 for "12-3" stored
        // as "123". Nothing is asserted about the caret of the unfiltered row.
        if (c.filter != CharFilter::NoFilter)
        {
            EXPECT_EQ(field->get_cursorIndex(), static_cast<int32_t>(std::string(c.stored).size())) << c.assigned;
        }
    }
    InputField* field = MakeField(Vector2f(100, 20));
    field->set_characterLimit(-5);
    EXPECT_EQ(field->get_characterLimit(), 0);
    field->set_textValue(CV_LIT(u"one\ntwo\rthree"));
    EXPECT_EQ(Value(field), "onetwothree") << "one line keeps no line breaks";
    // The validator keeps characters at even positions and replaces the others with '_', so "abcd"
    // gives 'a', '_', 'c', '_'. The integer filter set next would let none of these letters
    // through, which shows which of the two was asked.
    field->set_onValidateInput(CharValidator::FromLambda(
        [](cv::Str, int32_t index, char16_t c) -> char16_t { return index % 2 == 0 ? c : u'_'; }));
    field->set_validation(CharFilter::IntegerChars);
    field->set_textValue(CV_LIT(u"abcd"));
    EXPECT_EQ(Value(field), "a_c_") << "the script's validator wins over the filter";
}

TEST_F(InputFieldTest, ContentKindsPresetTheirSettingsAndHandChangesMakeThemUserDefined)
{
    InputField* field = MakeField(Vector2f(100, 20));
    field->set_contentKind(ContentKind::WholeNumber);
    EXPECT_EQ(field->get_validation(), CharFilter::IntegerChars);
    EXPECT_EQ(field->get_keyboardType(), 4);
    // A line mode set by hand no longer matches the whole-number preset, so the kind becomes
    // UserDefined. The filter the preset had put in place stays.
    field->set_lineMode(LineMode::ManyLinesNewline);
    EXPECT_EQ(field->get_lineMode(), LineMode::ManyLinesNewline);
    EXPECT_EQ(field->get_contentKind(), ContentKind::UserDefined);
    EXPECT_EQ(field->get_validation(), CharFilter::IntegerChars);
    EXPECT_EQ(field->get_textWidget()->get_horizontalWrap(), 0) << "multi-line text wraps";

    field->set_contentKind(ContentKind::HiddenText);
    EXPECT_EQ(field->get_inputType(), EntryKind::Masked);
    EXPECT_EQ(field->get_lineMode(), LineMode::OneLine);
    EXPECT_EQ(field->get_textWidget()->get_horizontalWrap(), 1);
    field->set_inputType(EntryKind::Masked);
    EXPECT_EQ(field->get_contentKind(), ContentKind::HiddenText) << "the same value changes nothing";
    field->set_inputType(EntryKind::Plain);
    EXPECT_EQ(field->get_contentKind(), ContentKind::UserDefined);

    field->set_contentKind(ContentKind::FreeText);
    field->set_lineMode(LineMode::ManyLinesSubmit);
    EXPECT_EQ(field->get_contentKind(), ContentKind::FreeText) << "free text takes any line mode";

    // The second assignment equals the stored value and returns without an event, so one entry is
    // expected for two calls.
    m_Heard.clear();
    field->set_textValue(CV_LIT(u"same"));
    field->set_textValue(CV_LIT(u"same"));
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"changed same"}));
}

// --- Drawing ---------------------------------------------------------------------------------

TEST_F(InputFieldTest, AnEmptyValueShowsTheHintAndMeasuresNothing)
{
    InputField* field = MakeField(Vector2f(100, 20));
    Text* hint = MakeGraphicObject<Text>("Hint", Vector2f(100, 20), field->get_gameObject());
    hint->set_fontAsset(TestFont());
    field->set_hintGraphic(hint);
    field->set_textValue(CV_LIT(u"x"));
    // Going through "x" makes the empty value a real change; assigning a value equal to the stored
    // one would do nothing.
    field->set_textValue(CV_LIT(u""));
    Tick();
    EXPECT_TRUE(hint->get_enabled());
    EXPECT_EQ(Shown(field), "");
    // The hint follows the value within the setter itself, with no Tick in between.
    field->set_textValue(CV_LIT(u"y"));
    EXPECT_FALSE(hint->get_enabled());
    InputField* fresh = MakeField(Vector2f(100, 20));
    fresh->RefreshLabel();
    EXPECT_EQ(fresh->measureGenerator, nullptr) << "nothing measured for an empty value";
}

TEST_F(InputFieldTest, AMaskedFieldShowsItsCharacterWhileTheCaretIndexesTheValue)
{
    InputField* field = EditingField("abc", 1);
    field->set_inputType(EntryKind::Masked);
    field->set_asteriskChar(u'#');
    EXPECT_EQ(Shown(field), "###");
    // The caret stands at 1, so shift and left select the range from 0 to 1. SelectedText takes it
    // from the value and gives 'a', although the widget shows '#' there.
    Press(276, 0, 1);  // shift + left
    Tick();
    EXPECT_EQ(FieldUtf8(field->SelectedText()), "a");
    // Both keys are handled in one frame, in this order. Copying leaves the selection as it is, so
    // the cut that follows still has the 'a' to remove.
    Press(99, u'c', 2);  // copy
    Press(120, u'x', 2);  // cut
    Tick();
    EXPECT_EQ(FieldUtf8(GUIUtility::get_systemCopyBuffer()), "") << "the masked value never reaches the clipboard";
    EXPECT_EQ(Value(field), "bc") << "cut removes the selection anyway";
    EXPECT_EQ(Shown(field), "##");
}

TEST_F(InputFieldTest, ASelectionOverThreeLinesDrawsAQuadPerLine)
{
    // The indexes are a 0, b 1, line feed 2, c 3, d 4, line feed 5, e 6, f 7. The selection from 1
    // to 7 covers "b", "cd" and "e" on its three lines, one quad of four vertices each, which
    // makes 12.
    InputField* field = EditingField("ab\ncd\nef", 1, Vector2f(100, 60), LineMode::ManyLinesNewline);
    field->set_anchorIndex(1);
    field->set_focusIndex(7);
    field->RefreshLabel();
    Tick();
    VertexHelper* builder = Keep(VertexHelper::Create());
    field->AddSelectionQuads(builder, Vector2f(0, 0));
    ASSERT_EQ(builder->get_vertexCount(), 12);
    // Each quad spans its line's selected characters: lower lines lower, the first from 'b'.
    const float firstTop = VertexAt(builder, 2).position.y;
    // Vertices 2, 6 and 10 are the same corner of successive quads, so their heights can be
    // compared directly. Y grows upwards, so a lower line has the smaller value.
    const float secondTop = VertexAt(builder, 6).position.y;
    const float thirdTop = VertexAt(builder, 10).position.y;
    EXPECT_GT(firstTop, secondTop);
    EXPECT_GT(secondTop, thirdTop);
    EXPECT_GT(VertexAt(builder, 0).position.x, VertexAt(builder, 4).position.x) << "the first starts after 'a'";
    EXPECT_EQ(VertexAt(builder, 0).color.a, 192);
}

TEST_F(InputFieldTest, TheCaretBlinksAtItsRateAndStaysWithRateZero)
{
    InputField* field = EditingField("abc", 3);
    // 0.85 blinks a second: a period of 1.18 s, shown in its first half.
    std::vector<bool> phases;
    // A frame is a sixtieth of a second, so the samples fall near 0.33, 0.67, 1.0 and 1.33 s. The
    // caret shows up to about 0.59 s, hides until 1.18 s and then shows again, which gives true,
    // false, false, true. The nearest switch is over four frames away from a sample, so a frame of
    // offset does not matter.
    for (int32_t frame = 0; frame < 80; ++frame)
    {
        Tick();
        if (frame % 20 == 19)
            phases.push_back(field->caretShown);
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, false, false, true}));
    field->set_cursorBlinkRate(0.0f);
    phases.clear();
    for (int32_t frame = 0; frame < 80; ++frame)
    {
        Tick();
        if (frame % 20 == 19)
            phases.push_back(field->caretShown);
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, true, true, true}));
    // A rate of zero also ends the blinking coroutine, so no continuation is left waiting while
    // the caret stays shown.
    EXPECT_EQ(field->blinkContinuation, nullptr);
}

TEST_F(InputFieldTest, APointOnACharactersLeftHalfPutsTheCaretBeforeIt)
{
    InputField* field = EditingField("abcd", 0);
    Tick();
    TextGenerator* generator = field->get_textWidget()->get_renderGenerator();
    // The generator works in pixels while IndexAtPoint takes the text's own units, so each
    // coordinate is divided by ppu. Character 2 is 'c': one pixel inside its left edge gives 2,
    // one pixel inside its right edge gives 3, and a point far past the line gives its end, 4.
    const UICharInfo c = (*generator->get_characters())[2];
    const float ppu = field->get_textWidget()->get_pixelsPerUnit();
    const float y = (*generator->get_lines())[0].topY / ppu - 2.0f;
    EXPECT_EQ(field->IndexAtPoint(Vector2f((c.cursorPos.x + 1.0f) / ppu, y)), 2);
    EXPECT_EQ(field->IndexAtPoint(Vector2f((c.cursorPos.x + c.charWidth - 1.0f) / ppu, y)), 3);
    EXPECT_EQ(field->IndexAtPoint(Vector2f(1000, y)), 4);
}

TEST_F(InputFieldTest, ANarrowFieldScrollsToKeepTheCaretInView)
{
    InputField* field = EditingField("", 0, Vector2f(30, 20));
    Type("abcdefghijkl");
    Tick();
    EXPECT_EQ(Value(field), "abcdefghijkl");
    // visibleStart and visibleEnd bound the part of the value that is drawn. Typing leaves the
    // caret at 12, so the window ends there and its start moves right until the rest fits in 30
    // units.
    EXPECT_EQ(field->visibleEnd, 12);
    EXPECT_GT(field->visibleStart, 0);
    EXPECT_EQ(Shown(field), std::string("abcdefghijkl").substr(static_cast<size_t>(field->visibleStart)));
    Press(278);  // home
    Tick();
    // With the caret at 0 the window starts there too, and it is now the tail of the value that is
    // cut off.
    EXPECT_EQ(field->visibleStart, 0);
    EXPECT_EQ(Shown(field).front(), 'a');
    EXPECT_LT(Shown(field).size(), 12u);
}

TEST_F(InputFieldTest, AReEnabledFieldKeepsItsOneCaretObject)
{
    InputField* field = EditingField("abc", 1);
    Tick();
    VexraEngine::RectTransform* caret = field->caretRect;
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(Utf8Of(caret->get_gameObject()->get_name()), "Field Input Caret");
    EXPECT_EQ(caret->get_gameObject()->get_hideFlags(), 52);
    // The two children are the text and the caret. Counting them again after the field is disabled
    // and enabled shows that the caret object is reused and no other is added.
    EXPECT_EQ(field->get_transform()->get_childCount(), 2);
    field->set_enabled(false);
    field->set_enabled(true);
    field->BeginEditing();
    Tick();
    Tick();
    EXPECT_EQ(field->caretRect, caret);
    EXPECT_NE(field->caretRenderer, nullptr);
    EXPECT_EQ(field->get_transform()->get_childCount(), 2) << "no second caret object";
}

// --- Editing ---------------------------------------------------------------------------------

TEST_F(InputFieldTest, ReturnEndsOneLineAndBreaksTheLineInNewlineMode)
{
    InputField* single = EditingField("hi", 2);
    Press(13, 10);
    Tick();
    EXPECT_FALSE(single->get_isEditing());
    // Return in one line raises the end event alone: the value was not altered, so no "changed"
    // comes before it.
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"ended hi"}));

    InputField* many = EditingField("hi", 2, Vector2f(100, 60), LineMode::ManyLinesNewline);
    // The key carries a carriage return, but the value stores a line feed, as "hi\nx" below shows.
    Press(13, 13);
    Type("x");
    Tick();
    EXPECT_TRUE(many->get_isEditing());
    EXPECT_EQ(Value(many), "hi\nx");
}

TEST_F(InputFieldTest, EscapeRestoresTheTextValueChangedBeforeEditEnded)
{
    InputField* field = EditingField("start", 5);
    // Each letter is a change of its own. Escape then puts back the value from the start of the
    // edit, which is one more change, and the end event comes last so that its listeners already
    // get "start".
    Type("ed");
    Tick();
    Press(27);
    Tick();
    EXPECT_EQ(Value(field), "start");
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"changed starte", "changed started", "changed start", "ended start"}));
}

TEST_F(InputFieldTest, CaretMovesSelectAndMoveByWords)
{
    InputField* field = EditingField("one two three", 5);
    Press(276, 0, 1);
    Press(276, 0, 1);
    Tick();
    EXPECT_EQ(field->anchorPos, 5);
    EXPECT_EQ(field->focusPos, 3);
    // With a selection, a plain left key collapses it to its left end, 3, and does not step on to
    // 2.
    Press(276);
    Tick();
    EXPECT_EQ(field->anchorPos, 3);
    EXPECT_EQ(field->focusPos, 3);
    // The text is 13 long and "three" starts at 8. Control and left go from the end to that word's
    // start; adding shift for the way back keeps the anchor at 8 and moves the focus alone.
    field->set_cursorIndex(13);
    Press(276, 0, 2);  // control + left
    Tick();
    EXPECT_EQ(field->get_cursorIndex(), 8);
    Press(275, 0, 3);  // control + shift + right
    Tick();
    EXPECT_EQ(field->focusPos, 13);
    EXPECT_EQ(field->anchorPos, 8);
    // Backspace at 0 with no selection changes nothing.
    field->set_cursorIndex(0);
    m_Heard.clear();
    Press(8);
    Tick();
    EXPECT_EQ(Value(field), "one two three");
    EXPECT_TRUE(m_Heard.empty());
}

TEST_F(InputFieldTest, UpAndDownJumpToTheEndsOnTheFirstAndLastLines)
{
    // The second line starts at 3, so column 1 is index 1 above and index 4 below. A second down
    // has no line to go to and jumps to the end, 5. From there, column 2, up lands on 2, just
    // before the line feed, and another up goes to 0.
    InputField* field = EditingField("ab\nab", 1, Vector2f(100, 60), LineMode::ManyLinesNewline);
    Press(274);
    Tick();
    EXPECT_EQ(field->get_cursorIndex(), 4) << "down keeps the column";
    Press(274);
    Tick();
    EXPECT_EQ(field->get_cursorIndex(), 5);
    Press(273);
    Tick();
    EXPECT_EQ(field->get_cursorIndex(), 2) << "up keeps the column";
    Press(273);
    Tick();
    EXPECT_EQ(field->get_cursorIndex(), 0);
}

TEST_F(InputFieldTest, TheLimitStopsTypingAndPasting)
{
    InputField* field = EditingField("ab", 2);
    field->set_characterLimit(4);
    Type("cdef");
    Tick();
    EXPECT_EQ(Value(field), "abcd");
    field->set_textValue(CV_LIT(u"a"));
    field->set_cursorIndex(1);
    // One character is stored and the limit is 4, so three of the four pasted ones fit. The paste
    // is cut to the room left, not refused as a whole.
    GUIUtility::set_systemCopyBuffer(CV_LIT(u"xyzw"));
    m_Heard.clear();
    Press(118, u'v', 2);
    Tick();
    EXPECT_EQ(Value(field), "axyz");
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"changed axyz"})) << "a paste raises one change";
    // A paste of tabs and line feeds into one line: the filter decides, not the key path's refusal.
    InputField* other = EditingField("", 0);
    // The character with code 1 is dropped while the tab and the line feed stay. Assigning text
    // with a line feed to a one-line field, as an earlier test does, removes it.
    GUIUtility::set_systemCopyBuffer(CV_LIT(u"a\tb\nc\x01"));
    Press(118, u'v', 2);
    Tick();
    EXPECT_EQ(Value(other), "a\tb\nc");
}

TEST_F(InputFieldTest, AReadOnlyFieldAllowsOnlyMovesSelectionAndCopy)
{
    InputField* field = EditingField("fixed", 5);
    field->set_isReadOnly(true);
    GUIUtility::set_systemCopyBuffer(CV_LIT(u"pasted"));
    // All keys run in one frame. Typing, both deletes and the paste leave the text alone, two
    // shifted lefts select from 5 to 3, and the copy replaces "pasted" on the clipboard with "ed".
    // The cut at the end removes nothing.
    Type("x");
    Press(8);
    Press(127);
    Press(118, u'v', 2);
    Press(276, 0, 1);
    Press(276, 0, 1);
    Press(99, u'c', 2);
    Press(120, u'x', 2);
    Tick();
    EXPECT_EQ(Value(field), "fixed");
    EXPECT_EQ(field->anchorPos, 5);
    EXPECT_EQ(field->focusPos, 3);
    EXPECT_EQ(FieldUtf8(GUIUtility::get_systemCopyBuffer()), "ed");
}

TEST_F(InputFieldTest, TheKeyboardsTextIsFilteredIntoTheValueThenConfirmedOrCancelled)
{
    SetRuntimePlatformForTests(8);
    InputField* field = MakeField(Vector2f(100, 20));
    field->set_contentKind(ContentKind::HiddenText);
    field->set_hidesMobileInput(true);
    field->set_textValue(CV_LIT(u"old"));
    field->BeginEditing();
    Tick();
    Tick();  // the shell shows the keyboard
    ASSERT_NE(field->screenKeyboard, nullptr);
    EXPECT_TRUE(IOSKeyboardGetParams().secure);
    EXPECT_FALSE(IOSKeyboardGetParams().autocorrection);
    EXPECT_EQ(field->get_cursorIndex(), 3) << "the caret goes to the end";
    m_Heard.clear();
    // The one-line field drops the line feed, so "new\nline" is stored as "newline". The keyboard
    // is given the stored text back; otherwise the two would disagree on the next change.
    IOSKeyboardUserText("new\nline");
    Tick();
    EXPECT_EQ(Value(field), "newline");
    EXPECT_EQ(IOSKeyboardGetText(), "newline") << "the filtered text goes back to the keyboard";
    IOSKeyboardUserFinished(false);
    Tick();
    EXPECT_FALSE(field->get_isEditing());
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"changed newline", "ended newline"}));

    // The second edit starts from "newline". The argument true to IOSKeyboardUserFinished means
    // cancelled, and it acts as Escape does: the starting text comes back with a change event,
    // then the edit ends.
    field->BeginEditing();
    Tick();
    Tick();
    m_Heard.clear();
    IOSKeyboardUserText("typed");
    Tick();
    IOSKeyboardUserFinished(true);
    Tick();
    EXPECT_EQ(Value(field), "newline");
    EXPECT_EQ(m_Heard, (std::vector<std::string>{"changed typed", "changed newline", "ended newline"}));
}

TEST_F(InputFieldTest, AMegabytePasteOrKeyboardTextIsFilteredAndCutInOnePass)
{
    // Quadratic work over a megabyte would take minutes; one pass takes milliseconds.
    std::u16string huge(1 << 20, u'7');
    // Every third character from the first becomes 'x', so the text runs x77x77x77 and so on.
    // Letters and digits pass all of it, while integers pass the sevens alone.
    for (size_t i = 0; i < huge.size(); i += 3)
        huge[i] = u'x';
    GUIUtility::set_systemCopyBuffer(cv::NewString(huge.data(), static_cast<int32_t>(huge.size())));
    InputField* limited = EditingField("ab", 1);
    limited->set_validation(CharFilter::LettersDigits);
    // Two characters are stored and the limit is 12, so ten are taken, "x77x77x77x", and placed
    // between 'a' and 'b'.
    limited->set_characterLimit(12);
    Press(118, u'v', 2);
    Tick();
    EXPECT_EQ(Value(limited), "ax77x77x77xb");
    // Without a limit every character is still examined once: none of them passes here.
    const std::u16string signs(1 << 20, u'#');
    GUIUtility::set_systemCopyBuffer(cv::NewString(signs.data(), static_cast<int32_t>(signs.size())));
    InputField* refusing = EditingField("12", 2);
    refusing->set_validation(CharFilter::LettersDigits);
    Press(118, u'v', 2);
    Tick();
    EXPECT_EQ(Value(refusing), "12");

    SetRuntimePlatformForTests(8);
    InputField* keyed = MakeField(Vector2f(100, 20));
    keyed->set_validation(CharFilter::IntegerChars);
    keyed->set_characterLimit(5);
    keyed->BeginEditing();
    Tick();
    Tick();
    // Here the limit counts the characters that pass, not those that arrive: the first five to
    // arrive, "x77x7", would have left three sevens, but five are stored.
    IOSKeyboardUserText(std::string(huge.begin(), huge.end()).c_str());
    Tick();
    EXPECT_EQ(Value(keyed), "77777");
    EXPECT_EQ(IOSKeyboardGetText(), "77777");
}
TEST_F(InputFieldTest, ADragOutsideOneLineStepsTheSelectionEveryTwentiethOfASecond)
{
    InputField* field = EditingField("abcdefghijklmnopqrstuvwxyz", 0, Vector2f(40, 20));
    PointerData* pointer = PointerData::Create(m_System);
    // The field spans the screen's x 44 to 84 (an overlay point is its screen position).
    pointer->pointerPosition = Vector2f(110, 40);
    field->OnBeginDrag(pointer);
    // The pointer is 26 units to the right of the field's edge at 84. The drag sets the focus at
    // once and starts a coroutine that goes on stepping while the pointer rests outside.
    field->OnDrag(pointer);
    ASSERT_NE(field->dragContinuation, nullptr);
    const int32_t first = field->focusPos;
    EXPECT_EQ(field->anchorPos, 0) << "the anchor stays where the edit put it";
    EXPECT_GT(first, 0);
    std::vector<int32_t> focus;
    for (int32_t frame = 0; frame < 30; ++frame)
    {
        Tick();
        focus.push_back(field->focusPos);
    }
    // Half a second at three or four frames a step.
    EXPECT_GE(focus.back() - first, 7);
    EXPECT_LE(focus.back() - first, 10);
    EXPECT_TRUE(std::is_sorted(focus.begin(), focus.end()));
    EXPECT_GT(field->visibleStart, 0) << "the window scrolls with the focus";
    field->OnEndDrag(pointer);
    // One more frame lets the stepping coroutine notice the end of the drag and finish, so the
    // position to compare with is read after it.
    Tick();
    const int32_t stopped = field->focusPos;
    for (int32_t frame = 0; frame < 10; ++frame)
        Tick();
    EXPECT_EQ(field->focusPos, stopped);
    EXPECT_EQ(field->dragContinuation, nullptr);
}
}  // namespace
}  // namespace UIEventTests
