// The LOD group manager: level selection by camera metric, forced levels, fade bands, the
// animated cross-fade, the LOD fade a node gets, the per-camera refresh and purge, the global
// manager's life and what a renderer sees of its group.
#include <bit>
#include <cstring>

#include <gtest/gtest.h>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Textures/LODGroupManager.h"

namespace
{
double s_Now = 0.0;
double TestClock() { return s_Now; }

LODGroupRecord ThreeLevels()
{
    LODGroupRecord record;
    std::memset(&record, 0, sizeof(record));
    record.levelCount = 3;
    record.thresholds[0] = 10.0f;
    record.thresholds[1] = 20.0f;
    record.thresholds[2] = 40.0f;
    record.cullThreshold = 40.0f;
    return record;
}

// A perspective camera with a 90° field of view: the metric is twice the distance.
LODCameraParameters CameraAt(float distance)
{
    LODCameraParameters params;
    params.fieldOfView = 90.0f;
    params.position[2] = distance;
    return params;
}

class LODGroupManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Now = 10.0;
        m_Manager.SetClock(&TestClock);
    }
    LODDataArray Update(const void* camera, float distance, float timeStep = 0.0f)
    {
        s_Now += 0.01;
        return GetCameraLODData(m_Manager, CameraAt(distance), camera, timeStep);
    }
    LODGroupManager m_Manager;
    int m_CameraA = 0;
    int m_CameraB = 0;
};

TEST_F(LODGroupManagerTest, PlaceholderOnlyGivesOneEmptyEntry)
{
    const LODDataArray lods = Update(&m_CameraA, 4.0f);
    ASSERT_EQ(lods.count, 1u);
    EXPECT_EQ(lods.masks[0], 0);
    EXPECT_EQ(lods.fades[0], 0.0f);
}

TEST_F(LODGroupManagerTest, SelectsLevelsByMetric)
{
    LODGroupRecord fadeBand = ThreeLevels();
    fadeBand.fadeWords[1] = std::bit_cast<uint32_t>(2.0f);
    LODGroupRecord percentage = ThreeLevels();
    percentage.fadeWords[1] = kLODFadePercentage;
    LODGroupRecord forced = ThreeLevels();
    forced.forcedMask = 0b10;
    LODGroupRecord tooMany = ThreeLevels();
    tooMany.levelCount = 200;   // only the eight stored levels are walked
    struct Case
    {
        LODGroupRecord record;
        float distance;
        int32_t maximumLevel;
        uint8_t mask;
        float fade;
    };
    const Case cases[] = {
        {ThreeLevels(), 4.0f, 0, 0b1, 0.0f},    // metric 8: level 0
        {ThreeLevels(), 6.0f, 0, 0b10, 0.0f},   // metric 12: level 1
        {ThreeLevels(), 25.0f, 0, 0, 0.0f},     // metric 50: culled
        {ThreeLevels(), 4.0f, 1, 0b10, 0.0f},   // level 0 is below the maximum LOD level
        {ThreeLevels(), 4.0f, 3, 0, 0.0f},      // no level at or above the maximum
        {forced, 25.0f, 0, 0b10, 0.0f},
        {forced, 4.0f, 0, 0b10, 0.0f},
        {fadeBand, 9.5f, 0, 0b110, 0.5f},       // metric 19: one below the threshold of a band of 2
        {fadeBand, 8.0f, 0, 0b10, 0.0f},        // metric 16: outside the band
        {percentage, 7.5f, 0, 0b10, 0.5f},      // metric 15: halfway from 10 to 20
        {tooMany, 4.0f, 0, 0b1, 0.0f},
        {tooMany, 25.0f, 7, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        LODGroupManager manager;
        manager.SetClock(&TestClock);
        manager.GetGroupRecords().push_back(c.record);
        manager.SetMaximumLODLevel(c.maximumLevel);
        const LODDataArray lods = GetCameraLODData(manager, CameraAt(c.distance), &m_CameraA, 0.0f);
        ASSERT_EQ(lods.count, 2u);
        EXPECT_EQ(lods.masks[1], c.mask) << "distance " << c.distance << " maximum " << c.maximumLevel;
        EXPECT_FLOAT_EQ(lods.fades[1], c.fade) << "distance " << c.distance;
    }
}

TEST_F(LODGroupManagerTest, BiasAndOrthographicSizeScaleTheMetric)
{
    m_Manager.GetGroupRecords().push_back(ThreeLevels());
    m_Manager.SetLODBias(2.0f);   // metric 12 at distance 12: level 1
    EXPECT_EQ(Update(&m_CameraA, 12.0f).masks[1], 0b10);
    LODCameraParameters ortho;
    ortho.orthographic = true;
    ortho.orthographicSize = 30.0f;   // metric 30 whatever the distance: level 2
    s_Now += 0.01;
    EXPECT_EQ(GetCameraLODData(m_Manager, ortho, &m_CameraB, 0.0f).masks[1], 0b100);
}

TEST_F(LODGroupManagerTest, RefreshesAtMostOncePerMillisecond)
{
    m_Manager.GetGroupRecords().push_back(ThreeLevels());
    EXPECT_EQ(Update(&m_CameraA, 4.0f).masks[1], 0b1);
    s_Now += 0.0005;
    EXPECT_EQ(GetCameraLODData(m_Manager, CameraAt(6.0f), &m_CameraA, 0.0f).masks[1], 0b1);
    s_Now += 0.0006;
    EXPECT_EQ(GetCameraLODData(m_Manager, CameraAt(6.0f), &m_CameraA, 0.0f).masks[1], 0b10);
    // Records added after the camera's data was made are walked too.
    m_Manager.GetGroupRecords().push_back(ThreeLevels());
    const LODDataArray lods = Update(&m_CameraA, 25.0f);
    ASSERT_EQ(lods.count, 3u);
    EXPECT_EQ(lods.masks[1], 0);
    EXPECT_EQ(lods.masks[2], 0);
}

TEST_F(LODGroupManagerTest, AnimatedCrossFadeSteps)
{
    LODGroupRecord record = ThreeLevels();
    record.fadeWords[0] = kLODFadeAnimatedBoth;
    record.fadeWords[1] = kLODFadeAnimatedBoth;
    record.fadeWords[2] = kLODFadeAnimatedFiner;
    m_Manager.GetGroupRecords().push_back(record);
    const float step = 0.25f;   // a quarter of the half-second cross-fade
    struct Case
    {
        float distance;
        uint8_t mask;
        float fade;
    };
    const Case steps[] = {
        {6.0f, 0b10, 0.0f},     // level 1, nothing to fade from
        {4.0f, 0b11, 0.0f},     // getting finer: level 0 fades in beside level 1
        {4.0f, 0b11, 0.5f},
        {4.0f, 0b1, 0.0f},      // the fade reached 1
        {6.0f, 0b11, 1.0f},     // getting coarser fades too with the both-ways word
        {6.0f, 0b11, 0.5f},
        {6.0f, 0b10, 0.0f},
        {15.0f, 0b100, 0.0f},   // metric 30: level 2 (finer-only word, coarser step)
        {25.0f, 0b1100, 1.0f},  // culled: the last level fades out behind the marker bit
        {25.0f, 0b1100, 0.5f},
        {25.0f, 0b1000, 0.0f},
        {25.0f, 0b1000, 0.0f},
    };
    for (const Case& c : steps)
    {
        const LODDataArray lods = Update(&m_CameraA, c.distance, step);
        EXPECT_EQ(lods.masks[1], c.mask) << "distance " << c.distance << " fade " << c.fade;
        EXPECT_FLOAT_EQ(lods.fades[1], c.fade) << "distance " << c.distance;
    }
    // Without a time step nothing animates.
    EXPECT_EQ(Update(&m_CameraB, 6.0f).masks[1], 0b10);
    EXPECT_EQ(Update(&m_CameraB, 4.0f).masks[1], 0b1);
    EXPECT_EQ(Update(&m_CameraB, 25.0f).masks[1], 0b1000);
}

TEST(LODFade, ComputeLODFadeTable)
{
    struct Case
    {
        uint32_t node;
        uint32_t active;
        float fade;
        float expected;
    };
    const Case cases[] = {
        {0b1, 0b11, 0.3f, 0.3f},    {0b10, 0b11, 0.3f, 0.7f},   {0b1, 0b11, 0.0f, 0.001f},
        {0b10, 0b11, 0.0f, 0.999f}, {0b1, 0b11, 0.5f, 0.499f},  {0b1, 0b11, 0.6f, 0.6f},
        {0b1, 0b11, 1.0f, 0.999f},  {0b11, 0b11, 0.3f, 0.0f},   {0b1, 0b111, 0.3f, 0.0f},
        {0b1, 0b1, 0.4f, -0.4f},    {0b1, 0b1, -0.2f, 0.0f},    {0b100, 0b110, 0.25f, 0.75f},
        {0b1, 0x101, 0.4f, -0.4f},  // only the low 8 bits of the active mask count
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ComputeLODFade(c.node, c.active, c.fade), c.expected)
            << c.node << " in " << c.active << " at " << c.fade;
}

TEST_F(LODGroupManagerTest, StaleAndRemovedCamerasAreDropped)
{
    m_Manager.GetGroupRecords().push_back(ThreeLevels());
    int cameraC = 0;
    const struct
    {
        const void* camera;
        double time;
    } requests[] = {{&m_CameraA, 16.0}, {&m_CameraB, 16.25}, {&cameraC, 16.25}};
    for (const auto& request : requests)
    {
        s_Now = request.time;
        GetCameraLODData(m_Manager, CameraAt(4.0f), request.camera, 0.0f);
    }
    s_Now = 16.5;   // A is exactly the cross-fade duration old: kept
    PurgeStaleCameraData(m_Manager);
    EXPECT_EQ(m_Manager.GetCameraDataCount(), 3u);
    s_Now = 16.5625;
    PurgeStaleCameraData(m_Manager);
    EXPECT_EQ(m_Manager.GetCameraDataCount(), 2u);
    RemoveCameraData(m_Manager, &m_CameraB);
    RemoveCameraData(m_Manager, &m_CameraB);
    EXPECT_EQ(m_Manager.GetCameraDataCount(), 1u);
    s_Now = 16.75;   // C keeps its own data after the swap: its age still counts from 16.25
    PurgeStaleCameraData(m_Manager);
    EXPECT_EQ(m_Manager.GetCameraDataCount(), 1u);
    s_Now = 16.8;
    PurgeStaleCameraData(m_Manager);
    EXPECT_EQ(m_Manager.GetCameraDataCount(), 0u);
}

TEST(LODGroupManagerLife, StartUpMakesTheGlobalManagerAndShutDownClearsTheRegistry)
{
    ASSERT_EQ(GetLODGroupManager(), nullptr);
    InitCleanupList& global = GetInitCleanupList();
    const int32_t before = global.GetCount();
    RegisterLODGroupManagerInitCleanup();
    ASSERT_EQ(global.GetCount(), before + 1);
    const InitCleanupRecord record = global.GetRecord(before);
    record.init(record.userData);
    LODGroupManager* manager = GetLODGroupManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetManagerIndex(), 0);
    ASSERT_EQ(manager->GetGroupRecords().size(), 1u);

    // A scene manager takes the next index; the hook fills it unless asked not to.
    LODGroupManager scene;
    EXPECT_EQ(scene.GetManagerIndex(), 1);
    static LODGroupManager* s_Scene = nullptr;
    s_Scene = &scene;
    SetLODSceneHook([](const void*, LODGroupManager** managers, size_t count) {
        if (count > 2)
            managers[2] = s_Scene;
    });
    dynamic_array<LODGroupManager*> managers;
    GetLODManagersForCamera(nullptr, managers, 0);
    ASSERT_EQ(managers.size(), 3u);
    EXPECT_EQ(managers[0], manager);
    EXPECT_EQ(managers[1], nullptr);
    EXPECT_EQ(managers[2], &scene);
    GetLODManagersForCamera(nullptr, managers, 1);
    ASSERT_EQ(managers.size(), 3u);
    EXPECT_EQ(managers[2], nullptr);
    SetLODSceneHook(nullptr);

    record.cleanup(record.userData);
    EXPECT_EQ(GetLODGroupManager(), nullptr);
    EXPECT_EQ(GetLODManagerIndexRegistry().GetEntryCount(), 1u);
}

TEST(LODGroupRenderers, MaskAndRemoval)
{
    LODGroup group;
    group.groupIndex = 5;
    group.renderers = {7, 8, 9};
    group.levels.resize_initialized(3);
    group.levels[0] = {7};
    group.levels[1] = {7, 8};
    group.levels[2] = {0};
    struct Case
    {
        int32_t renderer;
        uint32_t mask;
    };
    const Case cases[] = {{7, 0b11}, {8, 0b10}, {9, 0}, {0, 0b100}};
    for (const Case& c : cases)
    {
        const RendererLODMask found = GetRendererLODMask(&group, c.renderer);
        EXPECT_EQ(found.groupIndex, 5);
        EXPECT_EQ(found.mask, c.mask) << c.renderer;
    }
    EXPECT_EQ(GetRendererLODMask(nullptr, 7).mask, 0u);

    RemoveRendererFromLODGroup(group, 7);
    ASSERT_EQ(group.renderers.size(), 2u);
    EXPECT_EQ(group.renderers[0], 9);
    EXPECT_EQ(group.renderers[1], 8);
    RemoveRendererFromLODGroup(group, 42);
    EXPECT_EQ(group.renderers.size(), 2u);
}
}  // namespace
