// Light culling: the culling job against a brute-force plane test on 1, 2 and 8 workers, the
// off-screen weights, the screen rectangles, the moving of lights without screen area, and a
// camera's culling over Light components (candidates, the main light, the job-free empty scene).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Camera/Tests/LightTestRecords.h"
#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
// A camera at the origin looking down -z: 60 degrees, square, near 0.3, far 100.
LightCullingParameters MakeParameters()
{
    LightCullingParameters params;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    // With the camera at the origin looking down -z the view transform is the identity, so the
    // projection alone maps world to clip space. Only eye 0 is filled in; a stereo test has to set
    // the second matrix itself.
    params.worldToClip[0] = projection;
    Vector4f raw[6];
    ExtractProjectionPlanes(projection, raw);
    for (int32_t i = 0; i < 6; ++i)
    {
        params.planes[i] = Plane(Vector3f(raw[i].x, raw[i].y, raw[i].z), raw[i].w);
        // The extracted planes are not of unit length. Normalizing makes GetDistanceToPoint return
        // world units, which can then be compared with sphere radii.
        params.planes[i].Normalize();
    }
    params.planeCount = 6;
    params.cameraForward = Vector3f(0, 0, -1);
    params.nearDistance = 0.3f;
    params.farDistance = 100.0f;
    return params;
}

// The three arrays run in parallel: index i names the same light in each, and the culling results
// are such indices. Only the light's address is kept, so the TestLightData that made it must
// outlive the candidates.
void AddLocal(LightCandidates& candidates, SharedLightData& light)
{
    candidates.local.push_back(&light);
    // The rim of a spot's cone lies farther from its apex than the range, by 1/cos of the half
    // angle. A 90-degree spot of range 4 needs a radius of about 5.66.
    const float radius = light.type == kLightSpot ? light.range * light.invCosHalfSpotAngle : light.range;
    candidates.spheres.push_back(Sphere(light.GetWorldPosition(), radius));
    candidates.shadowFlags.push_back(0);
}

struct CullingOutcome
{
    std::vector<int32_t> visible;
    std::vector<int32_t> offScreen;
    std::vector<float> weights;
    std::vector<int32_t> eyeMasks;
    // Weights are compared exactly, without a tolerance. That is intended: the same input must
    // give identical results however the work was divided.
    bool operator==(const CullingOutcome& o) const
    {
        return visible == o.visible && offScreen == o.offScreen && weights == o.weights && eyeMasks == o.eyeMasks;
    }
};

CullingOutcome RunCulling(const LightCullingParameters& params, const LightCandidates& candidates)
{
    JobFence fence;
    LightCullingJobData* job = ScheduleLightCulling(fence, JobFence(), params, candidates);
    // The job's arrays may be read only after this sync. The results are copied before the job
    // data is destroyed, taking just the counted part of the visible and off-screen lists.
    JobFence::Sync(fence);
    CullingOutcome out;
    out.visible.assign(job->visible.begin(), job->visible.begin() + job->visibleCount);
    out.offScreen.assign(job->offScreen.begin(), job->offScreen.begin() + job->offScreenCount);
    out.weights.assign(job->offScreenWeights.begin(), job->offScreenWeights.begin() + job->offScreenCount);
    out.eyeMasks.assign(job->eyeMasks.begin(), job->eyeMasks.end());
    DestroyLightCullingJobData(job);
    return out;
}

TEST(LightCullingJobTest, MatchesABruteForcePlaneTestOnAnyNumberOfWorkers)
{
    const LightCullingParameters params = MakeParameters();
    TestLightData data;
    LightCandidates candidates;
    // A fixed seed gives each run of a build the same scene, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves a 24-bit number, which a float holds exactly. Dividing by
        // 2^24 scales it to between 0 and 1 before it is stretched over the range from lo to hi.
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int32_t i = 0; i < 300; ++i)
    {
        const int32_t type = i % 3 == 0 ? kLightSpot : kLightPoint;
        SharedLightData& light = data.Make(type, Vector3f(next(-60, 60), next(-60, 60), next(-120, 20)), next(1, 15));
        AddLocal(candidates, light);
    }
    // The brute force: how far the centre is outside the planes.
    CullingOutcome expected;
    for (size_t i = 0; i < candidates.spheres.size(); ++i)
    {
        // Starting at 0 means a centre inside all planes has distance 0 and is visible with any
        // positive radius. The value is the largest distance outside a single plane, so near a
        // corner of the frustum it can be less than the true distance.
        float d = 0.0f;
        for (int32_t p = 0; p < params.planeCount; ++p)
            d = std::max(d, -params.planes[p].GetDistanceToPoint(candidates.spheres[i].GetCenter()));
        const float r = candidates.spheres[i].GetRadius();
        // A sphere that reaches past its worst plane is visible. Up to twice the radius it is
        // off-screen, with a weight falling from 1 at d = r to 0 at d = 2r. For r = 4 and d = 5
        // the weight is 1 - 1/4 = 0.75.
        if (r > d)
            expected.visible.push_back(static_cast<int32_t>(i));
        else if (d < 2.0f * r)
        {
            expected.offScreen.push_back(static_cast<int32_t>(i));
            expected.weights.push_back(1.0f - (d - r) / r);
        }
    }
    // These two checks make sure the random scene fills both lists. With empty lists the
    // comparisons below would pass without testing anything.
    ASSERT_GT(expected.visible.size(), 20u);
    ASSERT_GT(expected.offScreen.size(), 10u);

    std::vector<CullingOutcome> outcomes;
    for (int32_t workers : {1, 2, 8})
    {
        // Each worker count gets its own queue, destroyed before the next is created. The
        // one-worker outcome comes first and serves as the reference for the other two.
        CreateJobQueue(workers);
        outcomes.push_back(RunCulling(params, candidates));
        DestroyJobQueue();
    }
    // The lists are compared as sequences, so the job must return indices in ascending candidate
    // order, not in the order its workers finish.
    EXPECT_EQ(outcomes[0].visible, expected.visible);
    EXPECT_EQ(outcomes[0].offScreen, expected.offScreen);
    ASSERT_EQ(outcomes[0].weights.size(), expected.weights.size());
    for (size_t i = 0; i < expected.weights.size(); ++i)
        EXPECT_NEAR(outcomes[0].weights[i], expected.weights[i], 1e-5f);
    // The brute force gets a tolerance because its arithmetic may round differently. Between
    // worker counts nothing may differ, not even the last bit of a weight.
    EXPECT_TRUE(outcomes[1] == outcomes[0]);
    EXPECT_TRUE(outcomes[2] == outcomes[0]);
}

TEST(LightCullingJobTest, OffscreenWeightsAndNoJobWithoutLights)
{
    LightCullingParameters params;
    params.planes[0] = Plane(Vector3f(1, 0, 0), 0);   // everything with x >= 0 is inside
    params.planeCount = 1;
    TestLightData data;
    LightCandidates candidates;
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(-15, 0, 0), 10.0f));   // 15 outside: weight 0.5
    // The limit is strict: the distance 20 is not less than 2 x 10, so a light whose weight would
    // be exactly 0 appears in neither list.
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(-20, 0, 0), 10.0f));   // 20 outside: dropped
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(-9, 0, 0), 10.0f));    // reaches inside
    const CullingOutcome out = RunCulling(params, candidates);
    EXPECT_EQ(out.visible, std::vector<int32_t>{2});
    ASSERT_EQ(out.offScreen, std::vector<int32_t>{0});
    EXPECT_FLOAT_EQ(out.weights[0], 0.5f);

    JobFence fence;
    LightCandidates none;
    // Even without candidates the call returns job data, which the caller still has to destroy.
    // The empty fence shows that nothing was scheduled.
    LightCullingJobData* job = ScheduleLightCulling(fence, JobFence(), params, none);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(job->visibleCount, 0);
    DestroyLightCullingJobData(job);
}

TEST(LightCullingJobTest, ScreenRectanglesOfPointAndSpotLights)
{
    const LightCullingParameters params = MakeParameters();
    TestLightData data;
    Rectf rects[2];
    int32_t mask = 0;
    // A point light straight ahead covers a rectangle centred on the screen, the size of its cube's
    // nearest face projected.
    ComputeLightScreenRect(params, data.Make(kLightPoint, Vector3f(0, 0, -20), 2.0f), rects, mask);
    // Bit 0 of the mask stands for the first eye and bit 1 for the second, so a mono camera gives
    // 1 when the light covers some of the screen.
    EXPECT_EQ(mask, 1);
    const float cotangent = 1.0f / std::tan(30.0f * 3.14159265f / 180.0f);
    // The cotangent of 30 degrees is about 1.732, so half is 2/18 x 1.732 x 0.5, about 0.096. The
    // rectangle then starts near 0.404 and is about 0.192 wide.
    const float half = 2.0f / 18.0f * cotangent * 0.5f;   // the near face at distance 18, in viewport units
    EXPECT_NEAR(rects[0].x, 0.5f - half, 1e-4f);
    EXPECT_NEAR(rects[0].width, 2.0f * half, 1e-4f);
    EXPECT_NEAR(rects[0].y + rects[0].height * 0.5f, 0.5f, 1e-5f);

    // A light around the camera covers the whole screen; one behind it none.
    ComputeLightScreenRect(params, data.Make(kLightPoint, Vector3f(0, 0, 0), 5.0f), rects, mask);
    EXPECT_EQ(mask, 1);
    EXPECT_NEAR(rects[0].width, 1.0f, 1e-5f);
    ComputeLightScreenRect(params, data.Make(kLightPoint, Vector3f(0, 0, 10), 2.0f), rects, mask);
    EXPECT_EQ(mask, 0);
    // The array still held the full-screen rectangle of the call before, so this also shows that a
    // light with no area overwrites its output with an empty one.
    EXPECT_EQ(rects[0], Rectf());

    // A spot pointing away from the camera down -z: its cone opens to the far end, centred.
    ComputeLightScreenRect(params, data.Make(kLightSpot, Vector3f(0, 0, -5), 10.0f, 1.0f, Vector3f(0, 0, -1)), rects, mask);
    EXPECT_EQ(mask, 1);
    EXPECT_NEAR(rects[0].x + rects[0].width * 0.5f, 0.5f, 1e-4f);
    EXPECT_GT(rects[0].width, 0.0f);
    EXPECT_LT(rects[0].width, 1.0f);

    // In stereo each eye gets its own rectangle from its own matrix.
    LightCullingParameters stereo = params;
    stereo.stereo = true;
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.5f, 0, 0));
    // The shift is applied before the projection, so the second eye sees the light 0.5 units
    // further right. Its left edge moves from about 0.404 to 0.5 - 1.5/18 x 0.866, about 0.428.
    stereo.worldToClip[1] = params.worldToClip[0] * shift;
    ComputeLightScreenRect(stereo, data.Make(kLightPoint, Vector3f(0, 0, -20), 2.0f), rects, mask);
    EXPECT_EQ(mask, 3);
    EXPECT_GT(rects[1].x, rects[0].x);
}

TEST(LightCullingJobTest, BuildingRecordsMovesLightsWithoutScreenAreaOffscreen)
{
    const LightCullingParameters params = MakeParameters();
    TestLightData data;
    LightCandidates candidates;
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(0, 0, -20), 2.0f));                                 // 0 visible
    AddLocal(candidates, data.Make(kLightSpot, Vector3f(0, 0, -10), 5.0f, 1.0f, Vector3f(0, 0, -1)));       // 1 visible
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(0, 0, -30), 2.0f));                                 // 2 no area
    AddLocal(candidates, data.Make(kLightPoint, Vector3f(0, 0, -40), 2.0f));                                 // 3 off-screen
    // The job data is filled in by hand instead of being scheduled, which tests the building of
    // records alone. It only points at the candidates and parameters, so both must stay alive
    // while it is used.
    LightCullingJobData job;
    job.candidates = &candidates;
    job.params = &params;
    job.visible.assign({0, 1, 2});
    job.visibleCount = 3;
    job.offScreen.assign({3});
    job.offScreenWeights.assign({0.25f});
    job.offScreenCount = 1;
    // Eight rectangles make two eyes for each of four candidates, all with the same area. What
    // sends candidate 2 off-screen is therefore its eye mask of 0 in the next line, not its
    // rectangle.
    job.rects.resize_initialized(8, Rectf{0.25f, 0.25f, 0.5f, 0.5f});
    job.eyeMasks.assign({1, 1, 0, 0});

    // A light-culling callback adds a spot light after the culled ones.
    static ActiveLight s_Extra;
    s_Extra = MakeActiveRecord(data.Make(kLightSpot, Vector3f(0, 0, -3), 1.0f));
    // The lambda captures nothing, so the record it hands out has to be static. For types other
    // than spot it must still set both outputs, to null and 0.
    const LightCullingCallback callback = [](int32_t type, const LightCullingParameters&, void*, const ActiveLight*& lights,
                                             int32_t& count) {
        lights = type == kLightSpot ? &s_Extra : nullptr;
        count = type == kLightSpot ? 1 : 0;
    };
    RegisterLightCullingCallback(callback, nullptr);
    dynamic_array<ActiveLight> extraStorage(MemLabel::TempAlloc);
    ExtraActiveLights extra;
    InvokeLightCullingCallbacks(params, extraStorage, extra);
    // Unregistering right after the one call, with the same function and user pointer, keeps the
    // callback from adding a light to the camera tests later in this file.
    UnregisterLightCullingCallback(callback, nullptr);
    ASSERT_EQ(extra.spotCount, 1);
    EXPECT_EQ(extra.pointCount, 0);

    dynamic_array<ActiveLight> lights(MemLabel::TempAlloc);
    ActiveLightSummary summary;
    BuildLocalActiveLights(job, params, extra, lights, summary);
    // Four culled lights and one extra make five records. Spots come first, with the callback's
    // spot right behind the culled one, then the visible point and the two off-screen points.
    ASSERT_EQ(lights.size(), 5u);
    EXPECT_EQ(lights[1].light, s_Extra.light);
    // The record's reference is given back by hand before the erase, as ReleaseActiveLights will
    // no longer see this record. The copy in extraStorage is released separately.
    lights[1].light->Release();
    lights.erase(lights.begin() + 1);   // the rest as culled
    ReleaseActiveLights(extraStorage);
    // Only candidate 0 is left as a visible point. The off-screen count of 2 is candidate 3,
    // culled as such, plus candidate 2, moved there.
    EXPECT_EQ(summary.visiblePointCount, 1);
    EXPECT_EQ(summary.offScreenPointCount, 2);
    EXPECT_EQ(lights[0].lightType, kLightSpot);
    EXPECT_EQ(lights[1].light, candidates.local[0]);
    EXPECT_TRUE(lights[1].visibleOnScreen);
    EXPECT_EQ(lights[1].screenRects[0], (Rectf{0.25f, 0.25f, 0.5f, 0.5f}));
    // The off-screen list keeps its order, the light without screen area follows with weight 1.
    EXPECT_EQ(lights[2].light, candidates.local[3]);
    EXPECT_FLOAT_EQ(lights[2].weight, 0.25f);
    EXPECT_EQ(lights[3].light, candidates.local[2]);
    EXPECT_FLOAT_EQ(lights[3].weight, 1.0f);
    EXPECT_TRUE(lights[3].offScreen);
    EXPECT_EQ(lights[3].screenRects[0], Rectf());
    // Each record holds a reference.
    EXPECT_EQ(candidates.local[0]->GetRefCount(), 2);
    // The count goes from 2 back to 1, the reference held by the test data. A record dropped
    // without this call would keep its light alive.
    ReleaseActiveLights(lights);
    EXPECT_EQ(candidates.local[0]->GetRefCount(), 1);
}

TEST(LightCullingJobTest, LocalRecordsNearFarAndShadowsInView)
{
    LightCullingParameters params = MakeParameters();
    // The shadow distance lies between near 0.3 and far 100, so a light can be in view and still
    // too far away for shadows.
    params.shadowDistance = 50.0f;
    const LightCullingPlaneInfo info = GetCullingPlaneInfo(params);
    EXPECT_TRUE(info.shadowDistanceBeyondNear);
    TestLightData data;
    struct Case
    {
        float z;
        float range;
        bool reachesNear, reachesFar, shadows;
    };
    // Each light spans its distance plus and minus its range. The first covers -1 to 3 and crosses
    // 0.3; the second covers 97 to 101 and crosses 100. The third ends at 42, inside the shadow
    // distance of 50, while the fourth starts at 58, outside it.
    const Case cases[] = {
        {-1.0f, 2.0f, true, false, true},      // around the near plane
        {-99.0f, 2.0f, false, true, false},    // across the far plane, beyond the shadow distance
        {-40.0f, 2.0f, false, false, true},
        {-60.0f, 2.0f, false, false, false},   // past the shadow distance
    };
    for (const Case& c : cases)
    {
        SharedLightData& light = data.Make(kLightPoint, Vector3f(0, 0, c.z), c.range);
        ActiveLight record;
        FillLocalActiveLight(info, params, light, Sphere(light.GetWorldPosition(), c.range), nullptr, false, true, 1.0f, record);
        EXPECT_EQ(record.reachesNear, c.reachesNear) << c.z;
        EXPECT_EQ(record.reachesFar, c.reachesFar) << c.z;
        EXPECT_EQ(record.castsShadowsInView, c.shadows) << c.z;
        EXPECT_EQ(record.boundingBox, AABB(light.GetWorldPosition(), Vector3f(c.range, c.range, c.range)));
        EXPECT_EQ(record.shadowSlot, -1);
        // Filling a record takes a reference to the light, and a single record outside any list
        // has to release it itself.
        record.light->Release();
    }
    // A spot whose cone starts beyond the far distance is not visible on screen.
    SharedLightData& far = data.Make(kLightSpot, Vector3f(0, 0, -150), 10.0f, 1.0f, Vector3f(0, 0, -1));
    ActiveLight record;
    // The rectangle passed in covers the whole screen, so only the distance test, 150 against a
    // far distance of 100, can make the light invisible and clear its rectangle.
    const Rectf rect{0, 0, 1, 1};
    FillLocalActiveLight(info, params, far, Sphere(far.GetWorldPosition(), 11.0f), &rect, false, true, 1.0f, record);
    EXPECT_FALSE(record.visibleOnScreen);
    EXPECT_EQ(record.screenRects[0], Rectf());
    record.light->Release();
}

// --- a camera's culling over Light components ---

class CameraLightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is static, so it outlives SetUp, and it is assigned afresh for each test.
        // Camera's entry in the test list is switched to its real registration and Light is added,
        // so the tests run the real components.
        static std::vector<ClassListEntry> entries;
        entries.assign(kObjectModelTestClasses, kObjectModelTestClasses + kObjectModelTestClassCount);
        for (ClassListEntry& entry : entries)
            if (entry.classID == Camera::GetClassIDStatic())
                entry.makeRegistration = &Camera::MakeRegistration;
        entries.push_back({108, "Light", "", 8, kClassFlagSealed, 0, nullptr, nullptr, nullptr, nullptr, &Light::MakeRegistration});
        StartObjectModelWithClasses(entries);
        // A square screen size is set before the camera is made and cleared again in TearDown,
        // because the manager is shared beyond this fixture.
        GetFixedSizeScreenManager().SetSize(100, 100);
        CreateJobQueue(2);
        m_Camera = &MakeTestCamera("Camera");   // looks along +z
    }
    // Teardown runs against the order of setup: the lights and the camera go while the job queue
    // and the object model still exist.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        DestroyGameObjectHierarchy(m_Camera->GetGameObject());
        DestroyJobQueue();
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    Light& MakeLight(int32_t type, const Vector3f& position, float intensity = 1.0f)
    {
        GameObject* go = CreateGameObjectWithComponents("Light", {"Transform", "Light"});
        // Recording the object here is what gets it destroyed in TearDown, so a test must not
        // destroy a light it made this way.
        m_Objects.push_back(go);
        static_cast<Transform*>(go->GetTransform())->SetPosition(position);
        Light& light = *go->QueryComponent<Light>();
        light.SetLightType(type);
        light.SetIntensity(intensity);
        return light;
    }

    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
};

TEST_F(CameraLightCullingTest, NoLightsNoJobs)
{
    CullResults results;
    m_Camera->CullWithFlags(results, 0);
    ASSERT_TRUE(results.IsCullingDone());
    EXPECT_TRUE(results.lightCullingFence.IsEmpty());
    EXPECT_TRUE(results.activeLights.empty());
    // Asking for the shared scene must work even when no light was culled, and must give an empty
    // summary.
    EXPECT_EQ(results.GetOrCreateSharedRendererScene()->GetActiveLightSummary().GetTotalCount(), 0);
}

TEST_F(CameraLightCullingTest, CullsTheLightListIntoOrderedRecords)
{
    Light& firstSun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), 1.0f);
    Light& sun = MakeLight(kLightDirectional, Vector3f(0, 0, 0), 1.0f);   // as bright: the first one wins
    Light& shadowed = MakeLight(kLightDirectional, Vector3f(0, 0, 0), 0.5f);
    Light& point = MakeLight(kLightPoint, Vector3f(0, 0, 20));
    Light& spot = MakeLight(kLightSpot, Vector3f(0, 0, 10));
    spot.SetSpotAngle(90.0f);
    spot.SetRange(4.0f);
    MakeLight(kLightPoint, Vector3f(0, 0, -40));             // behind, far away: culled
    Light& dark = MakeLight(kLightPoint, Vector3f(0, 0, 20), 0.0f);   // not lit
    (void)dark;
    (void)point;

    {
        // The inner scope destroys these results, and the references their records hold, before
        // the second culling. The reference count checked at the end depends on that.
        CullResults results;
        m_Camera->CullWithFlags(results, 0);
        SharedRendererScene& scene = *results.GetOrCreateSharedRendererScene();
        const ActiveLightSummary& summary = scene.GetActiveLightSummary();
        const dynamic_array<ActiveLight>& lights = scene.GetActiveLights();
        EXPECT_TRUE(summary.hasMainLight);
        EXPECT_EQ(summary.directionalCount, 3);
        EXPECT_EQ(summary.visibleSpotCount, 1);
        EXPECT_EQ(summary.visiblePointCount, 1);
        // Three directional lights, one spot and one point make 5. The light behind the camera and
        // the one with intensity 0 get no record, not even an off-screen one.
        EXPECT_EQ(summary.GetTotalCount(), 5);
        ASSERT_EQ(lights.size(), 5u);
        // The main light comes first, then the other directional lights, then the spot at index 3
        // and the point at 4. With both suns at intensity 1, the one created first stays in front.
        EXPECT_EQ(lights[0].light, firstSun.GetSharedLightData());
        EXPECT_EQ(lights[1].light, sun.GetSharedLightData());
        EXPECT_EQ(lights[3].light, spot.GetSharedLightData());
        // A spot of 90 degrees reaches range x 1/cos(45).
        EXPECT_NEAR(lights[3].boundingSphere.GetRadius(), 4.0f * 1.4142135f, 1e-5f);
        EXPECT_EQ(lights[3].lightType, kLightSpot);
        EXPECT_EQ(lights[4].lightType, kLightPoint);
        EXPECT_TRUE(lights[4].visibleOnScreen);
    }

    // Shadows count sixteen times for the main light.
    shadowed.SetShadows(kShadowsHard);
    CullResults results;
    m_Camera->CullWithFlags(results, 0);
    // The record list is read straight from the results below, so the culling jobs have to be
    // finished first.
    results.WaitForJobs();
    // The shadowed light now scores 0.5 x 16 = 8 against 1 for each sun, so it moves from last
    // directional light to main light.
    EXPECT_EQ(results.activeLights[0].light, shadowed.GetSharedLightData());
    EXPECT_TRUE(results.activeLightSummary.hasShadowedDirectional);
    EXPECT_EQ(sun.GetLightData().GetRefCount(), 2);   // the light and the results' record
}
}  // namespace
