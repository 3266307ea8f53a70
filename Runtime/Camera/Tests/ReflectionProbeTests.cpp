// Reflection probes and their manager on the recording device: refreshes spread over frames by
// time slicing, repeated and refused requests, the texture pool's reuse and purge, the texture a
// probe shows by mode, the clamps of loaded values and the cube sizes, and the probe data the
// renderers' choice reads.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/CubemapFiltering.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/Tests/OlderLayoutReading.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/RenderLoop/RenderSettings.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

namespace
{
// The frame number that ProbeFrameTime reports. Tests set it directly, Frame() advances it, and
// SetUp puts it back to 0 so that no test inherits another's count.
int32_t gProbeFrame = 0;
// Goes up once for each camera pre-render callback, so a full cube adds 6. Tests set it to 0 just
// before the frames they measure.
int32_t gProbeCameraRenders = 0;
// Runs inside the pre-render callback, which lets a test make calls while a probe is rendering. As
// a plain function pointer it takes only lambdas without captures, and null means no hook.
void (*gProbeDuringRender)() = nullptr;

// Stands in for the camera time query. The ids and finish frames of refreshes then follow
// gProbeFrame and can be compared exactly.
CameraFrameTime ProbeFrameTime()
{
    CameraFrameTime time;
    time.frameCount = gProbeFrame;
    return time;
}

// Counts before running the hook, so a render is counted whatever the hook does.
void CountProbeRender(Camera&)
{
    ++gProbeCameraRenders;
    if (gProbeDuringRender != nullptr)
        gProbeDuringRender();
}

// Sets up the object model, recording device, capabilities and quality settings that a probe
// refresh needs, and drives the manager by hand through Frame(). The tests therefore decide how
// many frames pass.
class ReflectionProbeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the capabilities below are changed; TearDown hands this copy back when it
        // stops the object model.
        m_SavedCaps = GetGraphicsCaps();
        // The extra classes must be in the list before the object model starts, because
        // QualitySettings is produced, and ReflectionProbe added by name, from their
        // registrations.
        std::vector<ClassListEntry> extra = CameraTestTextureClasses();
        extra.push_back({47, "QualitySettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &QualitySettings::MakeRegistration});
        extra.push_back({215, "ReflectionProbe", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                         &ReflectionProbe::MakeRegistration});
        StartCameraObjectModel(64, 32, extra);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        // Both the default and the HDR format are enabled because the tests use probes with HDR on
        // and off.
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
        GetGraphicsCaps().supportsRenderTextureFormat[m_Device.GetDefaultHDRRenderTextureFormat()] = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        GetGraphicsCaps().graphicsShaderLevel = 30;
        GetGraphicsCaps().hasMipMappedRenderTextures = true;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        // Larger than the 2048 that CreateCubeTexture stops at, so the upper limit seen in the
        // clamping test is the probe's own and not the device's.
        GetGraphicsCaps().maxCubeMapSize = 4096;
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        // The manager slot only points at the settings. The fixture deletes them itself, after it
        // has cleared the slot.
        SetGameManager(kQualitySettings, m_Quality);
        SetRealtimeProbes(true);
        SetCameraTimeQuery(&ProbeFrameTime);
        GetGlobalCallbackArrays().cameraPreRender.Register(&CountProbeRender);
        gProbeFrame = 0;
        gProbeCameraRenders = 0;
        gProbeDuringRender = nullptr;
        // The tests dereference the manager without checking it, so setup stops here if it is
        // null.
        ASSERT_NE(GetReflectionProbes(), nullptr);
    }
    // Undoes SetUp while the object model still runs: callbacks go first so that nothing more is
    // counted, then the game objects, then the quality settings, and the model with its device
    // last.
    void TearDown() override
    {
        GetGlobalCallbackArrays().cameraPreRender.Unregister(&CountProbeRender);
        SetCameraTimeQuery(nullptr);
        // Destroys each object still listed. A test that destroys a probe itself must also take it
        // out of m_Objects, or it would be destroyed twice.
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        SetGameManager(kQualitySettings, nullptr);
        Object::Delete(m_Quality);
        StopCameraObjectModelWithDevice(m_SavedCaps);
    }
    // Writes the switch into every quality level, so the result doesn't depend on which level is
    // current.
    void SetRealtimeProbes(bool on)
    {
        for (QualitySetting& level : m_Quality->GetLevels())
            level.realtimeReflectionProbes = on;
    }
    // The defaults give a realtime probe that refreshes only when a test calls RenderProbe. The
    // object's name, "probe", is the one the expected log messages quote.
    ReflectionProbe& MakeProbe(const Vector3f& position, int32_t mode = ReflectionProbe::kModeRealtime,
                               int32_t refresh = ReflectionProbe::kRefreshViaScripting)
    {
        GameObject* go = CreateGameObjectWithComponents("probe", {"Transform", "ReflectionProbe"});
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        ReflectionProbe& probe = *go->QueryComponent<ReflectionProbe>();
        probe.SetMode(mode);
        probe.SetRefreshMode(refresh);
        // 16 is the smallest cube size that CreateCubeTexture accepts without a warning, which
        // keeps the renders small and the logs quiet.
        probe.SetResolution(16);
        return probe;
    }
    // The manager's part of a player frame.
    static void Frame()
    {
        // The frame number moves before the manager works, so a refresh requested at frame 40 gets
        // its first step at frame 41.
        ++gProbeFrame;
        ReflectionProbes& manager = *GetReflectionProbes();
        // Scheduling comes before Update so that a refresh queued in this frame can also start in
        // it, with the probe data rebuilt in between.
        manager.ScheduleEveryFrameProbes();
        manager.RebuildData();
        manager.Update();
    }
    // Frames until the probe's refresh is done (at most limit).
    static int32_t FramesToFinish(const ReflectionProbe& probe, int32_t limit = 20)
    {
        // Runs at least one frame, so a probe that is already idle answers 1. A refresh that never
        // ends gives -1 after limit frames, which fails the caller's comparison instead of
        // hanging.
        for (int32_t frames = 1; frames <= limit; ++frames)
        {
            Frame();
            if (!probe.IsRefreshInProgress())
                return frames;
        }
        return -1;
    }

    SpyGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
    QualitySettings* m_Quality = nullptr;
    std::vector<GameObject*> m_Objects;
};
}  // namespace

// A refresh is cut into operations. The sliced modes run one per frame, so 3 operations take 3
// frames and 8 take 8, while the unsliced mode does all its work in a single frame.
TEST_F(ReflectionProbeTest, TimeSlicingModesFinishInTheirFrameCounts)
{
    struct Case
    {
        // operations is the number queued right after the request; frames is how many calls of
        // Frame() finish them.
        int32_t timeSlicing, operations, frames;
    };
    for (const Case& c : {Case{ReflectionProbe::kTimeSlicingAllFacesAtOnce, 3, 3}, Case{ReflectionProbe::kTimeSlicingIndividualFaces, 8, 8},
                          Case{ReflectionProbe::kTimeSlicingNone, 1, 1}})
    {
        SCOPED_TRACE(c.timeSlicing);
        ReflectionProbe& probe = MakeProbe(Vector3f(1, 2, 3));
        ReflectionProbes& manager = *GetReflectionProbes();
        // A fixed starting frame makes the id, 40, and the finish frame predictable in each case.
        gProbeFrame = 40;
        const int32_t id = probe.RenderProbe(c.timeSlicing, 0, false);
        EXPECT_EQ(id, 40);
        // The two queues are added together because the time slicing mode decides which one a
        // request goes to.
        EXPECT_EQ(int32_t(manager.GetPendingOperations().size() + manager.GetTimeSlicedOperations().size()), c.operations);
        // A second request in the same refresh changes nothing and answers the same id.
        EXPECT_EQ(probe.RenderProbe(c.timeSlicing, 0, false), id);
        EXPECT_EQ(int32_t(manager.GetPendingOperations().size() + manager.GetTimeSlicedOperations().size()), c.operations);
        EXPECT_FALSE(probe.IsRealtimeTextureValid());
        gProbeCameraRenders = 0;
        EXPECT_EQ(FramesToFinish(probe), c.frames);
        EXPECT_EQ(gProbeCameraRenders, 6) << "one render per face";
        EXPECT_TRUE(probe.IsRealtimeTextureValid());
        // With individual faces, for example, the eighth frame after 40 finishes the refresh, so
        // 48 is recorded.
        EXPECT_EQ(probe.GetLastFinishedFrame(), 40 + c.frames);
        ASSERT_NE(probe.GetRealtimeTexture(), nullptr);
        EXPECT_EQ(probe.GetCurrentTexture(), probe.GetRealtimeTexture());
        EXPECT_EQ(probe.GetRealtimeTexture()->GetDimension(), kTexDimCube);
        // Both queues must be empty again, or leftover operations would add to the next case's
        // count.
        EXPECT_TRUE(manager.GetPendingOperations().empty() && manager.GetTimeSlicedOperations().empty());
        // Destroyed here so that each case has a single probe. It was the last one made, so
        // pop_back removes exactly its entry and TearDown won't destroy it again.
        DestroyGameObjectHierarchy(probe.GetGameObject());
        m_Objects.pop_back();
    }
}

// The time-sliced queue is served in request order, one operation per frame. Three probes with
// three operations each give 9, and dropping the middle probe leaves the other two in their order.
TEST_F(ReflectionProbeTest, ThreeProbesShareTheQueueAndUnregisteringDropsOnlyItsOperations)
{
    ReflectionProbe& a = MakeProbe(Vector3f(0, 0, 0));
    ReflectionProbe& b = MakeProbe(Vector3f(5, 0, 0));
    ReflectionProbe& c = MakeProbe(Vector3f(9, 0, 0));
    for (ReflectionProbe* probe : {&a, &b, &c})
        probe->RenderProbe(ReflectionProbe::kTimeSlicingAllFacesAtOnce, 0, false);
    ReflectionProbes& manager = *GetReflectionProbes();
    ASSERT_EQ(manager.GetTimeSlicedOperations().size(), 9u);
    // No frame runs between this and the next check, so the operations must go during deactivation
    // itself and not at the next Update.
    b.GetGameObject().Deactivate();
    ASSERT_EQ(manager.GetTimeSlicedOperations().size(), 6u);
    // Each remaining probe keeps its own complete sequence 0, 1, 2, which shows that removal from
    // the middle neither reorders nor splits the others.
    const int32_t kinds[] = {0, 1, 2, 0, 1, 2};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(manager.GetTimeSlicedOperations()[i].probe, i < 3 ? &a : &c);
        EXPECT_EQ(manager.GetTimeSlicedOperations()[i].kind, kinds[i]);
    }
    EXPECT_EQ(FramesToFinish(c), 6) << "c waits for a's three frames";
    EXPECT_FALSE(a.IsRefreshInProgress());
}

TEST_F(ReflectionProbeTest, RefusedRequestsAndDisabledRealtimeProbes)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0));
    // Realtime probes off in the quality level: nothing runs, the work stays queued.
    SetRealtimeProbes(false);
    // The request is accepted although realtime probes are off. The quality switch holds back the
    // running of operations, not their queueing.
    probe.RenderProbe(ReflectionProbe::kTimeSlicingNone, 0, false);
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(probe.IsRefreshInProgress());
    EXPECT_EQ(GetReflectionProbes()->GetPendingOperations().size(), 1u);
    EXPECT_EQ(gProbeCameraRenders, 0);
    // The request kept from above now runs in the next Frame(), and that is the render from which
    // the hook below makes its calls.
    SetRealtimeProbes(true);

    // A request from inside a probe's render is refused with the warning, once per operation
    // (render, convolve, finish) and face render; the refused probe is not left "in progress", so
    // a later request schedules it.
    static ReflectionProbe* s_Other;
    // Static because the hook is a plain function pointer: its lambda can't capture a local
    // variable but can use a static one.
    s_Other = &MakeProbe(Vector3f(3, 0, 0));
    gProbeDuringRender = []() { s_Other->RenderProbe(ReflectionProbe::kTimeSlicingAllFacesAtOnce, 0, true); };
    {
        LogCapture log;
        Frame();
        // The hook runs for 6 face renders and each refused request logs 3 times, so 6 x 3 = 18.
        EXPECT_EQ(log.CountOf("Reflection Probe 'probe' cannot schedule a refresh at this point. Recursive rendering has been detected."), 18u);
    }
    // Cleared before the next refresh, whose renders would otherwise call the hook and be refused
    // in the same way.
    gProbeDuringRender = nullptr;
    EXPECT_FALSE(probe.IsRefreshInProgress());
    EXPECT_TRUE(GetReflectionProbes()->GetTimeSlicedOperations().empty());
    EXPECT_FALSE(s_Other->IsRefreshInProgress());
    s_Other->RenderProbe(ReflectionProbe::kTimeSlicingAllFacesAtOnce, 0, false);
    // Exactly 3 operations, all from this request: the refused ones left nothing behind in the
    // queue.
    EXPECT_EQ(GetReflectionProbes()->GetTimeSlicedOperations().size(), 3u);
    EXPECT_EQ(FramesToFinish(*s_Other), 3);

    // A disabled probe ignores requests.
    probe.SetEnabled(false);
    LogCapture log;
    // The call answers the probe's existing render id instead of starting a refresh with a new
    // one.
    EXPECT_EQ(probe.RenderProbe(ReflectionProbe::kTimeSlicingNone, 0, false), probe.GetRenderID());
    EXPECT_TRUE(log.Contains("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_TRUE(GetReflectionProbes()->GetPendingOperations().empty());
}

// Pool entries are shared by key. Resolution and HDR change the key but position does not, so
// probes with equal settings can take turns with one entry.
TEST_F(ReflectionProbeTest, PoolReusesEntriesOfEqualSettingsAndPurgesOnSceneChange)
{
    ReflectionProbes& manager = *GetReflectionProbes();
    ReflectionProbe& a = MakeProbe(Vector3f(0, 0, 0));
    ReflectionProbe& b = MakeProbe(Vector3f(4, 0, 0));
    ReflectionProbe& large = MakeProbe(Vector3f(8, 0, 0));
    large.SetResolution(32);
    EXPECT_EQ(manager.ComputeResourceKey(a), manager.ComputeResourceKey(b));
    EXPECT_NE(manager.ComputeResourceKey(a), manager.ComputeResourceKey(large));
    b.SetHDR(false);
    EXPECT_NE(manager.ComputeResourceKey(a), manager.ComputeResourceKey(b));
    // Restored so that b's key equals a's again; the reuse checked below depends on it.
    b.SetHDR(true);

    // Without time slicing each refresh ends within its own Frame(), so a's entry is free by the
    // time b asks for one.
    for (ReflectionProbe* probe : {&a, &b})
    {
        probe->RenderProbe(ReflectionProbe::kTimeSlicingNone, 0, false);
        Frame();
    }
    ASSERT_EQ(manager.GetResourcePool().size(), 1u) << "the second refresh took the first one's free entry";
    EXPECT_TRUE(manager.GetResourcePool()[0]->free);
    large.RenderProbe(ReflectionProbe::kTimeSlicingNone, 0, false);
    Frame();
    ASSERT_EQ(manager.GetResourcePool().size(), 2u);
    // The 32-wide probe can't use the 16-wide entry, so a second one is added behind it.
    EXPECT_EQ(manager.GetResourcePool()[1]->textureA->GetWidth(), 32);

    // An entry in use survives the purge; the free ones go with their textures.
    a.RenderProbe(ReflectionProbe::kTimeSlicingAllFacesAtOnce, 0, false);
    // Only one of a's three steps has run, so a still holds its entry when the scene changes.
    Frame();
    ASSERT_NE(a.GetRenderResources(), nullptr);
    GetGlobalCallbackArrays().activeSceneChanged.Invoke(nullptr, nullptr);
    ASSERT_EQ(manager.GetResourcePool().size(), 1u);
    EXPECT_EQ(manager.GetResourcePool()[0], a.GetRenderResources());
    // The two remaining steps finish with the entry that survived, so the purge did not disturb
    // the refresh in progress.
    EXPECT_EQ(FramesToFinish(a), 2);
}

TEST_F(ReflectionProbeTest, ShownTextureByModeAndUnknownModes)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0), ReflectionProbe::kModeBaked);
    // These textures only need an identity, since the test compares pointers and never renders to
    // them.
    RenderTexture* baked = Object::Produce<RenderTexture>();
    RenderTexture* custom = Object::Produce<RenderTexture>();
    baked->Reset();
    custom->Reset();
    probe.SetBakedTexture(baked);
    probe.SetCustomBakedTexture(custom);
    EXPECT_EQ(probe.GetCurrentTexture(), baked);
    probe.SetMode(ReflectionProbe::kModeCustom);
    EXPECT_EQ(probe.GetCurrentTexture(), custom);
    // Realtime without a finished refresh: the baked texture.
    probe.SetMode(ReflectionProbe::kModeRealtime);
    EXPECT_EQ(probe.GetCurrentTexture(), baked);
    // A value that is none of the three modes used above, to reach the branch for unknown modes.
    probe.SetMode(7);
    {
        LogCapture log;
        EXPECT_EQ(probe.GetCurrentTexture(), nullptr);
        EXPECT_TRUE(log.Contains("Unknown probe mode: 7"));
        // The probe's row draws with the black cube.
        ReflectionProbes& manager = *GetReflectionProbes();
        manager.RebuildData();
        ASSERT_EQ(manager.GetProbeSet().count, 1);
        // A null current texture still gives a usable row: the black cube's texture ID for
        // drawing, with instance ID 0.
        EXPECT_EQ(manager.GetProbeSet().rows[0].textureID, int32_t(GetBlackCubeTextureID()));
        EXPECT_EQ(manager.GetProbeSet().rows[0].textureInstanceID, 0);
    }
    probe.SetMode(ReflectionProbe::kModeBaked);
    // The probe goes before the two textures so that it never points at deleted ones. It is the
    // only object listed, so the list can simply be cleared for TearDown.
    DestroyGameObjectHierarchy(probe.GetGameObject());
    m_Objects.clear();
    Object::Delete(baked);
    Object::Delete(custom);
}

// There are two separate limits: CheckConsistency corrects the stored fields, while
// CreateCubeTexture limits only the size it creates. A stored resolution of 8 therefore passes the
// first and still gives a 16-wide cube.
TEST_F(ReflectionProbeTest, LoadedValuesAreClampedAndCubeSizesLimited)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0));
    probe.SetResolution(8);
    probe.SetNearClip(0.0f);
    probe.SetFarClip(0.0f);
    probe.SetImportance(-3);
    probe.SetIntensityMultiplier(-1.0f);
    probe.CheckConsistency();
    EXPECT_EQ(probe.GetResolution(), 8) << "only values under 2 are raised";
    EXPECT_EQ(probe.GetNearClip(), 0.01f);
    // The far plane is kept just beyond the corrected near plane, not the loaded one: near goes
    // from 0 to 0.01 first, then far from 0 to 0.01001.
    EXPECT_EQ(probe.GetFarClip(), 0.01f + 0.00001f);
    EXPECT_EQ(probe.GetImportance(), 0);
    EXPECT_EQ(probe.GetIntensityMultiplier(), 0.0f);
    struct Case
    {
        int32_t resolution, size;
        // Null when the size is used as it is and nothing may be logged.
        const char* warning;
    };
    for (const Case& c : {Case{8, 16, "The minimum cubemap resolution is 16. The reflection probe 'probe' will use this resolution instead when baking the cubemap."},
                          Case{4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'probe' will use this resolution instead when baking the cubemap."},
                          Case{64, 64, nullptr}})
    {
        probe.SetResolution(c.resolution);
        LogCapture log;
        RenderTexture* texture = probe.CreateCubeTexture(true);
        EXPECT_EQ(texture->GetWidth(), c.size);
        EXPECT_EQ(texture->GetHeight(), c.size);
        EXPECT_TRUE(texture->GetMipMap());
        // Counts all messages, so an extra or unexpected one fails the case too.
        EXPECT_EQ(log.Count(), c.warning != nullptr ? 1u : 0u);
        if (c.warning != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.warning));
        }
        // The caller owns the created cube and releases it in two steps, the cleanup first and
        // then the object.
        texture->MainThreadCleanup();
        Object::Delete(texture);
    }
    // Version 1 stored the multiplier in linear space.
    EXPECT_NEAR(UpgradeReflectionProbeIntensity(0.5f), 0.7354f, 1e-4f);
}

// SetBoxSize takes full sizes, so along x the left box covers [-10, 2] and the right one [2, 5].
// The renderer covers [0, 3] and overlaps them by 2 and 1, which gives a blend of 2 / 3.
TEST_F(ReflectionProbeTest, ProbeDataFeedsTheRenderersChoice)
{
    ReflectionProbe& left = MakeProbe(Vector3f(-4, 0.5f, 0.5f), ReflectionProbe::kModeBaked);
    ReflectionProbe& right = MakeProbe(Vector3f(3.5f, 0.5f, 0.5f), ReflectionProbe::kModeBaked);
    left.SetBoxSize(Vector3f(12, 2, 2));
    right.SetBoxSize(Vector3f(3, 2, 2));
    ReflectionProbes& manager = *GetReflectionProbes();
    manager.RebuildData();
    // Rows follow the order in which the probes were created.
    EXPECT_EQ(left.GetDataIndex(), 0);
    EXPECT_EQ(right.GetDataIndex(), 1);
    RendererReflectionProbes out;
    // The box is given as centre and half extents. The two -1 values name no anchor probe, so both
    // slots are chosen by ranking.
    SelectReflectionProbes(manager.GetProbeSet(), AABB(Vector3f(1.5f, 0.5f, 0.5f), Vector3f(1.5f, 0.5f, 0.5f)), -1, -1, 1, out);
    EXPECT_NEAR(out.blend, 2.0f / 3.0f, 1e-5f);
    EXPECT_EQ(out.slots[0].position.x, -4.0f);
    EXPECT_EQ(out.slots[1].position.x, 3.5f);
    // Importance ranks first once the data is rebuilt.
    right.SetImportance(5);
    manager.RebuildData();
    SelectReflectionProbes(manager.GetProbeSet(), AABB(Vector3f(1.5f, 0.5f, 0.5f), Vector3f(1.5f, 0.5f, 0.5f)), -1, -1, 1, out);
    EXPECT_EQ(out.slots[0].position.x, 3.5f);
    // The right probe now leads and is weighted by its own overlap over the renderer's volume, 1 /
    // 3.
    EXPECT_NEAR(out.blend, 1.0f / 3.0f, 1e-5f);
}

// The test never calls Frame(): RenderOffscreenCameras alone has to schedule, render and finish
// the probe's refresh.
TEST_F(ReflectionProbeTest, TheFramesOffscreenPassRunsEveryFrameProbesAndTheDefaultReflection)
{
    // The render manager is not part of the fixture, so it is created here and taken down again
    // once the frames are done.
    RenderManager::InitializeClass();
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 1, 0), ReflectionProbe::kModeRealtime, ReflectionProbe::kRefreshEveryFrame);
    // Without slicing the refresh ends in the frame that starts it, so each pass must show 6
    // renders and its own finish frame.
    probe.SetTimeSlicingMode(ReflectionProbe::kTimeSlicingNone);
    for (int32_t frame = 1; frame <= 3; ++frame)
    {
        gProbeFrame = 10 + frame;
        gProbeCameraRenders = 0;
        GetRenderManager()->RenderOffscreenCameras();
        EXPECT_EQ(gProbeCameraRenders, 6) << "frame " << frame;
        EXPECT_EQ(probe.GetLastFinishedFrame(), 10 + frame);
        EXPECT_FALSE(probe.IsRefreshInProgress());
    }
    RenderManager::CleanupClass();

    // The render settings' default reflection reaches the sky slots through their hook.
    RenderTexture* sky = Object::Produce<RenderTexture>();
    sky->Reset();
    // Checked with ASSERT because the next line calls through this function pointer.
    ASSERT_NE(GetRenderSettingsHooks().updateDefaultReflection, nullptr);
    GetRenderSettingsHooks().updateDefaultReflection(sky->GetInstanceID(), 0.5f);
    const ReflectionProbeSet set = GetReflectionProbes()->GetProbeSet();
    // The hook receives an instance ID but the slot holds the texture ID, so the texture must
    // exist while the hook runs.
    EXPECT_EQ(set.defaults.slots[1].textureID, int32_t(sky->GetTextureID()));
    EXPECT_EQ(set.defaults.slots[0].decode.x, 0.5f);
    // The default reflection has no box limits of its own: its extents are infinite.
    EXPECT_TRUE(std::isinf(set.defaults.slots[0].boxExtents.x));
    Object::Delete(sky);
}

namespace
{
// The intensity multiplier as version 1 stored it (in linear space).
struct ProbeLayoutV1
{
    // The same input as in the direct test of the upgrade function, so both must give 0.7354.
    float intensity = 0.5f;
    static const char* GetTypeString() { return "ReflectionProbe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        // The field has the same name in both versions and only its meaning differs, so the
        // version number alone tells the reader to convert.
        transfer.Transfer(intensity, "m_IntensityMultiplier");
    }
};
}  // namespace

// Checks the stored format three ways: the field names, types and order, a write and read of the
// present version, and the conversion of a version 1 record.
TEST_F(ReflectionProbeTest, StoredFormInFieldOrderRoundTripsAndUpgradesVersionOne)
{
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0));
    probe.SetImportance(7);
    probe.SetBoxSize(Vector3f(1, 2, 3));
    probe.SetBoxProjection(true);
    probe.SetCullingMask(0x5u);
    // Not 0 or 1, which the conversion would leave unchanged, so an upgrade wrongly applied to
    // version 2 data would show.
    probe.SetIntensityMultiplier(1.5f);
    TypeTree tree;
    GenerateTypeTree(probe, tree, kNoTransferOptions);
    // The order is part of the format. Moving, renaming or retyping a field in the probe's
    // transfer code fails here.
    const std::vector<std::string> expected = {
        "m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8", "m_Type:int", "m_Mode:int", "m_RefreshMode:int",
        "m_TimeSlicingMode:int", "m_Resolution:int", "m_UpdateFrequency:int", "m_BoxSize:Vector3f", "m_BoxOffset:Vector3f",
        "m_NearClip:float", "m_FarClip:float", "m_ShadowDistance:float", "m_ClearFlags:unsigned int",
        "m_BackGroundColor:ColorRGBA", "m_CullingMask:BitField", "m_IntensityMultiplier:float", "m_BlendDistance:float",
        "m_HDR:bool", "m_BoxProjection:bool", "m_RenderDynamicObjects:bool", "m_UseOcclusionCulling:bool",
        "m_Importance:SInt16", "m_CustomBakedTexture:PPtr<Texture>", "m_BakedTexture:PPtr<Texture>"};
    std::vector<std::string> names;
    // Walks only the direct children of the root, so the parts of a vector or colour are not
    // listed.
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ(names, expected);

    ReflectionProbe* copy = Object::Produce<ReflectionProbe>();
    ASSERT_TRUE(ReadObjectBytes(*copy, WriteObjectBytes(probe)));
    EXPECT_EQ(copy->GetImportance(), 7);
    EXPECT_EQ(copy->GetBoxSize(), Vector3f(1, 2, 3));
    EXPECT_TRUE(copy->GetBoxProjection());
    EXPECT_EQ(copy->GetCullingMask(), 0x5u);
    EXPECT_EQ(copy->GetIntensityMultiplier(), 1.5f) << "version 2 reads as stored";

    ProbeLayoutV1 old;
    // Reads into the same copy, which holds 1.5 at this point, so the value checked next can only
    // come from the old record.
    ASSERT_TRUE(ReadOlderLayout(old, *copy));
    // The linear to sRGB curve: 1.055 * 0.5^(1 / 2.4) - 0.055 is about 0.7354.
    EXPECT_NEAR(copy->GetIntensityMultiplier(), 0.7354f, 1e-4f);
    Object::Delete(copy);
}

TEST_F(ReflectionProbeTest, RefreshesWithoutTheCubeShadersStillFinish)
{
    // No script mapper knows the cube shaders here: the blend is refused, the blur reports -1, and a
    // refresh still ends with its result in the probe's own cube through the device copy.
    ReflectionProbe& probe = MakeProbe(Vector3f(0, 0, 0));
    RenderTexture* cube = probe.CreateCubeTexture(true);
    // One cube serves as both sources and target, since only the refusal is checked.
    EXPECT_FALSE(BlendCubemaps(cube, cube, cube, 1.0f));
    EXPECT_EQ(ConvolveCubemap(cube, cube, 1, 63, 1, -1, true), -1);
    cube->MainThreadCleanup();
    Object::Delete(cube);
    // Recording covers just the refresh, so the calls made for the cube above are not counted.
    m_Device.SetRecording(true);
    probe.RenderProbe(ReflectionProbe::kTimeSlicingNone, 0, false);
    Frame();
    m_Device.SetRecording(false);
    EXPECT_TRUE(probe.IsRealtimeTextureValid());
    // A single copy call brings the result into the probe's own cube, not one per face.
    EXPECT_EQ(m_Device.CountCalls("CopyTexture"), 1u);
}
