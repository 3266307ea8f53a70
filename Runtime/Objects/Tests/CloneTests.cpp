/*
 * Checks that cloning copies a whole transform hierarchy or a lone asset, and where the copy ends
 * up. The first test clones a cube with two children under a transformed holder and looks at
 * names, references, messages, world pose and the layout of the holder's hierarchy block. The
 * second clones through a component, clones an asset, and compares placement at a given pose with
 * placement under a parent. Loaded-object counts taken just before a clone show exactly how many
 * objects it added.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/CloneObject.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace
{
class CloneTest : public TransformFixture
{
protected:
    static TransformProbe* ProbeOf(GameObject* g) { return g->QueryComponent<TransformProbe>(); }
};
}  // namespace

TEST_F(CloneTest, CloningAHierarchyRemapsInnerReferencesAndKeepsAssets)
{
    GameObject* holder = MakeGameObject("Holder", nullptr, true);
    // The holder is moved, turned and scaled so that keeping the world pose forces new local
    // values: the cube's (1, 2, 3) becomes (-4, 2, 3) relative to the holder, is then turned back
    // and halved.
    TransformOf(holder).SetLocalTRS(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f::zAxis, 0.5f), Vector3f(2, 2, 2));
    // With a child already present, being the last child differs from being the only or first one.
    MakeGameObject("Earlier", &TransformOf(holder));
    GameObject* cube = MakeGameObject("Cube", nullptr, true);
    TransformOf(cube).SetLocalPosition(Vector3f(1, 2, 3));
    GameObject* a = MakeGameObject("A", &TransformOf(cube));
    MakeGameObject("B", &TransformOf(cube));
    Object* material = Object::Produce(FindTypeByName("Material"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    // One reference points inside the cloned hierarchy and one outside it; only the inner one may
    // change.
    ProbeOf(cube)->reference = PPtr<Object>(a);
    ProbeOf(cube)->asset = PPtr<Object>(material);
    ProbeOf(cube)->value = 42;
    const size_t objectsBefore = Object::GetLoadedObjectCount();
    Log().clear();

    Object* result = CloneObject(*cube, &TransformOf(holder), true);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->Is<GameObject>());
    GameObject* clone = static_cast<GameObject*>(result);
    EXPECT_STREQ(clone->GetName(), "Cube(Clone)");
    // The material adds nothing to the count, because the clone shares it.
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 7);   // 3 game objects, 3 transforms, a probe
    Transform& ct = TransformOf(clone);
    EXPECT_EQ(ct.GetParent(), &TransformOf(holder));
    EXPECT_EQ(&TransformOf(holder).GetChild(TransformOf(holder).GetChildrenCount() - 1), &ct);   // the last child
    ASSERT_EQ(ct.GetChildrenCount(), 2u);
    EXPECT_STREQ(ct.GetChild(0).GetName(), "A");
    EXPECT_STREQ(ct.GetChild(1).GetName(), "B");
    EXPECT_NE(&ct.GetChild(0), &TransformOf(a));

    TransformProbe* probe = ProbeOf(clone);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value, 42);
    // The copied probe must refer to the clone's own A, not to the source's.
    EXPECT_EQ(probe->reference.GetInstanceID(), ct.GetChild(0).GetGameObject().GetInstanceID());
    EXPECT_EQ(probe->asset.GetInstanceID(), material->GetInstanceID());
    // The holder hears of one change, although three game objects joined its hierarchy.
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "Holder:ChildrenChanged"), 1);

    // The world pose stayed; the clones are awake and active.
    const Vector3f world = ct.GetPosition();
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.0f, 1e-4f);
    EXPECT_NEAR(world.z, 3.0f, 1e-4f);
    EXPECT_TRUE(clone->IsActiveInHierarchy());
    EXPECT_TRUE(ct.GetChild(1).GetGameObject().IsActiveInHierarchy());
    // The copied entries sit in the holder's block in depth-first order.
    TransformHierarchy& h = *TransformOf(holder).GetHierarchy();
    EXPECT_EQ(ct.GetHierarchy(), &h);
    // The count includes the root itself: Holder, Earlier, the cube's clone, A and B make 5.
    EXPECT_EQ(h.deepChildCounts[0], 5u);
    EXPECT_EQ(h.nextIndices[ct.GetIndex()], ct.GetChild(0).GetIndex());
    EXPECT_EQ(h.parentIndices[ct.GetChild(1).GetIndex()], ct.GetIndex());
}

TEST_F(CloneTest, ComponentsAssetsAndPlacement)
{
    GameObject* g = MakeGameObject("G", nullptr, true);
    MakeGameObject("C1", &TransformOf(g));
    MakeGameObject("C2", &TransformOf(g));
    // Cloning a component copies its whole game object with the children and returns the matching
    // component of the copy.
    Object* result = CloneObject(*ProbeOf(g));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->Is<TransformProbe>());
    GameObject& clone = static_cast<Component*>(result)->GetGameObject();
    EXPECT_STREQ(clone.GetName(), "G(Clone)");   // renaming the component renamed its game object
    EXPECT_EQ(TransformOf(&clone).GetChildrenCount(), 2u);
    EXPECT_EQ(TransformOf(&clone).GetParent(), nullptr);
    // The clone has no parent, so it gets a block of its own with room for exactly G, C1 and C2.
    EXPECT_EQ(TransformOf(&clone).GetHierarchy()->capacity, 3u);

    Object* material = Object::Produce(FindTypeByName("Material"), 0, MemLabel::BaseObject, kCreateObjectDefault);
    const size_t before = Object::GetLoadedObjectCount();
    Object* copy = CloneObject(*material);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, material);
    EXPECT_EQ(Object::GetLoadedObjectCount(), before + 1);

    const Quaternionf turn = AxisAngleToQuaternion(Vector3f::yAxis, 1.0f);
    Object* placed = Instantiate(*g, Vector3f(7, 8, 9), turn);
    Transform& pt = TransformOf(static_cast<GameObject*>(placed));
    // The position must match exactly, while the rotation is allowed a small tolerance.
    EXPECT_EQ(pt.GetPosition(), Vector3f(7, 8, 9));
    EXPECT_TRUE(CompareRotationApproximately(pt.GetRotation(), turn, 1e-5f));

    // Without keeping the world pose the local values are kept under the new parent.
    GameObject* parent = MakeGameObject("P");
    TransformOf(parent).SetLocalPosition(Vector3f(100, 0, 0));
    TransformOf(g).SetLocalPosition(Vector3f(1, 0, 0));
    // With false the local (1, 0, 0) is kept, which puts the clone at world x = 101; keeping the
    // world pose would have needed a local x of -99.
    Object* local = CloneObject(*g, &TransformOf(parent), false);
    EXPECT_EQ(TransformOf(static_cast<GameObject*>(local)).GetLocalPosition(), Vector3f(1, 0, 0));
}
