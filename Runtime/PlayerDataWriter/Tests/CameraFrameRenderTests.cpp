// The camera frame on the OpenGL ES device (Mesa, surfaceless), 64x64, as the player renders it:
// the render manager's off-screen cameras, then display 0's stack by stack, each camera culled and
// rendered through Camera::Render (clear, render loop, image filters, depth texture). Scenes are
// written as scene sources; their unlit fixture shaders are in Runtime/Player/Tests/Shaders (Frame*.shader). The
// read-backs match golden images kept as text in Runtime/Player/Tests/Golden (VEXRA_UPDATE_GOLDENS=1 rewrites
// them); cube faces are checked pixel by pixel. The image-effect chain, driven by behaviour
// scripts, is Bindings/Tests/ImageEffectFrameTests.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/MeshRenderer.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/PlayerDataWriter/Tests/SceneRenderTest.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr int32_t kSize = 64;

// The cameras' names in the order they began rendering.
std::vector<std::string> gRenderOrder;
void RecordRender(Camera& camera) { gRenderOrder.push_back(camera.GetGameObject().GetName()); }

// The depth filter's material: it blits its source into its destination with it.
Material* gDepth = nullptr;
void ShowDepth(void*, RenderTexture* source, RenderTexture* destination)
{
    Graphics::BlitMaterial(GetDefaultPassContext(), source, destination, 0, gDepth, -1, Graphics::kBlitSetTarget, -1,
                           Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

using scenerender::CameraLine;
using scenerender::Cube;
using scenerender::Quad;

const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
{
    return &pixels[(static_cast<size_t>(y) * kSize + x) * 4];
}

// The room's six walls (quads of RoomLines, 3 from the origin) and their colours.
const char* const kWalls[6] = {"PX", "NX", "PY", "NY", "PZ", "NZ"};
const ColorRGBAf kWallColours[6] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}};
std::string RoomLines()
{
    return Quad("PX", "3,0,0") + Quad("NX", "-3,0,0") + Quad("PY", "0,3,0") + Quad("NY", "0,-3,0") + Quad("PZ", "0,0,3") +
           Quad("NZ", "0,0,-3");
}

class CameraFrameRender : public SceneRenderTest
{
protected:
    CameraFrameRender() : SceneRenderTest(kSize) {}

    // Each wall in its flat colour, facing the origin (the quads lie in the xy plane: the side
    // ones turn about y, the top and bottom ones about x), scaled.
    void LoadMirrorRoom(const char* mirrorShader);
    void PaintRoom(float scale)
    {
        const float half = 0.70710678f;
        const Quaternionf aboutY(0, half, 0, half), aboutX(half, 0, 0, half);
        const Quaternionf turns[6] = {aboutY, aboutY, aboutX, aboutX, Quaternionf::identity, Quaternionf::identity};
        for (int32_t i = 0; i < 6; ++i)
        {
            Paint(kWalls[i], Flat(kWallColours[i].r, kWallColours[i].g, kWallColours[i].b));
            Transform& transform = ComponentOf<Transform>(kWalls[i]);
            transform.SetLocalRotation(turns[i]);
            transform.SetLocalScale(Vector3f(scale, scale, scale));
        }
    }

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
        if (m_Quality != nullptr)
            SetGameManager(kQualitySettings, nullptr);
        GetGlobalCallbackArrays().cameraPreRender.Unregister(&RecordRender);
        gDepth = nullptr;
        SceneRenderTest::TearDown();
    }

    QualitySettings* m_Quality = nullptr;
};
}  // namespace

// The off-screen camera "Probe" (depth -1) draws a blue badge on yellow into a 32x32 texture that
// the quad "Screen" in front of camera A shows; A (depth 0) fills the screen in dark grey with the
// screen and a green block; B (depth 1) draws a red marker on purple into the top right quarter,
// over A's picture.
TEST_F(CameraFrameRender, TwoCamerasAndAnOffscreenOneRenderInOrderIntoTheirGolden)
{
    LoadFrameScene(std::string("Probe @0,40,0\n") + CameraLine("depth=-1") + Quad("Badge", "0.3,40,2") +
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
    // The built-in default shader: its colour (white) times the texture.
    Material* screen = MakeMaterial((std::string(VEXRA_BUILT_SHADERS_DIR) + "/Standard.bin").c_str(), "_Color",
                                    ColorRGBAf(1, 1, 1, 1));
    screen->SetTexture(ShaderPropertyName::Find("_MainTex"), probeTarget);
    Paint("Screen", screen);

    const std::vector<uint8_t> frame = RenderFrame();
    EXPECT_EQ(gRenderOrder, (std::vector<std::string>{"Probe", "A", "B"}));
    golden::Expect(frame, kSize, "CameraFrameTwoCameras.ppm.txt", 2);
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

// The depth texture of a forward camera, linearised by a final image filter that shows
// "_CameraDepthTexture" while the camera renders: a near quad dark, a farther cube lighter, the
// empty background (the far plane) white.
TEST_F(CameraFrameRender, AForwardCamerasDepthTextureReadBackAsColourMatchesItsGolden)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + Quad("Near", "-0.5,-0.4,2") + Cube("Far", "1,0.6,6"));
    Camera& camera = ComponentOf<Camera>("Cam");
    camera.SetDepthTextureMode(Camera::kDepthTexDepth);
    Paint("Near", Flat(0.9f, 0.1f, 0.1f));
    Paint("Far", Flat(0.1f, 0.8f, 0.2f));
    gDepth = MakeMaterial("FrameDepth", nullptr, ColorRGBAf());
    camera.AddImageFilter(ImageFilter{&camera, &ShowDepth, false, false});

    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "CameraFrameDepthTexture.ppm.txt", 2);
    EXPECT_EQ(camera.GetDepthTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    // Linear depth over the far plane (10): the quad at 2 (0.2), the cube's front at 5.5 (0.55).
    EXPECT_NEAR(At(frame, 20, 22)[0], 51, 4);
    EXPECT_NEAR(At(frame, 44, 40)[0], 140, 4);
    EXPECT_GT(At(frame, 2, 62)[0], 250);
    EXPECT_EQ(At(frame, 20, 22)[0], At(frame, 20, 22)[2]);
}

// Six planes of six colours around a camera, one on each axis, rendered into a readable cube map
// and into a cube render texture: each face's centre pixel has its plane's colour; the camera is
// as it was.
TEST_F(CameraFrameRender, SixColouredPlanesRenderedIntoACubeMapGiveEachFaceItsCentreColour)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + RoomLines());
    // Large enough to fill the face's centre at distance 3.
    PaintRoom(4.0f);
    Camera& camera = ComponentOf<Camera>("Cam");
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    const float fieldOfView = camera.GetFieldOfView();
    // A readable cube map (faces read back into its pixels) and a cube render texture (faces
    // blitted in, each read back from the device).
    Cubemap* cube = Keep(Object::Produce<Cubemap>());
    ASSERT_TRUE(cube->InitTexture(16, 16, 4, 0, 6, 1, 0));
    cube->SetIsReadable(true);
    RenderTexture* cubeTexture = MakeTarget(16, 16, 0);
    cubeTexture->SetDimension(kTexDimCube);
    for (Texture* target : {static_cast<Texture*>(cube), static_cast<Texture*>(cubeTexture)})
    {
        SCOPED_TRACE(target == cube ? "cube map" : "cube render texture");
        {
            // The device's viewport and scissor come back after the faces.
            GfxDevice& device = CurrentGraphicsDevice();
            const RectInt viewport{1, 2, 20, 10}, scissor{3, 4, 5, 6};
            device.SetViewport(viewport);
            device.SetScissorRect(scissor);
            LogCapture log;
            ASSERT_TRUE(camera.RenderToCubemap(target, 63));
            EXPECT_FALSE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
            EXPECT_EQ(device.GetViewport(), viewport);
            EXPECT_TRUE(device.IsScissorEnabled());
            EXPECT_EQ(device.GetScissorRect(), scissor);
            device.DisableScissor();
        }
        for (int32_t face = 0; face < 6; ++face)
        {
            SCOPED_TRACE(kWalls[face]);
            ColorRGBA32 centre;
            if (target == cube)
                ASSERT_TRUE(cube->GetPixels32Rect(8, 8, 1, 1, 0, &centre, face));
            else
            {
                RenderTexture::SetActive(cubeTexture, 0, face, 0, 0);
                const std::vector<uint8_t> pixel = ReadPixels(8, 8, 1, 1);
                centre = ColorRGBA32(pixel[0], pixel[1], pixel[2], pixel[3]);
            }
            EXPECT_EQ(centre.r, kWallColours[face].r > 0 ? 255 : 0);
            EXPECT_EQ(centre.g, kWallColours[face].g > 0 ? 255 : 0);
            EXPECT_EQ(centre.b, kWallColours[face].b > 0 ? 255 : 0);
        }
    }
    EXPECT_EQ(camera.GetFieldOfView(), fieldOfView);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

// A camera whose target texture cannot be created (larger than the device's render textures)
// renders into the back buffer instead, and the creation failure is logged.
TEST_F(CameraFrameRender, ACameraWhoseTargetCannotBeCreatedRendersToTheBackBufferAndLogs)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0"));
    const int32_t tooLarge = GetGraphicsCaps().maxRenderTextureSize + 1000;
    RenderTexture* target = MakeTarget(tooLarge, tooLarge);
    Camera& camera = ComponentOf<Camera>("Cam");
    camera.SetTargetTexture(target);
    camera.SetBackgroundColor(ColorRGBAf(0.2f, 0.6f, 0.4f, 1.0f));

    LogCapture log;
    const std::vector<uint8_t> frame = RenderFrame();
    EXPECT_EQ(gRenderOrder, (std::vector<std::string>{"Cam"}));
    EXPECT_TRUE(log.Contains("RenderTexture.Create failed: requested size is too large."));
    EXPECT_FALSE(target->IsCreated());
    EXPECT_NEAR(At(frame, 32, 32)[0], 51, 2);
    EXPECT_NEAR(At(frame, 32, 32)[1], 153, 2);
    EXPECT_NEAR(At(frame, 32, 32)[2], 102, 2);
}

namespace
{
// A final image filter that only copies: it makes its camera render into an intermediate texture.
void PassThrough(void*, RenderTexture* source, RenderTexture* destination)
{
    Graphics::Blit(GetDefaultPassContext(), source, destination, 0, false);
}
}  // namespace

// A camera that clears depth only, or nothing, draws over what its target already holds, also
// when it renders into an intermediate texture: the back buffer's orange goes into the
// intermediate first and comes back around the quad. A solid-colour clear covers it.
TEST_F(CameraFrameRender, ACameraThatKeepsItsTargetDrawsOverItThroughTheIntermediate)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + Quad("Q", "0,0,2"));
    Camera& camera = ComponentOf<Camera>("Cam");
    camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.6f, 1.0f));
    camera.AddImageFilter(ImageFilter{&camera, &PassThrough, false, false});
    Paint("Q", Flat(0.1f, 0.8f, 0.2f));
    struct Case
    {
        uint32_t clearFlags;
        uint8_t corner[3];
    };
    for (const Case& c : {Case{Camera::kDepthOnly, {255, 128, 0}}, Case{Camera::kDontClear, {255, 128, 0}},
                          Case{Camera::kSolidColor, {26, 26, 153}}})
    {
        camera.SetClearFlags(c.clearFlags);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        AimAtBackBuffer(*m_Device, kSize);
        m_Device->Clear(1 | 2 | 4, ColorRGBAf(1.0f, 128.0f / 255.0f, 0.0f, 1.0f), 1.0f, 0);
        const std::vector<uint8_t> frame = RenderFrame();
        for (int32_t channel = 0; channel < 3; ++channel)
        {
            EXPECT_NEAR(At(frame, 2, 2)[channel], c.corner[channel], 2) << "clear flags " << c.clearFlags;
            EXPECT_NEAR(At(frame, 61, 61)[channel], c.corner[channel], 2) << "clear flags " << c.clearFlags;
        }
        EXPECT_GT(At(frame, 32, 32)[1], 180) << "the quad over it, clear flags " << c.clearFlags;
        EXPECT_LT(At(frame, 32, 32)[0], 60) << "clear flags " << c.clearFlags;
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    }
}

// A material given no textures samples the device's defaults: "_MainTex", whose shader names
// "white", reads white; "_Detail", whose name is no built-in texture, reads the 2D default's grey
// (128). The tint's blue comes through as given.
TEST_F(CameraFrameRender, TexturesAMaterialWasNotGivenReadTheirDefaults)
{
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + Quad("Q", "0,0,2"));
    Paint("Q", MakeMaterial("FrameTextured", "_Tint", ColorRGBAf(0.0f, 0.0f, 0.4f, 1.0f)));
    const std::vector<uint8_t> frame = RenderFrame();
    EXPECT_EQ(At(frame, 32, 32)[0], 255);
    EXPECT_NEAR(At(frame, 32, 32)[1], 128, 1);
    EXPECT_NEAR(At(frame, 32, 32)[2], 102, 1);
}

namespace
{
// A sphere of radius 0.5 (lat-long, outward normals) in the frame tests' mesh source form.
std::string SphereMesh()
{
    constexpr int32_t kRings = 12, kSegments = 16;
    std::string vertices = "vertices\n", normals = "normals\n", triangles = "submesh triangles\n";
    for (int32_t ring = 0; ring <= kRings; ++ring)
        for (int32_t segment = 0; segment <= kSegments; ++segment)
        {
            const float theta = 3.14159265f * float(ring) / kRings, phi = 6.2831853f * float(segment) / kSegments;
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            vertices += std::to_string(0.5f * n.x) + " " + std::to_string(0.5f * n.y) + " " + std::to_string(0.5f * n.z) + "\n";
            normals += std::to_string(n.x) + " " + std::to_string(n.y) + " " + std::to_string(n.z) + "\n";
        }
    for (int32_t ring = 0; ring < kRings; ++ring)
        for (int32_t segment = 0; segment < kSegments; ++segment)
        {
            const int32_t a = ring * (kSegments + 1) + segment, b = a + kSegments + 1;
            triangles += std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(a + 1) + "\n" +
                         std::to_string(a + 1) + " " + std::to_string(b) + " " + std::to_string(b + 1) + "\n";
        }
    return "Mesh name=\"sphere\"\n" + vertices + normals + triangles;
}


// A realtime probe refreshed every frame, all faces at once, at the game object's position.
ReflectionProbe* AddRealtimeProbe(const char* gameObject, const Vector3f& boxSize, const Vector3f& boxOffset)
{
    core::string error;
    auto* probe = static_cast<ReflectionProbe*>(AddComponentByName(*scenetest::FindByName(gameObject), "ReflectionProbe", &error));
    EXPECT_NE(probe, nullptr) << error.c_str();
    if (probe == nullptr)
        return nullptr;
    probe->SetMode(ReflectionProbe::kModeRealtime);
    probe->SetRefreshMode(ReflectionProbe::kRefreshEveryFrame);
    probe->SetTimeSlicingMode(ReflectionProbe::kTimeSlicingNone);
    probe->SetResolution(32);
    probe->SetBoxSize(boxSize);
    probe->SetBoxOffset(boxOffset);
    probe->SetEnabled(false);
    probe->SetEnabled(true);
    return probe;
}

// Per pixel the expected colour, each channel within 3.
struct MirroredPixel
{
    int32_t x, y;
    int32_t r, g, b;
};
void ExpectPixels(const std::vector<uint8_t>& frame, std::initializer_list<MirroredPixel> pixels)
{
    for (const MirroredPixel& m : pixels)
    {
        SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
        EXPECT_NEAR(At(frame, m.x, m.y)[0], m.r, 3);
        EXPECT_NEAR(At(frame, m.x, m.y)[1], m.g, 3);
        EXPECT_NEAR(At(frame, m.x, m.y)[2], m.b, 3);
    }
}
}  // namespace

// The mirror room: six coloured walls that meet around the camera, a mirror sphere (the shader
// given) in front of it and the empty game objects "Probe" and "ProbeB" at the camera; the
// quality level lets realtime probes refresh.
void CameraFrameRender::LoadMirrorRoom(const char* mirrorShader)
{
    const std::string sphere = SphereMesh();
    Load(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + RoomLines() +
             "Mirror @0,0,1.6\n+ MeshFilter mesh=\"sphere.mesh\"\n+ MeshRenderer\nProbe @0,0,0\nProbeB @0,0,0\n",
         {{"quad.mesh", scenerender::kQuadMesh}, {"sphere.mesh", sphere.c_str()}});
    MapBlitCopyShader();
    PaintRoom(6.5f);   // walls that meet: every reflected ray finds one
    Paint("Mirror", MakeMaterial(mirrorShader, nullptr, ColorRGBAf()));
    ComponentOf<Camera>("Cam").SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    ASSERT_EQ(GetQualitySettingsIfExists(), nullptr);
    m_Quality = Keep(Object::Produce<QualitySettings>());
    m_Quality->Reset();
    ASSERT_LT(m_Quality->GetCurrentIndex(), int32_t(m_Quality->GetLevels().size()));
    m_Quality->GetLevels()[m_Quality->GetCurrentIndex()].realtimeReflectionProbes = true;
    SetGameManager(kQualitySettings, m_Quality);
}

// A room of six coloured walls around the camera, a realtime probe at the camera refreshed every
// frame, and a mirror sphere in front: the camera frame renders the probe's faces first (the
// render manager's off-screen pass), then the sphere with that probe as its first reflection
// probe (the forward loop's per-node probe values, read by the shader as a built-in texture),
// showing the wall behind the camera in its middle and the side walls, the floor and the ceiling
// towards its rim (rows count from the bottom).
TEST_F(CameraFrameRender, AMirrorSphereShowsTheRoomThroughARealtimeProbe)
{
    LoadMirrorRoom("FrameReflective");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(AddRealtimeProbe("Probe", Vector3f(10, 10, 10), Vector3f::zero), nullptr);
    RenderFrame();   // the first frame's probe refresh
    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "CameraFrameMirrorSphere.ppm.txt", 3);
    ExpectPixels(frame, {{32, 32, 0, 255, 255}, {20, 32, 0, 255, 0}, {44, 32, 255, 0, 0}, {32, 20, 255, 255, 0},
                         {32, 44, 0, 0, 255}});
}

// Two overlapping probes: the room's (its box holds the whole sphere) and one that sees only its
// white background (its box holds half the sphere). Their weights, the shared volumes 1 and 0.5,
// give the room's probe the first slot and the blend 1 / 1.5: every mirrored colour is two
// thirds the wall's and one third white.
TEST_F(CameraFrameRender, TwoOverlappingProbesBlendByTheirWeights)
{
    LoadMirrorRoom("FrameReflectiveBlend");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(AddRealtimeProbe("Probe", Vector3f(10, 10, 10), Vector3f::zero), nullptr);
    ReflectionProbe* white = AddRealtimeProbe("ProbeB", Vector3f(2, 10, 10), Vector3f(-1, 0, 1.6f));
    ASSERT_NE(white, nullptr);
    white->SetCullingMask(0);
    white->SetClearFlags(2);
    white->SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
    RenderFrame();
    const std::vector<uint8_t> frame = RenderFrame();
    golden::Expect(frame, kSize, "CameraFrameMirrorTwoProbes.ppm.txt", 3);
    ExpectPixels(frame, {{32, 32, 85, 255, 255}, {20, 32, 85, 255, 85}, {44, 32, 255, 85, 85}});
}
