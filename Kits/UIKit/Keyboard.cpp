/*
 * Keeps one shown flag and one frame, and updates them before calling the observer, so a callback
 * that queries the keyboard sees the new state.
 */
#include "Kits/UIKit/Keyboard.h"

namespace uikit
{
void SystemKeyboard::Show(Rect window)
{
    if (m_Shown)
        return;
    const float height = window.size.width > window.size.height ? kLandscapeHeight : kPortraitHeight;
    // A 320 by 480 window at the origin gives y = 480 - 216 = 264.
    m_Frame = {{window.origin.x, window.origin.y + window.size.height - height}, {window.size.width, height}};
    m_Shown = true;
    if (m_Observer != nullptr)
        m_Observer->KeyboardDidShow(m_Frame);
}

void SystemKeyboard::ChangeFrame(Rect frame)
{
    if (!m_Shown)
        return;
    m_Frame = frame;
    if (m_Observer != nullptr)
        m_Observer->KeyboardDidChangeFrame(frame);
}

void SystemKeyboard::Hide()
{
    if (!m_Shown)
        return;
    m_Shown = false;
    if (m_Observer != nullptr)
        m_Observer->KeyboardWillHide();
}
}  // namespace uikit
