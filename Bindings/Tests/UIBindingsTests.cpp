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
// Shared by the tests that count sends, so a test sets it to zero before it starts counting.
int s_WillRender = 0;
void CountWillRender() { ++s_WillRender; }

// Adds canvas helpers to the device fixture. Objects are built natively, wrapped for the internal
// calls, and then checked from either side. What the canvases compute in their step, such as
// depth, can be read only after Frame.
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
        // The renderer's object is parented below the canvas's object, which is what ties the
        // renderer to that canvas. Repeated calls add further children with the same name.
        GameObject* go = MakeGameObject("Element", &TransformOf(&canvas.GetGameObject()));
        return *static_cast<UI::CanvasRenderer*>(AddComponent(*go, UI::CanvasRenderer::GetClassTypeStatic()));
    }
    template <class T>
    T& Make()
    {
        // Produce alone does not finish the object: Reset gives it its default state before use.
        // Its ID goes into m_Made, so the caller does not keep track of it.
        T* object = Object::Produce<T>();
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }
    // The canvases' step, then the wait for their batch jobs.
    static void Frame()
    {
        UI::CanvasWillRenderCanvases();
        // The step leaves batch jobs running, and a test that read depths or changed a renderer
        // before they ended would race with them. Only root canvases are waited for.
        for (UI::Canvas* canvas : UI::CanvasManager::Get().GetRootList())
            canvas->SyncJobs();
    }
};
}  // namespace

TEST_F(UIBindingsTest, NamesResolveThroughTheTable)
{
    // The rows mix bare names with names that carry a parameter list, including empty ones, since
    // both forms must lead to the same kind of entry.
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
    // A renderer that has not been through a canvas step has no depth yet, which reads as -1.
    // After the Frame further down it reads 0, as the first element of its canvas.
    EXPECT_EQ(ICall_CanvasRenderer_get_absoluteDepth(self), -1);

    const ColorRGBAf red(1, 0, 0, 1);
    ICall_CanvasRenderer_INTERNAL_CALL_SetColor(self, &red);
    // Starts with values other than red, so the comparison passes only if the getter really wrote
    // the colour.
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
    // With two slots, index 1 is the last valid one and index 2, used below, is the first one
    // outside.
    ICall_CanvasRenderer_set_materialCount(self, 2);
    EXPECT_EQ(ICall_CanvasRenderer_get_materialCount(self), 2);
    ICall_CanvasRenderer_SetMaterial(self, Wrap(&material), 1);
    EXPECT_EQ(renderer.GetMaterialID(1), material.GetInstanceID());
    ICall_CanvasRenderer_set_popMaterialCount(self, 1);
    // A null material is a legal argument here and must pass without an exception.
    ICall_CanvasRenderer_SetPopMaterial(self, static_cast<ScriptingObject*>(nullptr), 0);
    {
        // The capture covers only the one bad call, so the count of 1 belongs to it. The index
        // error is logged and not thrown, unlike the null-reference case at the end.
        LogCapture log;
        ICall_CanvasRenderer_SetMaterial(self, Wrap(&material), 2);
        EXPECT_EQ(log.CountOf("Failed setting material. Index is out of bounds."), 1u);
    }

    Texture2D& texture = Make<Texture2D>();
    ICall_CanvasRenderer_SetTexture(self, Wrap(&texture));
    EXPECT_EQ(renderer.GetMainTextureID(), static_cast<int32_t>(texture.GetTextureID()));
    // The setters above queued the renderer. This frame empties the queue, so the check after the
    // next call sees only what that call did.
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
    // The renderer is culled at this point and still receives a depth. The frame also settles the
    // moved state, so hasMoved is 0 until the local position changes below.
    Frame();
    EXPECT_EQ(ICall_CanvasRenderer_get_absoluteDepth(self), 0);
    EXPECT_EQ(ICall_CanvasRenderer_get_hasMoved(self), 0);
    TransformOf(&renderer.GetGameObject()).SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(ICall_CanvasRenderer_get_hasMoved(self), 1);
    // Clear drops the mesh, the material slots and the main texture together: the count goes from
    // 2 to 0 and does not leave empty slots behind.
    ICall_CanvasRenderer_Clear(self);
    EXPECT_EQ(renderer.GetMeshData(), nullptr);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    EXPECT_EQ(renderer.GetMainTextureID(), 0);

    // Only the component is destroyed, not its object. The wrapper outlives it, and a call through
    // the wrapper must throw and not reach freed memory.
    DestroyObject(&renderer);
    EXPECT_MANAGED_THROW(ICall_CanvasRenderer_get_cull(self), System::NullReferenceException, "");
}

TEST_F(UIBindingsTest, CanvasMembersAnswerTheEffectiveValues)
{
    UI::Canvas& root = MakeCanvas("Root");
    root.m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    // A canvas on an object below another canvas is nested. Most of the following values belong to
    // the root and are read or set through the nested one.
    GameObject* child = MakeGameObject("Child", &TransformOf(&root.GetGameObject()));
    auto& nested = *static_cast<UI::Canvas*>(AddComponent(*child, UI::Canvas::GetClassTypeStatic()));
    ScriptingObject* rootSelf = Wrap(&root);
    ScriptingObject* self = Wrap(&nested);

    EXPECT_EQ(ICall_Canvas_get_renderMode(self), UI::kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(ICall_Canvas_get_isRootCanvas(self), 0);
    EXPECT_EQ(ICall_Canvas_get_isRootCanvas(rootSelf), 1);
    EXPECT_EQ(ICall_Canvas_get_rootCanvas(self), rootSelf);
    EXPECT_EQ(ICall_Canvas_get_worldCamera(self), nullptr);
    // The write goes through the nested canvas but lands on the root, where 0 is raised to the
    // lower limit of 0.0001.
    ICall_Canvas_set_scaleFactor(self, 0.0f);
    EXPECT_EQ(ICall_Canvas_get_scaleFactor(rootSelf), 0.0001f);
    // The opposite direction: set on the root, read through the nested canvas.
    ICall_Canvas_set_referencePixelsPerUnit(rootSelf, 50.0f);
    EXPECT_EQ(ICall_Canvas_get_referencePixelsPerUnit(self), 50.0f);
    EXPECT_EQ(ICall_Canvas_get_pixelPerfect(self), 0);
    // While the nested canvas does not override sorting it shares the root's render order, which
    // here equals the number of root canvases. With a single root that is 1.
    EXPECT_EQ(ICall_Canvas_get_renderOrder(self), static_cast<int32_t>(UI::CanvasManager::Get().GetRootList().size()));
    ICall_Canvas_set_overrideSorting(self, 1);
    EXPECT_EQ(ICall_Canvas_get_overrideSorting(self), 1);
    ICall_Canvas_set_sortingOrder(self, 3);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(self), 3);
    // Overriding sorting gives the nested canvas a place of its own directly after its root, for
    // example 2 after 1.
    EXPECT_EQ(ICall_Canvas_get_renderOrder(self), ICall_Canvas_get_renderOrder(rootSelf) + 1);
    ICall_Canvas_set_sortingLayerID(self, 99);   // an overlay's layer is not set
    EXPECT_EQ(ICall_Canvas_get_sortingLayerID(self), 0);
    EXPECT_EQ(ICall_Canvas_get_targetDisplay(self), 0);
    ScriptingObject* material = ICall_Canvas_GetDefaultCanvasMaterial();
    ASSERT_NE(material, nullptr);
    // The default material is shared: a second call returns the same wrapper and does not create
    // another material. The ETC1 variant below is a separate one.
    EXPECT_EQ(ICall_Canvas_GetDefaultCanvasMaterial(), material);
    EXPECT_STREQ(static_cast<Material*>(Native(material))->GetName(), "Default UI Material");
    EXPECT_NE(ICall_Canvas_GetETC1SupportedCanvasMaterial(), material);
}

TEST_F(UIBindingsTest, TheCanvasStepRaisesTheManagedWillRenderCanvases)
{
    // The delegate is kept in a variable because removal needs the same handler that was added.
    auto* handler = VexraEngine::Canvas::WillRenderCanvases::FromLambda([] { CountWillRender(); });
    VexraEngine::Canvas::add_willRenderCanvases(handler);
    s_WillRender = 0;
    // The step is called directly, without Frame, as this test makes no canvas whose jobs need
    // waiting for. The event is raised all the same.
    UI::CanvasWillRenderCanvases();
    EXPECT_EQ(s_WillRender, 1);
    VexraEngine::Canvas::remove_willRenderCanvases(handler);
    UI::CanvasWillRenderCanvases();
    EXPECT_EQ(s_WillRender, 1);
}

namespace
{
// The sorting order is 16 bits (a setter's integer cut to it); a nested canvas reads the order of
// the nearest canvas above it that overrides sorting, else its root's, and its own once it does.
TEST_F(UIBindingsTest, SortingOrdersAreSixteenBitsAndNestedCanvasesFollowTheirSortingRoot)
{
    UI::Canvas& root = MakeCanvas("Root");
    root.m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    // Builds a chain root, middle, leaf, so that a value the leaf reads has to pass a canvas in
    // between.
    auto nest = [this](UI::Canvas& parent, const char* name) -> UI::Canvas& {
        GameObject* go = MakeGameObject(name, &TransformOf(&parent.GetGameObject()));
        return *static_cast<UI::Canvas*>(AddComponent(*go, UI::Canvas::GetClassTypeStatic()));
    };
    UI::Canvas& middle = nest(root, "Middle");
    UI::Canvas& leaf = nest(middle, "Leaf");
    ScriptingObject* rootSelf = Wrap(&root);
    ScriptingObject* middleSelf = Wrap(&middle);
    ScriptingObject* leafSelf = Wrap(&leaf);

    // Values wrap modulo 65536 into the signed range: 40000 - 65536 = -25536, -40000 + 65536 =
    // 25536, and 65541 - 65536 = 5. 32767 is the largest value that stays as it is. The last row
    // leaves the root at -7, which the checks after the loop rely on.
    const struct
    {
        int32_t set;
        int32_t reads;
    } orders[] = {{40000, -25536}, {-40000, 25536}, {32767, 32767}, {65536 + 5, 5}, {-7, -7}};
    for (const auto& row : orders)
    {
        ICall_Canvas_set_sortingOrder(rootSelf, row.set);
        EXPECT_EQ(ICall_Canvas_get_sortingOrder(rootSelf), row.reads) << row.set;
        EXPECT_EQ(ICall_Canvas_get_sortingOrder(leafSelf), row.reads) << row.set;   // the root's
    }
    // Once the middle canvas overrides sorting it reads its own order, 40001 - 65536 = -25535, and
    // the leaf below follows it. The root's -7 is untouched.
    ICall_Canvas_set_overrideSorting(middleSelf, 1);
    ICall_Canvas_set_sortingOrder(middleSelf, 40001);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(middleSelf), -25535);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(leafSelf), -25535);   // the nearest overriding ancestor
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(rootSelf), -7);
    ICall_Canvas_set_overrideSorting(leafSelf, 1);
    ICall_Canvas_set_sortingOrder(leafSelf, 12);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(leafSelf), 12);
    // Without the override the middle canvas reads the root's order again, whatever was set on it
    // before.
    ICall_Canvas_set_overrideSorting(middleSelf, 0);
    EXPECT_EQ(ICall_Canvas_get_sortingOrder(middleSelf), -7);
}

using VexraEngine::CanvasRenderer;
// Lets the tests name the managed list type briefly; its version and capacity members are checked
// below as well as its contents.
template <class T>
using ManagedList = System::Collections::Generic::List<T>;

// The attribute lists of a split, each new.
struct Streams
{
    // Member initialisers allocate a fresh managed list per Streams object, so a test case cannot
    // see elements left over from an earlier one.
    ManagedList<Vector3f>* positions = cv::New<ManagedList<Vector3f>>();
    ManagedList<ColorRGBA32>* colors = cv::New<ManagedList<ColorRGBA32>>();
    ManagedList<Vector2f>* uv0 = cv::New<ManagedList<Vector2f>>();
    ManagedList<Vector2f>* uv1 = cv::New<ManagedList<Vector2f>>();
    ManagedList<Vector3f>* normals = cv::New<ManagedList<Vector3f>>();
    ManagedList<Vector4f>* tangents = cv::New<ManagedList<Vector4f>>();
    ManagedList<int32_t>* indices = cv::New<ManagedList<int32_t>>();
    void Split(ManagedList<VexraEngine::UIVertex>* verts)
    {
        // Here the vertices are the input and the lists are the output. The index list is filled
        // with 0, 1, 2 and so on, one entry per vertex.
        CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    }
    void Create(ManagedList<VexraEngine::UIVertex>* verts)
    {
        // The reverse of Split with the same argument order: the index list picks which stream
        // elements become vertices, and the given vertex list is overwritten with them.
        CanvasRenderer::CreateUIVertexStream(verts, positions, colors, uv0, uv1, normals, tangents, indices);
    }
};

// Builds a vertex whose fields reveal its number and their place, so a mixed-up stream or
// component shows. For n = 3 the position is (3, 3.5, -3) and the red channel 3. Red is cut to 8
// bits, so n should stay within 0 to 255.
VexraEngine::UIVertex NumberedVertex(int32_t n)
{
    VexraEngine::UIVertex vertex;
    const float f = static_cast<float>(n);
    vertex.position = Vector3f(f, f + 0.5f, -f);
    vertex.normal = Vector3f(0, f, 1);
    vertex.color = ColorRGBA32(static_cast<uint8_t>(n), 2, 3, 255);
    vertex.uv0 = Vector2f(f, 1);
    vertex.uv1 = Vector2f(2, f);
    // The streams carry neither uv2 nor uv3. Nonzero values here make it visible that a recreated
    // vertex has them zeroed and not copied.
    vertex.uv2 = Vector2f(7, 7);
    vertex.uv3 = Vector2f(8, 8);
    vertex.tangent = Vector4f(f, 0, 0, -1);
    return vertex;
}

TEST_F(UIBindingsTest, VertexListsSplitIntoStreamsAndAreRecreatedByIndex)
{
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    Streams streams;
    // An empty list: every output empty, the index list's version one further.
    const int32_t version = streams.indices->_version;
    CanvasRenderer::SplitIndiciesStreamsInternal(verts, streams.indices);
    EXPECT_EQ(streams.indices->get_Count(), 0);
    EXPECT_EQ(streams.indices->_version, version + 1);

    // Vertices are numbered from 1, so element k carries the number k + 1. This keeps element
    // values apart from the indices 0, 1 and 2 that Split writes.
    for (int32_t n = 0; n < 3; ++n)
        verts->Add(NumberedVertex(n + 1));
    streams.Split(verts);
    ASSERT_EQ(streams.positions->get_Count(), 3);
    EXPECT_EQ(streams.positions->get_Item(2), Vector3f(3, 3.5f, -3));
    EXPECT_EQ(streams.normals->get_Item(1), Vector3f(0, 2, 1));
    EXPECT_EQ(streams.colors->get_Item(0).r, 1);
    EXPECT_EQ(streams.uv1->get_Item(2), Vector2f(2, 3));
    EXPECT_EQ(streams.tangents->get_Item(1).x, 2.0f);
    EXPECT_EQ(streams.indices->get_Count(), 3);
    EXPECT_EQ(streams.indices->get_Item(2), 2);

    // Indices 2, 0: two vertices from the third and first elements, uv2 and uv3 zero.
    streams.indices->Clear();
    streams.indices->Add(2);
    streams.indices->Add(0);
    // The source list doubles as the target. It still holds three vertices and must end with
    // exactly two, not five.
    streams.Create(verts);
    ASSERT_EQ(verts->get_Count(), 2);
    const VexraEngine::UIVertex first = verts->get_Item(0);
    const VexraEngine::UIVertex second = verts->get_Item(1);
    EXPECT_EQ(first.position, Vector3f(3, 3.5f, -3));
    EXPECT_EQ(first.color.r, 3);
    EXPECT_EQ(first.uv0, Vector2f(3, 1));
    // Index 0 selects the first element, numbered 1, so the output order follows the index list
    // and not the stream order.
    EXPECT_EQ(second.position, Vector3f(1, 1.5f, -1));
    EXPECT_EQ(second.tangent.x, 1.0f);
    for (const VexraEngine::UIVertex& vertex : {first, second})
    {
        EXPECT_EQ(vertex.uv2, Vector2f(0, 0));
        EXPECT_EQ(vertex.uv3, Vector2f(0, 0));
    }
    // A managed list's first Add allocates room for four, and neither three vertices nor two
    // exceed that.
    EXPECT_EQ(verts->get_Capacity(), 4);   // the longer array was kept
}

// Lists a script passes inconsistently are refused before anything is written: an index at or past
// any attribute list's count (or negative), and null lists.
TEST_F(UIBindingsTest, StreamsShorterThanTheirIndicesAndNullListsAreRefused)
{
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    // Four vertices make 0 to 3 the valid indices. Index 4 is thus just past the end, while 3 is
    // valid until the colour list loses its last element.
    for (int32_t n = 0; n < 4; ++n)
        verts->Add(NumberedVertex(n));
    const struct
    {
        const char* what;
        int32_t index;
        bool shortenColors;
    } cases[] = {{"past every list", 4, false}, {"negative", -1, false}, {"past the colours only", 3, true},
                 {"far past", 1 << 30, false}};
    for (const auto& row : cases)
    {
        Streams streams;
        streams.Split(verts);
        if (row.shortenColors)
            streams.colors->RemoveAt(3);
        streams.indices->Clear();
        // A valid index comes before the bad one. Code that wrote vertices while still reading
        // indices would have changed the target by the time it met the second entry.
        streams.indices->Add(0);
        streams.indices->Add(row.index);
        auto* target = cv::New<ManagedList<VexraEngine::UIVertex>>();
        // One known vertex in the target makes a partial write detectable: the count, the version
        // and the content must all be as before the call.
        target->Add(NumberedVertex(9));
        const int32_t version = target->_version;
        // Managed exceptions are thrown as pointers, hence the pointer type in the expectation.
        EXPECT_THROW(streams.Create(target), System::IndexOutOfRangeException*) << row.what;
        EXPECT_EQ(target->get_Count(), 1) << row.what;
        EXPECT_EQ(target->_version, version) << row.what;
        EXPECT_EQ(target->get_Item(0).position, NumberedVertex(9).position) << row.what;
    }
    Streams streams;
    EXPECT_THROW(CanvasRenderer::SplitIndiciesStreamsInternal(nullptr, streams.indices), System::ArgumentException*);
    // One null among otherwise valid lists is enough for refusal, and it is reported as an
    // argument error and not as an index error.
    EXPECT_THROW(CanvasRenderer::CreateUIVertexStreamInternal(verts, streams.positions, nullptr, streams.uv0,
                                                              streams.uv1, streams.normals, streams.tangents,
                                                              streams.indices),
                 System::ArgumentException*);
}
}  // namespace

namespace
{
// Counts runs of the handler placed after the throwing one, which shows whether a send went on
// past the exception.
int s_SecondRan = 0;

// Each handler runs once per send for each time it was added; removing takes one out; no handler
// sends nothing; a handler that throws ends that send and the engine's step logs it.
TEST_F(UIBindingsTest, WillRenderHandlersRunOncePerAddAndAThrowingOneEndsTheSend)
{
    using VexraEngine::Canvas;
    s_WillRender = 0;
    {
        LogCapture log;
        // With no handler added, both ways of sending must do nothing and leave the log empty.
        Canvas::ForceUpdateCanvases();
        Frame();
        EXPECT_EQ(log.Count(), 0u) << log.Console();
    }
    auto* handler = Canvas::WillRenderCanvases::FromLambda([] { CountWillRender(); });
    Canvas::add_willRenderCanvases(handler);
    Canvas::add_willRenderCanvases(handler);
    // The handler was added twice, so a send adds 2: the forced update gives 2 and the frame gives
    // 4. After one removal a direct send adds 1, giving 5.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(s_WillRender, 2);
    Frame();
    EXPECT_EQ(s_WillRender, 4);
    Canvas::remove_willRenderCanvases(handler);
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(s_WillRender, 5);

    // The exception carries a distinctive text, which is searched for in the log below to prove
    // that this exception was the one reported.
    auto* thrower = Canvas::WillRenderCanvases::FromLambda(
        [] { cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "layout failed")); });
    auto* second = Canvas::WillRenderCanvases::FromLambda([] { ++s_SecondRan; });
    // Handlers run in the order they were added: the counting one, the throwing one, then the
    // second. The expectations of the next frame depend on that order.
    Canvas::add_willRenderCanvases(thrower);
    Canvas::add_willRenderCanvases(second);
    s_SecondRan = 0;
    {
        LogCapture log;
        // The exception must not leave the engine's step; if it did, the test would end here with
        // it.
        Frame();
        EXPECT_EQ(s_WillRender, 6);   // ran before the throwing one
        EXPECT_EQ(s_SecondRan, 0);    // the send ended there
        EXPECT_NE(log.Console().find("layout failed"), std::string::npos) << log.Console();
    }
    Canvas::remove_willRenderCanvases(thrower);
    // Without the throwing handler the send reaches both remaining ones, so the failure earlier
    // did not damage the handler list.
    Frame();
    EXPECT_EQ(s_WillRender, 7);
    EXPECT_EQ(s_SecondRan, 1);
    // The handlers are removed again because the event is static and would otherwise carry them
    // into later tests. The last frame confirms that nothing is counted any more.
    Canvas::remove_willRenderCanvases(second);
    Canvas::remove_willRenderCanvases(handler);
    Frame();
    EXPECT_EQ(s_WillRender, 7);
}

TEST_F(UIBindingsTest, SettingAMaterialWithATextureReplacesOnlyTheFirstSlot)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& first = Make<Material>();
    Material& other = Make<Material>();
    Texture2D& texture = Make<Texture2D>();
    // The overload taking a texture needs a first slot, so a count of 0 grows to 1. Existing
    // counts stay as they are: 3 remains 3.
    const struct
    {
        int32_t slots, after;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slots);
        // A new renderer per case keeps slots from the previous case out of the result.
        UI::CanvasRenderer& renderer = MakeRenderer(canvas);
        auto* self = static_cast<VexraEngine::CanvasRenderer*>(Wrap(&renderer));
        self->set_materialCount(c.slots);
        // The slots are first filled with another material, so a slot that was wrongly replaced or
        // emptied differs from it afterwards. With zero slots the loop does nothing.
        for (int32_t slot = 0; slot < c.slots; ++slot)
            self->SetMaterial(static_cast<VexraEngine::Material*>(Wrap(&other)), slot);
        // The second argument is a texture and not a slot number. This picks the overload that
        // sets slot 0 and the main texture in one call.
        self->SetMaterial(static_cast<VexraEngine::Material*>(Wrap(&first)),
                          static_cast<VexraEngine::Texture*>(Wrap(&texture)));
        EXPECT_EQ(self->get_materialCount(), c.after);
        EXPECT_EQ(renderer.GetMaterialID(0), first.GetInstanceID());
        for (int32_t slot = 1; slot < c.after; ++slot)
            EXPECT_EQ(renderer.GetMaterialID(slot), other.GetInstanceID()) << slot;
        EXPECT_EQ(renderer.GetMainTextureID(), static_cast<int32_t>(texture.GetTextureID()));
    }
}

TEST_F(UIBindingsTest, SixIndexedVerticesSplitIntoSixElementsPerStreamAndIndicesZeroToFive)
{
    auto* verts = cv::New<ManagedList<VexraEngine::UIVertex>>();
    for (int32_t n = 0; n < 6; ++n)
        verts->Add(NumberedVertex(n));
    Streams streams;
    // A stray entry put in beforehand. The variant without indices must leave it there, while
    // Split must replace it: the count becomes 6, not 7.
    streams.indices->Add(42);
    CanvasRenderer::SplitUIVertexStreamsWithoutIndices(verts, streams.positions, streams.colors, streams.uv0,
                                                       streams.uv1, streams.normals, streams.tangents);
    ASSERT_EQ(streams.indices->get_Count(), 1);   // untouched without indices
    streams.Split(verts);
    // The stream lengths are checked together, since one list that is short would make Create
    // refuse the indices later on.
    for (int32_t count : {streams.positions->get_Count(), streams.colors->get_Count(), streams.uv0->get_Count(),
                          streams.uv1->get_Count(), streams.normals->get_Count(), streams.tangents->get_Count()})
        EXPECT_EQ(count, 6);
    ASSERT_EQ(streams.indices->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(streams.indices->get_Item(i), i);
        EXPECT_EQ(streams.positions->get_Item(i), NumberedVertex(i).position) << i;
    }
    // And back: the same six vertices (the last two texture-coordinate sets zero).
    auto* back = cv::New<ManagedList<VexraEngine::UIVertex>>();
    // Split left the indices 0 to 5 in place, so the vertices are rebuilt in their original order
    // into a separate list that can be compared with the source.
    streams.Create(back);
    ASSERT_EQ(back->get_Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(back->get_Item(i).position, verts->get_Item(i).position) << i;
        // The tangent's w is -1 in the source, so a stream that dropped the fourth component or
        // defaulted it to 0 would be noticed.
        EXPECT_EQ(back->get_Item(i).tangent.w, verts->get_Item(i).tangent.w) << i;
        EXPECT_EQ(back->get_Item(i).uv2, Vector2f(0, 0)) << i;
    }
}
}  // namespace
