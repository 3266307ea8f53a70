// The native side of VexraEngine.Texture, VexraEngine.Texture2D and VexraEngine.Texture3D.
// Texture reads the data size and texel size and forwards the sampling settings to the texture.
// Texture2D: every instance entry unwraps `this`
// (System.NullReferenceException with an empty message for a null or destroyed texture). Pixel
// access, the upload, read-back and encoding first need a readable texture: one that is not raises
// VexraEngine.VexraException, and nothing else happens. They work on image 0 and forward to the
// texture's pixel operations, which report their own errors. Colour arrays from scripts are
// checked (element size, and the count the call takes is the array's length) before a texel is
// read; arrays the bindings return are sized in 32 bits, and a size that does not fit, or that no
// level of the texture could fill, gives null before anything is allocated.
// Texture3D writes a level's CPU pixels and uploads them under the same readable rule; creation
// that the texture refuses raises "Failed to create texture because of invalid parameters." after
// the half-made texture is destroyed, as the 2D path does.
#include <cmath>
#include <cstring>
#include <limits>

#include "Bindings/BindingsCalls.h"
#include "Kits/Corvic/Metadata.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "ScriptingAPI/VectorClasses.h"

namespace
{
Texture2D& ThisTexture(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<Texture2D>(self);
}

::Texture& AnyTexture(ScriptingObject* const* self)
{
    return *ScriptingObjectToNative<::Texture>(self);
}

// The texture of `this` when readable; VexraEngine.VexraException otherwise.
template <class T = Texture2D>
T& Readable(ScriptingObject* const* self)
{
    T& texture = *ScriptingObjectToNative<T>(self);
    if (!texture.GetIsReadable())
        Scripting::RaiseVexraException("Texture '%s' is not readable, the texture memory can not be accessed from "
                                       "scripts. You can make the texture readable in the Texture Import Settings.",
                                       texture.GetName());
    return texture;
}

// The elements of a script's array of elementBytes each (null for no array); elements of another
// size raise System.ArgumentException.
const void* CheckedElements(ScriptingArrayPtr array, int32_t elementBytes)
{
    if (array == nullptr)
        return nullptr;
    const int32_t have = cv::ArrayElementSize(array->GetClass()->elementClass);
    if (have != elementBytes)
        Scripting::RaiseArgumentException("The array's elements take %d bytes; colours need %d", have, elementBytes);
    return array->Data();
}

// Texels of level mip of the CPU data (0 without data or for a mip outside the chain).
int64_t LevelTexels(const Texture2D& texture, int32_t mip)
{
    const SharedTextureData* data = texture.GetCPUData();
    if (data == nullptr || mip < 0 || mip >= texture.CountMipmaps() || mip > 30)
        return 0;
    return static_cast<int64_t>(std::max(data->GetWidth() >> mip, 1)) * std::max(data->GetHeight() >> mip, 1);
}

// A float coordinate of a script's rectangle truncated to an integer; NaN is 0 and values beyond
// the integer range stop at its ends.
int32_t Truncated(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
}  // namespace

void Texture2D_Internal_Create(ScriptingObject* self, int32_t width, int32_t height, int32_t format, int32_t mipmap,
                               int32_t linear, void* nativeTexture)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap != 0 ? Texture2D::kMipmapMask : 0, 1, -1,
                              reinterpret_cast<uintptr_t>(nativeTexture)))
    {
        Object::DestroySingleObject(texture->GetInstanceID());
        Scripting::RaiseVexraException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpaceNoApply(linear != 0 ? 0 : 1);
    if (self != nullptr)
        Scripting::AttachWrapper(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Texture2D_INTERNAL_CALL_SetPixel(ScriptingObject* self, int32_t x, int32_t y, const ColorRGBAf* color)
{
    Readable(&self).SetPixel(0, x, y, *color);
}

void Texture2D_INTERNAL_CALL_GetPixelBilinear(ScriptingObject* self, float u, float v, ColorRGBAf* color)
{
    *color = Readable(&self).GetPixelBilinear(0, u, v);
}

void Texture2D_SetPixels(ScriptingObject* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         ScriptingArrayPtr colors, int32_t miplevel)
{
    Texture2D& texture = Readable(&self);
    const void* first = CheckedElements(colors, sizeof(ColorRGBAf));
    texture.SetPixels(x, y, blockWidth, blockHeight, first != nullptr ? colors->Length() : 0,
                      static_cast<const ColorRGBAf*>(first), miplevel, 0);
}

ScriptingArrayPtr Texture2D_GetPixels(ScriptingObject* self, int32_t x, int32_t y, int32_t blockWidth,
                                      int32_t blockHeight, int32_t miplevel)
{
    Texture2D& texture = Readable(&self);
    const int64_t count = static_cast<int64_t>(blockWidth) * blockHeight;
    if (count > std::numeric_limits<int32_t>::max())
        return nullptr;   // the element count does not fit an array
    if (blockWidth < 0 || blockHeight < 0)
        Scripting::RaiseArgumentException("GetPixels block size %dx%d is negative", blockWidth, blockHeight);
    // A block larger than the level cannot lie inside it: the texture reports why without a
    // buffer of that size being made.
    if (count > LevelTexels(texture, miplevel))
    {
        ColorRGBAf scratch;
        texture.GetPixels(x, y, blockWidth, blockHeight, miplevel, &scratch, 0);
        return nullptr;
    }
    cv::Array<ColorRGBAf>* array = cv::Array<ColorRGBAf>::New(static_cast<int32_t>(count));
    texture.GetPixels(x, y, blockWidth, blockHeight, miplevel, array->Elements(), 0);
    return array;
}

ScriptingArrayPtr Texture2D_GetPixels32(ScriptingObject* self, int32_t miplevel)
{
    Texture2D& texture = Readable(&self);
    const int32_t mipCount = texture.CountDataMipmaps();
    if (miplevel < 0 || miplevel >= mipCount)
    {
        ErrorStringObject(
            Format("GetPixels32 failed: invalid miplevel, must be between 0 and %d", mipCount).c_str(),
            texture.GetInstanceID());
        return nullptr;
    }
    const int32_t format = texture.GetTextureFormat();
    // The format table's minimum side (8 also for formats 60 and 61, which are not block formats).
    const int32_t minimum = GetTextureFormatMinimumSize(format);
    const int64_t width = std::max(texture.GetDataWidth() >> miplevel, minimum);
    const int64_t height = std::max(texture.GetDataHeight() >> miplevel, minimum);
    if (width * height > std::numeric_limits<int32_t>::max())
        return nullptr;
    cv::Array<ColorRGBA32>* array = cv::Array<ColorRGBA32>::New(static_cast<int32_t>(width * height));
    texture.GetPixels32(miplevel, array->Elements(), array->Length());
    return array;
}

void Texture2D_SetPixels32(ScriptingObject* self, ScriptingArrayPtr colors, int32_t miplevel)
{
    Texture2D& texture = Readable(&self);
    const void* first = CheckedElements(colors, sizeof(ColorRGBA32));
    const int32_t count = first != nullptr ? colors->Length() : 0;
    // Blocks of a compressed format are never written texel by texel.
    if (IsCompressedTextureFormat(texture.GetTextureFormat()))
    {
        ErrorStringObject(Format("SetPixels32 failed: texture '%s' has the compressed format %d", texture.GetName(),
                                 texture.GetTextureFormat())
                              .c_str(),
                          texture.GetInstanceID());
        return;
    }
    // The whole level at once: an array of another length (or none) writes nothing.
    if (!texture.SetPixels32(miplevel, static_cast<const ColorRGBA32*>(first), count))
        ErrorStringObject(Format("SetPixels32 failed: %d colours for level %d of texture '%s', which takes %lld",
                                 count, miplevel, texture.GetName(), static_cast<long long>(LevelTexels(texture, miplevel)))
                              .c_str(),
                          texture.GetInstanceID());
}

int32_t Texture2D_LoadImage(ScriptingObject* self, ScriptingArrayPtr data, int32_t markNonReadable)
{
    Texture2D& texture = ThisTexture(&self);
    if (data == nullptr)
        Scripting::RaiseArgumentException("LoadImage needs the bytes of an image, not null");
    const void* bytes = data->Length() > 0 ? data->Data() : nullptr;
    return texture.LoadImage(static_cast<const uint8_t*>(bytes), static_cast<size_t>(data->Length()),
                             markNonReadable != 0)
               ? 1
               : 0;
}

void Texture2D_Apply(ScriptingObject* self, int32_t updateMipmaps, int32_t makeNoLongerReadable)
{
    Readable(&self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}

void Texture2D_INTERNAL_CALL_ReadPixels(ScriptingObject* self, const Rectf* source, int32_t destX, int32_t destY,
                                        int32_t recalculateMipMaps)
{
    Texture2D& texture = Readable(&self);
    // Every device reads back in the engine's row order (bottom row first), so no rows are turned.
    texture.ReadPixels(0, Truncated(source->x), Truncated(source->y), Truncated(source->width),
                       Truncated(source->height), destX, destY, false, recalculateMipMaps != 0);
}

ScriptingArrayPtr Texture2D_EncodeToPNG(ScriptingObject* self)
{
    Texture2D& texture = Readable(&self);
    dynamic_array<uint8_t> png(MemLabel::TempAlloc);
    if (!texture.EncodeToPNG(png) || png.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return nullptr;
    cv::Array<uint8_t>* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(png.size()));
    if (!png.empty())
        std::memcpy(bytes->Elements(), png.data(), png.size());
    return bytes;
}

ScriptingObject* Texture2D_get_whiteTexture() { return Scripting::WrapperForObject(GetWhiteTexture()); }

int32_t Texture_Internal_GetWidth(ScriptingObject* texture) { return AnyTexture(&texture).GetDataWidth(); }

int32_t Texture_Internal_GetHeight(ScriptingObject* texture) { return AnyTexture(&texture).GetDataHeight(); }

void Texture_set_filterMode(ScriptingObject* self, int32_t mode) { AnyTexture(&self).SetFilterMode(mode); }

void Texture_set_anisoLevel(ScriptingObject* self, int32_t level) { AnyTexture(&self).SetAnisoLevel(level); }

int32_t Texture_get_wrapMode(ScriptingObject* self) { return AnyTexture(&self).GetWrapMode(); }

void Texture_set_wrapMode(ScriptingObject* self, int32_t mode) { AnyTexture(&self).SetWrapMode(mode); }

void Texture_INTERNAL_get_texelSize(ScriptingObject* self, Vector2f* value)
{
    AnyTexture(&self).GetTexelSize(value->x, value->y);
}

void Texture3D_Internal_Create(ScriptingObject* self, int32_t width, int32_t height, int32_t depth, int32_t format,
                               int32_t mipmap)
{
    Texture3D* texture = Object::Produce<Texture3D>();
    texture->Reset();
    if (!texture->InitTexture(width, height, depth, format, mipmap != 0))
    {
        Object::DestroySingleObject(texture->GetInstanceID());   // the refused texture is not kept
        Scripting::RaiseVexraException("Failed to create texture because of invalid parameters.");
    }
    if (self != nullptr)
        Scripting::AttachWrapper(self, texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

void Texture3D_SetPixels(ScriptingObject* self, ScriptingArrayPtr colors, int32_t miplevel)
{
    Texture3D& texture = Readable<Texture3D>(&self);
    if (colors == nullptr)
    {
        texture.SetPixels(nullptr, 0, miplevel);   // no colours: nothing written
        return;
    }
    const int32_t have = cv::ArrayElementSize(colors->GetClass()->elementClass);
    if (have != static_cast<int32_t>(sizeof(ColorRGBAf)))
        Scripting::RaiseArgumentException("The array's elements take %d bytes; colours need %d", have,
                                          static_cast<int32_t>(sizeof(ColorRGBAf)));
    texture.SetPixels(static_cast<const ColorRGBAf*>(colors->Data()), colors->Length(), miplevel);
}

void Texture3D_Apply(ScriptingObject* self, int32_t updateMipmaps, int32_t makeNoLongerReadable)
{
    Readable<Texture3D>(&self).Apply(updateMipmaps != 0, makeNoLongerReadable != 0);
}
