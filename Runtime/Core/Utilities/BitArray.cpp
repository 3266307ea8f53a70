/*
 * Clears, copies and subtracts whole 32-bit words, so bits past bitCount in the last word change
 * too.
 */
#include "Runtime/Core/Utilities/BitArray.h"

#include <cstring>

void ClearBitArray(uint32_t* words, size_t bitCount)
{
    const size_t count = BitsToWordCount(bitCount);
    if (count != 0)
        std::memset(words, 0, count * sizeof(uint32_t));
}

void CopyBitArray(const uint32_t* source, size_t bitCount, uint32_t* destination)
{
    const size_t count = BitsToWordCount(bitCount);
    if (count != 0)
        std::memcpy(destination, source, count * sizeof(uint32_t));
}

void RemoveBitArray(const uint32_t* source, size_t bitCount, uint32_t* destination)
{
    const size_t count = BitsToWordCount(bitCount);
    // Clears in destination each bit set in source: destination 0b1110 with source 0b0110 leaves
    // 0b1000.
    for (size_t i = 0; i < count; ++i)
        destination[i] &= ~source[i];
}
