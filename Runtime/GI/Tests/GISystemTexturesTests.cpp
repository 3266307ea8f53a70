/*
 * Checks the textures that BuildSystemTexture makes for a GI system, from the type number to the
 * name, format, encoding and sampling state. A table covers known types, with the irradiance type
 * built twice because its format depends on a device capability that the test switches. Unknown
 * types and an oversized request cover the two failure paths: the first still gives a usable
 * texture, the second gives null.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GI/GISystemTextures.h"
#include "Runtime/Textures/Tests/TextureTestFixture.h"

namespace
{
class GISystemTextures : public TextureTest
{
protected:
    // Keeps each texture in the list of the base fixture, and leaves a null result out of it so
    // that the list holds real textures only.
    Texture2D* Build(int32_t width, int32_t height, int32_t type)
    {
        Texture2D* texture = BuildSystemTexture(width, height, type);
        if (texture)
            m_Textures.push_back(texture);
        return texture;
    }
};
}  // namespace

TEST_F(GISystemTextures, TypesGiveTheirNamesFormatsAndEncodings)
{
    // Set by hand so that the irradiance row expects RGB9e5 whatever the capabilities were before.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = true;
    // A filter of -1 means the filter mode is not checked for that row. The lightmapFormat is 2 in
    // just the rows whose name ends in RGBM.
    const struct { int32_t type; const char* name; int32_t format, lightmapFormat, colorSpace, filter; } cases[] = {
        {0, "Vexra GI (4x2) Charting", kTexFormatRGBA32, 0, 1, 0},
        {2, "Vexra GI (4x2) Emissive RGBM", kTexFormatRGBA32, 2, 0, 0},
        {3, "Vexra GI (4x2) Irradiance RGB9e5", kTexFormatRGB9e5Float, 0, 0, -1},
        {4, "Vexra GI (4x2) Directionality RGBM", kTexFormatRGBA32, 2, 0, -1},
        {9, "Vexra GI (4x2) Baked Albedo", kTexFormatARGB32, 0, 1, 0},
        {12, "Vexra GI (4x2) Baked Texel Validity", kTexFormatRGBA32, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        Texture2D* texture = Build(4, 2, c.type);
        ASSERT_NE(texture, nullptr) << c.type;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.type;
        EXPECT_EQ(texture->GetLightmapFormat(), c.lightmapFormat) << c.type;
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace) << c.type;
        EXPECT_EQ(texture->GetWrapMode(), 1) << c.type;
        if (c.filter >= 0)
        {
            EXPECT_EQ(texture->GetFilterMode(), c.filter) << c.type;
        }
        // A new texture reads back zero and is uploaded.
        const SharedTextureData* data = texture->GetCPUData();
        // Stops the test here on null, since the loop below reads through the pointer.
        ASSERT_NE(data, nullptr);
        for (size_t i = 0; i < data->GetDataSize(); ++i)
            ASSERT_EQ(data->GetData()[i], 0) << c.type << " byte " << i;
        EXPECT_TRUE(texture->IsUploaded()) << c.type;
    }

    // Without RGB9e5 the irradiance is RGBM in RGBA32.
    GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] = false;
    Texture2D* rgbm = Build(4, 2, kGITextureIrradiance);
    ASSERT_NE(rgbm, nullptr);
    EXPECT_STREQ(rgbm->GetName(), "Vexra GI (4x2) Irradiance RGBM");
    EXPECT_EQ(rgbm->GetTextureFormat(), kTexFormatRGBA32);
    EXPECT_EQ(rgbm->GetLightmapFormat(), 2);
}

TEST_F(GISystemTextures, UnknownTypesReportAndGivePlainTexturesTooLargeGivesNull)
{
    // One value lies inside the range of the known types and the other just past 12, the highest
    // in the table above.
    for (int32_t type : {8, 13})
    {
        // A new capture for each type, so the count of 1 belongs to this build alone.
        LogCapture log;
        Texture2D* texture = Build(2, 2, type);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(log.CountOf("Explicitly handle all the GI texture types in BuildSystemTexture."), 1u) << type;
        EXPECT_STREQ(texture->GetName(), "Vexra GI (2x2)");
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    }
    LogCapture log;
    EXPECT_EQ(BuildSystemTexture(20000, 4, kGITextureAlbedo), nullptr);
    // Asks only that something was logged, without fixing the text or the number of messages.
    EXPECT_GE(log.Count(), 1u);
}
