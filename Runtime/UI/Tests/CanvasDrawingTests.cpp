// The overlay path: a display's pass prepares the device once (stencil clear, viewport, screen
// values, GUI z-test mode 8) and draws only the overlays of that display, with the pixel projection
// of the root canvas; a display without overlays is left untouched.
#include <algorithm>
#include <cstring>

#include "Runtime/Camera/CanvasBatchIntermediateRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/UI/Tests/UITestFixture.h"

namespace
{
// Adds to UITest a global property sheet, which the overlay pass writes its GUI z-test mode into,
// and a device that records its calls by name. Recording starts in SetUp, so building the scene is
// recorded as well; tests call ClearCalls just before the step they measure.
class CanvasDrawingTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_Global = VEXRA_NEW(ShaderPropertySheet, MemLabel::Shader)(MemLabel::Shader);
        GetDefaultPassContext().m_GlobalProperties = m_Global;
        m_Device.SetRecording(true);
    }
    void TearDown() override
    {
        // The default pass context holds a plain pointer to the sheet, so it is cleared before the
        // fixture gives up its reference.
        GetDefaultPassContext().m_GlobalProperties = nullptr;
        m_Global->Release();
        UITest::TearDown();
    }
    size_t Calls(const char* name) const
    {
        // The recorded names are C strings, so they are compared by content and not by pointer.
        const std::vector<const char*>& calls = m_Device.GetCalls();
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [name](const char* c) { return std::strcmp(c, name) == 0; }));
    }
    ShaderPropertySheet* m_Global = nullptr;
};
}  // namespace

// Two overlays on display 0, one on display 1 and a world-space canvas show that each pass picks
// out its own canvases. Clear counts how often the device was prepared, and SetProjectionMatrix
// counts the batches drawn.
TEST_F(CanvasDrawingTest, EachDisplayDrawsItsOwnOverlaysAfterPreparingOnce)
{
    Material& material = MakeMaterial();
    UI::Canvas& first = MakeCanvas("First", nullptr, UI::kRenderModeScreenSpaceOverlay);
    UI::Canvas& second = MakeCanvas("Second", nullptr, UI::kRenderModeScreenSpaceOverlay);
    UI::Canvas& other = MakeCanvas("Other", nullptr, UI::kRenderModeScreenSpaceOverlay);
    other.m_TargetDisplay = 1;
    MakeCanvas("World");
    for (UI::Canvas* canvas : {&first, &second, &other})
        MakeImage("Image", canvas->GetGameObject(), material, 0, 0, 10, 10);
    UI::CanvasManager::Get().UpdateRootRectTransforms(false);
    Frame();

    m_Device.ClearCalls();
    // No canvas targets display 2, so this pass must not even clear.
    UI::CanvasManager::Get().RenderOverlays(2);
    EXPECT_EQ(Calls("Clear"), 0u);

    UI::CanvasManager::Get().RenderOverlays(0);
    EXPECT_EQ(Calls("Clear"), 1u);
    EXPECT_EQ(Calls("SetProjectionMatrix"), 2u);   // one batch of each display-0 canvas
    EXPECT_EQ(Calls("SetViewport"), 1u);
    EXPECT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecScreenParams].x, 800.0f);
    // The expected w is 1 + 1 / height, about 1.00167 for a height of 600.
    EXPECT_FLOAT_EQ(m_Device.GetBuiltinParamValues().vectors[kShaderVecScreenParams].w, 1.0f + 1.0f / 600.0f);
    const int32_t zTest = m_Global->FindFloatOffset(FastPropertyName("vexra_GUIZTestMode").index);
    // A negative offset means the property was not found, so the test stops before reading through
    // it.
    ASSERT_GE(zTest, 0);
    EXPECT_EQ(m_Global->GetFloat(zTest), 8.0f);

    // The pixel projection times the root canvas's placement: the canvas centre lands at the
    // middle of the display.
    const Vector3f centre = m_Device.GetProjectionMatrix().MultiplyPoint3(Vector3f(0, 0, 0));
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);

    m_Device.ClearCalls();
    UI::CanvasManager::Get().RenderOverlays(1);
    // The display 0 pass has already run, so a second clear shows that preparation belongs to each
    // display's pass and is not shared by the frame. The single projection is the one image of
    // Other.
    EXPECT_EQ(Calls("Clear"), 1u);
    EXPECT_EQ(Calls("SetProjectionMatrix"), 1u);
}

// Follows a nested canvas through its parent's batch list, then checks that everything released
// comes back with the next frame.
TEST_F(CanvasDrawingTest, NestedCanvasesDrawAtTheirMarkersAndReleasedResourcesRebuild)
{
    Material& material = MakeMaterial();
    UI::Canvas& root = MakeCanvas("Root", nullptr, UI::kRenderModeScreenSpaceOverlay);
    MakeImage("Back", root.GetGameObject(), material, 0, 0, 10, 10);
    UI::Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    MakeImage("Inner", nested.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    // One entry is the root's own image and the other is the marker for the nested canvas, which
    // comes second because Nested was added after Back. The marker holds no geometry of its own;
    // drawing reaches the nested canvas's batches through it.
    ASSERT_EQ(root.GetBatchData().batches.size(), 2u);
    EXPECT_EQ(root.GetBatchData().batches[1].nestedCanvas, 1);
    m_Device.ClearCalls();
    UI::CanvasManager::Get().RenderOverlays(0);
    EXPECT_EQ(Calls("SetProjectionMatrix"), 2u);   // the root's batch, then the nested canvas's

    // Nothing is marked dirty by the test afterwards, so the release itself has to leave the
    // canvases due for a rebuild in the next Frame.
    UI::ReleaseAllCanvasResources();
    EXPECT_TRUE(root.GetBatchData().batches.empty());
    EXPECT_EQ(root.GetBatchData().vertexBuffer, nullptr);
    Frame();
    EXPECT_EQ(root.GetBatchData().batches.size(), 2u);
    EXPECT_NE(root.GetBatchData().vertexBuffer, nullptr);
}

namespace
{
// A free function cannot reach the fixture's members, so the caller hands in m_Objects to have the
// new object's ID recorded there.
Camera& MakeCameraIn(std::vector<int32_t>& made, const char* name)
{
    GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
    made.push_back(go->GetInstanceID());
    return *static_cast<Camera*>(AddComponent(*go, Camera::GetClassTypeStatic()));
}
}  // namespace

TEST_F(CanvasDrawingTest, SortKeysOrderByLayerValueThenSortingOrder)
{
    // Each value is shifted by 32768 into 16 unsigned bits, the layer in the upper half and the
    // order in the lower, so negatives sort below zero. (0, 0) gives 2147516416, (0, -1) one less,
    // and (-1, 0) 65536 less: a lower layer comes first whatever the sorting order.
    EXPECT_EQ(CanvasBatchIntermediateRenderer::MakeSortKey(0, 0), 32768u * 65536u + 32768u);
    EXPECT_EQ(CanvasBatchIntermediateRenderer::MakeSortKey(0, -1), 32768u * 65536u + 32767u);
    EXPECT_EQ(CanvasBatchIntermediateRenderer::MakeSortKey(-1, 0), 32767u * 65536u + 32768u);
}

// Checks which cameras receive a canvas's batches, how those batches are numbered and keyed, and
// what becomes of the renderers when the canvas's geometry or the camera's list goes away.
TEST_F(CanvasDrawingTest, WorldCanvasesGoToEveryCameraAndCameraCanvasesToTheirOwn)
{
    Camera& eye = MakeCameraIn(m_Objects, "Eye");
    Camera& other = MakeCameraIn(m_Objects, "Other");
    Material& one = MakeMaterial();
    Material& two = MakeMaterial();
    UI::Canvas& world = MakeCanvas("World");
    MakeImage("A", world.GetGameObject(), one, 0, 0, 10, 10);
    // A second material keeps B out of A's draw, so the world canvas has two batches.
    MakeImage("B", world.GetGameObject(), two, 5, 0, 10, 10);
    UI::Canvas& screen = MakeCanvas("Screen", nullptr, UI::kRenderModeScreenSpaceCamera);
    screen.m_Camera = &eye;
    MakeImage("C", screen.GetGameObject(), one, 0, 0, 10, 10);
    UI::Canvas& empty = MakeCanvas("Empty");   // no geometry: empty bounds, no renderer
    (void)empty;
    Frame();

    UI::CanvasManager::Get().AddCanvasesToCamera(eye);
    UI::CanvasManager::Get().AddCanvasesToCamera(other);
    IntermediateRenderers& eyeList = eye.GetIntermediateRenderers();
    // Eye gets the world canvas's two batches and the screen canvas's one; Other gets only the
    // world canvas's two.
    ASSERT_EQ(eyeList.GetCount(), 3u);
    EXPECT_EQ(other.GetIntermediateRenderers().GetCount(), 2u);
    const ShaderPropertySheet* sheet = world.GetBatchData().drawItems[0].sheet;
    EXPECT_EQ(sheet->GetRefCount(), 3);   // the canvas's and one per camera's renderer
    int32_t numbers = 0;
    for (size_t i = 0; i < eyeList.GetCount(); ++i)
    {
        auto* renderer = static_cast<CanvasBatchIntermediateRenderer*>(eyeList.GetRenderer(i));
        // Summing the numbers checks them without relying on the order of the list. They run on
        // from one canvas to the next, since restarting at 1 for each would give 1 + 2 + 1.
        numbers += renderer->GetBatchNumber();
        // Both canvases keep layer 0 and order 0, so their keys are equal and only the batch
        // number tells the renderers apart.
        EXPECT_EQ(renderer->GetSortKey(), 32768u * 65536u + 32768u);
        EXPECT_EQ(renderer->GetSubBatchCount(), 1u);
    }
    EXPECT_EQ(numbers, 1 + 2 + 3);

    // The canvas's geometry going away empties its renderers; the camera's list deletes them.
    world.ReleaseResources();
    for (size_t i = 0; i < eyeList.GetCount(); ++i)
    {
        auto* renderer = static_cast<CanvasBatchIntermediateRenderer*>(eyeList.GetRenderer(i));
        // The list mixes renderers of both canvases; a missing vertex buffer picks out the emptied
        // ones.
        if (renderer->GetVertexBuffer() == nullptr)
        {
            EXPECT_EQ(renderer->GetSubBatchCount(), 0u);
        }
    }
    eyeList.Clear(0);
    other.GetIntermediateRenderers().Clear(0);
    // Each canvas keeps its own list of its renderers, so deleting them through the cameras must
    // also unlink them there. A head left over would point at a deleted renderer.
    EXPECT_EQ(world.GetBatchRenderers().head, nullptr);
    EXPECT_EQ(screen.GetBatchRenderers().head, nullptr);
}

// Follows one sheet's reference count through its holders: canvas and renderer, then the node as
// well, then canvas and node once the renderer is gone, and at last the canvas alone.
TEST_F(CanvasDrawingTest, ABatchRenderersNodeDrawsItsSubBatchesAndOutlivesTheRenderer)
{
    Camera& eye = MakeCameraIn(m_Objects, "Eye");
    Material& material = MakeMaterial();
    UI::Canvas& world = MakeCanvas("World");
    MakeImage("A", world.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    UI::CanvasManager::Get().AddCanvasesToCamera(eye);
    ASSERT_EQ(eye.GetIntermediateRenderers().GetCount(), 1u);
    auto* renderer = static_cast<CanvasBatchIntermediateRenderer*>(eye.GetIntermediateRenderers().GetRenderer(0));
    const ShaderPropertySheet* sheet = world.GetBatchData().drawItems[0].sheet;

    RenderNodeQueue queue(MemLabel::Renderer);
    queue.AppendNode();
    // The page buffer draws on the queue's allocator, so it is declared after the queue and
    // destroyed before it.
    PageBuffer pages(queue.GetPageAllocator());
    RenderNodeAddRequest request;
    request.renderer = renderer;
    request.pageBuffer = &pages;
    // AppendNode has made the slot beforehand; the request fills it, and it is read back as node
    // 0.
    ASSERT_EQ(renderer->AddAsRenderNode(queue, request), 0);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.canvasOrder, 1);
    ASSERT_NE(node.drawOne, nullptr);
    EXPECT_EQ(sheet->GetRefCount(), 3);   // the canvas, the renderer and the node

    // The renderer goes with its camera's list; the node still draws.
    eye.GetIntermediateRenderers().Clear(0);
    m_Device.ClearCalls();
    // The renderer is already deleted, so the draw can use only what the node copied or holds a
    // reference to.
    node.drawOne(queue, 0, 0, 0);
    EXPECT_EQ(Calls("SetShaderPropertiesCopied"), 1u);
    ASSERT_EQ(m_Device.GetBufferDraws().size(), 1u);
    // Drawing leaves the node's reference in place; ReleaseNodes is what gives it up.
    EXPECT_EQ(sheet->GetRefCount(), 2);
    queue.ReleaseNodes();
    EXPECT_EQ(sheet->GetRefCount(), 1);
}
