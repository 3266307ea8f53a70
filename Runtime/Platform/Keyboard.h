#pragma once
// The on-screen keyboard's interface for the engine: the scripts' keyboard objects open it with
// their parameters, show and hide it, read and set its text and poll it every frame for active,
// done and cancelled.
//
//     IOSKeyboardSetParams(0, 1, 0, 0, 0, "name", "Your name");   // the script opened it
//     RequestKeyboardShow();                                      // shown at the next repaint
//     ...                                                         // IOSShowKeyboardIfRequested
//     if (IOSKeyboardIsDone()) text = IOSKeyboardGetText();
//
// Main thread. This is the keyboard's state as the engine sees it (one keyboard for the process,
// made by the first opening); the views that show it are the shell's, which reports the user's
// typing and closing through IOSKeyboardUserText and IOSKeyboardUserFinished.
#include <cstdint>
#include <string>

// Opens the keyboard: a keyboard that is up is hidden first; the text (null: empty) and the
// parameters replace the previous ones; the new opening is neither done nor cancelled. `type` 0..7 (default, ASCII-capable, numbers and
// punctuation, URL, number pad, phone pad, name phone pad, e-mail address), the flags 0 or 1.
void IOSKeyboardSetParams(int32_t type, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert,
                          const char* text, const char* placeholder);
// Show and hide do nothing before the first opening.
void IOSKeyboardShow();
void IOSKeyboardHide();
// While the keyboard is up a script's text also replaces the views' (the next keystroke goes on
// from it).
void IOSKeyboardSetText(const char* text);
std::string IOSKeyboardGetText();
bool IOSKeyboardIsActive();
bool IOSKeyboardIsDone();
bool IOSKeyboardWasCanceled();
// Whether the input line above the keyboard is hidden (applies at once while active).
void IOSKeyboardSetInputHidden(bool hidden);
bool IOSKeyboardIsInputHidden();
bool IOSKeyboardIsInitialized();
// The selection of the views' input in UTF-16 units; without views the caret after the text (0, 0
// before the first opening).
void IOSKeyboardGetSelection(int32_t* location, int32_t* length);

// The shell's keyboard views, told of what a script changes while the keyboard is up (null
// members: not told). The caller keeps them alive; null removes them.
struct KeyboardViewHooks
{
    void (*setText)(const char* text) = nullptr;
    void (*setInputHidden)(bool hidden) = nullptr;
    // False when the views have no input to ask.
    bool (*querySelection)(int32_t& location, int32_t& length) = nullptr;
};
void SetKeyboardViewHooks(const KeyboardViewHooks* hooks);

// The parameters of the last opening (for the views and tests).
struct KeyboardParams
{
    int32_t type = 0;
    bool autocorrection = false, multiline = false, secure = false, alert = false;
    std::string placeholder;
};
const KeyboardParams& IOSKeyboardGetParams();

// The area the keyboard and its input line cover, in the game view's points (all zero while the
// keyboard is down); the shell's keyboard views set it whenever the keyboard's frame changes.
struct KeyboardArea
{
    float x = 0, y = 0, width = 0, height = 0;
};
void IOSKeyboardSetArea(const KeyboardArea& area);
KeyboardArea IOSKeyboardGetArea();

// A script asked for the keyboard: the shell shows it at its next repaint.
void RequestKeyboardShow();
// True once per request (the shell's repaint takes it).
bool TakeKeyboardShowRequest();

// The user's side, reported by the views: typed text replaces the text; finishing (done, or
// cancelled) hides the keyboard.
void IOSKeyboardUserText(const char* text);
void IOSKeyboardUserFinished(bool canceled);
// Whether this device has an on-screen keyboard (true unless set otherwise): the GUI's text fields
// open it where it is, and take keys from a hardware keyboard where not (tests of that path set it
// false).
bool IOSKeyboardIsAvailable();
void IOSKeyboardSetAvailable(bool available);

// Forgets the keyboard (shut-down, tests); its availability stays.
void ResetKeyboard();
