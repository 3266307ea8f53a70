// The editing state of one text field under GUI.TextField, GUI.PasswordField and GUI.TextArea:
// the edited text in its content, the cursor and the selection anchor (UTF-16 unit indices,
// 0..length; the selection runs between them), the field's rectangle, style and id, its focus and
// horizontal scroll, and the on-screen keyboard a touch field opened. GUIUtility.GetControlState
// keeps one per text field id from event to event.
//
// This is the editor's least form until the GUI's layout and editing mechanics are built: its key
// commands are a fixed switch (no key map of key descriptions), the arrows, Home and End move by
// characters and lines (Shift extending the selection), Backspace and Delete remove the selection
// or one unit, Control or Command with A selects all; a drag with whole-unit dragging on snaps to
// words or paragraphs; the scroll follows the cursor horizontally only; the cursor does not blink.
// No #pragma once: a part of EngineClasses.h, included there once (so the header check leaves it out).

namespace VexraEngine
{
class GUITextEditor final : public System::Object
{
public:
    TouchScreenKeyboard* keyboardOnScreen = nullptr;
    int32_t controlID = 0;
    GUIStyle* style = nullptr;
    bool multiline = false;
    bool hasHorizontalCursorPos = false;
    bool isPasswordField = false;
    Vector2f scrollOffset{0.0f, 0.0f};
    GUIContent* m_Content = nullptr;
    int32_t m_CursorIndex = 0;
    int32_t m_SelectIndex = 0;
    bool m_RevealCursor = false;
    bool m_WholeUnitDrag = false;
    bool m_JustSelected = false;
    bool m_SelectionFromDrag = false;
    int32_t m_ClickSnap = 0;   // 0 words, 1 paragraphs
    int32_t m_RememberedPosition = -1;
    bool m_HasFocus = false;
    Rectf m_Position{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_DragAnchorFrom = 0, m_DragAnchorTo = 0;
    cv::Str m_OldText;
    int32_t m_OldCursorIndex = 0;

    // The parameterless constructor GetControlState runs: the shared empty style, a new empty content.
    void Construct();

    cv::Str get_text() { return m_Content->m_Text; }
    // Stores the text as it is and keeps the two indices inside it (null raises NullReferenceException).
    void set_text(cv::Str value);
    int32_t get_cursorIndex() const { return m_CursorIndex; }
    int32_t get_selectIndex() const { return m_SelectIndex; }
    bool get_hasSelection() const { return m_CursorIndex != m_SelectIndex; }
    cv::Str get_SelectedText();
    void set_position(const Rectf& value) { m_Position = value; }
    Rectf get_position() const { return m_Position; }
    // Remembers the text and the cursor as the state before this event.
    void SaveBackup();
    // Lost keyboard control: unfocused, the scroll back at 0; gained it: focused (a single-line
    // field selects all, a multi-line one puts the cursor at the start).
    void UpdateFocus();
    void OnFocus();
    void OnLostFocus();
    void SelectAll();
    // An editing command of the key-down event applied (true), or not one (false).
    bool HandleKeyEvent(Event* event);
    void ReplaceSelection(cv::Str replacement);
    void Insert(char16_t character);
    bool DeleteBackward();
    bool DeleteForward();
    // The cursor at the character under the point; the anchor goes with it unless Shift is held.
    void MoveCursorToPosition(const Vector2f& point);
    // The cursor at the character under the point, the anchor kept (snapped to whole units while
    // whole-unit dragging is on).
    void SelectToPosition(const Vector2f& point);
    void SetWholeUnitDrag(bool on);
    void SetClickSnap(int32_t snap) { m_ClickSnap = snap; }
    void SelectCurrentWord();
    void SelectCurrentParagraph();
    // Keeps the cursor inside the padded rectangle, except on repaint and layout events.
    void UpdateScrollOffsetIfNeeded(Event* event);
    // The text with the cursor or selection, scrolled, in the editor's style.
    void DrawCursor(cv::Str text);

    CV_CLASS(GUITextEditor, System::Object,
             CV_NONSERIALIZED(keyboardOnScreen, controlID, style, multiline, hasHorizontalCursorPos, isPasswordField,
                              scrollOffset, m_Content, m_CursorIndex, m_SelectIndex, m_RevealCursor, m_WholeUnitDrag,
                              m_JustSelected, m_SelectionFromDrag, m_ClickSnap, m_RememberedPosition, m_HasFocus,
                              m_Position, m_DragAnchorFrom, m_DragAnchorTo, m_OldText, m_OldCursorIndex),
             CV_METHOD_AS(Construct, ".ctor"));

private:
    int32_t IndexAt(const Vector2f& point);
    void MoveCursorTo(int32_t index, bool extend);
};
}  // namespace VexraEngine
