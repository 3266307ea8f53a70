// Canvas renderers and the instruction list: records in hierarchy order with pop records after a
// subtree, doubled counts, culling, nested canvases as placeholders, depth numbering through them,
// the queueing rules of the setters, the reported bad indexes and sub-mesh counts, and the mesh
// references the records hold.
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using UI::CanvasInstruction;
using UI::CanvasRenderer;

namespace
{
// Builds small canvases of images, steps them with Frame and compares the resulting record list
// with what each renderer reports about itself. A setter or transform change first leaves dirty
// bits on the renderer or a list flag on its canvas, and Frame then brings the records, counts and
// depths up to date. Checks on pending state therefore come before Frame, and checks on records
// after it. Each renderer finds its records through its main slot and, if it has a pop
// instruction, its pop slot.
class CanvasRendererTest : public UITest
{
};
}  // namespace

// The list is a depth-first walk: A takes 0, B takes 1, its child C takes 2, and B's pop record
// takes 3 because it has to follow everything below B.
TEST_F(CanvasRendererTest, RecordsFollowTheHierarchyWithPopRecordsAfterTheSubtree)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& a = MakeImage("A", canvas.GetGameObject(), material, 0, 0, 10, 10);
    CanvasRenderer& b = MakeImage("B", canvas.GetGameObject(), material, 20, 0, 10, 10);
    CanvasRenderer& c = MakeImage("C", b.GetGameObject(), material, 40, 0, 10, 10, 2);
    b.SetHasPopInstruction(true);
    // No depth is numbered before the first frame, and -1 marks that state.
    EXPECT_EQ(a.GetAbsoluteDepth(), -1);
    Frame();

    const UI::CanvasData& data = canvas.GetCanvasData();
    // Stops the test on a wrong size, since the lines below index records directly.
    ASSERT_EQ(data.records.size(), 4u);
    EXPECT_EQ(a.GetMainSlot().recordIndex, 0);
    EXPECT_EQ(b.GetMainSlot().recordIndex, 1);
    EXPECT_EQ(c.GetMainSlot().recordIndex, 2);
    EXPECT_EQ(b.GetPopSlot().recordIndex, 3);
    // With no nested canvas in the list, each depth equals the record index.
    EXPECT_EQ(a.GetAbsoluteDepth(), 0);
    EXPECT_EQ(b.GetAbsoluteDepth(), 1);
    EXPECT_EQ(c.GetAbsoluteDepth(), 2);
    EXPECT_EQ(b.GetPopSlot().absoluteDepth, 3);
    // B counts twice (main and pop), C has two quads.
    EXPECT_EQ(b.GetVertexCount(), 8);
    EXPECT_EQ(b.GetIndexCount(), 12);
    // One quad is 4 vertices and 6 indices. A gives one quad, B one for each of its two records,
    // and C two in a single record, so 20 vertices and 30 indices.
    EXPECT_EQ(data.totalVertexCount, 4 + 8 + 8);
    EXPECT_EQ(data.totalIndexCount, 6 + 12 + 12);
    EXPECT_EQ(data.records[1].materials[0], material.GetInstanceID());
    EXPECT_EQ(data.records[1].usedCount, 1);
    EXPECT_FLOAT_EQ(data.records[0].rootBounds.m_Max.x, 10.0f);
    EXPECT_FLOAT_EQ(data.records[0].rectVectors[1].x, 10.0f);
    EXPECT_EQ(data.records[0].flat, 1);

    // The pop record draws with the pop materials.
    Material& pop = MakeMaterial();
    // The count has to be raised before the material is set, because an index at or above the
    // count is refused and logged.
    b.SetPopMaterialCount(1);
    b.SetPopMaterial(&pop, 0);
    Frame();
    // The variable data refers to the canvas's live data, so it shows the second frame's state.
    // Record 3 is B's pop record and record 1 its main one, which keeps its own material.
    EXPECT_EQ(data.records[3].materials[0], pop.GetInstanceID());
    EXPECT_EQ(data.records[1].materials[0], material.GetInstanceID());
}

TEST_F(CanvasRendererTest, SettersQueueOnlyWhatChanged)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& image = MakeImage("Image", canvas.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    UI::CanvasManager& manager = UI::CanvasManager::Get();
    // The first frame must have emptied the queue, or the checks below could pass on leftovers
    // from setup.
    ASSERT_FALSE(manager.IsRendererQueued(image));

    // The same colour again still queues, and the record takes it at the next update.
    image.SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(manager.IsRendererQueued(image));
    EXPECT_EQ(image.GetDirtyBits(), 0x840);
    image.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    Frame();
    EXPECT_FALSE(manager.IsRendererQueued(image));
    // Green went from 1 to 0 in the second call, so a 0 here shows that the record took the latest
    // colour.
    EXPECT_EQ(canvas.GetCanvasData().records[0].color.g, 0.0f);

    struct Case
    {
        const char* what;
        void (*change)(CanvasRenderer&, Material&);
        uint16_t bits;   // 0: not queued
    };
    // The cases run in order on one renderer and build on each other: "the same clip rect" is
    // unchanged only because "clipping on" came before it, and "cull again" only after "cull".
    // Reordering them changes the expected bits.
    const Case cases[] = {
        {"same material", [](CanvasRenderer& r, Material& m) { r.SetMaterial(&m, 0); }, 0},
        {"same count", [](CanvasRenderer& r, Material&) { r.SetMaterialCount(1); }, 0},
        {"clipping off while off", [](CanvasRenderer& r, Material&) { r.DisableRectClipping(); }, 0},
        {"clipping on", [](CanvasRenderer& r, Material&) { r.EnableRectClipping(Rectf{0, 0, 5, 5}); }, 0x810},
        {"the same clip rect", [](CanvasRenderer& r, Material&) { r.EnableRectClipping(Rectf{0, 0, 5, 5}); }, 0},
        {"clipping off", [](CanvasRenderer& r, Material&) { r.DisableRectClipping(); }, 0x810},
        {"cull", [](CanvasRenderer& r, Material&) { r.SetCull(true); }, 0xa00},
        {"cull again", [](CanvasRenderer& r, Material&) { r.SetCull(true); }, 0},
        {"no alpha texture", [](CanvasRenderer& r, Material&) { r.SetAlphaTexture(nullptr); }, 0},
        {"no material", [](CanvasRenderer& r, Material&) { r.SetMaterial(nullptr, 0); }, 0x808},
        {"clear", [](CanvasRenderer& r, Material&) { r.Clear(); }, 0xc6d},
    };
    for (const Case& c : cases)
    {
        c.change(image, material);
        // Queue and bits are read before Frame, which clears both, so each case sees only its own
        // change.
        EXPECT_EQ(manager.IsRendererQueued(image), c.bits != 0) << c.what;
        EXPECT_EQ(image.GetDirtyBits(), c.bits) << c.what;
        Frame();
    }
    // Culled, then cleared: no vertices, no indices.
    EXPECT_EQ(image.GetVertexCount(), 0);
    EXPECT_EQ(canvas.GetCanvasData().totalVertexCount, 0);
}

// Culling keeps the record in its place and only takes its geometry out of the totals: two quads
// give 8 vertices, one culled leaves 4, and undoing it restores 8.
TEST_F(CanvasRendererTest, CulledRendererCountsNothingAndComesBackUncull)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    MakeImage("A", canvas.GetGameObject(), material, 0, 0, 10, 10);
    CanvasRenderer& b = MakeImage("B", canvas.GetGameObject(), material, 20, 0, 10, 10);
    Frame();
    EXPECT_EQ(canvas.GetCanvasData().totalVertexCount, 8);
    b.SetCull(true);
    Frame();
    EXPECT_EQ(canvas.GetCanvasData().totalVertexCount, 4);
    EXPECT_EQ(canvas.GetCanvasData().records[1].cull, 1);
    b.SetCull(false);
    Frame();
    EXPECT_EQ(canvas.GetCanvasData().totalVertexCount, 8);
}

// The outer list holds First, the placeholder and Last, while Inner1 and Inner2 live in the nested
// canvas's own list.
TEST_F(CanvasRendererTest, NestedCanvasIsOnePlaceholderAndDepthsRunThroughIt)
{
    UI::Canvas& outer = MakeCanvas("Outer");
    Material& material = MakeMaterial();
    CanvasRenderer& first = MakeImage("First", outer.GetGameObject(), material, 0, 0, 10, 10);
    UI::Canvas& nested = MakeCanvas("Nested", &outer.GetGameObject());
    CanvasRenderer& inner1 = MakeImage("Inner1", nested.GetGameObject(), material, 0, 20, 10, 10);
    CanvasRenderer& inner2 = MakeImage("Inner2", nested.GetGameObject(), material, 20, 20, 10, 10);
    CanvasRenderer& last = MakeImage("Last", outer.GetGameObject(), material, 40, 0, 10, 10);
    Frame();

    EXPECT_EQ(nested.GetParentCanvas(), &outer);
    ASSERT_EQ(outer.GetNestedCanvases().size(), 1u);
    const UI::CanvasData& data = outer.GetCanvasData();
    ASSERT_EQ(data.records.size(), 3u);
    EXPECT_EQ(data.records[1].nestedCanvas, 1);
    EXPECT_EQ(data.records[1].meshData, nullptr);
    // Record indexes count within one canvas but depths run across canvases, so Last has index 2
    // here and depth 3 below.
    EXPECT_EQ(last.GetMainSlot().recordIndex, 2);
    EXPECT_EQ(inner1.GetCanvas(), &nested);
    EXPECT_EQ(nested.GetCanvasData().records.size(), 2u);
    // The nested canvas is numbered where its placeholder stands.
    EXPECT_EQ(first.GetAbsoluteDepth(), 0);
    EXPECT_EQ(inner1.GetAbsoluteDepth(), 1);
    EXPECT_EQ(inner2.GetAbsoluteDepth(), 2);
    EXPECT_EQ(last.GetAbsoluteDepth(), 3);
}

// Covers two limits: a material index must be below the count set earlier, and a record uses at
// most 8 sub-meshes.
TEST_F(CanvasRendererTest, BadMaterialIndexesAndTooManySubMeshesAreReported)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& renderer = MakeRenderer("R", canvas.GetGameObject());
    Frame();
    {
        LogCapture log;
        // No material count has been set on this renderer, so even index 0 is out of bounds.
        renderer.SetMaterial(&material, 0);
        renderer.SetPopMaterial(&material, 3);
        ASSERT_EQ(log.Count(), 2u);
        EXPECT_EQ(log.Messages()[0].message, "Failed setting material. Index is out of bounds.");
        EXPECT_EQ(log.Messages()[0].mode, 1u);
        EXPECT_EQ(log.Messages()[1].message, "Failed setting material. Index is out of bounds.");
    }
    Mesh& mesh = MakeQuads(0, 0, 10, 10, 1, 10);
    // Ten materials are set for ten sub-meshes, so the 8 found in the record comes from the
    // sub-mesh limit and not from a shortage of materials.
    renderer.SetMaterialCount(10);
    for (int32_t i = 0; i < 10; ++i)
        renderer.SetMaterial(&material, i);
    {
        LogCapture log;
        renderer.SetMesh(&mesh);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_EQ(log.Messages()[0].message, "Mesh 'Quads' has more than the 8 submeshes. Extra submeshes will be ignored.");
        EXPECT_EQ(log.Messages()[0].mode, 512u);
    }
    Frame();
    EXPECT_EQ(canvas.GetCanvasData().records[0].usedCount, 8);
    // Each sub-mesh is one quad, so the 8 used ones give 32 vertices out of the mesh's 40.
    EXPECT_EQ(renderer.GetVertexCount(), 8 * 4);
}

// Follows the count through each holder: the renderer adds one, its main record another, and its
// pop record a third.
TEST_F(CanvasRendererTest, EachRecordHoldsOneMeshReferenceAndReleasesIt)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    Mesh& mesh = MakeQuads(0, 0, 10, 10, 1, 2);
    CanvasRenderer& renderer = MakeRenderer("R", canvas.GetGameObject());
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(&material, 0);
    renderer.SetMaterial(&material, 1);
    const SharedMeshData& shared = mesh.GetSharedMeshData();
    // Later counts are relative to this one, so the test does not depend on how many references
    // the mesh holds by itself.
    const int32_t alone = shared.GetRefCount();
    renderer.SetMesh(&mesh);
    EXPECT_EQ(shared.GetRefCount(), alone + 1);   // the renderer's own
    Frame();
    // The record's reference; the batch chain's references (one per element) are all released.
    EXPECT_EQ(shared.GetRefCount(), alone + 2);
    renderer.SetHasPopInstruction(true);
    Frame();
    EXPECT_EQ(shared.GetRefCount(), alone + 3);
    renderer.SetMesh(nullptr);
    Frame();
    // Both records and the renderer have let go by now, taking the count from alone + 3 back to
    // alone.
    EXPECT_EQ(shared.GetRefCount(), alone);
    renderer.SetMesh(&mesh);
    Frame();
    // No Frame follows, so destroying the object must itself release the renderer's reference and
    // those of both records.
    DestroyGameObjectHierarchy(renderer.GetGameObject());
    EXPECT_EQ(shared.GetRefCount(), alone);
}

// A colour set while the canvas is inactive is kept on the renderer without queueing, and reaches
// the record when the list is rebuilt.
TEST_F(CanvasRendererTest, RendererUnderAnInactiveCanvasIsNotQueuedAndAttachesWithEverythingOnRebuild)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    CanvasRenderer& image = MakeImage("Image", canvas.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    canvas.GetGameObject().SetActive(false);
    image.SetColor(ColorRGBAf(0, 1, 0, 1));
    EXPECT_FALSE(UI::CanvasManager::Get().IsRendererQueued(image));
    canvas.GetGameObject().SetActive(true);
    Frame();
    // Must hold before the next line, which uses the slot's recordIndex to index the list.
    ASSERT_TRUE(image.GetMainSlot().IsAttached());
    EXPECT_EQ(canvas.GetCanvasData().records[image.GetMainSlot().recordIndex].color.g, 1.0f);
}

TEST_F(CanvasRendererTest, TransformChangesQueueGeometryOrRebuildTheList)
{
    UI::Canvas& canvas = MakeCanvas("Canvas");
    UI::Canvas& other = MakeCanvas("Other");
    Material& material = MakeMaterial();
    CanvasRenderer& a = MakeImage("A", canvas.GetGameObject(), material, 0, 0, 10, 10);
    CanvasRenderer& b = MakeImage("B", canvas.GetGameObject(), material, 20, 0, 10, 10);
    Frame();

    // Moving the element: bounds, transform and clipping, with the geometry bit.
    TransformOf(a.GetGameObject()).SetLocalPosition(Vector3f(1, 0, 0));
    // The bits are set as soon as the transform changes, so they are read before Frame clears
    // them.
    EXPECT_EQ(a.GetDirtyBits(), 0x813);
    Frame();
    EXPECT_FLOAT_EQ(canvas.GetCanvasData().records[0].rootBounds.m_Min.x, 1.0f);

    // Moving the canvas: its renderers take the new matrix without the geometry bit.
    TransformOf(canvas.GetGameObject()).SetLocalPosition(Vector3f(0, 5, 0));
    EXPECT_EQ(a.GetDirtyBits(), 0x013);
    EXPECT_EQ(b.GetDirtyBits(), 0x013);
    // Clears the bits left by the canvas move, so that the 0 expected of B below reflects the
    // sibling change alone.
    Frame();

    // A new sibling order rebuilds the list without marking the renderer.
    TransformOf(b.GetGameObject()).SetSiblingIndex(0);
    EXPECT_EQ(b.GetDirtyBits(), 0);
    EXPECT_NE(canvas.GetCanvasData().dirty & UI::kCanvasDirtyList, 0);
    Frame();
    EXPECT_EQ(b.GetMainSlot().recordIndex, 0);
    EXPECT_EQ(a.GetMainSlot().recordIndex, 1);

    // Moving the element under another canvas: both lists rebuild and it joins the other one.
    TransformOf(a.GetGameObject()).SetParent(&TransformOf(other.GetGameObject()), kLocalPositionStays);
    EXPECT_NE(canvas.GetCanvasData().dirty & UI::kCanvasDirtyList, 0);
    EXPECT_NE(other.GetCanvasData().dirty & UI::kCanvasDirtyList, 0);
    Frame();
    EXPECT_EQ(a.GetCanvas(), &other);
    EXPECT_EQ(canvas.GetCanvasData().records.size(), 1u);
    EXPECT_EQ(other.GetCanvasData().records.size(), 1u);
    // The moved quad's 4 vertices leave one total and enter the other, so neither canvas keeps a
    // stale count.
    EXPECT_EQ(canvas.GetCanvasData().totalVertexCount, 4);
    EXPECT_EQ(other.GetCanvasData().totalVertexCount, 4);
}

// A renderer can point to a disabled canvas, so destroying that canvas has to reset the pointer,
// or later setters would reach a dead object.
TEST_F(CanvasRendererTest, RenderersForgetACanvasDestroyedWhileDisabled)
{
    UI::Canvas& outer = MakeCanvas("Outer");
    Material& material = MakeMaterial();
    UI::Canvas& nested = MakeCanvas("Nested", &outer.GetGameObject());
    CanvasRenderer& inner = MakeImage("Inner", nested.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    nested.SetEnabled(false);
    // Found again while its canvas is disabled (a new parent re-finds it).
    TransformOf(inner.GetGameObject()).SetParent(&TransformOf(nested.GetGameObject()), kLocalPositionStays);
    // Only the canvas component goes. Its game object stays as the parent of Inner, which is how
    // the next frame can find Outer further up. The variable nested must not be used after this.
    DestroyObject(&nested);
    EXPECT_EQ(inner.GetCanvas(), nullptr);
    inner.SetColor(ColorRGBAf(1, 0, 0, 1));   // no canvas to queue with
    Frame();
    EXPECT_EQ(inner.GetCanvas(), &outer);
    EXPECT_TRUE(inner.GetMainSlot().IsAttached());
}
