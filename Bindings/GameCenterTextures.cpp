/*
 * Turns an image record of the gaming service into an engine texture. The size is settled first,
 * as the record's own or else the blank square; the PNG bytes are decoded into the texture only if
 * it got the record's size, and the texture is then awakened. Failures are logged on the way and
 * do not stop the caller from getting a texture.
 */
#include "Bindings/GameCenterTextures.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kBlankSide = 76;

Texture2D* NewTexture(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)   // the texture would take an empty size
        return nullptr;
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    if (texture->InitTexture(width, height, kTexFormatARGB32, 0, 1, -1, 0))
        return texture;
    // The object already exists when its storage cannot be set up, so it is destroyed here rather
    // than left behind without a user.
    Object::DestroySingleObject(texture->GetInstanceID());
    return nullptr;
}
}  // namespace

Texture2D* MakeGameCenterTexture(const GcImageRecord& image)
{
    Texture2D* texture = nullptr;
    if (!image.IsBlank())
    {
        texture = NewTexture(image.width, image.height);
        if (texture == nullptr)
            ErrorString(Format("GameCenter: an image of %d x %d cannot be a texture; a blank image is used",
                               image.width, image.height).c_str());
    }
    if (texture == nullptr)
        texture = NewTexture(kBlankSide, kBlankSide);
    VEXRA_ASSERT(texture != nullptr);
    // The size test keeps the fallback blank: a 0 x 40 record with bytes ends up with the 76 x 76
    // texture, 76 differs from 0, and decoding is skipped.
    if (!image.IsBlank() && texture->GetDataWidth() == image.width && texture->GetDataHeight() == image.height)
    {
        core::string error;
        if (!DecodePngIntoTexture(*texture, reinterpret_cast<const uint8_t*>(image.png.data()), image.png.size(),
                                  kTexFormatARGB32, error))
            ErrorString(Format("GameCenter: the image could not be decoded (%s); it stays blank", error.c_str()).c_str());
    }
    // Runs last, once the texels are final, whether they were decoded or left blank.
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}
