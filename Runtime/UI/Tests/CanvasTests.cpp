// Canvases and the canvas manager: the root list's order (overlays by sorting order then instance
// id, camera canvases farthest first, world canvases last), nesting and override sorting, the
// setters' clamps and refusals, a camera canvas without a camera acting as an overlay sized to the
// display, the driven rect transform of overlay and camera canvases, loaded bucket sizes and
// channel flags, the stored form (version 3; version 2 data reads with channels 25; hostile bytes
// end cleanly), the alpha of a canvas reaching its batches but not its nested canvases, the canvas
// group class fading the renderers below a group, and the canvas class's answers to pixel snapping.
#include <cmath>
#include <limits>
#include <random>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/Tests/TransferTestHelpers.h"
#include "Runtime/Serialize/CheckedBinaryReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using UI::Canvas;

namespace
{
class CanvasTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
    }
    Camera& MakeCamera(const char* name)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        m_Objects.push_back(go->GetInstanceID());
        return *static_cast<Camera*>(AddComponent(*go, Camera::GetClassTypeStatic()));
    }
    static RectTransform& RectOf(Canvas& canvas) { return *canvas.GetRectTransform(); }
};

// Group alpha of the test: 0 for the transforms named "Faded", else the factor.
float FadedGroups(const Transform* start, const Transform* stop, float factor)
{
    float alpha = 1.0f;
    for (const Transform* t = start; t != nullptr && t != stop; t = t->GetParent())
        if (std::string(t->GetGameObject().GetName()) == "Faded")
            alpha = 0.0f;
    return alpha * factor;
}
}  // namespace

TEST_F(CanvasTest, OverlaysSortByOrderThenInstanceIdAndDrawBeforeWorldCanvases)
{
    Canvas& world = MakeCanvas("World");
    Canvas& late = MakeCanvas("Late", nullptr, UI::kRenderModeScreenSpaceOverlay);
    Canvas& early = MakeCanvas("Early", nullptr, UI::kRenderModeScreenSpaceOverlay);
    Canvas& front = MakeCanvas("Front", nullptr, UI::kRenderModeScreenSpaceOverlay);
    front.SetSortingOrder(5);
    // A camera canvas without a camera counts as an overlay.
    Canvas& noCamera = MakeCanvas("NoCamera", nullptr, UI::kRenderModeScreenSpaceCamera);
    UI::CanvasManager& manager = UI::CanvasManager::Get();
    manager.SortRootList();

    // Same order 0: instance ids decide (run-time ids fall, so the later canvas has the smaller id).
    Canvas* first = late.GetInstanceID() < early.GetInstanceID() ? &late : &early;
    Canvas* second = first == &late ? &early : &late;
    const dynamic_array<Canvas*>& list = manager.GetRootList();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(noCamera.GetRenderMode(), UI::kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(list[4], &world);
    EXPECT_EQ(list[3], &front);
    EXPECT_EQ(front.GetRenderOrder(), 3);
    EXPECT_LT(first->GetRenderOrder(), second->GetRenderOrder());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(list[i], &front);
}

TEST_F(CanvasTest, NestedCanvasWithOverrideSortingJoinsTheRootListButKeepsItsRootsValues)
{
    Canvas& root = MakeCanvas("Root", nullptr, UI::kRenderModeScreenSpaceOverlay);
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    UI::CanvasManager& manager = UI::CanvasManager::Get();
    EXPECT_EQ(nested.GetParentCanvas(), &root);
    EXPECT_FALSE(manager.Contains(nested));
    ASSERT_EQ(root.GetNestedCanvases().size(), 1u);

    root.SetScaleFactor(2.0f);
    nested.SetSortingOrder(7);   // ignored: the nested canvas does not override sorting
    EXPECT_EQ(nested.m_SortingOrder, 0);
    nested.SetOverrideSorting(true);
    nested.SetSortingOrder(7);
    EXPECT_TRUE(manager.Contains(nested));
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_EQ(nested.GetRenderMode(), UI::kRenderModeScreenSpaceOverlay);   // its own m_RenderMode is 2
    EXPECT_EQ(nested.GetScaleFactor(), 2.0f);
    EXPECT_EQ(nested.GetSortingOrder(), 7);
    EXPECT_EQ(&nested.GetRootCanvas(), &root);
    EXPECT_EQ(manager.GetRootList().back(), &nested);

    nested.SetOverrideSorting(false);
    EXPECT_FALSE(manager.Contains(nested));
    EXPECT_EQ(root.GetNestedCanvases().size(), 1u);
    EXPECT_EQ(nested.GetSortingOrder(), 0);   // the sorting root's again
}

TEST_F(CanvasTest, SettersClampOrRefuseAsScriptsExpect)
{
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kRenderModeScreenSpaceOverlay);
    canvas.SetScaleFactor(0.0f);
    EXPECT_EQ(canvas.GetScaleFactor(), 0.0001f);
    canvas.SetScaleFactor(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(canvas.GetScaleFactor(), 0.0001f);
    canvas.SetReferencePixelsPerUnit(-3.0f);
    EXPECT_EQ(canvas.GetReferencePixelsPerUnit(), 0.0001f);
    canvas.SetReferencePixelsPerUnit(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(canvas.GetReferencePixelsPerUnit()));

    // The sorting layer of an overlay is not set; an unknown layer id becomes 0.
    m_Tags->ResetDefaults();
    canvas.m_SortingLayerID = 0;
    canvas.SetSortingLayerID(12345);
    EXPECT_EQ(canvas.m_SortingLayerID, 0);
    Canvas& world = MakeCanvas("World");
    world.m_SortingLayerID = 77;
    world.SetSortingLayerID(12345);
    EXPECT_EQ(world.m_SortingLayerID, 0);
    world.SetSortingOrder(70000);   // cut to 16 bits
    EXPECT_EQ(world.GetSortingOrder(), static_cast<int16_t>(70000));
}

TEST_F(CanvasTest, OverlayCanvasDrivesItsRectTransformToTheDisplay)
{
    // Mode 1 without a camera is sized as an overlay too.
    for (int32_t mode : {UI::kRenderModeScreenSpaceOverlay, UI::kRenderModeScreenSpaceCamera})
    {
        Canvas& canvas = MakeCanvas("Overlay", nullptr, mode);
        canvas.SetScaleFactor(2.0f);
        UI::CanvasManager::Get().UpdateRootRectTransforms(false);
        RectTransform& rect = RectOf(canvas);
        EXPECT_EQ(rect.GetSizeDelta().x, 400.0f) << mode;
        EXPECT_EQ(rect.GetSizeDelta().y, 300.0f) << mode;
        EXPECT_EQ(rect.GetPivot().x, 0.5f);
        EXPECT_EQ(rect.GetAnchorMax().x, 0.0f);
        EXPECT_EQ(rect.GetLocalScale().x, 2.0f);
        EXPECT_EQ(rect.GetPosition().x, 400.0f);
        EXPECT_EQ(rect.GetPosition().y, 300.0f);
        EXPECT_EQ(rect.GetPosition().z, 0.0f);
    }
    // A world canvas keeps what it has.
    Canvas& world = MakeCanvas("World");
    RectOf(world).SetSizeDelta(Vector2f(10, 20));
    UI::CanvasManager::Get().UpdateRootRectTransforms(false);
    EXPECT_EQ(RectOf(world).GetSizeDelta().x, 10.0f);
}

TEST_F(CanvasTest, LoadedBucketSizeIsClampedAndOldDataGetsTheDefaultChannels)
{
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.m_SortingBucketNormalizedSize = 2.0f;
    canvas.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
    EXPECT_EQ(canvas.m_SortingBucketNormalizedSize, 1.0f);
    canvas.m_SortingBucketNormalizedSize = -1.0f;
    canvas.AwakeFromLoad(static_cast<AwakeFromLoadMode>(16));
    EXPECT_EQ(canvas.m_SortingBucketNormalizedSize, 0.0f);
}

TEST_F(CanvasTest, CanvasOfAlphaZeroDrawsNothingOfItsOwnButItsNestedCanvasStillDraws)
{
    UI::SetCanvasGroupAlphaFunction(&FadedGroups);
    Canvas& outer = MakeCanvas("Faded");
    Material& material = MakeMaterial();
    MakeImage("Image", outer.GetGameObject(), material, 0, 0, 10, 10);
    Canvas& nested = MakeCanvas("Nested", &outer.GetGameObject());
    MakeImage("Inner", nested.GetGameObject(), material, 0, 20, 10, 10);
    Frame();
    EXPECT_EQ(outer.GetAlpha(), 0.0f);
    EXPECT_TRUE(outer.GetBatchData().batches.empty());
    // The nested canvas inherits the alpha 0; its geometry is still built (and drawn) with it.
    EXPECT_EQ(nested.GetAlpha(), 0.0f);
    EXPECT_TRUE(nested.GetBatchData().batches.empty());

    // With a group between them that ignores its parents, the nested canvas has its own alpha.
    UI::SetCanvasGroupAlphaFunction([](const Transform* start, const Transform* stop, float factor) {
        for (const Transform* t = start; t != nullptr && t != stop; t = t->GetParent())
            if (std::string(t->GetGameObject().GetName()) == "Nested")
                return 1.0f;   // ignores the parent groups and the parent canvas's alpha
        return FadedGroups(start, stop, factor);
    });
    nested.SetDirty(UI::kCanvasDirtyBatches);
    Frame();
    EXPECT_EQ(nested.GetAlpha(), 1.0f);
    EXPECT_EQ(nested.GetBatchData().batches.size(), 1u);
    EXPECT_TRUE(outer.GetBatchData().batches.empty());
}

TEST_F(CanvasTest, DisabledNestedCanvasLeavesTheListsAndComesBackWhenEnabled)
{
    Canvas& outer = MakeCanvas("Outer");
    Material& material = MakeMaterial();
    Canvas& nested = MakeCanvas("Nested", &outer.GetGameObject());
    UI::CanvasRenderer& inner = MakeImage("Inner", nested.GetGameObject(), material, 0, 0, 10, 10);
    Frame();
    EXPECT_EQ(inner.GetCanvas(), &nested);
    nested.SetEnabled(false);
    EXPECT_TRUE(outer.GetNestedCanvases().empty());
    EXPECT_FALSE(UI::CanvasManager::Get().Contains(nested));
    Frame();
    EXPECT_FALSE(inner.GetMainSlot().IsAttached());
    nested.SetEnabled(true);
    Frame();
    EXPECT_EQ(inner.GetCanvas(), &nested);
    EXPECT_TRUE(inner.GetMainSlot().IsAttached());
    EXPECT_EQ(outer.GetCanvasData().records.size(), 1u);
}

TEST_F(CanvasTest, CameraCanvasesDrawFarthestFirstAndStandInFrontOfTheirCamera)
{
    Camera& camera = MakeCamera("Camera");
    camera.SetFieldOfView(90.0f);
    Transform& eye = *static_cast<Transform*>(camera.GetGameObject().GetTransform());
    eye.SetPosition(Vector3f(1, 2, 3));
    Canvas& nearCanvas = MakeCanvas("Near", nullptr, UI::kRenderModeScreenSpaceCamera);
    Canvas& farCanvas = MakeCanvas("Far", nullptr, UI::kRenderModeScreenSpaceCamera);
    Canvas& world = MakeCanvas("World");
    for (Canvas* canvas : {&nearCanvas, &farCanvas})
        canvas->m_Camera = &camera;
    nearCanvas.SetPlaneDistance(10.0f);
    farCanvas.SetPlaneDistance(50.0f);
    UI::CanvasManager& manager = UI::CanvasManager::Get();
    manager.SortRootList();
    EXPECT_EQ(nearCanvas.GetRenderMode(), UI::kRenderModeScreenSpaceCamera);
    EXPECT_EQ(nearCanvas.GetCamera(), &camera);
    ASSERT_EQ(manager.GetRootList().size(), 3u);
    EXPECT_EQ(manager.GetRootList()[0], &farCanvas);
    EXPECT_EQ(manager.GetRootList()[1], &nearCanvas);
    EXPECT_EQ(manager.GetRootList()[2], &world);

    // Sized to the camera's pixels; a pixel spans 2 × 10 × tan(45°) / 600 world units.
    manager.UpdateRootRectTransforms(false);
    manager.PlaceCameraCanvases();
    RectTransform& rect = RectOf(nearCanvas);
    EXPECT_EQ(rect.GetSizeDelta().x, 800.0f);
    EXPECT_EQ(rect.GetSizeDelta().y, 600.0f);
    EXPECT_NEAR(rect.GetLocalScale().x, 20.0f / 600.0f, 1e-6f);
    EXPECT_NEAR(rect.GetPosition().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rect.GetPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(rect.GetPosition().z, 13.0f, 1e-5f);
}

TEST_F(CanvasTest, StoredFieldsRoundTripAndVersionTwoDataGetsTheDefaultChannels)
{
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kRenderModeScreenSpaceOverlay);
    canvas.m_PlaneDistance = 42.0f;
    canvas.m_PixelPerfect = true;
    canvas.m_SortingBucketNormalizedSize = 0.25f;
    canvas.m_AdditionalShaderChannelsFlag = 3;
    canvas.m_SortingOrder = -7;
    canvas.m_TargetDisplay = 2;
    TypeTree tree;
    GenerateTypeTree(canvas, tree, kNoTransferOptions);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    const TransferBytes bytes = WriteObjectBytes(canvas);

    Canvas& loaded = *Object::Produce<Canvas>();
    m_Objects.push_back(loaded.GetInstanceID());
    ASSERT_TRUE(ReadObjectBytes(loaded, bytes));
    EXPECT_EQ(loaded.m_RenderMode, UI::kRenderModeScreenSpaceOverlay);
    EXPECT_EQ(loaded.m_PlaneDistance, 42.0f);
    EXPECT_TRUE(loaded.m_PixelPerfect);
    EXPECT_EQ(loaded.m_SortingBucketNormalizedSize, 0.25f);
    EXPECT_EQ(loaded.m_AdditionalShaderChannelsFlag, 3);
    EXPECT_EQ(loaded.m_SortingOrder, -7);
    EXPECT_EQ(loaded.m_TargetDisplay, 2);

    // The same bytes under a type tree of version 2: the channels become 25 after the read.
    tree.GetNode(tree.Root()).m_Version = 2;
    Canvas& old = *Object::Produce<Canvas>();
    m_Objects.push_back(old.GetInstanceID());
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), kNoTransferOptions, MemLabel::BaseObject);
    cache.InitRead(cacher, 0, bytes.size());
    ReadObjectChecked(old, reader);
    reader.EndReading();
    EXPECT_EQ(old.m_AdditionalShaderChannelsFlag, 25);
    EXPECT_EQ(old.m_PlaneDistance, 42.0f);

    // Hostile bytes end cleanly.
    std::mt19937 random(51);
    for (int i = 0; i < 100; ++i)
    {
        LogCapture quiet;
        ReadObjectBytes(loaded, MutatedCopy(bytes, random));
    }
    loaded.SetGameObjectInternal(nullptr);
    old.SetGameObjectInternal(nullptr);
}

// The canvas group class hands canvases its group alpha: a group fades the renderers below it
// (their written vertex alpha), a change reaches them at the next frame, and the canvas groups above
// a nested canvas fade its own alpha.
TEST_F(CanvasTest, ACanvasGroupFadesTheRenderersBelowIt)
{
    Canvas& canvas = MakeCanvas("Canvas");
    Material& material = MakeMaterial();
    GameObject& panel = MakeObject("Panel", &canvas.GetGameObject());
    auto& group = *static_cast<UI::CanvasGroup*>(AddComponent(panel, UI::CanvasGroup::GetClassTypeStatic()));
    MakeImage("Image", panel, material, 0, 0, 10, 10);
    group.SetAlpha(0.5f);
    Frame();
    const uint8_t* bytes = m_Device.GetBufferData(canvas.GetBatchData().vertexBuffer);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 128);   // the first vertex's colour alpha

    group.SetAlpha(0.25f);
    Frame();
    bytes = m_Device.GetBufferData(canvas.GetBatchData().vertexBuffer);
    EXPECT_EQ(bytes[15], 64);

    Canvas& nested = MakeCanvas("Nested", &panel);
    MakeImage("Inner", nested.GetGameObject(), material, 0, 20, 10, 10);
    Frame();
    EXPECT_FLOAT_EQ(nested.GetAlpha(), 0.25f);
    // At 0 the image is left out (only the nested canvas's marker stays) and the nested canvas
    // draws nothing.
    group.SetAlpha(0.0f);
    Frame();
    ASSERT_EQ(canvas.GetBatchData().batches.size(), 1u);
    EXPECT_NE(canvas.GetBatchData().batches[0].nestedCanvas, 0);
    EXPECT_TRUE(nested.GetBatchData().batches.empty());
}

// The canvas class answers pixel snapping: a pixel-perfect overlay canvas of scale 2 (driven to
// 400 x 300 units on the 800 x 600 screen) snaps to its half-unit grid from its rect's corner; a
// world-space or not pixel-perfect canvas does not snap; a nested canvas snaps to its root's grid.
TEST_F(CanvasTest, APixelPerfectCanvasSnapsPointsAndRectsToItsGrid)
{
    Canvas& canvas = MakeCanvas("Canvas", nullptr, UI::kRenderModeScreenSpaceOverlay);
    canvas.SetScaleFactor(2.0f);
    Canvas& nested = MakeCanvas("Nested", &canvas.GetGameObject());
    GameObject& element = MakeObject("Element", &nested.GetGameObject());
    auto& rect = static_cast<RectTransform&>(TransformOf(element));
    rect.SetSizeDelta(Vector2f(20.3f, 10.2f));
    UI::CanvasManager::Get().UpdateRootRectTransforms(false);
    ASSERT_EQ(RectOf(canvas).GetSizeDelta().x, 400.0f);

    const Vector2f point(-89.7f, -46.8f);
    EXPECT_EQ(UI::RectTransformUtility::PixelAdjustPoint(point, &rect, &canvas), point);   // not pixel perfect
    canvas.m_PixelPerfect = true;
    for (Canvas* c : {&canvas, &nested})
    {
        const Vector2f snapped = UI::RectTransformUtility::PixelAdjustPoint(point, &rect, c);
        EXPECT_NEAR(snapped.x, -89.5f, 1e-4f);
        EXPECT_NEAR(snapped.y, -47.0f, 1e-4f);
        const Rectf r = UI::RectTransformUtility::PixelAdjustRect(&rect, c);
        EXPECT_NEAR(r.x, -10.0f, 1e-4f);
        EXPECT_NEAR(r.width, 20.0f, 1e-4f);
        EXPECT_NEAR(r.height, 10.0f, 1e-4f);
    }
    canvas.m_RenderMode = UI::kRenderModeWorldSpace;
    EXPECT_EQ(UI::RectTransformUtility::PixelAdjustPoint(point, &rect, &nested), point);
}
