// VexraEngine.ScreenCapture on the player's screenshot service: a file name inside the persistent
// data folder (the sandbox's Documents) becomes the pending request, captured and stored as PNG
// there; names that would leave the folder are refused with an error and ask for nothing.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Platform/PlatformFolders.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
using VexraEngine::ScreenCapture;

// A back buffer of one grey.
class GreyDevice : public SpyGfxDevice
{
public:
    bool CaptureScreenshot(int32_t, int32_t, int32_t width, int32_t height, uint8_t* buffer) override
    {
        std::fill(buffer, buffer + static_cast<size_t>(width) * height * 4, uint8_t{128});
        return true;
    }
};

class ScreenCaptureBindings : public BindingsTest
{
protected:
    std::string sandbox;
    GreyDevice device;
    bool ownFileSystem = false;
    void SetUp() override
    {
        BindingsTest::SetUp();
        // The persistent folder is made through the engine's file system.
        ownFileSystem = GetFileSystem() == nullptr;
        if (ownFileSystem)
            CreateFileSystem();
        char pattern[] = "/tmp/screen-capture-bindings-XXXXXX";
        sandbox = mkdtemp(pattern);
        setenv("VEXRA_SANDBOX_PATH", sandbox.c_str(), 1);
        ResetPlatformFolders();
        SetGfxDevice(&device);
        GetFixedSizeScreenManager().SetSize(4, 2);
    }
    void TearDown() override
    {
        WaitForScreenshotWriter();
        RequestScreenshot(nullptr, 0);
        SetGfxDevice(nullptr);
        GetFixedSizeScreenManager().SetSize(0, 0);
        unsetenv("VEXRA_SANDBOX_PATH");
        ResetPlatformFolders();
        std::filesystem::remove_all(sandbox);
        if (ownFileSystem)
            DestroyFileSystem();
        BindingsTest::TearDown();
    }
};

TEST_F(ScreenCaptureBindings, ANameInsideThePersistentFolderIsCapturedThere)
{
    ScreenCapture::CaptureScreenshot(CV_LIT(u"shot.png"));
    ASSERT_TRUE(IsScreenshotPending());
    CaptureScreenshots();
    WaitForScreenshotWriter();
    EXPECT_TRUE(std::filesystem::exists(sandbox + "/Documents/shot.png"));

    // A later request with a super-size factor replaces a pending one; a sub-folder is kept.
    std::filesystem::create_directory(sandbox + "/Documents/shots");
    ScreenCapture::CaptureScreenshot(CV_LIT(u"first.png"), 0);
    ScreenCapture::CaptureScreenshot(CV_LIT(u"shots/./second.png"), 1);
    CaptureScreenshots();
    WaitForScreenshotWriter();
    EXPECT_FALSE(std::filesystem::exists(sandbox + "/Documents/first.png"));
    EXPECT_TRUE(std::filesystem::exists(sandbox + "/Documents/shots/second.png"));
}

TEST_F(ScreenCaptureBindings, NamesThatLeaveTheFolderAreRefusedWithAnError)
{
    for (const char* name : {"", "/tmp/outside.png", "../outside.png", "shots/../../outside.png", "shots/..", "shots/"})
    {
        SCOPED_TRACE(name);
        LogCapture capture;
        ScreenCapture::CaptureScreenshot(cv::Str(name), 0);
        EXPECT_FALSE(IsScreenshotPending());
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_NE(capture.Messages()[0].message.find("is not a file name inside the persistent data folder"),
                  std::string::npos);
    }
    ScreenCapture::CaptureScreenshot(nullptr, 0);
    EXPECT_FALSE(IsScreenshotPending());
}
}  // namespace
