/*
 * Holds the text, selection and placement of the on-screen keyboard's input, and filters emoji out
 * of typed text. The engine opens it through OpenFromEngine; the system keyboard then reports its
 * frames to the delegate as observer, which places the edit view above the keyboard and tells the
 * engine the covered area. Typing changes the text and passes it on, and Finish closes the input
 * and reports the result. Text is stored as UTF-8, but selections count UTF-16 units, so edits
 * convert both ways. A single global instance is shared by the engine hooks and the shell.
 */
#include "Classes/KeyboardDelegate.h"

#include <algorithm>
#include <iterator>

#include "Classes/TouchTracking.h"
#include "Kits/Unicode/Utf.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Platform/Keyboard.h"

namespace
{
// Both ends are inclusive. The tables must stay sorted and free of overlaps for InRanges.
struct Range
{
    char32_t first, last;
};

// First units that make a sequence an emoji (sorted, for the binary search).
constexpr Range kEmojiFirstUnits[] = {
    {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139},
    {0x2194, 0x2199}, {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3},
    {0x23F8, 0x23FA}, {0x25AA, 0x25AB}, {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604},
    {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615}, {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620},
    {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F}, {0x2638, 0x263A}, {0x2648, 0x2653},
    {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B}, {0x267F, 0x267F},
    {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
    {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1},
    {0x26D3, 0x26D4}, {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702},
    {0x2705, 0x2705}, {0x2708, 0x270D}, {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716},
    {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728}, {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747},
    {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2763, 0x2764}, {0x2795, 0x2797},
    {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07}, {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
};

// Characters that extend the cluster before them.
constexpr Range kExtenders[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200C}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F},
    {0xE0100, 0xE01EF},
};

// Finds the first range that does not end before c; c is inside if that range has also begun.
// U+2195 finds 2194 to 2199 and matches, while U+2200 finds 231A to 231B, which begins after it,
// and fails.
bool InRanges(const Range* begin, const Range* end, char32_t c)
{
    const Range* it = std::lower_bound(begin, end, c, [](const Range& r, char32_t v) { return r.last < v; });
    return it != end && it->first <= c;
}

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool IsExtender(char32_t c) { return InRanges(std::begin(kExtenders), std::end(kExtenders), c); }

// The code point at i and its length in units (a lone surrogate is one unit of its own).
char32_t CodePointAt(std::u16string_view text, size_t i, size_t& units)
{
    // The caller must make sure that i is inside the text.
    const char16_t u = text[i];
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
    {
        units = 2;
        // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600 in hexadecimal.
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return u;
}
}  // namespace

namespace
{
// The end of the composed character sequence that begins at i.
size_t SequenceEnd(std::u16string_view text, size_t i)
{
    size_t units;
    const char32_t first = CodePointAt(text, i, units);
    i += units;
    // A carriage return and its line feed are one sequence; either one alone ends at once and
    // takes no extenders.
    if (first == u'\r' && i < text.size() && text[i] == u'\n')
        return i + 1;
    if (first == u'\r' || first == u'\n')
        return i;
    // Starts true unless the sequence begins with a regional indicator, so only such a sequence
    // takes a second one. Four indicators in a row therefore make two pairs.
    bool pairedIndicator = !IsRegionalIndicator(first);
    while (i < text.size())
    {
        const char16_t unit = text[i];
        // Nothing below U+0300 extends a sequence: the common case leaves at once.
        if (unit < 0x0300)
            break;
        const char32_t next = CodePointAt(text, i, units);
        if (IsExtender(next))
            i += units;
        else if (next == 0x200D)
        {
            i += units;  // the joiner, and the character it joins
            // The joined character is taken whatever it is, and the loop goes on after it: D83D
            // DC68, 200D, D83D DC69 is one sequence of five units. A joiner at the end of the text
            // is taken alone.
            if (i < text.size())
            {
                CodePointAt(text, i, units);
                i += units;
            }
        }
        else if (!pairedIndicator && IsRegionalIndicator(next))
        {
            pairedIndicator = true;
            i += units;
        }
        else
            break;
    }
    return i;
}
}  // namespace

// Returns half-open pairs of UTF-16 offsets that cover the text without gaps: "e", U+0301, "x"
// gives (0, 2) and (2, 3). SequenceEnd takes at least one unit, so the loop ends.
std::vector<std::pair<size_t, size_t>> ComposedCharacterSequences(std::u16string_view text)
{
    std::vector<std::pair<size_t, size_t>> sequences;
    for (size_t i = 0; i < text.size();)
    {
        const size_t end = SequenceEnd(text, i);
        sequences.emplace_back(i, end);
        i = end;
    }
    return sequences;
}

// Judges each composed sequence by its beginning, so joiners and modifiers further in do not need
// tests of their own.
bool ContainsEmoji(std::u16string_view text)
{
    for (size_t begin = 0, end = 0; begin < text.size(); begin = end)
    {
        end = SequenceEnd(text, begin);
        const size_t length = end - begin;
        const char16_t u0 = text[begin];
        if (IsHighSurrogate(u0))
        {
            if (length >= 2)
            {
                const char32_t c = 0x10000 + ((static_cast<char32_t>(u0) - 0xD800) << 10) + (text[begin + 1] - 0xDC00);
                if (c >= 0x1D000 && c <= 0x1F9FF)
                    return true;
            }
        }
        else if (u0 >= 0x00A9 && InRanges(std::begin(kEmojiFirstUnits), std::end(kEmojiFirstUnits), u0))
            return true;
        // A keycap mark turns an ordinary character into an emoji: "1" followed by U+20E3 is
        // caught here although "1" is not in the table.
        if (length >= 2 && text[begin + 1] == 0x20E3)
            return true;
    }
    return false;
}

std::u16string Utf8ToUtf16(std::string_view s) { return unicode::Utf16Of(s); }

bool ContainsEmoji(std::string_view utf8)
{
    // The converted string is a temporary that lives until the call returns, so the view onto it
    // stays valid.
    return ContainsEmoji(std::u16string_view(Utf8ToUtf16(utf8)));
}

// --- The delegate ------------------------------------------------------------------------------

namespace
{
std::unique_ptr<KeyboardDelegate> g_Keyboard;
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    // Creates the instance on first use; callers that must not create one ask Exists first.
    if (!g_Keyboard)
        g_Keyboard = std::make_unique<KeyboardDelegate>();
    return *g_Keyboard;
}

bool KeyboardDelegate::Exists()
{
    return g_Keyboard != nullptr;
}

void KeyboardDelegate::Destroy()
{
    g_Keyboard.reset();
}

KeyboardDelegate::KeyboardDelegate()
{
    // Holds during Instance as well, because the pointer is assigned only after this constructor
    // has returned.
    VEXRA_ASSERT_MSG(!g_Keyboard, "You can have only one instance of KeyboardDelegate");
    m_TextView.SetHidden(true);
    m_FieldToolbar.AddSubview(&m_TextField);
    // Touches on the toolbars are the keyboard's, never the game's.
    IOSRegisterTouchView(&m_FieldToolbar, 0);
    IOSRegisterTouchView(&m_ViewToolbar, 0);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The system keyboard can outlive the delegate and must not go on calling it.
    if (m_SystemKeyboard != nullptr)
        m_SystemKeyboard->SetObserver(nullptr);
    IOSRegisterTouchView(&m_FieldToolbar, 2);
    IOSRegisterTouchView(&m_ViewToolbar, 2);
    m_TextView.RemoveFromSuperview();
    m_FieldToolbar.RemoveFromSuperview();
}

void KeyboardDelegate::SetSystemKeyboard(uikit::SystemKeyboard* keyboard)
{
    // The previous keyboard is detached first, so that only the current one reports here. The
    // pointer is not owned, and null just detaches.
    if (m_SystemKeyboard != nullptr)
        m_SystemKeyboard->SetObserver(nullptr);
    m_SystemKeyboard = keyboard;
    if (keyboard != nullptr)
        keyboard->SetObserver(this);
}

void KeyboardDelegate::OpenFromEngine(uikit::View* gameView)
{
    const KeyboardParams& params = IOSKeyboardGetParams();
    KeyboardOpening opening;
    opening.type = params.type;
    opening.multiline = params.multiline;
    opening.inputHidden = IOSKeyboardIsInputHidden();
    opening.text = IOSKeyboardGetText();
    opening.placeholder = params.placeholder;
    // Open comes before Show, as it closes an input that is still active and stores the new state
    // that Show works with.
    Open(opening);
    Show(gameView);
}

void KeyboardDelegate::Open(const KeyboardOpening& opening)
{
    // Closes the earlier input while its own text is still in place, so the engine gets that
    // finish before the new state replaces it.
    if (m_Active)
        Hide();
    m_InitialText = opening.text;
    m_Text = opening.text;
    // The caret goes to the end, counted in UTF-16 units: "é" is two bytes of UTF-8 but one
    // position.
    m_SelectionLocation = static_cast<int32_t>(Utf8ToUtf16(m_Text).size());
    m_SelectionLength = 0;
    m_Type = opening.type;
    m_Multiline = opening.multiline;
    // Only the text keyboards can hide their input line.
    const int32_t t = opening.type;
    m_InputHidden = opening.inputHidden && (t == 0 || t == 1 || t == 2 || t == 3 || t == 7);
    m_Done = m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::Show(uikit::View* gameView)
{
    m_GameView = gameView;
    uikit::View& edit = EditView();
    // Stays hidden until the system keyboard reports its frame and PlaceInput knows where it
    // belongs.
    edit.SetHidden(true);
    if (gameView && edit.GetSuperview() != gameView)
    {
        edit.RemoveFromSuperview();
        gameView->AddSubview(&edit);
    }
    // The input takes the focus: the system keyboard comes up (its did-show places the input).
    if (gameView && m_SystemKeyboard != nullptr)
        m_SystemKeyboard->Show(gameView->GetBounds());
}

// The common end of Hide and Cancel. The edit view is detached and the flags are set before the
// system keyboard hides, so a KeyboardWillHide that follows finds the input done and leaves it
// inactive. The engine gets the final text before the finish notice.
void KeyboardDelegate::Finish(bool canceled)
{
    uikit::View& edit = EditView();
    edit.RemoveFromSuperview();
    edit.SetHidden(true);
    // A cancel sticks: a later plain finish does not clear it, only the next Open does.
    m_Canceled = m_Canceled || canceled;
    m_Done = true;
    m_Active = false;
    if (m_SystemKeyboard != nullptr)
        m_SystemKeyboard->Hide();
    IOSKeyboardUserText(GetText().c_str());
    IOSKeyboardUserFinished(m_Canceled);
}

void KeyboardDelegate::Hide()
{
    Finish(false);
}

void KeyboardDelegate::Cancel()
{
    Finish(true);
}

bool KeyboardDelegate::Type(std::string_view utf8)
{
    // Input that contains an emoji is refused as a whole, with text and selection unchanged.
    if (!m_Active || ContainsEmoji(utf8))
        return false;
    std::u16string units = Utf8ToUtf16(m_Text);
    const std::u16string typed = Utf8ToUtf16(utf8);
    // Both bounds are limited to the text, since replace throws on a start past the end. With
    // "hello", selection (1, 3) and typed "a", the text becomes "hao" and the caret moves to 2.
    const size_t at = std::min(static_cast<size_t>(m_SelectionLocation), units.size());
    const size_t count = std::min(static_cast<size_t>(m_SelectionLength), units.size() - at);
    units.replace(at, count, typed);
    m_Text = unicode::Utf8Of(units);
    m_SelectionLocation = static_cast<int32_t>(at + typed.size());
    m_SelectionLength = 0;
    IOSKeyboardUserText(m_Text.c_str());
    return true;
}

void KeyboardDelegate::Select(int32_t location, int32_t length)
{
    const auto size = static_cast<int32_t>(Utf8ToUtf16(m_Text).size());
    // The location is limited first, because the room for the length depends on it: on "abc", a
    // request for (2, 5) becomes (2, 1).
    m_SelectionLocation = std::clamp(location, 0, size);
    m_SelectionLength = std::clamp(length, 0, size - m_SelectionLocation);
}

// Replaces the text without reporting it back to the engine, unlike Type, and applies no emoji
// check.
void KeyboardDelegate::SetText(const std::string& text)
{
    m_Text = text;
    m_SelectionLocation = static_cast<int32_t>(Utf8ToUtf16(m_Text).size());
    m_SelectionLength = 0;
}

void KeyboardDelegate::SetInputHidden(bool hidden)
{
    const int32_t t = m_Type;
    m_InputHidden = hidden && (t == 0 || t == 1 || t == 2 || t == 3 || t == 7);
    // Before the system keyboard is up the input is not placed yet: its did-show applies it.
    if (!m_Active || m_Area.size.height <= 0)
        return;
    EditView().SetHidden(m_InputHidden);
    // The covered area changes with the input line, since QueryArea counts it only while it is
    // visible.
    ReportArea();
}

void KeyboardDelegate::QuerySelection(int32_t& location, int32_t& length) const
{
    location = m_SelectionLocation;
    length = m_SelectionLength;
}

namespace
{
void ViewSetText(const char* text)
{
    // Exists is asked first, so that a hook call from the engine never creates the delegate.
    if (KeyboardDelegate::Exists() && KeyboardDelegate::Instance().IsActive())
        KeyboardDelegate::Instance().SetText(text);
}
void ViewSetInputHidden(bool hidden)
{
    if (KeyboardDelegate::Exists())
        KeyboardDelegate::Instance().SetInputHidden(hidden);
}
bool ViewQuerySelection(int32_t& location, int32_t& length)
{
    // False leaves both outputs untouched.
    if (!KeyboardDelegate::Exists())
        return false;
    KeyboardDelegate::Instance().QuerySelection(location, length);
    return true;
}
constexpr KeyboardViewHooks kKeyboardViewHooks{&ViewSetText, &ViewSetInputHidden, &ViewQuerySelection};
}  // namespace

void InstallKeyboardViewHooks() { SetKeyboardViewHooks(&kKeyboardViewHooks); }
void RemoveKeyboardViewHooks() { SetKeyboardViewHooks(nullptr); }

// Puts the input directly above the keyboard. In a game view 800 high with a keyboard 300 high, y
// is 500: a single line covers 460 to 500 and a multiline input 400 to 500.
void KeyboardDelegate::PlaceInput(uikit::Rect k)
{
    const float gameHeight = m_GameView ? m_GameView->GetFrame().size.height : 0;
    const float y = gameHeight - k.size.height;
    const float width = k.size.width;  // no safe-area insets here
    uikit::View& edit = EditView();
    if (m_Multiline)
        edit.SetFrame({{0, y - 100}, {width, 100}});
    else
    {
        edit.SetFrame({{0, y - 40}, {k.size.width, 40}});
        // Only the width changes; a keyboard 400 wide gives a field of 226.
        uikit::Rect field = m_TextField.GetFrame();
        field.size.width = width - 174;
        m_TextField.SetFrame(field);
    }
    // This is the keyboard's area alone; QueryArea adds the input line. Its height above zero also
    // tells SetInputHidden that the input has been placed.
    m_Area = {{k.origin.x, y}, k.size};
    edit.SetHidden(m_InputHidden);
    ReportArea();
}

void KeyboardDelegate::ReportArea() const
{
    const uikit::Rect area = QueryArea();
    IOSKeyboardSetArea({area.origin.x, area.origin.y, area.size.width, area.size.height});
}

void KeyboardDelegate::KeyboardDidShow(uikit::Rect frame)
{
    // Without a game view there is nothing to place the input in, so the report is ignored.
    if (!m_GameView)
        return;
    PlaceInput(frame);
    m_Active = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(uikit::Rect frame)
{
    if (!m_GameView)
        return;
    m_Active = true;
    // A frame that starts at or below the bottom of the game view is off the screen and counts as
    // a hide.
    if (frame.origin.y >= m_GameView->GetFrame().size.height)
    {
        KeyboardWillHide();
        return;
    }
    PlaceInput(frame);
}

void KeyboardDelegate::KeyboardWillHide()
{
    // A hide during a rotation belongs to the turn, so the input stays active and in place.
    if (m_Rotating)
        return;
    // The edit view keeps the focus only while it is still up (in its game view).
    m_Active = EditView().GetSuperview() != nullptr && !m_Done;
    EditView().SetHidden(true);
    // With the edit view hidden and this area empty, the report tells the engine that nothing is
    // covered.
    m_Area = {};
    ReportArea();
}

void KeyboardDelegate::StartReorientation()
{
    // Only an active input needs to be kept through the turn; FinishReorientation clears the flag
    // in either case.
    if (m_Active)
        m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    m_Rotating = false;
}

// The smallest rectangle around the keyboard and the visible input: (0, 500, 400, 300) with an
// input at (0, 460, 400, 40) gives (0, 460, 400, 340). A hidden input leaves the keyboard's area
// alone.
uikit::Rect KeyboardDelegate::QueryArea() const
{
    const uikit::View& edit = GetEditView();
    if (edit.IsHidden())
        return m_Area;
    const uikit::Rect e = edit.GetFrame();
    const float x0 = std::min(m_Area.origin.x, e.origin.x), y0 = std::min(m_Area.origin.y, e.origin.y);
    const float x1 = std::max(m_Area.origin.x + m_Area.size.width, e.origin.x + e.size.width);
    const float y1 = std::max(m_Area.origin.y + m_Area.size.height, e.origin.y + e.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
