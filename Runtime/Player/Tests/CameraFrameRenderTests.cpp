// The camera frame on the OpenGL ES device (Mesa, surfaceless), 64x64, as the player renders it:
// the render manager's off-screen cameras, then display 0's stack by stack, each camera culled and
// rendered through Camera::Render (clear, render loop, image filters, depth texture). Scenes are
// written as scene sources; their unlit fixture shaders are in Tests/Shaders (Frame*.shader). The
// read-backs match golden images kept as text in Tests/Golden (VEXRA_UPDATE_GOLDENS=1 rewrites
// them); cube faces are checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Player/Tests/SceneRenderTest.h"
#include "Runtime/Shaders/Lumaform/PassApplication.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 64;

// The cameras' names in the order they began rendering.
std::vector<std::string> gRenderOrder;
void RecordRender(Camera& camera) { gRenderOrder.push_back(camera.GetGameObject().GetName()); }

// The image filters' materials: each filter blits its source into its destination with one.
Material* gGreyscale = nullptr;
Material* gInvert = nullptr;
Material* gDepth = nullptr;
void BlitWith(Material* material, RenderTexture* source, RenderTexture* destination)
{
    Graphics::BlitMaterial(GetDefaultPassContext(), source, destination, 0, material, -1, Graphics::kBlitSetTarget, -1,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
void Greyscale(void*, RenderTexture* source, RenderTexture* destination) { BlitWith(gGreyscale, source, destination); }
void Invert(void*, RenderTexture* source, RenderTexture* destination) { BlitWith(gInvert, source, destination); }
void ShowDepth(void*, RenderTexture* source, RenderTexture* destination) { BlitWith(gDepth, source, destination); }

const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

// A camera line of a scene source: field of view 60, clip planes 0.3 and 10, solid-colour clear.
std::string CameraLine(const char* extra)
{
    return std::string("+ Camera fieldOfView=60 nearClipPlane=0.3 farClipPlane=10 clearFlags=2 ") + extra + "\n";
}
std::string Quad(const char* name, const char* position)
{
    return std::string(name) + " @" + position + "\n+ MeshFilter mesh=\"quad.mesh\"\n+ MeshRenderer\n";
}
std::string Cube(const char* name, const char* position)
{
    return std::string(name) + " @" + position + "\n+ MeshFilter mesh=\"cube.mesh\"\n+ MeshRenderer\n";
}

class CameraFrameRender : public SceneRenderTest
{
protected:
    CameraFrameRender() : SceneRenderTest(kSize) {}

    void SetUp() override
    {
        SceneRenderTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gRenderOrder.clear();
        GetGlobalCallbackArrays().cameraPreRender.Register(&RecordRender);
    }
    void TearDown() override
    {
        GetGlobalCallbackArrays().cameraPreRender.Unregister(&RecordRender);
        gGreyscale = gInvert = gDepth = nullptr;
        SceneRenderTest::TearDown();
    }
    void Load(const std::string& scene)
    {
        SceneRenderTest::Load(scene, {{"quad.mesh", scenerender::kQuadMesh}, {"cube.mesh", litscene::kCubeMesh}});
        MapBlitCopyShader();
    }
    void Paint(const char* gameObject, Material* material)
    {
        MeshRenderer& renderer = ComponentOf<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
    }
    Material* Flat(float r, float g, float b, float a = 1.0f)
    {
        return MakeMaterial("FrameFlat", "_Tint", ColorRGBAf(r, g, b, a));
    }
    RenderTexture* MakeTarget(int32_t width, int32_t height, int32_t depthFormat = 2)
    {
        RenderTexture* texture = Keep(Object::Produce<RenderTexture>());
        texture->Reset();
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepth(depthFormat);
        return texture;
    }
    // One frame as the player renders it, then the back buffer read back.
    std::vector<uint8_t> RenderFrame()
    {
        RenderManager* manager = GetRenderManager();
        EXPECT_NE(manager, nullptr);
        if (manager == nullptr)
            return {};
        AimAtBackBuffer(*m_Device, kSize);
        manager->RenderOffscreenCameras();
        manager->RenderCameras(0, nullptr);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        return ReadPixels(0, 0, kSize, kSize);
    }
};
}  // namespace

// The off-screen camera "Probe" (depth -1) draws a blue badge on yellow into a 32x32 texture that
// the quad "Screen" in front of camera A shows; A (depth 0) fills the screen in dark grey with the
// screen and a green block; B (depth 1) draws a red marker on purple into the top right quarter,
// over A's picture.
TEST_F(CameraFrameRender, TwoCamerasAndAnOffscreenOneRenderInOrderIntoTheirGolden)
{
    Load(std::string("Probe @0,40,0\n") + CameraLine("depth=-1") + Quad("Badge", "0.3,40,2") +
         "A @0,0,0\n" + CameraLine("depth=0") + Quad("Screen", "-0.3,-0.2,2") + Cube("Block", "0.9,-0.6,3") +
         "B @0,-40,0\n" + CameraLine("depth=1 rectX=0.5 rectY=0.5 rectWidth=0.5 rectHeight=0.5") +
         Quad("Marker", "0,-40,2.5"));
    RenderTexture* probeTarget = MakeTarget(32, 32);
    Camera& probe = ComponentOf<Camera>("Probe");
    probe.SetTargetTexture(probeTarget);
    probe.SetBackgroundColor(ColorRGBAf(1.0f, 0.85f, 0.2f, 1.0f));
    ComponentOf<Camera>("A").SetBackgroundColor(ColorRGBAf(0.15f, 0.15f, 0.2f, 1.0f));
    ComponentOf<Camera>("B").SetBackgroundColor(ColorRGBAf(0.5f, 0.2f, 0.6f, 1.0f));
    Paint("Badge", Flat(0.1f, 0.2f, 0.9f));
    Paint("Block", Flat(0.2f, 0.8f, 0.3f));
    Paint("Marker", Flat(0.9f, 0.1f, 0.1f));
    Material* screen = MakeMaterial("FrameTextured", nullptr, ColorRGBAf());
    screen->SetTexture(ShaderPropertyName::Find("_MainTex"), probeTarget);
    Paint("Screen", screen);

    const std::vector<uint8_t> frame = RenderFrame();
    EXPECT_EQ(gRenderOrder, (std::vector<std::string>{"Probe", "A", "B"}));
    scenerender::ExpectGolden(frame, kSize, kSize, "CameraFrameTwoCameras.ppm.txt");
    // The probe's yellow through the screen at its left edge, A's grey below, B's purple and red
    // in the top right quarter.
    EXPECT_GT(At(frame, 12, 20)[0], 200);
    EXPECT_GT(At(frame, 12, 20)[1], 180);
    EXPECT_LT(At(frame, 12, 20)[2], 100);
    EXPECT_LT(At(frame, 2, 2)[0], 60);
    EXPECT_GT(At(frame, 62, 62)[2], 120);
    EXPECT_GT(At(frame, 48, 48)[0], 200);
    EXPECT_LT(At(frame, 48, 48)[1], 60);
}
