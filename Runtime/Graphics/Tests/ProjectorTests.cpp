/*
 * Checks projector settings, the matrices built from them, and the component that carries both.
 * The first tests call the free functions directly: settings go through the consistency check,
 * then ComputeProjectorMatrices turns settings plus a world-to-local matrix into the projector,
 * distance, clip and world-to-clip matrices, and the last of these also culls receivers. The
 * fixture tests at the end need a running object model, because they create real game objects and
 * materials. Those are recorded in the fixture and destroyed before the model stops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/Projector.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
TEST(ProjectorSettings, ConsistencyClampsPlanesAndKeepsValuesAwayFromZero)
{
    // One row: the settings passed in, the five values expected afterwards, and the expected
    // return value.
    struct Case
    {
        const char* what;
        ProjectorSettings in;
        float nearPlane, farPlane, fov, aspect, size;
        // True where a NaN or infinity was swapped for its default; clamping a finite value leaves
        // it false.
        bool replaced;
    };
    // The defaults 60, 1 and 10 let a row spell out just the fields it is about.
    auto make = [](float nearPlane, float farPlane, bool ortho, float fov = 60, float aspect = 1, float size = 10) {
        ProjectorSettings s;
        s.nearClipPlane = nearPlane;
        s.farClipPlane = farPlane;
        s.orthographic = ortho;
        s.fieldOfView = fov;
        s.aspectRatio = aspect;
        s.orthographicSize = size;
        return s;
    };
    // Planes end up at least 0.01 apart with the sign of the gap kept: far 4.995 against near 5 is
    // a gap of -0.005, widened to -0.01, so far becomes 4.99. A perspective near plane is first
    // raised to 0.01, which turns 0.001 and 0.005 into 0.01 and 0.02. Field of view, aspect and
    // size keep a magnitude of at least 1e-8, and -1e-9 stays negative as -1e-8.
    const Case cases[] = {
        {"perspective near and far", make(0.001f, 0.005f, false), 0.01f, 0.02f, 60, 1, 10, false},
        {"perspective negative near", make(-3.0f, 50.0f, false), 0.01f, 50.0f, 60, 1, 10, false},
        {"orthographic equal planes", make(5.0f, 5.0f, true), 5.0f, 5.01f, 60, 1, 10, false},
        {"orthographic far just below near", make(5.0f, 4.995f, true), 5.0f, 4.99f, 60, 1, 10, false},
        {"orthographic negative planes kept", make(-4.0f, 6.0f, true), -4.0f, 6.0f, 60, 1, 10, false},
        {"zero field of view", make(0.1f, 100.0f, false, 0.0f), 0.1f, 100.0f, 1e-8f, 1, 10, false},
        {"tiny negative aspect and size", make(0.1f, 100.0f, true, 60, -1e-9f, -1e-12f), 0.1f, 100.0f, 60, -1e-8f, -1e-8f,
         false},
        {"NaN planes", make(NAN, NAN, false), 0.1f, 100.0f, 60, 1, 10, true},
        {"infinite size and NaN aspect", make(0.1f, 100.0f, true, 60, NAN, INFINITY), 0.1f, 100.0f, 60, 1, 10, true},
    };
    for (const Case& c : cases)
    {
        // The check edits its argument in place, so it gets a copy and the table stays constant.
        ProjectorSettings s = c.in;
        EXPECT_EQ(c.replaced, CheckProjectorConsistency(s)) << c.what;
        EXPECT_FLOAT_EQ(c.nearPlane, s.nearClipPlane) << c.what;
        EXPECT_FLOAT_EQ(c.farPlane, s.farClipPlane) << c.what;
        EXPECT_FLOAT_EQ(c.fov, s.fieldOfView) << c.what;
        EXPECT_FLOAT_EQ(c.aspect, s.aspectRatio) << c.what;
        EXPECT_FLOAT_EQ(c.size, s.orthographicSize) << c.what;
    }
}

// A missing material gives 2501 whatever queue is passed, and so does a queue of exactly 2000. Its
// neighbour 1999 passes through unchanged, which rules out a range test.
TEST(ProjectorSettings, QueueKey)
{
    EXPECT_EQ(2501, GetProjectorQueueKey(true, 2000));
    EXPECT_EQ(2501, GetProjectorQueueKey(false, 3000));
    EXPECT_EQ(3000, GetProjectorQueueKey(true, 3000));
    EXPECT_EQ(1999, GetProjectorQueueKey(true, 1999));
}

// Maps a point and divides by w, so one helper serves perspective matrices as well as affine ones,
// where w stays 1. The point must not map to w = 0.
Vector3f ProjectorApply(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f r = m.MultiplyVector4(Vector4f(p, 1.0f));
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

// A projector at (0, 5, 0) looking straight down (its local +z is world -y).
Matrix4x4f DownwardProjectorWorldToLocal()
{
    Matrix4x4f localToWorld, worldToLocal;
    // After the position come the local x, y and z axes in world space. Local y is world +z, so
    // world (0, 0, -5) has local y -5, and a world height h lies at distance 5 - h along the
    // projector.
    localToWorld.SetPositionAndOrthoNormalBasis(Vector3f(0, 5, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
    Matrix4x4f::InvertAffine(localToWorld, worldToLocal);
    return worldToLocal;
}

TEST(ProjectorMatrices, TextureDistanceAndClipCoordinates)
{
    // Both projections share one set of expected numbers: at 90 degrees the half-width at distance
    // 5 is 5 * tan(45) = 5, the same as the orthographic size.
    for (const bool ortho : {false, true})
    {
        ProjectorSettings s;
        s.orthographic = ortho;
        s.fieldOfView = 90.0f;
        s.orthographicSize = 5.0f;
        s.nearClipPlane = 1.0f;
        s.farClipPlane = 11.0f;
        ProjectorMatrices m;
        ComputeProjectorMatrices(s, DownwardProjectorWorldToLocal(), m);
        // The world origin lies on the axis at distance 5, hence the middle of the texture.
        const Vector3f centre = ProjectorApply(m.projector, Vector3f(0, 0, 0));
        EXPECT_NEAR(0.5f, centre.x, 1e-5f) << ortho;
        EXPECT_NEAR(0.5f, centre.y, 1e-5f) << ortho;
        // 90 degrees at distance 5 (or half-size 5): x = 5 is the texture's right edge.
        EXPECT_NEAR(1.0f, ProjectorApply(m.projector, Vector3f(5, 0, 0)).x, 1e-5f) << ortho;
        // World z -5 is local y -5, the bottom edge of the texture.
        EXPECT_NEAR(0.0f, ProjectorApply(m.projector, Vector3f(0, 0, -5)).y, 1e-5f) << ortho;
        // Distance is divided by the far plane: 5 / 11. Moving the point sideways to (2, 0, 1)
        // must not change it, as depth is measured along the axis.
        EXPECT_NEAR(5.0f / 11.0f, ProjectorApply(m.distance, Vector3f(2, 0, 1)).x, 1e-5f) << ortho;
        // The clip ramp starts at the near plane instead: (5 - 1) / (11 - 1) = 0.4.
        EXPECT_NEAR((5.0f - 1.0f) / 10.0f, ProjectorApply(m.clip, Vector3f(2, 0, 1)).x, 1e-5f) << ortho;
        // Clip depth -1 at the near plane, +1 at the far plane.
        EXPECT_NEAR(-1.0f, ProjectorApply(m.worldToClip, Vector3f(0, 4, 0)).z, 1e-4f) << ortho;
        // Height -6 is 5 + 6 = 11 away, exactly the far plane.
        EXPECT_NEAR(1.0f, ProjectorApply(m.worldToClip, Vector3f(0, -6, 0)).z, 1e-4f) << ortho;
    }
}

TEST(ProjectorMatrices, ReceiversAreBoxesInTheFrustumOnLayersNotIgnored)
{
    ProjectorSettings s;
    s.nearClipPlane = 0.5f;
    s.farClipPlane = 20.0f;
    ProjectorMatrices m;
    ComputeProjectorMatrices(s, DownwardProjectorWorldToLocal(), m);
    const AABB boxes[] = {
        AABB(Vector3f(0, 0, 0), Vector3f(10, 0.1f, 10)),     // the ground under it
        AABB(Vector3f(0, 10, 0), Vector3f(1, 1, 1)),         // above the projector
        AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)),         // off to the side
        AABB(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f)), // a box on an ignored layer
        AABB(Vector3f(0, -14, 0), Vector3f(1, 1, 1)),        // near the far plane
    };
    // Parallel to the boxes. Layer 8 matches the single bit set in the ignore mask below, so the
    // fourth box drops out by layer.
    const int32_t layers[] = {0, 0, 0, 8, 3};
    dynamic_array<int32_t> receivers(MemLabel::TempAlloc);
    CollectProjectorReceivers(m.worldToClip, boxes, layers, 5, 1u << 8, receivers);
    // The results are indices into the box array, in input order. The last box is centred at
    // distance 5 + 14 = 19, inside the far plane at 20.
    ASSERT_EQ(2u, receivers.size());
    EXPECT_EQ(0, receivers[0]);
    EXPECT_EQ(4, receivers[1]);
}
}  // namespace

namespace
{
// The projector component on a game object, with materials.
class ProjectorComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartRendererObjectModel({RendererTestClassEntry(119, "Projector", 8, &Projector::MakeRegistration)}, true, true);
    }
    // Objects go before the materials their projectors may refer to, and both go while the object
    // model still runs.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObjectHierarchy(*go);
        for (Material* material : m_Materials)
            Object::Delete(material);
        StopObjectModel();
    }
    // The returned reference belongs to the game object, which TearDown destroys.
    Projector& MakeProjector()
    {
        GameObject* go = CreateGameObjectWithComponents("Projector", {"Transform", "Projector"});
        m_Objects.push_back(go);
        return *go->QueryComponent<Projector>();
    }
    Material* MakeMaterial(int32_t queue)
    {
        Material* material = Object::Produce<Material>(MemLabel::Material);
        material->SetRenderQueue(queue);
        m_Materials.push_back(material);
        return material;
    }
    std::vector<GameObject*> m_Objects;
    std::vector<Material*> m_Materials;
};
}  // namespace

// Loaded settings that are not numbers take the defaults with an error against the projector;
// negative planes and sizes are clamped as the consistency rules say.
TEST_F(ProjectorComponentTest, SettingsThatAreNotNumbersAreReportedAndReplaced)
{
    Projector& projector = MakeProjector();
    ProjectorSettings settings;
    settings.nearClipPlane = std::nanf("");
    settings.farClipPlane = -5.0f;
    settings.aspectRatio = std::numeric_limits<float>::infinity();
    settings.ignoreLayers = 1u << 31;
    projector.SetSettings(settings);
    // Capturing starts after SetSettings, so the count covers what the check itself logs.
    LogCapture log;
    projector.CheckConsistency();
    // Two fields are bad, near plane and aspect, yet one message covers both.
    ASSERT_EQ(1u, log.Messages().size());
    EXPECT_EQ(projector.GetInstanceID(), log.Messages()[0].instanceID);
    EXPECT_EQ(0.1f, projector.GetSettings().nearClipPlane);
    // The far plane -5 is finite, so it is not reset to its default; it is pushed to 0.01 beyond
    // the replaced near plane, 0.1 + 0.01.
    EXPECT_FLOAT_EQ(0.11f, projector.GetSettings().farClipPlane);
    EXPECT_EQ(1.0f, projector.GetSettings().aspectRatio);
    EXPECT_EQ(1u << 31, projector.GetSettings().ignoreLayers);

    settings = ProjectorSettings();
    settings.nearClipPlane = -2.0f;   // finite: clamped without a message
    projector.SetSettings(settings);
    LogCapture quiet;
    projector.CheckConsistency();
    EXPECT_TRUE(quiet.Messages().empty());
    // The result 0.01 also shows that default settings are perspective, since orthographic planes
    // may be negative.
    EXPECT_EQ(0.01f, projector.GetSettings().nearClipPlane);
}

// The queue a projector sorts under follows its material: none or 2000 give 2501. While enabled it
// is in the render manager's projector list; without a current camera it adds no node.
TEST_F(ProjectorComponentTest, QueueKeyFollowsTheMaterialAndTheListFollowsTheComponent)
{
    Projector& projector = MakeProjector();
    EXPECT_EQ(2501, projector.GetRenderQueue());
    projector.SetMaterial(MakeMaterial(2000));
    EXPECT_EQ(2501, projector.GetRenderQueue());
    projector.SetMaterial(MakeMaterial(3000));
    EXPECT_EQ(3000, projector.GetRenderQueue());
    // A queue below 2501 is kept as it is; 2000 alone is remapped.
    projector.SetMaterial(MakeMaterial(2450));
    EXPECT_EQ(2450, projector.GetRenderQueue());

    // The enabled projector is already counted here, so the subtraction below cannot wrap around.
    const size_t before = GetRenderNodeProjectorCount();
    projector.SetEnabled(false);
    EXPECT_EQ(before - 1, GetRenderNodeProjectorCount());
    projector.SetEnabled(true);
    EXPECT_EQ(before, GetRenderNodeProjectorCount());

    RenderNodeQueue queue(MemLabel::TempJobAlloc);
    // The buffer draws pages from the queue's allocator, so the queue is declared first and
    // destroyed last.
    PageBuffer buffer(queue.GetPageAllocator());
    EXPECT_EQ(0, projector.AddRenderNode(2450, 0, queue, buffer));
}
