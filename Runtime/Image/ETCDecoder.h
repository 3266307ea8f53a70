#pragma once
// Software decoders of the ETC family into 8-bit RGBA (4 bytes a pixel, rows of the destination
// width): ETC1 and ETC2 RGB8 (individual, differential, T, H and planar modes), ETC2 RGB8 with
// punch-through alpha, and ETC2 RGBA8 (an EAC alpha block before each colour block).
//
//     DecodeETC2RGBImage(rgba, blocks, width, height, width, height);
//
// Blocks are tightly packed in row-major block order, ceil(width / 4) a row; each 64-bit half is
// read big-endian. A block at the right or bottom edge writes only the columns and rows that the
// destination has. The caller checks that the source holds every block (ComputeImageSize).
#include <cstdint>

void DecodeETC2RGBImage(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                        int32_t destinationWidth, int32_t destinationHeight);
// A transparent pixel is written as four zero bytes.
void DecodeETC2RGBA1Image(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight);
void DecodeETC2RGBA8Image(uint8_t* destination, const uint8_t* source, int32_t width, int32_t height,
                          int32_t destinationWidth, int32_t destinationHeight);

// One block (its 64-bit word) into at most columns x rows pixels at destination, rows pitch bytes
// apart. The colour block writes R, G, B and leaves A; the RGB forms write alpha 255; the alpha
// block writes only A.
void DecodeETC2RGBBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows);
void DecodeETC2RGBA1Block(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows);
void DecodeETC2ColorBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows);
void DecodeEACAlphaBlock(uint64_t block, uint8_t* destination, int32_t pitch, int32_t columns, int32_t rows);
