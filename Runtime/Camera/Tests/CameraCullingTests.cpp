// The camera's culling: its planes and per-layer distances, the rendering path, the results of a
// cull over the renderer scene against the sequential filter, the per-type and will-render lists,
// the scene's lock while results live, and the guards (invalid camera, recursion).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Platform/RenderGroupRecords.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Textures/QualitySettings.h"

namespace
{
using CullingTestScene::StubRenderer;

// Each test gets a fresh object model, a 200 by 100 screen and a job queue, fills the global
// renderer scene with stub nodes at computed positions, culls it through a camera and compares the
// lists with expectations worked out separately. The scene outlives a single test, so TearDown
// empties it. A CullResults object keeps the scene locked while it lives, so tests must let theirs
// go out of scope before TearDown runs.
class CameraCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCameraObjectModel(200, 100);
        CreateJobQueue(2);
    }
    void TearDown() override
    {
        RendererScene& scene = GetRendererScene();
        EXPECT_FALSE(scene.IsLocked());
        // Removes from the highest handle down, so the handle passed is the last node's. The loop
        // needs the unlocked scene checked above: a removal made under the lock is queued, and the
        // node count it waits on would not fall.
        while (scene.GetNodeCount() > 0)
            scene.RemoveRenderer(static_cast<SceneHandle>(scene.GetNodeCount() - 1));
        // Cameras go while the object model still runs, since they are its objects.
        for (Camera* camera : m_Cameras)
            DestroyGameObjectHierarchy(camera->GetGameObject());
        DestroyJobQueue();
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    Camera& Make(const Vector3f& position = Vector3f(0, 0, 0))
    {
        Camera& camera = MakeTestCamera("Camera", position);
        // Remembered so that TearDown can destroy the camera's game object; a test never deletes
        // the camera itself.
        m_Cameras.push_back(&camera);
        return camera;
    }
    // A grid of unit boxes along +z in front of the origin, layers 0..4 in turn, every 9th asking
    // for "OnWillRenderObject".
    void FillScene(int32_t count)
    {
        RendererScene& scene = GetRendererScene();
        for (int32_t i = 0; i < count; ++i)
        {
            const SceneHandle handle = scene.AddNode(&m_Stub, i % 5);
            // Picks 4, 13, 22 and so on. As 9 and 5 share no factor, the asking nodes spread over
            // all five layers and not just one.
            if (i % 9 == 4)
                scene.GetNode(handle).flags |= SceneNodeFlags::kReceivesWillRenderObject;
            // One slab holds 21 by 7 = 147 boxes, x from -30 to 30 and y from -9 to 9 in steps of
            // 3, and slabs stand 4 apart from z = 1. For i = 200: column 11 gives x = 3, row 9 % 7
            // = 2 gives y = -3, and slab 1 gives z = 5.
            const float x = static_cast<float>(i % 21) * 3.0f - 30.0f;
            const float y = static_cast<float>((i / 21) % 7) * 3.0f - 9.0f;
            const float z = static_cast<float>(i / 147) * 4.0f + 1.0f;
            scene.SetWorldBounds(handle, AABB(Vector3f(x, y, z), Vector3f(0.5f, 0.5f, 0.5f)));
        }
    }
    // One renderer stands behind every node that FillScene adds. As a fixture member it outlives
    // those nodes, which TearDown removes first.
    StubRenderer m_Stub;
    std::vector<Camera*> m_Cameras;
};

// Signed distance for a unit normal: zero on the plane, positive on the side the normal points to.
// For the near plane that is the side the camera sees.
float PlaneDistance(const Plane& plane, const Vector3f& p) { return Dot(plane.normal, p) + plane.distance; }

// Will-render: exactly the visible entries of the dynamic list that asked for it, in list order.
void ExpectWillRenderIsWhatAsked(const CullResults& results, const RendererCullingSource& source)
{
    // Reads the flags through the source the list indexes into, so the nodes must not have changed
    // since the cull.
    const VisibleRendererList& list = results.GetVisibleList(kRendererSourceDynamic);
    std::vector<int32_t> asked;
    for (uint32_t i = 0; i < list.count; ++i)
        if ((source.nodes[list.indices[i]].flags & SceneNodeFlags::kReceivesWillRenderObject) != 0)
            asked.push_back(list.indices[i]);
    // Stops before the loop can index past a shorter list. The assertion leaves just this helper,
    // so the calling test carries on after a failure.
    ASSERT_EQ(results.GetWillRenderList().size(), asked.size());
    for (size_t i = 0; i < asked.size(); ++i)
        EXPECT_EQ(results.GetWillRenderList()[i].index, asked[i]);
}
}  // namespace

TEST_F(CameraCullingTest, PlanesAndPerLayerDistances)
{
    Camera& camera = Make(Vector3f(1, 2, 3));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    // Zeroed, so that layers without a distance of their own fall back to the far clip plane.
    float distances[Camera::kNumLayers] = {};
    distances[2] = 20.0f;
    camera.SetLayerCullDistances(distances);

    CullingParameters planar;
    camera.FillCullingParameters(planar);
    ASSERT_EQ(planar.cullingPlaneCount, 6);
    EXPECT_EQ(planar.layerCullMode, kLayerCullingPlanar);
    EXPECT_EQ(planar.position, Vector3f(1, 2, 3));
    EXPECT_EQ(planar.cameraPixelHeight, 100);
    // Exact near and far planes from the transform: the camera looks along +z.
    EXPECT_NEAR(PlaneDistance(planar.cullingPlanes[kCullingPlaneNear], Vector3f(1, 2, 3.5f)), 0.0f, 1e-4f);
    EXPECT_NEAR(PlaneDistance(planar.cullingPlanes[kCullingPlaneFar], Vector3f(1, 2, 103)), 0.0f, 1e-3f);
    EXPECT_GT(PlaneDistance(planar.cullingPlanes[kCullingPlaneNear], Vector3f(1, 2, 10)), 0.0f);
    // Per layer: a far plane at the layer's distance; 0 means the far clip plane.
    const Vector3f farNormal = planar.cullingPlanes[kCullingPlaneFar].normal;
    // The planar form stores a plane distance to be used with the far plane's normal, not the
    // distance that was set. Layer 2 ends 20 in front of a camera at z = 3, so its plane passes
    // through z = 23; with a normal of (0, 0, -1) the stored value is 23.
    EXPECT_NEAR(Dot(farNormal, Vector3f(1, 2, 23)) + planar.layerCullDistances[2], 0.0f, 1e-3f);
    EXPECT_NEAR(Dot(farNormal, Vector3f(1, 2, 103)) + planar.layerCullDistances[5], 0.0f, 1e-3f);

    camera.SetLayerCullSpherical(true);
    CullingParameters spherical;
    camera.FillCullingParameters(spherical);
    EXPECT_EQ(spherical.layerCullMode, kLayerCullingSpherical);
    // The spherical form keeps the distances as they were set, so a layer without one stays at 0
    // and is not filled in with the far clip.
    EXPECT_EQ(spherical.layerCullDistances[2], 20.0f);
    EXPECT_EQ(spherical.layerCullDistances[5], 0.0f);

    // A script-set view: all six planes come from the culling matrix.
    Matrix4x4f view = camera.GetWorldToCameraMatrix();
    // Setting the same matrix back leaves the view where it was but marks it as set by script,
    // which is what switches the source of the planes.
    camera.SetWorldToCameraMatrix(view);
    CullingParameters scripted;
    camera.FillCullingParameters(scripted);
    Vector4f raw[6];
    ExtractProjectionPlanes(camera.GetCullingMatrix(), raw);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(scripted.cullingPlanes[i].distance, raw[i].w, 1e-5f) << i;
        EXPECT_NEAR(scripted.cullingPlanes[i].normal.z, raw[i].z, 1e-5f) << i;
    }

    // The shadow culling's form: the LOD values of a source, its own planes, no layer distances.
    CullingParameters shadow;
    // The mask 0x5 holds layers 0 and 2. The first four planes are handed over as the culling's
    // own, while position and pixel height must come from the source parameters.
    SetCullingParametersFromPlanes(shadow, planar, 0x5u, planar.cullingPlanes, 4);
    EXPECT_EQ(shadow.cullingPlaneCount, 4);
    EXPECT_EQ(shadow.cullingMask, 0x5u);
    EXPECT_EQ(shadow.layerCullMode, kLayerCullingNone);
    EXPECT_EQ(shadow.position, planar.position);
    EXPECT_EQ(shadow.cameraPixelHeight, 100);
}

TEST_F(CameraCullingTest, RenderingPathFallsBackToForwardWithoutSupport)
{
    Camera& camera = Make();
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global, so they are put back at the end. The checks between are
    // EXPECTs, which do not leave the test, so a failed case still reaches the restore.
    const GraphicsCaps saved = caps;
    struct Case
    {
        int32_t path;
        bool ortho, prePass, deferred;
        int32_t expected;
    };
    // Path 2 needs hasPrePassRendering and path 3 needs hasDeferredPasses. Neither falls back to
    // the other: path 3 with just the pre-pass gives 1, not 2. Paths 0 and 1 stay as asked, and
    // orthographic turns path 2 into 1 even with full support.
    const Case cases[] = {
        {1, false, true, true, 1},  {0, false, false, false, 0}, {2, false, true, false, 2},
        {2, true, true, true, 1},   {2, false, false, true, 1},  {3, false, true, false, 1},
        {3, false, false, true, 3}, {-1, false, true, true, 1},   // no graphics settings: the forward path
    };
    for (const Case& c : cases)
    {
        // All four inputs are set for each case, so no case depends on the one before it.
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.ortho);
        caps.hasPrePassRendering = c.prePass;
        caps.hasDeferredPasses = c.deferred;
        EXPECT_EQ(camera.CalculateRenderingPath(), c.expected) << c.path << " ortho " << c.ortho;
    }
    // An oblique projection keeps the forward path.
    camera.SetOrthographic(false);
    camera.SetRenderingPath(2);
    caps.hasPrePassRendering = true;
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    // Gives the matrix's third row an x term. Path 2 is supported and the camera is perspective
    // here, so the expected 1 can come from the changed matrix alone.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    caps = saved;
}

TEST_F(CameraCullingTest, ResultsMatchTheSequentialFilterAndKeepTheSceneLocked)
{
    FillScene(1500);
    Camera& camera = Make();
    // The farthest slab, nodes 1470 to 1499, is centred at z = 41 with its near faces at 40.5, so
    // a far clip of 40 leaves it out.
    camera.SetFar(40.0f);
    camera.SetCullingMask(~(1u << 3));
    float distances[Camera::kNumLayers] = {};
    distances[1] = 12.0f;
    camera.SetLayerCullDistances(distances);

    RendererScene& scene = GetRendererScene();
    {
        // This scope ends the results' life, and with it the scene's lock, before the checks that
        // follow it.
        CullResults results;
        camera.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        EXPECT_TRUE(scene.IsLocked());
        EXPECT_TRUE(results.activeLights.empty());
        const RendererCullingSource source = scene.GetDynamicSource();
        // The reference filter runs on the parameters the cull itself used, so both judge the same
        // planes and a difference can only lie in the filtering.
        const std::vector<int32_t> expected = CullingTestScene::SequentialCull(results.GetCameraParameters(), source);
        const VisibleRendererList& list = results.GetVisibleList(kRendererSourceDynamic);
        ASSERT_EQ(list.count, expected.size());
        // Bounds the count from both sides, since equal lists would prove little if nothing or
        // everything were visible.
        EXPECT_GT(list.count, 100u);
        EXPECT_LT(list.count, 1500u);
        for (uint32_t i = 0; i < list.count; ++i)
        {
            EXPECT_EQ(list.indices[i], expected[i]) << i;
            const SceneNode& node = source.nodes[list.indices[i]];
            EXPECT_NE(node.layer, 3);
            const AABB& box = source.bounds[list.indices[i]];
            if (node.layer == 1)
            {
                // A box counts as within its layer's distance while its near face is. The slab at
                // z = 9 starts at 8.5 and may stay; the one at z = 13 starts at 12.5 and must be
                // gone.
                EXPECT_LE(box.GetCenter().z - box.GetExtent().z, 12.0f);
            }
        }
        ExpectWillRenderIsWhatAsked(results, source);
        // The renderer scene stays fixed while the results live: a removal is queued.
        scene.RemoveRenderer(0);
        EXPECT_EQ(scene.GetPendingRemovalCount(), 1u);
        // The stub renderers have no job callback: every visible entry is flattened on the main thread.
        // The shared scene also copies the render-group records of the frame.
        static const RenderGroupRecord kGroups[2] = {MakeRenderGroupRecord(Vector3f(1, 2, 3), 7),
                                                     MakeRenderGroupRecord(Vector3f(4, 5, 6), 9)};
        // The lambda captures nothing and reaches the records because they are static. The source
        // is needed just for the creation below and is unset right after it, so the checks further
        // down read the scene's own copy.
        SetRenderGroupRecordSource([](size_t& count) -> const RenderGroupRecord* {
            count = 2;
            return kGroups;
        });
        SharedRendererScene* shared = results.GetOrCreateSharedRendererScene();
        SetRenderGroupRecordSource(nullptr);
        ASSERT_NE(shared, nullptr);
        // A second call returns the scene made by the first, with no new copy of the records.
        EXPECT_EQ(shared, results.GetOrCreateSharedRendererScene());
        ASSERT_EQ(shared->GetPlayerRecords().size(), 2u);
        EXPECT_EQ(shared->GetPlayerRecords()[1].position, Vector3f(4, 5, 6));
        EXPECT_EQ(shared->GetPlayerRecords()[1].sortKey, kGroups[1].sortKey);
    }
    EXPECT_FALSE(scene.IsLocked());
    // The queued removal takes effect here, once the lock is gone: 1500 nodes become 1499.
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetNodeCount(), 1499u);
}

// A few visible entries are filtered on the main thread, many in jobs: both pick the same ones.
TEST_F(CameraCullingTest, TheWillRenderFilterPicksTheSameEntriesHereAndInJobs)
{
    FillScene(6000);
    Camera& camera = Make();
    // With far 10 at most the slabs at z = 1, 5 and 9 are in reach, 3 * 147 = 441 boxes. With far
    // 200 the far plane cuts nothing, as the last of the 6000 boxes is at z = 161.
    for (const float farClip : {10.0f, 200.0f})
    {
        SCOPED_TRACE(testing::Message() << "far " << farClip);
        camera.SetFar(farClip);
        CullResults results;
        camera.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        const uint32_t count = results.GetVisibleList(kRendererSourceDynamic).count;
        // Keeps the two runs on their intended sides. If the grid or the camera changed, this
        // would fail before the test quietly covered one way twice.
        EXPECT_TRUE(farClip < 100.0f ? count < 2048u : count > 4096u) << count;
        ExpectWillRenderIsWhatAsked(results, GetRendererScene().GetDynamicSource());
    }
}

TEST_F(CameraCullingTest, PerTypeCallbacksGetTheirVisibleEntries)
{
    FillScene(600);
    Camera& camera = Make();
    // Static because the callback below captures nothing and has no other way to report. They are
    // set again before use, as statics keep their values when the test is repeated in one process.
    static int32_t sCalls, sCount;
    static bool sAllOfType;
    sCalls = sCount = 0;
    sAllOfType = true;
    RegisterRendererTypeCullingCallbacks(
        kRendererIntermediate, nullptr,
        [](const CullResults& results, const VisibleNodeReference* visible, int32_t count, Camera&, const Matrix4x4f&) {
            ++sCalls;
            sCount = count;
            for (int32_t i = 0; i < count; ++i)
                sAllOfType = sAllOfType && results.GetNode(visible[i]).renderer->GetRendererType() == kRendererIntermediate;
        });
    {
        CullResults results;
        camera.CullWithFlags(results, 0);
        // The callback gets the whole list of its type in one call, not one call per entry. The
        // stubs are all of this type, so its count equals the full visible count.
        EXPECT_EQ(sCalls, 1);
        EXPECT_EQ(static_cast<uint32_t>(sCount), results.GetVisibleList(kRendererSourceDynamic).count);
        EXPECT_TRUE(sAllOfType);
    }
    // The registration is not tied to the results or the camera, so it is taken back here to keep
    // the callback out of later culls.
    RegisterRendererTypeCullingCallbacks(kRendererIntermediate, nullptr, nullptr);
}

TEST_F(CameraCullingTest, GuardsRefuseRecursiveAndInvalidCameras)
{
    Camera& camera = Make();
    LogCapture log;
    // The guard is what OnPreCull sees when it culls the same camera again.
    camera.SetIsCulling(true);
    {
        CullResults results;
        camera.CullWithFlags(results, 0);
        EXPECT_FALSE(results.IsCullingDone());
    }
    // Asserted, as the next line reads the first message.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Recursive culling with the same camera is not possible.");
    camera.SetIsCulling(false);

    // A zero viewport is not valid to render: nothing is culled.
    camera.SetNormalizedViewportRect(Rectf{0, 0, 0, 0});
    CullResults invalid;
    camera.CullWithFlags(invalid, 0);
    EXPECT_FALSE(invalid.IsCullingDone());
    EXPECT_EQ(invalid.GetOrCreateSharedRendererScene(), nullptr);
    // Checked while the refused results are still alive: a cull that was refused holds no lock on
    // the scene.
    EXPECT_FALSE(GetRendererScene().IsLocked());

    // A disabled camera is culled only by an explicit render request.
    camera.SetNormalizedViewportRect(Rectf{0, 0, 1, 1});
    camera.SetEnabled(false);
    {
        CullResults managed;
        camera.CullWithFlags(managed, 0);
        EXPECT_FALSE(managed.IsCullingDone());
        CullResults standalone;
        camera.CullForStandaloneRender(standalone, nullptr, core::string());
        EXPECT_TRUE(standalone.IsCullingDone());
    }
    // Still the one message from the recursive cull: a zero viewport and a disabled camera are
    // refused without logging.
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(CameraCullingTest, OneTwoAndEightWorkersGiveTheSameListsAndNodes)
{
    FillScene(3000);
    Camera& camera = Make();
    camera.SetFar(60.0f);
    std::vector<int32_t> firstList, firstWillRender;
    size_t firstNodes = 0;
    for (int32_t workers : {1, 2, 8})
    {
        // The results of the previous pass died with its loop body, so no culling work is left on
        // the queue that is replaced here.
        DestroyJobQueue();
        CreateJobQueue(workers);
        CullResults results;
        camera.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        const VisibleRendererList& list = results.GetVisibleList(kRendererSourceDynamic);
        // Copied, since the list belongs to the results and is compared in later passes after they
        // are gone.
        const std::vector<int32_t> indices(list.indices, list.indices + list.count);
        std::vector<int32_t> willRender;
        for (const VisibleNodeReference& ref : results.GetWillRenderList())
            willRender.push_back(ref.index);
        const size_t nodes = results.GetOrCreateSharedRendererScene()->GetRenderNodeQueue().GetNodeCount();
        // The single worker's run is the reference for the runs with 2 and 8.
        if (workers == 1)
        {
            firstList = indices;
            firstWillRender = willRender;
            firstNodes = nodes;
            EXPECT_GT(indices.size(), 1000u);   // several culling and filter jobs
            continue;
        }
        EXPECT_EQ(indices, firstList) << workers;
        EXPECT_EQ(willRender, firstWillRender) << workers;
        EXPECT_EQ(nodes, firstNodes) << workers;
    }
}

namespace
{
// The culling fixture with lights and quality levels, shadows on for the device.
class CameraShadowCullingTest : public CameraCullingTest
{
protected:
    // Replaces the base SetUp instead of calling it, because the extra classes have to be passed
    // when the object model starts. The base TearDown still does the shared cleanup, so this must
    // set up whatever that one takes down.
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        StartCameraObjectModel(200, 100,
                               {{47, "QualitySettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                 &QualitySettings::MakeRegistration},
                                {108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr,
                                 &Light::MakeRegistration}});
        CreateJobQueue(2);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = true;
        caps.hasRenderToCubemap = true;
        caps.npotRenderTextureSupport = 2;
        m_Quality = Object::Produce<QualitySettings>();
        m_Quality->Reset();
        SetGameManager(kQualitySettings, m_Quality);
        SetQualityShadows(2, 40.0f);
    }
    void TearDown() override
    {
        for (GameObject* go : m_Lights)
            DestroyGameObjectHierarchy(*go);
        // The manager slot is cleared before the object is deleted, so it never points at a
        // deleted one. Both steps come before the base TearDown stops the object model.
        SetGameManager(kQualitySettings, nullptr);
        Object::Delete(m_Quality);
        CameraCullingTest::TearDown();
        GetGraphicsCaps() = m_SavedCaps;
    }
    void SetQualityShadows(int32_t shadows, float distance)
    {
        // Writes to every level, so the result does not depend on which one is current.
        for (QualitySetting& level : m_Quality->GetLevels())
        {
            level.shadows = shadows;
            level.shadowDistance = distance;
            level.shadowProjection = 0;
        }
    }
    Light& MakeLight(int32_t type, const Vector3f& position, int32_t shadows, float range = 10.0f)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        m_Lights.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        Light& light = *go->QueryComponent<Light>();
        light.SetLightType(type);
        light.SetRange(range);
        light.SetShadows(shadows);
        return light;
    }
    // Every shadowed light's caster lists, source after source, with a separator per light.
    static std::vector<int32_t> CasterLists(CullResults& results)
    {
        std::vector<int32_t> all;
        for (size_t i = 0; i < results.shadowedLights.size(); ++i)
        {
            const ShadowCasterCullResult* casters = results.SyncShadowCasterCulling(static_cast<int32_t>(i));
            // An EXPECT with a skip, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_NE(nullptr, casters);
            if (casters == nullptr)
                continue;
            for (const dynamic_array<int32_t>& list : casters->casters)
                all.insert(all.end(), list.begin(), list.end());
            // No index is -1, so casters that move between lights change the result. Lists {4} and
            // {7, 9} give 4, -1, 7, 9, -1, while {4, 7} and {9} give 4, 7, -1, 9, -1.
            all.push_back(-1);
        }
        return all;
    }

    QualitySettings* m_Quality = nullptr;
    GraphicsCaps m_SavedCaps;
    std::vector<GameObject*> m_Lights;
};
}  // namespace

// The shadow-casting lights get shadow slots in light order, directional first, and caster lists
// that are the same on one and on four workers; a point light's casters lie in its sphere. With
// the quality level's shadows off no light gets a slot or a list.
TEST_F(CameraShadowCullingTest, ShadowedLightsGetSlotsAndTheSameCasterListsOnAnyWorkerCount)
{
    FillScene(9000);   // more than one caster-culling job per source
    RendererScene& scene = GetRendererScene();
    // Must run before the culls, as the scene is locked during them. Of the 9000 nodes 6000 get
    // the flag.
    for (size_t i = 0; i < scene.GetNodeCount(); ++i)
        if (i % 3 != 0)   // every third casts no shadow
            scene.GetNode(static_cast<SceneHandle>(i)).flags |= 1u << SceneNodeFlags::kShadowCastingShift;
    Camera& camera = Make();
    camera.SetFar(60.0f);
    MakeLight(kLightDirectional, Vector3f(0, 0, 0), kShadowsHard);
    MakeLight(kLightPoint, Vector3f(0, 0, 12), kShadowsSoft, 6.0f);
    MakeLight(kLightPoint, Vector3f(3, 0, 8), kShadowsNone);
    std::vector<int32_t> first;
    for (int32_t workers : {1, 4})
    {
        DestroyJobQueue();
        CreateJobQueue(workers);
        CullResults results;
        camera.CullWithFlags(results, 0);
        // Called for its effect, the result is dropped: the shadow slots and caster lists are read
        // after it.
        results.GetOrCreateSharedRendererScene();
        ASSERT_EQ(2u, results.shadowedLights.size());
        for (size_t i = 0; i < results.activeLights.size(); ++i)
        {
            const ActiveLight& light = results.activeLights[i];
            // Holds both ways: a light with shadows has a slot, and the third light, which has
            // none, keeps a negative one.
            EXPECT_EQ(light.shadowType != 0, light.shadowSlot >= 0) << i;
        }
        EXPECT_EQ(kLightDirectional, results.activeLights[results.shadowedLights[0].activeLightIndex].lightType);
        const std::vector<int32_t> lists = CasterLists(results);
        EXPECT_GT(results.shadowedLights[0].casterCount, 500);
        EXPECT_GT(results.shadowedLights[1].casterCount, 0);
        const ShadowCasterCullResult& point = *results.SyncShadowCasterCulling(1);
        const Sphere sphere(Vector3f(0, 0, 12), 6.0f);
        for (int32_t source = 0; source < kRendererSourceCount; ++source)
            for (int32_t index : point.casters[source])
            {
                const AABB& box = results.sceneParameters.sources[source].bounds[index];
                // Compares squared lengths. The half-diagonal of a unit box is about 0.87, so a
                // caster's centre may lie up to about 6.87 from the light. This is an outer limit
                // that a touching box cannot exceed, not an exact sphere-box test.
                EXPECT_LE(SqrMagnitude(box.GetCenter() - sphere.GetCenter()),
                          (6.0f + Magnitude(box.GetExtent())) * (6.0f + Magnitude(box.GetExtent())));
            }
        if (workers == 1)
            first = lists;
        else
            EXPECT_EQ(first, lists);
    }

    // The distance stays at 40, so the missing slots are due to the shadow setting alone.
    SetQualityShadows(0, 40.0f);
    CullResults results;
    camera.CullWithFlags(results, 0);
    results.GetOrCreateSharedRendererScene();
    EXPECT_TRUE(results.shadowedLights.empty());
    for (const ActiveLight& light : results.activeLights)
        EXPECT_EQ(-1, light.shadowSlot);
    // With no shadowed lights index 0 is out of range, and the answer is null.
    EXPECT_EQ(nullptr, results.SyncShadowCasterCulling(0));
}
