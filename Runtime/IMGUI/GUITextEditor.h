#pragma once
// The editing state of one text field: its UTF-16 text, the cursor and the selection anchor (code
// unit indices, 0..length; the selection runs between them), and the key commands a focused field
// takes. A text field keeps one editor per control id in its display's GUI state; the editor holds
// the text only while the field has keyboard control, otherwise the field's own text is shown.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Runtime/Core/Math/Vector2.h"

struct InputEvent;

// Key codes and modifier bits of GUI key events the editor reads.
enum GUIKeyCode : uint16_t
{
    kGUIKeyBackspace = 8,
    kGUIKeyTab = 9,
    kGUIKeyReturn = 13,
    kGUIKeyDelete = 127,
    kGUIKeyUp = 273,
    kGUIKeyDown = 274,
    kGUIKeyRight = 275,
    kGUIKeyLeft = 276,
    kGUIKeyHome = 278,
    kGUIKeyEnd = 279,
    kGUIKeyA = 97,
};
constexpr int32_t kGUIModifierShift = 1;
constexpr int32_t kGUIModifierControl = 2;
constexpr int32_t kGUIModifierAlt = 4;
constexpr int32_t kGUIModifierCommand = 8;

struct GUITextEditor
{
    std::u16string text;
    int32_t cursor = 0;
    int32_t selectIndex = 0;
    bool hasFocus = false;
    bool multiline = false;
    // How far the text is scrolled left (and up) so that the cursor stays inside the field; 0
    // while the field is not focused.
    Vector2f scrollOffset{0.0f, 0.0f};

    // Takes text, keeping the cursor and anchor inside it.
    void SetText(const std::u16string& value);
    bool HasSelection() const { return cursor != selectIndex; }
    std::u16string SelectedText() const;
    // Focus gained: a single-line field selects all, a multi-line one puts the cursor at the start.
    void OnFocus();
    // Focus lost: the scroll offset returns to 0.
    void OnLostFocus();
    void SelectAll();
    // Moves the cursor to index; with extend the anchor stays (a selection grows or shrinks).
    void MoveCursorTo(int32_t index, bool extend);
    // The word (letters, digits and '_', or one run of other characters) around the cursor.
    void SelectWordAtCursor();
    // Replaces the selection (or inserts at the cursor) with value; the cursor ends after it.
    void ReplaceSelection(const std::u16string& value);
    // Deletes the selection, or the character before (backspace) or after the cursor; false when
    // there was nothing to delete.
    bool DeleteBackward();
    bool DeleteForward();
    // A key-down the editor takes as an editing command: the arrows, Home and End (with Shift
    // extending the selection), Backspace, Delete and select-all (Control or Command with A). True
    // when it took the key; textChanged tells whether the text changed.
    bool HandleKeyEvent(const InputEvent& event, bool& textChanged);
};

// The editors of a display's text fields, by control id.
struct GUITextEditors
{
    std::unordered_map<int32_t, GUITextEditor> byControl;
};
