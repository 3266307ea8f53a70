// The renderer culling jobs: the combined lists equal a sequential filter of each source in source
// order, on 1, 2 and 8 worker threads alike; empty sources get no job; shadows-only renderers and
// entries that fail every test stay out; the custom callback shortens its range's list.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "Runtime/Camera/RendererCullingJobs.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
using CullingTestScene::BoxView;
using CullingTestScene::Scene;
using CullingTestScene::SequentialCull;

// The five visible lists of one culling, each with room for its source.
struct VisibleLists
{
    // Gives every list one slot more than its source has entries, so data() points at real storage
    // even for an empty source. Slots start at -7, which is no valid index, so an entry that was
    // counted but never written shows up in a comparison.
    explicit VisibleLists(const CullingInput& input)
    {
        for (int32_t i = 0; i < kRendererSourceCount; ++i)
        {
            storage[i].assign(input.sources[i].count + 1, -7);
            lists[i].indices = storage[i].data();
            // A culled list gets its count overwritten, while a source without a job leaves 77 in
            // place; the tests tell the two apart by this.
            lists[i].count = 77;  // what the caller prepared
        }
    }
    // Call this only for a source that was culled: with the count still at 77, an empty source's
    // single slot would be read far past its end.
    std::vector<int32_t> Get(int32_t source) const
    {
        return std::vector<int32_t>(storage[source].begin(), storage[source].begin() + lists[source].count);
    }

    std::vector<int32_t> storage[kRendererSourceCount];
    // These point into storage, so a copied VisibleLists would still refer to the original's
    // vectors.
    VisibleRendererList lists[kRendererSourceCount];
};

class RendererCullingJobsTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyJobQueue(); }
    static void Cull(const CullingInput& input, VisibleLists& out)
    {
        // The wait comes before returning because the jobs write into out, which the caller reads
        // straight afterwards.
        JobFence fence;
        ScheduleRendererCullingJobs(fence, JobFence(), input, out.lists);
        JobFence::Sync(fence);
    }
};

TEST_F(RendererCullingJobsTest, ListsMatchTheSequentialFilterOnOneTwoAndEightWorkers)
{
    // The static and provider sources stay empty, so the same run also covers sources that get no
    // job.
    const Scene dynamic(10000), intermediate(1000), camera(300);
    CullingParameters params = BoxView();
    params.cullingMask = ~(1u << 4);
    params.layerCullMode = kLayerCullingSpherical;
    params.layerCullDistances[2] = 40;
    CullingInput input;
    input.parameters = &params;
    input.sources[kRendererSourceDynamic] = dynamic.Source();
    input.sources[kRendererSourceSceneIntermediate] = intermediate.Source();
    input.sources[kRendererSourceCameraIntermediate] = camera.Source();

    std::vector<int32_t> expected[kRendererSourceCount];
    for (int32_t i = 0; i < kRendererSourceCount; ++i)
        if (input.sources[i].count != 0)
            expected[i] = SequentialCull(params, input.sources[i]);
    // Guards against a trivial match: of 10000 entries, more than 100 must pass and fewer than
    // 5000, so the filter both keeps and drops.
    ASSERT_GT(expected[kRendererSourceDynamic].size(), 100u);
    ASSERT_LT(expected[kRendererSourceDynamic].size(), 5000u);

    for (int32_t workers : {1, 2, 8})
    {
        CreateJobQueue(workers);
        ASSERT_EQ(GetJobQueueThreadCount(), workers);
        // Job timing can differ from run to run, so each worker count is tried three times, with
        // fresh lists so that no earlier result can pass for a new one.
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            VisibleLists out(input);
            Cull(input, out);
            for (int32_t i = 0; i < kRendererSourceCount; ++i)
            {
                if (input.sources[i].count == 0)
                    EXPECT_EQ(out.lists[i].count, 77u) << "source " << i;
                else
                    EXPECT_EQ(out.Get(i), expected[i]) << "source " << i << ", " << workers << " workers";
            }
        }
        DestroyJobQueue();
    }
}

// Atomic because ranges can reach the callback from several worker threads at once.
std::atomic<int> gCallbackRanges{0};

// Drops every second kept entry of its range.
void DropEverySecond(const SceneNode*, const AABB*, IndexList& visible, void*)
{
    gCallbackRanges.fetch_add(1);
    int32_t kept = 0;
    // Compacts in place: kept never exceeds i, so no entry is overwritten before it is read. Five
    // entries 3, 5, 8, 9, 12 become 3, 8, 12 and the size drops to 3.
    for (int32_t i = 0; i < visible.size; i += 2)
        visible.indices[kept++] = visible.indices[i];
    visible.size = kept;
}

TEST_F(RendererCullingJobsTest, OneThousandEntriesOnFourWorkersRunFourRangesThroughTheCallback)
{
    CreateJobQueue(4);
    const Scene scene(1000);
    CullingParameters params = BoxView();
    // Pushing all six planes out to 1000 takes them out of play, so the expected list below needs
    // to test only the shadows-only and removed states.
    params.cullingPlanes[kCullingPlaneFar].distance = 1000;
    params.cullingPlanes[kCullingPlaneLeft].distance = 1000;
    params.cullingPlanes[kCullingPlaneRight].distance = 1000;
    params.cullingPlanes[kCullingPlaneBottom].distance = 1000;
    params.cullingPlanes[kCullingPlaneTop].distance = 1000;
    params.cullingPlanes[kCullingPlaneNear].distance = 1000;
    CullingInput input;
    input.parameters = &params;
    input.sources[kRendererSourceDynamic] = scene.Source();
    input.customCull = &DropEverySecond;

    gCallbackRanges = 0;
    VisibleLists out(input);
    Cull(input, out);
    EXPECT_EQ(gCallbackRanges.load(), 4);

    // Each range of 250 keeps every second survivor of its own.
    std::vector<int32_t> expected;
    // The alternation restarts in each range, so one pass over all survivors would differ. If the
    // first range has 5 survivors, it keeps its 1st, 3rd and 5th, and the next range again keeps
    // its own first, which a single pass would drop as the 6th.
    for (int32_t first = 0; first < 1000; first += 250)
    {
        std::vector<int32_t> survivors;
        for (int32_t i = first; i < first + 250; ++i)
            if (!IsShadowsOnly(scene.nodes[i]) && (scene.nodes[i].flags & SceneNodeFlags::kRemoved) == 0)
                survivors.push_back(i);
        for (size_t k = 0; k < survivors.size(); k += 2)
            expected.push_back(survivors[k]);
    }
    EXPECT_EQ(out.Get(kRendererSourceDynamic), expected);
    for (int32_t index : out.Get(kRendererSourceDynamic))
        EXPECT_FALSE(IsShadowsOnly(scene.nodes[index]));
}

TEST_F(RendererCullingJobsTest, EntriesThatAllFailGiveEmptyListsAndEmptySourcesNoJob)
{
    CreateJobQueue(2);
    const Scene scene(600);
    CullingParameters params = BoxView();
    // With no layer bit set, no entry can pass, whatever its bounds.
    params.cullingMask = 0;
    CullingInput input;
    input.parameters = &params;
    input.sources[kRendererSourceStatic] = scene.Source();
    input.sources[kRendererSourceProvider] = scene.Source();
    EXPECT_EQ(CountNonEmptyRendererSources(input.sources), 2);

    VisibleLists out(input);
    Cull(input, out);
    // Zero instead of 77 shows that the job ran and found nothing, unlike the dynamic source,
    // whose count stays as prepared.
    EXPECT_EQ(out.lists[kRendererSourceStatic].count, 0u);
    EXPECT_EQ(out.lists[kRendererSourceProvider].count, 0u);
    EXPECT_EQ(out.lists[kRendererSourceDynamic].count, 77u);

    // Nothing to cull at all: the fence stays empty.
    CullingInput nothing;
    nothing.parameters = &params;
    EXPECT_EQ(CountNonEmptyRendererSources(nothing.sources), 0);
    JobFence fence;
    VisibleLists untouched(nothing);
    ScheduleRendererCullingJobs(fence, JobFence(), nothing, untouched.lists);
    EXPECT_TRUE(fence.IsEmpty());
}

TEST_F(RendererCullingJobsTest, ACallersBatchCollectsTheSourcesWithItsOtherWork)
{
    CreateJobQueue(2);
    const Scene a(2000), b(700);
    const CullingParameters params = BoxView();
    CullingInput input;
    input.parameters = &params;
    input.sources[kRendererSourceDynamic] = a.Source();
    input.sources[kRendererSourceProvider] = b.Source();

    VisibleLists out(input);
    JobFence batch;
    // The batch is opened for 2 sources, the non-empty ones, as empty sources contribute no job.
    BeginFenceBatch(batch, CountNonEmptyRendererSources(input.sources));
    ScheduleRendererCullingJobs(batch, JobFence(), input, out.lists);
    // Scheduling must leave the batch open, since closing it is up to the caller, who may have
    // other work to add; only after that is it waited on.
    ASSERT_TRUE(batch.IsBatch());
    EndFenceBatch(batch);
    JobFence::Sync(batch);
    EXPECT_EQ(out.Get(kRendererSourceDynamic), SequentialCull(params, a.Source()));
    EXPECT_EQ(out.Get(kRendererSourceProvider), SequentialCull(params, b.Source()));
}
}  // namespace
