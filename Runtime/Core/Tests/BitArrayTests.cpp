// Bit arrays in 32-bit words: word counts, and that clear, copy and remove touch exactly the words
// of n bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Runtime/Core/Utilities/BitArray.h"

namespace
{
TEST(BitArray, WordCount)
{
    struct Case
    {
        size_t bits, words;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {31, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3},
                          {std::numeric_limits<size_t>::max(), (std::numeric_limits<size_t>::max() >> 5) + 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BitsToWordCount(c.bits), c.words) << c.bits;
}

TEST(BitArray, OperationsStayWithinTheWordsOfNBits)
{
    const uint32_t kGuard = 0xA5A5A5A5u;
    // 40 bits: two words; the third word is a guard that must never change.
    uint32_t words[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, kGuard};
    ClearBitArray(words, 40);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], kGuard);

    ClearBitArray(words, 0);   // nothing
    SetBit(words, 0);
    SetBit(words, 33);
    EXPECT_TRUE(IsBitSet(words, 0));
    EXPECT_TRUE(IsBitSet(words, 33));
    EXPECT_FALSE(IsBitSet(words, 32));
    EXPECT_EQ(words[1], 2u);

    uint32_t copy[3] = {0, 0, kGuard};
    CopyBitArray(words, 40, copy);
    EXPECT_EQ(copy[0], 1u);
    EXPECT_EQ(copy[1], 2u);
    EXPECT_EQ(copy[2], kGuard);

    uint32_t destination[3] = {0xF0F0F0F3u, 0x00000007u, 0xFFFFFFFFu};
    const uint32_t source[3] = {0x00000001u, 0x00000002u, 0xFFFFFFFFu};
    RemoveBitArray(source, 33, destination);
    EXPECT_EQ(destination[0], 0xF0F0F0F2u);
    EXPECT_EQ(destination[1], 0x00000005u);
    EXPECT_EQ(destination[2], 0xFFFFFFFFu);   // beyond the words of 33 bits

    ResetBit(destination, 2);
    EXPECT_FALSE(IsBitSet(destination, 2));
    RemoveBitArray(source, 0, destination);   // nothing
    EXPECT_EQ(destination[0], 0xF0F0F0F2u & ~4u);
}
}  // namespace
