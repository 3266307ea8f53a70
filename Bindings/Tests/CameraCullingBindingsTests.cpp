// The camera's culling callbacks reaching scripts: "OnPreCull" and the managed Camera.onPreCull
// before a cull, the recursion error of a script that culls its own camera from OnPreCull (the
// outer cull goes on), and "OnWillRenderObject" to the scripts of visible renderers only.
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Graphics/MeshFilter.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace CullProbe
{
// Counts its camera's pre-culls; with cullAgain set, culls that camera again from inside.
class PreCuller final : public VexraEngine::MonoBehaviour
{
public:
    static inline Camera* s_Camera = nullptr;
    static inline int32_t s_PreCulls = 0;
    static inline bool s_InnerDone = true;
    bool cullAgain = false;
    void OnPreCull()
    {
        ++s_PreCulls;
        if (!cullAgain || s_Camera == nullptr)
            return;
        CullResults inner;
        s_Camera->CullWithFlags(inner, 0);
        s_InnerDone = inner.IsCullingDone();
    }
    CV_CLASS(PreCuller, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(cullAgain), CV_METHODS(OnPreCull));
};

class WillRenderCounter final : public VexraEngine::MonoBehaviour
{
public:
    int32_t calls = 0;
    void OnWillRenderObject() { ++calls; }
    CV_CLASS(WillRenderCounter, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(calls), CV_METHODS(OnWillRenderObject));
};
}  // namespace CullProbe

void RegisterCameraCullingTestScripts(cv::Image* image)
{
    cv::RegisterClass<CullProbe::PreCuller>(image);
    cv::RegisterClass<CullProbe::WillRenderCounter>(image);
}

namespace
{
class CameraCullingBindingsTest : public BindingsTest
{
protected:
    void TearDown() override
    {
        BindingsTest::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroyObject(mesh);
        CullProbe::PreCuller::s_Camera = nullptr;
    }
    Camera& MakeCamera()
    {
        GameObject* go = CreateGameObjectWithComponents("Camera", {"Transform", "Camera"});
        m_Made.push_back(go->GetInstanceID());
        return *go->QueryComponent<Camera>();
    }
    // A unit mesh renderer at position; with a counter script added before the renderer, so that
    // its node asks for "OnWillRenderObject".
    CullProbe::WillRenderCounter* MakeCube(const char* name, const Vector3f& position, bool listens)
    {
        if (m_Meshes.empty())
        {
            Mesh* mesh = Object::Produce<Mesh>(MemLabel::BaseObject);
            mesh->SetBounds(AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)));
            m_Meshes.push_back(mesh);
        }
        GameObject* go = MakeGameObject(name);
        TransformOf(go).SetPosition(position);
        AddComponentsByName(*go, {"MeshFilter"});
        go->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Meshes[0]));
        CullProbe::WillRenderCounter* counter = listens ? AddScript<CullProbe::WillRenderCounter>(*go) : nullptr;
        AddComponentsByName(*go, {"MeshRenderer"});
        return counter;
    }
    std::vector<Mesh*> m_Meshes;
};
}  // namespace

TEST_F(CameraCullingBindingsTest, CullingFromOwnOnPreCullIsRefusedAndTheOuterCullGoesOn)
{
    Camera& camera = MakeCamera();
    auto* culler = AddScript<CullProbe::PreCuller>(camera.GetGameObject());
    culler->cullAgain = true;
    CullProbe::PreCuller::s_Camera = &camera;
    CullProbe::PreCuller::s_PreCulls = 0;
    // The managed static event hears every pre-cull too, with the camera.
    static int32_t sManagedCalls;
    static VexraEngine::Camera* sManagedCamera;
    sManagedCalls = 0;
    sManagedCamera = nullptr;
    VexraEngine::Camera::onPreCull = VexraEngine::Camera::CameraCallback::FromLambda([](VexraEngine::Camera* c) {
        ++sManagedCalls;
        sManagedCamera = c;
    });
    LogCapture log;
    CullResults results;
    camera.CullWithFlags(results, 0);
    VexraEngine::Camera::onPreCull = nullptr;
    EXPECT_TRUE(results.IsCullingDone());
    EXPECT_EQ(CullProbe::PreCuller::s_PreCulls, 1);
    EXPECT_FALSE(CullProbe::PreCuller::s_InnerDone);
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Messages()[0].message, "Recursive culling with the same camera is not possible.");
    EXPECT_EQ(sManagedCalls, 1);
    EXPECT_EQ(sManagedCamera, static_cast<VexraEngine::Camera*>(Wrap(&camera)));
}

TEST_F(CameraCullingBindingsTest, OnWillRenderObjectReachesOnlyVisibleRenderersThatAskForIt)
{
    Camera& camera = MakeCamera();   // at the origin, looking along +z
    camera.SetFar(50.0f);
    auto* inFront = MakeCube("InFront", Vector3f(0, 0, 10), true);
    auto* behind = MakeCube("Behind", Vector3f(0, 0, -10), true);
    auto* beyond = MakeCube("Beyond", Vector3f(0, 0, 80), true);
    MakeCube("Silent", Vector3f(1, 0, 10), false);
    {
        CullResults results;
        camera.CullWithFlags(results, 0);
        ASSERT_TRUE(results.IsCullingDone());
        EXPECT_EQ(results.GetVisibleList(kRendererSourceDynamic).count, 2u);   // InFront and Silent
        EXPECT_EQ(results.GetWillRenderList().size(), 1u);
    }
    EXPECT_EQ(inFront->calls, 1);
    EXPECT_EQ(behind->calls, 0);
    EXPECT_EQ(beyond->calls, 0);
}
