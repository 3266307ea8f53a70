/*
 * Puts Core Video's Metal and OpenGL ES texture caches behind functions that pass plain CFObject
 * pointers. The rendering interface is asked for again on each call and decides which concrete
 * type a pointer is cast to, so a cache and its textures must be used under the interface they
 * were created with. A pixel buffer and the cache go in, a texture object comes out, and the
 * getters take the native texture from it. For OpenGL ES, the kit is given two callbacks that
 * create and delete the GL textures through the device's own layer.
 */
#include "Classes/CVTextureCache.h"

#include <algorithm>
#include <vector>

#include "Classes/DisplaySurfaceGLES.h"
#include "Classes/EngineInterface.h"
#include "Classes/VexraAppControllerRendering.h"
#include "Kits/Metal/MTLTypes.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/MetalPlatform.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

namespace
{
bool IsMetalCache() { return IOSGetRenderingAPI() == 4; }

GlApi* CacheGlApi()
{
    // The renderer type is checked before the cast below, because a Metal device is not a
    // GfxDeviceGLES. Callers must handle null, which means there is no GL device to work with.
    if (!IsGfxDevice() || GetRealGfxDevice().GetRendererType() == kGfxRendererMetal)
        return nullptr;
    return &static_cast<GfxDeviceGLES&>(GetRealGfxDevice()).GetApi();
}

// The GL side of the OpenGL ES cache: textures of the main display's context, uploaded through
// the device's GL layer (so its cached bindings stay right). OpenGL ES takes no BGRA source for
// an RGBA texture, so the rows are swizzled to RGBA first.
uint32_t UploadTexture(void*, uint32_t target, int32_t, int32_t width, int32_t height, uint32_t, uint32_t,
                       const uint8_t* bgra, size_t bytesPerRow)
{
    GlApi* api = CacheGlApi();
    if (api == nullptr)
        return 0;
    // GL names belong to a context, so creation here and deletion in DestroyTexture both run under
    // the main display's context.
    GlesContextScope scope(IOSGetMainDisplaySurfaceContext());
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int32_t y = 0; y < height; ++y)
    {
        // Source rows may be padded while the copy is tightly packed. With width 60 and
        // bytesPerRow 256, row 2 is read from byte 512 and written at byte 480.
        const uint8_t* in = bgra + static_cast<size_t>(y) * bytesPerRow;
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (int32_t x = 0; x < width; ++x, in += 4, out += 4)
        {
            // Swaps blue and red and keeps green and alpha: the bytes 10, 20, 30, 255 become 30,
            // 20, 10, 255.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    }
    const uint32_t name = api->GenTexture();
    const int32_t unit = api->GetActiveTextureUnit();
    // Remembers what the active unit had bound, since the new texture must be bound there to be
    // set up and filled. The last bind puts it back, so the renderer does not go on drawing with
    // the video texture.
    const uint32_t saved = api->GetBoundTexture(unit), savedTarget = api->GetBoundTarget(unit);
    api->BindTexture(name, target);
    api->gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    api->gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Video sizes are often not powers of two, and OpenGL ES 2 samples such textures only with
    // clamped edges.
    api->gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    api->gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    api->gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    api->gl.glTexImage2D(target, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // A saved target of 0 is no valid GL target, so the restoring bind falls back to
    // GL_TEXTURE_2D.
    api->BindTexture(saved, savedTarget != 0 ? savedTarget : GL_TEXTURE_2D);
    return name;
}

void DestroyTexture(void*, uint32_t name)
{
    // Without a GL device there is nothing to delete the name through, so the call does nothing.
    if (GlApi* api = CacheGlApi())
    {
        GlesContextScope scope(IOSGetMainDisplaySurfaceContext());
        api->DeleteGlTexture(name);
    }
}

// The object, or null after "Error at <call>: <status>" (the OpenGL ES call's name on both
// interfaces).
av::CFObject* Checked(av::CVReturn status, const char* call, av::CFObject* object)
{
    if (status == av::kCVReturnSuccess)
        return object;
    PrintConsole("Error at %s: %d\n", call, status);
    return nullptr;
}

// Has static storage, so the pointer handed to the cache stays valid after CreateVideoTextureCache
// returns.
constexpr av::CVEAGLContext kMainContext{&UploadTexture, &DestroyTexture, nullptr};
constexpr uint32_t kGlBgraExt = 0x80E1;
}  // namespace

av::CFObject* CreateVideoTextureCache()
{
    av::CVReturn status;
    av::CFObject* cache = nullptr;
    if (IsMetalCache())
    {
        av::CVMetalTextureCacheRef metal = nullptr;
        status = av::CVMetalTextureCacheCreate(nullptr, nullptr, MetalPlatformDevice(), nullptr, &metal);
        cache = metal;
    }
    else
    {
        av::CVOpenGLESTextureCacheRef gles = nullptr;
        // The context is null when no GL device exists, so the outcome then rests on the status
        // the kit returns.
        status = av::CVOpenGLESTextureCacheCreate(nullptr, nullptr, CacheGlApi() != nullptr ? &kMainContext : nullptr,
                                                  nullptr, &gles);
        cache = gles;
    }
    return Checked(status, "CVOpenGLESTextureCacheCreate", cache);
}

void FlushVideoTextureCache(av::CFObject* cache)
{
    // Core Video caches hold on to textures for reuse, and a flush lets them drop those no longer
    // in use.
    if (IsMetalCache())
        av::CVMetalTextureCacheFlush(static_cast<av::CVMetalTextureCache*>(cache), 0);
    else
        av::CVOpenGLESTextureCacheFlush(static_cast<av::CVOpenGLESTextureCache*>(cache), 0);
}

av::CFObject* CreateVideoCacheTexture(av::CFObject* cache, av::CVPixelBuffer* image, int32_t w, int32_t h)
{
    av::CVReturn status;
    av::CFObject* texture = nullptr;
    if (IsMetalCache())
    {
        av::CVMetalTextureRef metal = nullptr;
        // Negative sizes are raised to 0 before the cast, since -1 would otherwise turn into a
        // huge size_t.
        status = av::CVMetalTextureCacheCreateTextureFromImage(nullptr, static_cast<av::CVMetalTextureCache*>(cache), image,
                                                               nullptr, mtl::MTLPixelFormatBGRA8Unorm,
                                                               static_cast<size_t>(std::max(w, 0)),
                                                               static_cast<size_t>(std::max(h, 0)), 0, &metal);
        texture = metal;
    }
    else
    {
        av::CVOpenGLESTextureRef gles = nullptr;
        status = av::CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, static_cast<av::CVOpenGLESTextureCache*>(cache),
                                                                  image, nullptr, GL_TEXTURE_2D, GL_RGBA, w, h, kGlBgraExt,
                                                                  GL_UNSIGNED_BYTE, 0, &gles);
        texture = gles;
    }
    return Checked(status, "CVOpenGLESTextureCacheCreateTextureFromImage", texture);
}

uint32_t GetGLTextureFromCVTextureCache(av::CFObject* texture)
{
    VEXRA_ASSERT_MSG(!IsMetalCache(), "Classes/Vexra/CVTextureCache: a GL texture asked of a Metal texture cache");
    // If execution continues past the assertion, 0 is returned instead of casting a Metal texture
    // to the GL type.
    if (IsMetalCache())
        return 0;
    return av::CVOpenGLESTextureGetName(static_cast<av::CVOpenGLESTexture*>(texture));
}

mtl::MTLTexture* GetMetalTextureFromCVTextureCache(av::CFObject* texture)
{
    VEXRA_ASSERT_MSG(IsMetalCache(), "Classes/Vexra/CVTextureCache: a Metal texture asked of an OpenGL ES texture cache");
    if (!IsMetalCache())
        return nullptr;
    return av::CVMetalTextureGetTexture(static_cast<av::CVMetalTexture*>(texture));
}

// The result is borrowed from the texture object, so keep that object alive for as long as the
// value is used.
uintptr_t GetNativeTextureFromCVTextureCache(av::CFObject* texture)
{
    if (IsMetalCache())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return static_cast<uintptr_t>(GetGLTextureFromCVTextureCache(texture));
}

av::CVPixelBuffer* CreateVideoPixelBuffer(int32_t w, int32_t h)
{
    // Rejects empty and negative sizes before the casts to unsigned below.
    if (w <= 0 || h <= 0)
        return nullptr;
    av::CVPixelBufferAttributes attributes;
    attributes.pixelFormat = av::kCVPixelFormatType_32BGRA;
    attributes.width = static_cast<uint32_t>(w);
    attributes.height = static_cast<uint32_t>(h);
    attributes.metalCompatibility = IsMetalCache();
    attributes.openGLESCompatibility = !IsMetalCache();
    // Texture caches can only wrap pixel buffers backed by an IOSurface, and this entry requests
    // that backing.
    attributes.ioSurfaceProperties = true;
    av::CVPixelBufferRef buffer = nullptr;
    av::CVPixelBufferCreate(nullptr, attributes.width, attributes.height, av::kCVPixelFormatType_32BGRA, &attributes,
                            &buffer);
    return buffer;
}

av::CFObject* CreateVideoCacheRenderTarget(av::CFObject* cache, int32_t w, int32_t h, av::CVPixelBuffer** pixelBuffer)
{
    av::CVPixelBuffer* buffer = CreateVideoPixelBuffer(w, h);
    // Stored before the texture is made, so the caller can still release the buffer when texture
    // creation fails and null is returned.
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    return CreateVideoCacheTexture(cache, buffer, w, h);
}
