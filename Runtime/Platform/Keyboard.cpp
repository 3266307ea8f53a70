/*
 * Runs the on-screen keyboard as a small state machine over one KeyboardState: setting the
 * parameters initializes it, showing makes it active, and it leaves that state either by a
 * script's hide or by the user finishing. Only the user's way out sets done, so polling scripts
 * can tell the two apart. Changes made by a script are stored first and then passed to the view
 * hooks while the keyboard is active; text coming from the views is stored without being sent
 * back.
 */
#include "Runtime/Platform/Keyboard.h"

namespace
{
struct KeyboardState
{
    // Set by the first IOSKeyboardSetParams and cleared only by ResetKeyboard; show, hide and the
    // selection query depend on it.
    bool initialized = false;
    bool active = false, done = false, canceled = false, inputHidden = false;
    bool showRequested = false;
    std::string text;
    KeyboardParams params;
    KeyboardArea area;
};

// Availability and the hooks live outside KeyboardState, so ResetKeyboard, which replaces that
// whole object, leaves both as they are.
bool s_Available = true;
constinit const KeyboardViewHooks* s_ViewHooks = nullptr;

KeyboardState& Keyboard()
{
    static KeyboardState s_Keyboard;
    return s_Keyboard;
}
}  // namespace

void IOSKeyboardSetParams(int32_t type, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert,
                          const char* text, const char* placeholder)
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.active)
        IOSKeyboardHide();
    keyboard.initialized = true;
    keyboard.done = keyboard.canceled = false;
    keyboard.text = text != nullptr ? text : "";
    // A type outside the range falls back to 0, so 8 and -1 both open the default keyboard.
    keyboard.params.type = type >= 0 && type <= 7 ? type : 0;
    keyboard.params.autocorrection = autocorrection != 0;
    keyboard.params.multiline = multiline != 0;
    keyboard.params.secure = secure != 0;
    keyboard.params.alert = alert != 0;
    keyboard.params.placeholder = placeholder != nullptr ? placeholder : "";
}

void IOSKeyboardShow()
{
    KeyboardState& keyboard = Keyboard();
    if (!keyboard.initialized)
        return;
    keyboard.active = true;
    keyboard.done = keyboard.canceled = false;
}

void IOSKeyboardHide()
{
    KeyboardState& keyboard = Keyboard();
    if (keyboard.initialized)
        keyboard.active = false;
}

void IOSKeyboardSetText(const char* text)
{
    KeyboardState& keyboard = Keyboard();
    keyboard.text = text != nullptr ? text : "";
    // The text is stored even while the keyboard is down; only the views' copy depends on it being
    // active. The pointer handed over is the stored string's own buffer, which the next text
    // change may invalidate.
    if (keyboard.active && s_ViewHooks != nullptr && s_ViewHooks->setText != nullptr)
        s_ViewHooks->setText(keyboard.text.c_str());
}
std::string IOSKeyboardGetText() { return Keyboard().text; }
bool IOSKeyboardIsActive() { return Keyboard().active; }
bool IOSKeyboardIsDone() { return Keyboard().done; }
bool IOSKeyboardWasCanceled() { return Keyboard().canceled; }
void IOSKeyboardSetInputHidden(bool hidden)
{
    KeyboardState& keyboard = Keyboard();
    // Opening a keyboard doesn't touch this flag, so a value set beforehand holds for later
    // openings until it is set again or the keyboard is reset.
    keyboard.inputHidden = hidden;
    if (keyboard.active && s_ViewHooks != nullptr && s_ViewHooks->setInputHidden != nullptr)
        s_ViewHooks->setInputHidden(hidden);
}

void SetKeyboardViewHooks(const KeyboardViewHooks* hooks) { s_ViewHooks = hooks; }
bool IOSKeyboardIsInputHidden() { return Keyboard().inputHidden; }
bool IOSKeyboardIsInitialized() { return Keyboard().initialized; }

void IOSKeyboardGetSelection(int32_t* location, int32_t* length)
{
    // The caret sits after the text; nothing is selected. Positions count UTF-16 units, as the
    // scripts' texts do: a UTF-8 lead byte starts one unit, a four-byte one two.
    const KeyboardState& keyboard = Keyboard();
    int32_t viewLocation = 0, viewLength = 0;
    // The views are asked once the keyboard is initialized, even if it isn't active. Their answer
    // wins; the count below is used when there is no hook or it returns false.
    if (keyboard.initialized && s_ViewHooks != nullptr && s_ViewHooks->querySelection != nullptr &&
        s_ViewHooks->querySelection(viewLocation, viewLength))
    {
        if (location != nullptr)
            *location = viewLocation;
        if (length != nullptr)
            *length = viewLength;
        return;
    }
    int32_t units = 0;
    for (const char byte : keyboard.text)
    {
        const auto b = static_cast<unsigned char>(byte);
        // Continuation bytes (10xxxxxx) add nothing. For "a", "é" and an emoji, the bytes 61, C3
        // A9, F0 9F 98 80 add 1, 1+0 and 2+0+0+0, so the caret is at 4.
        units += (b & 0xC0u) == 0x80u ? 0 : (b >= 0xF0u ? 2 : 1);
    }
    if (location != nullptr)
        *location = keyboard.initialized ? units : 0;
    if (length != nullptr)
        *length = 0;
}

const KeyboardParams& IOSKeyboardGetParams() { return Keyboard().params; }

void IOSKeyboardSetArea(const KeyboardArea& area) { Keyboard().area = area; }
KeyboardArea IOSKeyboardGetArea() { return Keyboard().area; }

void RequestKeyboardShow() { Keyboard().showRequested = true; }

bool TakeKeyboardShowRequest()
{
    KeyboardState& keyboard = Keyboard();
    // Read before clearing, so several requests made between two repaints are answered by a single
    // true.
    const bool requested = keyboard.showRequested;
    keyboard.showRequested = false;
    return requested;
}

void IOSKeyboardUserText(const char* text)
{
    // The views' own text: nothing to tell them.
    KeyboardState& keyboard = Keyboard();
    // Typing reported after the keyboard went down is dropped, so it can't overwrite the text a
    // script is about to read.
    if (keyboard.active)
        keyboard.text = text != nullptr ? text : "";
}

void IOSKeyboardUserFinished(bool canceled)
{
    KeyboardState& keyboard = Keyboard();
    // A finish that arrives after a script's hide is ignored; otherwise that hide would show up as
    // done, and a second report could change the canceled flag.
    if (!keyboard.active)
        return;
    keyboard.active = false;
    keyboard.done = true;
    keyboard.canceled = canceled;
}

bool IOSKeyboardIsAvailable() { return s_Available; }
void IOSKeyboardSetAvailable(bool available) { s_Available = available; }

void ResetKeyboard() { Keyboard() = KeyboardState(); }
