// The renderer scene: handles follow the swap on removal, a bad handle is reported and changes
// nothing, changes while locked are queued and applied once, visibility messages come once per
// transition, the previous-matrix catch-up touches only the stamped renderers, and the scene owns
// its intermediate renderers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/RendererCullingTestScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
// A renderer that wants to be in one scene while it is enabled, and counts its messages.
class PlainRenderer : public CullingTestScene::StubRenderer
{
public:
    void RendererBecameVisible() override { ++becameVisible; }
    void RendererBecameInvisible() override { ++becameInvisible; }
    void RefreshSceneState() override
    {
        // Brings registration in line with enabled and does nothing when the two already agree.
        // While the scene is locked AddRenderer only queues the renderer and the handle stays -1,
        // so a repeated call asks to be added again and the scene has to ignore the duplicate.
        if (enabled && !IsInScene())
            SetSceneHandleInternal(scene->AddRenderer(*this));
        else if (!enabled && IsInScene())
            Leave();
    }

    // The scene pointer must be set before RefreshSceneState, which goes through it to add the
    // renderer.
    void Join(RendererScene& s)
    {
        scene = &s;
        enabled = true;
        RefreshSceneState();
    }
    void SetEnabled(bool value)
    {
        enabled = value;
        RefreshSceneState();
    }
    // Needs a renderer that has joined a scene. The handle is read for the removal first and
    // cleared after it, because RemoveRenderer leaves the handle of the removed renderer to its
    // caller.
    void Leave()
    {
        scene->RemoveRenderer(GetSceneHandle());
        SetSceneHandleInternal(kInvalidSceneHandle);
    }
    // Writes only the current world matrix. The previous one keeps its old value until the scene
    // copies it, which is what the catch-up test looks for.
    void MoveTo(float x) { GetTransformCache().worldMatrix.SetTranslate(Vector3f(x, 0, 0)); }

    // Not owned, and null until Join, so SetEnabled and Leave may be called only after it.
    RendererScene* scene = nullptr;
    bool enabled = false;
    int becameVisible = 0;
    int becameInvisible = 0;
};

// Checks the mapping both ways: every registered renderer's handle must lead to a node that points
// back at it, and the node count must equal the number registered. Distinct renderers need
// distinct slots, so equal counts rule out a leftover node.
void ExpectHandlesMatchSlots(const RendererScene& scene, const PlainRenderer* renderers, size_t count)
{
    size_t registered = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (!renderers[i].IsInScene())
            continue;
        ++registered;
        EXPECT_EQ(scene.GetNode(renderers[i].GetSceneHandle()).renderer, &renderers[i]) << "renderer " << i;
    }
    EXPECT_EQ(scene.GetNodeCount(), registered);
}

TEST(RendererSceneTest, RemovalMovesTheLastNodeAndBadHandlesChangeNothing)
{
    RendererScene scene;
    PlainRenderer renderers[5];
    for (PlainRenderer& r : renderers)
        r.Join(scene);
    // Marks the last slot with bounds centered at x = 4, so that the test can see the bounds move
    // together with the node.
    scene.SetWorldBounds(4, AABB(Vector3f(4, 0, 0), Vector3f(1, 1, 1)));

    // Slot 4 is moved into the freed slot 2 and the handle of renderer 4 is rewritten from 4 to 2.
    // A caller that keeps a handle of its own across a removal may end up with the wrong node.
    EXPECT_EQ(scene.RemoveRenderer(2), &renderers[2]);
    // The test called the scene directly and not through Leave, so it has to clear the stale
    // handle itself. Otherwise renderer 2 would still claim the slot that now belongs to renderer
    // 4.
    renderers[2].SetSceneHandleInternal(kInvalidSceneHandle);
    EXPECT_EQ(scene.GetNodeCount(), 4u);
    EXPECT_EQ(renderers[4].GetSceneHandle(), 2);
    EXPECT_EQ(scene.GetWorldBounds(2).GetCenter(), Vector3f(4, 0, 0));
    ExpectHandlesMatchSlots(scene, renderers, 5);

    LogCapture log;
    // Handle 4 was valid before the removal and is now the first one past the end, which makes it
    // the boundary case.
    for (SceneHandle bad : {-1, 4, 1000})
        EXPECT_EQ(scene.RemoveRenderer(bad), nullptr);
    EXPECT_EQ(log.CountOf("Invalid SceneHandle"), 3u);
    ExpectHandlesMatchSlots(scene, renderers, 5);
}

TEST(RendererSceneTest, ChangesWhileLockedAreQueuedOnceAndAppliedOnUnlock)
{
    RendererScene scene;
    PlainRenderer renderers[6];
    for (int i = 0; i < 5; ++i)
        renderers[i].Join(scene);

    scene.Lock(true);
    // Removals mark the nodes; the same handle twice is queued once.
    scene.RemoveRenderer(3);
    scene.RemoveRenderer(3);
    renderers[1].SetEnabled(false);
    // Renderer 3 was removed by direct calls, so its own state is brought in line by hand.
    // Clearing enabled keeps a later RefreshSceneState from adding it again.
    renderers[3].SetSceneHandleInternal(kInvalidSceneHandle);
    renderers[3].enabled = false;
    EXPECT_EQ(scene.GetPendingRemovalCount(), 2u);
    // While locked, a removal sets a flag and leaves the node in its slot. The count stays at 5
    // and no node moves, so indices taken under the lock still refer to the same nodes.
    EXPECT_NE(scene.GetNode(1).flags & SceneNodeFlags::kRemoved, 0u);
    // Disabled and enabled again: one pending addition, re-evaluated after the removals.
    renderers[0].SetEnabled(false);
    renderers[0].SetEnabled(true);
    renderers[0].SetEnabled(true);
    // A new renderer waits with handle -1.
    renderers[5].Join(scene);
    EXPECT_FALSE(renderers[5].IsInScene());
    EXPECT_EQ(scene.GetPendingAdditionCount(), 2u);
    EXPECT_EQ(scene.GetNodeCount(), 5u);
    // Handles 3, 1 and 0. Enabling renderer 0 again does not withdraw its removal: the old node
    // still goes and the renderer is added anew.
    EXPECT_EQ(scene.GetPendingRemovalCount(), 3u);

    scene.Lock(false);
    // Five nodes less three removals plus two additions, renderers 0 and 5, gives the four
    // expected below. The removals swap nodes around, which is why the handles are checked again
    // as well.
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetPendingAdditionCount(), 0u);
    EXPECT_EQ(scene.GetPendingRemovalCount(), 0u);
    EXPECT_FALSE(renderers[1].IsInScene());
    EXPECT_FALSE(renderers[3].IsInScene());
    EXPECT_TRUE(renderers[0].IsInScene());
    EXPECT_TRUE(renderers[5].IsInScene());
    ExpectHandlesMatchSlots(scene, renderers, 6);
    EXPECT_EQ(scene.GetNodeCount(), 4u);
}

TEST(RendererSceneTest, ADestroyedRendererLeavesNoQueuedAddition)
{
    RendererScene scene;
    scene.Lock(true);
    {
        PlainRenderer gone;
        gone.Join(scene);
        EXPECT_TRUE(scene.HasPendingAddition(gone));
        // Must happen while the renderer is still alive. A queued entry that outlived it would
        // make ApplyPendingChanges reach a destroyed object.
        scene.CancelPendingAddition(gone);
        EXPECT_FALSE(scene.HasPendingAddition(gone));
    }
    scene.Lock(false);
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetNodeCount(), 0u);
}

TEST(RendererSceneTest, VisibilityMessagesComeOncePerTransition)
{
    RendererScene scene;
    PlainRenderer seen, hidden;
    seen.Join(scene);
    hidden.Join(scene);
    // The visible lists hold node indices, and a scene handle is such an index. The list below
    // points at this variable, so it has to live as long as the list is used.
    int32_t index = seen.GetSceneHandle();
    const VisibleRendererList none{};
    const VisibleRendererList seenList{&index, 1};

    // Two cameras see it in the first frame, one in the second: one message.
    for (int frame = 0; frame < 2; ++frame)
    {
        scene.NotifyVisible(none, seenList);
        if (frame == 0)
            scene.NotifyVisible(none, seenList);
        scene.EndFrame();
    }
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_EQ(seen.becameInvisible, 0);
    EXPECT_EQ(hidden.becameVisible + hidden.becameInvisible, 0);

    // Not seen: one became-invisible at the end of that frame, none later.
    scene.NotifyVisible(none, none);
    // The message waits for EndFrame, because until then another camera of the same frame could
    // still report the renderer as visible.
    EXPECT_EQ(seen.becameInvisible, 0);
    scene.EndFrame();
    EXPECT_EQ(seen.becameInvisible, 1);
    scene.EndFrame();
    EXPECT_EQ(seen.becameInvisible, 1);
    // The state is back at 0, so the next sighting is a new transition and raises becameVisible to
    // 2.
    EXPECT_EQ(scene.GetVisibility(seen.GetSceneHandle()), 0);

    // A node removed while locked gets no message.
    scene.NotifyVisible(none, seenList);
    EXPECT_EQ(seen.becameVisible, 2);
    scene.Lock(true);
    seen.SetEnabled(false);
    scene.EndFrame();  // still locked: nothing is applied
    EXPECT_EQ(scene.GetNodeCount(), 2u);
    // The renderer was seen in the frame before and is not seen in this one, which would normally
    // send a second became-invisible. The removed flag on its node suppresses it, so the count
    // stays at 1.
    scene.NotifyVisible(none, none);
    scene.EndFrame();
    EXPECT_EQ(seen.becameInvisible, 1);
    scene.Lock(false);
    scene.ApplyPendingChanges();
    EXPECT_EQ(scene.GetNodeCount(), 1u);
}

TEST(RendererSceneTest, TheGlobalSceneListensToTheVisibleCallbacks)
{
    // Starts from a new global scene, whatever earlier tests in the same process left behind.
    DestroyRendererScene();
    CreateRendererScene();
    PlainRenderer r;
    r.Join(GetRendererScene());
    int32_t index = r.GetSceneHandle();
    GetVisibleRendererCallbacks().Invoke(VisibleRendererList{}, VisibleRendererList{&index, 1});
    EXPECT_EQ(r.becameVisible, 1);
    // The renderer outlives the scene here, so it leaves while the scene can still take the
    // removal.
    r.Leave();
    DestroyRendererScene();
    EXPECT_EQ(GetRendererSceneIfExists(), nullptr);
    // Invoking the callbacks after the scene is gone shows that its destruction unregistered it. A
    // listener left behind would be called on a deleted object.
    GetVisibleRendererCallbacks().Invoke(VisibleRendererList{}, VisibleRendererList{});
}

TEST(RendererSceneTest, CatchUpCopiesOnlyTheStampedFrame)
{
    RendererScene scene;
    PlainRenderer still, moved;
    still.Join(scene);
    moved.Join(scene);
    still.SetFrameStamp(4);
    moved.SetFrameStamp(5);
    still.MoveTo(1);
    moved.MoveTo(2);
    // Copies the current matrix to the previous one where the stamp equals 4. The renderer stamped
    // 5 keeps its old previous matrix at the origin, so its move to x = 2 remains visible as a
    // difference between the two.
    scene.SavePreviousMatrices(4);
    EXPECT_EQ(still.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(moved.GetTransformCache().previousWorldMatrix.GetPosition(), Vector3f(0, 0, 0));
}

class CountedRenderer : public PlainRenderer
{
public:
    // Holds a reference to the caller's counter, so the counter must outlive the renderer. The
    // test below declares it outside the scope of the scene for that reason.
    explicit CountedRenderer(int& destroyed) : m_Destroyed(destroyed) {}
    ~CountedRenderer() override { ++m_Destroyed; }

private:
    int& m_Destroyed;
};

TEST(RendererSceneTest, TheSceneDestroysItsIntermediateRenderers)
{
    int destroyed = 0;
    {
        RendererScene scene;
        for (int i = 0; i < 3; ++i)
            scene.AddIntermediateRenderer(VEXRA_NEW(CountedRenderer, MemLabel::Renderer)(destroyed), 4,
                                          AABB(Vector3f(float(i), 0, 0), Vector3f(1, 1, 1)));
        // The source points into the scene's own arrays, so it is read before
        // TruncateIntermediateRenderers changes them.
        const RendererCullingSource source = scene.GetIntermediateSource();
        ASSERT_EQ(source.count, 3u);
        EXPECT_EQ(source.nodes[2].layer, 4);
        EXPECT_EQ(source.bounds[2].GetCenter().x, 2.0f);
        // The argument is the number to keep, not the number to drop: the first renderer stays and
        // the two behind it are destroyed at once. The last one goes with the scene.
        scene.TruncateIntermediateRenderers(1);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(scene.GetIntermediateCount(), 1u);
    }
    EXPECT_EQ(destroyed, 3);
}
}  // namespace
