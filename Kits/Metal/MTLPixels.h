#pragma once
// The kit's CPU side of pixels: reading and writing one pixel of a format as four floats, vertex
// attributes, and the small quad rasteriser that executes the built-in final blit and clear.
#include <cstdint>

#include "Kits/Metal/MTLDevice.h"

namespace mtl
{
// Reads a pixel as the GPU samples it (sRGB formats' colour channels linearised).
void MTLReadPixel(const MTLPixelFormatInfo& info, const uint8_t* pixel, float value[4]);
// The sRGB transfer functions of one channel (0..1).
float MTLSRGBToLinear(float value);
float MTLLinearToSRGB(float value);
// Writes the channels whose bit is set in writeMask (1 red, 2 green, 4 blue, 8 alpha); linear
// values, sRGB-encoded for sRGB formats.
void MTLWritePixel(const MTLPixelFormatInfo& info, uint8_t* pixel, const float value[4], uint32_t writeMask);
// Reads up to four components of a vertex attribute (missing ones keep their values).
void MTLReadVertex(MTLVertexFormat format, const uint8_t* data, float value[4]);
// out = m * v, m as four float4 columns.
void MTLTransform(const float* m, const float v[4], float out[4]);
float MTLHalfToFloat(uint16_t half);
uint16_t MTLFloatToHalf(float value);

// An axis-aligned quad in clip space drawn into the target's viewport: a flat colour (the clear)
// or the source texture sampled bilinearly, clamped to its edges (the final blit).
struct MTLQuadDraw
{
    MTLTexture* target = nullptr;
    uint64_t level = 0, slice = 0;
    uint32_t writeMask = 15;
    MTLViewport viewport;
    MTLScissorRect scissor;
    bool hasScissor = false;
    float clipMin[2] = {-1, -1}, clipMax[2] = {1, 1};
    float color[4] = {0, 0, 0, 0};
    MTLTexture* source = nullptr;
    MTLTexture* depthTarget = nullptr;
    uint64_t depthLevel = 0, depthSlice = 0;
    float depth = 0.0f;
    MTLTexture* stencilTarget = nullptr;
    uint64_t stencilLevel = 0, stencilSlice = 0;
};
void MTLRasterizeQuad(const MTLQuadDraw& draw);
void MTLGenerateMips(MTLTexture* texture);
}  // namespace mtl
