#pragma once
// The shell's side of the on-screen keyboard: one delegate owning a single-line input in a toolbar
// and a multi-line input with its own toolbar, placed above the system keyboard while the player
// types. Typed text passes the emoji filter and is reported to the engine's keyboard state
// (Runtime/Platform/Keyboard.h); done and cancel close it there (cancel with the initial text).
//
//     KeyboardDelegate& k = KeyboardDelegate::Instance();
//     k.Open(params, "start");  k.Show(gameView);
//     k.KeyboardDidShow(frame);              // the system keyboard's notifications
//     k.Type("abc");                          // refused when it holds an emoji
//
// With a system keyboard set (the application controller sets the application's), showing brings
// the system keyboard up and closing takes it down; its notifications place the input. Every
// change of the covered area goes to the engine's keyboard state (IOSKeyboardSetArea).
//
// The toolbars are registered with the touch tracking as ignored views, so touches on them never
// reach the touch table. Main thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Kits/UIKit/Keyboard.h"
#include "Kits/UIKit/View.h"

// The composed character sequences of UTF-16 text as [begin, end) unit offsets: extended
// grapheme clusters (combining marks, variation selectors, the keycap mark, skin-tone modifiers
// and tags extend; a zero-width joiner joins the next character; regional indicators pair).
std::vector<std::pair<size_t, size_t>> ComposedCharacterSequences(std::u16string_view text);
// Whether any sequence is an emoji (the first unit's table, a supplementary character in
// U+1D000..U+1F9FF, or the keycap mark as second unit).
bool ContainsEmoji(std::u16string_view text);
// UTF-8 text: malformed bytes read as U+FFFD.
bool ContainsEmoji(std::string_view utf8);
std::u16string Utf8ToUtf16(std::string_view utf8);

struct KeyboardOpening
{
    int32_t type = 0;  // 0..7
    bool multiline = false;
    bool inputHidden = false;  // the input-line hide request
    std::string text, placeholder;
};

// The engine keyboard's view hooks (Runtime/Platform/Keyboard.h) over the delegate: set by the
// application controller with the system keyboard, removed at shut-down.
void InstallKeyboardViewHooks();
void RemoveKeyboardViewHooks();

class KeyboardDelegate final : public uikit::KeyboardObserver
{
public:
    static KeyboardDelegate& Instance();
    static bool Exists();
    static void Destroy();

    // The system keyboard shown with the inputs (null: none; the frames then come only from the
    // notification calls below).
    void SetSystemKeyboard(uikit::SystemKeyboard* keyboard);
    // A script's keyboard request: the engine keyboard's parameters, text and input-line request
    // opened and shown over `gameView`.
    void OpenFromEngine(uikit::View* gameView);

    // When active, the previous opening is closed (done) first.
    void Open(const KeyboardOpening& opening);
    void Show(uikit::View* gameView);
    void Hide();  // done
    void Cancel();
    // The user's typing, in place of the selection (the caret after it): false (and nothing
    // changes) when the text holds an emoji.
    bool Type(std::string_view utf8);
    // The user's selection in the input, UTF-16 units, clamped to the text.
    void Select(int32_t location, int32_t length);
    // A script's text while the input is up: it replaces the input's text, the caret after it.
    void SetText(const std::string& text);
    // A script's input-line request: applied at once while active (text keyboards only).
    void SetInputHidden(bool hidden);
    void QuerySelection(int32_t& location, int32_t& length) const;

    // The system keyboard's notifications; frames in the game view's points.
    void KeyboardDidShow(uikit::Rect frame) override;
    void KeyboardDidChangeFrame(uikit::Rect frame) override;
    void KeyboardWillHide() override;
    void StartReorientation();
    void FinishReorientation();

    bool IsActive() const { return m_Active; }
    bool IsDone() const { return m_Done; }
    bool IsCanceled() const { return m_Canceled; }
    std::string GetText() const { return m_Canceled ? m_InitialText : m_Text; }
    // The covered area: the keyboard's, with the edit view's frame while that shows.
    uikit::Rect QueryArea() const;
    const uikit::View& GetEditView() const { return m_Multiline ? m_TextView : m_FieldToolbar; }
    const uikit::View& GetFieldToolbar() const { return m_FieldToolbar; }
    float GetTextFieldWidth() const { return m_TextField.GetFrame().size.width; }

    KeyboardDelegate();
    ~KeyboardDelegate() override;

private:
    uikit::View& EditView() { return m_Multiline ? m_TextView : m_FieldToolbar; }
    void PlaceInput(uikit::Rect keyboard);
    void Finish(bool canceled);
    void ReportArea() const;

    uikit::View m_TextView{{{0, 480}, {480, 30}}};
    uikit::View m_ViewToolbar{{{0, 160}, {320, 40}}};
    uikit::View m_TextField{{{0, 0}, {120, 30}}};
    uikit::View m_FieldToolbar{{{0, 160}, {320, 40}}};
    uikit::View* m_GameView = nullptr;
    uikit::SystemKeyboard* m_SystemKeyboard = nullptr;
    uikit::Rect m_Area{};
    std::string m_Text, m_InitialText;
    int32_t m_SelectionLocation = 0, m_SelectionLength = 0;   // UTF-16 units of m_Text
    int32_t m_Type = 0;
    bool m_Multiline = false, m_InputHidden = false, m_Active = false, m_Done = false, m_Canceled = false,
         m_Rotating = false;
};
