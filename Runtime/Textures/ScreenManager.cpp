/*
 * Keeps the screen state that is shared across platforms: a deferred resolution request, cursor
 * visibility under focus changes, the autorotation mask and a lazily made blit texture. Resolution
 * requests are only stored until ApplyPendingResolution hands them to SetResolutionImmediate.
 * Callers reach the manager through GetScreenManager, which returns the installed one or else the
 * built-in fixed-size one.
 */
#include "Runtime/Textures/ScreenManager.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

namespace
{
// Constant initialization makes both globals usable from other files' static constructors.
constinit FixedSizeScreenManager gFixedScreenManager;
constinit ScreenManager* gInstalledScreenManager = nullptr;
}  // namespace

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreen;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (!HasPendingResolution())
        return false;
    // A field left at -1 takes the current value at apply time, not at request time: a request of
    // 1280, -1 on a 1920x1080 screen applies 1280x1080.
    const int32_t width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int32_t height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const bool fullScreen = m_RequestedFullScreen != -1 ? m_RequestedFullScreen == 1 : IsFullScreen();
    const int32_t rate = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : GetCurrentResolution().refreshRate;
    SetResolutionImmediate(width, height, fullScreen, rate);
    // Cleared after the switch, so a request made during SetResolutionImmediate is dropped too.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullScreen = m_RequestedRefreshRate = -1;
    return true;
}

void ScreenManager::SetFocus(bool focused)
{
    m_Focused = focused;
    // The wanted visibility is put back afterwards, so hiding the cursor for lock state 1 does not
    // overwrite it.
    const bool setting = m_CursorVisible;
    SetShowCursor(GetShowCursor() && GetLockCursorState() != 1);
    m_CursorVisible = setting;
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    if (!allow)
        SetLockCursorState(0);
}

void ScreenManager::SetAllowedAutorotation(uint32_t bits, bool enabled)
{
    if (enabled)
        m_AutorotationMask |= bits;
    else
        m_AutorotationMask &= ~bits;
    ReevaluateInterfaceOrientation();
}

void ScreenManager::InitAutorotationFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                                       bool landscapeLeft)
{
    SetAllowedAutorotation(kAutorotatePortrait, portrait);
    SetAllowedAutorotation(kAutorotatePortraitUpsideDown, portraitUpsideDown);
    SetAllowedAutorotation(kAutorotateLandscapeRight, landscapeRight);
    SetAllowedAutorotation(kAutorotateLandscapeLeft, landscapeLeft);
}

void ScreenManager::ApplyDefaultOrientation(int32_t defaultOrientation)
{
    // Indices 2 and 3 map to 4 and 3, not in sequence; an index outside 0..3 requests nothing.
    static constexpr int32_t kRequested[4] = {1, 2, 4, 3};
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        RequestOrientation(kRequested[defaultOrientation]);
}

LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr)
    {
        m_LowerResBlitTexture = Object::Produce<LowerResBlitTexture>();
        m_LowerResBlitTexture->Reset();
        m_LowerResBlitTexture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        m_LowerResBlitTexture->SetHideFlags(LowerResBlitTexture::kHideFlags);
    }
    return *m_LowerResBlitTexture;
}

void ScreenManager::ReleaseLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr)
        return;
    // Cleanup must precede deletion. References from GetLowerResBlitTexture dangle afterwards, and
    // the null pointer makes its next call build a new texture.
    m_LowerResBlitTexture->MainThreadCleanup();
    Object::Delete(m_LowerResBlitTexture);
    m_LowerResBlitTexture = nullptr;
}

ScreenManager& GetScreenManager()
{
    return gInstalledScreenManager != nullptr ? *gInstalledScreenManager : gFixedScreenManager;
}

FixedSizeScreenManager& GetFixedSizeScreenManager()
{
    return gFixedScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    // Ownership is not taken: the replaced manager is not deleted, and null brings back the
    // fixed-size one.
    gInstalledScreenManager = manager;
}
