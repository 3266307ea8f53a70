/*
 * Checks which objects are kept as shadow casters, from the cull planes of one light up to the
 * culling jobs. The plane tests take points known to lie in the view, move them towards the light
 * and expect them to stay inside the planes, then expect a point on the far side to fall outside.
 * Later tests cover the shadow range and its fade, the per-object filter, and the cone of a spot
 * light. The job test builds its expected lists with a plain loop over the same sources and
 * compares them for several worker counts, replacing the global job queue on the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoop/SharedLightData.h"

namespace
{
// A camera at the origin looking down -z: 60 degrees, aspect 1.5, near 1, far 20.
struct ShadowCullFrustum
{
    // Both the inverse and the planes derive from viewProjection, so points made by World and the
    // planes they are tested against describe the same frustum.
    Matrix4x4f viewProjection, inverse;
    Plane planes[kShadowCullPlaneCount];

    // With the camera at the origin looking down -z the view matrix is the identity, so the
    // projection alone serves as viewProjection.
    ShadowCullFrustum()
    {
        viewProjection.SetPerspective(60.0f, 1.5f, 1.0f, 20.0f);
        Matrix4x4f::Invert(viewProjection, inverse);
        Vector4f raw[kShadowCullPlaneCount];
        ExtractProjectionPlanes(viewProjection, raw);
        // Each extracted plane carries its normal in xyz and its distance in w.
        for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
            planes[i] = Plane(raw[i].xyz(), raw[i].w);
    }
    // Takes normalized clip coordinates, -1 to 1 on each axis, with z = -1 on the near plane and z
    // = 1 on the far one. Depth is not linear: (0, 0, 0.5) lands only about 3.48 in front of the
    // camera, although the far plane is at 20.
    Vector3f World(const Vector3f& clip) const
    {
        Vector3f world;
        inverse.PerspectiveMultiplyPoint3(clip, world);
        return world;
    }
    // lightVector has two meanings: the direction the light travels when directional is true, and
    // the light's position otherwise.
    ShadowCasterPlaneInput Input(bool directional, const Vector3f& lightVector) const
    {
        ShadowCasterPlaneInput in;
        for (int32_t i = 0; i < kShadowCullPlaneCount; ++i)
            in.cameraPlanes[i] = planes[i];
        in.inverseViewProjection = inverse;
        in.directional = directional;
        in.lightVector = lightVector;
        return in;
    }
};

// Returns the smallest signed distance to the planes, so zero or more means the point is inside
// all of them. With no planes the result stays INFINITY and every point counts as inside, which is
// why some tests assert the count first.
float WorstDistance(const ShadowCasterPlanes& planes, const Vector3f& p)
{
    float worst = INFINITY;
    for (int32_t i = 0; i < planes.count; ++i)
        worst = std::fmin(worst, planes.planes[i].GetDistanceToPoint(p));
    return worst;
}

// Points spread through the camera's frustum, corners included.
std::vector<Vector3f> FrustumSamples(const ShadowCullFrustum& f)
{
    // Three values per axis give 27 points. The -1 and 1 values produce the eight corners, where a
    // plane that cuts too much shows first.
    std::vector<Vector3f> points;
    for (const float x : {-1.0f, -0.3f, 1.0f})
        for (const float y : {-1.0f, 0.5f, 1.0f})
            for (const float z : {-1.0f, 0.2f, 1.0f})
                points.push_back(f.World(Vector3f(x, y, z)));
    return points;
}

// A caster that shadows p lies against the light direction from it, at p - light * t. Each such
// point has to stay inside the planes, whatever the angle between light and view.
TEST(ShadowCasterCullPlanes, DirectionalKeepsEveryPointThatShadowsTheFrustumAndRejectsTheRest)
{
    const ShadowCullFrustum f;
    // Runs from the near to the far end of one frustum edge. Seen along this light the edge
    // shrinks to a point, a degenerate case for planes built through edges.
    const Vector3f edge = NormalizeSafe(f.World(Vector3f(-1, -1, 1)) - f.World(Vector3f(-1, -1, -1)));
    const Vector3f lights[] = {
        NormalizeSafe(Vector3f(0.3f, -1.0f, 0.2f)), NormalizeSafe(Vector3f(1, 0, 0)), Vector3f(0, 0, -1),
        Vector3f(0, 0, 1), NormalizeSafe(Vector3f(-0.5f, -0.5f, 0.7f)),
        edge,   // parallel to the lower left edge
    };
    for (const Vector3f& light : lights)
    {
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullPlanes(f.Input(true, light), planes);
        ASSERT_GT(planes.count, 0);
        ASSERT_LE(planes.count, kMaxShadowCasterPlanes);
        // Unit normals make GetDistanceToPoint a real length, which the tolerances below rely on.
        for (int32_t i = 0; i < planes.count; ++i)
            EXPECT_NEAR(1.0f, Magnitude(planes.planes[i].normal), 1e-4f);
        // t = 0 tests the receiver itself, and 80 is four times the far distance, so the volume
        // has to stay open towards the light. The -1e-3 allows for rounding at corners that lie on
        // a plane.
        for (const Vector3f& p : FrustumSamples(f))
            for (const float t : {0.0f, 3.0f, 80.0f})
                EXPECT_GE(WorstDistance(planes, p - light * t), -1e-3f)
                    << "light " << light.x << "," << light.y << "," << light.z << " t " << t;
        // Beyond the frustum on the side away from the light nothing can shadow it.
        EXPECT_LT(WorstDistance(planes, f.World(Vector3f(0, 0, 0.5f)) + light * 200.0f), 0.0f);
    }
}

// Casters for a point light lie between the light and a visible point, so the volume to keep
// closes at the light instead of running on without end.
TEST(ShadowCasterCullPlanes, PointLightKeepsTheHullOfLightAndFrustum)
{
    const ShadowCullFrustum f;
    // In order: above the view, behind the camera, inside the frustum, and off to the left. At
    // depth 10 the half width is about 8.66, so x = -20 is well outside.
    const Vector3f lights[] = {Vector3f(0, 8, -6), Vector3f(3, 0, 2), Vector3f(0, 0, -5), Vector3f(-20, -3, -10)};
    for (const Vector3f& light : lights)
    {
        ShadowCasterPlanes planes;
        CalculateShadowCasterCullPlanes(f.Input(false, light), planes);
        EXPECT_GE(WorstDistance(planes, light), -1e-3f);
        // Walks from the visible point towards the light: t = 0.9 is nine tenths of the way there.
        for (const Vector3f& p : FrustumSamples(f))
            for (const float t : {0.0f, 0.5f, 0.9f})
                EXPECT_GE(WorstDistance(planes, p + (light - p) * t), -1e-3f) << light.x << "," << light.y << "," << light.z;
        const Vector3f centre = f.World(Vector3f(0, 0, 0.5f));
        // Continues the ray from the light through the centre, away from the light. For the light
        // at (0, 0, -5) this ends near z = 73, behind the camera.
        EXPECT_LT(WorstDistance(planes, centre + (centre - light) * 50.0f), 0.0f);
    }
}

// A camera plane with the light slightly behind it is shifted to pass through the light rather
// than removed, and its normal stays as it was.
TEST(ShadowCasterCullPlanes, LightJustOutsideAPlaneMovesItOntoTheLight)
{
    const ShadowCullFrustum f;
    const Plane& left = f.planes[kShadowPlaneLeft];
    const Vector3f onLeft = f.World(Vector3f(-1, 0, 0));
    // Plane normals point into the frustum, so subtracting the normal moves the light 0.005
    // outside, within the 0.01 limit.
    const Vector3f light = onLeft - left.normal * 0.005f;
    ShadowCasterPlanes planes;
    CalculateShadowCasterCullPlanes(f.Input(false, light), planes);
    ASSERT_GT(planes.count, 0);
    // The left plane is expected first in the output, so index 0 must hold its shifted copy.
    EXPECT_EQ(left.normal, planes.planes[0].normal);
    EXPECT_NEAR(0.0f, planes.planes[0].GetDistanceToPoint(light), 1e-4f);
    // Farther out (by more than 0.01) the plane is dropped instead.
    CalculateShadowCasterCullPlanes(f.Input(false, onLeft - left.normal * 0.5f), planes);
    // Normal and distance must both match for a plane to count as the dropped one; another plane
    // may share just one of them.
    for (int32_t i = 0; i < planes.count; ++i)
        EXPECT_FALSE(planes.planes[i].normal == left.normal && planes.planes[i].distance == left.distance);
}

TEST(ShadowRange, SphereAndPlaneModes)
{
    // The two results with false fit 0.4 * (1 - angle / 180): 90 degrees gives 0.2 and 180 gives
    // 0. With true the fraction is the full 0.4, where that formula would give about 0.02 for 170.
    EXPECT_FLOAT_EQ(0.4f, ShadowSphereCentreFraction(true, 170.0f));
    EXPECT_FLOAT_EQ(0.0f, ShadowSphereCentreFraction(false, 180.0f));
    EXPECT_FLOAT_EQ(0.2f, ShadowSphereCentreFraction(false, 90.0f));

    const Vector3f position(0, 0, 0), view(0, 0, -1);
    // Mode 0 measures depth along the view direction. The centre then comes back as all zeros, its
    // w of 0 marking the plane case, and the fade ends at the full distance of 50.
    const ShadowRangeData closeFit = CalculateShadowRangeData(0, false, 90.0f, position, view, 50.0f);
    Vector4f centre;
    float distance = 0, fadeEnd = 0;
    GetShadowFadeCenterAndType(closeFit, centre, distance, fadeEnd);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), centre);
    EXPECT_FLOAT_EQ(50.0f, fadeEnd);
    // The nearest face decides: a box at z = -50.5 with extent 1 starts at depth 49.5 and is in
    // range, while one at -52 starts at 51 and is not. Sideways offset does not matter here, so x
    // = 500 passes.
    EXPECT_TRUE(IsInShadowRange(closeFit, AABB(Vector3f(0, 0, -50.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(closeFit, AABB(Vector3f(0, 0, -52), Vector3f(1, 1, 1))));
    EXPECT_TRUE(IsInShadowRange(closeFit, AABB(Vector3f(500, 0, -10), Vector3f(1, 1, 1))));

    // Mode 1 uses a sphere. At 90 degrees its centre sits 0.2 * 50 = 10 ahead and its radius is
    // 40, so it still reaches depth 50 straight ahead, but x = 500 is now rejected.
    const ShadowRangeData stable = CalculateShadowRangeData(1, false, 90.0f, position, view, 50.0f);
    GetShadowFadeCenterAndType(stable, centre, distance, fadeEnd);
    EXPECT_EQ(Vector4f(0, 0, -10, 1), centre);
    EXPECT_FLOAT_EQ(40.0f, fadeEnd);
    EXPECT_TRUE(IsInShadowRange(stable, AABB(Vector3f(0, 0, -50.5f), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(stable, AABB(Vector3f(0, 0, -52), Vector3f(1, 1, 1))));
    EXPECT_FALSE(IsInShadowRange(stable, AABB(Vector3f(500, 0, -10), Vector3f(1, 1, 1))));
}

TEST(ShadowFadeParams, FadeOverTheLastFifthBeforeTheEnd)
{
    const Vector4f fade = CalculateShadowFadeParams(0.75f, 100.0f, 50.0f, 40.0f);
    // x is one minus the strength of 0.75, and y is 100 / 50.
    EXPECT_FLOAT_EQ(0.25f, fade.x);
    EXPECT_FLOAT_EQ(2.0f, fade.y);
    // The slope is 1 / (0.2 * 50) = 0.1, which makes w = 1 - 40 * 0.1 = -3.
    EXPECT_FLOAT_EQ(0.1f, fade.z);
    // The fade value z x d + w runs from 0 at fadeEnd - 0.2 x distance to 1 at fadeEnd.
    EXPECT_NEAR(1.0f, fade.z * 40.0f + fade.w, 1e-5f);
    EXPECT_NEAR(0.0f, fade.z * 30.0f + fade.w, 1e-5f);
    // A fade end of 0 gives slope 0 and w = 1, so the fade value is 1 at every distance.
    const Vector4f none = CalculateShadowFadeParams(1.0f, 100.0f, 50.0f, 0.0f);
    EXPECT_EQ(Vector4f(0, INFINITY, 0, 1), none);
}

TEST(ShadowCasterFilter, ModesLightmapsLayersAndDistances)
{
    // Layer 4 alone has a limit; a distance of 0 leaves a layer unlimited.
    float distances[32] = {};
    distances[4] = 10.0f;
    struct Case
    {
        const char* what;
        uint32_t castingMode;
        int32_t layer, lightmapIndex;
        bool excludeLightmapped, spherical;
        Vector3f centre;
        bool expected;
    };
    // Boxes have extent 1 and the near side counts: on layer 4, z = -10.5 starts at 9.5 and passes
    // the limit of 10, while z = -12 starts at 11 and fails. The box at x = 30 is only 5 deep, so
    // it passes by depth but fails once spherical is set.
    const Case cases[] = {
        {"casting off", 0, 0, -1, false, false, Vector3f(0, 0, -5), false},
        {"on", 1, 0, -1, false, false, Vector3f(0, 0, -5), true},
        {"shadows only", 3, 0, -1, false, false, Vector3f(0, 0, -5), true},
        {"lightmapped kept", 1, 0, 2, false, false, Vector3f(0, 0, -5), true},
        {"lightmapped excluded", 1, 0, 2, true, false, Vector3f(0, 0, -5), false},
        {"layer outside mask", 1, 3, -1, false, false, Vector3f(0, 0, -5), false},
        {"layer distance 0 never rejects", 1, 0, -1, false, false, Vector3f(0, 0, -5000), true},
        {"within layer distance", 1, 4, -1, false, false, Vector3f(0, 0, -10.5f), true},
        {"beyond layer distance", 1, 4, -1, false, false, Vector3f(0, 0, -12), false},
        {"beside but within the plane", 1, 4, -1, false, false, Vector3f(30, 0, -5), true},
        {"beside beyond the sphere", 1, 4, -1, false, true, Vector3f(30, 0, -5), false},
    };
    for (const Case& c : cases)
    {
        ShadowCasterFilter filter;
        // Clears only bit 3, which is the layer of the masked case.
        filter.layerMask = ~(1u << 3);
        filter.excludeLightmapped = c.excludeLightmapped;
        filter.layerCullDistances = distances;
        filter.sphericalLayerCulling = c.spherical;
        SceneNode node;
        node.layer = c.layer;
        // Plain assignment leaves every other flag clear, so only the casting mode can change the
        // outcome.
        node.flags = c.castingMode << SceneNodeFlags::kShadowCastingShift;
        EXPECT_EQ(c.expected, IsShadowCaster(filter, node, c.lightmapIndex, AABB(c.centre, Vector3f(1, 1, 1)))) << c.what;
    }
    // For a realtime directional light the third argument alone flips the answer between 0 and 1.
    // The mixed spot light and the realtime area light exclude lightmapped casters with 0 there.
    EXPECT_FALSE(ExcludesLightmappedCasters(kLightDirectional, kLightmappingRealtime, 0, 0));
    EXPECT_TRUE(ExcludesLightmappedCasters(kLightDirectional, kLightmappingRealtime, 1, 0));
    EXPECT_TRUE(ExcludesLightmappedCasters(kLightSpot, kLightmappingMixed, 0, -1));
    EXPECT_TRUE(ExcludesLightmappedCasters(kLightArea, kLightmappingRealtime, 0, -1));
}
}  // namespace

namespace
{
// The jobs' answer for one light, with the job queue of the given worker count (0: none, the jobs
// run in place).
ShadowCasterCullResult* CullWithWorkers(int32_t workers, const ShadowCasterCullLight& light,
                                        const RendererCullingSource sources[kRendererSourceCount])
{
    // Any earlier queue goes first, so the run has exactly the requested number of workers, and
    // none at all for 0.
    if (JobQueueExists())
        DestroyJobQueue();
    if (workers > 0)
        CreateJobQueue(workers);
    ShadowCasterCullResult* result = new ShadowCasterCullResult();
    JobFence fence;
    ScheduleShadowCasterCulling(fence, light, sources, *result);
    // The jobs write into *result, so the wait has to finish before the pointer is handed out. The
    // caller owns the result and deletes it.
    JobFence::Sync(fence);
    return result;
}

// Splitting the work must not show in the answer: order, contents and bounds have to equal those
// of a single loop.
TEST(ShadowCasterCullingJobs, SameListsAndBoundsOnAnyNumberOfWorkers)
{
    // -1 records that there was no queue, so the end of the test can tell that apart from a queue
    // to recreate.
    const int32_t savedWorkers = JobQueueExists() ? GetJobQueueThreadCount() : -1;
    // One large and one small source. The loop below gives the casting bit to two nodes in three
    // and leaves nodes 0, 3, 6 and so on with the flags they had.
    CullingTestScene::Scene big(20000), small(300);
    for (CullingTestScene::Scene* scene : {&big, &small})
        for (size_t i = 0; i < scene->nodes.size(); ++i)
            if (i % 3 != 0)
                scene->nodes[i].flags |= 1u << SceneNodeFlags::kShadowCastingShift;
    RendererCullingSource sources[kRendererSourceCount] = {};
    sources[kRendererSourceDynamic] = big.Source();
    sources[kRendererSourceCameraIntermediate] = small.Source();

    const CullingParameters view = CullingTestScene::BoxView();
    for (const bool secondWavePoint : {false, true})
    {
        ShadowCasterCullLight light;
        for (int32_t i = 0; i < 6; ++i)
            light.planes.planes[i] = view.cullingPlanes[i];
        light.planes.count = 6;
        light.filter.layerMask = ~(1u << 2);
        // pointSphere is filled in on both passes, but the first pass must ignore it: the expected
        // list tests the sphere only when secondWave is set.
        light.secondWave = secondWavePoint;
        light.lightType = secondWavePoint ? kLightPoint : kLightDirectional;
        light.pointSphere = Sphere(Vector3f(0, 0, -30), 15.0f);

        // The plain answer: every source in order, every test in turn.
        std::vector<int32_t> expected[kRendererSourceCount];
        MinMaxAABB expectedBounds;
        for (int32_t s = 0; s < kRendererSourceCount; ++s)
            for (uint32_t i = 0; i < sources[s].count; ++i)
            {
                const SceneNode& node = sources[s].nodes[i];
                const AABB& box = sources[s].bounds[i];
                // The lightmap index of -1 stands for a node without a lightmap. The node must
                // pass all of these tests, so their order does not affect the list.
                if ((node.flags & SceneNodeFlags::kRemoved) == 0 && IntersectAABBPlanes(box, light.planes.planes, 6) &&
                    IsShadowCaster(light.filter, node, -1, box) &&
                    (!secondWavePoint || IntersectAABBSphere(box, light.pointSphere)))
                {
                    // Indices go in ascending order per source, and the vector comparison below is
                    // order-sensitive, so the jobs have to join their parts in source order.
                    expected[s].push_back(int32_t(i));
                    expectedBounds.Encapsulate(MinMaxAABB(box));
                }
            }
        // Keeps the comparison from passing on lists that are nearly empty.
        ASSERT_GT(expected[kRendererSourceDynamic].size(), 100u);
        for (const int32_t workers : {0, 1, 4})
        {
            ShadowCasterCullResult* result = CullWithWorkers(workers, light, sources);
            for (int32_t s = 0; s < kRendererSourceCount; ++s)
                EXPECT_EQ(expected[s], std::vector<int32_t>(result->casters[s].begin(), result->casters[s].end()))
                    << "workers " << workers << " source " << s;
            // Exact equality works because growing a box only takes minimums and maximums, which
            // do not depend on the order of merging.
            EXPECT_EQ(expectedBounds.m_Min, result->bounds.m_Min) << workers;
            EXPECT_EQ(expectedBounds.m_Max, result->bounds.m_Max) << workers;
            delete result;
        }
    }
    // Removes the queue of the last run, then brings back the one found at the start so that later
    // tests see the same worker count.
    if (JobQueueExists())
        DestroyJobQueue();
    if (savedWorkers >= 0)
        CreateJobQueue(savedWorkers);
}
}  // namespace

namespace
{
// The far plane used for shadows sits at the shadow distance, not at the camera's far clip.
TEST(ShadowCullData, PlanesAtNearAndShadowDistanceAndObliqueProjectionsRebuilt)
{
    ShadowCullCamera camera;
    camera.cameraToWorld.SetTranslate(Vector3f(0, 1, 5));
    Matrix4x4f projection, worldToCamera;
    projection.SetPerspective(60.0f, 1.5f, 0.5f, 100.0f);
    Matrix4x4f::InvertAffine(camera.cameraToWorld, worldToCamera);
    camera.worldToClip = projection * worldToCamera;
    camera.nearClip = 0.5f;
    camera.farClip = 100.0f;
    camera.aspect = 1.5f;
    camera.shadowDistance = 40.0f;

    ShadowCullData data;
    PrepareShadowCullData(camera, 1, data);
    // Tolerance 0: an ordinary projection has to be taken over unchanged, not rebuilt.
    EXPECT_TRUE(CompareApproximately(camera.worldToClip, data.shadowViewProjection, 0.0f));
    EXPECT_EQ(Vector3f(0, 0, -1), data.viewDirection);
    // The camera is at z = 5 looking down -z, so near 0.5 puts this plane at z = 4.5 and shadow
    // distance 40 puts the far one at z = -35.
    EXPECT_NEAR(0.0f, data.planes[kShadowPlaneNear].GetDistanceToPoint(Vector3f(0, 1, 4.5f)), 1e-5f);
    EXPECT_NEAR(0.0f, data.planes[kShadowPlaneFar].GetDistanceToPoint(Vector3f(3, 1, -35)), 1e-5f);
    EXPECT_GT(data.planes[kShadowPlaneFar].GetDistanceToPoint(Vector3f(0, 1, -30)), 0.0f);
    EXPECT_TRUE(data.range.useSphere);
    // 60 degrees gives the fraction 0.4 * (1 - 60 / 180), about 0.267, so the centre is some 10.67
    // ahead, near z = -5.67.
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 5 - 0.4f * (2.0f / 3.0f) * 40.0f), data.range.fadeCentre, 1e-5f));

    // An oblique near plane (the edges no longer meet at the eye): rebuilt from the camera values.
    Matrix4x4f oblique = projection;
    // Mixes x into the clip z row, which tilts the near and far planes.
    oblique.Get(2, 0) += 0.3f;
    camera.worldToClip = oblique * worldToCamera;
    PrepareShadowCullData(camera, 0, data);
    EXPECT_TRUE(CompareApproximately(projection * worldToCamera, data.shadowViewProjection, 1e-5f));
    EXPECT_FALSE(data.range.useSphere);
    // The inverse has to belong to the rebuilt matrix, not to the oblique one passed in.
    Matrix4x4f product = data.shadowViewProjection * data.inverseShadowViewProjection;
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-4f));
}
}  // namespace

namespace
{
TEST(ShadowCullData, CasterPlanesOfALightKeepWhatShadowsTheShadowRange)
{
    ShadowCullCamera camera;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    camera.worldToClip = projection;   // at the origin looking down -z
    camera.nearClip = 0.5f;
    camera.farClip = 100.0f;
    camera.shadowDistance = 20.0f;
    ShadowCullData data;
    PrepareShadowCullData(camera, 0, data);
    const Vector3f down = NormalizeSafe(Vector3f(0.2f, -1.0f, 0.1f));
    const ShadowCasterCullLight sun =
        MakeShadowCasterCullLight(data, 20.0f, 100.0f, kLightDirectional, down, Vector3f(0, 0, 0), ShadowCasterFilter());
    ASSERT_GT(sun.planes.count, 0);
    // Uses a small box of extent 0.1 in place of a point, since the plane test takes boxes.
    auto kept = [&](const Vector3f& p) { return IntersectAABBPlanes(AABB(p, Vector3f(0.1f, 0.1f, 0.1f)), sun.planes.planes, sun.planes.count); };
    EXPECT_TRUE(kept(Vector3f(0, 0, -10)));              // in view
    // Works out to about (-5.9, 29.3, -12.9), far above the half height of 7.5 at that depth, so
    // it is kept only for its shadow.
    EXPECT_TRUE(kept(Vector3f(0, 0, -10) - down * 30));  // above the view, shadowing into it
    EXPECT_FALSE(kept(Vector3f(0, 0, -60)));             // in view but beyond the shadow distance
    EXPECT_FALSE(kept(Vector3f(0, 0, 20)));              // behind the camera
}
}  // namespace

// A spot light at the origin shining along +z with a 30 degree cone and range 10: a caster needs its
// world box inside the cone and its own (oriented) box inside it too; first-wave lights test
// neither.
TEST(ShadowCasterLightVolume, SpotLightsKeepOnlyCastersInsideTheirCone)
{
    ShadowCasterCullLight light;
    light.lightType = 0;
    // The third argument is the cotangent of the half angle: 15 degrees gives about 3.73.
    SetSpotShadowCullVolume(light, Matrix4x4f::identity, 1.0f / std::tan(15.0f * 3.14159265f / 180.0f), 10.0f);
    ASSERT_TRUE(light.secondWave);
    const AABB unit(Vector3f(0, 0, 0), Vector3f(0.25f, 0.25f, 0.25f));
    auto translated = [](const Vector3f& p) {
        Matrix4x4f m = Matrix4x4f::identity;
        m.Get(0, 3) = p.x, m.Get(1, 3) = p.y, m.Get(2, 3) = p.z;
        return m;
    };
    struct Case
    {
        const char* what;
        Vector3f position;
        bool kept;
    };
    // At z = 5 the cone's radius is 5 * tan(15 degrees), about 1.34. The box at x = 1.5 starts at
    // 1.25 and touches it, while the one at x = 4 starts at 3.75. The box at z = 12 starts at
    // 11.75, past the range of 10.
    const Case cases[] = {
        {"on the axis", Vector3f(0, 0, 5), true},
        {"behind the light", Vector3f(0, 0, -3), false},
        {"beside the cone", Vector3f(4, 0, 5), false},
        {"beyond the range", Vector3f(0, 0, 12), false},
        {"touching the cone's edge", Vector3f(1.5f, 0, 5), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kept, PassesShadowCasterLightVolume(light, AABB(c.position, unit.GetExtent()),
                                                        translated(c.position), unit))
            << c.what;

    // A thin plank along (1, 0, 1) through (4, 0, 2): its world box meets the cone, the plank does not.
    Matrix4x4f plank = translated(Vector3f(4, 0, 2));
    const float h = std::sqrt(0.5f);
    // Columns 0 and 2 become (h, 0, h) and (-h, 0, h), a turn about y that lays the plank's long
    // local x axis along the diagonal.
    plank.Get(0, 0) = h, plank.Get(2, 0) = h, plank.Get(0, 2) = -h, plank.Get(2, 2) = h;
    const AABB local(Vector3f(0, 0, 0), Vector3f(5, 0.05f, 0.05f));
    const AABB world(Vector3f(4, 0, 2), Vector3f(5 * h + 0.05f * h, 0.05f, 5 * h + 0.05f * h));
    EXPECT_TRUE(IntersectAABBFrustum(world, light.spotPlanes));
    // Along the plank's axis x stays 2 greater than z, while the cone is only about 0.27 * z wide,
    // so they never meet. Only the test of the local box can find this.
    EXPECT_FALSE(PassesShadowCasterLightVolume(light, world, plank, local));

    // secondWave is left at its default, so the same plank passes without any volume test.
    ShadowCasterCullLight firstWave;
    firstWave.lightType = 0;
    EXPECT_TRUE(PassesShadowCasterLightVolume(firstWave, world, plank, local));
}
