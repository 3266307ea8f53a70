#pragma once
// Whole-image encoders for the formats whose blocks TextureBlockEncoder.h only assembles from
// their bit layouts: ETC1 and ETC2 colour (individual mode: two 4-bit colours a block, the best
// modifier table per half), ETC2 RGBA8 (an EAC alpha block before each colour block) and PVRTC
// 4 bits a texel (each block's colours the per-channel minimum and maximum of its texels, the
// nearest of the four standard modulation weights per texel). They aim for blocks a decoder
// reproduces, not for image quality: fixtures compare the device's sampling with the decode.
//
//     dynamic_array<uint8_t> blocks = EncodeETCImage(rgba, 100, 60, false);
//
// Images are 8-bit RGBA, rows of width x 4 bytes; edge blocks repeat the last column and row.
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

// 8 bytes a 4x4 block (16 with EAC alpha first when withAlpha), row-major block order.
dynamic_array<uint8_t> EncodeETCImage(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha);
// A grid of at least 2x2 blocks in Morton order; sides must be powers of two (empty otherwise).
// Without alpha every block is opaque.
dynamic_array<uint8_t> EncodePVRTC4Image(const uint8_t* rgba, int32_t width, int32_t height, bool withAlpha);
