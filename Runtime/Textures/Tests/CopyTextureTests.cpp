// Graphics::CopyTexture: the refusals of every form with their messages (and no device copy), the
// device copies each form issues, and the CPU copies kept in step with them; on Mesa, a region
// copy between two readable textures changes what the device and the CPU copy hold alike.
#include <climits>
#include <functional>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Textures/CopyTexture.h"
#include "Runtime/Textures/Tests/TextureOnMesa.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Records the three device copies as one line each.
class CopyRecordingDevice : public TextureRecordingDevice
{
public:
    // Each override only writes a line of text, so a test can compare the kind, order and
    // arguments of the copies with plain strings.
    void CopyTexture(TextureID source, TextureID destination) override
    {
        copies.push_back(Format("whole %u %u", source, destination).c_str());
    }
    // Reads as source id, element, mip, then the same three for the destination: "element 7 2 0 7
    // 3 0" is face 2 onto face 3 of texture 7 at mip 0.
    void CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, TextureID destination,
                           int32_t destinationElement, int32_t destinationMip) override
    {
        copies.push_back(Format("element %u %d %d %u %d %d", source, sourceElement, sourceMip, destination,
                                destinationElement, destinationMip)
                             .c_str());
    }
    // The source rectangle stands in the first brackets and the destination corner in the second;
    // the size is not repeated, because a region copy does not scale.
    void CopyTextureRegionEx(TextureID source, int32_t sourceElement, int32_t sourceMip, const RectInt& rect,
                             TextureID destination, int32_t destinationElement, int32_t destinationMip, int32_t x,
                             int32_t y) override
    {
        copies.push_back(Format("region %u %d %d (%d %d %d %d) %u %d %d (%d %d)", source, sourceElement, sourceMip,
                                rect.x, rect.y, rect.width, rect.height, destination, destinationElement,
                                destinationMip, x, y)
                             .c_str());
    }
    // Grows over a whole test, so tests that check several cases clear it before each one.
    std::vector<std::string> copies;
};

class CopyTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supports2DArrayTextures = caps.supports3DTextures = true;
        caps.maxTextureArraySlices = 16;
        // Installed after the base set-up, so the copies made by the tests land in
        // copyDevice.copies.
        SetGfxDevice(&copyDevice);
    }
    // Leaves the pixels as InitTexture makes them; a test that needs known contents fills them
    // itself. A failed InitTexture is reported, but the texture is still returned.
    Texture2D* MakeFormat(int32_t width, int32_t height, int32_t format, bool mips)
    {
        Texture2D* texture = Make();
        EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapMask : 0, 1, -1, 0));
        return texture;
    }
    // The fill value tells both face and level apart: face 5, level 2 holds 82. It stays unique
    // while there are fewer than 16 levels.
    Cubemap* MakeCube(int32_t side)
    {
        Cubemap* cube = Make<Cubemap>();
        EXPECT_TRUE(cube->InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, -1, 0));
        // Face f, level l: every byte f * 16 + l.
        for (int32_t face = 0; face < 6; ++face)
            for (int32_t level = 0; level < cube->CountMipmaps(); ++level)
            {
                const PixelBufferView view = cube->GetCPUData()->GetImage(face, level);
                std::memset(view.data, face * 16 + level, static_cast<size_t>(view.rowBytes) * view.height);
            }
        return cube;
    }
    // The texture's CPU copy of level mip of image as RGBA32 texel (x, y).
    static const uint8_t* Texel(Texture2D* texture, int32_t image, int32_t mip, int32_t x, int32_t y)
    {
        const PixelBufferView view = texture->GetCPUData()->GetImage(image, mip);
        return view.GetRow(y) + x * GetBytesPerPixel(view.format);
    }
    // Decimal, to match the %u with which the recording device prints ids.
    std::string Id(Texture* texture) const { return std::to_string(texture->GetTextureID()); }

    CopyRecordingDevice copyDevice;
};

TEST_F(CopyTextureTest, RefusalsReportTheFirstProblemAndCopyNothing)
{
    // Against a, the others differ in chosen ways: small in size, flat in mip count, rgb in bytes
    // per texel and cube in type. Some differ in more than one way, which shows the order of the
    // checks: small also has fewer mips, yet the size is what gets reported.
    Texture2D* a = MakeRGBA(16, 16, true);
    Texture2D* b = MakeRGBA(16, 16, true);
    Texture2D* small = MakeRGBA(8, 8, true);
    Texture2D* flat = MakeRGBA(16, 16, false);
    Texture2D* rgb = MakeFormat(16, 16, kTexFormatRGB24, true);
    Cubemap* cube = MakeCube(8);
    // Snapshot of the destination used by most cases, compared after the loop to show that no
    // refused call wrote to it.
    const std::vector<uint8_t> before(b->GetCPUData()->GetData(), b->GetCPUData()->GetData() + b->GetCPUData()->GetDataSize());
    struct Case
    {
        const char* what;
        // Held as a function so that the call runs inside the loop, after its LogCapture exists.
        std::function<bool()> call;
        std::string message;
        // The object the message is attached to: 0 for a null texture, the destination for a bad
        // destination element or mip, and otherwise the source, even when a region overruns the
        // destination.
        int32_t instanceID;
    };
    // The byte sizes in the messages cover the full mip chain or one mip. A 16x16 chain has 256 +
    // 64 + 16 + 4 + 1 = 341 texels, so 1364 bytes as RGBA32 and 1023 as RGB24; mip 1 alone has 64
    // texels, so 256 and 192. For the regions, mip 2 of a 16x16 texture is 4x4, so a width of 4
    // starting at x 1 reaches 5 and is refused.
    const Case cases[] = {
        {"whole: null source", [&] { return Graphics::CopyTexture(nullptr, b); },
         "Graphics.CopyTexture called with null source texture", 0},
        {"whole: null destination", [&] { return Graphics::CopyTexture(a, nullptr); },
         "Graphics.CopyTexture called with null destination texture", 0},
        {"whole: types", [&] { return Graphics::CopyTexture(a, cube); },
         "Graphics.CopyTexture called with mismatching texture types (src=2 dst=4)", a->GetInstanceID()},
        {"whole: sizes", [&] { return Graphics::CopyTexture(a, small); },
         "Graphics.CopyTexture called with mismatching texture sizes (src 16x16x1 dst 8x8x1)", a->GetInstanceID()},
        {"whole: mip counts", [&] { return Graphics::CopyTexture(a, flat); },
         "Graphics.CopyTexture called with mismatching mip counts (src 5 dst 1)", a->GetInstanceID()},
        {"whole: itself", [&] { return Graphics::CopyTexture(a, a); },
         "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.",
         a->GetInstanceID()},
        {"whole: data sizes", [&] { return Graphics::CopyTexture(a, rgb); },
         "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are incompatible? "
         "(srcsize=1364 dstsize=1023)",
         a->GetInstanceID()},
        {"element: null source", [&] { return Graphics::CopyTexture(nullptr, 0, b, 0); },
         "Graphics.CopyTexture called with null source texture", 0},
        {"element: mip counts", [&] { return Graphics::CopyTexture(a, 0, flat, 0); },
         "Graphics.CopyTexture called with mismatching mip counts (src 5 dst 1)", a->GetInstanceID()},
        {"element: source element", [&] { return Graphics::CopyTexture(cube, 6, cube, 0); },
         "Graphics.CopyTexture called with invalid source element index (got 6, have 6 elements/layers)",
         cube->GetInstanceID()},
        {"element: identical face", [&] { return Graphics::CopyTexture(cube, 2, cube, 2); },
         "Graphics.CopyTexture called with identical source and destination element (srcElement 2, srcMip 0, "
         "dstElement 2, dstMip 0).",
         cube->GetInstanceID()},
        {"mip: source mip", [&] { return Graphics::CopyTexture(a, 0, 5, b, 0, 0); },
         "Graphics.CopyTexture called with invalid source mip level (got 5, have 5 mips)", a->GetInstanceID()},
        {"mip: negative destination mip", [&] { return Graphics::CopyTexture(a, 0, 0, b, 0, -1); },
         "Graphics.CopyTexture called with invalid destination mip level (got -1, have 5 mips)", b->GetInstanceID()},
        {"mip: destination element", [&] { return Graphics::CopyTexture(a, 0, 0, b, 1, 0); },
         "Graphics.CopyTexture called with invalid destination element index (got 1, have 1 elements/layers)",
         b->GetInstanceID()},
        {"mip: sizes", [&] { return Graphics::CopyTexture(a, 0, 0, b, 0, 1); },
         "Graphics.CopyTexture called with mismatching sizes (src 16x16 dst 8x8)", a->GetInstanceID()},
        {"mip: data sizes", [&] { return Graphics::CopyTexture(a, 0, 1, rgb, 0, 1); },
         "Graphics.CopyTexture called with mismatching mip data sizes, perhaps formats are incompatible? "
         "(srcsize=256 dstsize=192)",
         a->GetInstanceID()},
        {"region: negative", [&] { return Graphics::CopyTexture(a, 0, 0, 0, -1, 4, 4, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with negative region coordinate or size (srcX 0, srcY -1, srcWidth 4, "
         "srcHeight 4, dstX 0, dstY 0)",
         a->GetInstanceID()},
        {"region: past the source mip", [&] { return Graphics::CopyTexture(a, 0, 2, 1, 0, 4, 4, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with region not fitting in source element (srcX 1, srcY 0, srcWidth 4, "
         "srcHeight 4, srcMip 2)",
         a->GetInstanceID()},
        {"region: past the destination", [&] { return Graphics::CopyTexture(a, 0, 0, 0, 0, 4, 4, b, 0, 2, 1, 0); },
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 1, dstY 0, srcWidth 4, "
         "srcHeight 4, dstMip 2)",
         a->GetInstanceID()},
        // x + width wraps to a negative int; the 64-bit sum does not.
        {"region: sum past int", [&] { return Graphics::CopyTexture(a, 0, 0, 8, 0, INT_MAX, 4, b, 0, 0, 0, 0); },
         "Graphics.CopyTexture called with region not fitting in source element (srcX 8, srcY 0, srcWidth "
         "2147483647, srcHeight 4, srcMip 0)",
         a->GetInstanceID()},
        {"region: destination sum past int",
         [&] { return Graphics::CopyTexture(a, 0, 0, 0, 0, 4, 4, b, 0, 0, 0, INT_MAX - 1); },
         "Graphics.CopyTexture called with region not fitting in destination element (dstX 0, dstY 2147483646, "
         "srcWidth 4, srcHeight 4, dstMip 0)",
         a->GetInstanceID()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so the count below covers this call alone.
        LogCapture log;
        EXPECT_FALSE(c.call());
        // A refusal logs exactly one message, so checking stops at the first problem. The fatal
        // assert also keeps Messages()[0] from being read when nothing was logged.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.message, log.Messages()[0].message);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeError), log.Messages()[0].mode);
        EXPECT_EQ(c.instanceID, log.Messages()[0].instanceID);
    }
    // Checked once for all cases together, as nothing clears the list in between.
    EXPECT_TRUE(copyDevice.copies.empty());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), b->GetCPUData()->GetData()));
}

TEST_F(CopyTextureTest, EachFormIssuesItsDeviceCopyAndMirrorsTheCpuCopy)
{
    struct Case
    {
        const char* what;
        // Makes the textures, copies, and checks the CPU copy; answers the expected device records.
        std::function<std::vector<std::string>()> run;
    };
    const Case cases[] = {
        {"whole 2D",
         [&] {
             // Several cases rely on the pattern MakeRGBA draws: red is x, green is y, blue is the
             // mip level and alpha is 255.
             Texture2D* source = MakeRGBA(8, 4, true);
             Texture2D* destination = MakeFormat(8, 4, kTexFormatRGBA32, true);
             EXPECT_TRUE(Graphics::CopyTexture(source, destination));
             EXPECT_EQ(0, std::memcmp(source->GetCPUData()->GetData(), destination->GetCPUData()->GetData(),
                                      source->GetCPUData()->GetImageSize()));
             // One record stands for the full mip chain; the whole form does not split into a copy
             // per mip.
             return std::vector<std::string>{"whole " + Id(source) + " " + Id(destination)};
         }},
        {"whole cube: every face",
         [&] {
             Cubemap* source = MakeCube(4);
             Cubemap* destination = Make<Cubemap>();
             EXPECT_TRUE(destination->InitTexture(4, 4, kTexFormatRGBA32, Texture2D::kMipmapMask, 6, -1, 0));
             EXPECT_TRUE(Graphics::CopyTexture(source, destination));
             // The last face and the last level, where a copy that stopped early would show. A 4x4
             // face has levels 0 to 2, and level 2 is a single texel holding 82.
             EXPECT_EQ(5 * 16 + 2, *Texel(destination, 5, 2, 0, 0));
             return std::vector<std::string>{"whole " + Id(source) + " " + Id(destination)};
         }},
        {"whole without CPU data: formats differ, the device still copies",
         [&] {
             Texture2D* source = MakeRGBA(8, 8, false);
             Texture2D* destination = MakeFormat(8, 8, kTexFormatRGB24, false);
             // Passing true as the second argument drops the CPU copy. With both gone there are no
             // data sizes to compare, so RGBA32 onto RGB24 goes through, whereas the refusal test
             // rejects that pair when both are readable.
             source->Apply(false, true);
             destination->Apply(false, true);
             EXPECT_TRUE(Graphics::CopyTexture(source, destination));
             return std::vector<std::string>{"whole " + Id(source) + " " + Id(destination)};
         }},
        {"cube face 2 onto face 3, every mip",
         [&] {
             Cubemap* cube = MakeCube(4);
             // Source and destination may be the same texture as long as the element differs; the
             // same face onto itself is refused.
             EXPECT_TRUE(Graphics::CopyTexture(cube, 2, cube, 3));
             // Face 3 held 48 + level before the copy and must now hold 32 + level.
             for (int32_t level = 0; level < 3; ++level)
                 EXPECT_EQ(2 * 16 + level, *Texel(cube, 3, level, 0, 0));
             // The next face keeps its 64, so the copy did not run past the end of face 3.
             EXPECT_EQ(4 * 16, *Texel(cube, 4, 0, 0, 0));
             const std::string id = Id(cube);
             // The element form issues one device copy per mip, from level 0 upward.
             return std::vector<std::string>{"element " + id + " 2 0 " + id + " 3 0",
                                             "element " + id + " 2 1 " + id + " 3 1",
                                             "element " + id + " 2 2 " + id + " 3 2"};
         }},
        {"one mip between sizes: level 1 of 16x16 onto level 0 of 8x8",
         [&] {
             Texture2D* source = MakeRGBA(16, 16, true);
             Texture2D* destination = MakeFormat(8, 8, kTexFormatRGBA32, false);
             // Here the sizes of the two chosen mips have to match, not those of the textures:
             // level 1 of 16x16 is 8x8. The differing mip counts, 5 and 1, do not matter.
             EXPECT_TRUE(Graphics::CopyTexture(source, 0, 1, destination, 0, 0));
             // Blue 1 proves that the texel came from level 1, since level 0 would give 0; green 5
             // proves the row.
             EXPECT_EQ(1, Texel(destination, 0, 0, 7, 5)[2]);
             EXPECT_EQ(5, Texel(destination, 0, 0, 7, 5)[1]);
             return std::vector<std::string>{"element " + Id(source) + " 0 1 " + Id(destination) + " 0 0"};
         }},
        {"region from mip 2, converted to RGB24",
         [&] {
             Texture2D* source = MakeRGBA(16, 16, true);
             Texture2D* destination = MakeFormat(16, 16, kTexFormatRGB24, false);
             // A background that the source pattern does not contain, so texels outside the region
             // can be seen to stay untouched.
             std::memset(destination->GetCPUData()->GetData(), 0xEE, destination->GetCPUData()->GetImageSize());
             // Copies all of the 4x4 mip to (8, 10), so it covers x 8 to 11 and y 10 to 13 of the
             // destination.
             EXPECT_TRUE(Graphics::CopyTexture(source, 0, 2, 0, 0, 4, 4, destination, 0, 0, 8, 10));
             // The far corner of the region: (11 - 8, 13 - 10) is source texel (3, 3) of mip 2, so
             // red 3, green 3 and blue 2. The RGB24 destination has no room for the alpha.
             const uint8_t* corner = Texel(destination, 0, 0, 11, 13);
             EXPECT_EQ(3, corner[0]);
             EXPECT_EQ(3, corner[1]);
             EXPECT_EQ(2, corner[2]);
             // The first texels past the region in x and in y must keep the background.
             EXPECT_EQ(0xEE, Texel(destination, 0, 0, 12, 13)[0]);
             EXPECT_EQ(0xEE, Texel(destination, 0, 0, 8, 14)[0]);
             return std::vector<std::string>{"region " + Id(source) + " 0 2 (0 0 4 4) " + Id(destination) +
                                             " 0 0 (8 10)"};
         }},
        {"array slice 1 onto slice 0",
         [&] {
             Texture2DArray* source = Make<Texture2DArray>();
             Texture2DArray* destination = Make<Texture2DArray>();
             // The slice counts differ, 2 against 3; the element form copies one slice and accepts
             // that.
             EXPECT_TRUE(source->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
             EXPECT_TRUE(destination->InitTexture(4, 4, 3, kTexFormatRGBA32, false));
             // Without mips a slice is 4 * 4 * 4 = 64 bytes, so slice 1 starts one slice size into
             // the data. Only that slice gets the marker value.
             std::memset(source->GetImageData() + source->GetSliceSize(), 0x42, source->GetSliceSize());
             EXPECT_TRUE(Graphics::CopyTexture(source, 1, destination, 0));
             // The last byte of slice 0 was copied, while the first byte of slice 1 keeps the 0xFF
             // it had from InitTexture.
             EXPECT_EQ(0x42, destination->GetImageData()[destination->GetSliceSize() - 1]);
             EXPECT_EQ(0xFF, destination->GetImageData()[destination->GetSliceSize()]);
             return std::vector<std::string>{"element " + Id(source) + " 1 0 " + Id(destination) + " 0 0"};
         }},
        {"volume level 1: the offset counts the slices of level 0",
         [&] {
             Texture3D* source = Make<Texture3D>();
             Texture3D* destination = Make<Texture3D>();
             // Alpha8 takes one byte per texel, so offsets in bytes equal offsets in texels below.
             EXPECT_TRUE(source->InitTexture(4, 4, 4, kTexFormatAlpha8, true));
             EXPECT_TRUE(destination->InitTexture(4, 4, 4, kTexFormatAlpha8, true));
             // Level 1 (2x2x2) starts after the 64 bytes of level 0.
             for (int32_t i = 0; i < 8; ++i)
                 source->GetImageData()[64 + i] = static_cast<uint8_t>(i + 1);
             // Zeroed because the checks look for bytes that must have been written and for one
             // that must not.
             std::memset(destination->GetImageData(), 0, destination->GetDataSize());
             EXPECT_TRUE(Graphics::CopyTexture(source, 0, 1, destination, 0, 1));
             // Slice 0 of the 2x2x2 level is its first four bytes, which hold 1 to 4.
             for (int32_t i = 0; i < 4; ++i)
                 EXPECT_EQ(i + 1, destination->GetImageData()[64 + i]);
             // Byte 16 is where level 1 would start if level 0 were counted as a single 4x4 slice
             // instead of four, so it must still be zero.
             EXPECT_EQ(0, destination->GetImageData()[16]);
             return std::vector<std::string>{"element " + Id(source) + " 0 1 " + Id(destination) + " 0 1"};
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the records of the previous case; without this the comparison would see them as
        // well.
        copyDevice.copies.clear();
        LogCapture log;
        // Runs first, because it both performs the copies and supplies the records they are
        // compared with.
        const std::vector<std::string> expected = c.run();
        EXPECT_EQ(expected, copyDevice.copies);
        // A successful copy logs nothing. The message is read only when there is one, as the list
        // may be empty.
        EXPECT_EQ(0u, log.Count()) << (log.Count() > 0 ? log.Messages()[0].message : "");
    }
}

TEST_F(CopyTextureTest, CompressedRegionsCopyOnTheDeviceOnlyWithAWarning)
{
    Texture2D* dxt = MakeFormat(8, 8, kTexFormatDXT1, false);
    Texture2D* plain = MakeRGBA(8, 8, false);
    struct Case
    {
        Texture2D* source;
        Texture2D* destination;
        std::string warning;
        int32_t instanceID;
    };
    // Each case puts the compressed texture on one side. The warning names that side and is
    // attached to the compressed texture, so it is dxt both times.
    const Case cases[] = {
        {dxt, plain,
         "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (source "
         "texture format 10)",
         dxt->GetInstanceID()},
        {plain, dxt,
         "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats "
         "(destination texture format 10)",
         dxt->GetInstanceID()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.warning);
        copyDevice.copies.clear();
        // Taken anew for each case, since the destination changes from plain to dxt.
        const std::vector<uint8_t> before(c.destination->GetCPUData()->GetData(),
                                          c.destination->GetCPUData()->GetData() + c.destination->GetCompleteImageSize());
        LogCapture log;
        // The region is one whole 4x4 block of DXT1 and ends exactly at the edge of the 8x8
        // destination (4 + 4 = 8). The call succeeds in spite of the warning.
        EXPECT_TRUE(Graphics::CopyTexture(c.source, 0, 0, 0, 0, 4, 4, c.destination, 0, 0, 4, 4));
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(c.warning, log.Messages()[0].message);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeWarning), log.Messages()[0].mode);
        EXPECT_EQ(c.instanceID, log.Messages()[0].instanceID);
        // The device copy is still issued; only the CPU copy is left as it was, as the next check
        // shows.
        EXPECT_EQ(1u, copyDevice.copies.size());
        EXPECT_TRUE(std::equal(before.begin(), before.end(), c.destination->GetCPUData()->GetData()));
    }
}

// Adds nothing to its base; it gives the tests that run on the real driver a suite name of their
// own.
class CopyTextureOnMesa : public TextureOnMesaTest
{
};

TEST_F(CopyTextureOnMesa, RegionCopyChangesTheDeviceAndCpuCopiesAlike)
{
    // The region copy needs copy-image support from the driver, so the test is skipped without it
    // instead of failing.
    if (!GetGraphicsCaps().gles.hasCopyImage)
        GTEST_SKIP() << "no copy-image support";
    Texture2D* source = MakeRGBA(16, 16, false);
    Texture2D* destination = Make();
    ASSERT_TRUE(destination->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, -1, 0));
    std::memset(destination->GetCPUData()->GetData(), 0x80, destination->GetCompleteImageSize());
    // Uploads both textures before the copy, so the device starts from the same pixels as the CPU
    // copies. The false in second place keeps those CPU copies readable, which the comparison
    // needs.
    source->Apply(false, false);
    destination->Apply(false, false);
    // Takes 5x4 texels from (2, 3) and puts them at (9, 1), so the destination changes at x 9 to
    // 13 and y 1 to 4. The two corners differ in both axes, so a swapped or ignored offset shows
    // up.
    ASSERT_TRUE(Graphics::CopyTexture(source, 0, 0, 2, 3, 5, 4, destination, 0, 0, 9, 1));
    const std::vector<uint8_t> device = ReadLevel(destination->GetTextureID(), 0, 16, 16);
    // Fatal, because the loop below indexes all 1024 bytes.
    ASSERT_EQ(16u * 16 * 4, device.size());
    const PixelBufferView cpu = destination->GetCPUData()->GetImage(0, 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            const bool inside = x >= 9 && x < 14 && y >= 1 && y < 5;
            // Inside the region the source texel is (x - 9 + 2, y - 1 + 3), that is (x - 7, y +
            // 2): destination (9, 1) expects 2, 3, 0, 255. Outside, the 0x80 fill must remain.
            const uint8_t expected[4] = {static_cast<uint8_t>(inside ? x - 7 : 0x80),
                                         static_cast<uint8_t>(inside ? y + 2 : 0x80), static_cast<uint8_t>(inside ? 0 : 0x80),
                                         static_cast<uint8_t>(inside ? 255 : 0x80)};
            // Both copies are held against the same expected texel, so they must be right and not
            // merely equal to each other. The device pixels are read as packed rows of 16 texels,
            // the CPU ones through the view's row pointer.
            EXPECT_EQ(0, std::memcmp(expected, &device[(y * 16 + x) * 4], 4));
            EXPECT_EQ(0, std::memcmp(expected, cpu.GetRow(y) + x * 4, 4));
        }
}
}  // namespace
