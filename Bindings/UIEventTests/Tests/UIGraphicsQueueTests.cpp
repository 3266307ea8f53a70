// The drawing half's bookkeeping: the canvas rebuild queue's pass (stages, order, refusals,
// failures, destroyed elements), the clipper table and clip rectangles, and the vertex builder.
#include "Bindings/UIEventTests/Tests/UIEventTestSupport.h"
#include <cstring>

#include "Runtime/Core/Startup/LogCapture.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/ClipperTable.h"
#include "UI/Graphics/VertexHelper.h"

namespace UIEventTests
{
using namespace VexraEngine::UI;
using VexraEngine::UIVertex;

// One log for all probes, in call order. It outlives a single test, so the fixture's SetUp empties
// it.
std::vector<std::string>& QueueCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A rebuild element that writes down each call ("<object> <stage>", "<object> LayoutDone", ...).
class RebuildProbe final : public UIComponentBase, public ICanvasRebuildTarget
{
public:
    bool failOnFirstStage = false;
    // Another probe that is put in the layout queue while this one is in its Layout stage, to show
    // where a latecomer lands.
    RebuildProbe* registerDuringLayout = nullptr;
    bool registerAgainDuringRender = false;
    // Starts as true, so a false afterwards proves that the attempt was made and refused.
    bool registeredAgain = true;
    bool unregisterDuringLayout = false;
    System::Object* CvObject() noexcept override { return this; }
    // Its object's name ("destroyed" once the component is gone).
    std::string Name() { return WasDestroyed() ? std::string("destroyed") : Utf8Of(get_gameObject()->get_name()); }
    // Writes the call down first, then acts on the switches. Each switch is tied to a single
    // stage, so it fires at most once in a pass. The log shows stages as numbers: 0 to 2 belong to
    // the layout queue, 3 and 4 to the graphic queue.
    void Rebuild(RebuildStage stage) override
    {
        // Logged before the throw below, so a call that fails still appears in the log.
        QueueCalls().push_back(Name() + " " + std::to_string(static_cast<int>(stage)));
        if (failOnFirstStage && stage == RebuildStage::BeforeLayout)
            cv::ThrowByName("System", "InvalidOperationException", "the probe fails");
        if (registerDuringLayout != nullptr && stage == RebuildStage::Layout)
            CanvasRebuildQueue::RegisterForLayoutRebuild(registerDuringLayout);
        if (registerAgainDuringRender && stage == RebuildStage::BeforeRender)
            registeredAgain = CanvasRebuildQueue::TryRegisterForGraphicRebuild(this);
        if (unregisterDuringLayout && stage == RebuildStage::Layout)
            CanvasRebuildQueue::UnregisterFromRebuild(this);
    }
    VexraEngine::Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override { QueueCalls().push_back(Name() + " LayoutDone"); }
    void GraphicRebuildDone() override { QueueCalls().push_back(Name() + " GraphicDone"); }
    // The component base and the rebuild interface both ask this question; the override answers
    // for both from the component base.
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }
    CV_CLASS(RebuildProbe, UIComponentBase,
             CV_NONSERIALIZED(failOnFirstStage, registerDuringLayout, registerAgainDuringRender, registeredAgain,
                              unregisterDuringLayout),
             CV_INTERFACES(ICanvasRebuildTarget));
};

// Counts how often the clipper table calls it. It is a plain object, not a component, so the tests
// create it without a game object.
class ProbeClipper final : public System::Object, public IRectClipper
{
public:
    int32_t calls = 0;
    System::Object* CvObject() noexcept override { return this; }
    void ApplyClipping() override { ++calls; }
    CV_CLASS(ProbeClipper, System::Object, CV_NONSERIALIZED(calls), CV_INTERFACES(IRectClipper));
};

// Registers both probe classes. Like the log above, it is outside the unnamed namespace and can be
// called from other source files.
void RegisterGraphicsQueueTestScripts(cv::Image* image)
{
    cv::RegisterClass<RebuildProbe>(image);
    cv::RegisterClass<ProbeClipper>(image);
}

namespace
{
class RebuildQueueTest : public UIEventTest
{
protected:
    // The log is static, so entries of an earlier test would otherwise show up in this one's
    // expected text.
    void SetUp() override
    {
        UIEventTest::SetUp();
        QueueCalls().clear();
    }
    RebuildProbe* Probe(const char* name, VexraEngine::GameObject* parent = nullptr)
    {
        return Add<RebuildProbe>(Make(name, parent));
    }
    static void Pass() { VexraEngine::Canvas::SendWillRenderCanvases(); }
    // Joins the log into one string so that a single comparison checks both the calls and their
    // order. Each entry is followed by "; ", the last one too, which is why the expected texts end
    // with it.
    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : QueueCalls())
            text += call + "; ";
        return text;
    }
};

TEST_F(RebuildQueueTest, AGraphicQueuedTwiceRebuildsOncePerRenderStageWithOneDoneAndTheQueueEmpties)
{
    RebuildProbe* probe = Probe("G");
    // The result tells whether the element was newly added: true the first time, false for the
    // repeat, which leaves the queue as it was.
    EXPECT_TRUE(CanvasRebuildQueue::TryRegisterForGraphicRebuild(probe));
    EXPECT_FALSE(CanvasRebuildQueue::TryRegisterForGraphicRebuild(probe));
    Pass();
    // An element in the graphic queue alone sees no layout stage: it gets stages 3 and 4, then one
    // done call.
    EXPECT_EQ(Calls(), "G 3; G 4; G GraphicDone; ");
    EXPECT_EQ(CanvasRebuildQueue::get_Instance()->get_graphicCount(), 0);
    EXPECT_FALSE(CanvasRebuildQueue::IsRebuildingGraphics());
}

TEST_F(RebuildQueueTest, LayoutRunsRootFirstStageByStageAndAnElementQueuedDuringLayoutJoinsAtTheEnd)
{
    VexraEngine::GameObject* root = Make("Root");
    VexraEngine::GameObject* child = Make("Child", root);
    RebuildProbe* childProbe = Add<RebuildProbe>(child);
    RebuildProbe* rootProbe = Add<RebuildProbe>(root);
    RebuildProbe* grandchild = Probe("Grandchild", child);
    RebuildProbe* late = Probe("Late");
    // Late has no parent and is not queued yet. Root queues it in stage 1, when the queue has
    // already been put in order.
    rootProbe->registerDuringLayout = late;
    // Queued as child, root, grandchild on purpose: the expected text has the root first, so the
    // order comes from the hierarchy and not from registration.
    CanvasRebuildQueue::RegisterForLayoutRebuild(childProbe);
    CanvasRebuildQueue::RegisterForLayoutRebuild(rootProbe);
    CanvasRebuildQueue::RegisterForLayoutRebuild(grandchild);
    Pass();
    // Each stage runs through the whole queue before the next begins. Late misses stage 0, joins
    // stage 1 behind the others and stays last, although as a root object it would sort ahead of
    // the grandchild. The done calls follow after stage 2, in the same order.
    EXPECT_EQ(Calls(), "Root 0; Child 0; Grandchild 0; Root 1; Child 1; Grandchild 1; Late 1; "
                       "Root 2; Child 2; Grandchild 2; Late 2; "
                       "Root LayoutDone; Child LayoutDone; Grandchild LayoutDone; Late LayoutDone; ");
}

TEST_F(RebuildQueueTest, RefusalsDuringTheirStagesAreLoggedAndAFailingRebuildIsLoggedWhileThePassGoesOn)
{
    RebuildProbe* graphic = Probe("G");
    graphic->registerAgainDuringRender = true;
    RebuildProbe* failing = Probe("F");
    failing->failOnFirstStage = true;
    RebuildProbe* leaving = Probe("U");
    leaving->unregisterDuringLayout = true;
    CanvasRebuildQueue::RegisterForGraphicRebuild(graphic);
    CanvasRebuildQueue::RegisterForLayoutRebuild(failing);
    // U goes into both queues, so its one attempt to leave shows two outcomes: the graphic queue
    // lets it go, while the layout queue, which is being worked through, refuses.
    CanvasRebuildQueue::RegisterForLayoutRebuild(leaving);
    CanvasRebuildQueue::RegisterForGraphicRebuild(leaving);
    // Opened before the pass, since the refusals and the caught exception are logged while it
    // runs.
    LogCapture log;
    Pass();
    EXPECT_FALSE(graphic->registeredAgain);
    // The unregistering element left the graphic queue (its done came in the layout stage) but
    // stayed in the layout queue.
    EXPECT_EQ(Calls(), "F 0; U 0; F 1; U 1; U GraphicDone; F 2; U 2; F LayoutDone; U LayoutDone; G 3; G 4; "
                       "G GraphicDone; ");
    EXPECT_NE(log.Console().find("the probe fails"), std::string::npos) << log.Console();
    EXPECT_NE(log.Console().find("Cannot queue G for a graphic rebuild"), std::string::npos) << log.Console();
    EXPECT_NE(log.Console().find("Cannot remove U from the rebuild queue"), std::string::npos) << log.Console();
}

TEST_F(RebuildQueueTest, ADestroyedElementIsNeverRebuiltButGetsItsDoneAndAnEmptyPassStillClips)
{
    RebuildProbe* gone = Probe("Gone");
    CanvasRebuildQueue::RegisterForLayoutRebuild(gone);
    CanvasRebuildQueue::RegisterForGraphicRebuild(gone);
    // Destroyed while still in both queues, so the pass meets entries whose component is gone.
    VexraEngine::Object::DestroyImmediate(gone);
    ProbeClipper* clipper = Keep(cv::New<ProbeClipper>());
    ClipperTable::Register(clipper);
    Pass();
    // No stage number appears, only the two done calls. The name reads "destroyed" because the
    // probe no longer asks its game object.
    EXPECT_EQ(Calls(), "destroyed LayoutDone; destroyed GraphicDone; ");
    EXPECT_EQ(clipper->calls, 1);
    // Both queues are empty by now, yet the clipper is called again: clipping does not depend on
    // there being anything to rebuild.
    Pass();
    EXPECT_EQ(clipper->calls, 2);
    // The table is shared, so a clipper left in it would be called by the passes of later tests.
    ClipperTable::Unregister(clipper);
}

TEST_F(RebuildQueueTest, UnregisteringOutsideAPassNotifiesBothSidesAndANullElementRaises)
{
    RebuildProbe* probe = Probe("P");
    CanvasRebuildQueue::RegisterForLayoutRebuild(probe);
    CanvasRebuildQueue::UnregisterFromRebuild(probe);
    // The probe was queued for layout only, but leaving tells it that both sides are done,
    // whichever queue held it.
    EXPECT_EQ(Calls(), "P LayoutDone; P GraphicDone; ");
    EXPECT_EQ(CanvasRebuildQueue::get_Instance()->get_layoutCount(), 0);
    // Exceptions are thrown as pointers here, so the expected type is a pointer as well.
    EXPECT_THROW(CanvasRebuildQueue::UnregisterFromRebuild(nullptr), System::Exception*);
}

TEST_F(RebuildQueueTest, TheClipperTableKeepsAClipperOnceAndIgnoresNullAndUnknownClippers)
{
    ClipperTable* table = ClipperTable::get_Instance();
    // The table is shared and may already hold clippers, so the checks are relative to this count.
    const int32_t before = table->get_Count();
    ProbeClipper* clipper = Keep(cv::New<ProbeClipper>());
    ClipperTable::Register(clipper);
    ClipperTable::Register(clipper);
    ClipperTable::Register(nullptr);
    EXPECT_EQ(table->get_Count(), before + 1);
    table->RunClipping();
    // Two registrations still give one call per run.
    EXPECT_EQ(clipper->calls, 1);
    ClipperTable::Unregister(clipper);
    // A second removal and the removal of a clipper that was never added both leave the table
    // unchanged.
    ClipperTable::Unregister(clipper);
    ClipperTable::Unregister(Keep(cv::New<ProbeClipper>()));
    EXPECT_EQ(table->get_Count(), before);
}

TEST(ClipRectMathTest, IntersectionsAndCombinedRectangles)
{
    struct Case
    {
        Rectf a, b, expected;
    };
    // Rectangles are x, y, width, height. In the first case the two touch at x = 10: the left edge
    // is max(0, 10) = 10 and the right edge min(10, 15) = 10, so a rectangle of width 0 is kept.
    // In the second the left edge 11 lies beyond the right edge 10, which gives the zero
    // rectangle.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 10}, {10, 0, 0, 10}},
        {{0, 0, 10, 10}, {11, 0, 5, 10}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClipRectMath::IntersectRects(c.a, c.b), c.expected);
}

// The combined rectangle takes a managed list, so these tests need the fixture's Keep; the plain
// rectangle test above does not.
class ClipRectListTest : public UIEventTest
{
};

TEST_F(ClipRectListTest, CombinedRectanglesNeedAPositiveOverlap)
{
    struct Case
    {
        std::vector<Rectf> masks;
        bool valid;
        Rectf expected;
    };
    // No masks means no valid rectangle, and one mask is returned as it is. The fourth case only
    // touches: its overlap has width 0, which IntersectRects would return, but here it counts as
    // invalid and gives zeros. The last overlaps from x 4 to 10 and y 2 to 10, so it is 6 by 8.
    const Case cases[] = {
        {{}, false, {0, 0, 0, 0}},
        {{{5, 5, 20, 10}}, true, {5, 5, 20, 10}},
        {{{0, 0, 10, 10}, {20, 0, 5, 5}}, false, {0, 0, 0, 0}},
        {{{0, 0, 10, 10}, {10, 0, 5, 10}}, false, {0, 0, 0, 0}},
        {{{0, 0, 10, 10}, {4, 2, 10, 10}}, true, {4, 2, 6, 8}},
    };
    for (const Case& c : cases)
    {
        cv::List<Rectf>* masks = Keep(cv::New<cv::List<Rectf>>());
        for (const Rectf& r : c.masks)
            masks->Add(r);
        // Starts as the opposite of the expected answer, so the check fails if the call leaves it
        // unwritten.
        bool valid = !c.valid;
        EXPECT_EQ(ClipRectMath::CombinedClipRect(masks, valid), c.expected);
        EXPECT_EQ(valid, c.valid);
    }
}

// --- The vertex builder --------------------------------------------------------------------------

class VertexBuilderTest : public UIEventTest
{
protected:
    // uv1 carries the x so a vertex can be recognised when read back. uv2 and uv3 get values other
    // than zero so that their loss on appending can be seen.
    static UIVertex Vertex(float x, float y)
    {
        UIVertex v;
        v.position = Vector3f(x, y, 0.0f);
        v.uv1 = Vector2f(x, 1.0f);
        v.uv2 = Vector2f(7.0f, 7.0f);
        v.uv3 = Vector2f(8.0f, 8.0f);
        return v;
    }
    // Corners run lower left, upper left, upper right, lower right. The expected indices depend on
    // this order.
    static void AppendUnitQuad(VertexHelper* builder, float at)
    {
        const UIVertex quad[4] = {Vertex(at, 0), Vertex(at, 1), Vertex(at + 1, 1), Vertex(at + 1, 0)};
        builder->AppendQuad(quad);
    }
};

TEST_F(VertexBuilderTest, QuadsAppendTwoTrianglesAfterTheVerticesAlreadyThereAndClearEmpties)
{
    VertexHelper* builder = Keep(VertexHelper::Create());
    EXPECT_EQ(builder->get_vertexCount(), 0);
    EXPECT_EQ(builder->get_indexCount(), 0);
    AppendUnitQuad(builder, 0);
    AppendUnitQuad(builder, 2);
    ASSERT_EQ(builder->get_indexCount(), 12);
    // The second quad's vertices start at 4, so the pattern 0, 1, 2, 2, 3, 0 becomes 4, 5, 6, 6,
    // 7, 4. The loop skips the first quad's six indices.
    const int32_t expected[] = {4, 5, 6, 6, 7, 4};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((*builder->m_Indices)[6 + i], expected[i]);
    // A vertex appended from a record loses uv2 and uv3; one written keeps all eight attributes.
    UIVertex vertex;
    builder->ReadVertex(vertex, 0);
    EXPECT_EQ(vertex.uv1, Vector2f(0.0f, 1.0f));
    EXPECT_EQ(vertex.uv2, Vector2f(0.0f, 0.0f));
    UIVertex written = Vertex(3, 3);
    // Colour, normal and tangent are set to values unlike the usual ones, so that an attribute the
    // write skipped would show up in the comparison.
    written.color = ColorRGBA32(1, 2, 3, 4);
    written.normal = Vector3f(0, 1, 0);
    written.tangent = Vector4f(0, 0, 1, 1);
    builder->WriteVertex(written, 1);
    builder->ReadVertex(vertex, 1);
    // Compares the whole record at once, so an attribute with no check of its own is covered too.
    EXPECT_EQ(std::memcmp(&vertex, &written, sizeof(UIVertex)), 0);
    builder->Clear();
    EXPECT_EQ(builder->get_vertexCount(), 0);
    EXPECT_EQ(builder->get_indexCount(), 0);
    builder->Release();
}

TEST_F(VertexBuilderTest, TheShortAppendStoresTheDefaultsAndTheTriangleListRoundTrips)
{
    VertexHelper* builder = Keep(VertexHelper::Create());
    // This overload takes only position, colour and the first uv; the checks below show what it
    // fills in for the rest.
    builder->AppendVertex(Vector3f(1, 2, 3), ColorRGBA32(9, 9, 9, 9), Vector2f(0.5f, 0.5f));
    UIVertex vertex;
    builder->ReadVertex(vertex, 0);
    EXPECT_EQ(vertex.uv1, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(vertex.normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(vertex.tangent, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    // The single vertex has to go first, or the quad's indices would start at 1 and the list would
    // no longer begin with the quad.
    builder->Clear();
    AppendUnitQuad(builder, 0);
    cv::List<UIVertex>* stream = Keep(cv::New<cv::List<UIVertex>>());
    builder->ExportTriangleList(stream);
    // Export writes one vertex per index, so the quad's 4 vertices become 6. The sixth index is 0,
    // so the last entry repeats the corner at the origin.
    ASSERT_EQ(stream->get_Count(), 6);
    EXPECT_EQ((*stream)[5].position, Vector3f(0, 0, 0));
    builder->Clear();
    builder->ImportTriangleList(stream);
    // Import does not merge equal vertices: all 6 are kept and the indices simply count from 0 to
    // 5.
    EXPECT_EQ(builder->get_vertexCount(), 6);
    EXPECT_EQ(builder->get_indexCount(), 6);
    EXPECT_EQ((*builder->m_Indices)[5], 5);
    // Every vertex reads back after an import: uv2 and uv3 are padded to the vertex count.
    builder->ReadVertex(vertex, 5);
    EXPECT_EQ(vertex.uv2, Vector2f(0.0f, 0.0f));
    EXPECT_EQ(builder->m_Uv3S->get_Count(), 6);
    builder->Release();
}

TEST_F(VertexBuilderTest, TheMeshTakesAtMost64999Vertices)
{
    VertexHelper* builder = Keep(VertexHelper::Create());
    VexraEngine::Mesh* mesh = Keep(cv::New<VexraEngine::Mesh>());
    mesh->Construct();
    // Fills the builder exactly to the limit. Positions form a grid 100 wide, for example i = 250
    // lands at (50, 2).
    for (int32_t i = 0; i < VertexHelper::kMaxMeshVertices; ++i)
        builder->AppendVertex(Vector3f(static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f),
                              ColorRGBA32(255, 255, 255, 255), Vector2f(0.0f, 0.0f));
    // One triangle is enough: the limit counts vertices, whether or not an index uses them.
    builder->AppendTriangle(0, 1, 2);
    builder->CopyToMesh(mesh);
    EXPECT_EQ(mesh->get_vertexCount(), VertexHelper::kMaxMeshVertices);
    EXPECT_EQ(mesh->GetIndices(0)->Length(), 3);
    // Reading the full mesh back into a second builder must keep the vertices that no triangle
    // uses.
    VertexHelper* rebuilt = Keep(VertexHelper::Create(mesh));
    EXPECT_EQ(rebuilt->get_vertexCount(), VertexHelper::kMaxMeshVertices);
    EXPECT_EQ(rebuilt->get_indexCount(), 3);
    rebuilt->Release();
    // One vertex over the limit.
    builder->AppendVertex(Vector3f(0, 0, 0), ColorRGBA32(255, 255, 255, 255), Vector2f(0.0f, 0.0f));
    EXPECT_THROW(builder->CopyToMesh(mesh), System::Exception*);
    // The mesh held 64999 vertices from the first copy and is empty now, so a refused copy does
    // not keep the earlier content.
    EXPECT_EQ(mesh->get_vertexCount(), 0);
    builder->Release();
}
}  // namespace
}  // namespace UIEventTests
