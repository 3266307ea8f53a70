/*
 * Runs the screenshot code against a fake graphics device and decodes the PNG files it stores. A
 * test requests a path and a factor, CaptureScreenshots reads the device back, and a writer stores
 * the file, which has to finish before the file or its errors are checked. Each fake pixel encodes
 * its own position and tile, so a decoded colour tells where it was read from. The tile renderer
 * passes the current tile to the device through a shared field.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Files/Tests/TempFolderTest.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
// A device whose back buffer is computed: pixel (x, y) of the current tile is (x, y, tile, 255).
class CpuDevice : public SpyGfxDevice
{
public:
    // Fills the buffer as tightly packed RGBA, row y0 first. With a width of 3, pixel (2, 1)
    // starts at byte (1 * 3 + 2) * 4 = 20.
    bool CaptureScreenshot(int32_t x0, int32_t y0, int32_t width, int32_t height, uint8_t* buffer) override
    {
        // Counted before the failure check, so failed attempts are included.
        ++readbacks;
        if (fail)
            return false;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                uint8_t* p = buffer + (static_cast<size_t>(y) * width + x) * 4;
                // Coordinates are cut to a byte and would repeat after 255; the 3 x 2 test screen
                // stays well below that.
                p[0] = static_cast<uint8_t>(x0 + x);
                p[1] = static_cast<uint8_t>(y0 + y);
                p[2] = static_cast<uint8_t>(tile);
                p[3] = 255;
            }
        return true;
    }
    bool fail = false;
    int tile = 0;
    int readbacks = 0;
};

struct DecodedPNG
{
    bool ok = false;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;   // rows top first, as stored
    // Three bytes a pixel and no range check: at width 3, pixel 2 of row 1 starts at byte (1 * 3 +
    // 2) * 3 = 15.
    const uint8_t* At(uint32_t x, uint32_t rowFromTop) const { return &rgb[(rowFromTop * width + x) * 3]; }
};

DecodedPNG Decode(const std::string& path)
{
    DecodedPNG out;
    png_image image{};
    // libpng's simplified interface expects a zeroed image with the version set before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    // The format is chosen before the buffer is sized, because PNG_IMAGE_SIZE depends on it: 3 x 2
    // pixels in RGB take 18 bytes.
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means rows without padding, which is the layout At counts on.
    out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    return out;
}

// Stands in for drawing a tile by noting its number, which the next readback writes into the blue
// channel. With factor 2, column 1 of row 1 gives 1 * 2 + 1 = 3.
void RenderTile(int32_t column, int32_t row, int32_t factor, void* user)
{
    auto* device = static_cast<CpuDevice*>(user);
    device->tile = row * factor + column;
    device->SetEyeIndex(5);   // the capture puts the eye index back
}

class ScreenshotTest : public TempFolderTest
{
protected:
    ScreenshotTest() : TempFolderTest("vexra-shots") {}
    void SetUp() override
    {
        TempFolderTest::SetUp();
        SetGfxDevice(&device);
        // Width and height differ, so swapped axes would show up in the decoded size.
        GetFixedSizeScreenManager().SetSize(3, 2);
    }
    // The writer has to finish before its folder is removed. The renderer, the requests and the
    // device pointer outlive a test, so they are reset here even if the test stopped early; the
    // device itself is a member and dies with the fixture.
    void TearDown() override
    {
        WaitForScreenshotWriter();
        SetScreenshotTileRenderer(nullptr, nullptr);
        RequestScreenshot(nullptr, 0);
        RequestScreenshotCopy(nullptr);
        SetGfxDevice(nullptr);
        GetFixedSizeScreenManager().SetSize(0, 0);
        TempFolderTest::TearDown();
    }
    std::string Path(const char* name) const { return P(name); }

    CpuDevice device;
};

TEST_F(ScreenshotTest, FactorsBelowTwoCaptureOnceAtScreenSizeWithTheBottomRowLast)
{
    for (int32_t factor : {0, 1, -3})
    {
        SCOPED_TRACE(factor);
        // Adding 10 gives each factor its own file name without a minus sign: shot10, shot11 and
        // shot7.
        const std::string path = Path(("shot" + std::to_string(factor + 10) + ".png").c_str());
        device.readbacks = 0;
        RequestScreenshot(path.c_str(), factor);
        EXPECT_TRUE(IsScreenshotPending());
        CaptureScreenshots();
        EXPECT_FALSE(IsScreenshotPending());
        // Nothing is pending any more, so this call must not add a readback to the one expected
        // below.
        CaptureScreenshots();   // captured once
        WaitForScreenshotWriter();
        EXPECT_EQ(device.readbacks, 1);
        const DecodedPNG png = Decode(path);
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.width, 3u);
        EXPECT_EQ(png.height, 2u);
        // The device's row 0 is the bottom row: stored last.
        EXPECT_EQ(png.At(2, 1)[0], 2);
        // File row 1 is the device's row 0, so green is 0 here and 1 in the top row.
        EXPECT_EQ(png.At(2, 1)[1], 0);
        EXPECT_EQ(png.At(0, 0)[1], 1);
    }
}

TEST_F(ScreenshotTest, SuperSizeInterleavesTheTiles)
{
    SetScreenshotTileRenderer(&RenderTile, &device);
    // Differs from the 5 that RenderTile sets, so a missing restore would be noticed.
    device.SetEyeIndex(1);
    const std::string path = Path("big.png");
    RequestScreenshot(path.c_str(), 2);
    CaptureScreenshots();
    WaitForScreenshotWriter();
    // Factor 2 needs 2 * 2 tiles, each read back once.
    EXPECT_EQ(device.readbacks, 4);
    EXPECT_EQ(device.GetEyeIndex(), 1);
    const DecodedPNG png = Decode(path);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 6u);
    ASSERT_EQ(png.height, 4u);
    // Output (x, y) counted from the bottom comes from tile (column x % 2, row y % 2), pixel (x / 2, y / 2).
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
        {
            // Flips the row, as the file is stored top first. For x = 5 and y = 2 the pixel is (2,
            // 1) of tile (1, 0), giving the colour 2, 1, 1.
            const uint8_t* p = png.At(x, 3 - y);
            EXPECT_EQ(p[0], x / 2);
            EXPECT_EQ(p[1], y / 2);
            EXPECT_EQ(p[2], (y % 2) * 2 + x % 2) << x << "," << y;
        }
}

// A copy (the player's capture points) neither replaces nor is replaced by the request of the same
// frame: with a request at a factor below 2 one readback serves both files, with a super-size one
// the copy reads the screen once at its own size before the tiles; alone it is a capture.
TEST_F(ScreenshotTest, ACopyIsStoredBesideTheRequestOfItsFrame)
{
    const struct
    {
        const char* name;
        int32_t factor;  // below 0: no request
        // The super-size case reads 1 + 2 * 2 = 5 times, the copy first and then the tiles.
        int readbacks;
    } cases[] = {{"request", 1, 1}, {"super-size request", 2, 5}, {"no request", -1, 1}};
    SetScreenshotTileRenderer(&RenderTile, &device);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        device.readbacks = 0;
        const std::string shot = Path((std::string(c.name) + ".png").c_str());
        const std::string copy = Path((std::string(c.name) + "-copy.png").c_str());
        // A later copy request takes this one's place, so the file must never appear; the last
        // check of the test looks for it.
        RequestScreenshotCopy(Path("replaced.png").c_str());
        if (c.factor >= 0)
            RequestScreenshot(shot.c_str(), c.factor);
        RequestScreenshotCopy(copy.c_str());
        EXPECT_TRUE(IsScreenshotPending());
        CaptureScreenshots();
        EXPECT_FALSE(IsScreenshotPending());
        WaitForScreenshotWriter();
        EXPECT_EQ(device.readbacks, c.readbacks);
        const DecodedPNG copied = Decode(copy);
        ASSERT_TRUE(copied.ok);
        EXPECT_EQ(copied.width, 3u);
        EXPECT_EQ(copied.height, 2u);
        EXPECT_EQ(std::filesystem::exists(shot), c.factor >= 0);
        if (c.factor == 1)
        {
            // Both files come from the same readback, so their pixels have to be identical.
            EXPECT_EQ(Decode(shot).rgb, copied.rgb);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(Path("replaced.png")));
}

// Covers the two places a screenshot can fail: reading the device back, and storing the file.
TEST_F(ScreenshotTest, FailuresAreReportedAndDropTheRequest)
{
    device.fail = true;
    const std::string path = Path("never.png");
    {
        LogCapture capture;
        RequestScreenshot(path.c_str(), 1);
        CaptureScreenshots();
        WaitForScreenshotWriter();
        // Stops the test on another count, since the next lines read the first message.
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, "Failed to capture screen shot");
        EXPECT_EQ(capture.Messages()[0].mode, kLogModeError);
    }
    // The failed request is dropped and not tried again in a later frame.
    EXPECT_FALSE(IsScreenshotPending());
    EXPECT_FALSE(std::filesystem::exists(path));

    device.fail = false;
    // The folder does not exist, so the readback succeeds and only the storing fails.
    const std::string unwritable = Path("missing-folder/shot.png");
    {
        LogCapture capture;
        RequestScreenshot(unwritable.c_str(), 1);
        CaptureScreenshots();
        // The store error comes from the writer, so it can be counted only once the writer has
        // finished.
        WaitForScreenshotWriter();
        EXPECT_EQ(capture.CountOf("Failed to store screen shot (" + unwritable + ")"), 1u);
    }
}

TEST_F(ScreenshotTest, ConsecutiveCapturesBothComplete)
{
    const std::string first = Path("first.png"), second = Path("second.png");
    RequestScreenshot(first.c_str(), 1);
    CaptureScreenshots();
    RequestScreenshot(second.c_str(), 1);
    CaptureScreenshots();   // waits for the first writer before its own starts
    // Decoded before any explicit wait, so this passes reliably only if the second capture waited
    // for the first file.
    EXPECT_TRUE(Decode(first).ok);
    WaitForScreenshotWriter();
    EXPECT_TRUE(Decode(second).ok);
}
}  // namespace
