/*
 * Converts pixels and vertex attributes between stored bytes and floats, and on top of that fills
 * quads and builds mip chains on the CPU. MTLReadPixel turns stored bytes into linear red, green,
 * blue, alpha, and MTLWritePixel reverses it, so filtering and averaging in between work on linear
 * values. MTLRasterizeQuad reduces a clip-space rectangle to a pixel rectangle, picks a flat or
 * sampled colour per pixel and stores it in the target, then in the optional depth and stencil
 * textures. Nothing is kept between calls: results go straight into the textures' memory.
 */
#include "Kits/Metal/MTLPixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mtl
{
float MTLHalfToFloat(uint16_t half)
{
    const uint32_t sign = (half >> 15) & 1, exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    float value;
    // Zero and subnormals have no implicit leading bit, so the mantissa counts steps of 2^-24.
    // Normal values add that bit (0x400): 0x3C00 has exponent 15 and mantissa 0, giving 1024 *
    // 2^-10 = 1.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

// Drops surplus mantissa bits instead of rounding, so results lean towards zero: 65535 becomes
// 65504.
uint16_t MTLFloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from the float bias (127) to the half bias (15); 0.5 has 126, which
    // becomes 14 and ends as 0x3800.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Too large for a half: finite values and infinities become infinity, while a NaN keeps a
    // mantissa bit so that it stays a NaN.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00 | (((bits >> 23) & 0xFF) == 0xFF && mantissa ? 0x200 : 0));
    if (exponent <= 0)
    {
        // Below this even the leading bit is shifted out, so only the sign is left. Returning here
        // also keeps the shift below at 24 or less; a shift of 32 or more would be undefined.
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        // A subnormal half has no implicit bit, so the float's is made explicit before shifting:
        // 2^-15 gives exponent 0, and 0x800000 >> 14 = 512 steps of 2^-24.
        const uint32_t full = mantissa | 0x800000;
        return static_cast<uint16_t>(sign | (full >> (14 - exponent)));
    }
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13));
}

float MTLSRGBToLinear(float value)
{
    // Negative input takes the straight segment, so pow is not given a negative base.
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float MTLLinearToSRGB(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

void MTLReadPixel(const MTLPixelFormatInfo& info, const uint8_t* pixel, float value[4])
{
    // Channels the format lacks read as 0, and alpha as 1: a one-channel pixel gives (r, 0, 0, 1).
    value[0] = value[1] = value[2] = 0.0f;
    value[3] = 1.0f;
    for (uint32_t c = 0; c < info.channels; ++c)
    {
        switch (info.kind)
        {
            case MTLChannelKind::Unorm8: value[c] = static_cast<float>(pixel[c]) / 255.0f; break;
            // Stencil stays a whole number from 0 to 255 and is not scaled to 0..1.
            case MTLChannelKind::Stencil8: value[c] = static_cast<float>(pixel[c]); break;
            case MTLChannelKind::Float16:
            {
                uint16_t half;
                std::memcpy(&half, pixel + 2 * c, 2);
                value[c] = MTLHalfToFloat(half);
                break;
            }
            case MTLChannelKind::Float32: std::memcpy(&value[c], pixel + 4 * c, 4); break;
            case MTLChannelKind::None: break;
        }
    }
    if (info.swapRedBlue)
        std::swap(value[0], value[2]);
    // Alpha is not sRGB-encoded, so only the first three channels are converted.
    if (info.srgb)
        for (int c = 0; c < 3; ++c)
            value[c] = MTLSRGBToLinear(value[c]);
}

void MTLWritePixel(const MTLPixelFormatInfo& info, uint8_t* pixel, const float input[4], uint32_t writeMask)
{
    float value[4] = {input[0], input[1], input[2], input[3]};
    if (info.srgb)
        for (int c = 0; c < 3; ++c)
            value[c] = MTLLinearToSRGB(value[c]);
    uint32_t mask = writeMask;
    if (info.swapRedBlue)
    {
        std::swap(value[0], value[2]);
        // The mask has to follow the swap: bits 0 and 2 trade places while green and alpha (0xA)
        // stay. A red-only mask of 1 becomes 4 and selects byte 2, where a BGRA pixel keeps red.
        mask = (mask & 0xA) | ((mask & 1) << 2) | ((mask & 4) >> 2);
    }
    for (uint32_t c = 0; c < info.channels; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        switch (info.kind)
        {
            case MTLChannelKind::Unorm8:
                // Rounds to the nearest step after clamping: 0.5 gives floor(127.5 + 0.5) = 128.
                pixel[c] = static_cast<uint8_t>(std::floor(std::clamp(value[c], 0.0f, 1.0f) * 255.0f + 0.5f));
                break;
            case MTLChannelKind::Stencil8: pixel[c] = static_cast<uint8_t>(std::clamp(value[c], 0.0f, 255.0f)); break;
            case MTLChannelKind::Float16:
            {
                const uint16_t half = MTLFloatToHalf(value[c]);
                std::memcpy(pixel + 2 * c, &half, 2);
                break;
            }
            case MTLChannelKind::Float32: std::memcpy(pixel + 4 * c, &value[c], 4); break;
            case MTLChannelKind::None: break;
        }
    }
}

// Components beyond the format's count, and all four for the invalid format, are left alone, so
// the caller sets defaults beforehand.
void MTLReadVertex(MTLVertexFormat format, const uint8_t* data, float value[4])
{
    switch (format)
    {
        case MTLVertexFormatFloat4: std::memcpy(value, data, 16); break;
        case MTLVertexFormatFloat3: std::memcpy(value, data, 12); break;
        case MTLVertexFormatFloat2: std::memcpy(value, data, 8); break;
        case MTLVertexFormatFloat: std::memcpy(value, data, 4); break;
        case MTLVertexFormatHalf4:
        case MTLVertexFormatHalf3:
        case MTLVertexFormatHalf2:
        {
            const int count = format == MTLVertexFormatHalf4 ? 4 : format == MTLVertexFormatHalf3 ? 3 : 2;
            for (int c = 0; c < count; ++c)
            {
                uint16_t half;
                std::memcpy(&half, data + 2 * c, 2);
                value[c] = MTLHalfToFloat(half);
            }
            break;
        }
        case MTLVertexFormatUChar4Normalized:
            for (int c = 0; c < 4; ++c)
                value[c] = static_cast<float>(data[c]) / 255.0f;
            break;
        case MTLVertexFormatUChar4:
        case MTLVertexFormatUChar3:
        case MTLVertexFormatUChar2:
        {
            const int count = format == MTLVertexFormatUChar4 ? 4 : format == MTLVertexFormatUChar3 ? 3 : 2;
            for (int c = 0; c < count; ++c)
                value[c] = static_cast<float>(data[c]);
            break;
        }
        case MTLVertexFormatInvalid: break;
    }
}

// out must not overlap v or m, since each row is stored before the later rows read their inputs.
void MTLTransform(const float* m, const float v[4], float out[4])
{
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
}

namespace
{
// Reads only level 0 of slice 0, and addresses it as tightly packed rows with one sample per
// pixel.
void SampleBilinear(const MTLTexture& texture, float u, float v, float out[4])
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture.pixelFormat());
    const uint8_t* data = texture.texelData(0, 0);
    const int64_t width = static_cast<int64_t>(texture.width()), height = static_cast<int64_t>(texture.height());
    // Texel centres lie at half positions, so taking off 0.5 makes a centre land on a whole
    // number: with width 2, u = 0.25 gives x = 0 and texel 0 alone. At u = 0, x is -0.5; floor
    // gives -1, where a plain cast would give 0, and the clamp below turns it into the edge texel.
    const float x = u * static_cast<float>(width) - 0.5f, y = v * static_cast<float>(height) - 0.5f;
    const int64_t x0 = static_cast<int64_t>(std::floor(x)), y0 = static_cast<int64_t>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int64_t px, int64_t py, float value[4]) {
        px = std::clamp<int64_t>(px, 0, width - 1);
        py = std::clamp<int64_t>(py, 0, height - 1);
        MTLReadPixel(info, data + (py * width + px) * info.bytesPerPixel, value);
    };
    float a[4], b[4], c[4], d[4];
    at(x0, y0, a);
    at(x0 + 1, y0, b);
    at(x0, y0 + 1, c);
    at(x0 + 1, y0 + 1, d);
    for (int i = 0; i < 4; ++i)
        out[i] = (a[i] * (1 - fx) + b[i] * fx) * (1 - fy) + (c[i] * (1 - fx) + d[i] * fx) * fy;
}
}  // namespace

void MTLRasterizeQuad(const MTLQuadDraw& draw)
{
    MTLTexture& target = *draw.target;
    const uint64_t width = target.levelWidth(draw.level), height = target.levelHeight(draw.level);
    // Clip space to window: x right, y down (clip +1 is the top row).
    const double left = draw.viewport.originX + (draw.clipMin[0] + 1.0) * 0.5 * draw.viewport.width;
    const double right = draw.viewport.originX + (draw.clipMax[0] + 1.0) * 0.5 * draw.viewport.width;
    const double top = draw.viewport.originY + (1.0 - draw.clipMax[1]) * 0.5 * draw.viewport.height;
    const double bottom = draw.viewport.originY + (1.0 - draw.clipMin[1]) * 0.5 * draw.viewport.height;
    // A pixel is covered when its centre is at or past the left or top edge and before the right
    // or bottom one. An edge at 1.5 gives ceil(1.0) = 1 either way, so pixel 1 belongs to the quad
    // starting there and not to the one ending there; adjoining quads neither overlap nor leave a
    // gap.
    int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(left - 0.5)));
    int64_t x1 = std::min<int64_t>(static_cast<int64_t>(width), static_cast<int64_t>(std::ceil(right - 0.5)));
    int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(top - 0.5)));
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(height), static_cast<int64_t>(std::ceil(bottom - 0.5)));
    if (draw.hasScissor)
    {
        x0 = std::max<int64_t>(x0, static_cast<int64_t>(draw.scissor.x));
        y0 = std::max<int64_t>(y0, static_cast<int64_t>(draw.scissor.y));
        x1 = std::min<int64_t>(x1, static_cast<int64_t>(draw.scissor.x + draw.scissor.width));
        y1 = std::min<int64_t>(y1, static_cast<int64_t>(draw.scissor.y + draw.scissor.height));
    }
    // Past this point right > left and bottom > top, so the divisions for u and v cannot be by
    // zero.
    if (x0 >= x1 || y0 >= y1)
        return;
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(target.pixelFormat());
    const uint64_t samples = target.sampleCount();
    uint8_t* data = target.texelData(draw.level, draw.slice);
    // The samples of a pixel lie side by side, and each gets the same value: with w = 4 and n = 4,
    // pixel (1, 2) fills entries 36 to 39.
    auto writeAll = [&](uint8_t* base, uint64_t w, int64_t x, int64_t y, const MTLPixelFormatInfo& f, const float value[4],
                        uint32_t mask, uint64_t n) {
        for (uint64_t s = 0; s < n; ++s)
            MTLWritePixel(f, base + ((static_cast<uint64_t>(y) * w + static_cast<uint64_t>(x)) * n + s) * f.bytesPerPixel,
                          value, mask);
    };
    for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
        {
            float value[4];
            if (draw.source != nullptr)
            {
                // Measured from the unclipped edges, so the scissor and target bounds crop the
                // picture instead of squeezing it.
                const float u = static_cast<float>((x + 0.5 - left) / (right - left));
                const float v = static_cast<float>((y + 0.5 - top) / (bottom - top));
                SampleBilinear(*draw.source, u, v, value);
            }
            else
                std::memcpy(value, draw.color, sizeof(value));
            // A zero mask skips colour only; depth and stencil are still written.
            if (draw.writeMask != 0)
                writeAll(data, width, x, y, info, value, draw.writeMask, samples);
            // Depth is stored without any comparison, in channel 0, hence mask 1. The rectangle
            // was clipped to the colour level only, so the depth and stencil levels must be at
            // least as large.
            if (draw.depthTarget != nullptr)
            {
                const float depth[4] = {draw.depth, 0, 0, 0};
                writeAll(draw.depthTarget->texelData(draw.depthLevel, draw.depthSlice), draw.depthTarget->levelWidth(draw.depthLevel),
                         x, y, MTLGetPixelFormatInfo(draw.depthTarget->pixelFormat()), depth, 1, draw.depthTarget->sampleCount());
            }
            if (draw.stencilTarget != nullptr)
            {
                const float zero[4] = {0, 0, 0, 0};
                writeAll(draw.stencilTarget->texelData(draw.stencilLevel, draw.stencilSlice),
                         draw.stencilTarget->levelWidth(draw.stencilLevel), x, y,
                         MTLGetPixelFormatInfo(draw.stencilTarget->pixelFormat()), zero, 1, draw.stencilTarget->sampleCount());
            }
        }
}

void MTLGenerateMips(MTLTexture* texture)
{
    const MTLPixelFormatInfo info = MTLGetPixelFormatInfo(texture->pixelFormat());
    if (texture->sampleCount() != 1 || info.kind == MTLChannelKind::None)
        return;
    // Levels go upwards because each is averaged from the one just written.
    for (uint64_t slice = 0; slice < texture->sliceCount(); ++slice)
        for (uint64_t level = 1; level < texture->mipmapLevelCount(); ++level)
        {
            const uint8_t* from = texture->texelData(level - 1, slice);
            uint8_t* to = texture->texelData(level, slice);
            const uint64_t fw = texture->levelWidth(level - 1), fh = texture->levelHeight(level - 1);
            const uint64_t w = texture->levelWidth(level), h = texture->levelHeight(level);
            for (uint64_t y = 0; y < h; ++y)
                for (uint64_t x = 0; x < w; ++x)
                {
                    float sum[4] = {};
                    for (uint64_t dy = 0; dy < 2; ++dy)
                        for (uint64_t dx = 0; dx < 2; ++dx)
                        {
                            float value[4];
                            // The clamp repeats the last row or column when the source level is
                            // one texel wide or high, so the four weights still add up to 1.
                            const uint64_t sx = std::min(fw - 1, 2 * x + dx), sy = std::min(fh - 1, 2 * y + dy);
                            MTLReadPixel(info, from + (sy * fw + sx) * info.bytesPerPixel, value);
                            for (int c = 0; c < 4; ++c)
                                sum[c] += value[c] * 0.25f;
                        }
                    // Averages are linear and encoded again here: for sRGB, half black and half
                    // white is stored as 188, not 128.
                    MTLWritePixel(info, to + (y * w + x) * info.bytesPerPixel, sum, 15);
                }
        }
}
}  // namespace mtl
