#pragma once
// The PVRTC (version 1) decoder into 8-bit RGBA: 8-byte blocks of 4x4 texels (4 bits a texel) or
// 8x4 texels (2 bits a texel) in Morton order, a grid of at least 2 x 2 blocks; each texel blends
// the two colours of the four surrounding blocks bilinearly (wrapping at the edges) and mixes them
// by its modulation value (punch-through alpha and the interpolated 2-bit modes included).
#include <cstdint>

// Decodes a level of width x height texels from source (sourceSize bytes; false when it holds
// fewer than the level's blocks, or than its Morton order reaches: a grid whose smaller side is not
// a power of two needs more) into destination, whose rows are destinationWidth texels; only the
// texels inside both sizes are written. Texels past the grid (sides that are not whole blocks)
// repeat its first columns and rows.
bool DecodePVRTC(const uint8_t* source, uint64_t sourceSize, int32_t width, int32_t height, bool twoBitsPerPixel,
                 uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight);

// The position of block (x, y) in a grid of across x down blocks stored in Morton order: the
// coordinate bits interleave (y in the lower bit) up to the smaller side, the larger coordinate's
// remaining bits follow.
uint32_t PVRTCBlockIndex(uint32_t across, uint32_t down, uint32_t x, uint32_t y);
