#include "Runtime/Textures/ScreenManager.h"

#include "Runtime/Textures/LowerResBlitTexture.h"

namespace
{
constinit ScreenManager gScreenManager;
constinit ScreenManager* gInstalledScreenManager = nullptr;
}  // namespace

void ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate)
{
    m_Request = {width, height, preferredRefreshRate};
    m_FullScreen = fullScreen;
    m_ResolutionRequested = true;
}

void ScreenManager::ApplyRequestedResolution()
{
    if (!m_ResolutionRequested)
        return;
    const ScreenResolution current = GetCurrentResolution();
    const int32_t width = m_Request.width > 0 ? m_Request.width : GetWidth();
    const int32_t height = m_Request.height > 0 ? m_Request.height : GetHeight();
    const int32_t rate = m_Request.refreshRate > 0 ? m_Request.refreshRate : current.refreshRate;
    m_ResolutionRequested = false;
    SetResolutionImmediate(width, height, m_FullScreen, rate);
}

void ScreenManager::SetAllowedOrientation(uint32_t maskBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= maskBit;
    else
        m_EnabledOrientations &= ~maskBit;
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
    m_LowerResBlitTexture->MainThreadCleanup();
    Object::Delete(m_LowerResBlitTexture);
    m_LowerResBlitTexture = nullptr;
}

ScreenManager& GetScreenManager()
{
    return gInstalledScreenManager != nullptr ? *gInstalledScreenManager : gScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    gInstalledScreenManager = manager;
}
