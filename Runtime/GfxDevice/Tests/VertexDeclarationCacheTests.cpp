/*
 * Checks that the cache makes one declaration per distinct vertex layout, hands the same pointer
 * back afterwards, and destroys each one once. New declarations first collect in a pending set,
 * and MergePendingDeclarations moves them to the main map at a point where no other thread is
 * using the cache. CountingCache supplies the create and destroy hooks and records their calls,
 * which is what the tests compare.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
class CountingCache final : public VertexDeclarationCache
{
public:
    // The call has to be made here: by the time the base destructor runs, virtual calls no longer
    // reach this class's DestroyVertexDeclaration.
    ~CountingCache() override { DestroyAllDeclarations(); }
    std::atomic<int> created{0};
    // A multiset, so that destroying one pointer twice shows up as a count of 2. The pointers are
    // compared, not followed, once they are in here.
    std::multiset<const VertexDeclaration*> destroyed;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        ++created;
        return VEXRA_NEW(VertexDeclaration, MemLabel::VertexData)(layout);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        destroyed.insert(declaration);
        VEXRA_DELETE(declaration, MemLabel::VertexData);
    }
};

VertexChannelLayout LayoutWithPositionDimension(uint8_t dimension)
{
    // The braces initialize the remaining channels alike, so two layouts from this helper differ
    // in the position dimension alone.
    VertexChannelLayout layout{};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, dimension};
    return layout;
}
}  // namespace

TEST(VertexDeclarationCache, CreatesOncePerLayoutAndMergesAtTheQuietPoint)
{
    CountingCache cache;
    VertexDeclaration* first = cache.GetVertexDeclaration(LayoutWithPositionDimension(3));
    EXPECT_EQ(first, cache.GetVertexDeclaration(LayoutWithPositionDimension(3)));
    EXPECT_EQ(1, cache.created.load());
    EXPECT_EQ(1u, cache.GetPendingCount());
    EXPECT_EQ(0u, cache.GetMainCount());
    cache.MergePendingDeclarations();
    EXPECT_EQ(0u, cache.GetPendingCount());
    EXPECT_EQ(1u, cache.GetMainCount());
    // The merge must move the declaration, not remake it, since callers may still hold the
    // pointer.
    EXPECT_EQ(first, cache.GetVertexDeclaration(LayoutWithPositionDimension(3)));
    EXPECT_NE(first, cache.GetVertexDeclaration(LayoutWithPositionDimension(4)));
    EXPECT_EQ(2, cache.created.load());
    EXPECT_TRUE(first->layout == LayoutWithPositionDimension(3));
}

TEST(VertexDeclarationCache, DestroysEveryDeclarationOnceIncludingPendingOnes)
{
    std::multiset<const VertexDeclaration*> destroyed;
    std::set<const VertexDeclaration*> made;
    {
        CountingCache cache;
        made.insert(cache.GetVertexDeclaration(LayoutWithPositionDimension(2)));
        cache.MergePendingDeclarations();
        made.insert(cache.GetVertexDeclaration(LayoutWithPositionDimension(3)));   // still pending
        cache.DestroyAllDeclarations();
        // Copied out because the counts are compared after the cache and its own record are gone.
        destroyed = cache.destroyed;
        EXPECT_EQ(0u, cache.GetMainCount());
        EXPECT_EQ(0u, cache.GetPendingCount());
    }
    EXPECT_EQ(2u, destroyed.size());
    for (const VertexDeclaration* declaration : made)
        EXPECT_EQ(1u, destroyed.count(declaration));
}

TEST(VertexDeclarationCache, ThreadsAskingForOneNewLayoutGetOneDeclaration)
{
    CountingCache cache;
    cache.GetVertexDeclaration(LayoutWithPositionDimension(1));
    cache.MergePendingDeclarations();
    std::vector<std::thread> threads;
    // Sized before the threads start, so each thread writes its own element and the storage does
    // not move.
    std::vector<VertexDeclaration*> results(8, nullptr);
    for (size_t t = 0; t < results.size(); ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
            {
                cache.GetVertexDeclaration(LayoutWithPositionDimension(1));   // a hit in the main map
                // Alternates between dimensions 2 and 3, which no one has asked for before, so the
                // threads race to create them. The last pass has i = 199, which leaves the
                // declaration for dimension 3 in the result.
                results[t] = cache.GetVertexDeclaration(LayoutWithPositionDimension(static_cast<uint8_t>(2 + i % 2)));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // One each for dimensions 1, 2 and 3, however many threads missed at the same time.
    EXPECT_EQ(3, cache.created.load());
    for (VertexDeclaration* result : results)
        EXPECT_EQ(cache.GetVertexDeclaration(LayoutWithPositionDimension(3)), result);
}
