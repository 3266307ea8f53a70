// The renderer scene: handles follow the swap on removal, a bad handle is reported, and the
// previous-matrix catch-up touches only renderers stamped with the frame asked for.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullScene.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
class PlainRenderer : public BaseRenderer
{
public:
    PlainRenderer() : BaseRenderer(kRendererIntermediate) {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
    int32_t GetSubMeshIndex(int32_t index) const override { return index; }
    void MoveTo(float x)
    {
        GetTransformCache().worldMatrix.SetTranslate(Vector3f(x, 0, 0));
    }
};

TEST(CullSceneTest, RemovalKeepsEveryOtherHandleRight)
{
    CullScene scene;
    PlainRenderer renderers[4];
    for (PlainRenderer& r : renderers)
        ASSERT_GE(scene.Add(r), 0);
    for (int first : {0, 2})
    {
        scene.Remove(renderers[first].GetSceneHandle());
        renderers[first].SetSceneHandleInternal(-1);
        for (PlainRenderer& r : renderers)
            if (r.IsInScene())
                EXPECT_EQ(scene.GetNode(r.GetSceneHandle()).renderer, &r);
    }
    EXPECT_EQ(scene.GetNodeCount(), 2u);

    LogCapture log;
    for (int32_t bad : {-1, 2, 1000})
        scene.Remove(bad);
    EXPECT_EQ(log.CountOf("Invalid SceneHandle"), 3u);
    EXPECT_EQ(scene.GetNodeCount(), 2u);
}

TEST(CullSceneTest, CatchUpCopiesOnlyTheStampedFrame)
{
    CullScene scene;
    PlainRenderer still, moved;
    scene.Add(still);
    scene.Add(moved);
    still.SetFrameStamp(4);
    moved.SetFrameStamp(5);
    still.MoveTo(1);
    moved.MoveTo(2);
    scene.CopyPreviousMatricesOfFrame(4);
    EXPECT_EQ(still.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(moved.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(0, 0, 0));
}

TEST(RenderNodeQueueTest, NodeDataIsAlignedAndPagesGrow)
{
    RenderNodeQueue queue;
    PlainRenderer renderer;
    renderer.MoveTo(3);
    EXPECT_EQ(renderer.AddAsRenderNode(queue), 0);
    EXPECT_EQ(queue.GetNode(0).transform.GetPosition(), Vector3f(3, 0, 0));
    EXPECT_EQ(queue.GetNode(0).rendererType, kRendererIntermediate);
    uint8_t* a = static_cast<uint8_t*>(queue.AllocateNodeData(3));
    uint8_t* b = static_cast<uint8_t*>(queue.AllocateNodeData(5));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u);
    // Larger than a page: a page of its own.
    void* big = queue.AllocateNodeData(RenderNodeQueue::kMinimumPageSize + 1);
    std::memset(big, 0, RenderNodeQueue::kMinimumPageSize + 1);
    queue.Clear();
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}
}  // namespace
