/*
 * Makes a zero-filled texture for each kind of GI data, settling its traits before creating
 * anything. Irradiance takes its row from what the device supports, the other known types from a
 * fixed table, and unknown types from a fallback row. One shared sequence then initialises, names,
 * clears and uploads the texture.
 */
#include "Runtime/GI/GISystemTextures.h"

#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
struct TextureKind
{
    const char* suffix;
    int32_t format, lightmapFormat, colorSpace;
    bool point;
};

// Indexed by type; row 8 is the fallback of unknown types.
const TextureKind kKinds[13] = {
    {" Charting", kTexFormatRGBA32, 0, 1, true},
    {" Albedo", kTexFormatRGBA32, 0, 1, true},
    {" Emissive RGBM", kTexFormatRGBA32, 2, 0, true},
    {nullptr, 0, 0, 0, false},  // irradiance: by the device
    {" Directionality RGBM", kTexFormatRGBA32, 2, 0, false},
    {" Baked", kTexFormatRGBA32, 2, 1, false},
    {" Baked Dir", kTexFormatRGBA32, 0, 1, false},
    {" Input Workspace", kTexFormatRGBA32, 0, 1, true},
    {"", kTexFormatRGBA32, 0, 1, false},
    {" Baked Albedo", kTexFormatARGB32, 0, 1, true},
    {" Baked Emissive", kTexFormatARGB32, 0, 1, true},
    {" Baked Charting", kTexFormatRGBA32, 0, 1, true},
    {" Baked Texel Validity", kTexFormatRGBA32, 0, 1, true},
};

constexpr uint32_t kGITextureHideFlags = 61;
constexpr int32_t kClampWrapMode = 1;
}  // namespace

int32_t GetGIIrradianceFormat()
{
    return GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] ? kTexFormatRGB9e5Float : kTexFormatRGBA32;
}

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type)
{
    TextureKind kind;
    // Must be tested before the table is read: row 3 has a null suffix, which would otherwise
    // reach the %s of the name.
    if (type == kGITextureIrradiance)
    {
        const bool rgb9e5 = GetGIIrradianceFormat() == kTexFormatRGB9e5Float;
        kind = rgb9e5 ? TextureKind{" Irradiance RGB9e5", kTexFormatRGB9e5Float, 0, 0, false}
                      : TextureKind{" Irradiance RGBM", kTexFormatRGBA32, 2, 0, false};
    }
    else if (type < 0 || type == 8 || type > 12)
    {
        ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
        kind = kKinds[8];
    }
    else
    {
        // Only 0 to 2, 4 to 7 and 9 to 12 get here; negative types went to the fallback, so the
        // index stays inside the 13 rows.
        kind = kKinds[type];
    }
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kGITextureHideFlags);
    // The texture has not been handed to a caller yet, so a failed init has to delete it here.
    if (!texture->InitTexture(width, height, kind.format, 0, 1, -1, 0))
    {
        Object::Delete(texture);
        return nullptr;
    }
    texture->SetName(Format("Vexra GI (%dx%d)%s", width, height, kind.suffix).c_str());
    texture->SetLightmapFormat(kind.lightmapFormat);
    texture->SetWrapMode(kClampWrapMode);
    texture->SetStoredColorSpace(kind.colorSpace);
    // The order matters: unshare, clear, then upload, so that the device receives the zeroed
    // pixels.
    texture->UnshareTextureData();
    if (SharedTextureData* data = texture->GetCPUData())
        std::memset(data->GetData(), 0, data->GetDataSize());
    texture->UploadTexture();
    // Rows without the flag keep the filter the texture already has.
    if (kind.point)
        texture->SetFilterMode(0);
    return texture;
}
