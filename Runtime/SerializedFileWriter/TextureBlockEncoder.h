#pragma once
// Block encoders for texture fixtures and texture sources: DXT1 and DXT5 through stb_dxt, ASTC
// (LDR) through astcenc's compressor, and ETC, ETC2, EAC and PVRTC blocks assembled from their
// bit layouts (no encoder exists for those), so that tests and the sample sources can write
// compressed levels whose decoded texels are known.
//
//     dynamic_array<uint8_t> blocks = EncodeASTCImage(rgba, 13, 7, 6, 6);
//     const uint64_t block = MakeETCDifferentialBlock({31, 0, 0}, {-1, 0, 0}, 2, 5, false, indices);
//
// Images are 8-bit RGBA, rows of width x 4 bytes. Blocks come back in row-major block order
// (PVRTC in its Morton order).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

// DXT1 (8 bytes a block, alpha ignored) or DXT5 (16 bytes) blocks of the image; edge blocks
// repeat the last column and row.
dynamic_array<uint8_t> EncodeDXTImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha);
// ASTC blocks (16 bytes each) of blockWidth x blockHeight texels; empty on a codec error.
dynamic_array<uint8_t> EncodeASTCImage(const uint8_t* rgba, int32_t width, int32_t height, int32_t blockWidth,
                                       int32_t blockHeight);

// ETC1/ETC2 colour blocks as 64-bit words (bit 63 first); PixelIndices are 16 values 0-3 in
// row-major pixel order (index 0 +small, 1 +large, 2 -small, 3 -large modifier, or the paint
// colour number in T and H modes). Store writes a word big-endian.
struct ETCColor
{
    int32_t r, g, b;
};
uint64_t MakeETCIndividualBlock(ETCColor color0, ETCColor color1, int32_t table0, int32_t table1, bool flip,
                                const uint8_t indices[16]);
// color0 5-bit, delta -4..3 per channel; the opaque bit of punch-through blocks is the
// differential bit and is set here (clear it with ClearETCOpaqueBit).
uint64_t MakeETCDifferentialBlock(ETCColor color0, ETCColor delta, int32_t table0, int32_t table1, bool flip,
                                  const uint8_t indices[16]);
// T mode: 4-bit colours, distance index 0-7; the red field is arranged to overflow.
uint64_t MakeETC2TBlock(ETCColor color0, ETCColor color1, int32_t distance, const uint8_t indices[16]);
// H mode: 4-bit colours; the low distance bit comes from their order (see the format).
uint64_t MakeETC2HBlock(ETCColor color0, ETCColor color1, int32_t distanceHigh, const uint8_t indices[16]);
// Planar mode: origin, horizontal and vertical colours of 6:7:6 bits.
uint64_t MakeETC2PlanarBlock(ETCColor origin, ETCColor horizontal, ETCColor vertical);
uint64_t ClearETCOpaqueBit(uint64_t block);
// EAC alpha: base, multiplier, table and 16 indices 0-7 in row-major pixel order.
uint64_t MakeEACAlphaBlock(int32_t base, int32_t multiplier, int32_t table, const uint8_t indices[16]);
void StoreBlockBigEndian(uint64_t block, uint8_t* out);

// A PVRTC block: the 32-bit modulation word then the 32-bit colour word (A in bits 0-15 with the
// mode in bit 0, B in 16-31), little-endian.
void StorePVRTCBlock(uint32_t modulation, uint32_t colorWord, uint8_t* out);
// (The Morton position of a block is PVRTCBlockIndex of Runtime/Image/PVRTCDecoder.h.)
