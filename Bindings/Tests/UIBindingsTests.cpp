// VexraEngine.Canvas and VexraEngine.CanvasRenderer through their internal calls: the names resolve
// through the table, every renderer member reaches the renderer (colour, clipping, pop
// instruction, materials with the out-of-range report, textures, mesh, clear, cull, depth and the
// moved state), the canvas members answer the effective values, the managed "SendWillRenderCanvases"
// raises willRenderCanvases from the canvases' step, and a destroyed component raises the
// null-reference exception.
#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

namespace
{
int s_WillRender = 0;
void CountWillRender() { ++s_WillRender; }

class UIBindingsTest : public BindingsDeviceTest
{
protected:
    UI::Canvas& MakeCanvas(const char* name)
    {
        GameObject* go = MakeGameObject(name);
        return *static_cast<UI::Canvas*>(AddComponent(*go, UI::Canvas::GetClassTypeStatic()));
    }
    UI::CanvasRenderer& MakeRenderer(UI::Canvas& canvas)
    {
        GameObject* go = MakeGameObject("Element", &TransformOf(&canvas.GetGameObject()));
        return *static_cast<UI::CanvasRenderer*>(AddComponent(*go, UI::CanvasRenderer::GetClassTypeStatic()));
    }
    template <class T>
    T& Make()
    {
        T* object = Object::Produce<T>();
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    // The canvases' step, then the wait for their batch jobs.
    static void Frame()
    {
        UI::CanvasWillRenderCanvases();
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
    }
};
}  // namespace

TEST_F(UIBindingsTest, NamesResolveThroughTheTable)
{
    const struct
    {
        const char* name;
        cv::InternalFunction function;
    } rows[] = {
        {"VexraEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VexraEngine.CanvasRenderer,VexraEngine.Color&)",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_INTERNAL_CALL_SetColor)},
        {"VexraEngine.CanvasRenderer::INTERNAL_CALL_GetColor",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_INTERNAL_CALL_GetColor)},
        {"VexraEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_INTERNAL_CALL_EnableRectClipping)},
        {"VexraEngine.CanvasRenderer::DisableRectClipping()",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_DisableRectClipping)},
        {"VexraEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_set_hasPopInstruction)},
        {"VexraEngine.CanvasRenderer::SetMaterial(VexraEngine.Material,System.Int32)",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_SetMaterial)},
        {"VexraEngine.CanvasRenderer::SetPopMaterial", reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_SetPopMaterial)},
        {"VexraEngine.CanvasRenderer::SetMesh(VexraEngine.Mesh)", reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_SetMesh)},
        {"VexraEngine.CanvasRenderer::get_absoluteDepth()",
         reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_get_absoluteDepth)},
        {"VexraEngine.CanvasRenderer::get_hasMoved", reinterpret_cast<cv::InternalFunction>(&CanvasRenderer_get_hasMoved)},
        {"VexraEngine.Canvas::get_renderMode()", reinterpret_cast<cv::InternalFunction>(&Canvas_get_renderMode)},
        {"VexraEngine.Canvas::set_scaleFactor(System.Single)", reinterpret_cast<cv::InternalFunction>(&Canvas_set_scaleFactor)},
        {"VexraEngine.Canvas::GetDefaultCanvasMaterial()",
         reinterpret_cast<cv::InternalFunction>(&Canvas_GetDefaultCanvasMaterial)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(cv::ResolveInternalCall(row.name), row.function) << row.name;
}

TEST_F(UIBindingsTest, RendererMembersReachTheRenderer)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::CanvasRenderer& renderer = MakeRenderer(canvas);
    ScriptingObject* self = Wrap(&renderer);
    UI::CanvasManager& manager = UI::CanvasManager::Get();
    EXPECT_EQ(ICall_CanvasRenderer_get_absoluteDepth(self), -1);

    const ColorRGBAf red(1, 0, 0, 1);
    ICall_CanvasRenderer_INTERNAL_CALL_SetColor(self, &red);
    ColorRGBAf read(0, 0, 0, 0);
    ICall_CanvasRenderer_INTERNAL_CALL_GetColor(self, &read);
    EXPECT_EQ(read, red);
    const Rectf clip{1, 2, 3, 4};
    ICall_CanvasRenderer_INTERNAL_CALL_EnableRectClipping(self, &clip);
    EXPECT_TRUE(renderer.GetRectClipping());
    EXPECT_EQ(renderer.GetClipRect(), clip);
    ICall_CanvasRenderer_DisableRectClipping(self);
    EXPECT_FALSE(renderer.GetRectClipping());
    ICall_CanvasRenderer_set_hasPopInstruction(self, 1);
    EXPECT_TRUE(renderer.GetHasPopInstruction());

    Material& material = Make<Material>();
    ICall_CanvasRenderer_set_materialCount(self, 2);
    EXPECT_EQ(ICall_CanvasRenderer_get_materialCount(self), 2);
    ICall_CanvasRenderer_SetMaterial(self, Wrap(&material), 1);
    EXPECT_EQ(renderer.GetMaterialID(1), material.GetInstanceID());
    ICall_CanvasRenderer_set_popMaterialCount(self, 1);
    ICall_CanvasRenderer_SetPopMaterial(self, static_cast<ScriptingObject*>(nullptr), 0);
    {
        LogCapture log;
        ICall_CanvasRenderer_SetMaterial(self, Wrap(&material), 2);
        EXPECT_EQ(log.CountOf("Failed setting material. Index is out of bounds."), 1u);
    }

    Texture2D& texture = Make<Texture2D>();
    ICall_CanvasRenderer_SetTexture(self, Wrap(&texture));
    EXPECT_EQ(renderer.GetMainTextureID(), static_cast<int32_t>(texture.GetTextureID()));
    Frame();
    ICall_CanvasRenderer_SetTexture(self, Wrap(&texture));   // the same texture: not queued
    EXPECT_FALSE(manager.IsRendererQueued(renderer));
    ICall_CanvasRenderer_SetAlphaTexture(self, Wrap(&texture));
    EXPECT_EQ(renderer.GetAlphaTextureID(), static_cast<int32_t>(texture.GetTextureID()));

    Mesh& mesh = Make<Mesh>();
    ICall_CanvasRenderer_SetMesh(self, Wrap(&mesh));
    EXPECT_EQ(renderer.GetMeshData(), &mesh.GetSharedMeshData());
    ICall_CanvasRenderer_set_cull(self, 1);
    EXPECT_EQ(ICall_CanvasRenderer_get_cull(self), 1);
    Frame();
    EXPECT_EQ(ICall_CanvasRenderer_get_absoluteDepth(self), 0);
    EXPECT_EQ(ICall_CanvasRenderer_get_hasMoved(self), 0);
    TransformOf(&renderer.GetGameObject()).SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(ICall_CanvasRenderer_get_hasMoved(self), 1);
    ICall_CanvasRenderer_Clear(self);
    EXPECT_EQ(renderer.GetMeshData(), nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_EQ(renderer.GetMainTextureID(), 0);

    DestroyObject(&renderer);
    EXPECT_MANAGED_THROW(ICall_CanvasRenderer_get_cull(self), System::NullReferenceException, "");
}

TEST_F(UIBindingsTest, CanvasMembersAnswerTheEffectiveValues)
{
    UI::Canvas& root = MakeCanvas("Root");
    root.m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    GameObject* child = MakeGameObject("Child", &TransformOf(&root.GetGameObject()));
    auto& nested = *static_cast<UI::Canvas*>(AddComponent(*child, UI::Canvas::GetClassTypeStatic()));
    ScriptingObject* rootSelf = Wrap(&root);
    ScriptingObject* self = Wrap(&nested);

    EXPECT_EQ(ICall_Canvas_get_renderMode(self), UI::kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(ICall_Canvas_get_isRootCanvas(self), 0);
    EXPECT_EQ(ICall_Canvas_get_isRootCanvas(rootSelf), 1);
    EXPECT_EQ(ICall_Canvas_get_rootCanvas(self), rootSelf);
    EXPECT_EQ(ICall_Canvas_get_worldCamera(self), nullptr);
    ICall_Canvas_set_scaleFactor(self, 0.0f);
    EXPECT_EQ(ICall_Canvas_get_scaleFactor(rootSelf), 0.0001f);
    ICall_Canvas_set_referencePixelsPerUnit(rootSelf, 50.0f);
    EXPECT_EQ(ICall_Canvas_get_referencePixelsPerUnit(self), 50.0f);
    EXPECT_EQ(ICall_Canvas_get_pixelPerfect(self), 0);
    EXPECT_EQ(ICall_Canvas_get_renderOrder(self), static_cast<int32_t>(UI::CanvasManager::Get().GetRootList().size()));
    ICall_Canvas_set_overrideSorting(self, 1);
    EXPECT_EQ(ICall_Canvas_get_overrideSorting(self), 1);
    ICall_Canvas_set_sortingOrder(self, 3);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(self), 3);
    EXPECT_EQ(ICall_Canvas_get_renderOrder(self), ICall_Canvas_get_renderOrder(rootSelf) + 1);
    ICall_Canvas_set_sortingLayerID(self, 99);   // an overlay's layer is not set
    EXPECT_EQ(ICall_Canvas_get_sortingLayerID(self), 0);
    EXPECT_EQ(ICall_Canvas_get_targetDisplay(self), 0);
    ScriptingObject* material = ICall_Canvas_GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(ICall_Canvas_GetDefaultCanvasMaterial(), material);
    EXPECT_STREQ(static_cast<Material*>(Native(material))->GetName(), "Default UI Material");
    EXPECT_NE(ICall_Canvas_GetETC1SupportedCanvasMaterial(), material);
}

TEST_F(UIBindingsTest, TheCanvasStepRaisesTheManagedWillRenderCanvases)
{
    auto* handler = VexraEngine::Canvas::WillRenderCanvases::FromLambda([] { CountWillRender(); });
    VexraEngine::Canvas::add_willRenderCanvases(handler);
    s_WillRender = 0;
    UI::CanvasWillRenderCanvases();
    EXPECT_EQ(s_WillRender, 1);
    VexraEngine::Canvas::remove_willRenderCanvases(handler);
    UI::CanvasWillRenderCanvases();
    EXPECT_EQ(s_WillRender, 1);
}
