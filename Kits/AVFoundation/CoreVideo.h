#pragma once
// The stand-in's pixel buffers and the two texture caches that turn them into GPU textures: the
// OpenGL ES flavour (through the upload functions of the context it is made with, since the kit
// has no GL of its own) and the Metal flavour (a Metal kit texture).
//
//     av::CVPixelBufferRef buffer = nullptr;
//     av::CVPixelBufferCreate(nullptr, 64, 32, av::kCVPixelFormatType_32BGRA, &attributes, &buffer);
//     av::CVMetalTextureCacheRef cache = nullptr;
//     av::CVMetalTextureCacheCreate(nullptr, nullptr, device, nullptr, &cache);
//     av::CVMetalTextureRef texture = nullptr;
//     av::CVMetalTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr,
//                                                   mtl::MTLPixelFormatBGRA8Unorm, 64, 32, 0, &texture);
//     av::CFRelease(texture); av::CFRelease(cache); av::CFRelease(buffer);
//
// Every object comes with one reference (CFRelease drops it). A cache texture holds a copy of the
// pixel buffer's pixels as they were when it was made: writes to either afterwards do not reach
// the other. Statuses are the framework's: 0 success, negative codes for failures.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace mtl
{
class MTLDevice;
class MTLTexture;
}  // namespace mtl

namespace av
{
using CVReturn = int32_t;
constexpr CVReturn kCVReturnSuccess = 0;
constexpr CVReturn kCVReturnError = -6660;
constexpr CVReturn kCVReturnInvalidArgument = -6661;
constexpr CVReturn kCVReturnInvalidPixelFormat = -6680;
constexpr CVReturn kCVReturnInvalidSize = -6681;
constexpr CVReturn kCVReturnPixelBufferNotOpenGLCompatible = -6683;
constexpr CVReturn kCVReturnPixelBufferNotMetalCompatible = -6684;

constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;   // 'BGRA'
// The largest side a pixel buffer may have (larger requests fail with kCVReturnInvalidSize).
constexpr uint32_t kCVPixelBufferMaxSide = 16384;

// Reference counting shared by every object of the kit.
class CFObject
{
public:
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    CFObject* retain();
    void release();
    int32_t retainCount() const { return m_References.load(std::memory_order_relaxed); }

protected:
    virtual ~CFObject() = default;

private:
    std::atomic<int32_t> m_References{1};
};
// Drops one reference (nothing for null).
void CFRelease(CFObject* object);
template <class T>
inline T* CFRetain(T* object)
{
    if (object != nullptr)
        object->retain();
    return object;
}

// The attributes a pixel buffer is made with (the framework's dictionary, as a record).
struct CVPixelBufferAttributes
{
    uint32_t pixelFormat = kCVPixelFormatType_32BGRA;
    uint32_t width = 0, height = 0;
    bool metalCompatibility = false;
    bool openGLESCompatibility = false;
    bool ioSurfaceProperties = false;   // an (empty) IOSurface properties dictionary was given
};

class CVPixelBuffer final : public CFObject
{
public:
    CVPixelBuffer(uint32_t width, uint32_t height, uint32_t format, const CVPixelBufferAttributes& attributes);
    ~CVPixelBuffer() override;
    uint32_t width() const { return m_Width; }
    uint32_t height() const { return m_Height; }
    uint32_t pixelFormat() const { return m_Format; }
    size_t bytesPerRow() const { return static_cast<size_t>(m_Width) * 4; }
    uint8_t* baseAddress() { return m_Base; }
    const uint8_t* baseAddress() const { return m_Base; }
    const CVPixelBufferAttributes& attributes() const { return m_Attributes; }
    // The surface a Metal- and IOSurface-compatible buffer lives in (a BGRA8Unorm texture whose
    // memory is the buffer's), null for other buffers.
    mtl::MTLTexture* surface() const { return m_Surface; }

private:
    uint32_t m_Width, m_Height, m_Format;
    CVPixelBufferAttributes m_Attributes;
    std::unique_ptr<uint8_t[]> m_Pixels;   // not cleared: a new buffer's contents are undefined
    mtl::MTLTexture* m_Surface = nullptr;  // kept
    uint8_t* m_Base = nullptr;
};
using CVPixelBufferRef = CVPixelBuffer*;
using CVImageBufferRef = CVPixelBuffer*;

// Only 32-bit BGRA; a side of 0 or above kCVPixelBufferMaxSide fails. The pixels are not cleared.
CVReturn CVPixelBufferCreate(const void* allocator, uint32_t width, uint32_t height, uint32_t pixelFormat,
                             const CVPixelBufferAttributes* attributes, CVPixelBufferRef* out);
size_t CVPixelBufferGetWidth(CVPixelBufferRef buffer);
size_t CVPixelBufferGetHeight(CVPixelBufferRef buffer);
size_t CVPixelBufferGetBytesPerRow(CVPixelBufferRef buffer);
void* CVPixelBufferGetBaseAddress(CVPixelBufferRef buffer);
CVReturn CVPixelBufferLockBaseAddress(CVPixelBufferRef buffer, uint64_t flags);
CVReturn CVPixelBufferUnlockBaseAddress(CVPixelBufferRef buffer, uint64_t flags);

// --- OpenGL ES flavour ----------------------------------------------------------------------

// The GL context a cache uploads into: the caller's functions make a texture of the given
// (target, internal format, width, height, format, type) from BGRA rows and delete it again.
// A zero name from upload is a failure.
struct CVEAGLContext
{
    uint32_t (*upload)(void* user, uint32_t target, int32_t internalFormat, int32_t width, int32_t height,
                       uint32_t format, uint32_t type, const uint8_t* bgra, size_t bytesPerRow);
    void (*destroy)(void* user, uint32_t name);
    void* user;
};

class CVOpenGLESTextureCache final : public CFObject
{
public:
    explicit CVOpenGLESTextureCache(const CVEAGLContext& context) : m_Context(context) {}
    const CVEAGLContext& context() const { return m_Context; }
    uint64_t flushCount() const { return m_Flushes; }
    void flush() { ++m_Flushes; }

private:
    CVEAGLContext m_Context;
    uint64_t m_Flushes = 0;
};
using CVOpenGLESTextureCacheRef = CVOpenGLESTextureCache*;

class CVOpenGLESTexture final : public CFObject
{
public:
    CVOpenGLESTexture(CVOpenGLESTextureCache* cache, uint32_t target, uint32_t name);
    ~CVOpenGLESTexture() override;
    uint32_t name() const { return m_Name; }
    uint32_t target() const { return m_Target; }

private:
    CVOpenGLESTextureCache* m_Cache;   // kept
    uint32_t m_Target, m_Name;
};
using CVOpenGLESTextureRef = CVOpenGLESTexture*;

// A null context (or one without functions) fails with kCVReturnInvalidArgument.
CVReturn CVOpenGLESTextureCacheCreate(const void* allocator, const void* cacheAttributes, const CVEAGLContext* context,
                                      const void* textureAttributes, CVOpenGLESTextureCacheRef* out);
// A null cache or image, a size other than the image's (plane 0 is the only plane) or a failed
// upload fails; the image must be OpenGL ES compatible.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void* allocator, CVOpenGLESTextureCacheRef cache,
                                                      CVImageBufferRef image, const void* attributes, uint32_t target,
                                                      int32_t internalFormat, int32_t width, int32_t height,
                                                      uint32_t format, uint32_t type, size_t plane,
                                                      CVOpenGLESTextureRef* out);
void CVOpenGLESTextureCacheFlush(CVOpenGLESTextureCacheRef cache, uint64_t options);
uint32_t CVOpenGLESTextureGetName(CVOpenGLESTextureRef texture);
uint32_t CVOpenGLESTextureGetTarget(CVOpenGLESTextureRef texture);

// --- Metal flavour --------------------------------------------------------------------------

class CVMetalTextureCache final : public CFObject
{
public:
    explicit CVMetalTextureCache(mtl::MTLDevice* device);
    ~CVMetalTextureCache() override;
    mtl::MTLDevice* device() const { return m_Device; }
    uint64_t flushCount() const { return m_Flushes; }
    void flush() { ++m_Flushes; }

private:
    mtl::MTLDevice* m_Device;   // kept
    uint64_t m_Flushes = 0;
};
using CVMetalTextureCacheRef = CVMetalTextureCache*;

class CVMetalTexture final : public CFObject
{
public:
    explicit CVMetalTexture(mtl::MTLTexture* texture) : m_Texture(texture) {}
    ~CVMetalTexture() override;
    mtl::MTLTexture* texture() const { return m_Texture; }

private:
    mtl::MTLTexture* m_Texture;   // kept
};
using CVMetalTextureRef = CVMetalTexture*;

// A null device fails with kCVReturnInvalidArgument.
CVReturn CVMetalTextureCacheCreate(const void* allocator, const void* cacheAttributes, mtl::MTLDevice* device,
                                   const void* textureAttributes, CVMetalTextureCacheRef* out);
// A 2D texture of the given format (one of 4 bytes a pixel), shader-read and render-target, with
// the image's pixels; a null cache or image, another size or plane, or a format of another pixel
// size fails; the image must be Metal compatible.
CVReturn CVMetalTextureCacheCreateTextureFromImage(const void* allocator, CVMetalTextureCacheRef cache,
                                                   CVImageBufferRef image, const void* attributes,
                                                   uint64_t pixelFormat, size_t width, size_t height, size_t plane,
                                                   CVMetalTextureRef* out);
void CVMetalTextureCacheFlush(CVMetalTextureCacheRef cache, uint64_t options);
mtl::MTLTexture* CVMetalTextureGetTexture(CVMetalTextureRef texture);
}  // namespace av
