/*
 * Checks that the shadow map setup job gives the same bytes on worker threads as on the calling
 * thread, and that it fills the expected matrices for directional, spot and point lights.
 * ShadowJobScene fills a header with the inputs, the job writes its results into that same header,
 * and ShadowJobOutputs flattens them into bytes for comparison. A scheduled header must be synced
 * before it is read. The scene must outlive its headers, which point at its lights.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoops/ShadowMapJob.h"
#include "Runtime/RenderLoops/Tests/ShadowTestScene.h"

namespace
{
// Three lights over the shadow tests' ground scene: a directional light with two cascades, a spot
// light and a point light, with a handful of casters.
struct ShadowJobScene
{
    ShadowLightValues lights[3];
    std::vector<AABB> casters;

    ShadowJobScene()
    {
        ShadowLightValues& sun = lights[0];
        sun.type = kShadowLightDirectional;
        sun.direction = NormalizeSafe(Vector3f(0.3f, -1.0f, -0.2f));
        sun.right = NormalizeSafe(Cross(Vector3f(0, 1, 0), sun.direction));
        // Needs no normalising: direction and right are perpendicular unit vectors, so their cross
        // product has length 1.
        sun.up = Cross(sun.direction, sun.right);
        ShadowLightValues& spot = lights[1];
        spot.type = kShadowLightSpot;
        spot.range = 15.0f;
        Matrix4x4f spotToWorld;
        // Six units above the ground, looking straight down. After the position come the light's
        // local x, y and z axes in world space, and z is the viewing direction.
        spotToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 6, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        Matrix4x4f::InvertAffine(spotToWorld, spot.worldToLocal);
        ShadowLightValues& point = lights[2];
        point.type = kShadowLightPoint;
        point.position = Vector3f(3, 2, 0);
        point.range = 8.0f;
        // Four columns at x = -4, -1, 2 and 5, stepping away from the camera at z = 10. Caster 0
        // sits at z = 8, view depth 2; caster 11 at z = 8 - 27.5 = -19.5, depth 29.5.
        for (int32_t i = 0; i < 12; ++i)
            casters.push_back(AABB(Vector3f(float(i % 4) * 3 - 4, 0.5f, 8.0f - float(i) * 2.5f), Vector3f(0.5f, 0.5f, 0.5f)));
        casters.push_back(AABB(Vector3f(0, 0.5f, 40), Vector3f(0.5f, 0.5f, 0.5f)));   // behind the camera
    }

    // Stores only a pointer to the light, so the scene has to stay alive while the job runs. The
    // cascade and mask inputs are filled for spot and point lights too.
    void Fill(ShadowMapJobHeader& header, int32_t lightIndex, bool withCasters) const
    {
        header.light = &lights[lightIndex];
        const int32_t type = lights[lightIndex].type;
        header.shape = GetShadowMapShape(type, 256, type == kShadowLightDirectional ? 2 : 1);
        header.cascadeInput = GroundCascadeInput(kShadowProjectionCloseFit);
        header.maskInput = GroundMaskInput(header.cascadeInput);
        if (withCasters)
            header.casterBounds.assign(casters.data(), casters.data() + casters.size());
    }
};

// The outputs of the job, as bytes.
std::vector<unsigned char> ShadowJobOutputs(const ShadowMapJobHeader& h)
{
    std::vector<unsigned char> bytes;
    auto add = [&](const void* data, size_t size) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    add(&h.casterBox, sizeof(h.casterBox));
    // Field by field: the cascade records hold padding after their flag.
    for (const ShadowCascadeInfo& cascade : h.cascades.cascades)
    {
        bytes.push_back(cascade.enabled);
        // Copies from lightMatrix to the end of the record in one run, so a field declared before
        // lightMatrix would be missed, and padding after it would bring unset bytes into the
        // comparison.
        add(&cascade.lightMatrix, sizeof(ShadowCascadeInfo) - offsetof(ShadowCascadeInfo, lightMatrix));
    }
    add(h.cascades.worldToShadow, sizeof(h.cascades.worldToShadow));
    add(h.cascades.splitSpheres, sizeof(h.cascades.splitSpheres));
    add(&h.cascades.enabledMask, sizeof(h.cascades.enabledMask));
    add(h.worldToShadow, sizeof(h.worldToShadow));
    add(h.faces, sizeof(h.faces));
    add(&h.spot, sizeof(h.spot));
    add(h.cascadeMasks.data(), h.cascadeMasks.size() * sizeof(int32_t));
    return bytes;
}

TEST(ShadowMapSetupJob, WorkersGiveTheSameResultsAsTheMainThread)
{
    const ShadowJobScene scene;
    // A queue that already exists is used and left running; only one created here is destroyed at
    // the end.
    const bool created = !JobQueueExists();
    if (created)
        CreateJobQueue(4);
    enum { kRounds = 8 };
    // Reference: the job run on this thread.
    std::vector<std::vector<unsigned char>> expected;
    for (int32_t light = 0; light < 3; ++light)
    {
        ShadowMapJobHeader header;
        scene.Fill(header, light, true);
        ShadowMapSetupJob(&header);
        expected.push_back(ShadowJobOutputs(header));
    }
    // Many headers in flight at once, each synced before it is read.
    std::vector<std::unique_ptr<ShadowMapJobHeader>> headers;
    for (int32_t round = 0; round < kRounds; ++round)
        for (int32_t light = 0; light < 3; ++light)
        {
            // Held by pointer because the vector reallocates as it grows, while a job in flight
            // needs its header to stay at one address.
            headers.push_back(std::make_unique<ShadowMapJobHeader>());
            scene.Fill(*headers.back(), light, true);
            ScheduleShadowMapSetupJob(*headers.back());
        }
    for (size_t i = 0; i < headers.size(); ++i)
    {
        SyncShadowMapSetupJob(*headers[i]);
        // Headers were pushed in light order 0, 1, 2 in each round, so i % 3 is the light: header
        // 7 belongs to light 1.
        EXPECT_EQ(expected[i % 3], ShadowJobOutputs(*headers[i])) << "light " << i % 3;
    }
    if (created)
        DestroyJobQueue();
}

TEST(ShadowMapSetupJob, FillsTheMatricesOfEachLightType)
{
    const ShadowJobScene scene;
    ShadowMapJobHeader sun, spot, point;
    scene.Fill(sun, 0, true);
    scene.Fill(spot, 1, true);
    scene.Fill(point, 2, true);
    for (ShadowMapJobHeader* header : {&sun, &spot, &point})
        ShadowMapSetupJob(header);

    // The caster behind the camera is left out of the sun's box, not of the local lights'.
    EXPECT_LT(sun.casterBox.m_Max.z, 20.0f);
    // The limit of 20 separates the two cases: the caster behind the camera reaches z = 40.5, the
    // others at most 8.5.
    EXPECT_GT(spot.casterBox.m_Max.z, 20.0f);
    EXPECT_EQ(3, sun.cascades.enabledMask);
    ASSERT_EQ(scene.casters.size(), sun.cascadeMasks.size());
    EXPECT_EQ(1, sun.cascadeMasks[0]);   // the nearest caster
    EXPECT_TRUE(CompareApproximately(sun.cascades.worldToShadow[1], sun.worldToShadow[1]));
    EXPECT_TRUE(CompareApproximately(spot.spot.worldToShadow, spot.worldToShadow[0]));
    EXPECT_EQ(0.0f, spot.worldToShadow[1].Get(0, 0));
    EXPECT_EQ(Vector3f(1, 0, 0), point.faces[0].forward);
    EXPECT_EQ(kShadowLightPoint, point.values.type);

    // Without casters nothing is fitted and every matrix stays zero (with 1 at (2, 3) on
    // reversed-depth devices).
    ShadowMapJobHeader empty;
    scene.Fill(empty, 0, false);
    empty.reversedDepth = true;
    ShadowMapSetupJob(&empty);
    EXPECT_EQ(0, empty.cascades.enabledMask);
    EXPECT_FALSE(empty.casterBox.IsValid());
    for (const Matrix4x4f& m : empty.worldToShadow)
    {
        EXPECT_EQ(1.0f, m.Get(2, 3));
        EXPECT_EQ(0.0f, m.Get(0, 0));
    }
}
}  // namespace
