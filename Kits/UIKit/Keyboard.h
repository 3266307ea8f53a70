#pragma once
// The system keyboard: it slides up when a text input takes the focus, may change its frame
// (a scenario's `keyboard-frame` line, a rotation) and slides down when the input lets go, and
// tells its observer each time, as the platform's did-show, did-change-frame and will-hide
// notifications do. Frames are in the key window's points.
//
//     struct Input : uikit::KeyboardObserver { void KeyboardDidShow(uikit::Rect k) override; ... };
//     keyboard.SetObserver(&input);
//     keyboard.Show(window.GetBounds());          // did-show: the bottom 216 points (162 wide)
//     keyboard.ChangeFrame({{0, 700}, {375, 216}});   // did-change-frame (here: off screen)
//     keyboard.Hide();                            // will-hide
//
// Main thread only.
#include "Kits/UIKit/View.h"

namespace uikit
{
class KeyboardObserver
{
public:
    virtual ~KeyboardObserver() = default;
    virtual void KeyboardDidShow(Rect frame) = 0;
    virtual void KeyboardDidChangeFrame(Rect frame) = 0;
    virtual void KeyboardWillHide() = 0;
};

class SystemKeyboard
{
public:
    // The keyboard's height in a portrait and in a landscape window.
    static constexpr float kPortraitHeight = 216, kLandscapeHeight = 162;

    void SetObserver(KeyboardObserver* observer) { m_Observer = observer; }
    // Up along the bottom of `window` (a second show while up changes nothing).
    void Show(Rect window);
    // While up: the new frame (after a did-change-frame). While down: ignored.
    void ChangeFrame(Rect frame);
    void Hide();
    bool IsShown() const { return m_Shown; }
    Rect GetFrame() const { return m_Frame; }

private:
    KeyboardObserver* m_Observer = nullptr;
    Rect m_Frame{};
    bool m_Shown = false;
};
}  // namespace uikit
