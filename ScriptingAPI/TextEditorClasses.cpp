// The managed text fields: the controls' state table, the text editor each field keeps there, and
// GUI.TextField, PasswordField and TextArea over them, by the on-screen keyboard where the device
// has one and by the mouse and keys elsewhere.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/Log.h"

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/SliderHandler.h"

namespace VexraEngine
{
namespace
{
// The text fields' control hint, focus type, event types, modifier bits and key codes.
namespace TextFieldKeys
{
// Both EditedText and PasswordField ask for their control ID with this one hint, so every managed
// text field draws its ID the same way.
constexpr int32_t kHint = 0x54657874;
constexpr int32_t kFocusKeyboard = 1;
constexpr int32_t kMouseDown = GUIControlEvents::kMouseDown, kMouseUp = GUIControlEvents::kMouseUp,
                  kMouseDrag = GUIControlEvents::kMouseDrag, kRepaint = GUIControlEvents::kRepaint,
                  kLayout = GUIControlEvents::kLayout, kKeyDown = 4;
constexpr int32_t kShift = 1, kControl = 2, kCommand = 8;
constexpr int32_t kBackspace = 8, kTab = 9, kDelete = 127, kUp = 273, kDown = 274, kRight = 275, kLeft = 276,
                  kHome = 278, kEnd = 279, kA = 97;
}  // namespace TextFieldKeys
namespace K = TextFieldKeys;

// Null reads as an empty text here. Callers that must refuse null, such as PutText and
// FlattenLines, test the string themselves before converting it.
std::u16string EditorUnits(cv::Str text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Chars() + text.Length());
}

cv::Str EditorString(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

int32_t UnitCount(const std::u16string& text) { return static_cast<int32_t>(text.size()); }

// The start of the line holding index, and its end (before the line feed).
int32_t EditorLineStart(const std::u16string& text, int32_t index)
{
    // Looks at the unit before index, so an index just after a line feed is already a line start:
    // in "ab\ncd", 4 gives 3, 3 gives 3 and 2 gives 0. The index must not exceed the text's
    // length.
    while (index > 0 && text[static_cast<size_t>(index - 1)] != u'\n')
        --index;
    return index;
}
int32_t EditorLineEnd(const std::u16string& text, int32_t index)
{
    // The result is the line feed's own index, or the length on the last line: in "ab\ncd", 0 and
    // 2 both give 2, and 3 gives 5.
    while (index < UnitCount(text) && text[static_cast<size_t>(index)] != u'\n')
        ++index;
    return index;
}

Event& TextFieldEvent()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        cv::ThrowByName("System", "ArgumentException", "There is no current GUI event.");
    return *current;
}

// A text longer than maxLength (when that is not negative) cut to it.
cv::Str CutTextToLength(cv::Str text, int32_t maxLength)
{
    // A limit of 0 gives an empty string, a negative one means no limit, and a null text passes
    // through unchanged.
    if (maxLength >= 0 && !text.IsNull() && text.Length() > maxLength)
        return cv::Str(cv::NewString(text.Chars(), maxLength));
    return text;
}

// Whether a typed character goes into the field: one the font has (without any font, every
// character from the space up).
bool TextFieldFontTakes(GUIStyle* style, char16_t character)
{
    // The style's own font decides first and the skin's font stands in for it. The plain test
    // against the space applies only when neither exists, and it keeps control characters out.
    Font* font = style->get_font();
    if (!VexraEngine::Object::op_Implicit(font))
    {
        GUISkin* skin = GUI::get_skin();
        font = skin != nullptr ? skin->get_font() : nullptr;
    }
    if (!VexraEngine::Object::op_Implicit(font))
        return character >= 32;
    return font->HasCharacter(character);
}
}  // namespace

GUIStyle* GUIStyle::get_none()
{
    // Created on first use and then shared by every caller, so a change made to this style shows
    // wherever it is used.
    if (s_None == nullptr)
        s_None = Create();
    return s_None;
}

// Keeps one object per control ID, which is how an editor's caret, selection and scroll survive
// from one GUI event to the next. The caller must ask with the same ID and type each time to get
// the same object back.
System::Object* GUIControlStateTable::GetState(System::Type* type, int32_t controlID)
{
    const cv::Class* klass = cv::ClassFromTypeObject(type);
    if (klass == nullptr)
        cv::ThrowByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: type");
    if (s_StateCache == nullptr)
        s_StateCache = cv::New<cv::Dictionary<int32_t, System::Object*>>();
    System::Object* state = nullptr;
    // The class must match exactly. If an ID is now used for another type, the old state is
    // dropped and a new object replaces it, which is what makes the static_cast in the field code
    // valid.
    if (s_StateCache->TryGetValue(controlID, state) && state != nullptr && state->GetClass() == klass)
        return state;
    state = cv::NewObject(klass);
    if (state == nullptr)
        cv::ThrowByName("System", "MissingMethodException", "Cannot create an instance of an abstract class.");
    // The object enters the table only after its constructor has succeeded, so a throwing
    // constructor leaves no half-built state to be found on the next event.
    System::Exception* exception = nullptr;
    cv::RunDefaultConstructor(state, &exception);
    if (exception != nullptr)
        cv::Throw(exception);
    s_StateCache->set_Item(controlID, state);
    return state;
}

System::Object* GUIUtility::GetControlState(System::Type* type, int32_t controlID)
{
    return GUIControlStateTable::GetState(type, controlID);
}

// --- The text editor ----------------------------------------------------------------------------

namespace
{
// One binding of the key table: a key-down event's modifiers (the caps-lock bit aside) and key code.
struct KeyBinding
{
    int32_t modifiers;
    int32_t keyCode;
    int32_t action;
};
// Null means not built yet. BuildKeyTable fills it on the first key lookup, and ForgetKeyTable
// frees it so that the next lookup builds it again.
std::vector<KeyBinding>* s_KeyTable = nullptr;
// The caps-lock bit is stripped both when binding and when looking up. The function-key bit is
// kept, and BoundAction uses it for a second try.
constexpr int32_t kCapsLockModifier = 32, kFunctionKeyModifier = 64;

// The key descriptions: the ones every family binds, then the Command-key family's (operating-system
// family 1) and the other families'.
struct KeyRow
{
    const char16_t* description;
    int32_t action;
};
using E = GUITextEditor;
// These rows are bound before a family's rows. BindKey replaces an existing combination, so a
// family row with the same keys as one here would win.
constexpr KeyRow kCommonKeys[] = {
    {u"left", E::kCaretLeft},        {u"right", E::kCaretRight},        {u"up", E::kCaretUp},
    {u"down", E::kCaretDown},        {u"#left", E::kExtendLeft},        {u"#right", E::kExtendRight},
    {u"#up", E::kExtendUp},          {u"#down", E::kExtendDown},        {u"delete", E::kEraseForward},
    {u"backspace", E::kEraseBackward}, {u"#backspace", E::kEraseBackward},
};
constexpr KeyRow kCommandFamilyKeys[] = {
    {u"^left", E::kCaretRowHome},          {u"^right", E::kCaretRowEnd},
    {u"&left", E::kCaretPrevWordHead},     {u"&right", E::kCaretNextWordTail},
    {u"&up", E::kCaretParagraphPrev},      {u"&down", E::kCaretParagraphNext},
    {u"%left", E::kCaretRowHome},          {u"%right", E::kCaretRowEnd},
    {u"%up", E::kCaretTextHome},           {u"%down", E::kCaretTextEnd},
    {u"#home", E::kExtendTextHome},        {u"#end", E::kExtendTextEnd},
    {u"#^left", E::kExtendToRowHome},      {u"#^right", E::kExtendToRowEnd},
    {u"#^up", E::kExtendParagraphPrev},    {u"#^down", E::kExtendParagraphNext},
    {u"#&left", E::kExtendPrevWordHead},   {u"#&right", E::kExtendNextWordTail},
    {u"#&up", E::kExtendParagraphPrev},    {u"#&down", E::kExtendParagraphNext},
    {u"#%left", E::kExtendToRowHome},      {u"#%right", E::kExtendToRowEnd},
    {u"#%up", E::kExtendTextHome},         {u"#%down", E::kExtendTextEnd},
    {u"%a", E::kSelectWholeText},          {u"%x", E::kCutSelection},
    {u"%c", E::kCopySelection},            {u"%v", E::kPasteClipboard},
    {u"^d", E::kEraseForward},             {u"^h", E::kEraseBackward},
    {u"^b", E::kCaretLeft},                {u"^f", E::kCaretRight},
    {u"^a", E::kCaretLineHome},            {u"^e", E::kCaretLineEnd},
    {u"&delete", E::kEraseWordForward},    {u"&backspace", E::kEraseWordBackward},
    {u"%backspace", E::kEraseToLineHome},
};
constexpr KeyRow kOtherFamilyKeys[] = {
    {u"home", E::kCaretRowHome},           {u"end", E::kCaretRowEnd},
    {u"%left", E::kCaretPrevWordHead},     {u"%right", E::kCaretNextWordTail},
    {u"%up", E::kCaretParagraphPrev},      {u"%down", E::kCaretParagraphNext},
    {u"^left", E::kCaretPrevWordEnd},      {u"^right", E::kCaretNextWordStart},
    {u"^up", E::kCaretParagraphPrev},      {u"^down", E::kCaretParagraphNext},
    {u"#^left", E::kExtendPrevWordEnd},    {u"#^right", E::kExtendNextWordStart},
    {u"#^up", E::kExtendParagraphPrev},    {u"#^down", E::kExtendParagraphNext},
    {u"#home", E::kExtendCaretRowHome},    {u"#end", E::kExtendCaretRowEnd},
    {u"^delete", E::kEraseWordForward},    {u"^backspace", E::kEraseWordBackward},
    {u"%backspace", E::kEraseToLineHome},  {u"^a", E::kSelectWholeText},
    {u"^x", E::kCutSelection},             {u"^c", E::kCopySelection},
    {u"^v", E::kPasteClipboard},           {u"#delete", E::kCutSelection},
    {u"^insert", E::kCopySelection},       {u"#insert", E::kPasteClipboard},
};

// Indexed by action number, so the order must follow the action constants. The assertion below
// checks the count only: two swapped names would still compile. The "Unbound" entries hold the
// places of numbers that RunAction has no case for.
constexpr const char* kActionNames[] = {
    "CaretLeft",          "CaretRight",         "CaretUp",             "CaretDown",
    "CaretLineHome",      "CaretLineEnd",       "CaretTextHome",       "CaretTextEnd",
    "Unbound8",           "Unbound9",           "CaretRowHome",        "CaretRowEnd",
    "CaretPrevWordHead",  "CaretNextWordTail",  "CaretParagraphNext",  "CaretParagraphPrev",
    "CaretNextWordStart", "CaretPrevWordEnd",   "ExtendLeft",          "ExtendRight",
    "ExtendUp",           "ExtendDown",         "ExtendTextHome",      "ExtendTextEnd",
    "Unbound24",          "Unbound25",          "ExtendToRowHome",     "ExtendToRowEnd",
    "ExtendCaretRowHome", "ExtendCaretRowEnd",  "ExtendPrevWordHead",  "ExtendNextWordTail",
    "ExtendPrevWordEnd",  "ExtendNextWordStart", "ExtendParagraphPrev", "ExtendParagraphNext",
    "EraseForward",       "EraseBackward",      "EraseWordBackward",   "EraseWordForward",
    "EraseToLineHome",    "CutSelection",       "CopySelection",       "PasteClipboard",
    "SelectWholeText",    "CollapseSelection",
};
static_assert(std::size(kActionNames) == GUITextEditor::kActionCount, "one name per action");

// The base library's white space: the separators, the ASCII controls 9..13, U+0085 and U+00A0.
bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Letters and digits: ASCII, Latin-1's letters, and every character from U+0100 outside the
// punctuation, symbol and private-use blocks.
bool IsLetterOrDigit(char16_t c)
{
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (c < 0x100)
        return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (IsWhiteSpace(c))
        return false;
    // Surrogate halves lie in 0xD800 to 0xF8FF, so a character stored as two units counts as
    // punctuation rather than as a letter in the word movements.
    return !((c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xD800 && c <= 0xF8FF) ||
             (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
             (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65) || c >= 0xFFF0);
}

// The last line feed at or before index (-1: none).
int32_t LastLineFeedAtOrBefore(const std::u16string& text, int32_t index)
{
    // The start is limited to the last unit, so an index at or past the end is allowed, and a
    // negative one gives -1 at once. Callers add 1 to get a line start: in "ab\ncd", 4 finds 2 and
    // gives 3, while 1 finds none and gives 0.
    for (int32_t i = std::min(index, UnitCount(text) - 1); i >= 0; --i)
        if (text[static_cast<size_t>(i)] == u'\n')
            return i;
    return -1;
}
}  // namespace

void GUITextEditor::Construct()
{
    // A new editor needs some style from the start: TextFieldControl calls set_position, which
    // measures through RefreshScroll, before it assigns the field's own style.
    style = GUIStyle::get_none();
    m_Content = cv::New<GUIContent>();
    m_Content->m_Text = cv::Str(cv::EmptyString());
    m_Content->m_Tooltip = cv::Str(cv::EmptyString());
}

// Both indices are pulled back into the new text, because a field hands its text over on every
// event and the caller may have shortened it. With the caret at 7 and a new text of 4 units, the
// caret becomes 4.
void GUITextEditor::set_text(cv::Str value)
{
    m_Content->m_Text = value;
    if (value.IsNull())
        cv::ThrowNullReference();
    m_CursorIndex = std::clamp(m_CursorIndex, 0, value.Length());
    m_SelectIndex = std::clamp(m_SelectIndex, 0, value.Length());
}

void GUITextEditor::ClampIndex(int32_t& index)
{
    const cv::Str text = get_text();
    if (text.IsNull())
        cv::ThrowNullReference();
    index = std::clamp(index, 0, text.Length());
}

// The reveal flag is raised only when the clamped index really differs. RefreshScroll then scrolls
// the caret into view once; moving the anchor through set_selectIndex never does this.
void GUITextEditor::set_cursorIndex(int32_t value)
{
    const int32_t before = m_CursorIndex;
    ClampIndex(value);
    m_CursorIndex = value;
    if (m_CursorIndex != before)
        m_RevealCursor = true;
}

void GUITextEditor::set_selectIndex(int32_t value)
{
    ClampIndex(value);
    m_SelectIndex = value;
}

// An unchanged rectangle returns early, so the scroll is not measured again on every event. A
// changed one must refresh it, since the visible width and height enter the scroll limits.
void GUITextEditor::set_position(const Rectf& value)
{
    if (value == m_Position)
        return;
    m_Position = value;
    RefreshScroll();
}

cv::Str GUITextEditor::get_SelectedText()
{
    const std::u16string text = EditorUnits(get_text());
    return EditorString(text.substr(static_cast<size_t>(SelectionStart()),
                                    static_cast<size_t>(SelectionEnd() - SelectionStart())));
}

void GUITextEditor::Remember()
{
    m_OldText = get_text();
    m_OldCursorIndex = m_CursorIndex;
    m_OldSelectIndex = m_SelectIndex;
}

// Called after horizontal moves and edits so that a later vertical move measures from the new
// caret. The -1 also tells Paint to draw no second cursor.
void GUITextEditor::ForgetColumn()
{
    hasHorizontalCursorPos = false;
    m_RememberedPosition = -1;
}

// A multiline field starts with the caret at 0 and nothing selected, while a single-line field
// starts with its whole text selected, so that typing replaces it.
void GUITextEditor::Focus()
{
    if (multiline)
    {
        m_SelectIndex = 0;
        set_cursorIndex(0);
    }
    else
        SelectWholeText();
    m_HasFocus = true;
}

// The scroll goes back to zero because an unfocused field is drawn by the style without it.
// CaretToPoint adds the scroll to the pressed point, so a leftover offset would put the next caret
// in the wrong place.
void GUITextEditor::Blur()
{
    m_HasFocus = false;
    scrollOffset = Vector2f(0.0f, 0.0f);
}

// Compares the editor's own focus flag with the GUI's keyboard control and acts only on a change.
// It needs controlID and multiline to be set already, as Focus reads the latter.
void GUITextEditor::TrackFocus()
{
    const int32_t keyboard = GUIUtility::get_keyboardControl();
    if (m_HasFocus && controlID != keyboard)
        Blur();
    // Without this return Focus would run on every event and keep resetting the caret and
    // selection while the user types.
    if (m_HasFocus)
        return;
    if (controlID == keyboard)
        Focus();
}

// The anchor ends at the text's end and the caret at 0, so a long text shows its beginning. The
// select-all in HandleKeyEvent leaves the caret at the other end.
void GUITextEditor::SelectWholeText()
{
    set_cursorIndex(0);
    set_selectIndex(UnitCount(EditorUnits(get_text())));
    ForgetColumn();
}

void GUITextEditor::CaptureCaretPixels()
{
    if (hasHorizontalCursorPos)
        return;
    // Measured from m_Position, unlike in RefreshScroll and Paint, which measure from 0,0. The
    // vertical moves pass this pixel back to IndexAtPixel, which also works from m_Position, so
    // the two must agree.
    m_CaretPixel = style->GetCursorPixelPosition(m_Position, m_Content, m_CursorIndex);
    m_AnchorPixel = style->GetCursorPixelPosition(m_Position, m_Content, m_SelectIndex);
    hasHorizontalCursorPos = false;
}

void GUITextEditor::MoveCursorTo(int32_t index, bool extend)
{
    // The anchor copies the clamped m_CursorIndex, not the raw argument: a request for -1 puts
    // both at 0.
    set_cursorIndex(index);
    if (!extend)
        m_SelectIndex = m_CursorIndex;
    ForgetColumn();
}

// Collapses the selection onto the caret like MoveCursorTo without extending, but leaves the
// remembered column alone, so each action decides whether to forget it.
void GUITextEditor::MoveBoth(int32_t index)
{
    set_cursorIndex(index);
    m_SelectIndex = m_CursorIndex;
}

int32_t GUITextEditor::IndexAtPixel(const Vector2f& pixel)
{
    return style->GetCursorStringIndex(m_Position, m_Content, pixel);
}

// --- Boundaries

bool GUITextEditor::IsWordChar(char16_t character) { return IsLetterOrDigit(character) || character == u'\''; }

// The values serve only to compare neighbours: 0 for word characters, 1 for other visible ones and
// 3 for white space. The word searches test for 3 by number, so it must not change alone.
int32_t GUITextEditor::CharClassOf(char16_t character)
{
    if (IsWhiteSpace(character))
        return 3;
    return IsWordChar(character) ? 0 : 1;
}

const char* GUITextEditor::ActionName(int32_t action)
{
    return action >= 0 && action < kActionCount ? kActionNames[action] : nullptr;
}

// Skips plain spaces leftwards and then goes to the head of the run found there. In "foo, bar", 8
// gives 5, then 5 gives 3 (the comma is a run of its own), then 3 gives 0. A tab or line feed is
// not skipped and counts as one step.
int32_t GUITextEditor::PrevWordEnd(int32_t p)
{
    const std::u16string text = EditorUnits(get_text());
    p = std::clamp(p, 0, UnitCount(text));
    if (p == 0)
        return 0;
    int32_t at = p - 1;
    while (at > 0 && text[static_cast<size_t>(at)] == u' ')
        --at;
    const int32_t kind = CharClassOf(text[static_cast<size_t>(at)]);
    if (kind != 3)
        while (at > 0 && CharClassOf(text[static_cast<size_t>(at - 1)]) == kind)
            --at;
    return at;
}

// Leaves the current run and then any white space, provided that starts with a plain space. In
// "foo, bar", 0 gives 3 at the comma and 3 gives 5 at "bar". Standing on a tab or line feed, it
// moves just one unit.
int32_t GUITextEditor::WordStartAfter(int32_t p)
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t length = UnitCount(text);
    p = std::clamp(p, 0, length);
    if (p == length)
        return length;
    const char16_t c = text[static_cast<size_t>(p)];
    const int32_t kind = CharClassOf(c);
    if (kind != 3)
        while (p < length && CharClassOf(text[static_cast<size_t>(p)]) == kind)
            ++p;
    else if (c == u'\t' || c == u'\n')
        return p + 1;
    if (p == length)
        return length;
    if (text[static_cast<size_t>(p)] == u' ')
        while (p < length && IsWhiteSpace(text[static_cast<size_t>(p)]))
            ++p;
    return p;
}

// Passes everything that is not part of a word first, then the word itself: in "foo, bar", 3 gives
// 8 and 0 gives 3. Line feeds are passed as well, so the move can cross lines.
int32_t GUITextEditor::WordTailAfter(int32_t p)
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t length = UnitCount(text);
    p = std::clamp(p, 0, length);
    while (p < length && !IsWordChar(text[static_cast<size_t>(p)]))
        ++p;
    while (p < length && IsWordChar(text[static_cast<size_t>(p)]))
        ++p;
    return p;
}

// The mirror of WordTailAfter: in "foo, bar", 8 gives 5, and 5 skips the space and the comma and
// gives 0. It starts one unit left of the caret, so a caret already at a word's head goes on to
// the word before.
int32_t GUITextEditor::WordHeadBefore(int32_t p)
{
    const std::u16string text = EditorUnits(get_text());
    int32_t at = std::clamp(p, 0, UnitCount(text)) - 1;
    while (at > 0 && !IsWordChar(text[static_cast<size_t>(at)]))
        --at;
    while (at >= 0 && IsWordChar(text[static_cast<size_t>(at)]))
        --at;
    return at + 1;
}

// Finds the edge of the run of equal character classes around p. In "foo bar", 5 gives 7 forwards
// and 4 backwards. A p outside the text comes back unchanged, so callers pass the result through
// the clamping setters.
int32_t GUITextEditor::RunEnd(int32_t p, int32_t direction)
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t length = UnitCount(text);
    if (p < 0 || p >= length)
        return p;
    const int32_t kind = CharClassOf(text[static_cast<size_t>(p)]);
    for (;;)
    {
        p += direction;
        if (p < 0)
            return 0;
        if (p >= length)
            return length;
        if (CharClassOf(text[static_cast<size_t>(p)]) != kind)
            break;
    }
    // The loop stops one unit outside the run. Forwards that is already the index after its last
    // unit; backwards one must be added to return to its first.
    return direction > 0 ? p : p + 1;
}

int32_t GUITextEditor::EndOfLineFrom(int32_t index)
{
    return EditorLineEnd(EditorUnits(get_text()), std::max(index, 0));
}

// A row lies inside its line: the measured row start is never before the line's start, its end
// never past the line's end (nor before the index, which a style without text measuring would give).
int32_t GUITextEditor::RowStartOf(int32_t index)
{
    const std::u16string text = EditorUnits(get_text());
    index = std::clamp(index, 0, UnitCount(text));
    Vector2f pixel = style->GetCursorPixelPosition(m_Position, m_Content, index);
    // The left edge at the caret's own height lands on the first character of the wrapped row,
    // which can lie well inside a long line.
    pixel.x = 0.0f;
    return std::clamp(IndexAtPixel(pixel), EditorLineStart(text, index), index);
}

int32_t GUITextEditor::RowEndOf(int32_t index)
{
    const std::u16string text = EditorUnits(get_text());
    index = std::clamp(index, 0, UnitCount(text));
    Vector2f pixel = style->GetCursorPixelPosition(m_Position, m_Content, index);
    // A point far to the right at the same height makes the style answer with the row's last
    // position.
    pixel.x += 5000.0f;
    const int32_t measured = IndexAtPixel(pixel);
    const int32_t lineEnd = EditorLineEnd(text, index);
    return measured <= index ? lineEnd : std::min(measured, lineEnd);
}

// --- Keys and actions

void GUITextEditor::BindKey(cv::Str description, int32_t action)
{
    // Adds a binding, or changes the action of one with the same modifiers and key, so each
    // combination appears once and the last binding wins. The table has to exist already.
    if (s_KeyTable == nullptr)
        cv::ThrowNullReference();
    Event* event = Event::ParseKeyEvent(description);
    const KeyBinding binding{event->get_modifiers() & ~kCapsLockModifier, event->get_keyCode(), action};
    for (KeyBinding& bound : *s_KeyTable)
        if (bound.modifiers == binding.modifiers && bound.keyCode == binding.keyCode)
        {
            bound.action = action;
            return;
        }
    s_KeyTable->push_back(binding);
}

void GUITextEditor::BuildKeyTable()
{
    if (s_KeyTable != nullptr)
        return;
    // The table must be set before the first row is bound, because BindKey throws while it is
    // null.
    s_KeyTable = new std::vector<KeyBinding>();
    const auto bind = [](const KeyRow& row) {
        BindKey(cv::Str(cv::NewString(row.description, static_cast<int32_t>(std::u16string(row.description).size()))),
                row.action);
    };
    for (const KeyRow& row : kCommonKeys)
        bind(row);
    if (SystemInfo::get_operatingSystemFamily() == 1)
        for (const KeyRow& row : kCommandFamilyKeys)
            bind(row);
    else
        for (const KeyRow& row : kOtherFamilyKeys)
            bind(row);
}

void GUITextEditor::ForgetKeyTable()
{
    delete s_KeyTable;
    s_KeyTable = nullptr;
}

// Gives the action for a key-down event, or -1 for any other event type and for keys without a
// binding. The table is built here on demand, so no caller has to prepare it.
int32_t GUITextEditor::BoundAction(Event* event)
{
    if (event == nullptr)
        cv::ThrowNullReference();
    BuildKeyTable();
    if (event->get_type() != 4)
        return -1;
    const int32_t modifiers = event->get_modifiers() & ~kCapsLockModifier, keyCode = event->get_keyCode();
    const auto find = [&](int32_t wanted) {
        for (const KeyBinding& bound : *s_KeyTable)
            if (bound.modifiers == wanted && bound.keyCode == keyCode)
                return bound.action;
        return -1;
    };
    const int32_t action = find(modifiers);
    // An event without the function-key bit is tried again with it: modifiers 1 look for 1 and
    // then for 65. That finds bindings whose parsed description carries the bit when the event
    // lacks it. An event that has the bit is not retried without it.
    return action >= 0 || (modifiers & kFunctionKeyModifier) != 0 ? action : find(modifiers | kFunctionKeyModifier);
}

// True means that the key was bound, not that the text changed: the result of RunAction is
// dropped, so a mere caret move also counts as handled.
bool GUITextEditor::ApplyKey(Event* event)
{
    const int32_t action = BoundAction(event);
    if (action < 0)
        return false;
    RunAction(action);
    return true;
}

// Changes the text only and leaves caret and anchor where they were, so a caller that removes
// units before the caret must move it afterwards. An empty or reversed range does nothing and
// returns false.
bool GUITextEditor::EraseRange(int32_t from, int32_t to)
{
    if (from >= to)
        return false;
    std::u16string text = EditorUnits(get_text());
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    m_Content->m_Text = EditorString(text);
    return true;
}

// Both ends meet where the removed text began. For "hello" with the anchor at 1 and the caret at
// 4, the text becomes "ho" and both indices become 1; with the two swapped the caret already
// stands at 1 and the anchor joins it.
bool GUITextEditor::EraseSelection()
{
    if (!get_hasSelection())
        return false;
    const int32_t start = SelectionStart();
    const bool caretFirst = m_CursorIndex == start;
    EraseRange(start, SelectionEnd());
    if (caretFirst)
        m_SelectIndex = m_CursorIndex;
    else
        set_cursorIndex(m_SelectIndex);
    ClampIndex(m_CursorIndex);
    ClampIndex(m_SelectIndex);
    ForgetColumn();
    return true;
}

// Replaces the selection, or inserts at the caret when there is none. An empty value therefore
// just removes the selection, which the field uses when composing ends.
void GUITextEditor::PutText(cv::Str value)
{
    if (value.IsNull())
        cv::ThrowNullReference();
    EraseSelection();
    std::u16string text = EditorUnits(get_text());
    text.insert(static_cast<size_t>(m_CursorIndex), value.Chars(), static_cast<size_t>(value.Length()));
    m_Content->m_Text = EditorString(text);
    // The move has to follow the new text, because the setter clamps to the current length: typing
    // at the end would otherwise leave the caret one unit short.
    MoveBoth(m_CursorIndex + value.Length());
    ForgetColumn();
}

// Runs one action and returns whether it edited the text; caret and selection moves, and copying,
// return false. The text, c, a, start and end are taken before anything changes, so cases that
// move or erase first still work from the old positions.
bool GUITextEditor::RunAction(int32_t action)
{
    // Raised even if the action moves nothing, so pressing a bound key brings a caret that was
    // scrolled away back into view.
    m_RevealCursor = true;
    const std::u16string text = EditorUnits(get_text());
    const int32_t length = UnitCount(text);
    const int32_t c = m_CursorIndex, a = m_SelectIndex;
    const int32_t start = SelectionStart(), end = SelectionEnd();
    const float lineHeight = style->get_lineHeight();
    // The index a pixel above or below the caret: measured, or, for a style without text measuring,
    // the start of the line above (the text's start on the first line) or below (its end on the last).
    const auto vertical = [&](bool down) {
        // Works from the live m_CursorIndex rather than from c, because the plain up and down
        // moves collapse the selection before they call this.
        CaptureCaretPixels();
        // The measured pixel is taken as the caret's top: one pixel higher falls into the row
        // above, while going down needs the whole line height and a little more.
        if (down)
            m_CaretPixel.y += lineHeight + 5.0f;
        else
            m_CaretPixel.y -= 1.0f;
        const Vector2f first = style->GetCursorPixelPosition(m_Position, m_Content, 0);
        const Vector2f last = style->GetCursorPixelPosition(m_Position, m_Content, length);
        // A text that is not empty but whose first and last index measure to the same pixel shows
        // that the style cannot measure, and only then are the line feeds used.
        if (length == 0 || !(first == last))
            return IndexAtPixel(m_CaretPixel);
        if (down)
        {
            const int32_t lineEnd = EditorLineEnd(text, m_CursorIndex);
            return lineEnd < length ? lineEnd + 1 : length;
        }
        const int32_t lineStart = EditorLineStart(text, m_CursorIndex);
        return lineStart > 0 ? EditorLineStart(text, lineStart - 1) : 0;
    };
    // Starting two units back steps over the line feed just before a caret at a line's start, so
    // repeated moves do not stick. In "ab\ncd", 5 gives 3 and 3 gives 0.
    const auto paragraphBefore = [&](int32_t index) { return LastLineFeedAtOrBefore(text, index - 2) + 1; };
    switch (action)
    {
    case kCaretLeft:
        // With a selection, left and right only collapse it to its near edge and do not step a
        // further unit.
        if (get_hasSelection())
            MoveBoth(start);
        else
            MoveBoth(c - 1);
        ForgetColumn();
        return false;
    case kCaretRight:
        ForgetColumn();
        if (get_hasSelection())
            MoveBoth(end);
        else
        {
            set_cursorIndex(c + 1);
            TrackFocus();
            m_SelectIndex = m_CursorIndex;
        }
        return false;
    case kCaretUp:
        // Up leaves from the end of the selection and down from its start, so the first press
        // stays close to the selected text.
        MoveBoth(end);
        MoveBoth(vertical(false));
        if (m_CursorIndex <= 0)
            ForgetColumn();
        return false;
    case kCaretDown:
        MoveBoth(start);
        MoveBoth(vertical(true));
        if (m_CursorIndex == length)
            ForgetColumn();
        return false;
    // The search starts just before the caret, so a caret standing on a line feed stays in the
    // line which that line feed ends: in "ab\ncd", 2 gives 0.
    case kCaretLineHome: MoveBoth(LastLineFeedAtOrBefore(text, start - 1) + 1); return false;
    case kCaretLineEnd: MoveBoth(EditorLineEnd(text, end)); return false;
    case kCaretTextHome: MoveBoth(0); return false;
    case kCaretTextEnd: MoveBoth(length); return false;
    case kCaretRowHome: MoveBoth(RowStartOf(start)); return false;
    case kCaretRowEnd: MoveBoth(RowEndOf(end)); return false;
    case kCaretPrevWordHead: MoveBoth(WordHeadBefore(start)); return false;
    case kCaretNextWordTail:
        MoveBoth(WordTailAfter(end));
        ForgetColumn();
        return false;
    case kCaretParagraphNext:
        set_cursorIndex(end);
        // Stepping one unit on first takes a caret at a line's end into the next line. In
        // "ab\ncd", 0 gives 2 and 2 gives 5.
        if (end < length)
            MoveBoth(EndOfLineFrom(end + 1));
        return false;
    case kCaretParagraphPrev: MoveBoth(start > 1 ? paragraphBefore(start) : 0); return false;
    case kCaretNextWordStart:
        ForgetColumn();
        return get_hasSelection() ? RunAction(kCaretRight) : (MoveBoth(WordStartAfter(c)), false);
    case kCaretPrevWordEnd:
        ForgetColumn();
        return get_hasSelection() ? RunAction(kCaretLeft) : (MoveBoth(PrevWordEnd(c)), false);
    case kExtendLeft:
    case kExtendRight:
    {
        const bool left = action == kExtendLeft;
        // Right after a double-click the first extending key may grow the word at either side.
        // With the word at 4 to 7 and the caret at 7, extending left swaps the ends and moves the
        // caret to 3, so 3 to 7 is selected. The flag then goes, and later keys move the caret end
        // as usual.
        if (m_JustSelected && (left ? c > a : c < a))
        {
            m_CursorIndex = a;
            m_SelectIndex = c;
        }
        m_JustSelected = false;
        set_cursorIndex(m_CursorIndex + (left ? -1 : 1));
        return false;
    }
    case kExtendUp: set_cursorIndex(vertical(false)); return false;
    case kExtendDown: set_cursorIndex(vertical(true)); return false;
    case kExtendTextHome: set_cursorIndex(0); return false;
    case kExtendTextEnd: set_cursorIndex(length); return false;
    case kExtendToRowHome:
    case kExtendToRowEnd:
    {
        ForgetColumn();
        const bool home = action == kExtendToRowHome;
        // These two only grow the selection. In the single row "hello world" with anchor 2 and
        // caret 7, going home puts the caret at 0 and the anchor at 7, keeping all that was
        // selected. If the caret already lies on the side it is heading for, just the caret moves.
        if (home ? c < a : a < c)
            set_cursorIndex(home ? RowStartOf(c) : RowEndOf(c));
        else
        {
            set_cursorIndex(home ? RowStartOf(a) : RowEndOf(a));
            set_selectIndex(c);
        }
        return false;
    }
    case kExtendCaretRowHome:
        ForgetColumn();
        // Here the anchor stays fixed, unlike in kExtendToRowHome: anchor 2 and caret 7 in one row
        // end as a selection from 0 to 2.
        set_cursorIndex(RowStartOf(c));
        return false;
    case kExtendCaretRowEnd:
        ForgetColumn();
        set_cursorIndex(RowEndOf(c));
        return false;
    case kExtendPrevWordHead:
        ForgetColumn();
        set_cursorIndex(WordHeadBefore(c));
        // The caret stops at the anchor instead of jumping across it. In "foo bar" with anchor 5
        // and caret 7, the word head is 4 but the caret halts at 5; the next press goes on to 4.
        if (a < c)
            set_cursorIndex(std::max(m_CursorIndex, a));
        return false;
    case kExtendNextWordTail:
        ForgetColumn();
        set_cursorIndex(WordTailAfter(c));
        if (c < a)
            set_cursorIndex(std::min(m_CursorIndex, a));
        return false;
    case kExtendPrevWordEnd:
        ForgetColumn();
        set_cursorIndex(PrevWordEnd(c));
        return false;
    case kExtendNextWordStart:
        ForgetColumn();
        set_cursorIndex(WordStartAfter(c));
        return false;
    case kExtendParagraphPrev:
        ForgetColumn();
        if (c > 1)
        {
            set_cursorIndex(paragraphBefore(c));
            // As with the word moves, a caret coming from behind the anchor stops there before it
            // crosses to the other side.
            if (c > a && m_CursorIndex < a)
                set_cursorIndex(a);
        }
        else
            MoveBoth(0);
        return false;
    case kExtendParagraphNext:
        ForgetColumn();
        if (c < length)
        {
            set_cursorIndex(EndOfLineFrom(c + 1));
            if (c < a && m_CursorIndex > a)
                set_cursorIndex(a);
        }
        return false;
    case kEraseForward:
        if (get_hasSelection())
            return EraseSelection();
        // The caret needs no move, since what is erased lies behind it. At the text's end nothing
        // happens and the result is false.
        return c < length && EraseRange(c, c + 1);
    case kEraseBackward:
        if (get_hasSelection())
            return EraseSelection();
        if (c == 0)
            return false;
        EraseRange(c - 1, c);
        MoveBoth(c - 1);
        ForgetColumn();
        return true;
    case kEraseWordBackward:
    {
        if (get_hasSelection())
            return EraseSelection();
        // The spaces between the word and the caret go with it: "foo bar " with the caret at 8
        // becomes "foo ".
        const int32_t from = PrevWordEnd(c);
        const bool erased = EraseRange(from, c);
        MoveBoth(from);
        return erased;
    }
    case kEraseWordForward:
        if (get_hasSelection())
            return EraseSelection();
        // The spaces after the word go too, so erasing at 0 in "foo bar" leaves "bar".
        return c < length && EraseRange(c, WordStartAfter(c));
    case kEraseToLineHome:
    {
        if (get_hasSelection())
            return EraseSelection();
        // The line feed before the line is not erased: with the caret at the line's start, home
        // equals c and nothing is done.
        const int32_t home = LastLineFeedAtOrBefore(text, c - 1) + 1;
        if (home >= c)
            return false;
        EraseRange(home, c);
        MoveBoth(home);
        return true;
    }
    case kCutSelection: return CutToClipboard();
    case kCopySelection: CopyToClipboard(); return false;
    case kPasteClipboard: return PasteFromClipboard();
    case kSelectWholeText: SelectWholeText(); return false;
    case kCollapseSelection:
        m_SelectIndex = m_CursorIndex;
        ForgetColumn();
        return false;
    default:
    {
        // The numbers with an "Unbound" name arrive here and are logged by name; a number outside
        // the table is logged as digits. The text stays as it was.
        const char* name = ActionName(action);
        LogString(("Unknown text editing action: " + (name != nullptr ? std::string(name) : std::to_string(action))).c_str());
        return false;
    }
    }
}

// Handles a fixed set of keys by their codes, without the key table, and returns false for the
// rest. Home, End, Up and Down go by the line feeds in the text and not by the measured rows that
// RunAction uses.
bool GUITextEditor::HandleKeyEvent(Event* event)
{
    const int32_t modifiers = event->get_modifiers();
    const bool shift = (modifiers & K::kShift) != 0;
    const std::u16string text = EditorUnits(get_text());
    switch (event->get_keyCode())
    {
    case K::kLeft:
        // Without shift an existing selection collapses to its start and no step is taken; with
        // shift the caret steps and the anchor stays.
        if (get_hasSelection() && !shift)
            MoveCursorTo(SelectionStart(), false);
        else
            MoveCursorTo(m_CursorIndex - 1, shift);
        return true;
    case K::kRight:
        if (get_hasSelection() && !shift)
            MoveCursorTo(SelectionEnd(), false);
        else
            MoveCursorTo(m_CursorIndex + 1, shift);
        return true;
    case K::kHome: MoveCursorTo(EditorLineStart(text, m_CursorIndex), shift); return true;
    case K::kEnd: MoveCursorTo(EditorLineEnd(text, m_CursorIndex), shift); return true;
    case K::kUp:
    {
        // A single-line field's start, or the start of the line above.
        const int32_t start = EditorLineStart(text, m_CursorIndex);
        MoveCursorTo(multiline && start > 0 ? EditorLineStart(text, start - 1) : 0, shift);
        return true;
    }
    case K::kDown:
    {
        // A single-line field's end, or the start of the line below (the end on the last line).
        const int32_t end = EditorLineEnd(text, m_CursorIndex);
        MoveCursorTo(multiline && end < UnitCount(text) ? end + 1 : UnitCount(text), shift);
        return true;
    }
    case K::kBackspace: RunAction(kEraseBackward); return true;
    case K::kDelete: RunAction(kEraseForward); return true;
    case K::kA:
        // A plain letter must return false here, or it could not be typed.
        if ((modifiers & (K::kControl | K::kCommand)) == 0)
            return false;
        m_SelectIndex = 0;   // the caret at the end
        MoveCursorTo(UnitCount(text), true);
        return true;
    default: return false;
    }
}

// --- The mouse

void GUITextEditor::CaretToPoint(const Vector2f& point)
{
    // The point is where the mouse is in the field, while the text is drawn shifted by the scroll,
    // so the offset is added before measuring. The anchor goes to the point first and the caret
    // follows unless shift is held, in which case the caret keeps its place and the text between
    // the two is selected.
    set_selectIndex(IndexAtPixel(point + scrollOffset));
    Event* current = Event::get_current();
    if (current == nullptr || !current->get_shift())
        set_cursorIndex(m_SelectIndex);
    TrackFocus();
}

// Has three ways of working: by characters, where only the caret follows; by words when
// m_ClickSnap is 0; and by lines otherwise. In the last two both ends are set anew from
// m_DragOrigin each time, so the unit first clicked stays selected whichever way the mouse goes.
void GUITextEditor::DragToPoint(const Vector2f& point)
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t length = UnitCount(text);
    int32_t p = IndexAtPixel(point + scrollOffset);
    ClampIndex(p);
    if (!m_WholeUnitDrag)
    {
        set_cursorIndex(p);
        return;
    }
    if (m_ClickSnap == 0)
    {
        if (p >= m_DragOrigin)
        {
            // There is no character at the text's end, so the last one's run is used. In an empty
            // text this gives -1, which RunEnd returns unchanged and the setters clamp to 0.
            if (p >= length)
                p = length - 1;
            set_cursorIndex(RunEnd(p, 1));
            // The origin lies just past the word first clicked, so one unit back is inside it.
            // With "bar" clicked in "foo bar baz" the origin is 7; a drag to 9 puts the caret at
            // 11 and the anchor at 4.
            set_selectIndex(RunEnd(m_DragOrigin - 1, -1));
        }
        else
        {
            set_cursorIndex(RunEnd(p, -1));
            set_selectIndex(RunEnd(m_DragOrigin, 1));
        }
        return;
    }
    if (p >= m_DragOrigin)
    {
        set_cursorIndex(p < length ? EndOfLineFrom(p) : length);
        // The origin normally lies after the line feed that ends the clicked line, and two units
        // back steps over it. With "cd" clicked in "ab\ncd\nef" the origin is 6; searching from 4
        // finds the line feed at 2 and the anchor becomes 3.
        set_selectIndex(LastLineFeedAtOrBefore(text, std::max(m_DragOrigin - 2, 0)) + 1);
    }
    else
    {
        set_cursorIndex(p > 0 ? LastLineFeedAtOrBefore(text, std::max(p - 2, 0)) + 1 : 0);
        set_selectIndex(LastLineFeedAtOrBefore(text, m_DragOrigin));
    }
}

// Takes the caret as the origin of the drag, so it must be called after the word or line has been
// selected.
void GUITextEditor::SetDragByUnits(bool on)
{
    m_WholeUnitDrag = on;
    m_DragOrigin = m_CursorIndex;
}

void GUITextEditor::SelectWordAtCaret()
{
    ForgetColumn();
    m_SelectIndex = m_CursorIndex;
    const int32_t length = UnitCount(EditorUnits(get_text()));
    if (length == 0)
        return;
    // A caret after the last character has nothing under it, so the last character's run is
    // selected: in "foo", 3 becomes 2 and the whole word is taken. The caret ends behind the run
    // and the anchor before it.
    if (m_CursorIndex >= length)
        m_CursorIndex = length - 1;
    if (m_SelectIndex >= length)
        m_SelectIndex = length - 1;
    if (m_CursorIndex < m_SelectIndex)
    {
        set_cursorIndex(RunEnd(m_CursorIndex, -1));
        set_selectIndex(RunEnd(m_SelectIndex, 1));
    }
    else
    {
        set_cursorIndex(RunEnd(m_CursorIndex, 1));
        set_selectIndex(RunEnd(m_SelectIndex, -1));
    }
    m_JustSelected = true;
}

// The selection takes in the line's own line feed: in "ab\ncd\nef" with both indices at 4, the
// caret becomes 6 and the anchor 3. On the last line the added 1 is clamped away by the setter.
void GUITextEditor::SelectParagraphAtCaret()
{
    ForgetColumn();
    const std::u16string text = EditorUnits(get_text());
    if (m_CursorIndex < UnitCount(text))
        set_cursorIndex(EditorLineEnd(text, m_CursorIndex) + 1);
    if (m_SelectIndex != 0)
        set_selectIndex(LastLineFeedAtOrBefore(text, m_SelectIndex - 1) + 1);
}

// --- Scrolling and drawing

void GUITextEditor::RefreshScrollUnlessPaint(Event* event)
{
    if (event == nullptr)
        cv::ThrowNullReference();
    const int32_t type = event->get_type();
    // Repaint and layout events do not refresh the scroll here, so a pending reveal request waits
    // for another kind of event.
    if (type != K::kRepaint && type != K::kLayout)
        RefreshScroll();
}

// Works out the scroll offset in the field's own coordinates, starting at 0,0. An axis on which
// the text fits is reset to zero; on the others the offset moves only as far as needed to show the
// caret, and only when a reveal was requested.
void GUITextEditor::RefreshScroll()
{
    const Rectf local(0.0f, 0.0f, m_Position.width, m_Position.height);
    m_CaretPixel = style->GetCursorPixelPosition(local, m_Content, m_CursorIndex);
    const float left = static_cast<float>(style->Internal_GetOffsetEdge(2, 0));
    const float right = static_cast<float>(style->Internal_GetOffsetEdge(2, 1));
    const float top = static_cast<float>(style->Internal_GetOffsetEdge(2, 2));
    const float bottom = static_cast<float>(style->Internal_GetOffsetEdge(2, 3));
    const float innerWidth = m_Position.width - left - right, innerHeight = m_Position.height - top - bottom;
    const float contentWidth = style->CalcSize(m_Content).x;
    const float contentHeight = style->CalcHeight(m_Content, m_Position.width);
    const float lineHeight = style->get_lineHeight();
    if (contentWidth < m_Position.width)
        scrollOffset.x = 0.0f;
    else if (m_RevealCursor)
    {
        // With an inner width of 100 and the caret at 150, an offset of 0 becomes 50, which puts
        // the caret at the right edge. The added pixel leaves room for the caret itself.
        if (m_CaretPixel.x + 1.0f > scrollOffset.x + innerWidth)
            scrollOffset.x = m_CaretPixel.x - innerWidth;
        if (m_CaretPixel.x < scrollOffset.x + left)
            scrollOffset.x = m_CaretPixel.x - left;
    }
    if (contentHeight < innerHeight)
        scrollOffset.y = 0.0f;
    else if (m_RevealCursor)
    {
        if (m_CaretPixel.y + lineHeight > scrollOffset.y + innerHeight + top)
            scrollOffset.y = m_CaretPixel.y - innerHeight - top + lineHeight;
        if (m_CaretPixel.y < scrollOffset.y + top)
            scrollOffset.y = m_CaretPixel.y - top;
    }
    // Draws the offset back when the text has become shorter, even without a reveal request. With
    // a content height of 200, an inner height of 80, edges of 4 each and an offset of 150, only
    // 50 would remain, so the offset becomes 112.
    if (scrollOffset.y > 0.0f && contentHeight - scrollOffset.y < innerHeight)
        scrollOffset.y = contentHeight - innerHeight - top - bottom;
    // The line above can go below zero when the text barely exceeds the field.
    scrollOffset.y = std::max(scrollOffset.y, 0.0f);
    // The request is used up, so later refreshes leave the scroll where it is until the caret
    // moves or an action runs.
    m_RevealCursor = false;
}

// Draws the focused field with newText and any text being composed, without making either the
// editor's own. The content's text and the style's offsets are changed for the drawing and put
// back at the end, so an early return added in between would have to restore them too.
void GUITextEditor::Paint(cv::Str newText)
{
    const cv::Str kept = m_Content->m_Text;
    const cv::Str composition = Input::get_compositionString();
    const bool composing = !cv::Str::IsNullOrEmpty(composition);
    int32_t shownCaret = m_CursorIndex;
    if (composing)
    {
        const std::u16string units = EditorUnits(newText);
        // The indices belong to the editor's text and newText may be shorter; substr would throw
        // for a start beyond its end.
        const size_t caret = std::min(static_cast<size_t>(m_CursorIndex), units.size());
        const size_t anchor = std::min(static_cast<size_t>(m_SelectIndex), units.size());
        m_Content->m_Text = EditorString(units.substr(0, caret) + EditorUnits(composition) + units.substr(anchor));
        shownCaret = m_CursorIndex + composition.Length();
    }
    else
        m_Content->m_Text = newText;
    const Rectf local(0.0f, 0.0f, m_Position.width, m_Position.height);
    m_CaretPixel = style->GetCursorPixelPosition(local, m_Content, shownCaret);
    const Vector2f contentOffset = style->get_contentOffset();
    // The style draws from its content offset, so taking the scroll off moves the text under the
    // field's fixed rectangle.
    style->set_contentOffset(contentOffset - scrollOffset);
    style->set_Internal_clipOffset(scrollOffset);
    // The caret was measured from 0,0, so the field's position is added, then one line height to
    // sit below the caret, and the scroll is taken off.
    Input::INTERNAL_set_compositionCursorPos(m_CaretPixel + Vector2f(m_Position.x, m_Position.y + style->get_lineHeight()) -
                                             scrollOffset);
    ColorRGBAf cursorColor(1.0f, 1.0f, 1.0f, 1.0f), selectionColor(0.5f, 0.5f, 1.0f, 1.0f);
    if (GUISkin* skin = GUI::get_skin())
    {
        cursorColor = skin->get_settings()->get_cursorColor();
        selectionColor = skin->get_settings()->get_selectionColor();
    }
    // While composing, the marked span is the composition itself, from the caret over its length,
    // in place of the selection.
    if (composing)
        style->DrawWithTextSelection(m_Position, m_Content, controlID, m_CursorIndex,
                                     m_CursorIndex + composition.Length(), true, cursorColor, selectionColor);
    else
        style->DrawWithTextSelection(m_Position, m_Content, controlID, m_CursorIndex, m_SelectIndex, false,
                                     cursorColor, selectionColor);
    if (m_RememberedPosition != -1)
        style->Internal_DrawCursor(m_Position, m_Content, m_RememberedPosition, cursorColor);
    // The style came from the caller or the skin and may draw other fields, which would otherwise
    // appear scrolled like this one.
    style->set_contentOffset(contentOffset);
    style->set_Internal_clipOffset(Vector2f(0.0f, 0.0f));
    m_Content->m_Text = kept;
}

// --- The clipboard

void GUITextEditor::CopyToClipboard()
{
    if (!get_hasSelection() || isPasswordField)
        return;
    GUIUtility::set_systemCopyBuffer(get_SelectedText());
}

bool GUITextEditor::CutToClipboard()
{
    // This test is needed besides the one in CopyToClipboard: that one only skips the copying, and
    // the selection would still be erased without having reached the clipboard.
    if (isPasswordField)
        return false;
    CopyToClipboard();
    return EraseSelection();
}

// No length limit is applied here. A single-line field turns line breaks into spaces, and
// TextFieldControl's handlers cut the result to maxLength afterwards.
bool GUITextEditor::PasteFromClipboard()
{
    cv::Str pasted = GUIUtility::get_systemCopyBuffer();
    if (cv::Str::IsNullOrEmpty(pasted))
        return false;
    if (!multiline)
        pasted = FlattenLines(pasted);
    PutText(pasted);
    return true;
}

// "a\r\nb\nc" becomes "a b c". The pairs must be replaced first, because the loop below turns each
// remaining unit into a space of its own.
cv::Str GUITextEditor::FlattenLines(cv::Str text)
{
    if (text.IsNull())
        cv::ThrowNullReference();
    std::u16string units = EditorUnits(text);
    // A Windows line break is one space, not two.
    for (size_t at = units.find(u"\r\n"); at != std::u16string::npos; at = units.find(u"\r\n", at))
        units.replace(at, 2, u" ");
    for (char16_t& unit : units)
        if (unit == u'\n' || unit == u'\r')
            unit = u' ';
    return EditorString(units);
}

// --- The text field controls --------------------------------------------------------------------

void GUI::TextFieldControl(const Rectf& position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                           GUIStyle* style, cv::Str secureText, char16_t maskChar)
{
    GUIUtility::RequireGUIPass();
    content->m_Text = CutTextToLength(content->m_Text, maxLength);
    auto* editor = static_cast<GUITextEditor*>(
        GUIUtility::GetControlState(cv::TypeObjectForClass(GUITextEditor::StaticClass()), id));
    // The caller owns the text, so the editor takes it afresh on every event; what the editor
    // keeps between events is the caret, the selection, the scroll and the focus.
    editor->set_text(content->m_Text);
    editor->Remember();
    editor->set_position(position);
    editor->style = style;
    editor->multiline = multiline;
    editor->isPasswordField = !secureText.IsNull();   // a password is never copied or cut
    editor->controlID = id;
    // Must come after multiline and controlID are set: the ID decides whether this field has the
    // focus, and Focus picks the first selection by multiline.
    editor->TrackFocus();
    if (TouchScreenKeyboard::get_isAvailable())
        HandleTextFieldTouch(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
    else
        HandleTextFieldKeyboardMouse(position, id, content, multiline, maxLength, style, editor);
    // Runs after the event has been handled, so the offset already reflects the new caret and text
    // at the next repaint.
    editor->RefreshScrollUnlessPaint(Event::get_current());
}

void GUI::HandleTextFieldTouch(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                               int32_t maxLength, GUIStyle* style, cv::Str secureText, char16_t maskChar,
                               GUITextEditor* editor)
{
    Event& current = TextFieldEvent();
    const bool secure = !secureText.IsNull();
    switch (current.GetTypeForControl(id))
    {
    case K::kRepaint:
    {
        // While the on-screen keyboard is held, its text is copied into the content on every
        // repaint, so the field returns it as it is typed. The change flag is raised only once the
        // keyboard reports that it is done.
        if (editor->keyboardOnScreen != nullptr)
        {
            content->m_Text = CutTextToLength(editor->keyboardOnScreen->get_text(), maxLength);
            if (editor->keyboardOnScreen->get_done())
            {
                editor->keyboardOnScreen = nullptr;
                if (s_HotTextField == id)
                    s_HotTextField = -1;
                set_changed(true);
            }
        }
        // The mask is put in for the drawing only. The content gets its real text back because the
        // caller returns it as the field's value.
        const cv::Str kept = content->m_Text;
        if (secure)
            content->m_Text = MaskPasswordForEvent(kept, maskChar);
        style->Draw(position, content, id, false);
        content->m_Text = kept;
        return;
    }
    case K::kMouseDown:
    {
        if (!GUIRectContains(position, current.get_mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        // Only one field may hold the on-screen keyboard. The earlier holder gives up its
        // reference, or its repaints would go on copying the text typed for this field.
        if (s_HotTextField != -1 && s_HotTextField != id)
        {
            auto* holder = static_cast<GUITextEditor*>(
                GUIUtility::GetControlState(cv::TypeObjectForClass(GUITextEditor::StaticClass()), s_HotTextField));
            holder->keyboardOnScreen = nullptr;
        }
        s_HotTextField = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        // A password opens the keyboard with secureText, because on a press the content holds the
        // mask.
        editor->keyboardOnScreen =
            TouchScreenKeyboard::Open(secure ? secureText : content->m_Text, 0, true, multiline, secure);
        current.Use();
        return;
    }
    case K::kMouseUp:
        // The press made the field hot; holding it past the release would keep every other control
        // from hovering.
        if (GUIUtility::get_hotControl() == id)
        {
            GUIUtility::set_hotControl(0);
            current.Use();
        }
        return;
    default: return;
    }
}

void GUI::HandleTextFieldKeyboardMouse(const Rectf& position, int32_t id, GUIContent* content, bool multiline,
                                       int32_t maxLength, GUIStyle* style, GUITextEditor* editor)
{
    Event& current = TextFieldEvent();
    bool changed = false;
    switch (current.GetTypeForControl(id))
    {
    case K::kMouseDown:
        if (GUIRectContains(position, current.get_mousePosition()))
        {
            GUIUtility::set_hotControl(id);
            GUIUtility::set_keyboardControl(id);
            // Set before CaretToPoint, whose TrackFocus would otherwise call Focus for a newly
            // clicked field and replace the clicked position with its starting selection.
            editor->m_HasFocus = true;
            editor->CaretToPoint(current.get_mousePosition());
            GUISettings* settings = get_skin() != nullptr ? get_skin()->get_settings() : nullptr;
            const int32_t clicks = current.get_clickCount();
            // Without settings both multiple-click selections are on. In either branch the
            // selection comes before SetDragByUnits, which records the caret as the origin of the
            // drag.
            if (clicks == 2 && (settings == nullptr || settings->get_doubleClickSelectsWord()))
            {
                editor->SelectWordAtCaret();
                editor->SetDragUnit(0);
                editor->SetDragByUnits(true);
            }
            else if (clicks == 3 && (settings == nullptr || settings->get_tripleClickSelectsLine()))
            {
                editor->SelectParagraphAtCaret();
                editor->SetDragByUnits(true);
                editor->SetDragUnit(1);
            }
            current.Use();
        }
        break;
    case K::kMouseUp:
        // Only the field that took the press reacts to the release, wherever the mouse is by then,
        // and the drag goes back to single characters.
        if (GUIUtility::get_hotControl() == id)
        {
            editor->SetDragByUnits(false);
            GUIUtility::set_hotControl(0);
            current.Use();
        }
        break;
    case K::kMouseDrag:
        // The hot control is tested rather than the position, so a drag that leaves the rectangle
        // goes on selecting.
        if (GUIUtility::get_hotControl() == id)
        {
            if (current.get_shift())
                editor->CaretToPoint(current.get_mousePosition());
            else
                editor->DragToPoint(current.get_mousePosition());
            current.Use();
        }
        break;
    case K::kKeyDown:
    {
        if (GUIUtility::get_keyboardControl() != id)
            return;
        // The key table has the first say; only a key without a binding is then looked at as a
        // typed character.
        if (editor->ApplyKey(&current))
        {
            current.Use();
            content->m_Text = editor->get_text();
            changed = true;
            break;
        }
        const char16_t c = current.get_character();
        // Tab is neither typed nor used up, so the event stays available to others.
        if (current.get_keyCode() == K::kTab || c == u'\t')
            return;
        // A line feed is ignored in a single-line field unless alt is held, and its event is left
        // unused as well.
        if (c == u'\n' && !multiline && !current.get_alt())
            return;
        // The line feed skips the font test, since a font need not have a character for it.
        if (c == u'\n' || (c != 0 && TextFieldFontTakes(style, c)))
        {
            editor->PutChar(c);
            changed = true;
        }
        else if (c == 0)
        {
            // The input method's composing ends: what it replaces goes.
            if (!cv::Str::IsNullOrEmpty(Input::get_compositionString()))
            {
                // Putting an empty text erases the selection and inserts nothing.
                editor->PutText(cv::Str(cv::EmptyString()));
                changed = true;
            }
            current.Use();
        }
        break;
    }
    case K::kRepaint:
        // Only the focused field needs the editor's drawing with caret, selection and scroll; the
        // others show the plain content from its start.
        if (GUIUtility::get_keyboardControl() != id)
            style->Draw(position, content, id, false);
        else
            editor->Paint(content->m_Text);
        break;
    default: break;
    }
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
        // The editor may now hold more than the limit allows, and only the returned text is cut.
        // With a limit of 5 and 8 units after a paste, the caller gets 5; when it passes them in
        // again, set_text brings the caret back from 8 to 5.
        content->m_Text = CutTextToLength(editor->get_text(), maxLength);
        current.Use();
    }
}

namespace
{
// A text field or area of the text: the text as the field left it.
cv::Str EditedText(const Rectf& position, cv::Str text, int32_t maxLength, GUIStyle* style, bool area)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = GUITextFieldStyle(area);
    // The ID is requested on every event because it is the key under which the field finds its
    // editor again.
    const int32_t id = GUIUtility::Internal_GetNextControlID2(K::kHint, K::kFocusKeyboard, position);
    GUIContent* content = GUIContent::Temp(text);
    GUI::TextFieldControl(position, id, content, area, maxLength, style);
    return content->m_Text;
}
}  // namespace

cv::Str GUI::TextField(const Rectf& position, cv::Str text, int32_t maxLength, GUIStyle* style)
{
    return EditedText(position, text, maxLength, style, false);
}

cv::Str GUI::TextArea(const Rectf& position, cv::Str text, int32_t maxLength, GUIStyle* style)
{
    return EditedText(position, text, maxLength, style, true);
}

cv::Str GUI::PasswordField(const Rectf& position, cv::Str password, char16_t maskChar, int32_t maxLength,
                           GUIStyle* style)
{
    GUIUtility::RequireGUIPass();
    if (style == nullptr)
        style = GUITextFieldStyle(false);
    // A null password becomes an empty one because TextFieldControl tells a password field by
    // secureText not being null; otherwise an empty field would open as a plain one and allow
    // copying.
    if (password.IsNull())
        password = cv::Str(cv::EmptyString());
    const int32_t id = GUIUtility::Internal_GetNextControlID2(K::kHint, K::kFocusKeyboard, position);
    // Repaints and presses see the mask, key events the password itself (which the editor edits).
    const cv::Str shown = MaskPasswordForEvent(password, maskChar);
    GUIContent* content = GUIContent::Temp(shown);
    // The GUI's change flag is cleared so that, after the call, it speaks for this field alone.
    // The earlier value is merged back below, so changes reported by controls before this one are
    // not lost.
    const bool changedBefore = get_changed();
    set_changed(false);
    TextFieldControl(position, id, content, false, maxLength, style, password, maskChar);
    // The text is compared as well, because a touch repaint puts the on-screen keyboard's text
    // into the content before it raises the change flag.
    const bool edited = get_changed() || !(content->m_Text == shown);
    set_changed(changedBefore || get_changed());
    // Without an edit the content may hold just the mask, so the password passed in is returned.
    // Returning the content then would replace the caller's password with mask characters.
    return edited ? content->m_Text : password;
}
}  // namespace VexraEngine
