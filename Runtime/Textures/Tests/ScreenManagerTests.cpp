// The screen manager's base behaviour over a platform stand-in that records what the base asks of
// it: the deferred resolution request, default orientations, focus and the cursor, cursor lock
// while paused, and the auto-rotation set-up.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Textures/ScreenManager.h"

namespace
{
// Stands in for a platform: it answers with a fixed 1024 x 768 at 60 and writes down the calls the
// base class makes to its virtual methods. The tests drive the base's public methods and then read
// those lists, which shows both what was asked of the platform and how often.
class RecordingScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return 1024; }
    int32_t GetHeight() const override { return 768; }
    bool IsFullScreen() const override { return fullScreen; }
    ScreenResolution GetCurrentResolution() const override { return {1024, 768, 60}; }
    bool SetResolutionImmediate(int32_t width, int32_t height, bool full, int32_t rate) override
    {
        applied.push_back({width, height, full ? 1 : 0, rate});
        return true;
    }
    // Records the call and then passes it to the base, which keeps the setting that GetShowCursor
    // returns.
    void SetShowCursor(bool visible) override
    {
        shown.push_back(visible);
        ScreenManager::SetShowCursor(visible);
    }
    int32_t GetLockCursorState() const override { return lockState; }
    void SetLockCursorState(int32_t state) override { lockState = state; }
    // Stores the mask as it stands at the moment of the call, so the list shows the intermediate
    // steps and not just the final value.
    void ReevaluateInterfaceOrientation() override { masks.push_back(GetAutorotationMask()); }

    struct Applied
    {
        int32_t width, height, fullScreen, rate;
        // Lets a test compare a whole request at once.
        bool operator==(const Applied&) const = default;
    };
    std::vector<Applied> applied;
    std::vector<bool> shown;
    std::vector<uint32_t> masks;
    bool fullScreen = true;
    int32_t lockState = 0;
};

TEST(ScreenManager, PendingResolutionKeepsWhatWasNotAskedFor)
{
    struct Case
    {
        bool currentFullScreen;
        int32_t width, height, fullScreen, rate;
        RecordingScreen::Applied applied;
    };
    // A -1 keeps the current value: the first row asks for a height of 720 and gets 1024 x 720,
    // windowed, at 60. Full screen needs the third state because 0 is a real request for a window.
    const Case cases[] = {
        {false, -1, 720, -1, -1, {1024, 720, 0, 60}},
        {true, 1280, -1, 0, 30, {1280, 768, 0, 30}},
        {false, -1, -1, 1, -1, {1024, 768, 1, 60}},
    };
    for (const Case& c : cases)
    {
        RecordingScreen screen;
        screen.fullScreen = c.currentFullScreen;
        // Nothing has been requested yet, so there is nothing to apply and the platform is not
        // called.
        EXPECT_FALSE(screen.ApplyPendingResolution());
        screen.RequestResolution(c.width, c.height, c.fullScreen, c.rate);
        EXPECT_TRUE(screen.ApplyPendingResolution());
        EXPECT_FALSE(screen.ApplyPendingResolution());  // the request was used up
        ASSERT_EQ(screen.applied.size(), 1u);
        EXPECT_EQ(screen.applied[0], c.applied);
    }
}

TEST(ScreenManager, DefaultOrientationsMapToRequests)
{
    // Settings 0 to 3 map to 1, 2, 4 and 3, so the last two are not simply the setting plus one.
    // Values outside that range, on either side, give 0.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {7, 0}, {-1, 0}};
    for (const auto& [setting, requested] : cases)
    {
        RecordingScreen screen;
        screen.ApplyDefaultOrientation(setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), requested) << "setting " << setting;
    }
}

TEST(ScreenManager, FocusHidesALockedCursorAndKeepsTheSetting)
{
    struct Case
    {
        bool visible;
        int32_t lock;
        bool shown;
    };
    // Only lock state 1 hides the cursor; state 2 leaves a visible one shown, and an invisible one
    // stays hidden without a lock.
    const Case cases[] = {{true, 1, false}, {true, 0, true}, {false, 0, false}, {true, 2, true}};
    for (const Case& c : cases)
    {
        RecordingScreen screen;
        // The qualified call goes past the recording override, so the list holds nothing but the
        // call that SetFocus makes.
        screen.ScreenManager::SetShowCursor(c.visible);
        screen.lockState = c.lock;
        screen.SetFocus(true);
        EXPECT_TRUE(screen.GetFocus());
        ASSERT_EQ(screen.shown.size(), 1u);
        EXPECT_EQ(screen.shown[0], c.shown);
        // In the first row the platform is told to hide the cursor while the setting stays true,
        // so the user's choice is not lost to the lock.
        EXPECT_EQ(screen.GetShowCursor(), c.visible);
    }
}

TEST(ScreenManager, PausingUnlocksTheCursor)
{
    RecordingScreen screen;
    screen.lockState = 1;
    // Allowing the lock leaves an existing one alone; taking the permission away resets the state
    // to 0.
    screen.SetAllowCursorLock(true);
    EXPECT_EQ(screen.lockState, 1);
    screen.SetAllowCursorLock(false);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_EQ(screen.lockState, 0);
}

TEST(ScreenManager, AutorotationFromPlayerSettingsInItsOrder)
{
    RecordingScreen screen;
    screen.InitAutorotationFromPlayerSettings(true, false, true, true);
    // Portrait, upside down, landscape right, landscape left: the platform re-reads after each.
    const std::vector<uint32_t> masks = {1, 1, 9, 13};
    // Portrait sets bit 1, upside down is off and leaves 1, landscape right adds 8 for 9, and
    // landscape left adds 4 for 13.
    EXPECT_EQ(screen.masks, masks);
    screen.SetAllowedAutorotation(ScreenManager::kAutorotatePortrait, false);
    // Clearing portrait takes 1 from 13 and leaves the two landscape bits, 8 + 4 = 12.
    EXPECT_EQ(screen.GetAutorotationMask(), 12u);
}
}  // namespace
