// The device's asynchronous render jobs: the job counts for a limit, the same recorded draws with
// graphics jobs off (in order on the calling thread) and on (the job queue's four workers), and
// the references Execute takes and gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"

namespace
{
using namespace GfxDeviceAsyncCommand;

// Counts TestArg destructions. The fixture zeroes it before a test and DrawItems zeroes it again
// on its way out, so several DrawItems calls in one test can all expect 0 and then 1.
int g_ArgsDestroyed = 0;

// What every job reads: the items to draw.
class TestArg final : public Arg
{
public:
    TestArg() : Arg(MemLabel::TempJobAlloc) {}
    ~TestArg() override { ++g_ArgsDestroyed; }
    std::vector<uint32_t> items;
};

// One job: its range of items and a reference on the argument.
class TestScratch final : public ArgScratch
{
public:
    // The scratch keeps the argument alive by its own reference, given back in the destructor.
    // With four jobs that makes five references: the caller's and four from scratches.
    TestScratch(TestArg* arg, size_t first, size_t last) : ArgScratch(MemLabel::TempJobAlloc), m_Arg(arg), begin(first), end(last)
    {
        m_Arg->Retain();
    }
    ~TestScratch() override { m_Arg->Release(); }

private:
    TestArg* m_Arg;

public:
    size_t begin, end;
};

// Draws the half-open range [begin, end) of one job, one draw call per item. The draws go through
// scratch->device, which no code here sets, so the device has to be filled in by Execute before
// the job starts.
void DrawRange(ArgScratch* scratch, const Arg* arg)
{
    const TestScratch& job = *static_cast<const TestScratch*>(scratch);
    const TestArg& items = *static_cast<const TestArg*>(arg);
    for (size_t i = job.begin; i < job.end; ++i)
    {
        DrawBuffersRange range;
        range.firstVertex = items.items[i];
        range.vertexCount = 3;
        scratch->device->DrawBuffers(nullptr, nullptr, 0, &range, 1, nullptr);
    }
}

// Read through the hook at the moment of asking, so a test can switch graphics jobs on or off
// without installing the hooks again.
bool g_GraphicsJobs = false;

class GfxDeviceAsyncCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GfxDeviceHooks hooks;
        hooks.graphicsJobsEnabled = [] { return g_GraphicsJobs; };
        SetGfxDeviceHooks(&hooks);
        g_ArgsDestroyed = 0;
    }
    // A test that never created the queue ends here too, hence the check before destroying it.
    void TearDown() override
    {
        g_GraphicsJobs = false;
        SetGfxDeviceHooks(nullptr);
        if (JobQueueExists())
            DestroyJobQueue();
    }
    // Draws `count` items split into the device's jobs; answers the recorded first vertices.
    static std::vector<uint32_t> DrawItems(SpyGfxDevice& device, int32_t count)
    {
        TestArg* arg = VEXRA_NEW(TestArg, MemLabel::TempJobAlloc)();
        for (int32_t i = 0; i < count; ++i)
            arg->items.push_back(static_cast<uint32_t>(i * 7 + 1));
        const int32_t jobs = GetRenderJobCount(device, count);
        std::vector<ArgScratch*> scratches;
        // Rounded up so that the jobs cover all items: 1000 items in 4 jobs give 251 each, that is
        // [0,251), [251,502), [502,753) and [753,1000). The division needs at least one job, so
        // count must be positive.
        const size_t perJob = static_cast<size_t>(count / jobs + 1);
        for (int32_t j = 0; j < jobs; ++j)
        {
            const size_t first = std::min(static_cast<size_t>(count), perJob * static_cast<size_t>(j));
            const size_t last = j == jobs - 1 ? static_cast<size_t>(count) : std::min(static_cast<size_t>(count), first + perJob);
            scratches.push_back(VEXRA_NEW(TestScratch, MemLabel::TempJobAlloc)(arg, first, last));
        }
        Execute(device, jobs, &DrawRange, scratches.data(), arg, JobFence());
        // The count is exact, so a reference that Execute took and kept, or released once too
        // often, fails here.
        EXPECT_EQ(arg->GetRefCount(), 1 + jobs);   // the caller's and each scratch's
        for (ArgScratch* scratch : scratches)
        {
            EXPECT_EQ(scratch->device, &device);
            EXPECT_EQ(scratch->GetRefCount(), 1);
            scratch->Release();
        }
        // With the scratches gone the caller's reference is the last one, and the argument must
        // live until that is released.
        EXPECT_EQ(g_ArgsDestroyed, 0);
        arg->Release();
        EXPECT_EQ(g_ArgsDestroyed, 1);
        g_ArgsDestroyed = 0;
        std::vector<uint32_t> out;
        for (const SpyGfxDevice::BufferDraw& draw : device.GetBufferDraws())
            out.push_back(draw.ranges[0].firstVertex);
        return out;
    }
};
}  // namespace

TEST_F(GfxDeviceAsyncCommandTest, JobCountsFollowTheLimitAndTheItemsPerJob)
{
    SpyGfxDevice device;
    CreateJobQueue(4);
    struct Case
    {
        bool jobs;
        int32_t items;
        int32_t expected;
    };
    // The counts fit 128 items to a job, rounded up: 128 items need 1 job and 129 need 2. 1000
    // items would need 8 but stop at the limit of 4.
    const Case cases[] = {{false, 1000, 1}, {false, 0, 0}, {true, 0, 0},     {true, 1, 1},
                          {true, 128, 1},   {true, 129, 2}, {true, 1000, 4}};
    for (const Case& c : cases)
    {
        g_GraphicsJobs = c.jobs;
        EXPECT_EQ(GetRenderJobLimit(device), c.jobs ? 4 : 1);
        EXPECT_EQ(GetRenderJobCount(device, c.items), c.expected) << c.jobs << " " << c.items;
        EXPECT_EQ(RunsOnJobQueue(device), c.jobs);
    }
}

TEST_F(GfxDeviceAsyncCommandTest, GraphicsJobsOnAndOffRecordTheSameDrawsInOrder)
{
    std::vector<uint32_t> expected;
    for (int32_t i = 0; i < 1000; ++i)
        expected.push_back(static_cast<uint32_t>(i * 7 + 1));

    SpyGfxDevice off;
    EXPECT_EQ(DrawItems(off, 1000), expected);

    CreateJobQueue(4);
    g_GraphicsJobs = true;
    // Workers may finish in a different order from run to run, so the comparison is repeated. A
    // new device per round keeps earlier draws out of the record.
    for (int32_t round = 0; round < 8; ++round)
    {
        SpyGfxDevice on;
        EXPECT_EQ(DrawItems(on, 1000), expected) << round;
    }
    // A single item and no items.
    SpyGfxDevice one;
    EXPECT_EQ(DrawItems(one, 1), std::vector<uint32_t>{1});
    SpyGfxDevice none;
    // Execute is called directly because DrawItems would divide by a job count of zero.
    Execute(none, 0, &DrawRange, nullptr, nullptr, JobFence());
    EXPECT_TRUE(none.GetBufferDraws().empty());
}
