// The managed text fields: the controls' state table, the text editor each field keeps there, and
// GUI.TextField, PasswordField and TextArea over them, by the on-screen keyboard where the device
// has one and by the mouse and keys elsewhere.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/SliderHandler.h"

namespace VexraEngine
{
namespace
{
// The text fields' control hint, focus type, event types, modifier bits and key codes.
namespace TextFieldKeys
{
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

std::u16string EditorUnits(cv::Str text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Chars() + text.Length());
}

cv::Str EditorString(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

int32_t UnitCount(const std::u16string& text) { return static_cast<int32_t>(text.size()); }

bool IsEditorWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 0x7f;
}

// The start of the line holding index, and its end (before the line feed).
int32_t EditorLineStart(const std::u16string& text, int32_t index)
{
    while (index > 0 && text[static_cast<size_t>(index - 1)] != u'\n')
        --index;
    return index;
}
int32_t EditorLineEnd(const std::u16string& text, int32_t index)
{
    while (index < UnitCount(text) && text[static_cast<size_t>(index)] != u'\n')
        ++index;
    return index;
}

// The word (letters, digits and '_', or one run of other characters) around index: [from, to).
void EditorWordAround(const std::u16string& text, int32_t index, int32_t& from, int32_t& to)
{
    from = to = index;
    if (text.empty())
        return;
    const int32_t at = std::clamp(index == UnitCount(text) ? index - 1 : index, 0, UnitCount(text) - 1);
    const bool word = IsEditorWordUnit(text[static_cast<size_t>(at)]);
    from = at;
    to = at + 1;
    while (from > 0 && IsEditorWordUnit(text[static_cast<size_t>(from - 1)]) == word)
        --from;
    while (to < UnitCount(text) && IsEditorWordUnit(text[static_cast<size_t>(to)]) == word)
        ++to;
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
    if (maxLength >= 0 && !text.IsNull() && text.Length() > maxLength)
        return cv::Str(cv::NewString(text.Chars(), maxLength));
    return text;
}

// Whether a typed character goes into the field: one the font has (without any font, every
// character from the space up).
bool TextFieldFontTakes(GUIStyle* style, char16_t character)
{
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
    if (s_None == nullptr)
        s_None = Create();
    return s_None;
}

System::Object* GUIControlStateTable::GetState(System::Type* type, int32_t controlID)
{
    const cv::Class* klass = cv::ClassFromTypeObject(type);
    if (klass == nullptr)
        cv::ThrowByName("System", "ArgumentNullException", "Value cannot be null.\nParameter name: type");
    if (s_StateCache == nullptr)
        s_StateCache = cv::New<cv::Dictionary<int32_t, System::Object*>>();
    System::Object* state = nullptr;
    if (s_StateCache->TryGetValue(controlID, state) && state != nullptr && state->GetClass() == klass)
        return state;
    state = cv::NewObject(klass);
    if (state == nullptr)
        cv::ThrowByName("System", "MissingMethodException", "Cannot create an instance of an abstract class.");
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

void GUITextEditor::Construct()
{
    style = GUIStyle::get_none();
    m_Content = cv::New<GUIContent>();
    m_Content->m_Text = cv::Str(cv::EmptyString());
    m_Content->m_Tooltip = cv::Str(cv::EmptyString());
}

void GUITextEditor::set_text(cv::Str value)
{
    m_Content->m_Text = value;
    if (value.IsNull())
        cv::ThrowNullReference();
    m_CursorIndex = std::clamp(m_CursorIndex, 0, value.Length());
    m_SelectIndex = std::clamp(m_SelectIndex, 0, value.Length());
}

cv::Str GUITextEditor::get_SelectedText()
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t from = std::min(m_CursorIndex, m_SelectIndex), to = std::max(m_CursorIndex, m_SelectIndex);
    return EditorString(text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void GUITextEditor::SaveBackup()
{
    m_OldText = get_text();
    m_OldCursorIndex = m_CursorIndex;
}

void GUITextEditor::UpdateFocus()
{
    const bool keyboard = GUIUtility::get_keyboardControl() == controlID;
    if (m_HasFocus && !keyboard)
        OnLostFocus();
    else if (keyboard && !m_HasFocus)
        OnFocus();
}

void GUITextEditor::OnFocus()
{
    m_HasFocus = true;
    if (multiline)
        m_CursorIndex = m_SelectIndex = 0;
    else
        SelectAll();
}

void GUITextEditor::OnLostFocus()
{
    m_HasFocus = false;
    scrollOffset = Vector2f(0.0f, 0.0f);
}

void GUITextEditor::SelectAll()
{
    m_SelectIndex = 0;
    m_CursorIndex = UnitCount(EditorUnits(get_text()));
    m_RememberedPosition = -1;
}

void GUITextEditor::MoveCursorTo(int32_t index, bool extend)
{
    m_CursorIndex = std::clamp(index, 0, UnitCount(EditorUnits(get_text())));
    if (!extend)
        m_SelectIndex = m_CursorIndex;
    m_RememberedPosition = -1;
}

bool GUITextEditor::HandleKeyEvent(Event* event)
{
    const int32_t modifiers = event->get_modifiers();
    const bool shift = (modifiers & K::kShift) != 0;
    const std::u16string text = EditorUnits(get_text());
    switch (event->get_keyCode())
    {
    case K::kLeft:
        if (get_hasSelection() && !shift)
            MoveCursorTo(std::min(m_CursorIndex, m_SelectIndex), false);
        else
            MoveCursorTo(m_CursorIndex - 1, shift);
        return true;
    case K::kRight:
        if (get_hasSelection() && !shift)
            MoveCursorTo(std::max(m_CursorIndex, m_SelectIndex), false);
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
    case K::kBackspace: DeleteBackward(); return true;
    case K::kDelete: DeleteForward(); return true;
    case K::kA:
        if ((modifiers & (K::kControl | K::kCommand)) == 0)
            return false;
        SelectAll();
        return true;
    default: return false;
    }
}

void GUITextEditor::ReplaceSelection(cv::Str replacement)
{
    std::u16string text = EditorUnits(get_text());
    const std::u16string value = EditorUnits(replacement);
    const int32_t from = std::min(m_CursorIndex, m_SelectIndex), to = std::max(m_CursorIndex, m_SelectIndex);
    text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), value);
    m_Content->m_Text = EditorString(text);
    m_CursorIndex = m_SelectIndex = from + UnitCount(value);
    m_RememberedPosition = -1;
}

void GUITextEditor::Insert(char16_t character) { ReplaceSelection(EditorString(std::u16string(1, character))); }

bool GUITextEditor::DeleteBackward()
{
    if (get_hasSelection())
    {
        ReplaceSelection(cv::Str(cv::EmptyString()));
        return true;
    }
    if (m_CursorIndex == 0)
        return false;
    std::u16string text = EditorUnits(get_text());
    text.erase(static_cast<size_t>(m_CursorIndex - 1), 1);
    m_Content->m_Text = EditorString(text);
    m_CursorIndex = m_SelectIndex = m_CursorIndex - 1;
    m_RememberedPosition = -1;
    return true;
}

bool GUITextEditor::DeleteForward()
{
    if (get_hasSelection())
    {
        ReplaceSelection(cv::Str(cv::EmptyString()));
        return true;
    }
    std::u16string text = EditorUnits(get_text());
    if (m_CursorIndex >= UnitCount(text))
        return false;
    text.erase(static_cast<size_t>(m_CursorIndex), 1);
    m_Content->m_Text = EditorString(text);
    return true;
}

int32_t GUITextEditor::IndexAt(const Vector2f& point)
{
    const int32_t index = style->GetCursorStringIndex(m_Position, m_Content, point + scrollOffset);
    return std::clamp(index, 0, UnitCount(EditorUnits(get_text())));
}

void GUITextEditor::MoveCursorToPosition(const Vector2f& point)
{
    const bool shift = Event::get_current() != nullptr && Event::get_current()->get_shift();
    MoveCursorTo(IndexAt(point), shift);
}

void GUITextEditor::SelectToPosition(const Vector2f& point)
{
    const int32_t index = IndexAt(point);
    if (!m_WholeUnitDrag)
    {
        MoveCursorTo(index, true);
        return;
    }
    // Whole units: the anchor's unit stays selected, the selection grows by units towards the point.
    const std::u16string text = EditorUnits(get_text());
    int32_t from = index, to = index;
    if (m_ClickSnap == 1)
    {
        from = EditorLineStart(text, index);
        to = EditorLineEnd(text, index);
    }
    else
        EditorWordAround(text, index, from, to);
    if (index < m_DragAnchorFrom)
    {
        m_SelectIndex = m_DragAnchorTo;
        m_CursorIndex = from;
    }
    else
    {
        m_SelectIndex = m_DragAnchorFrom;
        m_CursorIndex = std::max(to, m_DragAnchorTo);
    }
    m_RememberedPosition = -1;
}

void GUITextEditor::SetWholeUnitDrag(bool on)
{
    m_WholeUnitDrag = on;
    m_DragAnchorFrom = std::min(m_CursorIndex, m_SelectIndex);
    m_DragAnchorTo = std::max(m_CursorIndex, m_SelectIndex);
}

void GUITextEditor::SelectCurrentWord()
{
    int32_t from = 0, to = 0;
    EditorWordAround(EditorUnits(get_text()), m_CursorIndex, from, to);
    m_SelectIndex = from;
    m_CursorIndex = to;
    m_RememberedPosition = -1;
}

void GUITextEditor::SelectCurrentParagraph()
{
    const std::u16string text = EditorUnits(get_text());
    const int32_t end = EditorLineEnd(text, m_CursorIndex);
    m_SelectIndex = EditorLineStart(text, m_CursorIndex);
    m_CursorIndex = end < UnitCount(text) ? end + 1 : end;   // the line feed goes with its paragraph
    m_RememberedPosition = -1;
}

void GUITextEditor::UpdateScrollOffsetIfNeeded(Event* event)
{
    const int32_t type = event->get_type();
    if (type == K::kRepaint || type == K::kLayout || !m_HasFocus)
        return;
    // The cursor's place without scrolling against the padded width.
    const Vector2f cursor = style->GetCursorPixelPosition(m_Position, m_Content, m_CursorIndex);
    const float left = m_Position.x + static_cast<float>(style->Internal_GetOffsetEdge(2, 0));
    const float right = m_Position.x + m_Position.width - static_cast<float>(style->Internal_GetOffsetEdge(2, 1));
    if (cursor.x - scrollOffset.x > right - 1.0f)
        scrollOffset.x = cursor.x - right + 1.0f;
    else if (cursor.x - scrollOffset.x < left)
        scrollOffset.x = std::max(0.0f, cursor.x - left);
}

void GUITextEditor::DrawCursor(cv::Str text)
{
    GUIContent* shown = cv::New<GUIContent>();
    shown->m_Text = text;
    shown->m_Tooltip = m_Content->m_Tooltip;
    ColorRGBAf cursorColor(1.0f, 1.0f, 1.0f, 1.0f), selectionColor(0.5f, 0.5f, 1.0f, 1.0f);
    if (GUISkin* skin = GUI::get_skin())
    {
        cursorColor = skin->get_settings()->get_cursorColor();
        selectionColor = skin->get_settings()->get_selectionColor();
    }
    const bool scrolled = scrollOffset.x != 0.0f || scrollOffset.y != 0.0f;
    const Vector2f contentOffset = style->get_contentOffset(), clipOffset = style->get_Internal_clipOffset();
    if (scrolled)
    {
        style->set_contentOffset(contentOffset - scrollOffset);
        style->set_Internal_clipOffset(clipOffset + scrollOffset);
    }
    style->DrawWithTextSelection(m_Position, shown, controlID, m_CursorIndex, m_SelectIndex, false, cursorColor,
                                 selectionColor);
    if (scrolled)
    {
        style->set_contentOffset(contentOffset);
        style->set_Internal_clipOffset(clipOffset);
    }
}

// --- The text field controls --------------------------------------------------------------------

void GUI::TextFieldControl(const Rectf& position, int32_t id, GUIContent* content, bool multiline, int32_t maxLength,
                           GUIStyle* style, cv::Str secureText, char16_t maskChar)
{
    GUIUtility::RequireGUIPass();
    content->m_Text = CutTextToLength(content->m_Text, maxLength);
    auto* editor = static_cast<GUITextEditor*>(
        GUIUtility::GetControlState(cv::TypeObjectForClass(GUITextEditor::StaticClass()), id));
    editor->set_text(content->m_Text);
    editor->SaveBackup();
    editor->set_position(position);
    editor->style = style;
    editor->multiline = multiline;
    editor->controlID = id;
    editor->UpdateFocus();
    if (TouchScreenKeyboard::get_isAvailable())
        HandleTextFieldTouch(position, id, content, multiline, maxLength, style, secureText, maskChar, editor);
    else
        HandleTextFieldKeyboardMouse(position, id, content, multiline, maxLength, style, editor);
    editor->UpdateScrollOffsetIfNeeded(Event::get_current());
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
        if (s_HotTextField != -1 && s_HotTextField != id)
        {
            auto* holder = static_cast<GUITextEditor*>(
                GUIUtility::GetControlState(cv::TypeObjectForClass(GUITextEditor::StaticClass()), s_HotTextField));
            holder->keyboardOnScreen = nullptr;
        }
        s_HotTextField = id;
        if (GUIUtility::get_keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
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
            editor->m_HasFocus = true;
            editor->MoveCursorToPosition(current.get_mousePosition());
            GUISettings* settings = get_skin() != nullptr ? get_skin()->get_settings() : nullptr;
            const int32_t clicks = current.get_clickCount();
            if (clicks == 2 && (settings == nullptr || settings->get_doubleClickSelectsWord()))
            {
                editor->SelectCurrentWord();
                editor->SetClickSnap(0);
                editor->SetWholeUnitDrag(true);
            }
            else if (clicks == 3 && (settings == nullptr || settings->get_tripleClickSelectsLine()))
            {
                editor->SelectCurrentParagraph();
                editor->SetWholeUnitDrag(true);
                editor->SetClickSnap(1);
            }
            current.Use();
        }
        break;
    case K::kMouseUp:
        if (GUIUtility::get_hotControl() == id)
        {
            editor->SetWholeUnitDrag(false);
            GUIUtility::set_hotControl(0);
            current.Use();
        }
        break;
    case K::kMouseDrag:
        if (GUIUtility::get_hotControl() == id)
        {
            if (current.get_shift())
                editor->MoveCursorToPosition(current.get_mousePosition());
            else
                editor->SelectToPosition(current.get_mousePosition());
            current.Use();
        }
        break;
    case K::kKeyDown:
    {
        if (GUIUtility::get_keyboardControl() != id)
            return;
        if (editor->HandleKeyEvent(&current))
        {
            current.Use();
            content->m_Text = editor->get_text();
            changed = true;
            break;
        }
        const char16_t c = current.get_character();
        if (current.get_keyCode() == K::kTab || c == u'\t')
            return;
        if (c == u'\n' && !multiline && !current.get_alt())
            return;
        if (c == u'\n' || (c != 0 && TextFieldFontTakes(style, c)))
        {
            editor->Insert(c);
            changed = true;
        }
        else if (c == 0)
        {
            // The input method's composing ends: what it replaces goes.
            if (!cv::Str::IsNullOrEmpty(Input::get_compositionString()))
            {
                editor->ReplaceSelection(cv::Str(cv::EmptyString()));
                changed = true;
            }
            current.Use();
        }
        break;
    }
    case K::kRepaint:
        if (GUIUtility::get_keyboardControl() != id)
            style->Draw(position, content, id, false);
        else
            editor->DrawCursor(content->m_Text);
        break;
    default: break;
    }
    if (GUIUtility::get_keyboardControl() == id)
        GUIUtility::set_textFieldInput(true);
    if (changed)
    {
        set_changed(true);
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
    if (password.IsNull())
        password = cv::Str(cv::EmptyString());
    const int32_t id = GUIUtility::Internal_GetNextControlID2(K::kHint, K::kFocusKeyboard, position);
    // Repaints and presses see the mask, key events the password itself (which the editor edits).
    const cv::Str shown = MaskPasswordForEvent(password, maskChar);
    GUIContent* content = GUIContent::Temp(shown);
    const bool changedBefore = get_changed();
    set_changed(false);
    TextFieldControl(position, id, content, false, maxLength, style, password, maskChar);
    const bool edited = get_changed() || !(content->m_Text == shown);
    set_changed(changedBefore || get_changed());
    return edited ? content->m_Text : password;
}
}  // namespace VexraEngine
