// The shared renderer scene: its count starts at 1, the last release (on a worker thread too)
// waits for the preparation job first, and the lightmap data it holds is released exactly once.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class CountedData : public ThreadSharedObject
{
public:
    explicit CountedData(std::atomic<int>& destroyed) : ThreadSharedObject(MemLabel::Renderer), m_Destroyed(destroyed) {}
    ~CountedData() override { m_Destroyed.fetch_add(1); }

private:
    std::atomic<int>& m_Destroyed;
};

struct Preparation
{
    std::atomic<bool> finished{false};
};

void SlowPreparation(void* userData)
{
    Thread::Sleep(0.02);
    static_cast<Preparation*>(userData)->finished.store(true);
}

void ReleaseScene(void* userData) { static_cast<SharedRendererScene*>(userData)->Release(); }

TEST(SharedRendererSceneTest, TheLastReleaseWaitsForThePreparationAndReleasesTheLightmapDataOnce)
{
    CreateJobQueue(2);
    std::atomic<int> lightmapsDestroyed{0};
    CountedData* lightmaps = VEXRA_NEW(CountedData, MemLabel::Renderer)(lightmapsDestroyed);

    SharedRendererScene* scene = VEXRA_NEW(SharedRendererScene, MemLabel::TempJobAlloc)(MemLabel::TempJobAlloc);
    EXPECT_EQ(scene->GetRefCount(), 1);
    EXPECT_TRUE(scene->GetPreparationFence().IsEmpty());
    EXPECT_EQ(scene->GetSharedLightmapData(), nullptr);
    scene->SetSharedLightmapData(lightmaps);
    lightmaps->Release();  // the scene's reference is the last one now
    EXPECT_EQ(lightmapsDestroyed.load(), 0);

    const SharedRendererSceneRecord records[2] = {{Vector3f(1, 2, 3), Vector3f(4, 5, 6), 7},
                                                  {Vector3f(8, 9, 10), Vector3f(11, 12, 13), 14}};
    scene->CopyPlayerRecords(records, 2);
    ASSERT_EQ(scene->GetPlayerRecords().size(), 2u);
    EXPECT_EQ(scene->GetPlayerRecords()[1].sortKey, 14u);

    Preparation preparation;
    ScheduleJob(scene->GetPreparationFence(), &SlowPreparation, &preparation);
    // A render job holds the scene too; the main thread lets go first, the job last.
    scene->Retain();
    scene->Release();
    EXPECT_EQ(lightmapsDestroyed.load(), 0);
    JobFence released;
    ScheduleJob(released, &ReleaseScene, scene);
    JobFence::Sync(released);
    EXPECT_TRUE(preparation.finished.load());
    EXPECT_EQ(lightmapsDestroyed.load(), 1);
    DestroyJobQueue();
}
}  // namespace
