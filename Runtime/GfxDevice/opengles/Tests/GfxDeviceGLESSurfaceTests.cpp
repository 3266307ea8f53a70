// Render surfaces on Mesa: render textures cleared, drawn into and read back, multisampled
// targets resolved, grabs of the bound target, GPU copies between textures, shared surface
// textures, and the refusals of bad rectangles.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Image/ImageBlit.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/GfxDevice/VREyeSurfaceHooks.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesDeviceTest.h"

namespace
{
// Format codes as the render-surface calls take them; they are separate from the kTexFormat values
// used for textures and images.
constexpr int32_t kRTFormatARGB32 = 0, kRTFormatARGBHalf = 2;
constexpr int32_t kDepth24 = 2;

// Four floats with no padding, 16 bytes in all. ReadFloats relies on this when it hands an array
// of them to the device as a float image.
struct Rgba
{
    float r, g, b, a;
};

// Adds helpers that create surfaces and textures and remember them for TearDown, plus two ways of
// reading pixels: ReadFloats and ReadRGBA32 go through the device and read the bound target, while
// TexturePixels reads a texture with plain GL.
class GlesSurfaces : public GlesDevice
{
protected:
    void SetUp() override
    {
        GlesDevice::SetUp();
        // After a skip in the base SetUp no device may be made, so the rest is left out.
        if (IsSkipped())
            return;
        ASSERT_NE(&MakeDevice(), nullptr);
        UseRenderbufferBackBuffer(32, 32);
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Binding the back buffer first means that no surface is a render target while it is
            // destroyed. The back buffer's own surfaces go afterwards.
            BackBuffer();
            for (RenderSurfaceHandle& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
            for (TextureID texture : m_Textures)
                m_Device->DeleteTexture(texture);
            ReleaseBackBuffer();
        }
        GlesDevice::TearDown();
    }
    // Without a texture the surface gets ID 0 and has a renderbuffer as its storage, as the
    // multisampled test needs. The surface stays in the list and is destroyed in TearDown, so a
    // test must not destroy the returned handle itself.
    RenderSurfaceHandle Color(int32_t width, int32_t height, int32_t format, int32_t samples, bool texture = true)
    {
        const TextureID id = texture ? m_Device->CreateTextureID() : 0;
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(id, width, height, 1, samples, 2, format, 0, 0));
        return m_Surfaces.back();
    }
    // A depth surface without a texture, kept in the same list as the colour surfaces.
    RenderSurfaceHandle Depth(int32_t width, int32_t height, int32_t samples)
    {
        m_Surfaces.push_back(m_Device->CreateRenderDepthSurface(0, width, height, 1, samples, 2, kDepth24, 0, 0));
        return m_Surfaces.back();
    }
    TextureID Texture(int32_t width, int32_t height, int32_t format, const void* texels, size_t size)
    {
        // The new ID is stored before the upload, so it is deleted in TearDown whatever happens
        // next.
        m_Textures.push_back(m_Device->CreateTextureID());
        m_Device->UploadTexture2D(m_Textures.back(), static_cast<const uint8_t*>(texels), size, format, width, height, 1,
                                  0);
        m_Device->SetTextureParams(m_Textures.back(), kGlTexDim2D, GfxTextureSettings{0, 1, 1, 1, 1, 0.0f});
        return m_Textures.back();
    }
    // The target's pixels as RGBA floats, rows bottom first.
    std::vector<Rgba> ReadFloats(int32_t width, int32_t height)
    {
        // Filled with -1, which none of the expected colours contains, so a pixel the read-back
        // missed fails its check.
        std::vector<Rgba> pixels(static_cast<size_t>(width) * height, Rgba{-1, -1, -1, -1});
        // The image refers to the vector's memory, so the device writes straight into pixels. A
        // row is width x 16 bytes.
        ImageReference image{kTexFormatRGBAFloat, width, height, width * 16, reinterpret_cast<uint8_t*>(pixels.data())};
        EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    std::vector<uint8_t> ReadRGBA32(int32_t width, int32_t height)
    {
        // The filler 0x55 is neither 0 nor 255, the values the tests mostly look for.
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0x55);
        ImageReference image{kTexFormatRGBA32, width, height, width * 4, pixels.data()};
        EXPECT_TRUE(m_Device->ReadbackImage(image, 0, 0, width, height, 0, 0));
        return pixels;
    }
    // A level of a texture through a framebuffer of its own.
    std::vector<uint8_t> TexturePixels(TextureID texture, int32_t width, int32_t height, int32_t level = 0)
    {
        const auto* record = m_Device->FindTextureRecord(texture);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        GLuint framebuffer = 0, previous = 0;
        // The read binding is saved and restored, because the device does not know of this
        // temporary framebuffer and would otherwise work from a wrong idea of what is bound.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, reinterpret_cast<GLint*>(&previous));
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        // Attaching the requested level lets one mip be read by itself; width and height must then
        // be that level's size.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, record->name, level);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, previous);
        glDeleteFramebuffers(1, &framebuffer);
        return pixels;
    }
    void BackBuffer() { Target(m_Device->GetBackBufferColorSurface(), m_Device->GetBackBufferDepthSurface()); }
    // Binds a colour and a depth surface as the target; a null depth gives a target with colour
    // alone.
    void Target(RenderSurfaceHandle color, RenderSurfaceHandle depth)
    {
        m_Device->SetRenderTargets(InitRenderTargetSetup(color, depth));
    }
    static void ExpectPixel(const Rgba& p, Rgba want, const char* where)
    {
        // One step of an 8-bit channel is about 0.004, so 0.01 allows for rounding but not for a
        // different colour.
        EXPECT_NEAR(p.r, want.r, 0.01f) << where;
        EXPECT_NEAR(p.g, want.g, 0.01f) << where;
        EXPECT_NEAR(p.b, want.b, 0.01f) << where;
        EXPECT_NEAR(p.a, want.a, 0.01f) << where;
    }
    // Counts messages logged as errors. Text logged at another level still appears in the console
    // but does not count here.
    static size_t ErrorCount(const LogCapture& log)
    {
        size_t errors = 0;
        for (const CapturedMessage& m : log.Messages())
            errors += m.mode == kLogModeError ? 1 : 0;
        return errors;
    }

    std::vector<RenderSurfaceHandle> m_Surfaces;
    std::vector<TextureID> m_Textures;
};

// Two RGBA texels, red then green. Stretched over 8 pixels they make a red half and a green half,
// so a mirrored or shifted draw can be seen.
const uint8_t kRedGreen[8] = {255, 0, 0, 255, 0, 255, 0, 255};
const uint8_t kGreen[4] = {0, 255, 0, 255};
}  // namespace

TEST_F(GlesSurfaces, HalfFloatRenderTextureIsClearedDrawnIntoAndReadBackBottomUp)
{
    GfxDeviceGLES& d = *m_Device;
    RenderSurfaceHandle color = Color(16, 8, kRTFormatARGBHalf, 1);
    RenderSurfaceHandle depth = Depth(16, 8, 1);
    ASSERT_EQ(color->flags & kSurfaceCreationFailed, 0u);
    EXPECT_EQ(d.FindTextureRecord(color->textureID)->internalFormat, static_cast<uint32_t>(GL_RGBA16F));
    Target(color, depth);
    // Blue 2.0 survives only in floating-point storage.
    d.Clear(1 | 2, ColorRGBAf(0.25f, 0.5f, 2.0f, 1.0f), 1.0f, 0);
    // The bottom-left 8 x 4 pixels: red on the left half, green on the right.
    const TextureID texture = Texture(2, 1, kTexFormatRGBA32, kRedGreen, sizeof(kRedGreen));
    // The 2 x 1 texture fills 8 x 4 pixels, so x 0 to 3 come from the red texel and x 4 to 7 from
    // the green one.
    DrawBlitRect(*d.GetCopyProgram(false), d.GetBoundState(), d, 2, 1, texture, 0, 0, 2, 1, RectInt{0, 0, 8, 4});

    const std::vector<Rgba> pixels = ReadFloats(16, 8);
    ExpectPixel(pixels[0], {1, 0, 0, 1}, "bottom left");
    ExpectPixel(pixels[5], {0, 1, 0, 1}, "bottom row, right of the middle");
    // Pixels are indexed as row x 16 + column, from the bottom: this is column 7 of row 3, the
    // last one drawn. The next check is row 4, the first outside the rectangle.
    ExpectPixel(pixels[3 * 16 + 7], {0, 1, 0, 1}, "top of the drawn rectangle");
    ExpectPixel(pixels[4 * 16 + 0], {0.25f, 0.5f, 2.0f, 1}, "above the drawn rectangle");
    ExpectPixel(pixels[7 * 16 + 15], {0.25f, 0.5f, 2.0f, 1}, "top right");

    // Converted reads: half floats placed inside a larger image, 8-bit colour clamped.
    std::vector<uint16_t> halves(20 * 10 * 4, 0);
    ImageReference halfImage{kTexFormatRGBAHalf, 20, 10, 20 * 8, reinterpret_cast<uint8_t*>(halves.data())};
    // Reads 8 x 4 pixels from (2, 2) and places them at (3, 5) in the 20 x 10 image. Source row 4,
    // the first above the drawn rectangle, therefore lands on row 5 + (4 - 2) = 7.
    ASSERT_TRUE(d.ReadbackImage(halfImage, 2, 2, 8, 4, 3, 5));
    const uint16_t* placed = &halves[(5 * 20 + 3) * 4];   // source (2, 2): the drawn red
    EXPECT_FLOAT_EQ(HalfToFloat(placed[0]), 1.0f);
    EXPECT_FLOAT_EQ(HalfToFloat(placed[1]), 0.0f);
    const uint16_t* clearPart = &halves[(7 * 20 + 3) * 4];   // source (2, 4): the clear colour
    EXPECT_FLOAT_EQ(HalfToFloat(clearPart[2]), 2.0f);
    EXPECT_EQ(halves[0], 0u);   // outside the rectangle: untouched
    const std::vector<uint8_t> bytes = ReadRGBA32(16, 8);
    EXPECT_EQ(bytes[(7 * 16) * 4 + 2], 255);   // blue 2.0 clamped
    // 0.5 x 255 is 127.5, so both 127 and 128 are accepted.
    EXPECT_NEAR(bytes[(7 * 16) * 4 + 1], 128, 1);
    EXPECT_EQ(bytes[0], 255);
}

// Draws into a multisampled target and checks the same columns twice: read directly from that
// target, then from the texture it is resolved into.
TEST_F(GlesSurfaces, MultisampledTargetResolvesIntoItsTexture)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().hasMultiSampleRenderTextures || GetGraphicsCaps().gles.maxAASamples < 4)
        GTEST_SKIP() << "no 4x multisampled renderbuffers";
    // Eight samples asked of a device allowing four: four made.
    GetGraphicsCaps().gles.maxAASamples = 4;
    RenderSurfaceHandle msaa = Color(16, 16, kRTFormatARGB32, 8, false);
    RenderSurfaceHandle msaaDepth = Depth(16, 16, 8);
    RenderSurfaceHandle resolved = Color(16, 16, kRTFormatARGB32, 1);
    // The surface records the number of samples it was given, not the 8 requested; the query below
    // asks GL whether the storage agrees.
    ASSERT_EQ(msaa->samples, 4);
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<RenderSurfaceGLES*>(msaa)->renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    EXPECT_EQ(samples, 4);

    Target(msaa, msaaDepth);
    d.Clear(1 | 2, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    // Red on x 0-3, green on 4-7, the blue clear on 8-15.
    const TextureID texture = Texture(2, 1, kTexFormatRGBA32, kRedGreen, sizeof(kRedGreen));
    DrawBlitRect(*d.GetCopyProgram(false), d.GetBoundState(), d, 2, 1, texture, 0, 0, 2, 1, RectInt{0, 0, 8, 16});
    struct Expected
    {
        int32_t x, channel;
    };
    // The columns sit on both sides of each colour edge, 3 and 4, then 7 and 8, so a resolve that
    // shifts the picture by one pixel fails.
    const Expected expected[] = {{0, 0}, {3, 0}, {4, 1}, {7, 1}, {8, 2}, {15, 2}};
    // Read straight from the multisampled target (resolved through a temporary on the way).
    const std::vector<uint8_t> direct = ReadRGBA32(16, 16);
    for (const Expected& e : expected)
        EXPECT_EQ(direct[(15 * 16 + e.x) * 4 + e.channel], 255) << e.x;

    LogCapture log;
    // A depth surface as the source logs a message, which is not of the error kind: the error
    // count at the end of the test is still 0.
    d.ResolveColorSurface(msaaDepth, resolved);
    EXPECT_NE(log.Console().find("RenderTexture: Resolving non-color surfaces."), std::string::npos);
    d.ResolveColorSurface(msaa, resolved);
    Target(resolved, nullptr);
    const std::vector<uint8_t> pixels = ReadRGBA32(16, 16);
    for (const Expected& e : expected)
        EXPECT_EQ(pixels[(8 * 16 + e.x) * 4 + e.channel], 255) << e.x;
    EXPECT_EQ(ErrorCount(log), 0u);
}

// The back buffer is red with a green square over x 8 to 15 and y 4 to 11. Grabs at different
// offsets show by their colours which pixels were taken.
TEST_F(GlesSurfaces, GrabCopiesARectangleOfTheBoundTarget)
{
    GfxDeviceGLES& d = *m_Device;
    BackBuffer();
    d.Clear(1 | 2, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const TextureID green = Texture(1, 1, kTexFormatRGBA32, kGreen, sizeof(kGreen));
    DrawBlitRect(*d.GetCopyProgram(false), d.GetBoundState(), d, 1, 1, green, 0, 0, 1, 1, RectInt{8, 4, 8, 8});

    struct Case
    {
        int32_t rtFormat, x, y;
        // A grab of 8 columns from x 8 lies wholly in the green, so both reds are 0. From x 4 it
        // spans 4 to 11: pixel 0 is red and pixel 7, at x 11, is green.
        uint8_t leftRed, rightRed;   // red of destination pixels 0 and 7 of row 0
    };
    // From the 8-bit back buffer into 8-bit (copied) and half-float (blitted) render textures.
    for (const Case& c : {Case{kRTFormatARGB32, 8, 4, 0, 0}, Case{kRTFormatARGB32, 4, 4, 255, 0},
                          Case{kRTFormatARGBHalf, 4, 6, 255, 0}})
    {
        RenderSurfaceHandle grabbed = Color(8, 8, c.rtFormat, 1);
        // The grab takes its pixels from the bound target, and the round before left its own
        // texture bound, so the back buffer is set again.
        BackBuffer();
        d.GrabIntoRenderTexture(grabbed, nullptr, c.x, c.y, 8, 8);
        Target(grabbed, nullptr);
        const std::vector<uint8_t> pixels = ReadRGBA32(8, 8);
        EXPECT_EQ(pixels[0], c.leftRed) << c.rtFormat << " at " << c.x;
        EXPECT_EQ(pixels[7 * 4], c.rightRed) << c.rtFormat << " at " << c.x;
        // Pixel 7 is inside the green square in each case, so this check is shared.
        EXPECT_EQ(pixels[7 * 4 + 1], 255) << c.rtFormat << " at " << c.x;
    }
}

TEST_F(GlesSurfaces, RegionCopiesBetweenTexturesRunOnTheGpu)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().gles.hasCopyImage)
        GTEST_SKIP() << "no image copies";
    std::vector<uint8_t> texels(8 * 8 * 4);
    // Multiplying by 7 modulo 256 gives the 256 bytes 256 different values, so a texel copied from
    // the wrong place cannot match by chance.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 7);
    const std::vector<uint8_t> zeros(texels.size(), 0);
    const TextureID source = Texture(8, 8, kTexFormatRGBA32, texels.data(), texels.size());
    const TextureID destination = Texture(8, 8, kTexFormatRGBA32, zeros.data(), zeros.size());
    // Copies the 3 x 2 block at (2, 1) to (4, 5), so it covers x 4 to 6 and y 5 to 6 of the
    // destination.
    d.CopyTextureRegionEx(source, 0, 0, RectInt{2, 1, 3, 2}, destination, 0, 0, 4, 5);
    const std::vector<uint8_t> pixels = TexturePixels(destination, 8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const bool inside = x >= 4 && x < 7 && y >= 5 && y < 7;
            // Maps a destination texel back to its source. (4, 5) comes from (2, 1), at byte (1 x
            // 8 + 2) x 4 = 40. Outside the block the result is meaningless and is not used.
            const size_t from = ((static_cast<size_t>(y) - 5 + 1) * 8 + (x - 4 + 2)) * 4;
            const size_t to = (static_cast<size_t>(y) * 8 + x) * 4;
            EXPECT_EQ(pixels[to], inside ? texels[from] : 0) << x << "," << y;
        }
    // A whole copy: every texel.
    d.CopyTexture(source, destination);
    EXPECT_EQ(TexturePixels(destination, 8, 8), texels);

    // Refusals, each with its error and nothing copied.
    const std::vector<uint8_t> halves(8 * 8 * 8, 0);
    // Eight bytes a texel against four in the source; an image copy needs equal texel sizes.
    const TextureID half = Texture(8, 8, kTexFormatRGBAHalf, halves.data(), halves.size());
    // An ID that never got a GL texture, used once as the source and once as the destination.
    const TextureID missing = d.CreateTextureID();
    struct Bad
    {
        TextureID from, to;
        RectInt rect;
        // The mip level is used for both textures.
        int32_t mip, x, y;
        const char* error;
    };
    // The rectangles fail in different ways: 6 + 3 = 9 passes the width of 8, x 6 plus 4 does so
    // in the destination, -1 starts outside, and INT_MAX catches a bounds check whose sum would
    // overflow.
    const Bad bad[] = {
        {missing, destination, {0, 0, 1, 1}, 0, 0, 0, "could not find source GL texture object"},
        {source, missing, {0, 0, 1, 1}, 0, 0, 0, "could not find destination GL texture object"},
        {source, half, {0, 0, 1, 1}, 0, 0, 0, "src=32856, blockSize=4 ; dst=34842, blockSize=8"},
        {source, destination, {6, 0, 3, 1}, 0, 0, 0, "does not fit"},
        {source, destination, {0, 0, 4, 4}, 0, 6, 0, "does not fit"},
        {source, destination, {-1, 0, 2, 2}, 0, 0, 0, "does not fit"},
        {source, destination, {0, 0, INT_MAX, 1}, 0, 0, 0, "does not fit"},
        {source, destination, {0, 0, 1, 1}, 0, INT_MAX, 0, "does not fit"},
        {source, destination, {0, 0, 1, 1}, 1, 0, 0, "does not fit"},   // one level only
    };
    for (const Bad& b : bad)
    {
        LogCapture log;
        d.CopyTextureRegionEx(b.from, 0, b.mip, b.rect, b.to, 0, b.mip, b.x, b.y);
        EXPECT_NE(log.Console().find(b.error), std::string::npos) << b.error << "\n" << log.Console();
        // Exactly one error: a refusal is reported once, and the copy does not go on to cause
        // further errors.
        EXPECT_EQ(ErrorCount(log), 1u) << b.error;
    }
    // The destination still equals the source from the whole copy before, so none of the refused
    // calls changed it.
    EXPECT_EQ(TexturePixels(destination, 8, 8), texels);
}

// Sends bad rectangles to the read-back and to the grab. Each must be refused with a single error,
// and the image memory must stay as it was filled.
TEST_F(GlesSurfaces, BadRectanglesAreRefusedWithALogLine)
{
    GfxDeviceGLES& d = *m_Device;
    RenderSurfaceHandle grabbed = Color(8, 8, kRTFormatARGB32, 1);
    BackBuffer();
    d.Clear(1, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    struct Rect
    {
        int32_t x, y, width, height, destinationX, destinationY;
    };
    std::vector<uint8_t> pixels(8 * 8 * 4, 0x55);
    ImageReference image{kTexFormatRGBA32, 8, 8, 32, pixels.data()};
    // In order: a negative start, no width, 30 + 4 = 34 past the 32-pixel target, a huge width, a
    // start whose sum with the size overflows, and then destinations past the 8-pixel image, at
    // the integer limit and below zero.
    for (const Rect& r : {Rect{-1, 0, 4, 4, 0, 0}, Rect{0, 0, 0, 4, 0, 0}, Rect{30, 0, 4, 4, 0, 0},
                          Rect{0, 0, INT_MAX, 4, 0, 0}, Rect{INT_MAX, INT_MAX, 2, 2, 0, 0}, Rect{0, 0, 4, 4, 6, 0},
                          Rect{0, 0, 4, 4, INT_MAX, 0}, Rect{0, 0, 4, 4, 0, -3}})
    {
        LogCapture log;
        EXPECT_FALSE(d.ReadbackImage(image, r.x, r.y, r.width, r.height, r.destinationX, r.destinationY)) << r.x;
        EXPECT_EQ(ErrorCount(log), 1u) << r.x << "," << r.y << " " << r.width << "x" << r.height << "\n"
                                       << log.Console();
    }
    // Grabs outside the 32 x 32 target, or larger than the 8 x 8 render texture.
    for (const RectInt& r : {RectInt{-1, 0, 4, 4}, RectInt{0, 0, 0, 4}, RectInt{30, 0, 4, 4}, RectInt{0, 0, INT_MAX, 4},
                             RectInt{INT_MAX, INT_MAX, 2, 2}, RectInt{0, 0, 16, 4}})
    {
        LogCapture log;
        d.GrabIntoRenderTexture(grabbed, nullptr, r.x, r.y, r.width, r.height);
        EXPECT_EQ(ErrorCount(log), 1u) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    // One image was shared by the read-backs above, so an intact filler proves that none of them
    // wrote to it.
    EXPECT_EQ(pixels, std::vector<uint8_t>(8 * 8 * 4, 0x55));
    LogCapture log;
    // A block-compressed image cannot take pixels read back from a target, even with a valid
    // rectangle.
    ImageReference compressed{kTexFormatDXT1, 8, 8, 32, pixels.data()};
    EXPECT_FALSE(d.ReadbackImage(compressed, 0, 0, 4, 4, 0, 0));
    EXPECT_EQ(ErrorCount(log), 1u);
}

TEST_F(GlesSurfaces, SharedSurfaceTextureLivesUntilItsLastOwnerGoes)
{
    GfxDeviceGLES& d = *m_Device;
    // Not put in the fixture's list, because the test destroys this surface itself.
    RenderSurfaceHandle surface = d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 1, 2, kRTFormatARGB32, 0, 0);
    const TextureID first = surface->textureID;
    // The GL name is copied out now, since the records are gone by the time it is last checked.
    const uint32_t name = d.FindTextureRecord(first)->name;
    const TextureID second = d.CreateTextureID();
    // The alias has its own texture ID, but its record carries the same GL name, so two IDs share
    // one texture.
    RenderSurfaceHandle alias = d.CreateRenderSurfaceAlias(second, surface);
    ASSERT_NE(d.FindTextureRecord(second), nullptr);
    EXPECT_EQ(d.FindTextureRecord(second)->name, name);

    d.DestroyRenderSurface(surface);
    // The first ID loses its record at once while the GL texture stays, because the alias still
    // uses it.
    EXPECT_EQ(d.FindTextureRecord(first), nullptr);
    ASSERT_NE(d.FindTextureRecord(second), nullptr);
    EXPECT_TRUE(glIsTexture(name));
    // The alias still renders.
    Target(alias, nullptr);
    d.Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_EQ(ReadRGBA32(8, 8)[1], 255);
    // The alias is the current target, so the back buffer is bound before it is destroyed.
    BackBuffer();

    d.DestroyRenderSurface(alias);
    EXPECT_EQ(d.FindTextureRecord(second), nullptr);
    // With the last owner gone, the GL texture itself has been deleted.
    EXPECT_FALSE(glIsTexture(name));
}

// Forces the capability both ways and checks the renderbuffers: with packed storage one holds
// depth and stencil, and without it the stencil gets a second one.
TEST_F(GlesSurfaces, DepthStencilWithoutPackedStorageGetsASeparateStencilRenderbuffer)
{
    for (bool packed : {true, false})
    {
        GetGraphicsCaps().gles.hasPackedDepthStencil = packed;
        auto* depth = static_cast<RenderSurfaceGLES*>(Depth(8, 8, 1));
        EXPECT_NE(depth->renderbuffer, 0u);
        EXPECT_EQ(depth->stencilRenderbuffer != 0, !packed) << packed;
    }
}

TEST_F(GlesSurfaces, GrabFromAFloatTargetWithoutBlitsReadsBackOrRefuses)
{
    GfxDeviceGLES& d = *m_Device;
    // With framebuffer blits switched off, a grab that needs a format conversion has to go through
    // client memory or be refused.
    GetGraphicsCaps().gles.hasBlitFramebuffer = false;
    RenderSurfaceHandle source = Color(8, 8, kRTFormatARGBHalf, 1);
    Target(source, nullptr);
    d.Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    struct Case
    {
        int32_t rtFormat;
        const char* error;   // null: copied through an 8-bit read-back
    };
    constexpr int32_t kRTFormatRGB565 = 4;   // 16-bit colour: neither copied nor read back
    for (const Case& c : {Case{kRTFormatARGB32, nullptr}, Case{kRTFormatRGB565, "Unsupported render texture format :17"}})
    {
        RenderSurfaceHandle grabbed = Color(8, 8, c.rtFormat, 1);
        // Bound again in each round so that the grab reads from the half-float surface.
        Target(source, nullptr);
        LogCapture log;
        d.GrabIntoRenderTexture(grabbed, nullptr, 0, 0, 8, 8);
        if (c.error != nullptr)
        {
            EXPECT_NE(log.Console().find(c.error), std::string::npos) << log.Console();
            continue;
        }
        EXPECT_EQ(ErrorCount(log), 0u) << log.Console();
        // The last pixel, column 7 of row 7, is green, so the copy reached the far corner.
        EXPECT_EQ(TexturePixels(grabbed->textureID, 8, 8)[(7 * 8 + 7) * 4 + 1], 255);
    }
}

// Follows three kinds of record: a GL texture made outside the device, a depth texture for
// shadows, and a colour surface without storage that serves a depth-only target.
TEST_F(GlesSurfaces, NativeTexturesAndDepthTexturesAreRecordedWithTheirTargets)
{
    GfxDeviceGLES& d = *m_Device;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
    const TextureID id = d.CreateTextureID();
    {
        LogCapture log;
        // 99 is no known dimension, so the call logs an error and leaves the ID without a record.
        d.RegisterNativeTexture(id, name, 99);
        EXPECT_EQ(ErrorCount(log), 1u);
        EXPECT_EQ(d.FindTextureRecord(id), nullptr);
    }
    d.RegisterNativeTexture(id, name, kGlTexDim2D);
    EXPECT_EQ(d.GetNativeTexturePointer(id), reinterpret_cast<void*>(static_cast<uintptr_t>(name)));
    // The result tells whether the ID was registered: 1 the first time, 0 once it is gone.
    EXPECT_EQ(d.UnregisterNativeTexture(id), 1);
    EXPECT_EQ(d.UnregisterNativeTexture(id), 0);
    EXPECT_TRUE(glIsTexture(name));   // the maker's, not deleted
    glDeleteTextures(1, &name);

    // A shadow-map depth texture compares against the reference.
    m_Surfaces.push_back(d.CreateRenderDepthSurface(d.CreateTextureID(), 8, 8, 1, 1, 2, kDepth24, 0x08, 0));
    const TextureRecordGLES* depth = d.FindTextureRecord(m_Surfaces.back()->textureID);
    ASSERT_NE(depth, nullptr);
    GLint mode = 0;
    glBindTexture(GL_TEXTURE_2D, depth->name);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
    // With this mode, a shader lookup returns the result of a comparison instead of the stored
    // depth.
    EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
    EXPECT_EQ(depth->internalFormat, static_cast<uint32_t>(GL_DEPTH24_STENCIL8));

    // A depth-only target: its colour surface (of the depth render-texture format) has no storage.
    constexpr int32_t kRTFormatDepth = 1;
    m_Surfaces.push_back(d.CreateRenderColorSurface(0, 8, 8, 1, 1, 2, kRTFormatDepth, 0x40, 0));
    EXPECT_EQ(m_Surfaces.back()->flags & kSurfaceCreationFailed, 0u);
    // The second-to-last surface is the shadow depth texture created just before, now used as the
    // depth attachment.
    Target(m_Surfaces.back(), m_Surfaces[m_Surfaces.size() - 2]);
    d.Clear(2, ColorRGBAf(0, 0, 0, 0), 0.5f, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The framebuffer must count as complete with depth alone, although a colour surface was
    // passed in.
    EXPECT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(GlesSurfaces, ElementCopiesTakeTheMipsSizeAndRenderTexturesGetMipsAtTheNextSwitch)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().gles.hasCopyImage)
        GTEST_SKIP() << "no image copies";
    // 16 x 4 with five levels; level 3 is 2 x 1.
    std::vector<uint8_t> chain;
    for (int32_t level = 0; level < 5; ++level)
    {
        // Each level halves both sides but keeps at least 1: 16 x 4, 8 x 2, 4 x 1, 2 x 1 and 1 x
        // 1.
        const int32_t texels = std::max(16 >> level, 1) * std::max(4 >> level, 1);
        // The red value tells level and texel: level 3 starts at 3 x 40 = 120, so its two texels
        // are 120 and 121.
        for (int32_t i = 0; i < texels; ++i)
            chain.insert(chain.end(), {static_cast<uint8_t>(level * 40 + i), 7, 9, 255});
    }
    const std::vector<uint8_t> zeros(chain.size(), 0);
    TextureID source = d.CreateTextureID(), destination = d.CreateTextureID();
    m_Textures.insert(m_Textures.end(), {source, destination});
    d.UploadTexture2D(source, chain.data(), chain.size(), kTexFormatRGBA32, 16, 4, 5, 0);
    d.UploadTexture2D(destination, zeros.data(), zeros.size(), kTexFormatRGBA32, 16, 4, 5, 0);
    // Copies element 0, level 3, without giving a size, so the device has to work out 2 x 1 from
    // the level itself.
    d.CopyTextureRegion(source, 0, 3, destination, 0, 3);
    const std::vector<uint8_t> level3 = TexturePixels(destination, 2, 1, 3);
    EXPECT_EQ(level3[0], 120);
    EXPECT_EQ(level3[4], 121);
    // Level 2 of the source starts with 80, so a 0 here shows that the copy kept to level 3.
    EXPECT_EQ(TexturePixels(destination, 1, 1, 2)[0], 0);   // other levels untouched

    // Mips (0x02) generated automatically (0x80): level 3 of an 8 x 8 target follows its clear once
    // the target is switched away from.
    m_Surfaces.push_back(d.CreateRenderColorSurface(d.CreateTextureID(), 8, 8, 1, 1, 2, kRTFormatARGB32, 0, 0x82));
    RenderSurfaceHandle mipped = m_Surfaces.back();
    // 8, 4, 2 and 1 pixels wide make four levels.
    EXPECT_EQ(d.FindTextureRecord(mipped->textureID)->mipCount, 4);
    Target(mipped, nullptr);
    d.Clear(1, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // While the surface is still the target, the clear has reached level 0 but the small levels
    // have not been generated from it.
    EXPECT_NE(TexturePixels(mipped->textureID, 1, 1, 3)[0], 255);
    BackBuffer();
    d.Clear(1, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // The one texel of level 3 is the average of a wholly red level 0, so it is red once the mips
    // are generated.
    EXPECT_EQ(TexturePixels(mipped->textureID, 1, 1, 3)[0], 255);
}

// Replaces the fixture's back buffer with one of four samples, red on x 0 to 3 and green beyond,
// and grabs it once whole and once in part.
TEST_F(GlesSurfaces, GrabsFromAMultisampledBackBufferResolveFirst)
{
    GfxDeviceGLES& d = *m_Device;
    if (!GetGraphicsCaps().hasMultiSampleRenderTextures || GetGraphicsCaps().gles.maxAASamples < 4)
        GTEST_SKIP() << "no 4x multisampled renderbuffers";
    GlApi& api = d.GetApi();
    uint32_t colorRB = api.CreateRenderbuffer(4, GlTranslation::RowOfGlFormat(GL_RGBA8), 16, 16);
    uint32_t depthRB = api.CreateRenderbuffer(4, GlTranslation::RowOfGlFormat(GL_DEPTH24_STENCIL8), 16, 16);
    RenderSurfaceGLES* color = d.CreateRenderSurfaceGLES(nullptr, true, 0, colorRB, GL_RGBA8, 16, 16, 4, true);
    RenderSurfaceGLES* depth = d.CreateRenderSurfaceGLES(nullptr, false, 0, depthRB, GL_DEPTH24_STENCIL8, 16, 16, 4, true);
    // The fixture's own surfaces must be put back before the test ends, since TearDown binds and
    // releases them.
    d.SetBackBufferSurfaces(color, depth);
    BackBuffer();
    d.Clear(1 | 2, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    const uint8_t red[4] = {255, 0, 0, 255};
    const TextureID texture = Texture(1, 1, kTexFormatRGBA32, red, sizeof(red));
    DrawBlitRect(*d.GetCopyProgram(false), d.GetBoundState(), d, 1, 1, texture, 0, 0, 1, 1, RectInt{0, 0, 4, 16});

    // The whole back buffer resolves straight into the texture; a part goes through a temporary.
    RenderSurfaceHandle whole = Color(16, 16, kRTFormatARGB32, 1);
    RenderSurfaceHandle part = Color(8, 8, kRTFormatARGB32, 1);
    d.GrabIntoRenderTexture(whole, nullptr, 0, 0, 16, 16);
    // Takes x 2 to 9, so its first two columns are red and column 2, at source x 4, is the first
    // green one.
    d.GrabIntoRenderTexture(part, nullptr, 2, 2, 8, 8);
    const std::vector<uint8_t> all = TexturePixels(whole->textureID, 16, 16);
    EXPECT_EQ(all[0], 255);
    EXPECT_EQ(all[(15 * 16 + 15) * 4 + 1], 255);
    const std::vector<uint8_t> some = TexturePixels(part->textureID, 8, 8);
    EXPECT_EQ(some[0], 255);        // source x 2: red
    EXPECT_EQ(some[2 * 4 + 1], 255);   // source x 4: green
    EXPECT_EQ(some[2 * 4], 0);

    // The fixture's back buffer is set again before the multisampled surfaces are destroyed, so
    // the device no longer refers to them.
    d.SetBackBufferSurfaces(m_Color, m_Depth);
    for (RenderSurfaceGLES* surface : {color, depth})
    {
        d.DestroyRenderSurfacePlatform(surface);
        d.DeleteTexture(surface->textureID);
        d.DeallocRenderSurface(surface);
    }
    api.DeleteRenderbuffer(colorRB);
    api.DeleteRenderbuffer(depthRB);
}

namespace
{
// A VR device that answers every surface offered with a texture of its own (0 gives none) and
// says on destroy whether it keeps owning it.
struct FakeEyeSurfaceDevice
{
    // The GL texture name handed out for a surface; 0 makes the device answer without a texture.
    uint32_t native = 0;
    bool ownsOnDestroy = true;
    int32_t offers = 0, destroys = 0;
    VREyeSurfaceSize size;
    // These addresses are kept for comparison and are not followed, because the surface may be
    // gone by then.
    const RenderSurfaceBase* offered = nullptr;
    const RenderSurfaceBase* destroyed = nullptr;
};
// The hooks receive no pointer to an object of the test's, so the fake device has to be a global.
// The fixture's SetUp resets it for each test.
FakeEyeSurfaceDevice g_EyeDevice;

// The first hook answers an offer when a surface is created, and the second is asked when it is
// destroyed. The offer returns true even if the texture name is 0, so the back end has to check
// the name as well.
const VREyeSurfaceHooks kFakeEyeSurfaceHooks = {
    [](const RenderSurfaceBase* surface, const VREyeSurfaceSize& size, bool, bool*, uint32_t* native) {
        ++g_EyeDevice.offers;
        g_EyeDevice.offered = surface;
        g_EyeDevice.size = size;
        *native = g_EyeDevice.native;
        return true;
    },
    [](const RenderSurfaceBase* surface) {
        ++g_EyeDevice.destroys;
        g_EyeDevice.destroyed = surface;
        return g_EyeDevice.ownsOnDestroy;
    }};

// Installs the fake device's hooks around each test and owns the GL textures and framebuffers that
// the test makes on the VR device's behalf.
class GlesVREyeSurfaces : public GlesSurfaces
{
protected:
    void SetUp() override
    {
        GlesSurfaces::SetUp();
        g_EyeDevice = FakeEyeSurfaceDevice();
        SetVREyeSurfaceHooks(&kFakeEyeSurfaceHooks);
    }
    void TearDown() override
    {
        // The hooks come off before the base class destroys the remaining surfaces, so the fake
        // device is not asked about those.
        SetVREyeSurfaceHooks(nullptr);
        for (GLuint framebuffer : m_Framebuffers)
            glDeleteFramebuffers(1, &framebuffer);
        // Some tests end with the surface having deleted the device's texture, so a name is
        // deleted only if it is still a texture.
        for (GLuint texture : m_GlTextures)
            if (glIsTexture(texture))
                glDeleteTextures(1, &texture);
        GlesSurfaces::TearDown();
    }
    // A texture and a framebuffer with it at colour attachment 0, made as an SDK would.
    GLuint DeviceTexture(GLuint* framebuffer = nullptr)
    {
        GLuint texture = 0, fb = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 8, 8);
        glGenFramebuffers(1, &fb);
        GLint previous = 0;
        // The binding is restored below, so that making the texture does not change where the
        // device draws.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        m_GlTextures.push_back(texture);
        m_Framebuffers.push_back(fb);
        if (framebuffer != nullptr)
            *framebuffer = fb;
        // The texture was bound with plain GL calls, so the device has to drop what it remembers
        // about bindings.
        m_Device->InvalidateState();
        return texture;
    }
    // The default marks the surface for the VR device; passing 0 makes an ordinary one.
    RenderSurfaceHandle EyeSurface(uint32_t flags = kSurfaceVRDevice, int32_t samples = 1)
    {
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), 8, 8, 1, samples, 2,
                                                                kRTFormatARGB32, flags, flags));
        return m_Surfaces.back();
    }
    // Destroys one surface early and takes it out of the list, so TearDown does not destroy it a
    // second time.
    void Destroy(RenderSurfaceHandle surface)
    {
        auto it = std::find(m_Surfaces.begin(), m_Surfaces.end(), surface);
        ASSERT_NE(it, m_Surfaces.end());
        m_Device->DestroyRenderSurface(*it);
        m_Surfaces.erase(it);
    }
    std::vector<GLuint> m_GlTextures, m_Framebuffers;
};
}  // namespace

TEST_F(GlesVREyeSurfaces, ASurfaceMadeThroughTheVRDeviceRendersIntoTheDevicesTextureWhichOutlivesIt)
{
    GfxDeviceGLES& d = *m_Device;
    GLuint framebuffer = 0;
    g_EyeDevice.native = DeviceTexture(&framebuffer);
    // Looks up the texture behind a framebuffer, for a device that hands out framebuffers rather
    // than textures.
    EXPECT_EQ(GetFramebufferColorTexture(framebuffer), g_EyeDevice.native);

    RenderSurfaceHandle surface = EyeSurface();
    EXPECT_EQ(g_EyeDevice.offers, 1);
    EXPECT_EQ(g_EyeDevice.offered, surface);
    EXPECT_EQ(g_EyeDevice.size.width, 8);
    EXPECT_EQ(g_EyeDevice.size.height, 8);
    EXPECT_EQ(g_EyeDevice.size.samples, 1);
    ASSERT_NE(d.FindTextureRecord(surface->textureID), nullptr);
    // The surface's record carries the device's texture name, so rendering goes there without a
    // copy.
    EXPECT_EQ(d.FindTextureRecord(surface->textureID)->name, g_EyeDevice.native);

    // What the camera clears into the surface is in the device's texture.
    Target(surface, nullptr);
    d.Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Moves the target away before the texture is read and its surface destroyed.
    BackBuffer();
    const std::vector<uint8_t> texels = TexturePixels(surface->textureID, 8, 8);
    EXPECT_EQ(std::vector<uint8_t>(texels.begin(), texels.begin() + 4), std::vector<uint8_t>(kGreen, kGreen + 4));

    // The address is noted beforehand, to check that the destroy hook was asked about this same
    // surface.
    const RenderSurfaceBase* address = surface;
    Destroy(surface);
    EXPECT_EQ(g_EyeDevice.destroys, 1);
    EXPECT_EQ(g_EyeDevice.destroyed, address);
    EXPECT_TRUE(glIsTexture(g_EyeDevice.native)) << "the device's texture was deleted with the surface";
}

TEST_F(GlesVREyeSurfaces, TheBackEndMakesItsOwnTextureWhereTheDeviceGivesNoneOrCannotBeUsed)
{
    GfxDeviceGLES& d = *m_Device;
    // No device texture: the surface's own is made, and deleted with it although the device says
    // it owns its surfaces.
    RenderSurfaceHandle own = EyeSurface();
    ASSERT_NE(d.FindTextureRecord(own->textureID), nullptr);
    // Saved now, because destroying the surface removes the record.
    const uint32_t ownName = d.FindTextureRecord(own->textureID)->name;
    EXPECT_NE(ownName, 0u);
    Destroy(own);
    EXPECT_FALSE(glIsTexture(ownName));

    // A device texture it gives up on destroy goes with the surface.
    g_EyeDevice.native = DeviceTexture();
    g_EyeDevice.ownsOnDestroy = false;
    // Ownership is asked for on destroy: with false the back end deletes the device's texture
    // along with the surface.
    Destroy(EyeSurface());
    EXPECT_FALSE(glIsTexture(g_EyeDevice.native));

    // A surface not marked for the device is never offered; a multisampled one cannot take a
    // texture and gets its renderbuffer.
    g_EyeDevice = FakeEyeSurfaceDevice();
    g_EyeDevice.native = DeviceTexture();
    RenderSurfaceHandle plain = EyeSurface(0);
    EXPECT_EQ(g_EyeDevice.offers, 0);
    // The device had a texture ready, so a different name shows that the surface got its own.
    EXPECT_NE(d.FindTextureRecord(plain->textureID)->name, g_EyeDevice.native);
    if (GetGraphicsCaps().gles.maxAASamples >= 4)
    {
        RenderSurfaceHandle multisampled = EyeSurface(kSurfaceVRDevice, 4);
        // The multisampled surface is offered too, but the texture in the answer is not used and
        // creation still succeeds.
        EXPECT_EQ(g_EyeDevice.offers, 1);
        EXPECT_FALSE(multisampled->flags & kSurfaceCreationFailed);
        const TextureRecordGLES* record = d.FindTextureRecord(multisampled->textureID);
        // The surface may have no texture record at all; if it has one, it must not name the
        // device's texture.
        EXPECT_TRUE(record == nullptr || record->name != g_EyeDevice.native);
    }
    // A name that is no framebuffer has no texture, and the bound framebuffer stays.
    GLint before = 0, after = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
    EXPECT_EQ(GetFramebufferColorTexture(0x7fff0), 0u);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
    // The lookup has to bind a framebuffer to query it, so it must put the earlier binding back
    // even when it finds nothing.
    EXPECT_EQ(before, after);
}
