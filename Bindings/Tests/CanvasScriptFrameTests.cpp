// Canvases filled from a script's vertex lists, drawn on the OpenGL ES device (Mesa, surfaceless)
// as overlays into a 128x128 back buffer with the built-in "UI/Default" shader: each list is split
// into attribute streams and recreated through the stream calls, the streams become the renderer's
// mesh, and the read-back shows each quad in its vertex colour, cut by its clip rect, in the
// canvases' sorting order (a nested canvas without its own sorting draws with its root's). The
// classes' message handlers are registered in the player's order: a canvas and its renderers find
// their parent canvas through the transform's change message.
#include <algorithm>
#include <string>

#include "Bindings/Tests/ScriptFrameTest.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/RenderLoops/Tests/RenderLoopsFixtureShaders.h"
#include "Runtime/Image/ImageFormat.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
constexpr int32_t kSize = PlayerFrameTest::kFrameSize;
template <class T>
using ManagedList = System::Collections::Generic::List<T>;

VexraEngine::Mesh* MeshOfStreams(ManagedList<Vector3f>* positions, ManagedList<ColorRGBA32>* colors,
                                 ManagedList<Vector2f>* uv0, ManagedList<int32_t>* indices);

// What a script does to fill a renderer: the quad (x, y, w, h in canvas points) as a list of six
// vertices of the colour, split into streams, recreated into a new list and split again, the
// streams set as a new mesh's positions, colours and triangles, the mesh given to the renderer.
void FillFromScript(VexraEngine::CanvasRenderer* renderer, float x, float y, float w, float h, ColorRGBA32 color)
{
    using VexraEngine::CanvasRenderer;
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
    for (int32_t corner : {0, 1, 2, 2, 3, 0})
    {
        VexraEngine::UIVertex vertex;
        vertex.position = corners[corner];
        vertex.color = color;
        verts->Add(vertex);
    }
    auto* positions = cv::New<ManagedList<Vector3f>>();
    auto* colors = cv::New<ManagedList<ColorRGBA32>>();
    auto* uv0 = cv::New<ManagedList<Vector2f>>();
    auto* uv1 = cv::New<ManagedList<Vector2f>>();
    auto* normals = cv::New<ManagedList<Vector3f>>();
    auto* tangents = cv::New<ManagedList<Vector4f>>();
    auto* indices = cv::New<ManagedList<int32_t>>();
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    auto* recreated = cv::New<ManagedList<VexraEngine::UIVertex>>();
    CanvasRenderer::CreateUIVertexStream(recreated, positions, colors, uv0, uv1, normals, tangents, indices);
    CanvasRenderer::SplitUIVertexStreams(recreated, positions, colors, uv0, uv1, normals, tangents, indices);
    renderer->SetMesh(MeshOfStreams(positions, colors, uv0, indices));
}

// A new mesh from the streams' lists, as the UI framework fills its canvas meshes: the lists
// themselves go to the mesh, one sub-mesh of triangles.
VexraEngine::Mesh* MeshOfStreams(ManagedList<Vector3f>* positions, ManagedList<ColorRGBA32>* colors,
                                 ManagedList<Vector2f>* uv0, ManagedList<int32_t>* indices)
{
    VexraEngine::Mesh* mesh = cv::New<VexraEngine::Mesh>();
    mesh->Construct();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uv0);
    mesh->set_subMeshCount(1);
    mesh->SetTriangles(indices, 0);
    return mesh;
}

class CanvasScriptFrame : public ScriptFrameTest
{
protected:
    CanvasScriptFrame() : ScriptFrameTest(kSize, true) {}
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        if (!m_Started || HasFatalFailure())
            return;
        GetFixedSizeScreenManager().SetSize(kSize, kSize);
        Shader* shader = ReadFixtureShader(std::string(VEXRA_BUILT_SHADERS_DIR) + "/UI-Default.bin");
        ASSERT_NE(shader, nullptr);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        ASSERT_TRUE(shader->GetIsSupported());
        m_Objects.push_back(shader);
        m_Material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), m_Material);
        m_White = Object::Produce<Texture2D>();
        m_White->Reset();
        ASSERT_TRUE(m_White->InitTexture(1, 1, kTexFormatRGBA32, 0, 1, 1, 0));
        const ColorRGBA32 white(255, 255, 255, 255);
        ASSERT_TRUE(m_White->SetPixels32(0, &white, 1));
        m_White->Apply(false, false);
        m_Objects.insert(m_Objects.begin(), m_White);
    }
    void ReleaseScene() override
    {
        for (size_t i = m_Made.size(); i-- > 0;)
            if (Object* object = Object::IDToPointer(m_Made[i]))
                DestroyObject(object);
        for (Object* object : m_Objects)
            Object::Delete(object);
        DeleteFixtureBuiltinShaders();
    }
    GameObject& MakeObject(const char* name, GameObject* parent)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"RectTransform"});
        if (parent != nullptr)
            static_cast<Transform*>(go->GetTransform())->SetParent(static_cast<Transform*>(parent->GetTransform()), kLocalPositionStays);
        else
            m_Made.push_back(go->GetInstanceID());
        return *go;
    }
    UI::Canvas& MakeCanvas(const char* name, GameObject* parent)
    {
        GameObject& go = MakeObject(name, parent);
        auto* canvas = static_cast<UI::Canvas*>(AddComponent(go, UI::Canvas::GetClassTypeStatic()));
        canvas->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
        return *canvas;
    }
    // A renderer under the canvas as a script reaches it, with the material and the white texture.
    VexraEngine::CanvasRenderer* MakeRenderer(const char* name, UI::Canvas& canvas)
    {
        GameObject& go = MakeObject(name, &canvas.GetGameObject());
        auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(go, UI::CanvasRenderer::GetClassTypeStatic()));
        auto* managed = static_cast<VexraEngine::CanvasRenderer*>(Scripting::WrapperForObject(renderer));
        managed->SetMaterial(static_cast<VexraEngine::Material*>(Scripting::WrapperForObject(m_Material)),
                             static_cast<VexraEngine::Texture*>(Scripting::WrapperForObject(m_White)));
        return managed;
    }
    std::vector<uint8_t> Draw()
    {
        AimAtBackBuffer(*m_Device, kSize);
        m_Device->Clear(1 | 2, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        UI::CanvasManager& manager = UI::CanvasManager::Get();
        manager.UpdateRootRectTransforms(false);
        manager.WillRenderCanvases();
        std::vector<UI::Canvas*> pending(manager.GetRootList().begin(), manager.GetRootList().end());
        while (!pending.empty())
        {
            UI::Canvas* canvas = pending.back();
            pending.pop_back();
            canvas->SyncJobs();
            pending.insert(pending.end(), canvas->GetNestedCanvases().begin(), canvas->GetNestedCanvases().end());
        }
        manager.RenderOverlays(0);
        return ReadPixels(0, 0, kSize, kSize);
    }

    Material* m_Material = nullptr;
    Texture2D* m_White = nullptr;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_Made;
};

TEST_F(CanvasScriptFrame, ScriptFilledQuadsShowTheirColourClipAndSortingOrder)
{
    if (!m_Started)
        GTEST_SKIP() << "no OpenGL ES device";
    // "Front" first, sorted above "Back" by the script; "Nested" under "Back" without sorting of its own.
    UI::Canvas& front = MakeCanvas("Front", nullptr);
    UI::Canvas& back = MakeCanvas("Back", nullptr);
    UI::Canvas& nested = MakeCanvas("Nested", &back.GetGameObject());
    static_cast<VexraEngine::Canvas*>(Scripting::WrapperForObject(&front))->set_sortingOrder(5);
    EXPECT_EQ(nested.GetParentCanvas(), &back);
    // Canvas points run from the centre of the screen, y upwards: point (x, y) is pixel (64 + x, 64 + y).
    VexraEngine::CanvasRenderer* red = MakeRenderer("Red", back);
    FillFromScript(red, -40, -40, 60, 60, ColorRGBA32(255, 0, 0, 255));
    red->EnableRectClipping(Rectf(-40, -40, 30, 60));   // the quad's left half
    FillFromScript(MakeRenderer("Green", front), -20, -20, 50, 50, ColorRGBA32(0, 255, 0, 255));
    FillFromScript(MakeRenderer("Blue", nested), 10, 0, 40, 40, ColorRGBA32(0, 0, 255, 255));

    const std::vector<uint8_t> pixels = Draw();
    auto at = [&](int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(64 + y) * kSize + 64 + x) * 4]; };
    struct Case
    {
        const char* where;
        int32_t x, y;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {"red, inside its clip", -30, -30, 255, 0, 0},
        {"red's right half, clipped away", 0, -30, 0, 0, 0},
        {"green over red (the front canvas sorts above)", -15, -5, 0, 255, 0},
        {"green alone", 20, -15, 0, 255, 0},
        {"green over the nested canvas's blue (it sorts with its root)", 20, 20, 0, 255, 0},
        {"blue alone", 40, 35, 0, 0, 255},
        {"nothing", -50, 50, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        const uint8_t* p = at(c.x, c.y);
        EXPECT_NEAR(p[0], c.r, 3) << c.where;
        EXPECT_NEAR(p[1], c.g, 3) << c.where;
        EXPECT_NEAR(p[2], c.b, 3) << c.where;
    }
}
}  // namespace
