// The input field's editing: beginning and ending an edit, the on-screen keyboard's path, the key
// table, typing, deletion, the clipboard, caret moves and pointer placement and drags.
#include <algorithm>
#include <string>

#include "UI/Controls/InputField.h"
#include "UI/EventSystems/EventSystem.h"

namespace VexraEngine::UI
{
namespace
{
// The GUI's select-all command.
constexpr const char* kSelectAllCommand = "SelectAll";

// A linear search through the field's separator list; the word moves below use it to find where a
// word begins.
bool IsWordSeparator(char16_t c)
{
    return std::find(std::begin(InputField::kWordSeparators), std::end(InputField::kWordSeparators), c) !=
           std::end(InputField::kWordSeparators);
}

// The active input module's own source takes the mode when there is one; otherwise the global
// Input does. BeginEditingNow sets mode 1 and EndEditing sets mode 0, so the two calls must stay
// paired.
void SetCompositionMode(int32_t mode)
{
    if (EventSystems::InputSource* source = InputField::ActiveInputSource())
        source->set_imeCompositionMode(mode);
    else
        Input::set_imeCompositionMode(mode);
}

std::u16string UnitsOf(cv::Str text)
{
    // A null string counts as empty, so the editing operations can copy the value and change it
    // without a null check of their own.
    if (text.IsNull())
        return std::u16string();
    return std::u16string(text.Chars(), static_cast<size_t>(text.Length()));
}

// The way back from the working copy: edits are made on a std::u16string and stored as a new
// string, and the old value is left as it was.
cv::Str StringOf(const std::u16string& units) { return cv::NewString(units.data(), static_cast<int32_t>(units.size())); }
}  // namespace

// One step of the coroutine that OnDrag starts when the pointer leaves the text. It extends the
// selection by one line or one character towards the pointer, then waits; true asks for another
// step, false ends the run.
bool DragScrollRun::MoveNext()
{
    // A finished run stays finished, however often it is advanced.
    if (state == -1)
        return false;
    // Either the drag is over or the pointer has come back over the text, where OnDrag places the
    // focus itself.
    if (!owner->dragActive || !owner->dragOutside)
    {
        // OnDrag starts a run only while this is null; left set, it would stop any later drag from
        // scrolling.
        owner->dragContinuation = nullptr;
        state = -1;
        return false;
    }
    Vector2f local;
    RectTransform* rect = owner->textWidget->GetRectTransform();
    // The position is read again from the drag's pointer data at each step, so the scroll goes on
    // in the right direction even if no new drag call arrives.
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, pointer->pointerPosition, pointer->get_pressCamera(),
                                                             local);
    const Rectf bounds = rect->get_rect();
    if (owner->get_isMultiLine())
    {
        // Extending keeps the anchor where the press put it. The second argument lets a step from
        // the first line reach index 0, and a step from the last line reach the end of the text.
        if (local.y > bounds.y + bounds.height)
            owner->StepUp(true, true);
        else if (local.y < bounds.y)
            owner->StepDown(true, true);
    }
    else if (local.x < bounds.x)
    {
        // One line scrolls sideways, a character at a time and not by words.
        owner->StepLeft(true, false);
    }
    else if (local.x > bounds.x + bounds.width)
    {
        owner->StepRight(true, false);
    }
    owner->RebuildDisplayedText();
    // The wait sets the scroll speed: at most ten lines a second in a field of many lines, twenty
    // characters a second in one line.
    current = cv::New<WaitForRealSeconds>(owner->get_isMultiLine() ? 0.1f : 0.05f);
    state = 1;
    return true;
}

void DragScrollRun::Reset() { cv::ThrowByName("System", "NotSupportedException", "a drag scroll cannot be restarted"); }

// --- Beginning and ending ----------------------------------------------------------------------

void InputField::BeginEditing()
{
    // Without a label and a font there is nothing to show or measure, so the request is dropped,
    // as it is for a field that is inactive or not interactable.
    if (cv::Ref<Text>(textWidget) == nullptr || cv::Ref<Font>(textWidget->get_fontAsset()) == nullptr || !IsActive() ||
        !CanInteract())
        return;
    // An edit that goes on with its keyboard hidden gets the same keyboard back, loaded with the
    // current value, instead of opening a second one.
    if (isEditing && cv::Ref<TouchScreenKeyboard>(screenKeyboard) != nullptr && !screenKeyboard->get_active())
    {
        screenKeyboard->set_active(true);
        screenKeyboard->set_text(textValue);
    }
    // Only a request: LateUpdate starts the edit, so a press, a selection and a click in one frame
    // lead to a single begin.
    beginEditPending = true;
}

// Does the work that BeginEditing asked for: takes the selection, opens the on-screen keyboard or
// turns on composition, then records the state that EndEditing needs.
void InputField::BeginEditingNow()
{
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    if (cv::Ref<EventSystems::EventSystem>(system) == nullptr)
        return;
    // The field must be the selected object while it is edited; SelectObject is skipped when it
    // already is.
    if (cv::Ref<GameObject>(system->get_selectedObject()) != cv::Ref<GameObject>(get_gameObject()))
    {
        system->SelectObject(get_gameObject());
        // The selection's Select asked for this very edit: no second begin is pending.
        beginEditPending = false;
    }
    if (KeyboardSupported())
    {
        EventSystems::InputSource* source = InputField::ActiveInputSource();
        // Touch support is asked of the active input source first and of the global Input
        // otherwise. The hide setting has to be in place before Open below.
        if (source != nullptr ? source->get_touchSupported() : Input::get_touchSupported())
            TouchScreenKeyboard::set_hideInput(get_hidesMobileInput());
        const bool masked = inputType == EntryKind::Masked;
        screenKeyboard = TouchScreenKeyboard::Open(textValue, keyboardType,
                                                   !masked && inputType == EntryKind::AutoCorrected, get_isMultiLine(),
                                                   masked);
        // The on-screen keyboard starts with the caret after the last character, while the other
        // path selects the whole text.
        CaretToEnd(false);
    }
    else
    {
        SetCompositionMode(1);
        // With everything selected, the first typed character replaces the old text.
        SelectEverything();
    }
    isEditing = true;
    // Kept for a cancelled edit: EndEditing puts this text back when editCancelled is set.
    textBeforeEdit = textValue;
    editCancelled = false;
    RestartBlink();
    RebuildDisplayedText();
}

// Closes the edit once, whichever way it ended: a finishing key, a lost selection or the on-screen
// keyboard. A second call finds isEditing false and returns.
void InputField::EndEditing()
{
    if (!isEditing)
        return;
    // Lets the next press show its pressed look again; see ApplyStateTransition.
    pressFeedbackDone = false;
    // Cleared before any listener runs, so a listener that ends the edit again gets no further
    // than the check above.
    isEditing = false;
    if (cv::Ref<Graphic>(hintGraphic) != nullptr)
        hintGraphic->set_enabled(cv::Str::IsNullOrEmpty(textValue));
    if (cv::Ref<Text>(textWidget) != nullptr && CanInteract())
    {
        // The old text goes back through the setter while the keyboard is still held, so the
        // keyboard is updated too, and before RaiseEditEnded, so its listeners receive the
        // restored value.
        if (editCancelled)
            set_textValue(textBeforeEdit);
        if (cv::Ref<TouchScreenKeyboard>(screenKeyboard) != nullptr)
        {
            screenKeyboard->set_active(false);
            // CanDrag refuses pointers while a keyboard is held, so the reference must go with the
            // edit.
            screenKeyboard = nullptr;
        }
        // The selection is dropped before the listeners are told, so they see the caret at index
        // 0.
        anchorPos = focusPos = 0;
        RaiseEditEnded();
        SetCompositionMode(0);
    }
    RequestCaretRedraw();
}

// Starts a pending edit and, where an on-screen keyboard is in use, follows that keyboard once a
// frame. Hardware keys take the other path, through OnUpdateSelected.
void InputField::LateUpdate()
{
    if (beginEditPending)
    {
        // A field already editing (its own selection asked again) goes on with this frame.
        beginEditPending = false;
        if (!isEditing)
        {
            // The frame that begins an edit does nothing more; the keyboard is first read on the
            // next one.
            BeginEditingNow();
            return;
        }
    }
    if (!KeyboardSupported() || !isEditing)
        return;
    AlignCaretRect();
    // A keyboard that is gone or done ends the edit. Its last text is taken first, since
    // EndEditing releases the keyboard.
    if (cv::Ref<TouchScreenKeyboard>(screenKeyboard) == nullptr || screenKeyboard->get_done())
    {
        if (cv::Ref<TouchScreenKeyboard>(screenKeyboard) != nullptr)
        {
            // The setter filters the text and raises the change. A read-only field keeps its own
            // value whatever the keyboard holds.
            if (!isReadOnly)
                set_textValue(screenKeyboard->get_text());
            // The flag must be set before OnDeselect, whose EndEditing reads it to decide whether
            // the old text comes back.
            if (screenKeyboard->get_wasCanceled())
                editCancelled = true;
        }
        OnDeselect(nullptr);
        return;
    }
    FollowKeyboard();
}

// The keyboard's text is the master: a change is filtered into the value in one pass.
void InputField::FollowKeyboard()
{
    // Comparing the two strings tells whether the user typed; when they are equal, only the
    // selection can have moved.
    const cv::Str keyboardText = screenKeyboard->get_text();
    if (keyboardText != textValue)
    {
        if (isReadOnly)
        {
            // A read-only field overwrites the keyboard's text with its own, which undoes the
            // typing and leaves nothing to follow next frame.
            screenKeyboard->set_text(textValue);
        }
        else
        {
            // The submit path below compares against this, so a line break typed after unchanged
            // text submits without a value change.
            const cv::Str before = textValue;
            std::u16string built;
            FilterText view;
            const int32_t length = keyboardText.IsNull() ? 0 : keyboardText.Length();
            built.reserve(static_cast<size_t>(length));
            for (int32_t i = 0; i < length; ++i)
            {
                char16_t c = keyboardText.Chars()[i];
                // Codes 13 and 3 are both turned into 10 before the filter, so the checks below
                // need to know one line break only.
                if (c == 13 || c == 3)
                    c = 10;
                // One line keeps no line breaks, as the value setter strips them.
                if (c == 10 && lineMode == LineMode::OneLine)
                    continue;
                // The text built so far grows with each accepted character, so the view's pointer
                // and length are set again before the filter looks through them.
                view.head = built.data();
                view.headLength = static_cast<int32_t>(built.size());
                // The index is the length built so far: the filter judges each character as if it
                // were typed at the end.
                if (FiltersInput())
                    c = ValidateIn(view, view.headLength, c);
                if (lineMode == LineMode::ManyLinesSubmit && c == 10)
                {
                    // A line break submits: the text built so far is kept.
                    textValue = StringOf(built);
                    screenKeyboard->set_text(textValue);
                    if (textValue != before)
                        RaiseValueChanged();
                    OnDeselect(nullptr);
                    return;
                }
                // Zero is the filter's refusal. An accepted character is also noted in the view,
                // so a second point or at sign can be recognised without a new scan.
                if (c != 0)
                {
                    built.push_back(c);
                    view.Note(c);
                }
            }
            // The limit counts the characters that passed. With letters and digits allowed and a
            // limit of 3, "a1-b2" is filtered to "a1b2" and cut to "a1b".
            if (characterLimit > 0 && static_cast<int32_t>(built.size()) > characterLimit)
                built.resize(static_cast<size_t>(characterLimit));
            textValue = StringOf(built);
            // A keyboard that reports no selection leaves the caret at the end of the text.
            if (screenKeyboard->get_canGetSelection())
                SyncSelectionFromKeyboard();
            else
                anchorPos = focusPos = TextLength();
            // The filtered text goes back to the keyboard; otherwise the two would differ again
            // next frame and the same text would be filtered and raised once more.
            if (textValue != keyboardText)
                screenKeyboard->set_text(textValue);
            RaiseValueChanged();
            RebuildDisplayedText();
        }
    }
    else if (screenKeyboard->get_canGetSelection())
    {
        SyncSelectionFromKeyboard();
    }
    if (screenKeyboard->get_done())
    {
        if (screenKeyboard->get_wasCanceled())
            editCancelled = true;
        OnDeselect(nullptr);
    }
}

// Copies the keyboard's selection: its start becomes the anchor and its end the focus, both
// clamped to the stored text, which the filter may have made shorter. The text is rebuilt only if
// one of them moved.
void InputField::SyncSelectionFromKeyboard()
{
    const RangeInt selection = screenKeyboard->get_selection();
    bool changed = false;
    if (get_anchorIndex() != selection.start)
    {
        anchorPos = ClampPosition(selection.start);
        changed = true;
    }
    if (get_focusIndex() != selection.get_end())
    {
        focusPos = ClampPosition(selection.get_end());
        changed = true;
    }
    if (changed)
    {
        blinkStartTime = Time::get_unscaledTime();
        RebuildDisplayedText();
    }
}

// --- Keys ------------------------------------------------------------------------------------

void InputField::OnUpdateSelected(EventSystems::SystemEventData* data)
{
    if (!isEditing)
        return;
    bool consumed = false;
    // The queue is drained in one call, so keys that arrive within a single frame are handled in
    // their order.
    while (Event::PopEvent(eventBuffer))
    {
        if (eventBuffer->get_rawType() == 4)
        {
            consumed = true;
            // The loop stops with the edit: events still queued are not applied to a field that
            // has finished.
            if (HandleKey(eventBuffer) == EditOutcome::FinishEditing)
            {
                EndEditing();
                break;
            }
        }
        const int32_t type = eventBuffer->get_type();
        // Select-all can also arrive as a named GUI command instead of a key.
        if ((type == 13 || type == 14) && eventBuffer->get_commandName() == kSelectAllCommand)
        {
            SelectEverything();
            consumed = true;
        }
    }
    // One rebuild serves the whole batch of events, which is why several key operations do not
    // rebuild by themselves.
    if (consumed)
        RebuildDisplayedText();
    RequireData(data);
    data->Consume();
}

// Maps one key event to an editing operation. A case that returns has used the key up; one that
// breaks falls through to the character part at the end and is typed. FinishEditing makes
// OnUpdateSelected close the edit.
EditOutcome InputField::HandleKey(Event* event)
{
    const int32_t modifiers = event->get_modifiers();
    // The modifier bit that counts as the shortcut key depends on the system: bit 8 for family 1,
    // bit 2 for the others.
    const int32_t shortcut = SystemInfo::get_operatingSystemFamily() == 1 ? 8 : 2;
    const bool ctrl = (modifiers & shortcut) != 0;
    const bool shift = (modifiers & 1) != 0;
    // Letter shortcuts need the shortcut key alone. With shift or modifier bit 4 added, the key
    // falls through and may type a character.
    const bool ctrlOnly = ctrl && !shift && (modifiers & 4) == 0;
    switch (event->get_keyCode())
    {
    case 8:
        DeleteBackward();
        return EditOutcome::KeepEditing;
    case 127:
        DeleteForward();
        return EditOutcome::KeepEditing;
    case 13:
    case 271:
        // A line break ends the edit in two of the line modes; in ManyLinesNewline it falls
        // through and is typed.
        if (lineMode != LineMode::ManyLinesNewline)
            return EditOutcome::FinishEditing;
        break;
    case 27:
        // Both the flag and the result are needed: the result closes the edit, the flag makes
        // EndEditing restore the text.
        editCancelled = true;
        return EditOutcome::FinishEditing;
    case 97:
        if (!ctrlOnly)
            break;
        SelectEverything();
        return EditOutcome::KeepEditing;
    case 99:
        if (!ctrlOnly)
            break;
        // A masked field puts an empty string on the clipboard, so its hidden text does not leave
        // the field.
        set_clipboardText(inputType == EntryKind::Masked ? cv::Str(CV_LIT(u"")) : SelectedText());
        return EditOutcome::KeepEditing;
    case 118:
        if (!ctrlOnly)
            break;
        InsertText(get_clipboardText());
        return EditOutcome::KeepEditing;
    case 120:
        if (!ctrlOnly)
            break;
        // The copy has to come before the deletion, which collapses the selection.
        set_clipboardText(inputType == EntryKind::Masked ? cv::Str(CV_LIT(u"")) : SelectedText());
        DeleteSelection();
        // DeleteSelection raises nothing itself, so the cut announces the change.
        RaiseValueChanged();
        RebuildDisplayedText();
        return EditOutcome::KeepEditing;
    case 273:
        StepUp(shift, true);
        return EditOutcome::KeepEditing;
    case 274:
        StepDown(shift, true);
        return EditOutcome::KeepEditing;
    case 275:
        // With the shortcut key held, the left and right steps go by words.
        StepRight(shift, ctrl);
        return EditOutcome::KeepEditing;
    case 276:
        StepLeft(shift, ctrl);
        return EditOutcome::KeepEditing;
    case 278:
        CaretToStart(shift);
        return EditOutcome::KeepEditing;
    case 279:
        CaretToEnd(shift);
        return EditOutcome::KeepEditing;
    default:
        break;
    }
    char16_t c = event->get_character();
    if (lineMode == LineMode::OneLine)
    {
        // On one line, tabs and line breaks are swallowed without ending the edit.
        if (c == 9 || c == 10 || c == 13)
            return EditOutcome::KeepEditing;
        if (c == 3)
            c = 10;
    }
    else if (c == 13 || c == 3)
    {
        // In the line modes with many lines, the stored line break is code 10, whichever of the
        // codes arrived.
        c = 10;
    }
    if (CanDisplayChar(c))
        TypeChar(c);
    // An event without a character can still mean that the composition text has changed, so the
    // display is rebuilt to follow it.
    if (c == 0 && CompositionLength() > 0)
        RebuildDisplayedText();
    return EditOutcome::KeepEditing;
}

// Tab and line break pass even if the font has no glyph for them. Any other character needs a
// label, a font and a glyph in that font, and code 127 is refused.
bool InputField::CanDisplayChar(char16_t c)
{
    if (c == 9 || c == 10)
        return true;
    if (c == 127 || cv::Ref<Text>(textWidget) == nullptr || cv::Ref<Font>(textWidget->get_fontAsset()) == nullptr)
        return false;
    return textWidget->get_fontAsset()->HasCharacter(c);
}

// --- Editing operations ----------------------------------------------------------------------

void InputField::TypeChar(char16_t c)
{
    // Where an on-screen keyboard is in use, FollowKeyboard builds the value, so key events must
    // not change it as well.
    if (isReadOnly || KeyboardSupported())
        return;
    // The lower end of the selection is where the character will land once the selection is gone.
    const int32_t index = std::min(get_focusIndex(), get_anchorIndex());
    if (FiltersInput())
    {
        const cv::Str text = textValue.IsNull() ? cv::Str(CV_LIT(u"")) : textValue;
        // The filter sees the text with the selection still in it. It may return another
        // character, such as a capital, or zero to refuse. The local string backs the pointer that
        // the view holds.
        c = ValidateIn(FilterText::Of(text.Chars(), text.Length()), index, c);
    }
    if (c != 0)
        InsertAtCaret(c);
}

void InputField::InsertAtCaret(char16_t c)
{
    if (isReadOnly)
        return;
    // The selection goes first, so the limit is tested against what remains. At a limit of 5,
    // typing "X" over "cd" in "abcde" leaves "abe" and then gives "abXe".
    DeleteSelection();
    if (characterLimit > 0 && TextLength() >= characterLimit)
        return;
    std::u16string text = UnitsOf(textValue);
    const int32_t at = ClampPosition(anchorPos);
    text.insert(text.begin() + at, c);
    textValue = StringOf(text);
    anchorPos = focusPos = ClampPosition(at + 1);
    RaiseValueChanged();
}

// Every character goes through the filter at the caret as a typed one would, in one pass: the
// text before the caret grows, the text after it stays aside, and the paste stops at the limit.
void InputField::InsertText(cv::Str pasted)
{
    if (isReadOnly || KeyboardSupported() || pasted.IsNull())
        return;
    std::u16string head = UnitsOf(textValue);
    std::u16string tail;
    bool split = false;
    bool changed = false;
    FilterText view = FilterText::Of(head.data(), static_cast<int32_t>(head.size()));
    const int32_t composition = CompositionLength();
    const int32_t count = pasted.Length();
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t typed = pasted.Chars()[i];
        // Control codes below 32 are skipped, apart from tab and the two line breaks.
        if (!(typed >= 32 || typed == 9 || typed == 10 || typed == 13))
            continue;
        // Tested only after the split: until then the selection still counts in the length
        // although the paste will replace it.
        if (split && characterLimit > 0 && static_cast<int32_t>(head.size() + tail.size()) >= characterLimit)
            break;
        // Appending can move the buffer, so the pointers are taken afresh for each character.
        view.head = head.data();
        view.headLength = static_cast<int32_t>(head.size());
        view.tail = tail.data();
        view.tailLength = static_cast<int32_t>(tail.size());
        char16_t c = typed;
        if (FiltersInput())
            c = ValidateIn(view, std::min(anchorPos, focusPos) + composition, c);
        // A refused character touches nothing. If all are refused, the selection is still there
        // and no change is raised.
        if (c == 0)
            continue;
        if (!split)
        {
            // The first accepted character replaces the selection and splits the text at the caret.
            const int32_t length = static_cast<int32_t>(head.size());
            // Example: in "hello" with positions 1 and 3, head becomes "h" and tail "lo". Pasting
            // "ey" then gives "heylo" with the caret at 3.
            const int32_t from = std::clamp(std::min(anchorPos, focusPos), 0, length);
            const int32_t to = std::clamp(std::max(anchorPos, focusPos), 0, length);
            tail.assign(head, static_cast<size_t>(to), std::u16string::npos);
            head.resize(static_cast<size_t>(from));
            anchorPos = focusPos = from;
            split = true;
            // The marks are counted anew from what is left, because the removed selection may have
            // held the only point, at sign or apostrophe.
            view = FilterText();
            view.NoteAll(head.data(), static_cast<int32_t>(head.size()));
            view.NoteAll(tail.data(), static_cast<int32_t>(tail.size()));
            // Removing a selection is a change in itself, even if the limit then stops the paste
            // before its first character.
            changed = changed || to > from;
            if (characterLimit > 0 && static_cast<int32_t>(head.size() + tail.size()) >= characterLimit)
                break;
        }
        head.push_back(c);
        view.Note(c);
        // The caret follows the end of the head, so the next character is filtered at the right
        // index.
        anchorPos = focusPos = static_cast<int32_t>(head.size());
        changed = true;
    }
    if (!changed)
        return;
    head += tail;
    textValue = StringOf(head);
    // Raised once for the whole paste, after the head and the tail are joined.
    RaiseValueChanged();
}

// Removes the selection or, without one, the character before the caret. At index 0 it returns
// early, without raising a change.
void InputField::DeleteBackward()
{
    if (isReadOnly)
        return;
    if (!HasSelection())
    {
        const int32_t at = ClampPosition(anchorPos);
        if (at == 0)
            return;
        std::u16string text = UnitsOf(textValue);
        text.erase(static_cast<size_t>(at - 1), 1);
        textValue = StringOf(text);
        anchorPos = focusPos = at - 1;
    }
    else
    {
        DeleteSelection();
    }
    RaiseValueChanged();
    RebuildDisplayedText();
}

// Removes the selection or the character after the caret. The caret index stays, since only the
// text behind it moves up.
void InputField::DeleteForward()
{
    if (isReadOnly)
        return;
    if (!HasSelection())
    {
        const int32_t at = ClampPosition(anchorPos);
        if (at >= TextLength())
            return;
        std::u16string text = UnitsOf(textValue);
        text.erase(static_cast<size_t>(at), 1);
        textValue = StringOf(text);
    }
    else
    {
        DeleteSelection();
    }
    RaiseValueChanged();
    RebuildDisplayedText();
}

// Removes the selected range and collapses both positions to its lower end. It neither raises the
// change nor rebuilds the display; callers that need these do them afterwards.
void InputField::DeleteSelection()
{
    if (isReadOnly || !HasSelection())
        return;
    const int32_t anchor = ClampPosition(anchorPos);
    const int32_t focus = ClampPosition(focusPos);
    const int32_t from = std::min(anchor, focus);
    const int32_t to = std::max(anchor, focus);
    std::u16string text = UnitsOf(textValue);
    text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    textValue = StringOf(text);
    anchorPos = focusPos = from;
}

// Anchor and focus can lie in either order, so the range is taken from the smaller to the larger,
// both clamped to the text.
cv::Str InputField::SelectedText()
{
    if (!HasSelection())
        return CV_LIT(u"");
    const int32_t anchor = ClampPosition(anchorPos);
    const int32_t focus = ClampPosition(focusPos);
    const int32_t from = std::min(anchor, focus);
    return cv::NewString(textValue.Chars() + from, std::max(anchor, focus) - from);
}

// The anchor is at the end and the focus at the start, so the moving end is the front: extending
// to the right in "abc" sets the focus to 1 and leaves "bc" selected. Empty text gives 0 and 0, no
// selection.
void InputField::SelectEverything()
{
    anchorPos = TextLength();
    focusPos = 0;
}

// --- Caret moves -----------------------------------------------------------------------------

void InputField::CaretToStart(bool extend)
{
    // Extending moves the focus alone; the anchor keeps the other end of the selection.
    if (extend)
        focusPos = 0;
    else
        anchorPos = focusPos = 0;
    RebuildDisplayedText();
}

void InputField::CaretToEnd(bool extend)
{
    if (extend)
        focusPos = TextLength();
    else
        anchorPos = focusPos = TextLength();
    RebuildDisplayedText();
}

// A selection that is not being extended collapses to its left edge, and that uses up the key: the
// caret takes no further step.
void InputField::StepLeft(bool extend, bool word)
{
    if (HasSelection() && !extend)
    {
        anchorPos = focusPos = std::min(anchorPos, focusPos);
        return;
    }
    focusPos = ClampPosition(word ? PreviousWordStart() : focusPos - 1);
    if (!extend)
        anchorPos = focusPos;
}

// The mirror of StepLeft: a selection collapses to its right edge without a further step.
void InputField::StepRight(bool extend, bool word)
{
    if (HasSelection() && !extend)
    {
        anchorPos = focusPos = std::max(anchorPos, focusPos);
        return;
    }
    focusPos = ClampPosition(word ? NextWordStart() : focusPos + 1);
    if (!extend)
        anchorPos = focusPos;
}

// Unlike StepLeft, this collapses a selection to its lower end and then still moves. On one line,
// up means the start of the text.
void InputField::StepUp(bool extend, bool toFirst)
{
    if (HasSelection() && !extend)
        anchorPos = focusPos = std::min(anchorPos, focusPos);
    focusPos = ClampPosition(get_isMultiLine() ? IndexOnLineAbove(focusPos, toFirst) : 0);
    if (!extend)
        anchorPos = focusPos;
}

// Collapses to the upper end of a selection and moves down from there; on one line it goes to the
// end of the text.
void InputField::StepDown(bool extend, bool toLast)
{
    if (HasSelection() && !extend)
        anchorPos = focusPos = std::max(anchorPos, focusPos);
    focusPos = ClampPosition(get_isMultiLine() ? IndexOnLineBelow(focusPos, toLast) : TextLength());
    if (!extend)
        anchorPos = focusPos;
}

// Returns the index just after the next separator beyond the focus. If the space is a separator,
// "ab cd" from 0 meets it at 2 and gives 3. With no separator ahead, the result is the end of the
// text.
int32_t InputField::NextWordStart()
{
    const int32_t length = TextLength();
    if (focusPos + 1 >= length)
        return length;
    const char16_t* chars = textValue.Chars();
    for (int32_t i = focusPos + 1; i < length; ++i)
        if (IsWordSeparator(chars[i]))
            return i + 1;
    return length;
}

// The search begins two characters back, so a separator directly before the caret is passed over.
// If the space is a separator, "ab cd" gives 3 from 5 and 0 from 3.
int32_t InputField::PreviousWordStart()
{
    if (focusPos - 2 < 0)
        return 0;
    const char16_t* chars = textValue.Chars();
    for (int32_t i = std::min(focusPos - 2, TextLength() - 1); i >= 0; --i)
        if (IsWordSeparator(chars[i]))
            return i + 1;
    return 0;
}

// Finds the caret's place on the line above by horizontal position, from the layout in
// measureGenerator. Without that layout, or for a position beyond it, the result is 0.
int32_t InputField::IndexOnLineAbove(int32_t position, bool toFirst)
{
    TextGenerator* generator = measureGenerator;
    if (generator == nullptr || position >= generator->get_characterCount())
        return 0;
    const int32_t line = LineOfIndex(generator, position);
    if (line <= 0)
        return toFirst ? 0 : position;
    cv::List<UICharInfo>* characters = generator->get_characters();
    cv::List<UILineInfo>* lines = generator->get_lines();
    const float x = (*characters)[position].cursorPos.x;
    const int32_t lineStart = (*lines)[line].startCharIdx;
    // The first character at or right of the old x wins. If the upper line is shorter, the result
    // is its last index: in "ab" above "cdef", going up from "f" gives 2, just after "b".
    for (int32_t i = (*lines)[line - 1].startCharIdx; i < lineStart - 1; ++i)
        if ((*characters)[i].cursorPos.x >= x)
            return i;
    return lineStart - 1;
}

// The counterpart for the line below. A missing layout or a position past the visible characters
// gives the end of the text, and a shorter line gives its last index.
int32_t InputField::IndexOnLineBelow(int32_t position, bool toLast)
{
    TextGenerator* generator = measureGenerator;
    if (generator == nullptr || position >= generator->get_characterCountVisible())
        return TextLength();
    const int32_t line = LineOfIndex(generator, position);
    if (line + 1 >= generator->get_lineCount())
        return toLast ? TextLength() : position;
    cv::List<UICharInfo>* characters = generator->get_characters();
    const float x = (*characters)[position].cursorPos.x;
    const int32_t lastIndex = LineLastIndex(generator, line + 1);
    for (int32_t i = LineFirstIndex(generator, line + 1); i < lastIndex; ++i)
        if ((*characters)[i].cursorPos.x >= x)
            return i;
    return lastIndex;
}

// --- Receivers -------------------------------------------------------------------------------

bool InputField::CanDrag(EventSystems::PointerData* data)
{
    // Shared by the pointer handlers: left button only, and not while an on-screen keyboard is
    // held. It reads the pointer data directly, so callers run RequireData first.
    return IsActive() && CanInteract() && data->buttonKind == EventSystems::PointerButton::Left &&
           cv::Ref<Text>(textWidget) != nullptr && cv::Ref<TouchScreenKeyboard>(screenKeyboard) == nullptr;
}

void InputField::OnPointerDown(EventSystems::PointerData* data)
{
    RequireData(data);
    if (!CanDrag(data))
        return;
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    if (cv::Ref<EventSystems::EventSystem>(system) != nullptr)
        system->SelectObject(get_gameObject(), data);
    // A begin waits for LateUpdate, so the press that starts an edit finds false here and places
    // no caret; a press during the edit does.
    const bool wasEditing = isEditing;
    Selectable::OnPointerDown(data);
    if (KeyboardSupported() &&
        (cv::Ref<TouchScreenKeyboard>(screenKeyboard) == nullptr || !screenKeyboard->get_active()))
    {
        // With an on-screen keyboard, the press asks for the edit and ends here, without placing
        // the caret.
        OnSelect(data);
        return;
    }
    if (wasEditing)
    {
        Vector2f local;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(textWidget->GetRectTransform(), data->pointerPosition,
                                                                 data->get_pressCamera(), local);
        // The point's index counts within the shown part of the text, so the start of that part is
        // added: index 2 with visibleStart 4 is position 6 in the value.
        anchorPos = focusPos = ClampPosition(IndexAtPoint(local) + visibleStart);
    }
    RebuildDisplayedText();
    data->Consume();
}

void InputField::OnBeginDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    if (CanDrag(data))
        dragActive = true;
}

void InputField::OnEndDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    // Clearing the flag also makes a running DragScrollRun end at its next step.
    if (CanDrag(data))
        dragActive = false;
}

void InputField::OnDrag(EventSystems::PointerData* data)
{
    RequireData(data);
    if (!CanDrag(data))
        return;
    RectTransform* rect = textWidget->GetRectTransform();
    Vector2f local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, data->pointerPosition, data->get_pressCamera(), local);
    // Only the focus follows the pointer; the anchor stays where the press set it, and the two
    // span the selection.
    focusPos = ClampPosition(IndexAtPoint(local) + visibleStart);
    RequestCaretRedraw();
    dragOutside = !RectTransformUtility::RectangleContainsScreenPoint(rect, data->pointerPosition, data->get_pressCamera());
    // One run at a time: while the pointer stays outside, later drag calls leave the running one
    // to do the scrolling.
    if (dragOutside && dragContinuation == nullptr)
    {
        DragScrollRun* run = cv::New<DragScrollRun>();
        run->owner = this;
        run->pointer = data;
        dragContinuation = StartCoroutine(run);
    }
    data->Consume();
}

void InputField::OnPointerClick(EventSystems::PointerData* data)
{
    RequireData(data);
    // A click during an edit is harmless to it: LateUpdate clears the request and carries on.
    if (data->buttonKind == EventSystems::PointerButton::Left)
        BeginEditing();
}

void InputField::OnSubmit(EventSystems::SystemEventData*)
{
    // A submit on the selected field starts an edit at the next LateUpdate.
    if (IsActive() && CanInteract() && !isEditing)
        beginEditPending = true;
}

void InputField::OnSelect(EventSystems::SystemEventData* data)
{
    Selectable::OnSelect(data);
    // On the platform where selection does not begin an edit, a click or a submit has to.
    if (get_beginsOnSelect())
        BeginEditing();
}

void InputField::OnDeselect(EventSystems::SystemEventData* data)
{
    // The edit ends first, which clears pressFeedbackDone, so state changes that follow are no
    // longer turned into Highlighted.
    EndEditing();
    Selectable::OnDeselect(data);
}

// The pressed look is let through once. After that, each requested state is replaced by
// Highlighted until EndEditing clears the flag, so further presses do not flash the field.
void InputField::ApplyStateTransition(SelectableState state, bool instant)
{
    if (pressFeedbackDone)
        state = SelectableState::Highlighted;
    else if (state == SelectableState::Pressed)
        pressFeedbackDone = true;
    Selectable::ApplyStateTransition(state, instant);
}
}  // namespace VexraEngine::UI
