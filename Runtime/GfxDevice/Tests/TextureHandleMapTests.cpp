/*
 * Exercises the map from texture ids to native handles, both its table mechanics and its lookups
 * during writes. The map is one process-wide table, so the fixture replaces it with a new one
 * around each test. Writers take a lock and keep a sequence number odd while they change buckets;
 * readers that overlap a change probe again. The single-threaded tests pin down when the table
 * grows, shrinks or rehashes, and the threaded ones count lookups that return a handle the id
 * never had.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"

namespace
{
class TextureHandleMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_HadMap = TextureHandleMap::Exists();
        // Create does nothing while a map exists, so the old one has to go first to get an empty
        // table of 32 buckets. TearDown restores the existence of an earlier map, not its entries.
        TextureHandleMap::Destroy();
        TextureHandleMap::Create();
    }
    void TearDown() override
    {
        TextureHandleMap::Destroy();
        if (m_HadMap)
            TextureHandleMap::Create();
    }
    bool m_HadMap = false;
};

// Gives nonzero, distinct handles for the small ids used here: 11 yields 0x10B0. Zero would look
// like an absent id, and a shared value would hide a lookup that returned another id's handle.
uintptr_t HandleFor(uint32_t id)
{
    return 0x1000u + id * 16u;
}
}  // namespace

TEST_F(TextureHandleMapTest, SetReplacesFindAndRemoveAnswerWhatIsStored)
{
    EXPECT_TRUE(TextureHandleMap::Set(11, 0xA0));
    EXPECT_TRUE(TextureHandleMap::Set(11, 0xB0));   // replaces
    EXPECT_EQ(1u, TextureHandleMap::GetCount());
    EXPECT_EQ(0xB0u, TextureHandleMap::Find(11));
    EXPECT_EQ(0u, TextureHandleMap::Find(12));
    EXPECT_EQ(0, TextureHandleMap::Remove(12));   // absent: nothing changes
    EXPECT_EQ(1u, TextureHandleMap::GetCount());
    EXPECT_EQ(1, TextureHandleMap::Remove(11));
    EXPECT_EQ(0u, TextureHandleMap::Find(11));
    EXPECT_EQ(0, TextureHandleMap::Remove(11));
}

TEST_F(TextureHandleMapTest, ReservedIdsAreRefused)
{
    // These two values mark buckets. Locate tests for a match before it tests for an empty bucket,
    // so a search for kEmptyKey would report a free bucket as found; the calls refuse both before
    // probing.
    for (uint32_t id : {TextureHandleMap::kEmptyKey, TextureHandleMap::kDeletedKey})
    {
        EXPECT_FALSE(TextureHandleMap::Set(id, 0x10));
        EXPECT_EQ(0u, TextureHandleMap::Find(id));
        EXPECT_EQ(0, TextureHandleMap::Remove(id));
    }
    EXPECT_EQ(0u, TextureHandleMap::GetCount());
}

TEST_F(TextureHandleMapTest, GrowsPastHalfAndShrinksBelowAFifthKeepingEveryId)
{
    EXPECT_EQ(32u, TextureHandleMap::GetBucketCount());
    for (uint32_t id = 11; id < 11 + 16; ++id)
        TextureHandleMap::Set(id, HandleFor(id));
    EXPECT_EQ(32u, TextureHandleMap::GetBucketCount());   // 16 of 32: half, not above
    // The 17th entry needs (16 + 1) * 2 = 34 buckets, more than 32, so the table doubles before
    // the id goes in.
    TextureHandleMap::Set(27, HandleFor(27));
    EXPECT_EQ(64u, TextureHandleMap::GetBucketCount());
    for (uint32_t id = 11; id <= 27; ++id)
        EXPECT_EQ(HandleFor(id), TextureHandleMap::Find(id)) << id;

    // Grow further, then remove most: the next insertion shrinks the table.
    for (uint32_t id = 28; id < 11 + 100; ++id)
        TextureHandleMap::Set(id, HandleFor(id));
    const size_t grown = TextureHandleMap::GetBucketCount();
    EXPECT_GE(grown, 256u);
    for (uint32_t id = 11; id < 11 + 95; ++id)
        EXPECT_EQ(1, TextureHandleMap::Remove(id));
    EXPECT_EQ(grown, TextureHandleMap::GetBucketCount());   // erasing never rehashes
    // Removals only mark that a shrink may be due, and this insertion acts on it. With 5 entries
    // left, 5 * 5 = 25 is below 256, 128 and 64, so the size is halved down to the minimum of 32.
    TextureHandleMap::Set(500, HandleFor(500));
    EXPECT_LT(TextureHandleMap::GetBucketCount(), grown);
    EXPECT_GE(TextureHandleMap::GetBucketCount(), 32u);
    for (uint32_t id = 11 + 95; id < 11 + 100; ++id)
        EXPECT_EQ(HandleFor(id), TextureHandleMap::Find(id)) << id;
    EXPECT_EQ(HandleFor(500), TextureHandleMap::Find(500));
    EXPECT_EQ(6u, TextureHandleMap::GetCount());
}

TEST_F(TextureHandleMapTest, ReadersNeverSeeAWrongHandleWhileAWriterChangesTheMap)
{
    // Ids below 1000 stay in the map with a fixed handle; the writer keeps inserting and
    // removing ids from 1000 up, which grows and shrinks the table under the readers.
    for (uint32_t id = 11; id < 1000; id += 7)
        TextureHandleMap::Set(id, HandleFor(id));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
    {
        readers.emplace_back([&, r] {
            // Readers start at different ids but stay on the stored series 11, 18, ... 998; the
            // step after 998 gives 1005 and wraps to 11. A miss here is therefore an error.
            uint32_t id = 11 + static_cast<uint32_t>(r) * 7;
            while (!stop.load(std::memory_order_relaxed))
            {
                if (TextureHandleMap::Find(id) != HandleFor(id))
                    wrong.fetch_add(1);
                const uintptr_t churn = TextureHandleMap::Find(1000 + id % 500);
                // A churned id may be absent or present at this moment, so zero is acceptable.
                // Another nonzero value would mean that a key was paired with a handle that is not
                // its own.
                if (churn != 0 && churn != HandleFor(1000 + id % 500))
                    wrong.fetch_add(1);
                id += 7;
                if (id >= 1000)
                    id = 11;
            }
        });
    }
    // With 142 fixed ids the table settles at 512 buckets, and 500 more take it to 2048. The first
    // insertion of the next round shrinks it to 512 again, so each round moves the entries several
    // times.
    for (int round = 0; round < 20; ++round)
    {
        for (uint32_t id = 1000; id < 1500; ++id)
            TextureHandleMap::Set(id, HandleFor(id));
        for (uint32_t id = 1000; id < 1500; ++id)
            TextureHandleMap::Remove(id);
    }
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrong.load());
}

TEST_F(TextureHandleMapTest, ChurnAtASteadyCountReusesDeletedBucketsWithoutGrowing)
{
    // Fourteen ids stay; distinct ids come and go beside them, leaving deleted buckets that
    // the table must clear by rehashing at its own size.
    for (uint32_t id = 11; id < 11 + 14; ++id)
        TextureHandleMap::Set(id, HandleFor(id));
    // The insertion needs (14 + 1) * 2 = 30 buckets, so the live count never calls for growth.
    // Once two deleted marks have gathered, (14 + 2 + 1) * 2 = 34 exceeds 32 and the entries are
    // rehashed within the same array, which clears the marks.
    for (uint32_t id = 100; id < 400; ++id)
    {
        ASSERT_TRUE(TextureHandleMap::Set(id, HandleFor(id)));
        ASSERT_EQ(HandleFor(id), TextureHandleMap::Find(id)) << id;
        ASSERT_EQ(1, TextureHandleMap::Remove(id));
        ASSERT_EQ(0u, TextureHandleMap::Find(id)) << id;
    }
    EXPECT_EQ(32u, TextureHandleMap::GetBucketCount());
    EXPECT_EQ(14u, TextureHandleMap::GetCount());
    for (uint32_t id = 11; id < 11 + 14; ++id)
        EXPECT_EQ(HandleFor(id), TextureHandleMap::Find(id)) << id;
}

TEST_F(TextureHandleMapTest, WithoutAMapEveryCallFindsNothingAndStoresNothing)
{
    TextureHandleMap::Set(11, 0xA0);
    TextureHandleMap::Destroy();
    EXPECT_FALSE(TextureHandleMap::Exists());
    EXPECT_EQ(0u, TextureHandleMap::Find(11));
    EXPECT_FALSE(TextureHandleMap::Set(12, 0xB0));
    EXPECT_EQ(0, TextureHandleMap::Remove(11));
    TextureHandleMap::Create();
    EXPECT_EQ(0u, TextureHandleMap::Find(11));   // a new map starts empty
    EXPECT_EQ(32u, TextureHandleMap::GetBucketCount());
}

TEST_F(TextureHandleMapTest, ReadersSeeEitherHandleWhileAWriterReplacesIt)
{
    TextureHandleMap::Set(11, HandleFor(11));
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
    {
        readers.emplace_back([&] {
            while (!stop.load(std::memory_order_relaxed))
            {
                const uintptr_t handle = TextureHandleMap::Find(11);
                // Replacing stores just the handle and leaves the key in place, so the id must not
                // seem absent even for a moment: zero counts as wrong too.
                if (handle != HandleFor(11) && handle != HandleFor(12))
                    wrong.fetch_add(1);
            }
        });
    }
    for (int round = 0; round < 20000; ++round)
        TextureHandleMap::Set(11, HandleFor(round % 2 == 0 ? 12 : 11));
    stop = true;
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(0, wrong.load());
}

// Ids that share their first bucket of the 32-bucket table: the finds in the first three
// buckets of the sequence and those behind them, with deleted marks between, and sequences
// that wrap past the last bucket.
TEST_F(TextureHandleMapTest, IdsSharingAFirstBucketAreFoundAtEveryProbeOfTheirSequence)
{
    // The probe step grows by one each time, giving offsets 0, 1, 3, 6, 10, 15 and 21 for seven
    // colliding ids. From bucket 29 that is 29, 30, 0, 3, 7, 12, 18, so the sequence wraps at its
    // third probe.
    for (uint32_t bucket : {0u, 29u, 31u})
    {
        SCOPED_TRACE(bucket);
        TextureHandleMap::Destroy();
        TextureHandleMap::Create();
        std::vector<uint32_t> ids;
        uint32_t absent = 0;
        // Collects seven ids for the bucket and then an eighth that is never inserted. Zero can
        // stand for "not found yet" because the search starts at 11.
        for (uint32_t id = 11; ids.size() < 7 || absent == 0; ++id)
        {
            if ((core::HashInt32(id) & 31u) != bucket)
                continue;
            if (ids.size() < 7)
                ids.push_back(id);
            else
                absent = id;
        }
        for (uint32_t id : ids)
            ASSERT_TRUE(TextureHandleMap::Set(id, HandleFor(id)));
        ASSERT_EQ(32u, TextureHandleMap::GetBucketCount());
        for (uint32_t id : ids)
            EXPECT_EQ(HandleFor(id), TextureHandleMap::Find(id)) << id;
        // This lookup has to pass the seven occupied buckets and stop at the empty one behind
        // them.
        EXPECT_EQ(0u, TextureHandleMap::Find(absent));

        // Deleted marks in the first, second and fourth probe: the ids behind them stay found.
        for (size_t gone : {0u, 1u, 3u})
            ASSERT_EQ(1, TextureHandleMap::Remove(ids[gone]));
        for (size_t i = 0; i < ids.size(); ++i)
        {
            const bool removed = i == 0 || i == 1 || i == 3;
            EXPECT_EQ(removed ? 0u : HandleFor(ids[i]), TextureHandleMap::Find(ids[i])) << ids[i];
        }
        EXPECT_EQ(0u, TextureHandleMap::Find(absent));
    }
}
