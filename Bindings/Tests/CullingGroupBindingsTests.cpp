// VexraEngine.CullingGroup through its internal calls: the sample's watcher of 1,000 spheres told
// of every visibility and band change while a real camera turns and culls (checked against a glm
// view-projection's planes),
// Dispose twice, the finaliser's report and disposal, and the errors of bad indices, counts and a
// disposed group.
#include <cmath>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
using ManagedGroup = VexraEngine::CullingGroup;

constexpr const char* kNotDisposed =
    "Culling group was not disposed. You have to call Dispose explicitly from the main thread. This will likely "
    "result in a crash.";

// The planes (inside: normal . p + distance >= 0) of a camera at the origin looking at target.
std::vector<Plane> PlanesLookingAt(glm::vec3 target)
{
    const glm::mat4 m = glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 100.0f) *
                        glm::lookAt(glm::vec3(0), target, glm::vec3(0, 1, 0));
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    std::vector<Plane> planes;
    for (glm::vec4 p : {row(3) + row(0), row(3) - row(0), row(3) + row(1), row(3) - row(1), row(3) + row(2),
                        row(3) - row(2)})
    {
        planes.emplace_back(Vector3f(p.x, p.y, p.z), p.w);
        planes.back().Normalize();
    }
    return planes;
}

class CullingGroupBindingsTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        static const bool listMade = (RegisterCullingGroupInitCleanup(), RunInitCallbacks(), true);
        (void)listMade;
        m_GroupsBefore = GetCullingGroupCount();
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        EXPECT_EQ(GetCullingGroupCount(), m_GroupsBefore);
    }
    template <class Script>
    Script* AddScript(GameObject* host, MonoBehaviour** native = nullptr)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        host->AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Script::StaticClass());
        if (native != nullptr)
            *native = behaviour;
        return static_cast<Script*>(behaviour->GetInstance());
    }
    int32_t m_GroupsBefore = 0;
};

TEST_F(CullingGroupBindingsTest, TheSampleWatcherHearsOfEveryChangeWhileTheCameraTurns)
{
    // A real camera at the origin with the oracle's projection; it turns and culls.
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
    m_Made.push_back(cameraObject->GetInstanceID());
    Camera* cameraBehaviour = cameraObject->QueryComponent<Camera>();
    cameraBehaviour->SetFieldOfView(60.0f);
    cameraBehaviour->SetAspect(1.5f);
    cameraBehaviour->SetNear(0.3f);
    cameraBehaviour->SetFar(100.0f);
    auto* watcher = AddScript<Sample::CullingWatcher>(MakeGameObject("Watcher"));
    watcher->targetCamera = static_cast<VexraEngine::Camera*>(Wrap(cameraBehaviour));
    LogCapture log;
    watcher->Start();
    ASSERT_NE(watcher->group, nullptr);
    EXPECT_EQ(watcher->group->get_targetCamera(), Wrap(cameraBehaviour));
    const CullingGroup& native = *static_cast<const CullingGroup*>(watcher->group->m_Ptr);
    ASSERT_EQ(native.GetBoundingSphereCount(), 1000);

    std::vector<uint8_t> before(1000, 0);
    int32_t expectVisible = 0, expectBecame = 0, expectLost = 0, expectBands = 0, lines = 0;
    // Yaw about +y turns the camera's +z toward each target.
    const struct
    {
        glm::vec3 target;
        float yawDegrees;
    } turns[] = {{glm::vec3(0, 0, 1), 0.0f}, {glm::vec3(1, 0, 0), 90.0f}, {glm::vec3(-1, 0, -1), -135.0f},
                 {glm::vec3(-1, 0, -1), -135.0f}};
    for (const auto& turn : turns)
    {
        const std::vector<Plane> planes = PlanesLookingAt(turn.target);
        TransformOf(cameraObject).SetRotation(EulerToQuaternion(Vector3f(0, turn.yawDegrees * 3.14159265f / 180.0f, 0)));
        {
            CullResults results;
            cameraBehaviour->CullWithFlags(results, 0);
            ASSERT_TRUE(results.IsCullingDone());
        }
        // Brute force over the same spheres: the sphere test and the bands by distance.
        const VexraEngine::BoundingSphere* spheres = &(*watcher->spheres)[0];
        bool changed = false;
        for (int32_t i = 0; i < 1000; ++i)
        {
            bool inside = true;
            for (const Plane& plane : planes)
                inside = inside && plane.GetDistanceToPoint(spheres[i].position) >= -spheres[i].radius;
            const float m = SqrMagnitude(spheres[i].position) - spheres[i].radius * spheres[i].radius;
            const int32_t band = (m > 100.0f) + (m > 625.0f);
            const bool visible = inside && band < 2;
            const uint8_t state = static_cast<uint8_t>(band | (visible ? 0x80 : 0));
            EXPECT_EQ(native.GetState(i), state) << i;
            const bool was = (before[i] & 0x80) != 0;
            expectBecame += visible && !was;
            expectLost += !visible && was;
            expectVisible += static_cast<int32_t>(visible) - static_cast<int32_t>(was);
            expectBands += band != (before[i] & 0x7F);
            changed = changed || state != before[i];
            before[i] = state;
        }
        EXPECT_EQ(watcher->visible, expectVisible);
        EXPECT_EQ(watcher->becameVisible, expectBecame);
        EXPECT_EQ(watcher->becameInvisible, expectLost);
        EXPECT_EQ(watcher->bandChanges, expectBands);
        watcher->Update();
        lines += changed;
        EXPECT_EQ(log.Count(), static_cast<size_t>(1 + lines));   // "Start", then one line per changed cull
    }
    EXPECT_GT(expectBecame, 100);
    EXPECT_GT(expectLost, 50);
    EXPECT_GT(expectBands, 100);
    EXPECT_EQ(lines, 3);   // the last cull changed nothing

    // Another camera's cull hides every sphere, without telling the watcher.
    const int32_t heard = watcher->becameInvisible;
    const std::vector<Plane> planes = PlanesLookingAt(glm::vec3(0, 0, 1));
    CullCullingGroups(CullingGroupCullParams{planes.data(), 6, cameraBehaviour->GetInstanceID() + 1000});
    EXPECT_FALSE(watcher->group->IsVisible(0) && watcher->group->IsVisible(1));
    EXPECT_EQ(watcher->becameInvisible, heard);

    watcher->OnDestroy();
    EXPECT_EQ(watcher->group, nullptr);
}

// Groups made and dropped in a frame of their own, so that no stack slot keeps them.
__attribute__((noinline)) void DropGroups(int count)
{
    for (int i = 0; i < count; ++i)
        cv::New<ManagedGroup>()->Construct();
}

TEST_F(CullingGroupBindingsTest, DisposeTwiceIsFineAndAnUndisposedGroupIsReportedAndDisposed)
{
    ManagedGroup* group = cv::New<ManagedGroup>();
    group->Construct();
    EXPECT_EQ(GetCullingGroupCount(), m_GroupsBefore + 1);
    group->Dispose();
    group->Dispose();
    EXPECT_EQ(group->m_Ptr, nullptr);
    EXPECT_EQ(GetCullingGroupCount(), m_GroupsBefore);
    EXPECT_MANAGED_THROW(group->IsVisible(0), System::NullReferenceException, "GetRef");
    EXPECT_MANAGED_THROW(group->SetBoundingSphereCount(0), System::NullReferenceException, "GetRef");

    // A finaliser that finds the native group reports it and disposes.
    LogCapture log;
    ManagedGroup* forgotten = cv::New<ManagedGroup>();
    forgotten->Construct();
    forgotten->Finalize();
    EXPECT_EQ(log.CountOf(kNotDisposed), 1u);
    EXPECT_EQ(forgotten->m_Ptr, nullptr);
    EXPECT_EQ(GetCullingGroupCount(), m_GroupsBefore);
    group->Finalize();   // disposed: nothing to say
    EXPECT_EQ(log.CountOf(kNotDisposed), 1u);

    // The collector finds dropped groups; their finalisers run on the main thread.
    DropGroups(20);
    EXPECT_EQ(GetCullingGroupCount(), m_GroupsBefore + 20);
    for (int attempt = 0; attempt < 50 && GetCullingGroupCount() > m_GroupsBefore; ++attempt)
    {
        Scripting::CollectGarbage();
        cv::RunPendingFinalizers();
    }
    const size_t reported = log.CountOf(kNotDisposed) - 1;
    EXPECT_GT(reported, 0u);
    EXPECT_EQ(static_cast<size_t>(m_GroupsBefore + 20 - GetCullingGroupCount()), reported);
    // What the collector kept (conservatively) is disposed of here.
    m_GroupsBefore = GetCullingGroupCount();
}

TEST_F(CullingGroupBindingsTest, BadIndicesCountsAndDistancesAreScriptErrors)
{
    ManagedGroup* group = cv::New<ManagedGroup>();
    group->Construct();
    cv::Array<VexraEngine::BoundingSphere>* spheres = cv::Array<VexraEngine::BoundingSphere>::New(3);
    group->SetBoundingSpheres(spheres);
    EXPECT_FALSE(group->IsVisible(2));
    EXPECT_EQ(group->GetDistance(2), 0);
    for (int32_t index : {-1, 3})
    {
        EXPECT_MANAGED_THROW(group->IsVisible(index), System::IndexOutOfRangeException, "IsVisible");
        EXPECT_MANAGED_THROW(group->GetDistance(index), System::IndexOutOfRangeException, "GetDistance");
    }
    group->SetBoundingSphereCount(2);
    EXPECT_EQ(static_cast<CullingGroup*>(group->m_Ptr)->GetBoundingSphereCount(), 2);
    EXPECT_MANAGED_THROW(group->SetBoundingSphereCount(4), System::ArgumentException,
                         "Count must be between 0 and the length of the bounding sphere array (3)");
    EXPECT_EQ(static_cast<CullingGroup*>(group->m_Ptr)->GetBoundingSphereCount(), 2);
    EXPECT_MANAGED_THROW(group->SetBoundingDistances(cv::Array<float>::New(128)), System::ArgumentException,
                         "A culling group takes at most 127 bounding distances");
    group->set_targetCamera(nullptr);
    EXPECT_EQ(group->get_targetCamera(), nullptr);
    group->SetBoundingSpheres(nullptr);
    EXPECT_EQ(static_cast<CullingGroup*>(group->m_Ptr)->GetBoundingSphereCapacity(), 0);
    group->Dispose();
}
}  // namespace
