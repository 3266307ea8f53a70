#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/MetalTextureRecordPool.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDeviceFixture.h"
#include "Runtime/Image/ImageFormat.h"

namespace
{
// Records fill a block before the next is chained; a freed record is the next one handed out,
// in whichever block it lies; every record is distinct and 16 bytes wide.
TEST(MetalTextureRecordPool, RecordsFillTheirBlockAndFreedOnesAreReusedFirst)
{
    MetalTextureRecordPool pool;
    std::vector<void*> records;
    for (int32_t i = 0; i < MetalTextureRecordPool::kRecordsPerBlock; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(1, pool.GetBlockCount());
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t*>(records[i - 1]) + 16, records[i]);
    void* second = pool.Allocate();   // the first block is full
    EXPECT_EQ(2, pool.GetBlockCount());
    EXPECT_EQ(records.end(), std::find(records.begin(), records.end(), second));

    // Freed records in the first block come back last-freed first, without a new block.
    pool.Free(records[7]);
    pool.Free(records[3]);
    EXPECT_EQ(records[3], pool.Allocate());
    EXPECT_EQ(records[7], pool.Allocate());
    // Both blocks full again: the next record needs a third block; a freed one is taken instead.
    for (int32_t i = 1; i < MetalTextureRecordPool::kRecordsPerBlock; ++i)
        pool.Allocate();
    EXPECT_EQ(2, pool.GetBlockCount());
    pool.Free(records[100]);
    EXPECT_EQ(records[100], pool.Allocate());
    EXPECT_EQ(2, pool.GetBlockCount());
    pool.Allocate();
    EXPECT_EQ(3, pool.GetBlockCount());
    // Records are usable memory of their full size.
    std::set<void*> unique(records.begin(), records.end());
    EXPECT_EQ(records.size(), unique.size());
    for (void* record : records)
        std::memset(record, 0xAB, 16);
}
}  // namespace

namespace
{
// The device's texture records come from its pool and are entered in the engine's texture id
// map while one exists: found there by id from the upload to the deletion.
using TextureRecordTest = MetalDeviceTest;

TEST_F(TextureRecordTest, TextureRecordsAreEnteredInTheEngineTextureIdMap)
{
    const bool ownsMap = !TextureHandleMap::Exists();
    if (ownsMap)
        TextureHandleMap::Create();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    const TextureID first = device->CreateTextureID();
    const TextureID second = device->CreateTextureID();
    device->UploadTexture2D(first, pixel, 4, kTexFormatRGBA32, 1, 1, 1, 0);
    device->UploadTexture2D(second, pixel, 4, kTexFormatRGBA32, 1, 1, 1, 0);
    for (const TextureID id : {first, second})
    {
        ASSERT_NE(nullptr, device->FindTexture(id));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(device->FindTexture(id)), TextureHandleMap::Find(id));
    }
    EXPECT_NE(device->FindTexture(first), device->FindTexture(second));
    device->UploadTexture2D(first, pixel, 4, kTexFormatRGBA32, 1, 1, 1, 0);   // re-created: the same record
    EXPECT_EQ(reinterpret_cast<uintptr_t>(device->FindTexture(first)), TextureHandleMap::Find(first));
    device->DeleteTexture(first);
    EXPECT_EQ(0u, TextureHandleMap::Find(first));
    EXPECT_EQ(nullptr, device->FindTexture(first));
    EXPECT_NE(0u, TextureHandleMap::Find(second));
    device->DeleteTexture(second);
    EXPECT_EQ(0u, TextureHandleMap::Find(second));
    if (ownsMap)
        TextureHandleMap::Destroy();
}
}  // namespace
