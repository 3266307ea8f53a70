#pragma once
// Every texture realtime GI makes for a system or an atlas: its name ("Vexra GI (WxH)" and a
// suffix by type), format, lightmap encoding, colour space and filter. The pixels start at zero
// and are uploaded at creation; the caller owns the texture (Object::Delete).
//
//     Texture2D* irradiance = BuildSystemTexture(64, 64, kGITextureIrradiance);
#include <cstdint>

class Texture2D;

enum GITextureType : int32_t
{
    kGITextureCharting = 0,
    kGITextureAlbedo = 1,
    kGITextureEmissive = 2,
    kGITextureIrradiance = 3,   // RGB9e5 when the device takes it, else RGBM in RGBA32
    kGITextureDirectionality = 4,
    kGITextureBaked = 5,
    kGITextureBakedDirectional = 6,
    kGITextureInputWorkspace = 7,
    kGITextureBakedAlbedo = 9,
    kGITextureBakedEmissive = 10,
    kGITextureBakedCharting = 11,
    kGITextureBakedTexelValidity = 12,
};

// The irradiance format in force: 22 (RGB9e5) when the device supports it, else 4 (RGBA32).
int32_t GetGIIrradianceFormat();
// Null when the texture cannot be initialised (its own error says why). A type of 8 or above 12
// reports an error and gives a plain RGBA32 texture without suffix.
Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t type);
