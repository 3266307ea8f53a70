#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Kits/Enlighten/Tests/BlockRecords.h"
#include "Kits/Enlighten/EnlightenUpdateManager.h"

using namespace Enlighten;

namespace
{
// A thread group like the engine's: N threads, each running the kit's task step for its task.
class TestThreadGroup final : public IThreadGroup
{
public:
    explicit TestThreadGroup(int count) : m_Count(count) {}
    ~TestThreadGroup() override { Stop(); }
    void Release() override {}
    void Start() override
    {
        Stop();
        ++starts;
        m_Quit = false;
        for (int i = 0; i < m_Count; ++i)
            m_Threads.emplace_back([this, i] { Body(i); });
    }
    void Stop() override
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Quit = true;
        }
        m_Start.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
        if (!m_Threads.empty())
            ++stops;
        m_Threads.clear();
    }
    int32_t GetNumThreads() const override { return m_Count; }
    void Execute(WorkerTask* tasks, const char*) override
    {
        std::unique_lock lock(m_Mutex);
        m_Opened.wait(lock, [this] { return !m_Held; });
        m_Tasks = tasks;
        m_Pending = m_Count;
        ++m_Generation;
        m_Start.notify_all();
        m_Done.wait(lock, [this] { return m_Pending == 0; });
        m_Tasks = nullptr;
        ++executes;
    }
    // While held, a solve handed to the group waits before its tasks run.
    void Hold(bool held)
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Held = held;
        }
        m_Opened.notify_all();
    }
    int starts = 0, stops = 0, executes = 0;  // read after Stop

private:
    void Body(int index)
    {
        uint64_t seen = 0;
        std::unique_lock lock(m_Mutex);
        for (;;)
        {
            m_Start.wait(lock, [&] { return m_Quit || m_Generation != seen; });
            if (m_Quit)
                return;
            seen = m_Generation;
            WorkerTask task = m_Tasks[index];
            lock.unlock();
            while (RunTaskStep(task.worker, task.index))
            {
            }
            lock.lock();
            if (--m_Pending == 0)
                m_Done.notify_all();
        }
    }
    int m_Count;
    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_Start, m_Done, m_Opened;
    WorkerTask* m_Tasks = nullptr;
    int m_Pending = 0;
    uint64_t m_Generation = 0;
    bool m_Quit = false, m_Held = false;
};

// Two facing clusters (a floor and a ceiling), two texels; `id` makes the system GUID.
struct Pair
{
    InputWorkspace workspace;
    RadSystemCore core;
    explicit Pair(uint32_t id)
    {
        const std::vector<ClusterRecord> clusters = {{{0, 0, 0}, {0, 1, 0}, 1, 0, {0, 0}},
                                                     {{0, 2, 0}, {0, -1, 0}, 1, 0, {0, 0}}};
        workspace.header = {2, 1, 2, 1};
        SetRecords(workspace.blocks[0], clusters);
        SetRecords(workspace.blocks[1], std::vector<ChartRecord>{{0, 0, 2, 1}});
        SetRecords(workspace.blocks[2], std::vector<int32_t>{0, 0});
        core.header = {2, 1, 2, 2, 2, {id, 0, 0, 0}, {}};
        SetRecords(core.blocks[0], std::vector<FormFactorRecord>{{0, 1, 0.2f}, {1, 0, 0.2f}});
        SetRecords(core.blocks[2], std::vector<TexelWeightRecord>{{0, 0, 1}, {1, 1, 1}});
    }
    ~Pair()
    {
        for (DataBlock& b : workspace.blocks)
            FreeDataBlock(b);
        for (DataBlock& b : core.blocks)
            FreeDataBlock(b);
    }
};

// Output memory that records which threads touched it.
struct Output final : IGpuTextureUpdater, IGpuTexture
{
    std::vector<uint8_t> bytes = std::vector<uint8_t>(8, 0);
    std::mutex mutex;
    std::vector<std::thread::id> writers;
    void Release() override {}
    void* GetTextureData() override
    {
        std::lock_guard lock(mutex);
        writers.push_back(std::this_thread::get_id());
        return bytes.data();
    }
    int32_t GetRowPitch() override { return 8; }
    bool IsFormat(int32_t format) override { return format == kOutputFormatRGB9E5; }
    IGpuTextureUpdater* GetUpdater() override { return this; }
    float Red(int texel) const
    {
        uint32_t packed;
        std::memcpy(&packed, bytes.data() + texel * 4, 4);
        float rgb[3];
        DecodeRGB9E5(packed, rgb);
        return rgb[0];
    }
};

LightRecord Sun(uint64_t id, float red)
{
    LightRecord light{};
    light.guid[0] = id;
    light.type = kLightDirectional;
    light.direction[1] = -1;
    light.colour[0] = red;
    return light;
}

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Geo::SetMemoryAllocator(&allocator); }
    void TearDown() override { Geo::SetMemoryAllocator(nullptr); }
    // The pair's system made and added, its irradiance written into the output; its solution space
    // (released by the test), null when the system was not made or not added.
    static SolutionSpace* AddPairSystem(MultithreadCpuUpdateManager& manager, Pair& pair, Output& irradiance,
                                        CpuSystem*& system)
    {
        system = manager.AllocateSystem(pair.workspace, pair.core, nullptr, 0);
        if (system == nullptr)
            return nullptr;
        IGpuTexture* textures[4] = {&irradiance, nullptr, nullptr, nullptr};
        SolutionSpace* space = manager.AllocateSystemSolutionSpace(*system, textures, kOutputFormatRGB9E5);
        system->SetSolutionSpace(space);
        return manager.AddSystem(system) ? space : nullptr;
    }
    Geo::AnsiAllocator allocator;
};
}  // namespace

// Unthreaded: every command runs inside the enqueue; Update solves and commits on the caller.
TEST_F(ManagerTest, UnthreadedCommandsRunAtOnceAndUnknownTargetsAreIgnored)
{
    Pair pair(7);
    Output irradiance;
    MultithreadCpuUpdateManager manager(UpdateManagerProperties{});
    EXPECT_FALSE(manager.IsThreaded());
    CpuSystem* system = nullptr;
    SolutionSpace* space = AddPairSystem(manager, pair, irradiance, system);
    ASSERT_NE(space, nullptr);

    const Geo::GeoGuid environment{5, 6};
    manager.EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(system->GetGuid(), environment,
                                                                         &CpuSystem::SetEnvironmentGuid));
    EXPECT_EQ(system->GetEnvironmentGuid(), environment);  // ran inside the enqueue
    manager.EnqueueCommand(SetParameterCommand<BaseSystem, Geo::GeoGuid>(Geo::GeoGuid{99, 0}, Geo::GeoGuid{1, 1},
                                                                         &CpuSystem::SetEnvironmentGuid));
    EXPECT_EQ(system->GetEnvironmentGuid(), environment);

    manager.EnqueueCommand(UpdateLightCommand(Sun(1, 2)));
    manager.Update();
    EXPECT_NEAR(irradiance.Red(0), 2.02f, 0.02f);  // the sun, and 1% back from the ceiling
    EXPECT_TRUE(space->IsOutputValid(0));
    EXPECT_FALSE(space->IsOutputValid(1));  // no directionality texture given
    EXPECT_FALSE(space->AnyOutputPending());

    // A colour change replaces the light of the same GUID; removing it darkens the floor.
    manager.EnqueueCommand(UpdateLightCommand(Sun(1, 1)));
    manager.Update();
    EXPECT_NEAR(irradiance.Red(0), 1.01f, 0.01f);
    manager.RemoveLight(Geo::GeoGuid{1, 0});
    manager.Update();
    EXPECT_EQ(irradiance.Red(0), 0.0f);

    // An update count of 0 stops the solves.
    manager.SetUpdateCount(0);
    manager.EnqueueCommand(UpdateLightCommand(Sun(2, 3)));
    manager.Update();
    EXPECT_EQ(irradiance.Red(0), 0.0f);
    manager.RemoveSystem(system->GetGuid());
    manager.FlushAndWait();
    SolutionSpace::Release(space);
}

// Threaded: commands travel through a small ring (it wraps many times); the worker's thread group
// solves; the engine's texture memory is written only inside Update on the calling thread; the
// shutdown runs every queued command and stops the group.
TEST_F(ManagerTest, ThreadedWorkerSolvesOnTheGroupAndCommitsOnlyInUpdate)
{
    std::vector<std::unique_ptr<Pair>> pairs;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<SolutionSpace*> spaces;
    TestThreadGroup group(4);
    UpdateManagerProperties properties;
    properties.threadGroup = &group;
    properties.commandRingBytes = 4096;
    {
        MultithreadCpuUpdateManager manager(properties);
        ASSERT_TRUE(manager.IsThreaded());
        for (uint32_t i = 0; i < 8; ++i)
        {
            pairs.push_back(std::make_unique<Pair>(100 + i));
            outputs.push_back(std::make_unique<Output>());
            CpuSystem* system = manager.AllocateSystem(pairs[i]->workspace, pairs[i]->core, nullptr, 0);
            ASSERT_NE(system, nullptr);
            IGpuTexture* textures[4] = {outputs[i].get(), nullptr, nullptr, nullptr};
            spaces.push_back(manager.AllocateSystemSolutionSpace(*system, textures, kOutputFormatRGB9E5));
            system->SetSolutionSpace(spaces[i]);
            ASSERT_TRUE(manager.AddSystem(system));
        }
        // Many more command bytes than the ring holds; the last colour of light 1 wins.
        for (int i = 0; i < 400; ++i)
            manager.EnqueueCommand(UpdateLightCommand(Sun(1 + i % 3, i % 3 == 0 ? float(i) / 100 : 0.0f)));
        manager.EnqueueCommand(UpdateLightCommand(Sun(1, 1.5f)));
        for (int frame = 0; frame < 3; ++frame)
        {
            manager.Update();
            manager.FlushAndWait();
        }
        for (auto& output : outputs)
        {
            EXPECT_NEAR(output->Red(0), 1.5f, 0.02f);
            std::lock_guard lock(output->mutex);
            for (std::thread::id writer : output->writers)
                EXPECT_EQ(writer, std::this_thread::get_id());
        }
        EXPECT_GE(manager.SolveCount(), 2u);
        // Queued removals and a light are all run by the shutdown.
        for (uint32_t i = 0; i < 4; ++i)
            manager.RemoveSystem(Geo::GeoGuid{100 + i, 0});
        manager.ShutdownWorker();
        EXPECT_FALSE(manager.IsBusy());
        EXPECT_FALSE(manager.IsThreaded() && manager.IsBusy());
    }
    EXPECT_EQ(group.starts, 1);
    EXPECT_EQ(group.stops, 1);
    EXPECT_GE(group.executes, 4);  // two phases per solve
    for (SolutionSpace* space : spaces)
        SolutionSpace::Release(space);
}

// The wait a frame makes for the solve the frame before asked for: while the solve cannot run the
// wait ends at its deadline with false and the next Update commits nothing new; once the solve has
// run the wait returns true, and the very next Update commits the light that was queued with it.
TEST_F(ManagerTest, AWaitForTheWorkerReturnsOnceTheSolveAskedForRanOrAtItsDeadline)
{
    Pair pair(9);
    Output irradiance;
    TestThreadGroup group(2);
    UpdateManagerProperties properties;
    properties.threadGroup = &group;
    MultithreadCpuUpdateManager manager(properties);
    CpuSystem* system = nullptr;
    SolutionSpace* space = AddPairSystem(manager, pair, irradiance, system);
    ASSERT_NE(space, nullptr);
    const auto later = [] { return std::chrono::steady_clock::now() + std::chrono::seconds(30); };

    // For each colour: queued, asked for by one Update, waited for, committed by the next; a solve
    // asked for with nothing queued is waited for too (the wait returns with it counted).
    for (const float red : {2.0f, 0.5f, 3.0f})
    {
        SCOPED_TRACE(red);
        manager.EnqueueCommand(UpdateLightCommand(Sun(1, red)));
        const uint64_t solves = manager.SolveCount();
        manager.Update();
        ASSERT_TRUE(manager.WaitUntilIdle(later()));
        EXPECT_FALSE(manager.IsBusy());
        EXPECT_EQ(manager.SolveCount(), solves + 1);
        manager.Update();
        EXPECT_NEAR(irradiance.Red(0), red * 1.01f, 0.02f * red);
        ASSERT_TRUE(manager.WaitUntilIdle(later()));
        EXPECT_EQ(manager.SolveCount(), solves + 2);
    }

    // A solve held in the group: the wait gives up at its deadline, the commit keeps the old light.
    ASSERT_TRUE(manager.WaitUntilIdle(later()));
    group.Hold(true);
    manager.EnqueueCommand(UpdateLightCommand(Sun(1, 1.0f)));
    manager.Update();
    EXPECT_FALSE(manager.WaitUntilIdle(std::chrono::steady_clock::now() + std::chrono::milliseconds(20)));
    EXPECT_TRUE(manager.IsBusy());
    group.Hold(false);
    EXPECT_TRUE(manager.WaitUntilIdle(later()));
    manager.Update();
    EXPECT_NEAR(irradiance.Red(0), 1.01f, 0.02f);

    manager.RemoveSystem(system->GetGuid());
    manager.ShutdownWorker();
    SolutionSpace::Release(space);
}
