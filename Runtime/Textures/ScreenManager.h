#pragma once
// The screen as the engine sees it: the pending resolution request from scripts, the screen
// orientation and the allowed auto-rotation, focus and the cursor state, and the texture standing
// for the display surface. The platform shell installs its own screen manager (a subclass that
// knows the real size) at start-up with SetScreenManager; until then, and in programs without a
// shell, GetScreenManager answers a fixed-size screen whose size the program or a test sets.
//
//     ScreenManager& screen = GetScreenManager();
//     screen.RequestResolution(-1, 720, -1, -1);   // scripts: keep the width, ask for 720 lines
//     ...
//     screen.ApplyPendingResolution();             // the player loop, once per frame: true when
//                                                  // the screen changed (a present follows)
//
// A request value of -1 means "keep the current one". Orientations as scripts see them: 1
// portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 automatic rotation.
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
    // Bits of the auto-rotation mask.
    enum : uint32_t
    {
        kAutorotatePortrait = 1,
        kAutorotatePortraitUpsideDown = 2,
        kAutorotateLandscapeLeft = 4,
        kAutorotateLandscapeRight = 8,
    };

    constexpr ScreenManager() = default;
    virtual ~ScreenManager() = default;

    // Stores the four values as the pending request (-1: keep the current one).
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullScreen, int32_t refreshRate);
    // False when nothing is pending; otherwise SetResolutionImmediate with the missing values
    // taken from the current state, the request cleared, true.
    virtual bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int32_t, int32_t, bool, int32_t) { return false; }
    virtual ScreenResolution GetCurrentResolution() const { return {GetWidth(), GetHeight(), 0}; }
    bool HasPendingResolution() const
    {
        return m_RequestedWidth != -1 || m_RequestedHeight != -1 || m_RequestedFullScreen != -1 ||
               m_RequestedRefreshRate != -1;
    }

    // The cursor as scripts set it; the platform shows or hides its own.
    virtual bool GetShowCursor() const { return m_CursorVisible; }
    virtual void SetShowCursor(bool visible) { m_CursorVisible = visible; }
    // 0 unlocked, 1 locked, 2 confined.
    virtual int32_t GetLockCursorState() const { return 0; }
    virtual void SetLockCursorState(int32_t) {}

    // Seconds before the screen dims; -1 never.
    virtual int32_t GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int32_t) {}

    // Stores it, then shows the cursor only when it is meant to be visible and is not locked,
    // keeping the scripts' visibility setting as it was.
    virtual void SetFocus(bool focused);
    bool GetFocus() const { return m_Focused; }
    // False while the application is paused: the cursor is unlocked too.
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    // Whether the pointer lies inside the screen, as the player loop finds it each frame.
    void SetCursorInsideScreen(bool inside) { m_CursorInsideScreen = inside; }
    bool GetCursorInsideScreen() const { return m_CursorInsideScreen; }

    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return true; }

    virtual void RequestOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears the bits, then lets the platform re-evaluate the interface orientation.
    virtual void SetAllowedAutorotation(uint32_t bits, bool enabled);
    uint32_t GetAutorotationMask() const { return m_AutorotationMask; }
    // The player settings' four auto-rotation switches, applied in the order portrait, upside
    // down, landscape right, landscape left.
    void InitAutorotationFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                            bool landscapeLeft);
    // The player settings' default orientation 0..3 requested as 1, 2, 4, 3; other values nothing.
    void ApplyDefaultOrientation(int32_t defaultOrientation);

    // The texture standing for the display surface: made on the first request (reset, woken as
    // made in code, hide flags 61; its class must be registered), the same one afterwards.
    LowerResBlitTexture& GetLowerResBlitTexture();
    // Cleans it up and deletes it (shut-down and tests); the next request makes a new one.
    void ReleaseLowerResBlitTexture();

protected:
    // The platform re-reads the allowed orientations (after SetAllowedAutorotation).
    virtual void ReevaluateInterfaceOrientation() {}

private:
    int32_t m_RequestedWidth = -1;
    int32_t m_RequestedHeight = -1;
    int32_t m_RequestedFullScreen = -1;
    int32_t m_RequestedRefreshRate = -1;
    bool m_CursorVisible = true;
    bool m_AllowCursorLock = true;
    bool m_Focused = false;
    bool m_CursorInsideScreen = false;
    uint32_t m_AutorotationMask = 0;
    int32_t m_ScreenOrientation = 1;
    int32_t m_RequestedOrientation = 0;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
};

// The screen of programs without a shell: a size set by the program, nothing else.
class FixedSizeScreenManager final : public ScreenManager
{
public:
    constexpr FixedSizeScreenManager() = default;
    int32_t GetWidth() const override { return m_Width; }
    int32_t GetHeight() const override { return m_Height; }
    void SetSize(int32_t width, int32_t height)
    {
        m_Width = width;
        m_Height = height;
    }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

ScreenManager& GetScreenManager();
// The screen answered while no platform screen manager is installed.
FixedSizeScreenManager& GetFixedSizeScreenManager();
// The platform's screen manager (null: the fixed-size one again); the caller keeps it alive.
void SetScreenManager(ScreenManager* manager);
