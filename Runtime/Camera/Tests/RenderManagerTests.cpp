// The render manager and camera rendering: the depth order of the two lists with off-screen
// cameras first, changes queued during a pass, skipped cameras, the re-entry guard, GetAllCameras,
// intermediate renderers living one frame, what an explicit render runs before it culls, and the
// cameras' previous view-projections stored for motion vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// What each render did, in order: the camera's name, or a note a callback adds.
std::vector<std::string> gLog;
// Run from inside a camera's render by the callback below (may be null).
void (*gDuringRender)(Camera& camera) = nullptr;

void LogRender(Camera& camera)
{
    gLog.push_back(camera.GetGameObject().GetName());
    if (gDuringRender != nullptr)
        gDuringRender(camera);
}

// Counts its destructions.
class CountedIntermediate final : public IntermediateRenderer
{
public:
    explicit CountedIntermediate(int32_t& destroyed) : m_Destroyed(destroyed) {}
    ~CountedIntermediate() override { ++m_Destroyed; }

private:
    int32_t& m_Destroyed;
};

class RenderManagerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartCameraObjectModel(200, 100,
                               {{27, "Texture", "", 130, kClassFlagAbstract, 0, nullptr, nullptr, nullptr, nullptr,
                                 &Texture::MakeRegistration},
                                {84, "RenderTexture", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                 &RenderTexture::MakeRegistration},
                                {28, "Texture2D", "", 27, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                 &Texture2D::MakeRegistration},
                                {89, "Cubemap", "", 28, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                                 &Cubemap::MakeRegistration}});
        CreateTextureLookupMap();
        CreateJobQueue(2);
        RenderManager::InitializeClass();
        GetGlobalCallbackArrays().cameraPreRender.Register(&LogRender);
        gLog.clear();
        gDuringRender = nullptr;
    }
    void TearDown() override
    {
        GetGlobalCallbackArrays().cameraPreRender.Unregister(&LogRender);
        GetRendererScene().TruncateIntermediateRenderers(0);
        for (Camera* camera : m_Cameras)
            DestroyGameObjectHierarchy(camera->GetGameObject());
        for (RenderTexture* texture : m_Textures)
        {
            texture->MainThreadCleanup();
            Object::Delete(texture);
        }
        RenderManager::CleanupClass();
        DestroyJobQueue();
        DestroyTextureLookupMap();
        StopObjectModel();
        GetFixedSizeScreenManager().SetSize(0, 0);
    }
    Camera& Make(const char* name, float depth)
    {
        Camera& camera = MakeTestCamera(name);
        camera.SetDepth(depth);
        m_Cameras.push_back(&camera);
        return camera;
    }
    Camera& MakeOffscreen(const char* name, float depth)
    {
        Camera& camera = Make(name, depth);
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        m_Textures.push_back(texture);
        camera.SetTargetTexture(texture);
        return camera;
    }
    static std::vector<std::string> NamesOf(const std::vector<int32_t>& ids)
    {
        std::vector<std::string> names;
        for (int32_t id : ids)
            names.push_back(PPtr<Camera>::FromInstanceID(id)->GetGameObject().GetName());
        return names;
    }
    std::vector<Camera*> m_Cameras;
    std::vector<RenderTexture*> m_Textures;
    int32_t m_Destroyed = 0;
};

using Names = std::vector<std::string>;

// The player's frame as far as cameras go.
void RenderFrameCameras()
{
    GetRenderManager()->RenderOffscreenCameras();
    GetRenderManager()->RenderCameras(0, nullptr);
    GetRendererScene().TruncateIntermediateRenderers(0);
}
}  // namespace

TEST_F(RenderManagerFrameTest, OffscreenCamerasFirstThenDepthOrderWithTiesInRegistrationOrder)
{
    Make("first", 1.0f);
    Make("second", 0.0f);
    Make("third", 1.0f);
    MakeOffscreen("offscreen", 5.0f);
    RenderManager& manager = *GetRenderManager();
    EXPECT_EQ(NamesOf(manager.GetOnscreenCameras()), (Names{"second", "first", "third"}));
    EXPECT_EQ(NamesOf(manager.GetOffscreenCameras()), (Names{"offscreen"}));

    RenderFrameCameras();
    EXPECT_EQ(gLog, (Names{"offscreen", "second", "first", "third"}));
}

TEST_F(RenderManagerFrameTest, TwoCamerasAndAnOffscreenOneRenderOffscreenThenAThenB)
{
    Make("A", 0.0f);
    Make("B", 1.0f).SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    MakeOffscreen("off-screen", 0.0f);
    RenderFrameCameras();
    EXPECT_EQ(gLog, (Names{"off-screen", "A", "B"}));
}

TEST_F(RenderManagerFrameTest, DepthChangedWhileRenderingAppliesAfterThePass)
{
    Make("A", 0.0f);
    Make("B", 1.0f);
    gDuringRender = [](Camera& camera) {
        if (std::string(camera.GetGameObject().GetName()) == "A")
            camera.SetDepth(2.0f);
    };
    RenderFrameCameras();
    EXPECT_EQ(gLog, (Names{"A", "B"}));
    EXPECT_EQ(NamesOf(GetRenderManager()->GetOnscreenCameras()), (Names{"B", "A"}));
    gDuringRender = nullptr;
    gLog.clear();
    RenderFrameCameras();
    EXPECT_EQ(gLog, (Names{"B", "A"}));
}

TEST_F(RenderManagerFrameTest, SkipsDisabledDegenerateAndOtherDisplayCameras)
{
    Make("shown", 0.0f);
    Make("zero viewport", 1.0f).SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    Make("negative viewport", 2.0f).SetNormalizedViewportRect(Rectf(0, 0, -0.5f, 1));
    Make("display 1", 3.0f).SetTargetDisplay(1);
    Camera& disabled = Make("disabled", 4.0f);
    disabled.SetEnabled(false);
    {
        LogCapture log;
        RenderFrameCameras();
    }
    EXPECT_EQ(gLog, (Names{"shown"}));
    EXPECT_EQ(GetRenderManager()->GetOnscreenCameras().size(), 4u);   // the disabled one left
}

TEST_F(RenderManagerFrameTest, RenderingACameraFromInsideItsOwnRenderIsRefused)
{
    Make("A", 0.0f);
    gDuringRender = [](Camera& camera) { camera.StandaloneRender(Camera::kRenderFlagNoStateSave, nullptr, ""); };
    LogCapture log;
    RenderFrameCameras();
    EXPECT_EQ(log.CountOf("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                          "(Camera.CopyFrom) if you wish to do this."),
              1u);
    EXPECT_EQ(gLog, (Names{"A"}));
    EXPECT_FALSE(PPtr<Camera>(m_Cameras[0])->IsRendering());

    // On demand, outside a pass, the camera renders once and the manager's current camera returns.
    gDuringRender = nullptr;
    gLog.clear();
    GetRenderManager()->SetCurrentCamera(nullptr);
    m_Cameras[0]->StandaloneRender(Camera::kRenderFlagNoStateSave, nullptr, "");
    EXPECT_EQ(gLog, (Names{"A"}));
    EXPECT_EQ(GetRenderManager()->GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerFrameTest, GetAllCamerasFillsOnscreenThenOffscreenAndRefusesAShortArray)
{
    Camera& a = Make("A", 0.0f);
    Camera& off = MakeOffscreen("off", 0.0f);
    Camera& b = Make("B", -1.0f);
    RenderManager& manager = *GetRenderManager();
    ASSERT_EQ(manager.GetCameraCount(), 3);

    Camera* exact[3] = {};
    EXPECT_EQ(manager.GetAllCameras(exact, 3), 3);
    EXPECT_EQ(exact[0], &b);
    EXPECT_EQ(exact[1], &a);
    EXPECT_EQ(exact[2], &off);

    Camera* longer[5] = {&a, &a, &a, &a, &a};
    EXPECT_EQ(manager.GetAllCameras(longer, 5), 3);
    EXPECT_EQ(longer[3], &a);   // elements after the cameras keep their values
    EXPECT_EQ(longer[4], &a);

    Camera* shorter[2] = {};
    EXPECT_EQ(manager.GetAllCameras(shorter, 2), -1);
    EXPECT_EQ(shorter[0], nullptr);
}

TEST_F(RenderManagerFrameTest, RemovingTheCurrentCameraOutsideAPassMakesTheFirstOnscreenOneCurrent)
{
    Camera& a = Make("A", 0.0f);
    Camera& b = Make("B", 1.0f);
    RenderManager& manager = *GetRenderManager();
    manager.SetCurrentCamera(&b);
    b.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerFrameTest, IntermediateRenderersLiveOneFrame)
{
    Camera& a = Make("A", 0.0f);
    Camera& b = Make("B", 1.0f);
    // The renderers left in a camera's list are destroyed with the camera in TearDown, after this
    // body's frame is gone: their counter lives in the fixture.
    int32_t& destroyed = m_Destroyed;
    const AABB box(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    auto make = [&](int32_t layer) {
        CountedIntermediate* renderer = VEXRA_NEW(CountedIntermediate, MemLabel::Renderer)(destroyed);
        renderer->Initialize(Matrix4x4f::identity, box, PPtr<Material>(), layer, 1, true);
        return renderer;
    };
    a.GetIntermediateRenderers().Add(make(3));
    b.GetIntermediateRenderers().Add(make(40));
    GetRendererScene().AddIntermediateRenderer(make(-1), 0, box);
    EXPECT_EQ(b.GetIntermediateRenderers().GetRenderer(0)->GetLayer(), 0);
    EXPECT_EQ(a.GetIntermediateRenderers().GetRenderer(0)->GetLayer(), 3);
    EXPECT_EQ(static_cast<IntermediateRenderer*>(a.GetIntermediateRenderers().GetRenderer(0))->GetLayerMask(), 1u << 3);
    EXPECT_EQ(a.GetIntermediateRenderers().GetRenderer(0)->GetShadowCastingMode(), 1);

    RenderFrameCameras();
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(a.GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(b.GetIntermediateRenderers().GetCount(), 0u);
    EXPECT_EQ(GetRendererScene().GetIntermediateCount(), 0u);

    // Clearing from an index keeps the renderers before it with their bounds.
    IntermediateRenderers& list = a.GetIntermediateRenderers();
    for (int32_t i = 0; i < 4; ++i)
        list.Add(make(i));
    list.Clear(2);
    EXPECT_EQ(destroyed, 5);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetRenderer(1)->GetLayer(), 1);
    EXPECT_EQ(list.GetWorldBounds(1).GetCenter(), box.GetCenter());
    // A depth change moves the camera but keeps its renderers.
    a.SetDepth(3.0f);
    EXPECT_EQ(list.GetCount(), 2u);
}

namespace
{
// What each face of a cube render saw: field of view, aspect, the world-to-camera matrix and the target.
struct FaceView
{
    float fieldOfView, aspect;
    Matrix4x4f view;
    RenderTexture* target;
};
std::vector<FaceView> gFaces;
void RecordFace(Camera& camera)
{
    gFaces.push_back({camera.GetFieldOfView(), camera.GetAspect(), camera.GetWorldToCameraMatrix(), camera.GetTargetTexture()});
}
}  // namespace

TEST_F(RenderManagerFrameTest, CubeRenderShowsEachFaceOnceAndRestoresTheCamera)
{
    const Vector3f position(1.0f, 2.0f, 3.0f);
    Camera& camera = MakeTestCamera("cube", position);
    m_Cameras.push_back(&camera);
    camera.SetFieldOfView(60.0f);
    const float aspect = camera.GetAspect();
    Cubemap* cube = Object::Produce<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(16, 16, 4, 0, 6, -1, 0));
    gFaces.clear();
    gDuringRender = &RecordFace;

    EXPECT_TRUE(camera.RenderToCubemap(cube, 63));
    ASSERT_EQ(gFaces.size(), 6u);
    // Each face looks down its axis (a point one unit along it is straight ahead, -z in camera
    // space) with the cube's up vectors: -Y for the side faces, +Z for +Y and -Z for -Y.
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3f ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    for (int face = 0; face < 6; ++face)
    {
        SCOPED_TRACE(face);
        EXPECT_EQ(gFaces[face].fieldOfView, 90.0f);
        EXPECT_EQ(gFaces[face].aspect, 1.0f);
        EXPECT_NE(gFaces[face].target, nullptr);
        const Vector3f ahead = gFaces[face].view.MultiplyPoint3(position + axes[face]);
        const Vector3f above = gFaces[face].view.MultiplyPoint3(position + ups[face]);
        EXPECT_NEAR(ahead.x, 0.0f, 1e-5f);
        EXPECT_NEAR(ahead.y, 0.0f, 1e-5f);
        EXPECT_NEAR(ahead.z, -1.0f, 1e-5f);
        EXPECT_NEAR(above.y, 1.0f, 1e-5f);
    }
    EXPECT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera.GetAspect(), aspect);
    EXPECT_TRUE(camera.IsAspectImplicit());
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_EQ(camera.GetRenderingPath(), Camera::kRenderingPathUseTier);
    EXPECT_EQ(camera.GetWorldToCameraMatrix().MultiplyPoint3(position + Vector3f(0, 0, 1)).z, -1.0f);

    // A mask picks faces; an empty mask renders nothing and still succeeds.
    gFaces.clear();
    EXPECT_TRUE(camera.RenderToCubemap(cube, 1 << 4));
    EXPECT_EQ(gFaces.size(), 1u);
    gFaces.clear();
    EXPECT_TRUE(camera.RenderToCubemap(cube, 0));
    EXPECT_TRUE(gFaces.empty());

    // Targets that cannot take the faces: an error each, nothing rendered.
    RenderTexture* flat = Object::Produce<RenderTexture>();
    flat->Reset();
    m_Textures.push_back(flat);
    cube->SetIsReadable(false);
    struct Case
    {
        Texture* target;
        const char* message;
    };
    for (const Case& c : {Case{cube, "Unable to render to cubemap, make sure it's marked as'Readable'"},
                          Case{flat, "Render texture must be a cubemap"},
                          Case{nullptr, "A valid Cubemap texture or render texture must be provided"}})
    {
        SCOPED_TRACE(c.message);
        LogCapture log;
        EXPECT_FALSE(camera.RenderToCubemap(c.target, 63));
        EXPECT_EQ(log.CountOf(c.message), 1u);
    }
    EXPECT_TRUE(gFaces.empty());
    EXPECT_EQ(camera.GetFieldOfView(), 60.0f);
    Object::Delete(cube);
}

TEST_F(RenderManagerFrameTest, TheGUIPassFollowsTheImageOfExplicitOrEnabledRendersWithCallbacks)
{
    // The hook logs the camera and whether it was still inside its render.
    static std::vector<std::string> s_GUI;
    s_GUI.clear();
    SetCameraGUILayerHook([](Camera& camera, PassApplyContext&) {
        s_GUI.push_back(std::string(camera.GetGameObject().GetName()) + (camera.IsRendering() ? " (rendering)" : ""));
    });
    Make("A", 0.0f);
    Camera& disabled = Make("disabled", 1.0f);
    disabled.SetEnabled(false);
    RenderFrameCameras();
    EXPECT_EQ(s_GUI, (Names{"A"}));

    // Camera.Render of a disabled camera is explicit: it draws its GUI.
    disabled.StandaloneRender(Camera::kRenderFlagNoStateSave, nullptr, "");
    EXPECT_EQ(s_GUI, (Names{"A", "disabled"}));

    // Without callbacks (replacement-shader renders), or with an unculled result, no GUI.
    {
        CullResults results;
        m_Cameras[0]->CullWithFlags(results, 0);
        m_Cameras[0]->Render(results, Camera::kRenderFlagNoCallbacks, Camera::DefaultPerformRenderFunction::Get());
    }
    {
        CullResults unculled;
        m_Cameras[0]->Render(unculled, 0, Camera::DefaultPerformRenderFunction::Get());
    }
    EXPECT_EQ(s_GUI, (Names{"A", "disabled"}));
    SetCameraGUILayerHook(nullptr);
}

namespace
{
// The cameras the pre-cull callbacks saw, and the renderer scene's queued additions then.
std::vector<std::string> gPreCull;
size_t gPendingAtPreCull = 0;
void LogPreCull(Camera& camera)
{
    gPreCull.push_back(camera.GetGameObject().GetName());
    gPendingAtPreCull = GetRendererScene().GetPendingAdditionCount();
}
}  // namespace

// Camera.Render first lets the renderers queued while the scene was locked join it, then brings
// the canvases up to date and runs the pre-cull callbacks (where the canvases join the camera); the render manager's pass runs neither
// callback. Rendered from inside another camera's render, the scene stays locked and its queue
// waits for the pass.
TEST_F(RenderManagerFrameTest, AnExplicitRenderAppliesQueuedRenderersAndRunsThePreCullCallbacksFirst)
{
    gPreCull.clear();
    GetGlobalCallbackArrays().cameraPreCull.Register(&LogPreCull);
    SetCameraExplicitRenderHook([] { gPreCull.push_back("canvases"); });
    Camera& a = Make("A", 0.0f);
    Camera& b = Make("B", 1.0f);
    b.SetEnabled(false);
    RendererScene& scene = GetRendererScene();
    CullingTestScene::StubRenderer renderer;
    scene.Lock(true);
    EXPECT_EQ(scene.AddRenderer(renderer), -1);
    scene.Lock(false);
    ASSERT_EQ(scene.GetPendingAdditionCount(), 1u);

    a.StandaloneRender(Camera::kRenderFlagNoStateSave, nullptr, "");
    EXPECT_EQ(gPreCull, (Names{"canvases", "A"}));
    EXPECT_EQ(gPendingAtPreCull, 0u);
    EXPECT_EQ(gLog, (Names{"A"}));

    gPreCull.clear();
    gLog.clear();
    RenderFrameCameras();
    EXPECT_TRUE(gPreCull.empty());

    // From A's render in the pass: a renderer queued then, and B rendered explicitly meanwhile.
    static CullingTestScene::StubRenderer s_Late;
    static Camera* s_B = nullptr;
    s_B = &b;
    gLog.clear();
    gDuringRender = [](Camera& camera) {
        if (&camera == s_B)
            return;
        EXPECT_EQ(GetRendererScene().AddRenderer(s_Late), -1);
        s_B->StandaloneRender(Camera::kRenderFlagNoStateSave, nullptr, "");
    };
    RenderFrameCameras();
    EXPECT_EQ(gLog, (Names{"A", "B"}));
    EXPECT_EQ(gPreCull, (Names{"canvases", "B"}));
    EXPECT_EQ(gPendingAtPreCull, 1u);
    EXPECT_EQ(scene.GetPendingAdditionCount(), 0u) << "the pass applies the queue after the camera";
    SetCameraExplicitRenderHook(nullptr);
    GetGlobalCallbackArrays().cameraPreCull.Unregister(&LogPreCull);
}

namespace
{
// A 0.1 s frame.
CameraFrameTime TenthOfASecond()
{
    CameraFrameTime clock;
    clock.deltaTime = 0.1f;
    clock.invDeltaTime = 10.0f;
    return clock;
}
Vector3f gVelocitySeen;
void RecordVelocity(Camera& camera) { gVelocitySeen = camera.GetVelocity(); }
}  // namespace

TEST_F(RenderManagerFrameTest, TheFramesCamerasAndAnExplicitRenderUpdateTheVelocityBeforeRendering)
{
    Camera& camera = Make("moving", 0.0f);
    Transform& transform = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
    SetCameraTimeQuery(&TenthOfASecond);
    gDuringRender = &RecordVelocity;
    transform.SetPosition(Vector3f(1, 0, 0));
    RenderFrameCameras();
    EXPECT_EQ(gVelocitySeen, Vector3f(10, 0, 0));
    transform.SetPosition(Vector3f(1, 1, 0));
    camera.StandaloneRender(0, nullptr, core::string());
    EXPECT_EQ(gVelocitySeen, Vector3f(0, 10, 0));
    RenderFrameCameras();   // standing still
    EXPECT_EQ(camera.GetVelocity(), Vector3f(0, 0, 0));
    SetCameraTimeQuery(nullptr);
}

// Only a camera asking for motion vectors makes the frame store previous matrices, and the store
// takes every camera's view-projection of the moment, on-screen and off-screen, so a camera whose
// view changed afterwards compares against the matrix it had before.
TEST_F(RenderManagerFrameTest, PreviousMatricesAreTheCamerasViewProjectionsAtTheStore)
{
    RenderManager& manager = *GetRenderManager();
    EXPECT_FALSE(manager.AnyCameraNeedsMotionVectors());
    Camera& onscreen = Make("on", 0.0f);
    Camera& offscreen = MakeOffscreen("off", 0.0f);
    onscreen.SetDepthTextureMode(Camera::kDepthTexDepth | Camera::kDepthTexDepthNormals);
    EXPECT_FALSE(manager.AnyCameraNeedsMotionVectors());
    offscreen.SetDepthTextureMode(Camera::kDepthTexMotionVectors);
    EXPECT_TRUE(manager.AnyCameraNeedsMotionVectors());

    const float before[2] = {onscreen.GetPreviousViewProjectionMatrix().Get(0, 0),
                             offscreen.GetPreviousViewProjectionMatrix().Get(0, 0)};
    for (Camera* camera : {&onscreen, &offscreen})
        camera->SetFieldOfView(30.0f);
    manager.UpdateCameraPreviousMatrices();
    for (int32_t i = 0; i < 2; ++i)
    {
        Camera* camera = i == 0 ? &onscreen : &offscreen;
        SCOPED_TRACE(camera->GetGameObject().GetName());
        const Matrix4x4f stored = camera->GetPreviousViewProjectionMatrix();
        EXPECT_GT(stored.Get(0, 0), before[i] * 1.5f);
        camera->SetFieldOfView(90.0f);
        EXPECT_EQ(camera->GetPreviousViewProjectionMatrix().Get(0, 0), stored.Get(0, 0));
        manager.UpdateCameraPreviousMatrices();
        EXPECT_LT(camera->GetPreviousViewProjectionMatrix().Get(0, 0), stored.Get(0, 0) * 0.5f);
    }
}
