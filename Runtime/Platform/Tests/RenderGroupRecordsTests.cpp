// Render-group records: the sort keys' order over the two signed halves of a packed sort value,
// and the record's bytes as the renderer scene copies them.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "Runtime/Platform/RenderGroupRecords.h"

namespace
{
// A packed sort value of the high half h and the low half l.
constexpr uint32_t Packed(int16_t h, int16_t l)
{
    return (static_cast<uint32_t>(static_cast<uint16_t>(h)) << 16) | static_cast<uint16_t>(l);
}
}  // namespace

TEST(RenderGroupRecords, SortKeysOrderByTheLowHalfThenTheHighHalfNegativesFirst)
{
    // Each value sorts before the next.
    const uint32_t ascending[] = {
        Packed(0, -32768), Packed(32767, -2), Packed(5, -1),    Packed(-5, 0),    Packed(0, 0),
        Packed(1, 0),      Packed(-32768, 1), Packed(32767, 1), Packed(0, 32767),
    };
    for (size_t i = 1; i < std::size(ascending); ++i)
        EXPECT_LT(RenderGroupSortKey(ascending[i - 1]), RenderGroupSortKey(ascending[i])) << i;
    static_assert(RenderGroupSortKey(Packed(5, -1)) < RenderGroupSortKey(Packed(-5, 0)));
    EXPECT_EQ(RenderGroupSortKey(0), 0x80008000u);
    EXPECT_EQ(RenderGroupSortKey(Packed(-1, -1)), 0x7fff7fffu);
}

TEST(RenderGroupRecords, ARecordIsItsPositionUnitScaleAndKeyIn28Bytes)
{
    const RenderGroupRecord record = MakeRenderGroupRecord(Vector3f(1.5f, -2.0f, 8.0f), Packed(5, -1));
    unsigned char bytes[sizeof(RenderGroupRecord)];
    std::memcpy(bytes, &record, sizeof bytes);
    const float expected[] = {1.5f, -2.0f, 8.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    uint32_t key = 0;
    std::memcpy(&key, bytes + 24, sizeof key);
    EXPECT_EQ(key, RenderGroupSortKey(Packed(5, -1)));
    EXPECT_EQ(kNoRenderGroup, (1u << 20) - 1);
}
