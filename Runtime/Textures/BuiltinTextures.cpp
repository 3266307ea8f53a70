/*
 * Builds a fixed set of small textures in CPU memory, uploads them and publishes their ids to the
 * graphics device. A factory makes the texture object, a routine or a plain fill writes its
 * texels, and an upload call follows. New objects go into one of two lists in a shared state
 * object; name lookup searches those lists and clean-up deletes what they hold. Initialisation has
 * to create the textures before it publishes them, because the shader slots are filled by name.
 * Clean-up runs the other way: it empties the slots first, then deletes the objects and resets the
 * state.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapArray.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2DArray.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
// Used for the 2D textures that are not point-sampled. It differs from kBuiltinVolumeHideFlags in
// one bit, the one of value 64.
constexpr uint32_t kBuiltinHideFlags = 125;
// Despite the name, this also goes to the cube maps and to the point-sampled 2D dither mask.
constexpr uint32_t kBuiltinVolumeHideFlags = 61;
constexpr int32_t kDimensionCount = 7;

struct BuiltinState
{
    bool initialized = false;
    std::vector<Texture2D*> textures;   // every built-in 2D texture and cube map, in creation order
    std::vector<Texture*> others;       // the volumes and arrays
    // A second pointer to an object that is also in others; deletion goes through the list, not
    // through this field.
    Texture3D* ditherMask3D = nullptr;
    // Copies of defaults made during initialisation; later changes to defaults do not reach them.
    ShaderTextureValue defaultTexEnvs[kDimensionCount];
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Cubemap* blackCube = nullptr;
    // Texture id by dimension, 0 where nothing was made. The device hook reads this table at call
    // time.
    TextureID defaults[kDimensionCount] = {};
};
// The state is a function-local static, so it is constructed on first use and does not depend on
// the order in which other static objects start up.
BuiltinState& State()
{
    static BuiltinState state;
    return state;
}

// The random-rotation generator: xorshift-128 seeded with 0.
struct Xorshift128
{
    // Each word after the first is the previous one times 1812433253 plus 1, modulo 2^32: 0 gives
    // 1, and 1 gives 0x6C078966. At least one word must be non-zero, or the generator would return
    // 0 for good.
    uint32_t a = 0, b = 1, c = 0x6C078966u, d = 0x714ACB3Fu;
    // Shifts the four words down by one and returns the new last word. The sequence is fixed, so
    // the texture built from it is the same on every run.
    uint32_t Next()
    {
        const uint32_t t = a ^ (a << 11);
        a = b;
        b = c;
        c = d;
        d = d ^ (d >> 19) ^ t ^ (t >> 8);
        return d;
    }
};

// Clamping keeps the cast in range, and adding 0.5 turns truncation into rounding: 0.5 becomes
// 127.5 + 0.5 = 128, and 1.0 becomes 255.5, cut to 255.
uint8_t To8(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }
uint16_t To16(float value) { return static_cast<uint16_t>(std::clamp(value, 0.0f, 1.0f) * 65535.0f + 0.5f); }

// A value of the lookup tables stored as 16 bits (R16) or 8 bits (Alpha8).
void StoreScalar(uint8_t* pixel, int32_t format, float value)
{
    if (format == kTexFormatR16)
    {
        const uint16_t v = To16(value);
        // Copied as bytes because the destination is a plain byte pointer; the value lands in the
        // byte order of the host.
        std::memcpy(pixel, &v, 2);
    }
    else
        *pixel = To8(value);
}

using PixelRoutine = void (*)(uint8_t* pixel, int32_t format, int32_t x, int32_t y, int32_t width, int32_t height,
                              const void* context);

// The context must point to four bytes, which are written whatever the format, so this suits
// four-byte pixels only.
void SolidColor(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t, int32_t, const void* context)
{
    std::memcpy(pixel, context, 4);
}

void GrayscaleRamp(uint8_t* pixel, int32_t, int32_t x, int32_t, int32_t, int32_t, const void*)
{
    // memset keeps the low byte of x, so the ramp is exact for a width of 256: column 200 is 200
    // in all four channels. A wider texture would start again at 0.
    std::memset(pixel, x, 4);
}

void Halo(uint8_t* pixel, int32_t, int32_t x, int32_t y, int32_t width, int32_t height, const void*)
{
    // The half-texel shift measures from texel centres and makes the disc symmetric. With a width
    // of 64, column 0 gives -31.5 / 32 and column 63 gives +31.5 / 32. The stored value is 1 minus
    // the squared distance, held at 0 outside the circle.
    const float u = (static_cast<float>(x - width / 2) + 0.5f) / static_cast<float>(width / 2);
    const float v = (static_cast<float>(y - height / 2) + 0.5f) / static_cast<float>(height / 2);
    *pixel = To8(1.0f - std::min(u * u + v * v, 1.0f));
}

void Attenuation(uint8_t* pixel, int32_t format, int32_t x, int32_t, int32_t width, int32_t, const void*)
{
    float a = 0.0f;
    // The last texel is forced to 0 because lookups past the end of this clamped texture read it.
    // The formula alone would leave about 0.0001 there at width 1024, which R16 stores as 7.
    if (x < width - 1)
    {
        const float t = static_cast<float>(x) / static_cast<float>(width);
        a = 1.0f / (25.0f * t + 1.0f);
        // From t = 0.64 the curve is also scaled by a line that falls from 1 to 0 at t = 1. For x
        // = 768 of 1024, t is 0.75, so 1 / 19.75 = 0.0506 is multiplied by 0.694 and gives about
        // 0.035.
        if (t >= 0.64000005f)
            a = t > 1.0f ? 0.0f : a * ((t - 0.64000005f) / -0.35999995f + 1.0f);
    }
    StoreScalar(pixel, format, a);
}

void NHxRoughness(uint8_t* pixel, int32_t format, int32_t x, int32_t y, int32_t width, int32_t height, const void*)
{
    // The fourth root packs the columns towards n = 1, where the highlight changes fastest: column
    // 128 of 256 already stands for n = 0.84.
    const float n = std::pow(static_cast<float>(x) / static_cast<float>(width - 1), 0.25f);
    // Subtracting 0.5 keeps r below 1; the last of 64 rows has r = 63 / 63.5 = 0.992.
    const float r = static_cast<float>(y) / (static_cast<float>(height) - 0.5f);
    // The argument runs from 0.998 at r = 0 down to about 0.038 in the last row. It therefore
    // stays above 0 and below 1, and the logarithm is neither undefined nor zero. The sign of l
    // vanishes when it is squared: p falls from about 3 million to about 1.1.
    const float l = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float p = l * l * 0.25f;
    // A normalised Blinn-Phong lobe, n^p * (p + 2) / 2pi, scaled down and clamped. In row 0 at n =
    // 1 it is still about 1070 before the clamp, so it saturates to 1.
    float v = std::clamp(std::pow(n, p) * (p + 2.0f) / 6.2831855f / 445.72195f, 0.0f, 1.0f);
    // Applies the sRGB encoding curve, which gives dark values more of the stored steps: 0.5
    // becomes about 0.735. The end points 0 and 1 map to themselves and are skipped.
    if (v > 0.0f && v < 1.0f)
        v = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666669f) - 0.055f;
    // Fades the saturated end of the smoothest rows, where n is exactly 1. With 64 rows, row 0
    // drops to 0, row 3 is scaled by 0.94, and row 4 (r = 0.063) is left as it is.
    if (x == width - 1 && r <= 0.05f)
        v *= r / 0.05f;
    StoreScalar(pixel, format, v);
}

void RandomRotation(uint8_t* pixel, int32_t, int32_t, int32_t, int32_t, int32_t, const void* context)
{
    // The context is the generator itself and every texel advances it, so the result depends on
    // the order in which the caller visits the texels. The caller must pass a non-const object.
    auto& random = *static_cast<Xorshift128*>(const_cast<void*>(context));
    // The low 23 bits times 2^-23 give a fraction in [0, 1), which is then scaled to a full turn.
    const float angle = static_cast<float>(random.Next() & 0x7FFFFFu) * 1.1920930e-7f * 6.2831855f;
    const float s = std::sin(angle), c = std::cos(angle);
    // Stores the rotation matrix c, -s, s, c with the range -1..1 moved to 0..1. An angle of 0
    // gives 255, 128, 128, 255.
    pixel[0] = To8(c / 2 + 0.5f);
    pixel[1] = To8(0.5f - s / 2);
    pixel[2] = To8(s / 2 + 0.5f);
    pixel[3] = To8(c / 2 + 0.5f);
}

template <class T>
T* MakeTexture(const char* name, uint32_t hideFlags)
{
    T* texture = Object::Produce<T>();
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(hideFlags);
    texture->SetName(name);
    // A type derived from Texture2D, such as Cubemap, goes into the list FindBuiltinTexture
    // searches. Registering here, before there are any pixels, means clean-up also deletes an
    // object whose later set-up fails.
    if constexpr (std::is_base_of_v<Texture2D, T>)
        State().textures.push_back(texture);
    else
        State().others.push_back(texture);
    return texture;
}

// The grey default of a block texture kind, one texel (per face) of 128s, applied without mips.
template <class T, class Init>
T* CreateBuiltinBlockTexture(const char* name, Init&& init)
{
    T* texture = MakeTexture<T>(name, kBuiltinVolumeHideFlags);
    if (texture == nullptr)
        return nullptr;
    if (!init(*texture))
        return nullptr;
    texture->SetStoredColorSpaceNoApply(1);
    std::memset(texture->GetImageData(), 128, static_cast<size_t>(texture->GetDataSize()));
    texture->Apply(false);
    return texture;
}

// Stores a binding into a record as a texture property assignment does.
void AssignTexture(uint32_t& textureID, int32_t* values, const Texture* texture)
{
    // Stores the id and not the object, so a slot has to be cleared before its texture is deleted.
    // A null texture writes id 0 and dimension 0; values[1] is left alone.
    textureID = texture != nullptr ? texture->GetTextureID() : 0;
    values[0] = texture != nullptr ? texture->GetDimension() : 0;
    values[2] = 0;
}

// The position in this table is the slot index in the device's values, so the order must match the
// slots. Names repeat where several slots share one texture.
const char* const kBuiltinShaderTextures[] = {
    "VexraWhite", "VexraBlack", "VexraRed", "VexraGrey", "VexraGrey", "VexraGrayscaleRamp", "VexraGrayscaleRamp",
    "VexraNormalMap", "VexraBlackCube", "VexraBlack", "VexraBlack", "VexraBlack", "VexraWhite", "VexraBlack",
    "VexraBlack", "VexraBlack", "VexraDitherMask3D", "VexraDitherMask2D", "VexraRandomRotation", "VexraNHxRoughness",
    "VexraBlackCube",
};

// Calls the routine once for each texel of the top level, row by row with x fastest, and moves on
// by the pixel size of the format. The routine must write no more than that many bytes. The
// context is read before this returns, so a local variable will do.
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, int32_t format, PixelRoutine routine,
                                const void* context, int32_t colorSpace, bool mipmaps, bool clamp = false,
                                bool point = false)
{
    Texture2D* texture = MakeTexture<Texture2D>(name, point ? kBuiltinVolumeHideFlags : kBuiltinHideFlags);
    texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1, -1, 0);
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->GetSettings().m_Aniso = 0;
    if (point)
        texture->GetSettings().m_FilterMode = 0;
    texture->UnshareTextureData();
    // The pointer is taken after UnshareTextureData, so that the writes go to the storage the
    // texture holds from then on.
    uint8_t* pixel = texture->GetCPUData()->GetData();
    const int32_t bytes = GetBytesPerPixel(format);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x, pixel += bytes)
            routine(pixel, format, x, y, width, height, context);
    texture->Apply(mipmaps, false);
    if (clamp)
        texture->SetWrapMode(1);
    return texture;
}

// The lowest byte of the colour goes to the first channel. The faces lie GetImageSize() bytes
// apart, and each has one texel of four bytes.
Cubemap* CreateBuiltinCubemap(const char* name, uint32_t color)
{
    Cubemap* cube = MakeTexture<Cubemap>(name, kBuiltinVolumeHideFlags);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, 6, -1, 0);
    cube->SetStoredColorSpaceNoApply(1);
    cube->UnshareTextureData();
    SharedTextureData& data = *cube->GetCPUData();
    for (int32_t face = 0; face < 6; ++face)
        for (int32_t i = 0; i < 4; ++i)
            data.GetData()[face * data.GetImageSize() + i] = static_cast<uint8_t>(color >> (8 * i));
    cube->UploadTexture();
    cube->SetWrapMode(1);
    cube->ApplySettings();
    return cube;
}

// 16 layers of a 4x4 cell: layer i (0-7) covers the cells whose threshold is below i, layer
// 15 - i their complement.
std::vector<uint8_t> MakeDitherLayers()
{
    // Holds 0 to 7 once each and 9 in the other eight cells, which no layer below 8 reaches. Layer
    // 3 therefore covers three cells (thresholds 0, 1, 2) and layer 12 the other thirteen; layer 0
    // is empty and layer 15 full.
    static const uint8_t kThreshold[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    std::vector<uint8_t> layers(16 * 16);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t j = 0; j < 16; ++j)
        {
            layers[i * 16 + j] = kThreshold[j] < i ? 255 : 0;
            layers[(15 - i) * 16 + j] = kThreshold[j] >= i ? 255 : 0;
        }
    return layers;
}

// What the device binds for a texture parameter left without a texture (GfxDeviceHooks).
uint32_t DefaultTextureForDimension(int32_t dimension)
{
    return GetDefaultTextureID(dimension);
}

void InstallDefaultTextureHook(bool install)
{
    // Starts from the current hooks and changes one member, so hooks installed by others survive.
    // Removal is skipped when another function has taken the place of this one.
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    if (!install && hooks.defaultTextureForDimension != &DefaultTextureForDimension)
        return;
    hooks.defaultTextureForDimension = install ? &DefaultTextureForDimension : nullptr;
    SetGfxDeviceHooks(&hooks);
}

// Reads a tightly packed image of the same width. For the 4x64 mask the 16 layers lie below one
// another: x = 2, y = 21 reads byte 86, which is cell 6 of layer 5.
void CopyByte(uint8_t* pixel, int32_t, int32_t x, int32_t y, int32_t width, int32_t, const void* context)
{
    *pixel = static_cast<const uint8_t*>(context)[y * width + x];
}
}  // namespace

void InitializeBuiltinTextures()
{
    BuiltinState& state = State();
    if (state.initialized)
        return;
    state.initialized = true;
    // The normal map colour decodes to nearly (0, 0, 1), a flat surface: 127 / 255 * 2 - 1 is
    // about -0.004.
    const uint8_t normal[4] = {127, 127, 255, 127}, white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 0};
    const uint8_t red[4] = {255, 0, 0, 0}, grey[4] = {127, 127, 127, 127}, middle[4] = {128, 128, 128, 128};
    CreateBuiltinTexture("VexraNormalMap", 4, 4, kTexFormatRGBA32, SolidColor, normal, 0, false);
    state.white = CreateBuiltinTexture("VexraWhite", 4, 4, kTexFormatRGBA32, SolidColor, white, 1, false);
    state.black = CreateBuiltinTexture("VexraBlack", 4, 4, kTexFormatRGBA32, SolidColor, black, 1, false);
    Xorshift128 random;
    CreateBuiltinTexture("VexraRandomRotation", 16, 16, kTexFormatRGBA32, RandomRotation, &random, 0, false);
    CreateBuiltinTexture("VexraRed", 4, 4, kTexFormatRGBA32, SolidColor, red, 1, true);
    CreateBuiltinTexture("VexraGrey", 4, 4, kTexFormatRGBA32, SolidColor, grey, 1, false);
    CreateBuiltinTexture("VexraGrayscaleRamp", 256, 2, kTexFormatRGBA32, GrayscaleRamp, nullptr, 0, false, true);
    state.halo = CreateBuiltinTexture("VexraHalo", 64, 64, kTexFormatAlpha8, Halo, nullptr, 0, false, true);
    // Both lookup tables use 16 bits where the device has R16 and 8 bits otherwise, the two
    // layouts StoreScalar writes.
    const int32_t lookupFormat = GetGraphicsCaps().supportsTextureFormat[kTexFormatR16] ? kTexFormatR16 : kTexFormatAlpha8;
    state.attenuation =
        CreateBuiltinTexture("VexraAttenuation", 1024, 1, lookupFormat, Attenuation, nullptr, 0, false, true);
    state.blackCube = CreateBuiltinCubemap("VexraBlackCube", 0);
    Texture2D* default2D =
        CreateBuiltinTexture("VexraDefault2D", 16, 16, kTexFormatRGBA32, SolidColor, middle, 1, false);
    state.defaults[kTexDim2D] = default2D->GetTextureID();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // A kind the device lacks, or one that fails to set up, leaves its default id at 0.
    if (caps.supports3DTextures)
        if (Texture3D* volume = CreateBuiltinBlockTexture<Texture3D>("VexraDefault3D", [](Texture3D& t) {
                return t.InitTexture(1, 1, 1, kTexFormatRGBA32, false);
            }))
            state.defaults[kTexDim3D] = volume->GetTextureID();
    if (caps.supports2DArrayTextures)
        if (Texture2DArray* array = CreateBuiltinBlockTexture<Texture2DArray>("VexraDefault2DArray", [](Texture2DArray& t) {
                return t.InitTexture(1, 1, 1, kTexFormatRGBA32, false);
            }))
            state.defaults[kTexDim2DArray] = array->GetTextureID();
    // The cube-map array class has no stored class id: without a registration it cannot be made.
    if (caps.hasCubeArrayTextures)
        if (CubemapArray* cubes = CreateBuiltinBlockTexture<CubemapArray>("VexraDefaultCubeArray", [](CubemapArray& t) {
                return t.InitializeTexture(1, 1, 1, kTexFormatRGBA32, false);
            }))
            state.defaults[kTexDimCubeArray] = cubes->GetTextureID();
    state.defaults[kTexDimCube] = CreateBuiltinCubemap("VexraDefaultCube", 0x80808080u)->GetTextureID();
    // The default records are taken now, while dimension 1 has no default yet.
    for (int32_t dimension = 0; dimension < kDimensionCount; ++dimension)
    {
        // The record keeps its dimension number even when the id is 0.
        ShaderTextureValue& record = state.defaultTexEnvs[dimension];
        record = ShaderTextureValue();
        record.textureID = state.defaults[dimension];
        record.dimension = dimension;
    }
    // One block of 256 bytes serves both masks: 4 x 4 x 16 for the volume and 4 x 64 for the 2D
    // version.
    const std::vector<uint8_t> dither = MakeDitherLayers();
    if (caps.supports3DTextures)
    {
        state.ditherMask3D = MakeTexture<Texture3D>("VexraDitherMask3D", kBuiltinVolumeHideFlags);
        if (state.ditherMask3D != nullptr && state.ditherMask3D->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
        {
            state.ditherMask3D->GetSettings().m_FilterMode = 0;
            state.ditherMask3D->GetSettings().m_Aniso = 0;
            std::memcpy(state.ditherMask3D->GetImageData(), dither.data(), dither.size());
            state.ditherMask3D->Apply(false);
        }
    }
    CreateBuiltinTexture("VexraDitherMask2D", 4, 64, kTexFormatAlpha8, CopyByte, dither.data(), 0, false, false, true);
    CreateBuiltinTexture("VexraNHxRoughness", 256, 64, lookupFormat, NHxRoughness, nullptr, 0, false, true);
    // Done after the records were copied, so GetDefaultTextureID(1) returns the 2D grey while
    // record 1 keeps id 0.
    state.defaults[1] = state.defaults[kTexDim2D];
    // Has to follow the last creation: a name that is not found publishes id 0.
    SetBuiltinShaderTextureDefaults();
    InstallDefaultTextureHook(true);
}

// Looks the textures up again by name on each call, so it can fill the values of a newly created
// device. Without a device it does nothing.
void SetBuiltinShaderTextureDefaults()
{
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    for (int32_t k = 0; k < static_cast<int32_t>(std::size(kBuiltinShaderTextures)); ++k)
    {
        BuiltinTextureSlot& slot = values.textures[k];
        AssignTexture(slot.textureID, slot.values, FindBuiltinTextureOfAnyKind(kBuiltinShaderTextures[k]));
    }
}

void CleanupBuiltinTextures()
{
    BuiltinState& state = State();
    if (state.initialized && IsGfxDevice())
    {
        // The device's built-in values must not name the ids freed below.
        BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
        for (int32_t k = 0; k < static_cast<int32_t>(std::size(kBuiltinShaderTextures)); ++k)
            AssignTexture(values.textures[k].textureID, values.textures[k].values, nullptr);
    }
    for (Texture2D* texture : state.textures)
    {
        texture->MainThreadCleanup();
        Object::Delete(texture);
    }
    for (Texture* texture : state.others)
    {
        texture->MainThreadCleanup();
        Object::Delete(texture);
    }
    // Drops the pointers to the deleted objects, zeroes the ids and clears the once-flag. It runs
    // before the hook is removed, so a call through the hook in between gets 0.
    state = BuiltinState();
    InstallDefaultTextureHook(false);
}

Texture2D* GetWhiteTexture() { return State().white; }
Texture2D* GetBlackTexture() { return State().black; }
Texture2D* GetHaloTexture() { return State().halo; }
Texture2D* GetAttenuationTexture() { return State().attenuation; }
Cubemap* GetBlackCubeTexture() { return State().blackCube; }

// Compares names in creation order and returns the first match; the name must not be null.
Texture2D* FindBuiltinTexture(const char* name)
{
    for (Texture2D* texture : State().textures)
        if (std::strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}

Texture* FindBuiltinTextureOfAnyKind(const char* name)
{
    if (Texture2D* texture = FindBuiltinTexture(name))
        return texture;
    for (Texture* texture : State().others)
        if (std::strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}

// An index out of range gets a shared empty record. Other results refer into the state object, so
// clean-up resets their contents in place.
const ShaderTextureValue& GetDefaultTexEnv(int32_t dimension)
{
    static const ShaderTextureValue kNone;
    return dimension >= 0 && dimension < kDimensionCount ? State().defaultTexEnvs[dimension] : kNone;
}

TextureID GetBlackTextureID() { return State().black != nullptr ? State().black->GetTextureID() : 0; }
TextureID GetBlackCubeTextureID() { return State().blackCube != nullptr ? State().blackCube->GetTextureID() : 0; }

TextureID GetDefaultTextureID(int32_t dimension)
{
    return dimension >= 0 && dimension < kDimensionCount ? State().defaults[dimension] : 0;
}
