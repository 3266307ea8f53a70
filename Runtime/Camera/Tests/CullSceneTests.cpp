// The renderer scene: handles follow the swap on removal, a bad handle is reported, and the
// previous-matrix catch-up touches only renderers stamped with the frame asked for.
#include <gtest/gtest.h>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullScene.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// A minimal renderer for the scene: MoveTo changes only the current world matrix, so a test can
// tell whether the previous one was caught up.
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
    // The two removals cover both cases. Taking out the first renderer leaves a hole that the last
    // node fills, so that node's handle must change; renderer 2 is then at the end and nothing has
    // to move.
    for (int first : {0, 2})
    {
        scene.Remove(renderers[first].GetSceneHandle());
        // With -1 the removed renderer no longer counts as in the scene, and the loop below skips
        // it; its old index may already belong to another node.
        renderers[first].SetSceneHandleInternal(-1);
        for (PlainRenderer& r : renderers)
            if (r.IsInScene())
                EXPECT_EQ(scene.GetNode(r.GetSceneHandle()).renderer, &r);
    }
    EXPECT_EQ(scene.GetNodeCount(), 2u);

    LogCapture log;
    // With two nodes left the valid handles are 0 and 1, so 2 is the first one past the end.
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
    // Only the renderer stamped 4 is caught up; the one stamped 5 keeps its previous position at
    // the origin.
    scene.CopyPreviousMatricesOfFrame(4);
    EXPECT_EQ(still.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(moved.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(0, 0, 0));
}

}  // namespace
