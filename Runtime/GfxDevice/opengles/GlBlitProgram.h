#pragma once
// The OpenGL ES device's own program for drawing a texture onto the current render target without
// an engine material (copying a render surface to the back buffer, optionally converting linear
// colour to sRGB). The sources are made at run time with the GLSL header of the device level.
//
//     GlBlitProgram blit;
//     if (BuildBlitProgram(blit, api, device, 1, false))
//         DrawBlitRect(blit, boundState, device, 512, 256, textureID, 128, 64, 256, 128, RectInt{0, 0, 640, 480});
//     DestroyBlitProgram(blit, api);   // before the context goes
//
// A framebuffer cache owns one per context, built on first use; it is used on the context's thread.
// The texture is found through the texture handle map, whose entries point to TextureRecordGLES.
#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/GfxDevice.h"

class GlApi;
struct GlBoundState;

// What the texture handle map holds for a GL texture.
struct TextureRecordGLES
{
    uint32_t name;
    uint32_t target;
    // Whether deleting the texture id deletes the GL texture (false for a GL object made and
    // deleted by someone else, a display's offscreen target).
    bool ownsName = true;
    uint32_t internalFormat = 0;   // GL internal format, 0 when the device did not make the storage
    int64_t writeTime = 0;         // barrier time of the last shader write (GlMemoryBarriers)
    // What the device made: level 0's size (depth: slices, or 6 faces of a cube), the levels and the
    // format row (kGlFormatUnsupported, -1, when the GL object came from outside).
    int32_t width = 1, height = 1, depth = 1, mipCount = 1;
    int32_t formatRow = -1;
};

struct GlBlitProgram
{
    uint32_t program = 0;   // 0: not built yet
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    int32_t textureLocation = -1;
    int32_t uvOffsetAndScaleLocation = -1;
    DeviceDepthState* depth = nullptr;
    DeviceStencilState* stencil = nullptr;
    DeviceBlendState* blend = nullptr;
    DeviceRasterState* raster = nullptr;
};

// The sources of the program at a device level: stage 0 vertex, 4 fragment. variant 0 writes an
// opaque colour, 1 the sampled colour with its alpha.
std::string BlitProgramSource(int32_t level, int32_t stage, int32_t variant, bool linearToSRGB);

// Builds once (nothing when built already); whether the program exists.
bool BuildBlitProgram(GlBlitProgram& blit, GlApi& api, GfxDevice& device, int32_t variant, bool linearToSRGB);
// Draws the texture over the viewport with the texture coordinates offset by (x, y) and scaled by
// (z, w) of uvOffsetAndScale.
void DrawBlit(GlBlitProgram& blit, GlBoundState& state, GfxDevice& device, TextureID texture,
              const float uvOffsetAndScale[4]);
// Draws the source rectangle of a texture of the given size into the destination rectangle; the
// viewport and scissor are as before afterwards.
void DrawBlitRect(GlBlitProgram& blit, GlBoundState& state, GfxDevice& device, int32_t sourceWidth,
                  int32_t sourceHeight, TextureID texture, int32_t sourceX, int32_t sourceY, int32_t sourceW,
                  int32_t sourceH, const RectInt& destination);
void DestroyBlitProgram(GlBlitProgram& blit, GlApi& api);

// Every channel written without blending (ONE, ZERO for colour and alpha), on all eight targets.
GfxBlendState OpaqueBlendDescription();
// The stencil test off: masks 255, always, keep.
GfxStencilState StencilOffDescription();
