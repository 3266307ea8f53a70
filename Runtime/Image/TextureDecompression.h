#pragma once
// Software decompression of compressed texture levels into 8-bit RGBA (the layout of format 4),
// for devices that cannot sample a format and for reading the pixels of a compressed texture.
//
//     if (NeedsDecompression(format)) {                 // Runtime/Textures/TextureFormat.h
//         PrintDecompressionWarning(format);
//         DecompressNativeTextureFormat(format, w, h, level, levelBytes, w, h, rgba);
//     }
//
// Decoded: PVRTC (30-33), ETC1 and ETC2 RGB (34, 45), ETC2 RGB A1 (46), ETC2 RGBA (47) and ASTC
// LDR (48-59, over astcenc). Every other format answers false. The source length is checked
// against the level's size first: a short stream is refused with an error, never read past its
// end. Decoding is reentrant: each ASTC block size has one codec context, made once under a lock,
// used by one thread at a time.
#include <cstddef>
#include <cstdint>

// Decodes one level of width x height texels from source (sourceSize bytes) into destination,
// rows of destinationWidth texels; only texels inside both sizes are written. False when the
// format is not decoded here or the input is refused.
bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const uint8_t* source,
                                   size_t sourceSize, int32_t destinationWidth, int32_t destinationHeight,
                                   uint8_t* destination);
// The same with the destination format named; only format 4 (RGBA32) is written.
bool DecompressTextureBlocks(int32_t format, int32_t destinationFormat, int32_t width, int32_t height,
                             const uint8_t* source, size_t sourceSize, int32_t destinationWidth,
                             int32_t destinationHeight, uint8_t* destination);

// The family warning printed to the console when a level must be decoded for the device.
void PrintDecompressionWarning(int32_t format);

// ASTC blocks of blockWidth x blockHeight texels through the codec (LDR, identity swizzle).
bool DecompressASTC(const uint8_t* source, size_t sourceSize, int32_t width, int32_t height,
                    int32_t destinationWidth, int32_t destinationHeight, uint8_t* destination, int32_t blockWidth,
                    int32_t blockHeight);
// Prints the codec's internal-error line to the console.
void ASTCErrorHandler(const char* file, int32_t line);

// Texels of one block side of a block-compressed format: ASTC footprints for 48-59, else 4.
int32_t GetCompressedBlockSide(int32_t format);
