/*
 * Provides reference-counted pixel buffers of 4-byte pixels and the caches that turn them into
 * OpenGL ES or Metal textures. The creating functions share one pattern: they refuse a null out,
 * clear it, check their arguments and then hand over an object with one reference, so a failed
 * check leaves null behind. A pixel buffer lives either in plain memory or in a Metal texture,
 * which decides whether a Metal texture made from it can share its memory or gets a copy. OpenGL
 * ES textures are made through the context's upload function and keep their cache alive.
 */
#include "Kits/AVFoundation/CoreVideo.h"

#include "Kits/Metal/MTLDevice.h"

namespace av
{
CFObject* CFObject::retain()
{
    // Relaxed order is enough: the caller already holds a reference, and the increment publishes
    // no other data.
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void CFObject::release()
{
    // fetch_sub returns the count before the drop, so 1 means this was the last reference. The
    // acquire-release order makes writes done by other threads before their releases visible to
    // the destructor.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void CFRelease(CFObject* object)
{
    if (object != nullptr)
        object->release();
}

// --- Pixel buffers --------------------------------------------------------------------------

CVPixelBuffer::CVPixelBuffer(uint32_t width, uint32_t height, uint32_t format, const CVPixelBufferAttributes& attributes)
    : m_Width(width), m_Height(height), m_Format(format), m_Attributes(attributes)
{
    // Both flags are needed; a buffer with just one gets plain memory. bytesPerRow() is width * 4
    // for both kinds, so the surface's rows have to be packed just as tightly.
    if (attributes.metalCompatibility && attributes.ioSurfaceProperties)
    {
        // Shared with the Metal cache's textures, as an IOSurface is: no copy at texture creation.
        mtl::MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = mtl::MTLPixelFormatBGRA8Unorm;
        descriptor.width = width;
        descriptor.height = height;
        descriptor.usage = mtl::MTLTextureUsageShaderRead | mtl::MTLTextureUsageRenderTarget;
        m_Surface = new mtl::MTLTexture(nullptr, descriptor);
        m_Base = m_Surface->texelData(0, 0);
    }
    else
    {
        // The cast widens the product to size_t; a 64 x 32 buffer takes 64 * 32 * 4 = 8192 bytes.
        m_Pixels.reset(new uint8_t[static_cast<size_t>(width) * height * 4]);
        m_Base = m_Pixels.get();
    }
}

// Drops the buffer's own reference; a Metal texture sharing the surface holds another and keeps
// the pixels alive.
CVPixelBuffer::~CVPixelBuffer() { mtl::MTLRelease(m_Surface); }

CVReturn CVPixelBufferCreate(const void*, uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    // Attributes are optional, but when given their format has to agree with the argument. Their
    // width and height are stored without being compared.
    if (pixelFormat != kCVPixelFormatType_32BGRA || (attributes != nullptr && attributes->pixelFormat != pixelFormat))
        return kCVReturnInvalidPixelFormat;
    if (width == 0 || height == 0 || width > kCVPixelBufferMaxSide || height > kCVPixelBufferMaxSide)
        return kCVReturnInvalidSize;
    *out = new CVPixelBuffer(width, height, pixelFormat, attributes != nullptr ? *attributes : CVPixelBufferAttributes{});
    return kCVReturnSuccess;
}

size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->width() : 0; }
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->height() : 0; }
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->bytesPerRow() : 0; }
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer) { return buffer != nullptr ? buffer->baseAddress() : nullptr; }
// The base address is fixed at construction, so there is nothing to map: locks are not counted and
// the flags are ignored.
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, uint64_t)
{
    return buffer != nullptr ? kCVReturnSuccess : kCVReturnInvalidArgument;
}
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, uint64_t)
{
    return buffer != nullptr ? kCVReturnSuccess : kCVReturnInvalidArgument;
}

// --- OpenGL ES flavour ----------------------------------------------------------------------

CVOpenGLESTexture::CVOpenGLESTexture(CVOpenGLESTextureCache* cache, uint32_t target, uint32_t name)
    : m_Cache(CFRetain(cache)), m_Target(target), m_Name(name)
{
}

CVOpenGLESTexture::~CVOpenGLESTexture()
{
    // The name is destroyed before the release, because context refers into the cache and this
    // texture may hold the cache's last reference.
    const CVEAGLContext& context = m_Cache->context();
    context.destroy(context.user, m_Name);
    m_Cache->release();
}

CVReturn CVOpenGLESTextureCacheCreate(const void*, const void*, const CVEAGLContext* context, const void*,
                                      CVOpenGLESTextureCacheRef* out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    // A null user is accepted. The struct is copied into the cache, but whatever user points to
    // has to last until the cache and its textures are gone.
    if (context == nullptr || context->upload == nullptr || context->destroy == nullptr)
        return kCVReturnInvalidArgument;
    *out = new CVOpenGLESTextureCache(*context);
    return kCVReturnSuccess;
}

CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void*, CVOpenGLESTextureCacheRef cache,
                                                      CVImageBufferRef image, const void*, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (cache == nullptr || image == nullptr || plane != 0)
        return kCVReturnInvalidArgument;
    // Signs are checked before the casts, since -1 as uint32_t would be 4294967295.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) != image->width() ||
        static_cast<uint32_t>(height) != image->height())
        return kCVReturnInvalidSize;
    if (!image->attributes().openGLESCompatibility)
        return kCVReturnPixelBufferNotOpenGLCompatible;
    const CVEAGLContext& context = cache->context();
    const uint32_t name = context.upload(context.user, target, internalFormat, width, height, format, type,
                                         image->baseAddress(), image->bytesPerRow());
    if (name == 0)
        return kCVReturnError;
    *out = new CVOpenGLESTexture(cache, target, name);
    return kCVReturnSuccess;
}

void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t)
{
    // This just moves a counter: the cache keeps no list of textures, so those handed out are
    // unaffected.
    if (cache != nullptr)
        cache->flush();
}

uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture) { return texture != nullptr ? texture->name() : 0; }
uint32_t CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture) { return texture != nullptr ? texture->target() : 0; }

// --- Metal flavour --------------------------------------------------------------------------

CVMetalTextureCache::CVMetalTextureCache(mtl::MTLDevice* device) : m_Device(device) { m_Device->retain(); }
CVMetalTextureCache::~CVMetalTextureCache() { m_Device->release(); }
// The constructor takes over a reference without adding one, so each creation path has to hand
// over exactly one.
CVMetalTexture::~CVMetalTexture() { m_Texture->release(); }

CVReturn CVMetalTextureCacheCreate(const void*, const void*, mtl::MTLDevice* device, const void*, CVMetalTextureCacheRef* out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    *out = new CVMetalTextureCache(device);
    return kCVReturnSuccess;
}

CVReturn CVMetalTextureCacheCreateTextureFromImage(const void*, CVMetalTextureCacheRef cache, CVImageBufferRef image,
                                                   const void*, uint64_t pixelFormat, size_t width, size_t height,
                                                   size_t plane, CVMetalTextureRef* out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (cache == nullptr || image == nullptr || plane != 0)
        return kCVReturnInvalidArgument;
    if (width != image->width() || height != image->height())
        return kCVReturnInvalidSize;
    if (!image->attributes().metalCompatibility)
        return kCVReturnPixelBufferNotMetalCompatible;
    const auto format = static_cast<mtl::MTLPixelFormat>(pixelFormat);
    // The pixels are passed on without conversion, so the format has to match the buffer's 4 bytes
    // a pixel.
    if (mtl::MTLGetPixelFormatInfo(format).bytesPerPixel != 4)
        return kCVReturnInvalidPixelFormat;
    // Later writes to the buffer show up in a texture made here, but not in one made by the copy
    // below. A buffer with a surface still takes the copy path when another 4-byte format is asked
    // for.
    if (image->surface() != nullptr && format == image->surface()->pixelFormat())
    {
        // The buffer's own surface: the texture and the buffer share their memory.
        image->surface()->retain();
        *out = new CVMetalTexture(image->surface());
        return kCVReturnSuccess;
    }
    mtl::MTLTextureDescriptor descriptor;
    descriptor.pixelFormat = format;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.usage = mtl::MTLTextureUsageShaderRead | mtl::MTLTextureUsageRenderTarget;
    mtl::MTLTexture* texture = cache->device()->newTextureWithDescriptor(&descriptor);
    if (texture == nullptr)
        return kCVReturnError;
    texture->replaceRegion(mtl::MTLRegionMake2D(0, 0, width, height), 0, 0, image->baseAddress(), image->bytesPerRow(), 0);
    *out = new CVMetalTexture(texture);
    return kCVReturnSuccess;
}

void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t)
{
    if (cache != nullptr)
        cache->flush();
}

// Adds no reference: the pointer is good while the CVMetalTexture lives, unless the caller retains
// it.
mtl::MTLTexture* CVMetalTextureGetTexture(CVMetalTextureRef texture) { return texture != nullptr ? texture->texture() : nullptr; }
}  // namespace av
