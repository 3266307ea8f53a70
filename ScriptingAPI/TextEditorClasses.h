#pragma once
// The editing state of one text field under GUI.TextField, GUI.PasswordField and GUI.TextArea,
// and a clipboard tool for scripts: the edited text in its content, the caret and the selection
// anchor (UTF-16 unit indices, 0..length; the selection runs between them), their pixel positions,
// the field's rectangle, style and id, its focus, the scroll of the text inside the field, and the
// on-screen keyboard a touch field opened. GUIUtility.GetControlState keeps one per text field id.
//
// Keys reach the editing actions (EditAction) through one key table of key descriptions, built
// once per process (BuildKeyTable; the operating-system family 1 takes the Command-key list, every
// other family the Control-key one). The shell's key events carry no function-key modifier, so a
// key without it is looked up again with it (the descriptions of arrows, Home, End, Backspace and
// Delete set it). Rows (RowStartOf, RowEndOf and the vertical moves) come from the style's text
// measuring; a row never reaches past its line, so without a text module a row is its line (its
// start the text's start). Cut, copy and paste go through GUIUtility.systemCopyBuffer. An action
// code without behaviour logs "Unknown text editing action: " and its name (or number).
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/IMGUIClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
class GUITextEditor final : public System::Object
{
public:
    enum EditAction : int32_t
    {
        kCaretLeft,
        kCaretRight,
        kCaretUp,
        kCaretDown,
        kCaretLineHome,
        kCaretLineEnd,
        kCaretTextHome,
        kCaretTextEnd,
        kUnbound8,
        kUnbound9,
        kCaretRowHome,
        kCaretRowEnd,
        kCaretPrevWordHead,
        kCaretNextWordTail,
        kCaretParagraphNext,
        kCaretParagraphPrev,
        kCaretNextWordStart,
        kCaretPrevWordEnd,
        kExtendLeft,
        kExtendRight,
        kExtendUp,
        kExtendDown,
        kExtendTextHome,
        kExtendTextEnd,
        kUnbound24,
        kUnbound25,
        kExtendToRowHome,
        kExtendToRowEnd,
        kExtendCaretRowHome,
        kExtendCaretRowEnd,
        kExtendPrevWordHead,
        kExtendNextWordTail,
        kExtendPrevWordEnd,
        kExtendNextWordStart,
        kExtendParagraphPrev,
        kExtendParagraphNext,
        kEraseForward,
        kEraseBackward,
        kEraseWordBackward,
        kEraseWordForward,
        kEraseToLineHome,
        kCutSelection,
        kCopySelection,
        kPasteClipboard,
        kSelectWholeText,
        kCollapseSelection,
        kActionCount,
    };

    TouchScreenKeyboard* keyboardOnScreen = nullptr;
    int32_t controlID = 0;
    GUIStyle* style = nullptr;
    bool multiline = false;
    bool hasHorizontalCursorPos = false;   // the column is kept: no new measuring before a vertical move
    bool isPasswordField = false;          // masked: no copy, no cut
    Vector2f scrollOffset{0.0f, 0.0f};
    GUIContent* m_Content = nullptr;
    int32_t m_CursorIndex = 0;   // the caret
    int32_t m_SelectIndex = 0;   // the anchor
    bool m_RevealCursor = false;
    bool m_WholeUnitDrag = false;
    bool m_JustSelected = false;   // the selection came from selecting the word at the caret
    bool m_SelectionFromDrag = false;
    int32_t m_ClickSnap = 0;   // the drag unit: 0 words, 1 paragraphs
    int32_t m_RememberedPosition = -1;   // a second caret drawn by Paint (-1: none)
    bool m_HasFocus = false;
    Rectf m_Position{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_DragOrigin = 0;
    Vector2f m_CaretPixel{0.0f, 0.0f}, m_AnchorPixel{0.0f, 0.0f};
    cv::Str m_OldText;
    int32_t m_OldCursorIndex = 0, m_OldSelectIndex = 0;

    // The parameterless constructor GetControlState runs: the shared empty style, a new empty content.
    void Construct();

    cv::Str get_text() { return m_Content->m_Text; }
    // Stores the text as it is and keeps the two indices inside it (null raises NullReferenceException).
    void set_text(cv::Str value);
    int32_t get_cursorIndex() const { return m_CursorIndex; }
    int32_t get_selectIndex() const { return m_SelectIndex; }
    // The caret clamped into the text (the next scroll update reveals it when it moved); the anchor
    // clamped.
    void set_cursorIndex(int32_t value);
    void set_selectIndex(int32_t value);
    bool get_hasSelection() const { return m_CursorIndex != m_SelectIndex; }
    bool HasRange() const { return get_hasSelection(); }
    cv::Str get_SelectedText();
    // A new rectangle refreshes the scroll.
    void set_position(const Rectf& value);
    Rectf get_position() const { return m_Position; }
    void ClampIndex(int32_t& index);

    // Focus follows the GUI's keyboard control: gaining it selects the whole text (a multi-line
    // field puts the caret at the start), losing it resets the scroll.
    void Focus();
    void Blur();
    void TrackFocus();
    void SelectWholeText();
    void ForgetColumn();
    void CaptureCaretPixels();

    // A key-down event bound in the key table, run (true); false for an unbound one.
    bool ApplyKey(Event* event);
    // One editing action; true only when an erase, cut or paste changed the text.
    bool RunAction(int32_t action);
    // The plain commands by lines and characters (arrows, Home, End, Backspace, Delete, Control or
    // Command with A), for callers that edit without the key table.
    bool HandleKeyEvent(Event* event);

    bool EraseSelection();
    void PutText(cv::Str text);
    void PutChar(char16_t character) { PutText(cv::Str(cv::NewString(&character, 1))); }
    void Insert(char16_t character) { PutChar(character); }

    // The mouse: the caret at the point (the anchor with it unless Shift is held), a drag to the
    // point (by whole words or paragraphs while dragging by units), the word or paragraph at the caret.
    void CaretToPoint(const Vector2f& point);
    void DragToPoint(const Vector2f& point);
    void SetDragByUnits(bool on);
    void SetDragUnit(int32_t unit) { m_ClickSnap = unit; }
    void SelectWordAtCaret();
    void SelectParagraphAtCaret();
    void SelectCurrentWord() { SelectWordAtCaret(); }
    void SelectCurrentParagraph() { SelectParagraphAtCaret(); }

    // The scroll that keeps the caret inside the padded rectangle (not on repaint and layout events).
    void RefreshScrollUnlessPaint(Event* event);
    void RefreshScroll();
    // The text given with the caret or selection (or the input method's composition), scrolled.
    void Paint(cv::Str text);

    bool CutToClipboard();
    void CopyToClipboard();
    bool PasteFromClipboard();
    // The text with its line breaks as spaces (null raises NullReferenceException).
    static cv::Str FlattenLines(cv::Str text);
    // Remembers the text, caret and anchor as the state before this event.
    void Remember();

    // Word and line boundaries of the text (indices 0..length).
    int32_t WordStartAfter(int32_t index);
    int32_t PrevWordEnd(int32_t index);
    int32_t WordTailAfter(int32_t index);
    int32_t WordHeadBefore(int32_t index);
    int32_t RunEnd(int32_t index, int32_t direction);
    int32_t EndOfLineFrom(int32_t index);
    int32_t RowStartOf(int32_t index);
    int32_t RowEndOf(int32_t index);
    // Letters, digits and the apostrophe.
    static bool IsWordChar(char16_t character);
    // 3 white space, 0 word characters, 1 any other.
    static int32_t CharClassOf(char16_t character);
    // The action names (their enumerators' names less the "k").
    static const char* ActionName(int32_t action);

    // The key table: a key description (Event.ParseKeyEvent's notation) bound to an action,
    // replacing an earlier binding of the same key.
    static void BuildKeyTable();
    static void BindKey(cv::Str description, int32_t action);
    // The bound action of a key-down event (-1: none).
    static int32_t BoundAction(Event* event);
    static void ForgetKeyTable();

    CV_CLASS(GUITextEditor, System::Object,
             CV_NONSERIALIZED(keyboardOnScreen, controlID, style, multiline, hasHorizontalCursorPos, isPasswordField,
                              scrollOffset, m_Content, m_CursorIndex, m_SelectIndex, m_RevealCursor, m_WholeUnitDrag,
                              m_JustSelected, m_SelectionFromDrag, m_ClickSnap, m_RememberedPosition, m_HasFocus,
                              m_Position, m_DragOrigin, m_CaretPixel, m_AnchorPixel, m_OldText, m_OldCursorIndex,
                              m_OldSelectIndex),
             CV_METHOD_AS(Construct, ".ctor"));

private:
    int32_t IndexAtPixel(const Vector2f& pixel);
    void MoveCursorTo(int32_t index, bool extend);
    void MoveBoth(int32_t index);
    bool EraseRange(int32_t from, int32_t to);
    int32_t SelectionStart() const { return m_CursorIndex < m_SelectIndex ? m_CursorIndex : m_SelectIndex; }
    int32_t SelectionEnd() const { return m_CursorIndex > m_SelectIndex ? m_CursorIndex : m_SelectIndex; }
};
}  // namespace VexraEngine

#undef VEXRA_ROW
