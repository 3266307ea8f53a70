/*
 * Tests the pool that lends GL buffers and the uniform buffer set that draws on it. A buffer is
 * acquired, filled, marked used in the current frame and released; it then waits as pending until
 * that frame is known to be finished, becomes free for reuse, and is collected after idling long
 * enough. AdvanceFrame drives these steps, with fences where sync objects exist and a fixed frame
 * lag where they do not. The uniform tests check which records upload, and that a buffer in use is
 * swapped for another one and not overwritten.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GlUniformBufferSet.h"
#include "Runtime/GfxDevice/opengles/Tests/GlTestSupport.h"

class GlBufferPoolTest : public GlContextTest
{
protected:
    // A free buffer of the size and usage, last used in the current frame of the pool and then
    // left idle for the given frames.
    DataBufferGLES* FreeBuffer(uint64_t size, int32_t usage)
    {
        DataBufferGLES* buffer = GetBufferPool().Acquire(size, usage, false);
        buffer->EnsureStorage(size);
        // The buffer was not marked used, so it goes straight to the free list and does not wait
        // as pending.
        buffer->ReleaseToPool();
        return buffer;
    }
    // Maps the whole buffer for reading and copies it out. When mapping fails the result is all
    // zeros at the full length, so a comparison with other data fails without reading through a
    // null pointer.
    std::vector<uint8_t> ReadBack(DataBufferGLES& buffer)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(buffer.GetSize()));
        const void* mapped = buffer.Map(0, buffer.GetSize(), GL_MAP_READ_BIT);
        if (mapped != nullptr)
            memcpy(bytes.data(), mapped, bytes.size());
        buffer.Unmap();
        return bytes;
    }
};

// A free buffer fits when its usage matches and its size is at least the size asked for but below
// one and a half times it: for 100 bytes, 100 to 149 fit, while 99 is too small and 150 too large.
TEST_F(GlBufferPoolTest, ReusesAFreeBufferOnlyWithinHalfAgainTheSize)
{
    struct Case
    {
        uint64_t freeSize;
        int32_t freeUsage;
        uint64_t asked;
        int32_t usage;
        bool reused;
    };
    const Case cases[] = {
        {149, kGlBufferUsageDynamicVertex, 100, kGlBufferUsageDynamicVertex, true},
        {150, kGlBufferUsageDynamicVertex, 100, kGlBufferUsageDynamicVertex, false},
        {100, kGlBufferUsageDynamicVertex, 100, kGlBufferUsageDynamicVertex, true},
        {99, kGlBufferUsageDynamicVertex, 100, kGlBufferUsageDynamicVertex, false},
        {100, kGlBufferUsageStaticIndex, 100, kGlBufferUsageDynamicVertex, false},
    };
    for (const Case& c : cases)
    {
        DataBufferGLES* free = FreeBuffer(c.freeSize, c.freeUsage);
        DataBufferGLES* got = GetBufferPool().Acquire(c.asked, c.usage, false);
        EXPECT_EQ(got == free, c.reused) << c.freeSize << " free, " << c.asked << " asked";
        got->ReleaseToPool();
        // Empties the pool so that the next case finds only the one free buffer it makes itself.
        GetBufferPool().DropAll();
    }
}

TEST_F(GlBufferPoolTest, ABufferTheGpuMayReadIsNeverHandedOut)
{
    // Real fences: the buffer drawn from in this frame waits until its frame's fence has signalled.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasSyncObjects);
    GlBufferPool& pool = GetBufferPool();
    DataBufferGLES* buffer = pool.Acquire(256, kGlBufferUsageDynamicVertex, false);
    const std::vector<uint8_t> data(256, 7);
    buffer->Upload(0, 256, data.data());
    // Marking has to come before the release: it ties the buffer to the current frame, which makes
    // the pool hold it as pending.
    buffer->MarkUsed();
    buffer->ReleaseToPool();
    EXPECT_EQ(pool.GetPendingCount(), 1u);
    // The size and usage match exactly, so only the pending state can keep the first buffer from
    // being handed out.
    DataBufferGLES* other = pool.Acquire(256, kGlBufferUsageDynamicVertex, false);
    EXPECT_NE(other, buffer);
    other->ReleaseToPool();

    std::set<DataBufferGLES*> handedOut;
    // The limit of three frames ends the loop even if a fence is never seen as signalled; the
    // checks below then fail instead of the test hanging.
    for (int frame = 0; frame < 3 && pool.GetPendingCount() != 0; ++frame)
    {
        // Until the fence of the buffer's frame is known signalled, the pool offers other buffers.
        DataBufferGLES* got = pool.Acquire(256, kGlBufferUsageDynamicVertex, false);
        EXPECT_TRUE(got != buffer || !buffer->IsInUse());
        got->ReleaseToPool();
        // Waits for the GPU, so the fences of earlier frames have signalled by the time
        // AdvanceFrame looks at them.
        m_Api->gl.glFinish();
        pool.AdvanceFrame();
    }
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_FALSE(buffer->IsInUse());
    EXPECT_GE(pool.GetCompletedFrame(), buffer->GetUseFrame());
    // The contents are intact, so none of the buffers lent meanwhile shared this storage.
    EXPECT_EQ(ReadBack(*buffer), data);
    EXPECT_EQ(DrainGlErrors(), 0);
}

// With no fences to ask, age alone decides: a buffer used in frame 10 is pending through frames 10
// to 13 and free once the pool reaches frame 14.
TEST_F(GlBufferPoolTest, WithoutSyncObjectsABufferIsFreeFourFramesLater)
{
    GetGraphicsCaps().gles.hasSyncObjects = false;
    GlBufferPool& pool = GetBufferPool();
    DataBufferGLES* buffer = pool.Acquire(64, kGlBufferUsageUniform, false);
    buffer->MarkUsed();
    const uint32_t used = pool.GetCurrentFrame();
    buffer->ReleaseToPool();
    while (pool.GetCurrentFrame() < used + 4)
    {
        EXPECT_EQ(pool.GetPendingCount(), 1u) << "frame " << pool.GetCurrentFrame();
        pool.AdvanceFrame();
    }
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(kGlBufferUsageUniform), 1u);
    EXPECT_EQ(pool.GetFenceCount(), 0u);
}

TEST_F(GlBufferPoolTest, IdleBuffersAreCollectedSoonerTheLargerTheyAre)
{
    struct Case
    {
        uint64_t size;
        uint32_t idleFrames;   // the first idle count at which the score reaches 59
    };
    const Case cases[] = {{1000, 59}, {600000, 9}, {300000, 9}, {60000, 49}};
    // With real fences (the GPU finished each frame before the next) and with the frame lag.
    for (bool syncObjects : {true, false})
        for (const Case& c : cases)
        {
            // In the lag mode a buffer turns free four frames after its use, which is sooner than
            // the shortest idle count of 9, so both modes expect the same collection frame.
            GetGraphicsCaps().gles.hasSyncObjects = syncObjects;
            // Fetched anew in each pass, because DestroyBufferPool at the end of the pass leaves
            // the old reference dangling.
            GlBufferPool& pool = GetBufferPool();
            DataBufferGLES* buffer = pool.Acquire(c.size, kGlBufferUsageStaticVertex, false);
            buffer->EnsureStorage(c.size);
            buffer->MarkUsed();
            const uint32_t used = pool.GetCurrentFrame();
            buffer->ReleaseToPool();
            // Collection runs on multiples of 10: the buffer goes at the first one at or after the
            // frame where it has been idle long enough.
            uint32_t collectedAt = 0;
            // Zero means not collected yet. After 200 frames the loop gives up and the zero fails
            // the comparison.
            while (collectedAt == 0 && pool.GetCurrentFrame() < used + 200)
            {
                m_Api->gl.glFinish();
                pool.AdvanceFrame();
                // Both counts are checked because a buffer missing from the free list may only be
                // waiting as pending.
                if (pool.GetPendingCount() == 0 && pool.GetFreeCount(kGlBufferUsageStaticVertex) == 0)
                    collectedAt = pool.GetCurrentFrame();
            }
            // Rounds up to the next multiple of 10. Used in frame 3, a 1000-byte buffer is due at
            // 62, and adding (10 - 2) % 10 = 8 gives 70; the outer remainder adds nothing when the
            // frame is already a multiple, such as 60.
            uint32_t expected = used + c.idleFrames;
            expected += (10 - expected % 10) % 10;
            EXPECT_EQ(collectedAt, expected) << c.size << " bytes" << (syncObjects ? ", fences" : ", frame lag");
            DestroyBufferPool();
        }
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlBufferPoolTest, UploadsAndAnInvalidUsage)
{
    CountGlCalls(m_Api->gl);
    GlBufferPool& pool = GetBufferPool();
    std::vector<uint8_t> data(100);
    // The values wrap past 255, yet no two of the 100 bytes are equal, so a copy from a wrong
    // offset shows up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 3);
    // The whole buffer into a buffer without storage: one glBufferData with the data.
    DataBufferGLES* whole = pool.Acquire(100, kGlBufferUsageStaticVertex, false);
    GlCallLog::Reset();
    whole->Upload(0, 100, data.data());
    EXPECT_EQ(GlCallLog::Of("glBufferData"), 1);
    EXPECT_EQ(GlCallLog::Of("glBufferSubData"), 0);
    EXPECT_EQ(ReadBack(*whole), data);
    // A part: storage first, then the part.
    DataBufferGLES* part = pool.Acquire(100, kGlBufferUsageStaticVertex, true);
    // The offset 10 applies to the buffer only: the 20 bytes are taken from the start of the data.
    // The rest of the buffer is expected to read as zero.
    part->Upload(10, 20, data.data());
    std::vector<uint8_t> expected(100, 0);
    memcpy(expected.data() + 10, data.data(), 20);
    EXPECT_EQ(ReadBack(*part), expected);
    // Takes 10 bytes from offset 50 of the first buffer and puts them at offset 0 of this one,
    // next to the part uploaded before.
    part->CopyFrom(*whole, 50, 0, 10);
    memcpy(expected.data(), data.data() + 50, 10);
    EXPECT_EQ(ReadBack(*part), expected);

    LogCapture log;
    // Usage 11 is reported but still yields a working buffer with the dynamic draw hint, so a
    // caller gets no null pointer.
    DataBufferGLES* invalid = pool.Acquire(100, 11, false);
    EXPECT_EQ(log.Console(), "ERROR: Invalid DataBufferGLES usage: 11");
    EXPECT_EQ(invalid->GetUsageHint(), static_cast<uint32_t>(GL_DYNAMIC_DRAW));
    invalid->Upload(0, 100, data.data());
    EXPECT_EQ(ReadBack(*invalid), data);
    invalid->ReleaseToPool();
    whole->ReleaseToPool();
    part->ReleaseToPool();
    EXPECT_EQ(DrainGlErrors(), 0);
}

// DropAll has to empty both lists, so one buffer is left pending and one free, under different
// usages. It makes no GL calls and so deletes no GL objects, which suits a context whose objects
// are already gone.
TEST_F(GlBufferPoolTest, AfterALostContextBuffersAreForgottenWithoutGlCalls)
{
    GlBufferPool& pool = GetBufferPool();
    DataBufferGLES* pending = pool.Acquire(64, kGlBufferUsageDynamicIndex, true);
    pending->MarkUsed();
    pending->ReleaseToPool();
    FreeBuffer(64, kGlBufferUsageCompute);
    ASSERT_EQ(pool.GetPendingCount(), 1u);
    ASSERT_EQ(pool.GetFreeCount(kGlBufferUsageCompute), 1u);
    // Counting starts after the preparation, so only the calls of DropAll could show up.
    CountGlCalls(m_Api->gl);
    pool.DropAll();
    EXPECT_EQ(GlCallLog::Total(), 0);
    EXPECT_EQ(pool.GetPendingCount(), 0u);
    EXPECT_EQ(pool.GetFreeCount(kGlBufferUsageCompute), 0u);
}

class GlUniformBuffers : public GlContextTest
{
};

TEST_F(GlUniformBuffers, RecordsAreKeyedByWholeNameAndSize)
{
    GlUniformBufferSet set;
    struct Case
    {
        uint32_t nameId;
        uint32_t size;
    };
    // Pairs whose name | size << 16 agree in 32 bits: each is a record of its own.
    const Case cases[] = {{1, 16}, {1, 32}, {0x10001, 16}, {1, 17}, {7, 65536}, {7, 0x20000}, {0x40000001, 16}};
    // Were the key cut to 32 bits, {0x10001, 16} and {1, 17} would both become 0x110001, and the
    // two records named 7 would both become 7, leaving five indices instead of seven.
    std::set<int32_t> indices;
    for (const Case& c : cases)
        indices.insert(set.CreateConstantBuffer(c.nameId, c.size, nullptr));
    EXPECT_EQ(indices.size(), std::size(cases));
    // Creating a record that exists returns its index and adds nothing.
    for (const Case& c : cases)
        EXPECT_EQ(set.CreateConstantBuffer(c.nameId, c.size, nullptr), set.FindConstantBuffer(c.nameId, c.size));
    EXPECT_EQ(set.FindConstantBuffer(2, 16), -1);
    // The arguments are name, binding point and size; an unknown pair of name and size gives -1,
    // as in the lookup above.
    EXPECT_EQ(set.SetBindingPoint(2, 0, 16), -1);
}

TEST_F(GlUniformBuffers, OnlyChangedRecordsUploadAndBusyBuffersAreRenamed)
{
    CountGlCalls(m_Api->gl);
    GlUniformBufferSet set;
    const int32_t a = set.CreateConstantBuffer(1, 64, nullptr);
    const int32_t b = set.CreateConstantBuffer(2, 64, nullptr);
    set.SetBindingPoint(1, 3, 64);
    // Record b keeps binding point -1: uploaded, never bound.
    GlCallLog::Reset();
    set.UpdateAndBind();
    EXPECT_EQ(GlCallLog::Of("glBufferData"), 2);
    EXPECT_EQ(GlCallLog::Of("glBindBufferBase"), 1);
    EXPECT_FALSE(set.IsDirty(a));
    EXPECT_FALSE(set.IsDirty(b));

    // The same value twice: one change, then nothing to upload.
    const float value = 2.5f;
    set.SetConstantData(a, 8, &value, 4);
    EXPECT_TRUE(set.IsDirty(a));
    set.UpdateAndBind();
    // Writes are compared with the bytes already held. The vector below also changes nothing: its
    // third float lies at offset 8 and holds the same 2.5, and the other bytes are still the zeros
    // the record began with.
    set.SetConstantData(a, 8, &value, 4);
    const float vector[4] = {0, 0, 2.5f, 0};
    set.SetConstantData(a, 0, vector, 16);
    EXPECT_FALSE(set.IsDirty(a));
    GlCallLog::Reset();
    set.UpdateAndBind();
    EXPECT_EQ(GlCallLog::Of("glBufferData") + GlCallLog::Of("glBufferSubData"), 0);

    // Used in this frame, then changed: the record gets another buffer, the old one waits.
    DataBufferGLES* old = set.GetGpuBuffer(a);
    // From here the GPU counts as reading the buffer, so the next update may not overwrite it.
    set.MarkBuffersUsed();
    const float next = 4.0f;
    set.SetConstantData(a, 8, &next, 4);
    set.UpdateAndBind();
    EXPECT_NE(set.GetGpuBuffer(a), old);
    EXPECT_EQ(GetBufferPool().GetPendingCount(), 1u);
    // The new buffer must also be bound in place of the old one, or draws would go on reading the
    // old values.
    EXPECT_EQ(static_cast<uint32_t>(m_Api->GetBufferBinding(kGlUniformBindingBase + 3)), set.GetGpuBuffer(a)->GetName());
    EXPECT_EQ(DrainGlErrors(), 0);
}

TEST_F(GlUniformBuffers, WritesOutsideARecordAreRefused)
{
    GlUniformBufferSet set;
    const int32_t index = set.CreateConstantBuffer(1, 16, nullptr);
    set.UpdateAndBind();
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        uint32_t offset;
        uint32_t length;
        bool written;
    };
    // The record has 16 bytes. A write of 8 at offset 12 would end at 20, and 0xFFFFFFFC + 8 wraps
    // to 4 in 32 bits, so a plain check of the sum would let it through.
    const Case cases[] = {{8, 8, true}, {12, 4, true}, {16, 4, false}, {12, 8, false}, {0xFFFFFFFC, 8, false}, {100, 4, false}};
    for (const Case& c : cases)
    {
        // A capture of its own for each case, so the count covers one write.
        LogCapture log;
        set.SetConstantData(index, c.offset, bytes, c.length);
        EXPECT_EQ(log.Count(), c.written ? 0u : 1u) << c.offset << "+" << c.length;
        if (!c.written)
        {
            EXPECT_EQ(log.Messages()[0].message, "GLES: constant data of " + std::to_string(c.length) +
                                                     " bytes at offset " + std::to_string(c.offset) +
                                                     " lies outside its 16-byte buffer");
        }
    }
    // The first write puts 1 to 8 in bytes 8 to 15, and the second overwrites bytes 12 to 15 with
    // 1 to 4. Refused writes leave no trace, not even the part that would have fitted.
    const uint8_t expected[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 1, 2, 3, 4};
    EXPECT_EQ(memcmp(set.GetCpuData(index), expected, 16), 0);
    set.SetConstantData(5, 0, bytes, 4);   // no such record: nothing
}
