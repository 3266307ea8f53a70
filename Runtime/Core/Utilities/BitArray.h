#pragma once
// Bit arrays stored in 32-bit words: bit i lives in bit (i & 31) of word i >> 5, and n bits take
// (n + 31) >> 5 words. Every function works on whole words; the caller's buffers hold at least
// BitsToWordCount(n) words.
#include <cstddef>
#include <cstdint>

// (n + 31) >> 5, computed without overflow for any n.
constexpr size_t BitsToWordCount(size_t bitCount)
{
    return (bitCount >> 5) + ((bitCount & 31) != 0 ? 1 : 0);
}

// Zeroes the words of n bits.
void ClearBitArray(uint32_t* words, size_t bitCount);
// Copies the words of n bits from source to destination (the two do not overlap).
void CopyBitArray(const uint32_t* source, size_t bitCount, uint32_t* destination);
// destination word &= ~source word, for every word of n bits.
void RemoveBitArray(const uint32_t* source, size_t bitCount, uint32_t* destination);

inline bool IsBitSet(const uint32_t* words, size_t bit)
{
    return (words[bit >> 5] >> (bit & 31)) & 1u;
}
inline void SetBit(uint32_t* words, size_t bit)
{
    words[bit >> 5] |= 1u << (bit & 31);
}
inline void ResetBit(uint32_t* words, size_t bit)
{
    words[bit >> 5] &= ~(1u << (bit & 31));
}
