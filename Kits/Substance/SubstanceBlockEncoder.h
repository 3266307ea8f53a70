#pragma once
// Whole-image block encoders on plain buffers (8-bit RGBA rows of width x 4 bytes; edge blocks
// repeat the last column and row). DXT1 and DXT5 over stb_dxt; ETC1 (individual mode: two 4-bit
// colours a block, the best modifier table per half) with an EAC alpha block before each colour
// block when withAlpha; PVRTC 4 bits a texel (each block's colours the per-channel minimum and
// maximum of its texels, the nearest of the four standard modulation weights per texel, blocks in
// Morton order, at least 2x2 blocks). The ETC and PVRTC encoders aim for blocks a decoder
// reproduces, not for image quality.
//
//     std::vector<uint8_t> blocks(substance::ETCImageBytes(100, 60, false));
//     substance::EncodeETCImage(rgba, 100, 60, false, blocks.data());
#include <cstddef>
#include <cstdint>

namespace substance
{
size_t DXTImageBytes(int32_t width, int32_t height, bool withAlpha);
void EncodeDXTImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out);
size_t ETCImageBytes(int32_t width, int32_t height, bool withAlpha);
void EncodeETCImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out);
// 0 when a side is not a power of two (PVRTC needs them).
size_t PVRTC4ImageBytes(int32_t width, int32_t height);
void EncodePVRTC4Image(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha, uint8_t* out);
}  // namespace substance
