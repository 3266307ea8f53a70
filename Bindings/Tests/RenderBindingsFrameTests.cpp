// Scripts driving a camera frame on the OpenGL ES device (SceneRenderTest.h) through the engine
// classes' rows only: a lit cube given its material by Renderer.sharedMaterial, picked at the
// centre pixel by Camera.ScreenPointToRay and Camera.RaycastTry (over a ray-cast service that hits
// renderers' Renderer.bounds), the camera rendered on demand into a render texture, and a line and
// a trail set up by their rows appearing in the frame; and a script filling a render texture of
// its own by Blit, a GL quad and DrawTexture, shown by two cameras, against golden images.
#include <algorithm>
#include <vector>

#include "Bindings/Tests/ScriptedFrameTest.h"
#include "Runtime/Core/Modules/IRaycast.h"
#include "Runtime/Core/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Tests/GoldenImage.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
constexpr int32_t kSize = 64;
constexpr int32_t kTargetSize = 32;

// Hits the nearest of the renderers' world boxes, read through Renderer.bounds as a script would.
class BoundsRaycast final : public IRaycast
{
public:
    GameObject* RaycastClosest(const Ray& ray, float distance, uint32_t layerMask) override
    {
        GameObject* nearest = nullptr;
        float best = distance;
        for (VexraEngine::Renderer* renderer : renderers)
        {
            GameObject& owner = static_cast<Component*>(Scripting::NativePointerOfWrapper(renderer))->GetGameObject();
            if ((layerMask & (1u << owner.GetLayer())) == 0)
                continue;
            const AABB box = renderer->get_bounds();
            float enter = 0.0f;
            if (Enter(ray, box, enter) && enter <= best)
            {
                best = enter;
                nearest = &owner;
            }
        }
        return nearest;
    }
    cv::ScannedVector<VexraEngine::Renderer*> renderers;

private:
    // The slab test: where the ray enters the box, false when it misses.
    static bool Enter(const Ray& ray, const AABB& box, float& enter)
    {
        float near = 0.0f;
        float far = 1e30f;
        const Vector3f low = box.GetCenter() - box.GetExtent();
        const Vector3f high = box.GetCenter() + box.GetExtent();
        for (int axis = 0; axis < 3; ++axis)
        {
            const float o = ray.GetOrigin()[axis];
            const float d = ray.GetDirection()[axis];
            if (std::abs(d) < 1e-8f)
            {
                if (o < low[axis] || o > high[axis])
                    return false;
                continue;
            }
            float t0 = (low[axis] - o) / d;
            float t1 = (high[axis] - o) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            near = std::max(near, t0);
            far = std::min(far, t1);
            if (near > far)
                return false;
        }
        enter = near;
        return true;
    }
};

class RenderBindingsFrame : public ScriptedFrameTest
{
protected:
    RenderBindingsFrame() : ScriptedFrameTest(kSize) {}
    template <class Managed, class Native>
    static Managed* ScriptSide(const char* gameObject)
    {
        return static_cast<Managed*>(Scripting::WrapperForObject(&ComponentOf<Native>(gameObject)));
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t size, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * size + x) * 4];
    }
};

TEST_F(RenderBindingsFrame, AScriptPicksALitCubeRendersOnDemandAndDrawsALineAndATrail)
{
    using scenerender::CameraLine;
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") +
                   "Sun @0,5,0\n+ Light type=1 color=\"#ffffff\" intensity=1\n" + scenerender::Cube("Box", "0,0,4") +
                   "Line @0,0,5\n+ LineRenderer\n" + "Trail @-1.4,-1.2,5\n+ TrailRenderer\n");
    auto* camera = ScriptSide<VexraEngine::Camera, Camera>("Cam");
    auto* box = ScriptSide<VexraEngine::Renderer, MeshRenderer>("Box");
    auto* line = ScriptSide<VexraEngine::LineRenderer, LineRenderer>("Line");
    auto* trail = ScriptSide<VexraEngine::TrailRenderer, TrailRenderer>("Trail");
    const ColorRGBAf clear(0.1f, 0.1f, 0.3f, 1.0f);
    camera->set_backgroundColor(clear);

    // The script's materials: a lit red cube, an orange line, a green trail.
    box->set_sharedMaterial(static_cast<VexraEngine::Material*>(
        Scripting::WrapperForObject(MakeMaterial("SceneLit", "_Color", ColorRGBAf(0.9f, 0.1f, 0.1f, 1.0f)))));
    ComponentOf<LineRenderer>("Line").Reset();
    line->set_sharedMaterial(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(Flat(0.95f, 0.6f, 0.1f))));
    line->set_positionCount(2);
    auto* ends = cv::Array<Vector3f>::New(2);
    (*ends)[0] = Vector3f(-1.4f, 1.2f, 5);
    (*ends)[1] = Vector3f(1.4f, 1.2f, 5);
    line->SetPositions(ends);
    line->set_startWidth(0.3f);
    line->set_endWidth(0.3f);
    ComponentOf<TrailRenderer>("Trail").Reset();
    ComponentOf<TrailRenderer>("Trail").GetWritableParameters().widthMultiplier = 0.25f;
    trail->set_sharedMaterial(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(Flat(0.2f, 0.9f, 0.3f))));

    // Picking: the centre pixel's ray meets the cube, a corner's meets nothing.
    BoundsRaycast raycast;
    raycast.renderers = {box, line};
    SetRaycastInterface(&raycast);
    const Vector3f centre(kSize / 2, kSize / 2, 0);
    const Ray ray = camera->ScreenPointToRay(centre);
    EXPECT_NEAR(ray.GetDirection().z, 1.0f, 1e-3f);
    EXPECT_EQ(camera->RaycastTry(ray, 100.0f, -1), static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(&ComponentOf<MeshRenderer>("Box").GetGameObject())));
    EXPECT_EQ(camera->RaycastTry(camera->ScreenPointToRay(Vector3f(1, 1, 0)), 100.0f, -1), nullptr);
    EXPECT_EQ(camera->RaycastTry(ray, 3.0f, -1), nullptr) << "the cube's face is 3.5 away";
    SetRaycastInterface(nullptr);

    // On demand into a render texture: the clear colour at the corner, the lit cube at the centre.
    RenderTexture* target = MakeTarget(kTargetSize, kTargetSize);
    camera->set_targetTexture(static_cast<VexraEngine::RenderTexture*>(Scripting::WrapperForObject(target)));
    camera->Render();
    RenderTexture::SetActive(target, 0, -1, 0, 0);
    const std::vector<uint8_t> onDemand = ReadPixels(0, 0, kTargetSize, kTargetSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    camera->set_targetTexture(nullptr);
    ASSERT_EQ(onDemand.size(), static_cast<size_t>(kTargetSize * kTargetSize * 4));
    EXPECT_NEAR(At(onDemand, kTargetSize, 1, 1)[0], 26, 3);
    EXPECT_NEAR(At(onDemand, kTargetSize, 1, 1)[2], 77, 3);
    const uint8_t* cube = At(onDemand, kTargetSize, kTargetSize / 2, kTargetSize / 2);
    EXPECT_GT(cube[0], 150);
    EXPECT_LT(cube[1], 80);

    // The frame: the trail records its moves over the frames before; the line across the top, the
    // trail below the cube, the cube in the middle.
    Transform& moving = *static_cast<Transform*>(ComponentOf<TrailRenderer>("Trail").GetGameObject().GetTransform());
    for (const Vector3f& p : {Vector3f(-0.4f, -1.2f, 5), Vector3f(0.6f, -1.2f, 5), Vector3f(1.4f, -1.2f, 5)})
    {
        RenderFrame();
        moving.SetPosition(p);
    }
    const std::vector<uint8_t> frame = RenderFrame();
    const uint8_t* lineAt = At(frame, kSize, 32, 45);
    EXPECT_GT(lineAt[0], 200);
    EXPECT_GT(lineAt[1], 120);
    const uint8_t* trailAt = At(frame, kSize, 36, 19);
    EXPECT_GT(trailAt[1], 200);
    EXPECT_LT(trailAt[0], 100);
    EXPECT_GT(At(frame, kSize, 32, 32)[0], 150);
    EXPECT_LT(At(frame, kSize, 2, 32)[0], 40);
}
}  // namespace

namespace
{
constexpr int32_t kDrawnSize = 32;

class ScriptDrawingFrame : public ScriptedFrameTest
{
protected:
    ScriptDrawingFrame() : ScriptedFrameTest(kSize) {}
    VexraEngine::Material* Managed(Material* material)
    {
        return static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(material));
    }
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int32_t x, int32_t y)
    {
        return &pixels[(static_cast<size_t>(y) * kDrawnSize + x) * 4];
    }
};

// A script fills a render texture of its own without a camera: its 2x2 texture blitted over the
// whole texture, a GL quad in a material copied from another and tinted, its texture drawn again in
// the bottom-left quarter by DrawTexture. Then two cameras (the second in the top-right quarter,
// drawn after the first) see a cube in the script's material and a quad showing the render texture.
TEST_F(ScriptDrawingFrame, BlitGLQuadAndDrawTextureFillARenderTextureTwoCamerasShowIt)
{
    using scenerender::CameraLine;
    LoadFrameScene(std::string("Cam @0,0,0\n") + CameraLine("depth=0") + "Inset @1,0,0\n" + CameraLine("depth=1") +
                   scenerender::Cube("Box", "0.4,0,4") + scenerender::Quad("Screen", "-1.1,0,3"));
    const std::string blitShader = std::string(VEXRA_BUILT_SHADERS_DIR) + "/BlitCopy.bin";
    VexraEngine::Material* copy = Managed(MakeMaterial(blitShader.c_str(), nullptr, ColorRGBAf()));

    // The script's texture: red, green, blue and white texels, point-filtered.
    auto* checker = cv::New<VexraEngine::Texture2D>();
    checker->Construct(2, 2, 4, false, false);
    Keep(static_cast<Texture2D*>(Scripting::NativePointerOfWrapper(checker)));
    auto* texels = cv::Array<ColorRGBAf>::New(4);
    (*texels)[0] = ColorRGBAf(1, 0, 0, 1);
    (*texels)[1] = ColorRGBAf(0, 1, 0, 1);
    (*texels)[2] = ColorRGBAf(0, 0, 1, 1);
    (*texels)[3] = ColorRGBAf(1, 1, 1, 1);
    checker->SetPixels(texels);
    checker->set_filterMode(0);
    checker->Apply();

    auto* drawn = cv::New<VexraEngine::RenderTexture>();
    drawn->Construct(kDrawnSize, kDrawnSize, 0);
    RenderTexture* drawnNative = Keep(static_cast<RenderTexture*>(Scripting::NativePointerOfWrapper(drawn)));
    VexraEngine::Graphics::Blit(checker, drawn, copy);

    VexraEngine::Material* yellow = cv::New<VexraEngine::Material>();
    yellow->ConstructWithMaterial(Managed(Flat(0, 0, 0)));
    Keep(static_cast<Material*>(Scripting::NativePointerOfWrapper(yellow)));
    // Set by property id, as scripts that cache the id do.
    const int32_t tint = VexraEngine::Shader::PropertyToID(CV_LIT(u"_Tint"));
    yellow->SetColor(tint, ColorRGBAf(1, 0.85f, 0.1f, 1));
    VexraEngine::Graphics::SetRenderTarget(drawn);
    VexraEngine::GL::PushMatrix();
    VexraEngine::GL::LoadOrtho();
    ASSERT_TRUE(yellow->SetPass(0));
    VexraEngine::GL::Begin(7);
    VexraEngine::GL::Vertex3(0.5f, 0.5f, 0);
    VexraEngine::GL::Vertex3(0.875f, 0.5f, 0);
    VexraEngine::GL::Vertex3(0.875f, 0.875f, 0);
    VexraEngine::GL::Vertex3(0.5f, 0.875f, 0);
    VexraEngine::GL::End();
    // DrawTexture takes whole pixels, rows from the top as the GUI counts them.
    Matrix4x4f pixels;
    pixels.SetOrtho(0, kDrawnSize, kDrawnSize, 0, -1, 100);
    VexraEngine::GL::LoadProjectionMatrix(pixels);
    VexraEngine::Graphics::DrawTexture(Rectf(2, 22, 8, 8), checker, copy);
    VexraEngine::GL::PopMatrix();
    VexraEngine::Graphics::SetRenderTarget(nullptr);

    RenderTexture::SetActive(drawnNative, 0, -1, 0, 0);
    const std::vector<uint8_t> filled = ReadPixels(0, 0, kDrawnSize, kDrawnSize);
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    ASSERT_EQ(filled.size(), static_cast<size_t>(kDrawnSize * kDrawnSize * 4));
    golden::Expect(filled, kDrawnSize, "ScriptDrawnRenderTexture.ppm.txt", 2);
    // The drawn texture's green texel over the blit's red, the quad's yellow, the blit's white.
    EXPECT_GT(At(filled, 8, 3)[1], 250);
    EXPECT_LT(At(filled, 8, 3)[0], 5);
    EXPECT_GT(At(filled, 22, 22)[0], 250);
    EXPECT_LT(At(filled, 22, 22)[2], 40);
    EXPECT_GT(At(filled, 29, 29)[2], 250);

    // The frame: the cube in the script's material, the quad showing the render texture.
    auto* main = static_cast<VexraEngine::Camera*>(Scripting::WrapperForObject(&ComponentOf<Camera>("Cam")));
    auto* inset = static_cast<VexraEngine::Camera*>(Scripting::WrapperForObject(&ComponentOf<Camera>("Inset")));
    main->set_backgroundColor(ColorRGBAf(0.1f, 0.1f, 0.3f, 1));
    inset->set_backgroundColor(ColorRGBAf(0.1f, 0.3f, 0.1f, 1));
    inset->set_rect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
    auto* box = static_cast<VexraEngine::Renderer*>(Scripting::WrapperForObject(&ComponentOf<MeshRenderer>("Box")));
    box->set_sharedMaterial(yellow);
    VexraEngine::Material* shown = Managed(MakeMaterial("ParticleAlphaBlended", "_TintColor", ColorRGBAf(1, 1, 1, 1)));
    shown->set_mainTexture(drawn);
    auto* screen = static_cast<VexraEngine::Renderer*>(Scripting::WrapperForObject(&ComponentOf<MeshRenderer>("Screen")));
    screen->set_sharedMaterial(shown);
    LogCapture log;
    const std::vector<uint8_t> frame = RenderFrame();
    EXPECT_EQ(log.Count(), 0u) << log.Console();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kSize * kSize * 4));
    golden::Expect(frame, kSize, "ScriptDrawnTwoCameras.ppm.txt", 2);
}
}  // namespace
