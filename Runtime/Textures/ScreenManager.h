#pragma once
// The screen as the engine sees it: its size in pixels, resolution and orientation requests,
// the enabled-orientation mask, the sleep timeout and the DPI. The platform shell installs its
// own screen manager (a subclass) at start-up with SetScreenManager; until then, and in programs
// without a shell, GetScreenManager answers this base, whose size the shell or a test sets with
// SetSize and whose requests are only stored.
//
// Main thread only; no locks.
#include <cstdint>

class LowerResBlitTexture;

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

class ScreenManager
{
public:
    constexpr ScreenManager() = default;
    virtual ~ScreenManager() = default;

    virtual int32_t GetWidth() const { return m_Width; }
    virtual int32_t GetHeight() const { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }
    virtual float GetDPI() const { return 0.0f; }
    virtual ScreenResolution GetCurrentResolution() const { return {GetWidth(), GetHeight(), 0}; }

    // Stores the request; ApplyRequestedResolution hands it to SetResolutionImmediate with the
    // missing values (0 or less) taken from the current size.
    virtual void RequestResolution(int32_t width, int32_t height, bool fullScreen, int32_t preferredRefreshRate);
    void ApplyRequestedResolution();
    virtual bool SetResolutionImmediate(int32_t, int32_t, bool, int32_t) { return true; }
    bool HasResolutionRequest() const { return m_ResolutionRequested; }
    bool IsFullScreen() const { return m_FullScreen; }

    // 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 auto rotation.
    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual int32_t GetScreenOrientation() const { return m_Orientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_Orientation = orientation; }
    // Bit (o - 1) stands for orientation o; the mask bit given is 1, 2, 4 or 8.
    virtual void SetAllowedOrientation(uint32_t maskBit, bool enabled);
    uint32_t GetEnabledOrientationMask() const { return m_EnabledOrientations; }

    // Seconds before the screen dims; -1 never.
    virtual int32_t GetSleepTimeout() const { return m_SleepTimeout; }
    virtual void SetSleepTimeout(int32_t timeout) { m_SleepTimeout = timeout; }

    bool GetFocus() const { return m_Focus; }
    void SetFocus(bool focus) { m_Focus = focus; }

    // The texture standing for the display surface: made on the first request (reset, woken as
    // made in code, hide flags 61; its class must be registered), the same one afterwards.
    LowerResBlitTexture& GetLowerResBlitTexture();
    // Cleans it up and deletes it (shut-down and tests); the next request makes a new one.
    void ReleaseLowerResBlitTexture();

private:
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    bool m_ResolutionRequested = false;
    bool m_FullScreen = true;
    bool m_Focus = true;
    ScreenResolution m_Request;
    int32_t m_RequestedOrientation = 0;
    int32_t m_Orientation = 0;
    uint32_t m_EnabledOrientations = 0;
    int32_t m_SleepTimeout = -2;
};

ScreenManager& GetScreenManager();
// The platform's screen manager (null: the base again); the caller keeps it alive.
void SetScreenManager(ScreenManager* manager);
