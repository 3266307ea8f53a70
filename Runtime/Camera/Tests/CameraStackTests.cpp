// Camera stacks on the recording device: the grouping of neighbouring cameras, the target kind,
// the built-in textures of a stack and their release, the MSAA sample count against the device's
// maximum, the image-effect chain's temporaries, the blits that must draw nothing, and the first
// camera of an intermediate stack taking in what its target holds, and the device's projection flip
// after a cube render.
#include <gtest/gtest.h>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ImageEffects.h"
#include "Runtime/Camera/Tests/CameraTestClasses.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/GrabPass.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureObjectMap.h"

namespace
{
// The cameras the tests give image filters.
std::vector<Camera*> g_FilteredCameras;
bool HasTestFilters(Camera& camera)
{
    for (Camera* filtered : g_FilteredCameras)
        if (filtered == &camera)
            return true;
    return false;
}
const CameraStackHooks kTestStackHooks{&HasTestFilters, nullptr};

class CameraStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = GetGraphicsCaps();
        // The camera object model with the texture classes the stacks make and the quality levels.
        std::vector<ClassListEntry> extra = CameraTestTextureClasses();
        extra.push_back({47, "QualitySettings", "", 6, kClassFlagNone, 0, nullptr, nullptr, nullptr, nullptr,
                         &QualitySettings::MakeRegistration});
        StartCameraObjectModel(64, 32, extra);
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatDefault] = true;
        GetGraphicsCaps().npotRenderTextureSupport = 2;
        SetCameraStackHooks(&kTestStackHooks);
        g_FilteredCameras.clear();
    }
    void TearDown() override
    {
        SetCameraStackHooks(nullptr);
        if (m_Quality != nullptr)
        {
            SetGameManager(kQualitySettings, nullptr);
            Object::Delete(m_Quality);
        }
        for (Camera* camera : m_Cameras)
            DestroyGameObjectHierarchy(camera->GetGameObject());
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount()) << "temporaries left taken";
        GetRenderBufferManager().Cleanup();
        for (RenderTexture* texture : m_Textures)
            Object::DestroySingleObject(texture->GetInstanceID());
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
        StopObjectModel();
        Texture::ResetGlobalState();
        GetFixedSizeScreenManager().SetSize(0, 0);
        GetGraphicsCaps() = m_SavedCaps;
    }
    Camera& Make()
    {
        Camera& camera = MakeTestCamera("Camera");
        m_Cameras.push_back(&camera);
        return camera;
    }
    RenderTexture& MakeTexture(int32_t format = kRTFormatDefault)
    {
        RenderTexture* texture = Object::Produce<RenderTexture>();
        texture->Reset();
        texture->SetWidth(16);
        texture->SetHeight(16);
        texture->SetFormat(format);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Textures.push_back(texture);
        return *texture;
    }

    QualitySettings* m_Quality = nullptr;
    SpyGfxDevice m_Device{kGfxRendererOpenGLES3x};
    GraphicsCaps m_SavedCaps;
    std::vector<Camera*> m_Cameras;
    std::vector<RenderTexture*> m_Textures;
};

TEST_F(CameraStackTest, NeighbouringCamerasWithOneTargetShareAStack)
{
    Camera& a = Make();
    Camera& b = Make();
    Camera& c = Make();
    Camera& d = Make();
    c.SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    g_FilteredCameras.push_back(&b);
    dynamic_array<Camera*> cameras(MemLabel::Renderer);
    for (Camera* camera : {&a, &b, &c, &d})
        cameras.push_back(camera);
    std::vector<CameraStack> stacks;
    FindCameraStacks(cameras, stacks);
    // d matches a again but follows c: a new stack.
    ASSERT_EQ(3u, stacks.size());
    ASSERT_EQ(2u, stacks[0].cameras.size());
    EXPECT_EQ(a.GetInstanceID(), stacks[0].cameras[0]);
    EXPECT_EQ(b.GetInstanceID(), stacks[0].cameras[1]);
    EXPECT_TRUE(stacks[0].needsIntermediate);
    EXPECT_FALSE(stacks[1].needsIntermediate);
    EXPECT_EQ(d.GetInstanceID(), stacks[2].cameras[0]);

    // A disabled camera takes no part.
    b.SetEnabled(false);
    FindCameraStacks(cameras, stacks);
    ASSERT_EQ(3u, stacks.size());
    EXPECT_EQ(1u, stacks[0].cameras.size());
}

TEST_F(CameraStackTest, TargetKindFollowsTheStackNeeds)
{
    struct Case
    {
        const char* what;
        bool force, texture, deferred;
        int32_t kind;
    } cases[] = {
        {"plain forward camera into the back buffer", false, false, false, CameraStackState::kTargetBackBuffer},
        {"with image filters", true, false, false, CameraStackState::kTargetIntermediate},
        {"deferred without target", false, false, true, CameraStackState::kTargetIntermediate},
        {"target texture", false, true, false, CameraStackState::kTargetDirect},
    };
    GetGraphicsCaps().hasPrePassRendering = true;
    for (const Case& c : cases)
    {
        Camera& camera = Make();
        if (c.force)
            g_FilteredCameras.push_back(&camera);
        camera.SetRenderingPath(c.deferred ? 2 : 1);
        if (c.texture)
            camera.SetTargetTexture(&MakeTexture());
        CameraStackState state;
        state.BeginSingleCamera(camera);
        EXPECT_EQ(c.kind, state.GetTargetKind()) << c.what;
        EXPECT_EQ(&camera, state.GetLastCamera()) << c.what;
        // The camera starts into the intermediate, its own texture, or the back buffer.
        RenderTexture* expected = c.kind == CameraStackState::kTargetIntermediate ? state.GetTarget(true)
                                  : c.texture                                      ? camera.GetTargetTexture()
                                                                                   : nullptr;
        EXPECT_EQ(expected, state.GetCameraCurrentTarget()) << c.what;
        if (c.kind == CameraStackState::kTargetIntermediate)
        {
            EXPECT_NE(nullptr, expected) << c.what;
        }
        state.EndSingleCamera();
        EXPECT_EQ(nullptr, GetCurrentCameraStackState()) << c.what;
        camera.SetTargetTexture(nullptr);
    }
}

TEST_F(CameraStackTest, BuiltinTexturesAreKeptPerStackUntilReleased)
{
    Camera& camera = Make();
    CameraStackState state;
    state.BeginSingleCamera(camera);
    RenderTexture* first = GetTemporaryBuiltinRenderTexture(state, 4, -1, -1, 0, kRTFormatDefault, 0, 1, 0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, first->GetDataWidth());
    EXPECT_EQ(first, GetTemporaryBuiltinRenderTexture(state, 4, 8, 8, 0, kRTFormatDefault, 0, 1, 0));
    EXPECT_EQ(first, GetBuiltinRenderTexture(camera, 4));
    EXPECT_EQ(nullptr, GetBuiltinRenderTexture(camera, 5));
    EXPECT_EQ(1u, GetRenderBufferManager().GetTakenCount());
    state.ReleaseTargets();
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    EXPECT_EQ(nullptr, state.GetBuiltinTexture(4));
    EXPECT_NE(nullptr, GetTemporaryBuiltinRenderTexture(state, 4, 8, 8, 0, kRTFormatDefault, 0, 1, 0));
    state.EndSingleCamera();
    EXPECT_EQ(nullptr, GetBuiltinRenderTexture(camera, 4)) << "no stack state active";
}

TEST_F(CameraStackTest, FailedBuiltinTextureRequestWarnsAndLeavesTheSlotEmpty)
{
    Camera& camera = Make();
    CameraStackState state;
    state.BeginSingleCamera(camera);
    LogCapture log;
    EXPECT_EQ(nullptr, GetTemporaryBuiltinRenderTexture(state, 6, 0, 8, 0, kRTFormatDefault, 0, 1, 0));
    EXPECT_EQ(1u, log.CountOf("Failed to create temporary builtin render texture (type 6 size 0x8 color format 7 "
                              "depth format 0)"));
    EXPECT_EQ(nullptr, state.GetBuiltinTexture(6));
    state.EndSingleCamera();
}

TEST_F(CameraStackTest, MSAASamplesAreClampedToTheDeviceMaximum)
{
    m_Quality = Object::Produce<QualitySettings>();
    m_Quality->Reset();
    SetGameManager(kQualitySettings, m_Quality);
    GetGraphicsCaps().hasMultiSampleRenderTextures = true;
    GetGraphicsCaps().maxAntiAliasing = 4;
    struct Case
    {
        int32_t level, samples;
    } cases[] = {{0, 1}, {2, 2}, {4, 4}, {8, 4}};
    for (const Case& c : cases)
    {
        for (QualitySetting& level : m_Quality->GetLevels())
            level.antiAliasing = c.level;
        EXPECT_EQ(c.samples, GetQualityMSAASamples()) << "quality level " << c.level;
    }
    GetGraphicsCaps().hasMultiSampleRenderTextures = false;
    EXPECT_EQ(1, GetQualityMSAASamples());
}

// Filters that record what they were handed and draw nothing.
struct FilterLog
{
    std::vector<std::pair<RenderTexture*, RenderTexture*>> calls;
};
void RecordFilter(void* component, RenderTexture* source, RenderTexture* destination)
{
    static_cast<FilterLog*>(component)->calls.emplace_back(source, destination);
}

TEST_F(CameraStackTest, ThreeFiltersLeaveNoTemporariesBehind)
{
    FilterLog log;
    ImageFilterArray filters(MemLabel::Renderer);
    for (int i = 0; i < 3; ++i)
        filters.push_back(ImageFilter{&log, &RecordFilter, false, false});
    ImageEffects::Run(GetDefaultPassContext(), nullptr, nullptr, filters);
    ASSERT_EQ(3u, log.calls.size());
    EXPECT_EQ(nullptr, log.calls[0].first);
    ASSERT_NE(nullptr, log.calls[0].second);
    EXPECT_STREQ("ImageEffects Temp", log.calls[0].second->GetName());
    EXPECT_EQ(log.calls[0].second, log.calls[1].first);
    EXPECT_EQ(log.calls[1].second, log.calls[2].first);
    EXPECT_EQ(nullptr, log.calls[2].second) << "the last filter writes into the back buffer";
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
}
TEST_F(CameraStackTest, BlitsThatCannotDrawLogAndDrawNothing)
{
    RenderTexture& texture = MakeTexture();
    m_Device.SetRecording(true);
    LogCapture log;
    // The same texture as source and destination: nothing at all.
    Graphics::Blit(GetDefaultPassContext(), &texture, &texture, 0, false);
    Graphics::Blit(GetDefaultPassContext(), nullptr, nullptr, 0, false);
    EXPECT_EQ(0u, log.Count());
    // No script mapper, so no copy shader: the blit logs and draws nothing.
    Graphics::Blit(GetDefaultPassContext(), &texture, nullptr, 0, false);
    EXPECT_EQ(1u, log.CountOf("Unable to use Blit. Shader is not yet initialized!"));
    // A missing material logs likewise.
    Graphics::BlitMaterial(GetDefaultPassContext(), &texture, nullptr, 0, nullptr, 0, Graphics::kBlitSetTarget, -1,
                           Vector2f(1, 1), Vector2f(0, 0));
    EXPECT_EQ(1u, log.CountOf("Graphics.Blit: material is null"));
    EXPECT_EQ(0u, m_Device.CountCalls("ImmediateBegin"));
    EXPECT_EQ(0u, m_Device.CountCalls("SetRenderTargets"));
    m_Device.SetRecording(false);
}

// A camera with a filter renders into the stack's intermediate texture instead of the back buffer;
// when it clears depth only (3) or nothing (4), the back buffer's pixels are grabbed into the
// intermediate before it draws, and with nothing cleared the intermediate's depth and stencil are
// cleared then. A camera that clears its colour (2) takes nothing in.
TEST_F(CameraStackTest, TheFirstCameraOfAnIntermediateStackTakesInWhatItsTargetHolds)
{
    CreateJobQueue(1);
    Camera& camera = Make();
    g_FilteredCameras.push_back(&camera);
    struct Case
    {
        uint32_t clearFlags;
        size_t grabs;
        size_t clears;   // the copy's depth and stencil clear (the render loop, not run here, clears the rest)
    };
    for (const Case& c : {Case{Camera::kDepthOnly, 1, 0}, Case{Camera::kDontClear, 1, 1}, Case{Camera::kSolidColor, 0, 0}})
    {
        camera.SetClearFlags(c.clearFlags);
        m_Device.ClearCalls();
        m_Device.SetRecording(true);
        camera.StandaloneRender(0, nullptr, "");
        m_Device.SetRecording(false);
        EXPECT_EQ(c.grabs, m_Device.CountCalls("GrabIntoRenderTexture")) << "clear flags " << c.clearFlags;
        EXPECT_EQ(c.clears, m_Device.CountCalls("Clear")) << "clear flags " << c.clearFlags;
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    }
    DestroyJobQueue();
}
}  // namespace

namespace
{
// A render that grabs what was drawn twice: into a named texture and into the shared one.
class GrabbingRender final : public Camera::PerformRenderFunction
{
public:
    void operator()(Camera*, int32_t, CullResults*) override
    {
        bool already = false;
        named = Lumaform::GrabPass::GetTexture(ShaderPropertyName::Find("_Behind"), false, true, already);
        shared = Lumaform::GrabPass::GetTexture(Lumaform::GrabPass::GetDefaultTextureName(), true, true, already);
        takenDuring = GetRenderBufferManager().GetTakenCount();
    }
    RenderTexture* named = nullptr;
    RenderTexture* shared = nullptr;
    size_t takenDuring = 0;
};
}  // namespace

// The textures grab passes take during a camera's render go back to the pool when it ends, so the
// next camera grabs what it drew itself.
TEST_F(CameraStackTest, GrabTexturesGoBackToThePoolWhenTheCameraHasRendered)
{
    CreateJobQueue(1);
    Camera& camera = Make();
    camera.SetTargetTexture(&MakeTexture());   // grabbed whole while it is active
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        CullResults results;
        camera.CullWithFlags(results, 0);
        GrabbingRender render;
        camera.Render(results, Camera::kRenderFlagSetViewport, render);
        EXPECT_NE(nullptr, render.named);
        EXPECT_NE(nullptr, render.shared);
        EXPECT_EQ(2u, render.takenDuring);
        EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
        EXPECT_EQ(0u, Lumaform::GrabPass::GetNamedTextureCount());
        EXPECT_EQ(nullptr, Lumaform::GrabPass::GetSharedTexture());
    }
    camera.SetTargetTexture(nullptr);
    DestroyJobQueue();
}

TEST_F(CameraStackTest, ACubeRenderPutsTheDevicesProjectionFlipBack)
{
    CreateJobQueue(1);
    Camera& camera = Make();
    RenderTexture& cube = MakeTexture();
    cube.SetDimension(kTexDimCube);
    for (bool invert : {true, false})
    {
        m_Device.SetInvertProjectionMatrix(invert);
        EXPECT_TRUE(camera.RenderToCubemap(&cube, 1 << 2));
        EXPECT_EQ(m_Device.GetInvertProjectionMatrix(), invert);
    }
    EXPECT_EQ(0u, GetRenderBufferManager().GetTakenCount());
    DestroyJobQueue();
}
