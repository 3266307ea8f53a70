// Culling groups under a camera's cull: visibility against planes taken from a view-projection
// matrix (glm is the oracle of which centres the camera sees), distance bands against a brute-force
// count, the two event batches when the camera turns, the groups that target another camera, the
// band past the last limit, the global list's slots, and the same states with and without workers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/JobQueue.h"

namespace
{
struct Batch
{
    CullingGroup* group;
    std::vector<CullingGroupEvent> events;
};
std::vector<Batch> gBatches;

void RecordBatch(CullingGroup& group, const CullingGroupEvent* events, int32_t count)
{
    gBatches.push_back(Batch{&group, std::vector<CullingGroupEvent>(events, events + count)});
}

// A camera at eye looking at target: its view-projection (glm, column-major, looking down -z)
// and the six planes taken from it (inside: normal . p + distance >= 0).
struct TestCamera
{
    glm::mat4 viewProjection;
    Plane planes[6];

    TestCamera(glm::vec3 eye, glm::vec3 target, float fovDegrees = 60.0f, float nearPlane = 0.3f, float farPlane = 100.0f)
    {
        viewProjection = glm::perspective(glm::radians(fovDegrees), 1.5f, nearPlane, farPlane) *
                         glm::lookAt(eye, target, glm::vec3(0, 1, 0));
        const glm::mat4& m = viewProjection;
        auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
        const glm::vec4 rows[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                                   row(3) - row(1), row(3) + row(2), row(3) - row(2)};
        for (int i = 0; i < 6; ++i)
        {
            planes[i] = Plane(Vector3f(rows[i].x, rows[i].y, rows[i].z), rows[i].w);
            planes[i].Normalize();
        }
    }
    // The oracle: the centre's clip-space point lies inside the view volume. Points within
    // `margin` of a border answer -1 (the two tests may differ there by rounding).
    int Sees(const Vector3f& p, float margin = 1e-3f) const
    {
        const glm::vec4 c = viewProjection * glm::vec4(p.x, p.y, p.z, 1.0f);
        const float limits[3] = {c.x, c.y, c.z};
        bool inside = c.w > 0.0f;
        for (float v : limits)
        {
            if (std::fabs(std::fabs(v) - c.w) <= margin * std::fabs(c.w))
                return -1;
            inside = inside && std::fabs(v) < c.w;
        }
        return inside ? 1 : 0;
    }
    CullingGroupCullParams Params(int32_t id) const { return CullingGroupCullParams{planes, 6, id}; }
};

constexpr int32_t kCameraID = 1200;
constexpr int32_t kOtherCameraID = 1300;

class CullingGroupTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterCullingGroupInitCleanup();
        RunInitCallbacks();
    }
    void SetUp() override
    {
        gBatches.clear();
        SetCullingGroupEventSink(&RecordBatch);
    }
    void TearDown() override
    {
        for (CullingGroup* group : m_Groups)
            DestroyCullingGroup(group);
        SetCullingGroupEventSink(nullptr);
        EXPECT_EQ(GetCullingGroupCount(), 0);
    }
    CullingGroup& NewGroup(const std::vector<Sphere>& spheres, int32_t camera = kCameraID)
    {
        CullingGroup* group = VEXRA_NEW(CullingGroup, MemLabel::Culling)();
        m_Groups.push_back(group);
        group->SetBoundingSpheres(spheres.data(), static_cast<int32_t>(spheres.size()));
        group->SetTargetCamera(camera);
        RegisterCullingGroup(*group, true);
        return *group;
    }
    // 1,000 points on rings around the origin, 2 to 40 units out, at heights -2..2.
    static std::vector<Sphere> Ring(float radius = 0.0f)
    {
        std::vector<Sphere> spheres;
        for (int i = 0; i < 1000; ++i)
        {
            const float angle = static_cast<float>(i) * 0.7853981f * 0.37f;
            const float distance = 2.0f + static_cast<float>(i % 39);
            spheres.emplace_back(Vector3f(distance * std::cos(angle), static_cast<float>(i % 5) - 2.0f,
                                          distance * std::sin(angle)),
                                 radius);
        }
        return spheres;
    }
    std::vector<CullingGroup*> m_Groups;
};

TEST_F(CullingGroupTest, ATurningCameraReportsNewlyVisibleSpheresFirstThenTheRestWithTheirBands)
{
    const std::vector<Sphere> spheres = Ring();
    CullingGroup& group = NewGroup(spheres);
    const float limits[] = {10.0f, 25.0f};
    ASSERT_TRUE(group.SetBoundingDistances(limits, 2));
    group.SetKeepBeyondLastBandVisible(true);

    const TestCamera views[] = {TestCamera(glm::vec3(0), glm::vec3(0, 0, 1)), TestCamera(glm::vec3(0), glm::vec3(1, 0, 0)),
                                TestCamera(glm::vec3(0), glm::vec3(-1, 0, -1))};
    std::vector<uint8_t> previous(spheres.size(), 0);
    for (const TestCamera& view : views)
    {
        gBatches.clear();
        CullCullingGroups(view.Params(kCameraID));
        ASSERT_EQ(gBatches.size(), 2u);
        std::vector<uint8_t> expected(spheres.size());
        size_t visible = 0, uncertain = 0;
        for (size_t i = 0; i < spheres.size(); ++i)
        {
            const float d = Magnitude(spheres[i].m_Center);
            const uint8_t band = static_cast<uint8_t>((d > 10.0f) + (d > 25.0f));
            const int sees = view.Sees(spheres[i].m_Center);
            uncertain += sees < 0;
            expected[i] = static_cast<uint8_t>(band | (sees == 1 ? kCullingGroupVisibleBit : 0));
            if (sees >= 0)
            {
                EXPECT_EQ(group.GetState(static_cast<int32_t>(i)), expected[i]) << i;
            }
            else
            {
                expected[i] = group.GetState(static_cast<int32_t>(i));
            }
            visible += group.IsVisible(static_cast<int32_t>(i));
        }
        EXPECT_LT(uncertain, 5u);
        EXPECT_GT(visible, 50u);
        EXPECT_LT(visible, 900u);
        // Batch one: exactly the changed spheres that are visible now; batch two: every other change.
        std::vector<int> reported(spheres.size(), 0);
        for (int b = 0; b < 2; ++b)
            for (const CullingGroupEvent& e : gBatches[b].events)
            {
                EXPECT_EQ(gBatches[b].group, &group);
                ASSERT_GE(e.index, 0);
                EXPECT_EQ(e.previousState, previous[e.index]);
                EXPECT_EQ(e.currentState, expected[e.index]);
                EXPECT_EQ((e.currentState & kCullingGroupVisibleBit) != 0, b == 0) << e.index;
                ++reported[e.index];
            }
        for (size_t i = 0; i < spheres.size(); ++i)
            EXPECT_EQ(reported[i], expected[i] != previous[i] ? 1 : 0) << i;
        previous = expected;
    }

    // Nothing moved: two empty batches.
    gBatches.clear();
    CullCullingGroups(views[2].Params(kCameraID));
    ASSERT_EQ(gBatches.size(), 2u);
    EXPECT_TRUE(gBatches[0].events.empty());
    EXPECT_TRUE(gBatches[1].events.empty());
}

TEST_F(CullingGroupTest, OtherCamerasClearVisibilityAndSendNothingAndThePastLastBandIsHidden)
{
    const TestCamera view(glm::vec3(0), glm::vec3(0, 0, 1));
    // Straight ahead at 5 and at 50 units.
    const std::vector<Sphere> spheres = {Sphere(Vector3f(0, 0, 5), 1.0f), Sphere(Vector3f(0, 0, 50), 1.0f)};
    CullingGroup& plain = NewGroup(spheres);                 // no band limits
    CullingGroup& banded = NewGroup(spheres);
    const float limit = 20.0f;
    ASSERT_TRUE(banded.SetBoundingDistances(&limit, 1));
    CullCullingGroups(view.Params(kCameraID));
    EXPECT_TRUE(plain.IsVisible(0));
    EXPECT_TRUE(plain.IsVisible(1));     // without limits every sphere is in band 0 and may be seen
    EXPECT_EQ(plain.GetDistanceBand(1), 0);
    EXPECT_TRUE(banded.IsVisible(0));
    EXPECT_FALSE(banded.IsVisible(1));   // past the last limit
    EXPECT_EQ(banded.GetDistanceBand(1), 1);
    banded.SetKeepBeyondLastBandVisible(true);
    CullCullingGroups(view.Params(kCameraID));
    EXPECT_TRUE(banded.IsVisible(1));

    // Another camera culls: the groups of this camera lose their visible bits (the banded one keeps
    // its bands) and nobody is told.
    gBatches.clear();
    CullCullingGroups(view.Params(kOtherCameraID));
    EXPECT_TRUE(gBatches.empty());
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(plain.IsVisible(i));
        EXPECT_FALSE(banded.IsVisible(i));
    }
    EXPECT_EQ(banded.GetDistanceBand(1), 1);

    // The distance is measured from the reference point: from (0, 0, 50) the far sphere is near.
    banded.SetDistanceReferencePoint(Vector3f(0, 0, 50));
    CullCullingGroups(view.Params(kCameraID));
    EXPECT_EQ(banded.GetDistanceBand(0), 1);
    EXPECT_EQ(banded.GetDistanceBand(1), 0);

    // Bad counts change nothing.
    EXPECT_FALSE(banded.SetBoundingSphereCount(3));
    EXPECT_FALSE(banded.SetBoundingSphereCount(-1));
    EXPECT_EQ(banded.GetBoundingSphereCount(), 2);
    EXPECT_FALSE(banded.SetBoundingDistances(&limit, -1));
    EXPECT_FALSE(banded.SetBoundingDistances(&limit, CullingGroup::kMaxBoundingDistances + 1));
    EXPECT_EQ(banded.GetBoundingDistanceCount(), 1);
}

TEST_F(CullingGroupTest, TheListMovesItsLastGroupIntoAFreedSlot)
{
    const std::vector<Sphere> none;
    CullingGroup& a = NewGroup(none);
    CullingGroup& b = NewGroup(none);
    CullingGroup& c = NewGroup(none);
    EXPECT_EQ(GetCullingGroupCount(), 3);
    RegisterCullingGroup(a, false);
    RegisterCullingGroup(a, false);
    EXPECT_EQ(a.GetListIndex(), -1);
    EXPECT_EQ(c.GetListIndex(), 0);
    EXPECT_EQ(b.GetListIndex(), 1);
    RegisterCullingGroup(b, true);
    EXPECT_EQ(GetCullingGroupCount(), 2);
    // Groups without spheres still send their two (empty) batches.
    CullCullingGroups(TestCamera(glm::vec3(0), glm::vec3(0, 0, 1)).Params(kCameraID));
    EXPECT_EQ(gBatches.size(), 4u);
}

TEST_F(CullingGroupTest, WorkersGiveTheSameStatesAsTheCallingThread)
{
    // Several groups, so that job ranges cross from one group into the next.
    std::vector<std::vector<Sphere>> sets;
    for (int g = 0; g < 5; ++g)
    {
        std::vector<Sphere> ring = Ring(0.5f);
        ring.resize(300 + 137 * g);
        sets.push_back(ring);
    }
    const float limits[] = {3.0f, 12.0f, 30.0f};
    auto run = [&]() {
        std::vector<uint8_t> states;
        for (const std::vector<Sphere>& set : sets)
        {
            CullingGroup& group = NewGroup(set, (set.size() % 2) ? kCameraID : kOtherCameraID);
            group.SetBoundingDistances(limits, 3);
        }
        CullCullingGroups(TestCamera(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)).Params(kCameraID));
        for (CullingGroup* group : m_Groups)
        {
            for (int32_t i = 0; i < group->GetBoundingSphereCount(); ++i)
                states.push_back(group->GetState(i));
            DestroyCullingGroup(group);
        }
        m_Groups.clear();
        return states;
    };
    const bool hadQueue = JobQueueExists();
    DestroyJobQueue();
    const std::vector<uint8_t> inline_ = run();
    for (int32_t workers : {1, 2, 8})
    {
        CreateJobQueue(workers);
        EXPECT_EQ(run(), inline_) << workers;
        DestroyJobQueue();
    }
    if (hadQueue)
        CreateJobQueue();
}
}  // namespace
