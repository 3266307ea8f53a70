// The texture base and Texture2D over a recording device: sampler settings and the anisotropy
// policy, creation limits, the upload with scaling, the unscaled copy, the master texture limit
// and the placeholder, the release of the CPU copy, and the stored form.
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
// The table covers each way the level is decided. Filter mode 0 gives 1 even when forced, and so
// does a texture level of 0. Forcing lifts 3 to 9, a per-texture 40 is cut to 16, 4 passes
// unchanged, and the disabled mode turns 8 into 1.
TEST_F(TextureTest, AnisotropyLevelFollowsModeAndLimits)
{
    struct Case
    {
        int32_t mode, filter, aniso, level;
    };
    const Case cases[] = {
        {kAnisoPerTexture, 1, 0, 1},  {kAnisoForced, 0, 3, 1},      {kAnisoForced, 1, 0, 1},
        {kAnisoForced, 1, 3, 9},      {kAnisoPerTexture, 1, 40, 16}, {kAnisoPerTexture, 2, 4, 4},
        {kAnisoDisabled, 2, 8, 1},
    };
    for (const Case& c : cases)
    {
        // GetAnisoLevel receives just the texture's settings and takes the mode from global state,
        // so the mode has to be set before each call.
        Texture::SetAnisotropicMode(c.mode, true);
        GLTextureSettings settings;
        settings.m_FilterMode = c.filter;
        settings.m_Aniso = c.aniso;
        EXPECT_EQ(c.level, GetAnisoLevel(settings)) << c.mode << " " << c.filter << " " << c.aniso;
    }
}

// Changing the global mode has to reach textures that already exist, without a call on the texture
// itself. The level of 3 set here becomes 9 on the device.
TEST_F(TextureTest, ForcedModeReappliesEveryTexture)
{
    Texture2D* texture = MakeRGBA(8, 8, false);
    texture->SetAnisoLevel(3);
    // SetAnisoLevel may have sent settings of its own. Without this clear, the check for a
    // non-empty list could pass without the mode change having done anything.
    device.params.clear();
    Texture::SetAnisotropicMode(kAnisoForced);
    ASSERT_FALSE(device.params.empty());
    EXPECT_EQ(9, device.params.back().settings.anisotropy);
    device.params.clear();
    Texture::SetAnisotropicMode(kAnisoForced);   // unchanged: nothing re-applied
    EXPECT_TRUE(device.params.empty());
}

// The accepted range is 1 to 16, and 0 and 17 each lie one step outside it. Both are logged, yet
// the getter returns them unclamped, so the check is a report and not a correction.
// ResetGlobalState in TearDown keeps these limits from reaching the next test.
TEST_F(TextureTest, LimitsOutOfRangeAreReportedAndKept)
{
    LogCapture log;
    Texture::SetGlobalAnisoLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    int32_t minimum = 0, maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(0, minimum);
    EXPECT_EQ(17, maximum);
}

// With support 0 or 1 a 2D texture goes from the default wrap 0 to 1, while full support, 2,
// leaves it at 0. The 3D case has support 1 and still keeps 0, which shows that the rule looks at
// the dimension too.
TEST_F(TextureTest, NonPowerOfTwo2DTexturesClampWithoutFullSupport)
{
    struct Case
    {
        int32_t npotSupport, dimension, wrap;
    };
    const Case cases[] = {{1, kTexDim2D, 1}, {2, kTexDim2D, 0}, {1, kTexDim3D, 0}, {0, kTexDim2D, 1}};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        device.params.clear();
        // Works on a bare id, so no texture object is needed and the device records exactly one
        // set of parameters per call.
        ApplyTextureSettings(GLTextureSettings(), 77, c.dimension, false, 0, 2, true);
        ASSERT_EQ(1u, device.params.size());
        EXPECT_EQ(c.wrap, device.params[0].settings.wrapU) << c.npotSupport << " " << c.dimension;
        EXPECT_EQ(-1, device.params[0].settings.compareMode);
    }
}

// Setters compare with the stored value before they call the device. Writing back the current
// filter, wrap and name therefore records nothing, and the later changes record one entry each.
// That count also depends on the default filter mode being something other than 0.
TEST_F(TextureTest, UnchangedSettingsAndNamesDoNotReachTheDevice)
{
    Texture2D* texture = MakeRGBA(8, 8, false);
    texture->SetName("Rock");
    device.params.clear();
    device.names.clear();
    texture->SetFilterMode(texture->GetFilterMode());
    texture->SetWrapMode(texture->GetWrapMode());
    texture->SetName("Rock");
    EXPECT_TRUE(device.params.empty());
    EXPECT_TRUE(device.names.empty());
    texture->SetFilterMode(0);
    texture->SetName("Stone");
    EXPECT_EQ(1u, device.params.size());
    ASSERT_EQ(1u, device.names.size());
    EXPECT_EQ("Stone", device.names[0].second);
}

// These values hold before InitTexture has run: with no image the texel size is 1 by 1 and not a
// division by zero, and the level and image counts are 1.
TEST_F(TextureTest, FreshTextureDefaults)
{
    Texture2D* texture = Make();
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_EQ(1.0f, x);
    EXPECT_EQ(1.0f, y);
    EXPECT_EQ(1, texture->CountMipmaps());
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(2, texture->GetShadowSamplingMode());
    EXPECT_EQ(0, texture->GetVRUsage());
    EXPECT_TRUE(texture->GetIsReadable());
    EXPECT_NE(0u, texture->GetTextureID());
    EXPECT_EQ(1, texture->GetImageCount());
    // The second id is non-zero although no unscaled copy has been made, so a non-zero id says
    // nothing about whether the copy exists. HasUnscaledCopy answers that.
    EXPECT_NE(0u, texture->GetUnscaledTextureID());
}

// Two kinds of refusal are told apart: bad sides and formats are logged, while a total size that
// is too big fails without a message. The fourth case needs 16384 * 16384 * 16 bytes = 2^32, one
// more than 32 bits can hold. The last has 4 MiB images, but 2^30 of them. In each case no CPU
// data may be left behind.
TEST_F(TextureTest, CreationRefusesOutOfRangeSizesAndFormats)
{
    struct Case
    {
        int32_t width, height, format, flags, imageCount;
        const char* message;   // null: refused silently
    };
    const Case cases[] = {
        {16385, 1, kTexFormatRGBA32, 0, 1, "Texture has out of range width / height"},
        {0x7fffffff, 4, kTexFormatRGBA32, 0, 1, "Texture has out of range width / height"},
        {4, 4, 28, 0, 1, "TextureFormat is invalid!"},
        {16384, 16384, kTexFormatARGBFloat, 0, 1, nullptr},   // 4 GiB: beyond 32 bits
        {1024, 1024, kTexFormatRGBA32, 1, 0x40000000, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier message from satisfying Contains, and lets
        // the silent cases check for a count of exactly 0.
        LogCapture log;
        Texture2D* texture = Make();
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, c.flags, c.imageCount, -1, 0)) << c.width;
        EXPECT_EQ(nullptr, texture->GetCPUData());
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
        else
        {
            EXPECT_EQ(0u, log.Count());
        }
    }
}

TEST_F(TextureTest, UnsupportedFloatFormatsAreRefused)
{
    LogCapture log;
    // Alters the live capabilities, which TearDown puts back. The number in the expected message
    // is the value of the format constant.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBAHalf] = false;
    EXPECT_FALSE(Make()->InitTexture(4, 4, kTexFormatRGBAHalf, 0, 1, -1, 0));
    EXPECT_TRUE(log.Contains("TextureFormat 17 is not supported on this platform"));
}

// A size of 100 x 60 is not a power of two, yet goes up unchanged in all three cases: support 2
// takes it with or without mips, support 1 takes it without them. Support 1 with mips is the case
// that needs scaling, covered by the next test.
TEST_F(TextureTest, UploadsAsIsWhereTheDeviceTakesTheSize)
{
    struct Case
    {
        int32_t npotSupport;
        bool mips;
    };
    for (const Case c : {Case{2, true}, Case{1, false}, Case{2, false}})
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        device.uploads.clear();
        Texture2D* texture = MakeRGBA(100, 60, c.mips);
        texture->UploadTexture();
        ASSERT_EQ(1u, device.uploads.size()) << c.npotSupport;
        const auto& upload = device.uploads[0];
        EXPECT_EQ(texture->GetTextureID(), upload.texture);
        EXPECT_EQ(100, upload.width);
        EXPECT_EQ(60, upload.height);
        // Halving 100 gives 100, 50, 25, 12, 6, 3, 1, which makes 7 levels; the longer side
        // decides the count.
        EXPECT_EQ(c.mips ? 7 : 1, upload.mipCount);
        EXPECT_EQ(3u, upload.flags);   // readable
        EXPECT_FALSE(texture->HasUnscaledCopy());
        EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetTextureID()));
        const SharedTextureData& data = *texture->GetCPUData();
        // Compares one whole image, all levels included, since the image size covers the mip
        // chain.
        EXPECT_EQ(0, std::memcmp(data.GetData(), upload.bytes.data(), static_cast<size_t>(data.GetImageSize())));
    }
}

// Support 1 together with mips forces power-of-two sides, so 100 x 60 becomes 128 x 64. Two device
// textures result: the stretched image under the main id first, then the padded copy under the
// unscaled id. Tests index the uploads by that order.
TEST_F(TextureTest, RestrictedDevicesGetAScaledImageAndAPaddedCopy)
{
    GetGraphicsCaps().npotSupport = 1;
    Texture2D* texture = MakeRGBA(100, 60, true);
    texture->UploadTexture();
    ASSERT_EQ(2u, device.uploads.size());
    const auto& scaled = device.uploads[0];
    const auto& padded = device.uploads[1];
    EXPECT_EQ(texture->GetTextureID(), scaled.texture);
    EXPECT_EQ(128, scaled.width);
    EXPECT_EQ(64, scaled.height);
    EXPECT_TRUE(texture->HasUnscaledCopy());
    EXPECT_EQ(texture->GetUnscaledTextureID(), padded.texture);
    EXPECT_NE(texture->GetTextureID(), padded.texture);
    EXPECT_EQ(1u, padded.flags);
    EXPECT_EQ(128, padded.width);
    // The padded copy holds the texels at the origin and repeats the last column and row.
    auto texel = [&](int32_t x, int32_t y) { return padded.bytes.data() + (static_cast<size_t>(y) * 128 + x) * 4; };
    // MakeRGBA stored x in the first channel and y in the second, so the values name the source
    // texel. Texel (42, 17) is unmoved, column 120 repeats column 99, and row 63 repeats row 59.
    EXPECT_EQ(42, texel(42, 17)[0]);
    EXPECT_EQ(17, texel(42, 17)[1]);
    EXPECT_EQ(99, texel(120, 10)[0]);
    EXPECT_EQ(59, texel(5, 63)[1]);
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    // The texel size comes from the original 100 x 60 and not from the 128 x 64 on the device.
    EXPECT_FLOAT_EQ(1.0f / 100.0f, x);
    EXPECT_FLOAT_EQ(1.0f / 60.0f, y);
    EXPECT_EQ(texture, Texture::FindTextureByID(texture->GetUnscaledTextureID()));
    // Comparing the whole list fixes the number of deletions and their order: the main id, then
    // the unscaled one.
    const std::vector<TextureID> both{texture->GetTextureID(), texture->GetUnscaledTextureID()};
    texture->UnloadFromGfxDevice(false);
    EXPECT_EQ(both, device.deleted);
    EXPECT_FALSE(texture->HasUnscaledCopy());
}

TEST_F(TextureTest, SingleChannelFormatsAreScaledAndPaddedWithoutNPOTSupport)
{
    // A horizontal ramp of 6 x 3 texels with mips: scaled to 8 x 4 and padded to 8 x 4.
    struct Case
    {
        int32_t format, bytes;
        uint32_t step;
    };
    // The steps are chosen to fit the texel: the largest value is 5 * 40 + 2 = 202 in one byte and
    // 5 * 10000 + 2 = 50002 in two. A bigger step would wrap and break the rising ramp.
    for (const Case c : {Case{kTexFormatAlpha8, 1, 40}, Case{kTexFormatR16, 2, 10000}})
    {
        GetGraphicsCaps().npotSupport = 0;
        device.uploads.clear();
        Texture2D* texture = Make();
        ASSERT_TRUE(texture->InitTexture(6, 3, c.format, Texture2D::kMipmapMask, 1, -1, 0));
        SharedTextureData& data = *texture->GetCPUData();
        auto write = [&](uint8_t* at, uint32_t value) { std::memcpy(at, &value, c.bytes); };   // little-endian host
        auto read = [&](const uint8_t* at) { uint32_t value = 0; std::memcpy(&value, at, c.bytes); return value; };
        int64_t offset = 0;
        for (int32_t level = 0; level < texture->CountMipmaps(); ++level)
        {
            // The levels are 6 x 3, 3 x 1 and 1 x 1. The clamp to 1 matters on the last one, where
            // 3 >> 2 would give a height of 0.
            const int32_t w = std::max(6 >> level, 1), h = std::max(3 >> level, 1);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    write(data.GetData() + offset + (y * w + x) * c.bytes, x * c.step + y);
            // Levels lie one after another without padding, so each starts where the previous one
            // ends: for one-byte texels at 0, 18 and 21.
            offset += static_cast<int64_t>(w) * h * c.bytes;
        }
        texture->UploadTexture();
        ASSERT_EQ(2u, device.uploads.size()) << c.format;
        const auto& scaled = device.uploads[0];
        const auto& padded = device.uploads[1];
        EXPECT_EQ(c.format, scaled.format);
        EXPECT_EQ(8, scaled.width);
        EXPECT_EQ(4, scaled.height);
        // The level count follows the scaled size: the source has 3 levels, but 8 x 4 has 4 (8, 4,
        // 2, 1).
        EXPECT_EQ(4, scaled.mipCount);
        EXPECT_EQ(texture->GetUnscaledTextureID(), padded.texture);
        // Both uploads are 8 texels wide, so one reader with a fixed row length of 8 serves the
        // two of them.
        auto at = [&](const auto& upload, int32_t x, int32_t y) { return read(upload.bytes.data() + (y * 8 + x) * c.bytes); };
        // The scaled ramp runs from the first texel's value to the last one's, rising across the row.
        EXPECT_NEAR(0.0, at(scaled, 0, 0), c.step / 2.0) << c.format;
        // Half a step of tolerance leaves room for filtering and rounding: for Alpha8 the right
        // end must lie within 20 of 200.
        EXPECT_NEAR(5.0 * c.step, at(scaled, 7, 0), c.step / 2.0) << c.format;
        // Strictly greater is the point here. Stretching 6 columns to 8 by repeating the nearest
        // one would give equal neighbours and fail, so the values have to be interpolated.
        for (int32_t x = 1; x < 8; ++x)
            EXPECT_GT(at(scaled, x, 0), at(scaled, x - 1, 0)) << c.format << " x " << x;
        // The padded copy keeps the texels at the origin and repeats the last column and row.
        EXPECT_EQ(4 * c.step + 1, at(padded, 4, 1)) << c.format;
        // Column 7 lies in the padding and takes column 5 of the same row: 5 * 40 + 1 = 201 for
        // Alpha8.
        EXPECT_EQ(5 * c.step + 1, at(padded, 7, 1)) << c.format;
        EXPECT_EQ(3 * c.step + 2, at(padded, 3, 3)) << c.format;
        // Outside in both directions: column 6 falls back to 5 and row 3 to row 2, giving 202 for
        // Alpha8.
        EXPECT_EQ(5 * c.step + 2, at(padded, 6, 3)) << c.format;
    }
}

// The limit is a wish for how many levels to skip, cut short when a side would fall below 8. For
// 64 x 16 and limit 2, the second skip would make the height 4, so one level goes and 32 x 8 with
// 6 of 7 levels is uploaded. Limit 9 on 64 x 64 stops at 8 x 8. With limit 0 a device maximum of
// 32 still forces one skip.
TEST_F(TextureTest, MasterLimitDropsTopLevelsButNoSideBelowEight)
{
    struct Case
    {
        int32_t width, height, limit, maxSize;
        int32_t uploadedWidth, uploadedHeight, uploadedLevels;
    };
    const Case cases[] = {
        {64, 16, 2, 16384, 32, 8, 6},       // 16 >> 2 is below 8: one level only
        {64, 64, 2, 16384, 16, 16, 5},
        {64, 64, 0, 32, 32, 32, 6},         // beyond the device maximum
        {64, 64, 9, 16384, 8, 8, 4},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().maxTextureSize = c.maxSize;
        Texture::SetMasterTextureLimit(c.limit, false);
        device.uploads.clear();
        Texture2D* texture = MakeRGBA(c.width, c.height, true);
        texture->UploadTexture();
        ASSERT_EQ(1u, device.uploads.size());
        // MakeRGBA wrote the level number into the third channel, so byte 2 of the upload tells
        // which source level came first. For the first case that is 7 - 6 = 1.
        const auto& upload = device.uploads[0];
        EXPECT_EQ(c.uploadedWidth, upload.width) << c.width << "x" << c.height << " limit " << c.limit;
        EXPECT_EQ(c.uploadedHeight, upload.height);
        EXPECT_EQ(c.uploadedLevels, upload.mipCount);
        // The first uploaded level is the source's level of that size.
        EXPECT_EQ(static_cast<uint8_t>(CalculateMipMapCount(c.width, c.height) - c.uploadedLevels), upload.bytes[2]);
    }
}

// Without mips there is no smaller level to fall back on when 128 exceeds the device maximum of
// 64. Creation still succeeds, because this maximum takes effect at upload. A 1 x 1 texture then
// goes up in place of the image, so the id still gets a device texture.
TEST_F(TextureTest, TooLargeEvenAtTheLastLevelUploadsThePlaceholder)
{
    GetGraphicsCaps().maxTextureSize = 64;
    Texture2D* texture = MakeRGBA(128, 8, false);
    texture->UploadTexture();
    ASSERT_EQ(1u, device.uploads.size());
    const auto& upload = device.uploads[0];
    EXPECT_EQ(1, upload.width);
    EXPECT_EQ(1, upload.height);
    EXPECT_EQ(kTexFormatARGB32, upload.format);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}), upload.bytes);
}

// Once the CPU copy is gone, whatever needs texels has to refuse: extraction and a second upload
// log a message, and a new master limit passes the texture by. The upload count stays at 1
// throughout, so the device texture made by Apply is the one that remains.
TEST_F(TextureTest, NonReadableTexturesDropTheirCPUCopyAfterUpload)
{
    Texture2D* texture = MakeRGBA(16, 16, true);
    texture->Apply(false, true);
    ASSERT_EQ(1u, device.uploads.size());
    // A readable texture uploads with flags 3, as the as-is upload test expects; here the value is
    // 1.
    EXPECT_EQ(1u, device.uploads[0].flags);
    EXPECT_EQ(nullptr, texture->GetCPUData());
    EXPECT_FALSE(texture->CanReload());
    LogCapture log;
    uint8_t pixels[16 * 16 * 4];
    // The 64 is the row length in bytes, 16 texels of 4 bytes, and matches the buffer above.
    ImageReference destination{kTexFormatRGBA32, 16, 16, 64, pixels};
    EXPECT_FALSE(texture->ExtractImage(destination, kBlitCopy, 0));
    EXPECT_TRUE(log.Contains("Texture is not accessible."));
    texture->UploadTexture();
    EXPECT_TRUE(log.Contains("No texture data available to upload"));
    Texture::SetMasterTextureLimit(1, true);   // unreloadable: left alone
    EXPECT_EQ(1u, device.uploads.size());
}

TEST_F(TextureTest, MasterLimitChangeReuploadsReloadableTextures)
{
    Texture2D* texture = MakeRGBA(32, 32, true);
    texture->UploadTexture();
    // Passing true re-uploads existing textures at once; the limit test above passes false because
    // its textures are made afterwards. With limit 1 the 32 x 32 image starts at its 16 x 16
    // level.
    Texture::SetMasterTextureLimit(1, true);
    ASSERT_EQ(2u, device.uploads.size());
    EXPECT_EQ(16, device.uploads[1].width);
    Texture::SetMasterTextureLimit(1, true);   // unchanged
    EXPECT_EQ(2u, device.uploads.size());
}

TEST_F(TextureTest, ApplyRebuildsMipsOfUncompressedData)
{
    Texture2D* texture = MakeRGBA(4, 4, true);
    SharedTextureData* data = texture->GetCPUData();
    // Overwrites level 0 alone, 64 bytes. The smaller levels keep MakeRGBA's values until Apply
    // rebuilds them, so finding 200 in the 1 x 1 level proves the rebuild: it held 0 in its first
    // channel and 255 in its last. The average of equal values is 200 again, whatever the filter
    // rounds.
    std::memset(data->GetData(), 200, 4 * 4 * 4);
    texture->Apply(true, false);
    const PixelBufferView last = texture->GetCPUData()->GetImage(0, 2);
    EXPECT_EQ(200, last.data[0]);
    EXPECT_EQ(200, device.uploads.back().bytes.back());
}

// An id has one owner at a time. A second Set returns false and leaves the first texture in place,
// and Remove returns true just once per entry, so callers can tell whether they changed anything.
TEST_F(TextureTest, TextureObjectMapKeepsTheFirstOwner)
{
    Texture2D* first = Make();
    Texture2D* second = Make();
    EXPECT_TRUE(TextureObjectMap::Set(900, first));
    EXPECT_FALSE(TextureObjectMap::Set(900, second));
    EXPECT_EQ(first, Texture::FindTextureByID(900));
    EXPECT_TRUE(TextureObjectMap::Remove(900));
    EXPECT_FALSE(TextureObjectMap::Remove(900));
}

// The stored form of a Texture2D, laid out by hand.
class TextureStream : public BasicStoredStream<TextureStream>
{
public:
    using BasicStoredStream::BasicStoredStream;
    // The call order is the byte layout, so a field moved here shifts all that follow. The bool
    // takes a single byte, and Align pads it before the next integer. The constants after the
    // image count are settings; the round-trip test reads back filter mode 2, anisotropy 4, wrap 1
    // and colour space 1 from them.
    TextureStream& Header(const std::string& name, int32_t width, int32_t height, int32_t imageSize, int32_t format,
                          int32_t mipCount, bool readable, int32_t imageCount)
    {
        return String(name).Int(width).Int(height).Int(imageSize).Int(format).Int(mipCount).Bool(readable).Align()
            .Int(imageCount).Int(2).Int(2).Int(4).Float(0.5f).Int(1).Int(0).Int(1);
    }
    // Closes the Texture2D form with the place of external texel data. The inline byte count and
    // the bytes themselves must be written between Header and this call; a cube map has one more
    // integer after it.
    TextureStream& Stream(uint32_t offset, uint32_t size, const std::string& path)
    {
        return Value(offset).Value(size).String(path);
    }
};

TEST_F(TextureTest, StoredFormReadsAndWritesBack)
{
    std::vector<uint8_t> texels(4 * 2 * 4 + 2 * 1 * 4);
    // Multiplying by 7 gives 40 different byte values even after wrapping at 256, so texels that
    // were shifted or swapped would not compare equal.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint8_t>(i * 7);
    const TransferBytes bytes = TextureStream()
                                    .Header("Brick", 4, 2, 40, kTexFormatRGBA32, 3, true, 1)
                                    .Int(40)
                                    .Bytes(texels.data(), 40)
                                    .Stream(0, 0, "")
                                    .Get();
    Texture2D* texture = Make();
    ASSERT_TRUE(ReadObjectBytes(*texture, bytes));
    EXPECT_STREQ("Brick", texture->GetName());
    EXPECT_EQ(4, texture->GetDataWidth());
    EXPECT_EQ(3, texture->CountMipmaps());
    EXPECT_EQ(2, texture->GetFilterMode());
    EXPECT_EQ(4, texture->GetAnisoLevel());
    EXPECT_EQ(1, texture->GetWrapMode());
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    ASSERT_NE(nullptr, texture->GetCPUData());
    EXPECT_EQ(0, std::memcmp(texels.data(), texture->GetCPUData()->GetData(), 40));
    const TransferBytes written = WriteObjectBytes(*texture);
    // The sizes are compared first, which keeps std::equal from reading past the end of the
    // original when more was written than read.
    EXPECT_TRUE(written.size() == bytes.size() && std::equal(written.begin(), written.end(), bytes.begin()));
}

// The texels cannot be recovered after Apply has released them, so the writer stores size 0,
// format 0 and one level. The result must be readable again, not an 8 x 8 header without its data.
TEST_F(TextureTest, WritingWithoutCPUDataStoresAnEmptyTexture)
{
    Texture2D* texture = MakeRGBA(8, 8, false);
    texture->Apply(false, true);
    Texture2D* copy = Make();
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(*texture)));
    EXPECT_EQ(0, copy->GetDataWidth());
    EXPECT_EQ(1, copy->CountMipmaps());
    EXPECT_EQ(0, copy->GetTextureFormat());
}

TEST_F(TextureTest, StoredSizesThatDoNotMatchTheDataAreRefused)
{
    struct Case
    {
        const char* what;
        int32_t width, height, imageSize, format, mipCount, imageCount, byteCount;
    };
    // The valid form is 4 x 4 RGBA32 with 64 bytes, and each row breaks it in one way. The two big
    // image counts matter for the width of the arithmetic: 64 * 2^30 is 2^36, which is 0 in 32
    // bits and would look like a small size. Nine levels fail because 4 x 4 has three.
    const Case cases[] = {
        {"data above size x count", 4, 4, 64, kTexFormatRGBA32, 1, 1, 128},
        {"huge width", 0x7fffffff, 4, 64, kTexFormatRGBA32, 1, 1, 64},
        {"image count 2^31", 4, 4, 64, kTexFormatRGBA32, 1, INT32_MIN, 64},
        {"huge image count", 4, 4, 64, kTexFormatRGBA32, 1, 0x40000000, 64},
        {"image size above the chain", 4, 4, 0x7fffffff, kTexFormatRGBA32, 1, 1, 0},
        {"invalid format", 4, 4, 64, 28, 1, 1, 64},
        {"more levels than the size has", 4, 4, 64, kTexFormatRGBA32, 9, 1, 64},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> texels(static_cast<size_t>(std::max(c.byteCount, 0)), 9);
        const TransferBytes bytes = TextureStream()
                                        .Header("Bad", c.width, c.height, c.imageSize, c.format, c.mipCount, true,
                                                c.imageCount)
                                        .Int(c.byteCount)
                                        .Bytes(texels.data(), texels.size())
                                        .Stream(0, 0, "")
                                        .Get();
        LogCapture log;
        Texture2D* texture = Make();
        // The return value is left unchecked. What counts is the state afterwards: no CPU data,
        // width 0 and the message in the log.
        ReadObjectBytes(*texture, bytes);
        EXPECT_EQ(nullptr, texture->GetCPUData()) << c.what;
        EXPECT_EQ(0, texture->GetDataWidth()) << c.what;
        EXPECT_NE(std::string::npos, log.Console().find("has stored sizes that do not match its data")) << c.what;
        texture->UploadTexture();   // nothing to upload, no crash
    }
}

TEST_F(TextureTest, EveryTruncationReadsWithoutCrashing)
{
    std::vector<uint8_t> texels(64, 3);
    const TransferBytes bytes = TextureStream()
                                    .Header("Cut", 4, 4, 64, kTexFormatRGBA32, 1, true, 1)
                                    .Int(64)
                                    .Bytes(texels.data(), 64)
                                    .Stream(8, 64, "tex.resS")
                                    .Get();
    LogCapture log;
    // Feeds every proper prefix of the stream, from no bytes up to one byte short, so the data
    // ends once inside each field, the texels and the path included.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        TransferBytes cut(MemLabel::Test);
        cut.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
        Texture2D* texture = Make();
        ReadObjectBytes(*texture, cut);
        if (const SharedTextureData* data = texture->GetCPUData())
        {
            // If a buffer exists at all, it must cover image size times image count. The upload
            // below trusts those two numbers, so a shorter buffer would be read past its end.
            EXPECT_GE(data->GetDataSize(), static_cast<size_t>(data->GetImageSize() * data->GetImageCount()));
        }
        texture->UploadTexture();
    }
}

// The header promises 64 * 64 * 4 = 16384 bytes, but none are stored inline. For a texture that is
// not readable the read succeeds without a CPU buffer and keeps the path and offset, which say
// where the texels are.
TEST_F(TextureTest, StreamedNonReadableTexturesAllocateNothing)
{
    const TransferBytes bytes = TextureStream()
                                    .Header("Far", 64, 64, 16384, kTexFormatRGBA32, 1, false, 1)
                                    .Int(0)
                                    .Stream(4096, 16384, "level.resS")
                                    .Get();
    Texture2D* texture = Make();
    ASSERT_TRUE(ReadObjectBytes(*texture, bytes));
    EXPECT_EQ(nullptr, texture->GetCPUData());
    EXPECT_EQ("level.resS", std::string(texture->GetStreamData().path.c_str()));
    EXPECT_EQ(4096u, texture->GetStreamData().offset);
}

TEST_F(TextureTest, OtherByteOrderSwaps16BitTexelsOnly)
{
    for (const int32_t format : {kTexFormatRGB565, kTexFormatRGBA32})
    {
        const uint8_t texels[4] = {1, 2, 3, 4};
        // Both formats fill the same 4 bytes: two texels of 2 bytes or one of 4. The RGB565 pairs
        // 1 2 and 3 4 are swapped into 2 1 and 4 3. RGBA32 stores one byte per channel, so its
        // order has no endianness and stays.
        const int32_t width = format == kTexFormatRGB565 ? 2 : 1;
        const TransferBytes bytes = TextureStream(true)
                                        .Header("Swapped", width, 1, 4, format, 1, true, 1)
                                        .Int(4)
                                        .Bytes(texels, 4)
                                        .Stream(0, 0, "")
                                        .Get();
        Texture2D* texture = Make();
        ASSERT_TRUE(ReadObjectBytes(*texture, bytes, kSwapEndianess));
        ASSERT_NE(nullptr, texture->GetCPUData());
        const uint8_t* read = texture->GetCPUData()->GetData();
        if (format == kTexFormatRGB565)
            EXPECT_EQ((std::vector<uint8_t>{2, 1, 4, 3}), std::vector<uint8_t>(read, read + 4));
        else
            EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(read, read + 4));
    }
}

TEST_F(TextureTest, CubemapCreationWantsSquarePowerOfTwoFaces)
{
    struct Case
    {
        int32_t npotSupport, width, height, flags;
        const char* message;   // null: created
    };
    // Support 1 accepts 48 x 48 faces without mips and refuses them with mips, support 0 refuses
    // both, and support 2 takes them. The 32 x 16 case has full support, so its refusal comes from
    // the shape alone.
    const Case cases[] = {
        {1, 48, 48, Texture2D::kMipmapMask, "NPOT Cubemaps are not supported"},
        {0, 48, 48, 0, "NPOT Cubemaps are not supported"},
        {1, 48, 48, 0, nullptr},
        {2, 32, 16, 0, "Cubemap faces must be square"},
        {2, 48, 48, Texture2D::kMipmapMask, nullptr},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        LogCapture log;
        Cubemap* cube = Make<Cubemap>();
        EXPECT_EQ(c.message == nullptr, cube->InitTexture(c.width, c.height, kTexFormatRGBA32, c.flags, 1, -1, 0));
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
        else
        {
            // InitTexture was called with an image count of 1, and the cube map still holds six.
            EXPECT_EQ(6, cube->GetCPUData()->GetImageCount());
        }
    }
}

TEST_F(TextureTest, CubemapsUploadSixFacesClamped)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask, 1, -1, 0));
    SharedTextureData& data = *cube->GetCPUData();
    // Each face is a complete mip chain, so the step between faces is the image size and not the
    // 256 bytes of level 0. The fill touches level 0 only, with 10 to 60 as face values, and
    // leaves the rest to RebuildMipMap.
    for (int32_t face = 0; face < 6; ++face)
        std::memset(data.GetData() + face * data.GetImageSize(), 10 * (face + 1), 8 * 8 * 4);
    cube->RebuildMipMap();
    // Has to come before the upload, as the CPU copy is dropped there when the texture is not
    // readable.
    cube->SetIsReadable(false);
    cube->UploadTexture();
    ASSERT_EQ(1u, device.cubeUploads.size());
    const auto& upload = device.cubeUploads[0];
    EXPECT_EQ(8, upload.faceSize);
    EXPECT_EQ(4, upload.mipCount);
    // One face has 64 + 16 + 4 + 1 texels, or 340 bytes, and six of them make 2040.
    ASSERT_EQ(static_cast<size_t>(6 * ComputeMipChainSize(8, 8, kTexFormatRGBA32, 4)), upload.bytes.size());
    const size_t faceBytes = upload.bytes.size() / 6;
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(10 * (face + 1), upload.bytes[face * faceBytes + faceBytes - 1]) << face;   // last level rebuilt
    // The test never sets a wrap mode: a cube map ends up with 1 on its own, both in its settings
    // and on the device.
    EXPECT_EQ(1, cube->GetWrapMode());
    EXPECT_EQ(1, device.params.back().settings.wrapU);
    EXPECT_EQ(nullptr, cube->GetCPUData());
    EXPECT_EQ(cube, Texture::FindTextureByID(cube->GetTextureID()));
}

// The stored image count of 1 passes the read, since 64 bytes do match one 4 x 4 image. The check
// comes at use: handling it as six faces would need 384 bytes, so the upload must stop before it
// reaches the device.
TEST_F(TextureTest, StoredCubemapWithOneImageIsReportedAndNotUploaded)
{
    std::vector<uint8_t> texels(64, 5);
    const TransferBytes bytes = TextureStream()
                                    .Header("OneFace", 4, 4, 64, kTexFormatRGBA32, 1, true, 1)
                                    .Int(64)
                                    .Bytes(texels.data(), 64)
                                    .Stream(0, 0, "")
                                    .Int(0)
                                    .Get();
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(ReadObjectBytes(*cube, bytes));
    LogCapture log;
    cube->UploadTexture();
    cube->RebuildMipMap();
    EXPECT_TRUE(log.Contains("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6"));
    EXPECT_TRUE(device.cubeUploads.empty());
}
}  // namespace
