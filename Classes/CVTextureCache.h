#pragma once
// The pixel-buffer texture caches behind one interface, whichever rendering interface runs (4:
// Metal, a Metal kit texture; otherwise OpenGL ES, a GL texture of the main display's context).
// The display surfaces back an offscreen colour target with a pixel buffer through them, and the
// video-to-texture player turns decoded frames into textures.
//
//     av::CFObject* cache = CreateVideoTextureCache();             // null after a printed status
//     av::CVPixelBuffer* pixels = nullptr;
//     av::CFObject* texture = CreateVideoCacheRenderTarget(cache, 64, 32, &pixels);
//     uintptr_t native = GetNativeTextureFromCVTextureCache(texture);
//     av::CFRelease(texture); av::CFRelease(pixels); av::CFRelease(cache);
//
// The caller owns (and releases) what the creations return. Main thread only.
#include <cstdint>

#include "Kits/AVFoundation/CoreVideo.h"

namespace mtl
{
class MTLTexture;
}

// Prints "Error at CVOpenGLESTextureCacheCreate: %d" with a failure status (on both interfaces).
av::CFObject* CreateVideoTextureCache();
void FlushVideoTextureCache(av::CFObject* cache);
// A texture of w x h from the image (BGRA); prints "Error at
// CVOpenGLESTextureCacheCreateTextureFromImage: %d" with a failure status and yields null.
av::CFObject* CreateVideoCacheTexture(av::CFObject* cache, av::CVPixelBuffer* image, int32_t w, int32_t h);
// The GL name; asking it on Metal is an assertion failure.
uint32_t GetGLTextureFromCVTextureCache(av::CFObject* texture);
// The Metal texture; asking it on OpenGL ES is an assertion failure.
mtl::MTLTexture* GetMetalTextureFromCVTextureCache(av::CFObject* texture);
// The Metal texture's address, or the GL name widened.
uintptr_t GetNativeTextureFromCVTextureCache(av::CFObject* texture);
// A 32-bit BGRA pixel buffer, compatible with the running interface (null on failure).
av::CVPixelBuffer* CreateVideoPixelBuffer(int32_t w, int32_t h);
// A pixel buffer (stored through pixelBuffer, which the caller releases) and a texture from it.
av::CFObject* CreateVideoCacheRenderTarget(av::CFObject* cache, int32_t w, int32_t h, av::CVPixelBuffer** pixelBuffer);
