/*
 * Edits the UTF-16 text of one field through a cursor and an anchor, both kept as code unit
 * indices between 0 and the text's length. Key-downs enter through HandleKeyEvent, which turns
 * them into cursor moves, deletions or select-all; moves go through MoveCursorTo, which clamps.
 * The selection is the span between cursor and anchor in either order, so code that reads or
 * replaces it sorts the two first. Equal values mean no selection, and edits leave them equal.
 */
#include "Runtime/IMGUI/GUITextEditor.h"

#include <algorithm>

#include "Runtime/IMGUI/InputEvent.h"

namespace
{
// Every code unit above 0x7f counts as a word character, so accented and non-Latin text is
// selected together with ASCII letters.
bool IsWordCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 0x7f;
}

int32_t Length(const std::u16string& text) { return static_cast<int32_t>(text.size()); }

// The start of the line holding index, and its end (before the line feed).
int32_t LineStart(const std::u16string& text, int32_t index)
{
    // An index just after a line feed is already a line start and comes back unchanged. The index
    // must not exceed the length, since the unit before it is read.
    while (index > 0 && text[static_cast<size_t>(index - 1)] != u'\n')
        --index;
    return index;
}
int32_t LineEnd(const std::u16string& text, int32_t index)
{
    while (index < Length(text) && text[static_cast<size_t>(index)] != u'\n')
        ++index;
    return index;
}
}  // namespace

void GUITextEditor::SetText(const std::u16string& value)
{
    text = value;
    // Clamping comes after the assignment because the limits are those of the new text: cursor 8
    // becomes 3 when the text shrinks to three units.
    cursor = std::clamp(cursor, 0, Length(text));
    selectIndex = std::clamp(selectIndex, 0, Length(text));
}

std::u16string GUITextEditor::SelectedText() const
{
    const int32_t from = std::min(cursor, selectIndex), to = std::max(cursor, selectIndex);
    return text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

void GUITextEditor::OnFocus()
{
    hasFocus = true;
    if (multiline)
        cursor = selectIndex = 0;
    else
        SelectAll();
}

void GUITextEditor::OnLostFocus()
{
    hasFocus = false;
    scrollOffset = Vector2f(0.0f, 0.0f);
}

void GUITextEditor::SelectAll()
{
    selectIndex = 0;
    cursor = Length(text);
}

void GUITextEditor::MoveCursorTo(int32_t index, bool extend)
{
    cursor = std::clamp(index, 0, Length(text));
    if (!extend)
        selectIndex = cursor;
}

void GUITextEditor::SelectWordAtCursor()
{
    if (text.empty())
        return;
    int32_t at = std::min(cursor, Length(text) - 1);
    if (at > 0 && cursor == Length(text))
        at = cursor - 1;
    // The unit under the cursor decides which kind of run is taken: in "foo bar", cursor 4 selects
    // 4 to 7, while cursor 3 selects only the space.
    const bool word = IsWordCharacter(text[static_cast<size_t>(at)]);
    int32_t from = at, to = at + 1;
    while (from > 0 && IsWordCharacter(text[static_cast<size_t>(from - 1)]) == word)
        --from;
    while (to < Length(text) && IsWordCharacter(text[static_cast<size_t>(to)]) == word)
        ++to;
    selectIndex = from;
    cursor = to;
}

void GUITextEditor::ReplaceSelection(const std::u16string& value)
{
    const int32_t from = std::min(cursor, selectIndex), to = std::max(cursor, selectIndex);
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), value);
    cursor = selectIndex = from + Length(value);
}

bool GUITextEditor::DeleteBackward()
{
    if (HasSelection())
    {
        ReplaceSelection(std::u16string());
        return true;
    }
    if (cursor == 0)
        return false;
    text.erase(static_cast<size_t>(cursor - 1), 1);
    // The anchor moves along with the cursor, otherwise the deletion would leave a selection
    // behind.
    cursor = selectIndex = cursor - 1;
    return true;
}

bool GUITextEditor::DeleteForward()
{
    if (HasSelection())
    {
        ReplaceSelection(std::u16string());
        return true;
    }
    if (cursor >= Length(text))
        return false;
    text.erase(static_cast<size_t>(cursor), 1);
    return true;
}

bool GUITextEditor::HandleKeyEvent(const InputEvent& event, bool& textChanged)
{
    textChanged = false;
    const bool shift = (event.modifiers & kGUIModifierShift) != 0;
    const bool command = (event.modifiers & (kGUIModifierControl | kGUIModifierCommand)) != 0;
    switch (event.keyCode)
    {
        case kGUIKeyLeft:
            // Without Shift, an arrow collapses the selection to its edge on that side instead of
            // stepping: cursor 5 with anchor 2 goes to 2.
            if (HasSelection() && !shift)
                MoveCursorTo(std::min(cursor, selectIndex), false);
            else
                MoveCursorTo(cursor - 1, shift);
            return true;
        case kGUIKeyRight:
            if (HasSelection() && !shift)
                MoveCursorTo(std::max(cursor, selectIndex), false);
            else
                MoveCursorTo(cursor + 1, shift);
            return true;
        case kGUIKeyHome:
            MoveCursorTo(LineStart(text, cursor), shift);
            return true;
        case kGUIKeyEnd:
            MoveCursorTo(LineEnd(text, cursor), shift);
            return true;
        case kGUIKeyUp:
        {
            // A single-line field's start, or the start of the line above.
            const int32_t start = LineStart(text, cursor);
            // start - 1 is the line feed ending the line above, so its line start is the target:
            // in "ab\ncd", cursor 4 gives start 3 and moves to 0.
            MoveCursorTo(multiline && start > 0 ? LineStart(text, start - 1) : 0, shift);
            return true;
        }
        case kGUIKeyDown:
        {
            // A single-line field's end, or the start of the line below (the end on the last line).
            const int32_t end = LineEnd(text, cursor);
            MoveCursorTo(multiline && end < Length(text) ? end + 1 : Length(text), shift);
            return true;
        }
        case kGUIKeyBackspace:
            // The key counts as taken even when there was nothing to delete; only textChanged
            // tells the difference.
            textChanged = DeleteBackward();
            return true;
        case kGUIKeyDelete:
            textChanged = DeleteForward();
            return true;
        case kGUIKeyA:
            // A plain A is not taken, which leaves it to the caller as a typed character.
            if (!command)
                return false;
            SelectAll();
            return true;
        default:
            return false;
    }
}
