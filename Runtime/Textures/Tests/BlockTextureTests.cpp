// The textures that keep their images in one block (2D arrays, volumes, cube-map arrays) and the
// display-surface texture: creation checks, initial bytes, upload, the stored forms and hostile
// stored forms.
#include <functional>
#include <random>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// Sets up a device that supports all three block kinds with known limits, so a test can lower one
// capability at a time and see its effect.
class BlockTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the capabilities written below are the ones the test body
        // sees.
        TextureTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.supports2DArrayTextures = caps.supports3DTextures = caps.hasCubeArrayTextures = true;
        // 256 slices are also what limits cube arrays: at six faces each, 256 / 6 gives the 42
        // cubes named in the expected message below.
        caps.maxTextureArraySlices = 256;
        caps.maxTextureSize = 4096;
    }
    // The first error, or "".
    static std::string FirstError(const LogCapture& log)
    {
        // The text is copied out, so the result does not depend on the capture staying alive. An
        // empty result when nothing was logged lets callers compare it directly with an expected
        // "".
        return log.Count() > 0 ? std::string(log.Messages()[0].message.c_str()) : std::string();
    }
    // Stops at the first byte that differs, and a size of 0 gives true. It reads size bytes
    // without a check of its own, so the caller must know that many exist.
    static bool AllBytesAre(const uint8_t* data, uint64_t size, uint8_t value)
    {
        for (uint64_t i = 0; i < size; ++i)
            if (data[i] != value)
                return false;
        return true;
    }
    // Overwrites the 32-bit value at a byte offset of a written form.
    static TransferBytes Patched(const TransferBytes& bytes, size_t offset, int32_t value)
    {
        TransferBytes copy(bytes, MemLabel::Test);
        std::memcpy(copy.data() + offset, &value, 4);
        return copy;
    }
};

TEST_F(BlockTextureTest, CreationChecksAndTheirMessages)
{
    // Creation is held back in a function so that it runs inside the loop below, while that case's
    // own log capture is active.
    struct Case
    {
        const char* what;
        std::function<bool()> make;
        const char* error;   // "" when creation succeeds
    };
    // Limits are tried on both sides where possible: 256 slices pass and 257 fail, a volume side
    // of 2048 passes and 2049 fails. The volume limit is 2048 although the fixture allows 2D
    // textures of 4096.
    const Case cases[] = {
        {"array at the slice limit", [this] { return Make<Texture2DArray>()->InitTexture(4, 4, 256, 4, false); }, ""},
        {"array past the slice limit", [this] { return Make<Texture2DArray>()->InitTexture(4, 4, 257, 4, false); },
         "Texture2DArray has out of range depth (got 257 max supported 256)"},
        {"array width 0", [this] { return Make<Texture2DArray>()->InitTexture(0, 4, 1, 4, false); },
         "Texture2DArray has out of range width (got 0 max supported 4096)"},
        {"array height above the maximum", [this] { return Make<Texture2DArray>()->InitTexture(4, 4097, 1, 4, false); },
         "Texture2DArray has out of range height (got 4097 max supported 4096)"},
        {"array format", [this] { return Make<Texture2DArray>()->InitTexture(4, 4, 1, 999, false); },
         "Invalid texture format (999) for Texture2DArray"},
        {"volume 2048 x 2048 x 1", [this] { return Make<Texture3D>()->InitTexture(2048, 2048, 1, 4, false); }, ""},
        {"volume side 2049", [this] { return Make<Texture3D>()->InitTexture(2049, 1, 1, 4, false); },
         "Texture3D has out of range width / height / depth (2049x1x1, max allowed 2048)"},
        {"volume negative side", [this] { return Make<Texture3D>()->InitTexture(4, -4, 4, 4, false); },
         "Texture3D has out of range width / height / depth (4x-4x4, max allowed 2048)"},
        {"volume compressed", [this] { return Make<Texture3D>()->InitTexture(4, 4, 4, kTexFormatDXT1, false); },
         "Texture3D does not support compressed formats (format 10)"},
        {"volume format", [this] { return Make<Texture3D>()->InitTexture(4, 4, 4, -3, false); },
         "Invalid texture format (-3) for Texture3D"},
        {"cube array 1 x 1 x 1", [this] { return Make<CubemapArray>()->InitializeTexture(1, 1, 1, 4, false); }, ""},
        {"cube array width 0", [this] { return Make<CubemapArray>()->InitializeTexture(0, 1, 1, 4, false); },
         "TextureCubeArray has out of range width (got 0 max supported 4096)"},
        {"cube array height above the 2D maximum", [this] { return Make<CubemapArray>()->InitializeTexture(8, 4097, 1, 4, false); },
         "TextureCubeArray has out of range height (got 4097 max supported 4096)"},
        {"cube array count 0", [this] { return Make<CubemapArray>()->InitializeTexture(8, 8, 0, 4, false); },
         "TextureCubeArray has out of range cubemap count (got 0 max supported 42)"},
        {"cube array format", [this] { return Make<CubemapArray>()->InitializeTexture(8, 8, 1, 77, false); },
         "Invalid texture format (77) for TextureCubeArray"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the first error tied to the creation that caused it.
        LogCapture log;
        // An empty expected message means that creation must succeed, so the table needs no
        // separate column for the result.
        EXPECT_EQ(c.error[0] == 0, c.make()) << c.what;
        EXPECT_EQ(c.error, FirstError(log)) << c.what;
    }
    // Without the device's support, each kind says so.
    GetGraphicsCaps().supports2DArrayTextures = GetGraphicsCaps().hasCubeArrayTextures = false;
    // A value of 0 refuses the volume for its side of 100, which is not a power of two. The other
    // two sides are 64, so nothing else about the size stands in the way.
    GetGraphicsCaps().npotSupport = 0;
    LogCapture log;
    EXPECT_FALSE(Make<Texture2DArray>()->InitTexture(4, 4, 1, 4, false));
    EXPECT_FALSE(Make<CubemapArray>()->InitializeTexture(4, 4, 1, 4, false));
    EXPECT_FALSE(Make<Texture3D>()->InitTexture(100, 64, 64, 4, false));
    // The count is asserted first because the lines below index the messages. It also shows that
    // each refusal logs exactly one.
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("Texture2DArray is not supported on this platform/GPU", std::string(log.Messages()[0].message.c_str()));
    EXPECT_EQ("TextureCubeArray is not supported on this platform/GPU", std::string(log.Messages()[1].message.c_str()));
    EXPECT_EQ("NPOT Texture3D is not supported (100x64x64)", std::string(log.Messages()[2].message.c_str()));
    // Restricted support takes a non-power-of-two volume without mips only.
    GetGraphicsCaps().npotSupport = 1;
    EXPECT_TRUE(Make<Texture3D>()->InitTexture(100, 64, 64, 4, false));
    EXPECT_FALSE(Make<Texture3D>()->InitTexture(100, 64, 64, 4, true));
}

TEST_F(BlockTextureTest, SizeLimitsAreTwoGigabytes)
{
    // One RGBA32 face of 8192 (with no mips: 256 MiB) times 6 x 2 cubes is 3 GiB; 4 slices of 16384^2
    // RGBA32 are 4 GiB; a 2048^3 RGBA32 volume is 32 GiB.
    GetGraphicsCaps().maxTextureSize = 16384;
    // Both limits are raised so that no side or slice count is refused first: 2 cubes need only 12
    // slices, and the total size is left as the reason. The totals need 64-bit arithmetic: in 32
    // bits 4 GiB and 32 GiB both wrap to 0, and 3 GiB turns negative when signed.
    GetGraphicsCaps().maxTextureArraySlices = 2048;
    LogCapture log;
    // This texture gets a small valid block first, so that the refused call on the same object has
    // something it could wrongly replace.
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitializeTexture(1, 1, 1, 4, false));
    // Clearing here makes message 0 the first refusal, whatever the creation above may have
    // logged.
    log.Clear();
    EXPECT_FALSE(cubes->InitializeTexture(8192, 8192, 2, 4, false));
    EXPECT_FALSE(Make<Texture2DArray>()->InitTexture(16384, 16384, 4, 4, false));
    EXPECT_FALSE(Make<Texture3D>()->InitTexture(2048, 2048, 2048, 4, false));
    ASSERT_EQ(3u, log.Count());
    EXPECT_EQ("TextureCubeArray is too large; only support up to 2GB sizes", std::string(log.Messages()[0].message.c_str()));
    EXPECT_EQ("Texture2DArray is too large; only support up to 2GB sizes", std::string(log.Messages()[1].message.c_str()));
    EXPECT_EQ("Texture3D (2048x2048x2048) is too large, currently up to 2GB is allowed",
              std::string(log.Messages()[2].message.c_str()));
    // The refused sizes were not taken: the old block still matches the texture.
    EXPECT_EQ(std::vector<int32_t>({1, 1}), std::vector<int32_t>({cubes->GetDataWidth(), cubes->GetCubemapCount()}));
    // One 1 x 1 cube is 6 faces of 4 bytes.
    EXPECT_EQ(24u, cubes->GetDataSize());
}

TEST_F(BlockTextureTest, NewTexturesHoldTheirFillBytesAndUploadOnce)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(8, 4, 3, kTexFormatRGBA32, true));
    EXPECT_EQ(4, array->CountMipmaps());
    // The sides halve down to 1 on their own: 8 x 4, 4 x 2, 2 x 1, 1 x 1. That is 43 texels or 172
    // bytes a slice, and 516 bytes for the three slices, each of which holds its whole mip chain.
    EXPECT_EQ(uint64_t((32 + 8 + 2 + 1) * 4), array->GetSliceSize());
    EXPECT_EQ(3 * array->GetSliceSize(), array->GetDataSize());
    EXPECT_TRUE(AllBytesAre(array->GetImageData(), array->GetDataSize(), 0xFF));
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatRGBA32, true));
    // Unlike an array, a volume halves its depth as well: 4 x 4 x 2, then 2 x 2 x 1, then 1 x 1 x
    // 1, which makes 37 texels or 148 bytes.
    EXPECT_EQ(uint64_t((32 + 4 + 1) * 4), volume->GetDataSize());
    EXPECT_TRUE(AllBytesAre(volume->GetImageData(), volume->GetDataSize() + 4, 0xCD));   // the spare texel too
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitializeTexture(1, 1, 1, kTexFormatRGBA32, false));
    EXPECT_EQ(24u, cubes->GetDataSize());
    EXPECT_EQ(1, cubes->CountMipmaps());
    EXPECT_TRUE(AllBytesAre(cubes->GetImageData(), 24, 0xFF));

    array->SetName("Slices");
    array->Apply(false);
    // Readability is set before Apply because the upload is where an unreadable texture gives up
    // its block. The array is left as it was, to show that a readable one keeps its bytes.
    volume->SetIsReadable(false);
    volume->Apply(false);
    cubes->SetIsReadable(false);
    cubes->Apply(false);
    // The recorded uploads follow the order of the Apply calls, so index 0 is the array, 1 the
    // volume and 2 the cube array.
    ASSERT_EQ(3u, device.blockUploads.size());
    const auto& a = device.blockUploads[0];
    EXPECT_EQ(kTexDim2DArray, a.dimension);
    EXPECT_EQ(array->GetTextureID(), a.upload.texture);
    EXPECT_EQ(std::vector<int32_t>({8, 4, 3, 4}), std::vector<int32_t>({a.upload.width, a.upload.height, a.depth, a.upload.mipCount}));
    EXPECT_EQ(array->GetDataSize(), a.upload.bytes.size());
    EXPECT_EQ(std::vector<int32_t>({kTexDim3D, 4, 4, 2, 3}),
              std::vector<int32_t>({device.blockUploads[1].dimension, device.blockUploads[1].upload.width,
                                    device.blockUploads[1].upload.height, device.blockUploads[1].depth,
                                    device.blockUploads[1].upload.mipCount}));
    // The depth handed over for a cube array counts faces, not cubes: 1 cube gives 6.
    EXPECT_EQ(std::vector<int32_t>({kTexDimCubeArray, 1, 6}),
              std::vector<int32_t>({device.blockUploads[2].dimension, device.blockUploads[2].upload.width,
                                    device.blockUploads[2].depth}));
    // The texture has dropped its block by now, so these 24 bytes come from the record the test
    // device kept of the upload.
    EXPECT_EQ(24u, device.blockUploads[2].upload.bytes.size());
    // Registered, named, sampler settings applied; the unreadable ones dropped their blocks.
    EXPECT_EQ(array, Texture::FindTextureByID(array->GetTextureID()));
    EXPECT_EQ(cubes, Texture::FindTextureByID(cubes->GetTextureID()));
    EXPECT_NE(std::find_if(device.names.begin(), device.names.end(),
                           [&](const auto& n) { return n.first == array->GetTextureID() && n.second == "Slices"; }),
              device.names.end());
    EXPECT_NE(std::find_if(device.params.begin(), device.params.end(),
                           [&](const auto& p) { return p.texture == cubes->GetTextureID() && p.dimension == kTexDimCubeArray; }),
              device.params.end());
    EXPECT_NE(nullptr, array->GetImageData());
    EXPECT_EQ(nullptr, volume->GetImageData());
    EXPECT_EQ(0u, cubes->GetDataSize());
    // The face size outlives the block: it is still 4 bytes while the data size above is already
    // 0.
    EXPECT_EQ(24u / 6, cubes->GetFaceSize());

    // Unloading deletes the device texture once; an unsupported device gets no upload.
    array->UnloadFromGfxDevice(false);
    array->UnloadFromGfxDevice(false);
    EXPECT_EQ(1, std::count(device.deleted.begin(), device.deleted.end(), array->GetTextureID()));
    // Support is withdrawn only after creation, so it is the upload that has to look at the flag;
    // the count of three from above must not move.
    GetGraphicsCaps().supports2DArrayTextures = false;
    array->UploadTexture();
    EXPECT_EQ(3u, device.blockUploads.size());
}

// A texture of stored colour space 1 uploads with the sRGB bit while the active colour space is
// linear (its texels then are sRGB-encoded), without it in gamma space; volumes never take it.
TEST_F(BlockTextureTest, TheSRGBUploadBitFollowsTheActiveColourSpace)
{
    // Gamma runs first because it relies on no colour space query being installed; the linear
    // round installs one, and it stays until the end of the test.
    for (const bool linear : {false, true})
    {
        SCOPED_TRACE(linear ? "linear" : "gamma");
        if (linear)
            SetActiveColorSpaceQuery([] { return int32_t(kLinearColorSpace); });
        // Both rounds index the records from 0, so what the first round left must be cleared.
        device.uploads.clear();
        device.cubeUploads.clear();
        device.blockUploads.clear();
        Texture2D* plain = Make<Texture2D>();
        ASSERT_TRUE(plain->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
        Texture2DArray* array = Make<Texture2DArray>();
        ASSERT_TRUE(array->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
        Texture3D* volume = Make<Texture3D>();
        ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatRGBA32, false));
        CubemapArray* cubes = Make<CubemapArray>();
        ASSERT_TRUE(cubes->InitializeTexture(1, 1, 1, kTexFormatRGBA32, false));
        Texture2D* stayLinear = Make<Texture2D>();
        ASSERT_TRUE(stayLinear->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
        // The volume gets colour space 1 like the others, so a missing bit on it comes from its
        // kind and not from its stored value. The list names its element type because the pointers
        // have four different types.
        for (Texture* texture : std::initializer_list<Texture*>{plain, array, volume, cubes})
            texture->SetStoredColorSpaceNoApply(1);
        // This texture is the counter-example: with stored colour space 0 it must go without the
        // bit even in the linear round.
        stayLinear->SetStoredColorSpaceNoApply(0);
        // The order of these calls fixes the indices checked below: plain then stayLinear among
        // the 2D uploads; array, volume and cube array among the block uploads.
        plain->Apply(false, false);
        stayLinear->Apply(false, false);
        array->Apply(false);
        volume->Apply(false);
        cubes->Apply(false);
        ASSERT_EQ(2u, device.uploads.size());
        ASSERT_EQ(3u, device.blockUploads.size());
        // Only the one bit is compared through the mask, so other upload flags do not affect the
        // result.
        const uint32_t expected = linear ? kUploadTextureSRGB : 0u;
        EXPECT_EQ(expected, device.uploads[0].flags & kUploadTextureSRGB);
        EXPECT_EQ(0u, device.uploads[1].flags & kUploadTextureSRGB) << "colour space 0";
        EXPECT_EQ(expected, device.blockUploads[0].upload.flags & kUploadTextureSRGB) << "array";
        EXPECT_EQ(0u, device.blockUploads[1].upload.flags & kUploadTextureSRGB) << "volume";
        EXPECT_EQ(expected, device.blockUploads[2].upload.flags & kUploadTextureSRGB) << "cube array";
    }
    // The query is shared state outside the fixture's members, so it is removed here for the tests
    // that follow.
    SetActiveColorSpaceQuery(nullptr);
}

// Applying again replaces the device texture: the old one is deleted before the new upload.
TEST_F(BlockTextureTest, AReuploadDeletesThePreviousDeviceTexture)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitializeTexture(2, 2, 1, kTexFormatRGBA32, false));
    const struct
    {
        const char* kind;
        // The shared base type lets one loop check Apply and the device state for all three kinds.
        BlockTexture* texture;
    } cases[] = {{"2D array", array}, {"3D", volume}, {"cube array", cubes}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The id is taken before the first upload and looked for after the second, so the test
        // also requires a texture to keep its id when it is uploaded again.
        const TextureID id = c.texture->GetTextureID();
        const size_t uploads = device.blockUploads.size();
        c.texture->Apply(false);
        c.texture->Apply(false);
        EXPECT_EQ(uploads + 2, device.blockUploads.size());
        // Two uploads but one deletion: the first Apply finds nothing to replace, the second
        // removes what the first put there.
        EXPECT_EQ(1, std::count(device.deleted.begin(), device.deleted.end(), id));
        // The counts alone do not show the order. This counter must stay 0, which means that no
        // upload met a texture that was still live.
        EXPECT_EQ(0, device.uploadsOverLiveTextures);
        EXPECT_TRUE(c.texture->IsUploaded());
        EXPECT_EQ(1u, device.live.count(id));
    }
}

TEST_F(BlockTextureTest, MipRebuildsAndVolumePixels)
{
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(2, 2, 2, kTexFormatRGBA32, true));
    // Level 0 of a 2 x 2 slice is 16 bytes and level 1 is 4, so slice 1 starts at byte 20. The
    // memsets touch level 0 only and leave the 0xFF fill in both small levels.
    std::memset(array->GetImageData(), 0, 16);                  // slice 0 level 0 black
    std::memset(array->GetImageData() + array->GetSliceSize(), 200, 16);
    array->RebuildMipMap();
    // This is byte 36: 20 for slice 0, then 16 for level 0 of slice 1. The slices hold 0 and 200,
    // so a rebuild that mixed them would give neither value, and one that did nothing would leave
    // 255.
    const uint8_t* slice1Level1 = array->GetImageData() + array->GetSliceSize() + 16;
    EXPECT_EQ(0, array->GetImageData()[16]);
    EXPECT_EQ(200, slice1Level1[0]);

    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, kTexFormatRGBA32, true));
    // Eight colours fill level 0 of 2 x 2 x 2 exactly; level 1 is a single texel and takes just
    // the first.
    std::vector<ColorRGBAf> colors(8, ColorRGBAf(1, 0, 0, 1));
    EXPECT_TRUE(volume->SetPixels(colors.data(), 8, 0));
    EXPECT_TRUE(volume->SetPixels(colors.data(), 1, 1));
    LogCapture log;
    // A 2 x 2 x 2 volume has levels 0 and 1 only, so level 2 is refused with a message. Null
    // colours are refused too but silently, which is why the log holds one entry after both calls.
    EXPECT_FALSE(volume->SetPixels(colors.data(), 1, 2));
    EXPECT_FALSE(volume->SetPixels(nullptr, 1, 0));
    EXPECT_EQ("Invalid mip level", FirstError(log));
    EXPECT_EQ(1u, log.Count());
    const uint8_t red[4] = {255, 0, 0, 255};
    // Texel 7 starts at byte 28 and level 1 follows at byte 32, so the two checks meet at the
    // border between the levels.
    EXPECT_EQ(0, std::memcmp(volume->GetImageData() + 7 * 4, red, 4));   // last texel of level 0
    EXPECT_EQ(0, std::memcmp(volume->GetImageData() + 8 * 4, red, 4));   // level 1

    CubemapArray* compressed = Make<CubemapArray>();
    ASSERT_TRUE(compressed->InitializeTexture(8, 8, 1, kTexFormatDXT1, true));
    // A capture of its own keeps the "Invalid mip level" message above from being taken for the
    // first error here.
    LogCapture rebuildLog;
    compressed->RebuildMipMap();
    EXPECT_EQ("Rebuilding mipmaps of compressed CubemapArray textures is not supported", FirstError(rebuildLog));
}

TEST_F(BlockTextureTest, StoredFormsReadBackAsWritten)
{
    // The three blocks differ in shape: 11 texels of 4 bytes in each of 3 slices (132 bytes), 16 +
    // 2 + 1 single bytes for the Alpha8 volume (19), and 5 texels of 4 bytes in each of 12 faces
    // (240).
    Texture2DArray* array = Make<Texture2DArray>();
    ASSERT_TRUE(array->InitTexture(4, 2, 3, kTexFormatRGBA32, true));
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(4, 2, 2, kTexFormatAlpha8, true));
    CubemapArray* cubes = Make<CubemapArray>();
    ASSERT_TRUE(cubes->InitializeTexture(2, 2, 2, kTexFormatRGBA32, true));
    // The seed is fixed, so every run writes the same bytes and a failure can be repeated.
    std::mt19937 random(27);
    // The cast gives all three pairs one type, which the braced list needs in order to be looped
    // over.
    for (auto [data, size] : {std::pair{array->GetImageData(), array->GetDataSize()},
                              std::pair{volume->GetImageData(), volume->GetDataSize()},
                              std::pair{cubes->GetImageData(), uint64_t(cubes->GetDataSize())}})
        for (uint64_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(random());
    // Colour space and wrap mode are set before writing so that the check below covers settings as
    // well as sizes and pixels.
    array->SetStoredColorSpace(1);
    array->SetWrapMode(1);

    Texture2DArray* arrayCopy = Make<Texture2DArray>();
    ASSERT_TRUE(ReadObjectBytes(*arrayCopy, WriteObjectBytes(*array)));
    EXPECT_EQ(std::vector<int32_t>({4, 2, 3, 3, 1, 1}),
              std::vector<int32_t>({arrayCopy->GetDataWidth(), arrayCopy->GetDataHeight(), arrayCopy->GetDataDepth(),
                                    arrayCopy->CountMipmaps(), arrayCopy->GetStoredColorSpace(), arrayCopy->GetWrapMode()}));
    EXPECT_EQ(array->GetSliceSize(), arrayCopy->GetSliceSize());
    // Equal sizes are asserted before the memcmp, which would otherwise read past the end of a
    // shorter copy.
    ASSERT_EQ(array->GetDataSize(), arrayCopy->GetDataSize());
    EXPECT_EQ(0, std::memcmp(array->GetImageData(), arrayCopy->GetImageData(), array->GetDataSize()));

    Texture3D* volumeCopy = Make<Texture3D>();
    ASSERT_TRUE(ReadObjectBytes(*volumeCopy, WriteObjectBytes(*volume)));
    ASSERT_EQ(volume->GetDataSize(), volumeCopy->GetDataSize());
    EXPECT_EQ(3, volumeCopy->CountMipmaps());
    EXPECT_EQ(0, std::memcmp(volume->GetImageData(), volumeCopy->GetImageData(), volume->GetDataSize()));

    CubemapArray* cubesCopy = Make<CubemapArray>();
    ASSERT_TRUE(ReadObjectBytes(*cubesCopy, WriteObjectBytes(*cubes)));
    // Images are counted as faces: 2 cubes of 6.
    EXPECT_EQ(12, cubesCopy->GetImageCount());
    EXPECT_EQ(cubes->GetFaceSize(), cubesCopy->GetFaceSize());
    ASSERT_EQ(cubes->GetDataSize(), cubesCopy->GetDataSize());
    EXPECT_EQ(0, std::memcmp(cubes->GetImageData(), cubesCopy->GetImageData(), cubes->GetDataSize()));

    // A non-readable array written after its upload stores an empty "image data" and reads back
    // without a block.
    cubes->SetIsReadable(false);
    cubes->Apply(false);
    CubemapArray* uploaded = Make<CubemapArray>();
    ASSERT_TRUE(ReadObjectBytes(*uploaded, WriteObjectBytes(*cubes)));
    EXPECT_EQ(nullptr, uploaded->GetImageData());
    // The face size is 0 here, whereas an object that merely dropped its block after an upload
    // keeps it, as the upload test above shows.
    EXPECT_EQ(0u, uploaded->GetFaceSize());
    const size_t uploads = device.blockUploads.size();
    uploaded->UploadTexture();
    // With no block there is nothing to send, so the upload call must leave the device alone.
    EXPECT_EQ(uploads, device.blockUploads.size());
}

// Which 32-bit fields sit where in the written form of each kind (the name is empty).
struct StoredLayout
{
    const char* kind;
    std::function<Texture*()> make;   // a valid texture with data
    // Byte offsets of 32-bit values in the written form; byteCount is the length that stands
    // before the image data. They are written out by hand, so a change to the fields or to their
    // order in a stored form must be followed here.
    size_t width, count, format, mips, dataSize, byteCount;
};

// Adds what a single test body needs to run over all three kinds: a maker and field offsets for
// each, and helpers that pick the concrete class from the dimension.
class BlockTextureHostileTest : public BlockTextureTest
{
protected:
    std::vector<StoredLayout> Layouts()
    {
        return {
            {"Texture2DArray",
             [this] {
                 auto* a = Make<Texture2DArray>();
                 // EXPECT is used because the lambda returns a value, and ASSERT works only in
                 // functions that return void.
                 EXPECT_TRUE(a->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
                 return static_cast<Texture*>(a);
             },
             4, 12, 16, 20, 24, 52},
            {"Texture3D",
             [this] {
                 auto* v = Make<Texture3D>();
                 EXPECT_TRUE(v->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
                 return static_cast<Texture*>(v);
             },
             4, 12, 16, 20, 24, 48},
            {"CubemapArray",
             [this] {
                 auto* c = Make<CubemapArray>();
                 EXPECT_TRUE(c->InitializeTexture(4, 4, 2, kTexFormatRGBA32, false));
                 return static_cast<Texture*>(c);
             },
             4, 8, 12, 16, 20, 48},
        };
    }
    // Gives the bytes of the block that is really there, and 0 when the pointer is null whatever
    // size the texture reports. A dimension that is neither a 2D array nor a volume is taken for a
    // cube array, so only these three kinds may be passed.
    static uint64_t BlockSize(Texture& texture)
    {
        if (texture.GetDimension() == kTexDim2DArray)
        {
            auto& a = static_cast<Texture2DArray&>(texture);
            return a.GetImageData() != nullptr ? a.GetDataSize() : 0;
        }
        if (texture.GetDimension() == kTexDim3D)
        {
            auto& v = static_cast<Texture3D&>(texture);
            return v.GetImageData() != nullptr ? v.GetDataSize() : 0;
        }
        auto& c = static_cast<CubemapArray&>(texture);
        return c.GetImageData() != nullptr ? c.GetDataSize() : 0;
    }
    // Calls the upload through the concrete class, chosen by dimension as in BlockSize and with
    // the same limit on what may be passed.
    static void Upload(Texture& texture)
    {
        if (texture.GetDimension() == kTexDim2DArray)
            static_cast<Texture2DArray&>(texture).UploadTexture();
        else if (texture.GetDimension() == kTexDim3D)
            static_cast<Texture3D&>(texture).UploadTexture();
        else
            static_cast<CubemapArray&>(texture).UploadTexture();
    }
};

TEST_F(BlockTextureHostileTest, StoredSizesThatDoNotMatchTheDataAreRefused)
{
    struct Case
    {
        const char* what;
        // A pointer to member names the field to damage without its offset, so the seven cases
        // here serve all three layouts and give 21 runs.
        size_t StoredLayout::*field;
        int32_t value;   // INT32_MAX + 1 below means "the valid value plus 4"
    };
    // This marks a value worked out per layout. It is one above INT32_MIN because INT32_MIN itself
    // is a real test value in the table.
    constexpr int32_t kValidPlusFour = INT32_MIN + 1;
    // The two counts fail in different ways: 2^31 is negative as a signed value, while 2^30 is
    // positive, yet times a 64-byte slice it is 2^36, which wraps to 0 in 32 bits. A 4 x 4 image
    // has at most 3 levels, so 30 cannot fit.
    const Case cases[] = {
        {"width 0x7fffffff", &StoredLayout::width, 0x7fffffff},
        {"count 2^31", &StoredLayout::count, INT32_MIN},
        {"count 2^30", &StoredLayout::count, 0x40000000},
        {"invalid format", &StoredLayout::format, 999},
        {"more mips than the size has", &StoredLayout::mips, 30},
        {"data size over its image data", &StoredLayout::dataSize, kValidPlusFour},
        {"image data shorter than the data size", &StoredLayout::byteCount, 4},
    };
    for (const StoredLayout& layout : Layouts())
        for (const Case& c : cases)
        {
            Texture* source = layout.make();
            const TransferBytes valid = WriteObjectBytes(*source);
            int32_t value = c.value;
            if (value == kValidPlusFour)
            {
                // Reads the valid number from the written form and adds 4, one RGBA32 texel, so a
                // stored 128 would become 132. The mismatch is then small and the number itself
                // still plausible.
                std::memcpy(&value, valid.data() + layout.*c.field, 4);
                value += 4;
            }
            LogCapture log;
            // The target already holds a valid block of its own, so the empty state checked below
            // shows that a refused read also clears what was there before.
            Texture* texture = layout.make();
            const size_t uploads = device.blockUploads.size();
            // The result of the read is not checked; the test judges the state of the texture, the
            // message and the uploads.
            ReadObjectBytes(*texture, Patched(valid, layout.*c.field, value));
            EXPECT_EQ(0u, BlockSize(*texture)) << layout.kind << ": " << c.what;
            EXPECT_EQ(0, texture->GetDataWidth()) << layout.kind << ": " << c.what;
            EXPECT_NE(std::string::npos, log.Console().find("has stored sizes that do not match its data"))
                << layout.kind << ": " << c.what;
            // Uploading after the refusal checks that the cleared texture sends nothing to the
            // device.
            Upload(*texture);
            EXPECT_EQ(uploads, device.blockUploads.size()) << layout.kind << ": " << c.what;
        }
}

TEST_F(BlockTextureHostileTest, EveryTruncationReadsWithoutCrashing)
{
    // One capture spans all the reads; its content is not checked, since how much is logged may
    // vary with where the bytes end.
    LogCapture log;
    for (const StoredLayout& layout : Layouts())
    {
        const TransferBytes valid = WriteObjectBytes(*layout.make());
        // Starts with no bytes at all and stops one short of the full form, so every cut falls
        // before, inside or between fields, or within the image data.
        for (size_t size = 0; size < valid.size(); ++size)
        {
            TransferBytes cut(MemLabel::Test);
            cut.assign(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
            // A fresh texture with its own block is made for each length, so no read starts from
            // the state an earlier cut left behind.
            Texture* texture = layout.make();
            ReadObjectBytes(*texture, cut);
            // Whatever was kept is whole: an upload never reads past it.
            const size_t uploads = device.blockUploads.size();
            Upload(*texture);
            // Either outcome is accepted: a cut may leave no block, and then nothing is uploaded.
            // If something is uploaded, its length must equal the block the texture holds.
            if (device.blockUploads.size() > uploads)
            {
                EXPECT_EQ(BlockSize(*texture), device.blockUploads.back().upload.bytes.size()) << layout.kind << size;
            }
            // The loop makes one texture for each byte of the stored form, more than 768 for the
            // cube array, so each is cleaned up before the next.
            texture->MainThreadCleanup();
        }
    }
}

TEST_F(BlockTextureTest, LowerResBlitTextureStandsForTheSurface)
{
    FixedSizeScreenManager screen;
    LowerResBlitTexture& blit = screen.GetLowerResBlitTexture();
    // A second request must give the same object, not a new texture.
    EXPECT_EQ(&blit, &screen.GetLowerResBlitTexture());
    EXPECT_EQ(61u, blit.GetHideFlags());
    EXPECT_EQ(kTexDim2D, blit.GetDimension());
    blit.SetFilterMode(0);
    blit.SetWrapMode(1);
    blit.UploadToGfxDevice();
    // Filter, wrap and upload calls must leave no trace on the device, neither sampler settings
    // nor pixels.
    EXPECT_TRUE(device.params.empty());
    EXPECT_TRUE(device.uploads.empty());
    ImageReference target;
    // There are no pixels to hand out, so extraction reports failure.
    EXPECT_FALSE(blit.ExtractImage(target, 0));
    float x = 0, y = 0;
    blit.SetSurfaceSize(640, 480, false);
    blit.GetTexelSize(x, y);
    // The texel size is the inverse of the surface size, 1/640 by 1/480.
    EXPECT_EQ(std::vector<float>({1.0f / 640, 1.0f / 480}), std::vector<float>({x, y}));
    blit.SetSurfaceSize(640, 480, true);
    blit.GetTexelSize(x, y);
    // With the last argument true the y size turns negative while its magnitude stays the same.
    EXPECT_EQ(-1.0f / 480, y);
    EXPECT_EQ(640, blit.GetDataWidth());
    // The release comes last because blit is a reference to the texture that the manager hands
    // out.
    screen.ReleaseLowerResBlitTexture();
}
}  // namespace
