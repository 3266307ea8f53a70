// CRC-32: known checksums, chunked updates, and the zero-length rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Utilities/CRC32.h"

namespace
{
TEST(CRC32, KnownChecksums)
{
    struct Case
    {
        const char* text;
        uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},  // the standard check value
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CRC32::Compute(c.text, std::strlen(c.text)), c.crc);
        // The stepwise form and the constant form must agree with the single call, so callers can
        // mix them freely.
        EXPECT_EQ(CRC32::Finalize(CRC32::Update(CRC32::Init(), c.text, std::strlen(c.text))), c.crc);
        EXPECT_EQ(CRC32::ComputeConstant(c.text, std::strlen(c.text)), c.crc);
    }
    static_assert(CRC32::ComputeConstant("123456789", 9) == 0xCBF43926u, "the compile-time form is the same checksum");
}

TEST(CRC32, ZeroBytesLeaveTheStateAndChunksMatchOnePass)
{
    EXPECT_EQ(CRC32::Init(), 0xFFFFFFFFu);
    // The final inversion turns 0xFFFFFFFF into 0, which is why the empty text above has checksum
    // 0.
    EXPECT_EQ(CRC32::Finalize(CRC32::Init()), 0u);
    for (uint32_t state : {0u, 1u, 0x12345678u, 0xFFFFFFFFu})
    {
        // A null pointer is allowed when the length is zero. The "x" case shows that the length
        // decides, not the pointer.
        EXPECT_EQ(CRC32::Update(state, nullptr, 0), state);
        EXPECT_EQ(CRC32::Update(state, "x", 0), state);
    }

    std::vector<uint8_t> data(10000);
    // The cast keeps the low 8 bits: 7, 138, then 269 becomes 13. As 131 is odd, every 256 bytes
    // in a row hold each byte value once.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + 7);
    const uint32_t whole = CRC32::Compute(data.data(), data.size());
    // Splits 1 and 3 start the second chunk at an odd offset, and 9999 leaves it a single byte.
    for (size_t split : {size_t(1), size_t(3), size_t(4096), size_t(9999)})
    {
        uint32_t state = CRC32::Init();
        state = CRC32::Update(state, data.data(), split);
        state = CRC32::Update(state, data.data() + split, data.size() - split);
        EXPECT_EQ(CRC32::Finalize(state), whole) << "split " << split;
    }
    // Byte by byte with the table recurrence, built here from the polynomial.
    uint32_t table[256];
    // Each entry is its index shifted out bit by bit. For 128, seven shifts give 1, and the eighth
    // drops that bit and leaves 0xEDB88320.
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    uint32_t state = CRC32::Init();
    // The low byte of the state, mixed with the input byte, picks the entry, and the other 24 bits
    // move down.
    for (uint8_t b : data)
        state = table[(state ^ b) & 0xFF] ^ (state >> 8);
    EXPECT_EQ(CRC32::Finalize(state), whole);
}
}  // namespace
