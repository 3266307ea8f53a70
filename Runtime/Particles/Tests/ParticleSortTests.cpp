// The particle draw order: the sort routine over 8-byte records (sizes around its insertion limit
// and its nine-record pivot, equal keys, a spent budget), and the keys of the three sort modes with
// the list extended to whole groups of four.
#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "Runtime/Particles/ParticleSort.h"
#include "Runtime/Particles/Tests/ParticleTestFixture.h"

namespace
{
using ParticleSortTest = ParticleTest;

bool ByIndex(const ParticleSortRecord& a, const ParticleSortRecord& b) { return a.index < b.index; }

TEST(ParticleSortRoutine, RangesOfEverySizeComeOutOrderedWithTheSameRecords)
{
    struct Case
    {
        size_t count;
        int64_t budget;   // -1: the count
        uint32_t keyRange;
    };
    const Case cases[] = {{0, -1, 10}, {1, -1, 10}, {2, -1, 10}, {31, -1, 5}, {32, -1, 1000}, {65, -1, 1000},
                          {66, -1, 1000}, {100, 0, 1000}, {1000, -1, 1000000}, {10000, -1, 1}, {5000, 1, 3}};
    std::mt19937 random(7);
    for (const Case& c : cases)
    {
        std::vector<ParticleSortRecord> records(c.count);
        for (size_t i = 0; i < c.count; ++i)
            records[i] = ParticleSortRecord{static_cast<uint32_t>(i), static_cast<uint32_t>(random() % c.keyRange)};
        std::vector<ParticleSortRecord> sorted = records;
        IntroSortRecords(sorted.data(), sorted.data() + sorted.size(), c.budget < 0 ? int64_t(c.count) : c.budget,
                         &CompareSortKeysDescending);
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_GE(sorted[i - 1].key, sorted[i].key) << c.count << " at " << i;
        std::vector<ParticleSortRecord> a = records, b = sorted;
        std::sort(a.begin(), a.end(), &ByIndex);
        std::sort(b.begin(), b.end(), &ByIndex);
        for (size_t i = 0; i < a.size(); ++i)
            ASSERT_EQ(a[i].key, b[i].key) << c.count;  // the same records
    }
}

TEST(ParticleSortRoutine, SmallRangesAreInsertionSortedAndKeepEqualKeysInOrder)
{
    std::vector<ParticleSortRecord> records;
    for (uint32_t i = 0; i < 31; ++i)
        records.push_back(ParticleSortRecord{i, i % 3});
    IntroSortRecords(records.data(), records.data() + records.size(), 31, &CompareSortKeysDescending);
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].key == records[i - 1].key)
        {
            EXPECT_LT(records[i - 1].index, records[i].index);
        }
    std::vector<ParticleSortRecord> three = {{0, 3}, {1, 9}, {2, 1}};
    IntroSortRecords(three.data(), three.data() + 3, 3, &CompareSortKeysDescending);
    EXPECT_EQ(three[0].key, 9u);
    EXPECT_EQ(three[1].key, 3u);
    EXPECT_EQ(three[2].key, 1u);
}

std::vector<uint32_t> Order(const dynamic_array<ParticleSortRecord>& records)
{
    std::vector<uint32_t> out;
    for (const ParticleSortRecord& r : records)
        out.push_back(r.index);
    return out;
}

TEST_F(ParticleSortTest, TheModesOrderFarthestFirstOrByAgeInWholeGroupsOfFour)
{
    ParticleSystem* system = MakeSystem();
    particletest::SeedParticles(*system, 5);
    ParticleStore& store = system->GetStore();
    // In front of a camera at the origin looking down -z, at depths 1, 5, 3; then one behind and
    // one in the camera plane.
    const float z[5] = {-1.0f, -5.0f, -3.0f, 2.0f, 0.0f};
    const float ages[5] = {10.0f, 90.0f, 50.0f, 0.0f, 30.0f};
    for (size_t i = 0; i < 5; ++i)
    {
        store.positionZ[i] = z[i];
        store.agePercent[i] = ages[i];
    }
    dynamic_array<ParticleSortRecord> out(MemLabel::TempAlloc);
    SortParticles(Matrix4x4f::identity, store, kParticleSortByDistance, out);
    ASSERT_EQ(out.size(), 8u);
    const std::vector<uint32_t> byDistance = Order(out);
    EXPECT_EQ(std::vector<uint32_t>(byDistance.begin(), byDistance.begin() + 3), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(std::set<uint32_t>(byDistance.begin() + 3, byDistance.begin() + 5), (std::set<uint32_t>{3, 4}));
    for (size_t i = 5; i < 8; ++i)
        EXPECT_EQ(byDistance[i], byDistance[4]);  // copies of the last record

    SortParticles(Matrix4x4f::identity, store, kParticleSortOldestInFront, out);
    EXPECT_EQ(Order(out), (std::vector<uint32_t>{3, 0, 4, 2, 1, 1, 1, 1}));
    SortParticles(Matrix4x4f::identity, store, kParticleSortYoungestInFront, out);
    EXPECT_EQ(Order(out), (std::vector<uint32_t>{1, 2, 4, 0, 3, 3, 3, 3}));
    SortParticles(Matrix4x4f::identity, store, kParticleSortNone, out);
    EXPECT_TRUE(out.empty());

    // A camera at z = -10 looking down -z: all five particles are behind it and keep the clamp.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, 10));  // simulation to view: the camera at z = -10
    SortParticles(view, store, kParticleSortByDistance, out);
    for (const ParticleSortRecord& r : out)
        EXPECT_EQ(r.key, 0xB4000000u) << r.index;  // -2^-23

    store.Resize(1);
    SortParticles(Matrix4x4f::identity, store, kParticleSortYoungestInFront, out);
    EXPECT_EQ(Order(out), (std::vector<uint32_t>{0, 0, 0, 0}));
    store.Resize(0);
    SortParticles(Matrix4x4f::identity, store, kParticleSortYoungestInFront, out);
    EXPECT_TRUE(out.empty());
}
}  // namespace
