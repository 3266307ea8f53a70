// Sort groups and the render-group registry: the lookup through unusable groups, the renderer
// outside every group, the refresh list (once, at the end, moved when queued again), the
// per-frame update (renderers' indices, parent and root groups, records of top-level groups only,
// nothing without groups), leaving groups (the last one's index moves, renderers look again),
// hierarchy and sorting changes, the record copy and the start-up record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Graphics/RenderGroupRegistry.h"
#include "Runtime/Graphics/RendererSortGroup.h"
#include "Runtime/Graphics/RendererTransformSync.h"
#include "Runtime/Graphics/Tests/RendererTestClasses.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Serialize/TransferKinds.h"

// A mesh-type renderer whose low sorting-word bits a test can set.
class GroupTestRenderer : public Renderer
{
    VEXRA_DECLARE_OBJECT_CLASS(GroupTestRenderer, Renderer)
public:
    // The type passed here decides which transform handler serves this renderer, so it has to be
    // the one InitializeClass registers, kRendererMesh.
    GroupTestRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererMesh) {}
    static void InitializeClass() { RegisterMeshTestRendererType(); }
    static void CleanupClass() {}
    // Replaces the bottom 12 bits and keeps the 20 above, which carry the sort group index. With
    // no group those 20 bits are all set, so low bits 0xABC give the word 0xFFFFFABC.
    void SetLowWordBits(uint32_t bits) { m_OrderGroupWord = (m_OrderGroupWord & ~0xFFFu) | (bits & 0xFFFu); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }
};
VEXRA_IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(GroupTestRenderer)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(GroupTestRenderer)

namespace
{
// Builds the packed sorting value a record is made from: order in the high half, layer value in
// the low half. Packed(5, -1) is 0x00050000 | 0xFFFF = 0x0005FFFF.
uint32_t Packed(int16_t high, int16_t low)
{
    // Each half goes through uint16_t first. Without that, a low value of -1 would sign-extend to
    // 0xFFFFFFFF and overwrite the high half.
    return (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low);
}

class SortGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The third argument of each entry is the base class id. An id already in the test list
        // would replace that entry instead of adding one.
        StartRendererObjectModel({RendererTestClassEntry(90271, "GroupTestRenderer", 25, &GroupTestRenderer::MakeRegistration),
                                  RendererTestClassEntry(90272, "RendererSortGroup", 8, &RendererSortGroup::MakeRegistration)});
        CreateRenderGroupRegistry();
    }
    void TearDown() override
    {
        // Objects go first, while the registry and the object model their components use still
        // exist. Children are destroyed with their root.
        for (GameObject* go : m_Roots)
            DestroyGameObjectHierarchy(*go);
        m_Roots.clear();
        DestroyRenderGroupRegistry();
        StopObjectModel();
    }

    // Dereferences without a check, so it may be called only while a registry exists.
    static RenderGroupRegistry& Registry() { return *GetRenderGroupRegistry(); }
    static Transform& TransformOf(GameObject& go) { return *static_cast<Transform*>(go.GetTransform()); }

    // A game object under parent (a root when null), with a group and/or a renderer.
    GameObject& Make(const char* name, GameObject* parent, bool group, bool renderer)
    {
        GameObject* go = CreateGameObjectWithComponents(name, {"Transform"});
        if (group)
            AddComponentsByName(*go, {"RendererSortGroup"});
        if (renderer)
            AddComponentsByName(*go, {"GroupTestRenderer"});
        // The components were added while the object was still a root. A child's renderer
        // therefore meets its enclosing group only through this SetParent, and the tests built on
        // Make rely on hierarchy changes being noticed.
        if (parent != nullptr)
            TransformOf(*go).SetParent(&TransformOf(*parent));
        else
            m_Roots.push_back(go);
        return *go;
    }
    // Group and Rend dereference the query's result, so the object must have been given that
    // component.
    static RendererSortGroup& Group(GameObject& go) { return *go.QueryComponent<RendererSortGroup>(); }
    static GroupTestRenderer& Rend(GameObject& go) { return *go.QueryComponent<GroupTestRenderer>(); }

    // Holds only objects made without a parent. A test that changes which objects are roots must
    // keep this list in step, or TearDown misses an object or destroys one twice.
    std::vector<GameObject*> m_Roots;
};

TEST_F(SortGroupTest, TheLookupFindsTheNearestUsableGroupLookingThroughUnusableOnes)
{
    GameObject& outer = Make("Outer", nullptr, true, false);
    GameObject& inner = Make("Inner", &outer, true, false);
    GameObject& leaf = Make("Leaf", &inner, false, true);
    Group(inner).SetEnabled(false);
    EXPECT_EQ(RendererSortGroup::FindEnclosingGroup(Rend(leaf)), &Group(outer));

    Group(inner).SetEnabled(true);
    EXPECT_EQ(RendererSortGroup::FindEnclosingGroup(Rend(leaf)), &Group(inner));

    // A group on the renderer's own game object encloses it; disabled, it is looked through.
    AddComponentsByName(leaf, {"RendererSortGroup"});
    EXPECT_EQ(RendererSortGroup::FindEnclosingGroup(Rend(leaf)), &Group(leaf));
    Group(leaf).SetEnabled(false);
    // Now two unusable groups lie in a row, the leaf's own and Inner's, and the lookup has to pass
    // both to reach Outer.
    Group(inner).SetEnabled(false);
    EXPECT_EQ(RendererSortGroup::FindEnclosingGroup(Rend(leaf)), &Group(outer));

    // Without a registry no group holds an index, so none is usable.
    DestroyRenderGroupRegistry();
    EXPECT_EQ(Group(outer).GetGroupIndex(), kNoRenderGroup);
    EXPECT_EQ(RendererSortGroup::FindEnclosingGroup(Rend(leaf)), nullptr);
    // Puts a registry back, so that TearDown finds the state SetUp left.
    CreateRenderGroupRegistry();
}

TEST_F(SortGroupTest, ARendererOutsideEveryGroupGetsIndexNoneAndKeepsItsLowBits)
{
    GameObject& lone = Make("Lone", nullptr, false, true);
    GroupTestRenderer& renderer = Rend(lone);
    // Gives the renderer a real index first. Otherwise the refresh could do nothing and the check
    // for kNoRenderGroup might still pass.
    renderer.SetSortGroupIndex(7);
    renderer.SetLowWordBits(0xABC);
    EXPECT_EQ(RendererSortGroup::RefreshForRenderer(renderer), nullptr);
    EXPECT_EQ(renderer.GetOrderGroupWord(), 0xFFFFFABCu);
    EXPECT_EQ(renderer.GetSortGroupIndex(), kNoRenderGroup);
}

TEST_F(SortGroupTest, RefreshingTwoRenderersOfOneGroupQueuesItOnceAndQueueingMovesToTheEnd)
{
    GameObject& a = Make("A", nullptr, true, false);
    GameObject& a1 = Make("A1", &a, false, true);
    GameObject& a2 = Make("A2", &a, false, true);
    GameObject& b = Make("B", nullptr, true, true);
    // Building the hierarchy can queue groups by itself. This update empties the list, so the
    // counts below come from the explicit refreshes alone.
    Registry().Update();
    ASSERT_EQ(Registry().GetQueuedCount(), 0u);
    EXPECT_FALSE(Group(a).NeedsUpdate());

    EXPECT_EQ(RendererSortGroup::RefreshForRenderer(Rend(a1)), &Group(a));
    // The second renderer leads to the same group, which is already queued, so the count stays at
    // 1.
    EXPECT_EQ(RendererSortGroup::RefreshForRenderer(Rend(a2)), &Group(a));
    EXPECT_TRUE(Group(a).NeedsUpdate());
    ASSERT_EQ(Registry().GetQueuedCount(), 1u);
    EXPECT_EQ(Registry().GetQueued(0), &Group(a));

    // B joins behind A; A queued again moves behind B; queueing the last one changes nothing.
    RendererSortGroup::RefreshForRenderer(Rend(b));
    RendererSortGroup::RefreshForRenderer(Rend(a1));
    ASSERT_EQ(Registry().GetQueuedCount(), 2u);
    EXPECT_EQ(Registry().GetQueued(0), &Group(b));
    EXPECT_EQ(Registry().GetQueued(1), &Group(a));
    Registry().Queue(Group(a));
    EXPECT_EQ(Registry().GetQueuedCount(), 2u);
    // With two entries the valid positions are 0 and 1; a position past the end answers null.
    EXPECT_EQ(Registry().GetQueued(2), nullptr);
}

TEST_F(SortGroupTest, TheUpdateGivesRenderersTheirGroupAndRecordsTopLevelGroupsOnly)
{
    GameObject& outer = Make("Outer", nullptr, true, true);
    GameObject& inner = Make("Inner", &outer, true, false);
    GameObject& innerLeaf = Make("InnerLeaf", &inner, false, true);
    GameObject& outerLeaf = Make("OuterLeaf", &outer, false, true);
    GameObject& lone = Make("Lone", nullptr, false, true);
    TransformOf(outer).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // The nested group gets its own position and, below, its own order, so that a record written
    // for it by mistake could not be all zero.
    TransformOf(inner).SetPosition(Vector3f(5.0f, 2.0f, 3.0f));
    Group(outer).SetSortingLayerValue(-1);
    Group(outer).SetSortingOrder(5);
    Group(inner).SetSortingOrder(9);
    Registry().Update();

    // The indices are read back from the groups, so the checks don't depend on the order of
    // registration.
    const uint32_t o = Group(outer).GetGroupIndex();
    const uint32_t i = Group(inner).GetGroupIndex();
    ASSERT_EQ(Registry().GetGroupCount(), 2u);
    EXPECT_NE(o, i);
    EXPECT_EQ(Rend(outer).GetSortGroupIndex(), o);
    EXPECT_EQ(Rend(outerLeaf).GetSortGroupIndex(), o);
    EXPECT_EQ(Rend(innerLeaf).GetSortGroupIndex(), i);
    EXPECT_EQ(Rend(lone).GetSortGroupIndex(), kNoRenderGroup);
    EXPECT_EQ(Group(outer).GetParentGroupIndex(), kNoRenderGroup);
    EXPECT_EQ(Group(inner).GetParentGroupIndex(), o);
    EXPECT_EQ(Group(inner).GetRootGroup(), &Group(outer));
    EXPECT_EQ(Registry().GetQueuedCount(), 0u);

    // The top-level group's record; the nested group's stays as it was (zero).
    ASSERT_EQ(Registry().GetRecords().size(), 2u);
    // The record is made from the group's world position and its packed sorting, order 5 above
    // layer value -1.
    const RenderGroupRecord expected = MakeRenderGroupRecord(Vector3f(1.0f, 2.0f, 3.0f), Packed(5, -1));
    EXPECT_EQ(std::memcmp(&Registry().GetRecords()[o], &expected, sizeof(expected)), 0);
    const RenderGroupRecord zero{};
    EXPECT_EQ(std::memcmp(&Registry().GetRecords()[i], &zero, sizeof(zero)), 0);

    // The renderer scene's copy is the same bytes.
    dynamic_array<RenderGroupRecord> copy(MemLabel::TempAlloc);
    // Starts with five entries, more than the registry has, so the copy must also shrink the array
    // to the two records.
    copy.resize_initialized(5, zero);
    Registry().CopyRecords(copy);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_EQ(std::memcmp(copy.data(), Registry().GetRecords().data(), 2 * sizeof(RenderGroupRecord)), 0);

    // The sort rule: layer -1 with order 5 before layer 0 with order -5.
    TransformOf(inner).SetParent(nullptr);
    // Inner no longer goes with Outer's hierarchy, so TearDown needs it in the list of roots.
    m_Roots.push_back(&inner);
    // Order alone would put Inner first, -5 before 5. The check below therefore passes only if the
    // layer value outweighs the order in the sort key.
    Group(inner).SetSortingOrder(-5);
    Registry().Update();
    EXPECT_EQ(Group(inner).GetParentGroupIndex(), kNoRenderGroup);
    EXPECT_LT(Registry().GetRecords()[o].sortKey, Registry().GetRecords()[i].sortKey);
}

TEST_F(SortGroupTest, WithNoGroupsTheUpdateLeavesTheRecordsAsTheyAre)
{
    GameObject& a = Make("A", nullptr, true, false);
    TransformOf(a).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    Registry().Update();
    ASSERT_EQ(Registry().GetRecords().size(), 1u);
    // Taken by value, so the later comparison is against the old bytes and not the array the
    // registry may rewrite.
    const RenderGroupRecord before = Registry().GetRecords()[0];

    Group(a).SetEnabled(false);
    // Disabling takes the group out at once, before any update. The record array keeps its size of
    // 1, so its size is not a count of the current groups.
    ASSERT_EQ(Registry().GetGroupCount(), 0u);
    Registry().Update();
    ASSERT_EQ(Registry().GetRecords().size(), 1u);
    EXPECT_EQ(std::memcmp(&Registry().GetRecords()[0], &before, sizeof(before)), 0);
}

TEST_F(SortGroupTest, LeavingGroupsPassTheirIndexOnAndTheirRenderersLookAgain)
{
    GameObject& a = Make("A", nullptr, true, true);
    GameObject& b = Make("B", nullptr, true, true);
    GameObject& outer = Make("Outer", nullptr, true, false);
    GameObject& inner = Make("Inner", &outer, true, false);
    GameObject& leaf = Make("Leaf", &inner, false, true);
    Registry().Update();
    // Groups join at the end: A, B, Outer and Inner hold 0, 1, 2 and 3. After A leaves, Inner has
    // 0; after Inner leaves too, Outer has 0 and B still 1.
    ASSERT_EQ(Group(a).GetGroupIndex(), 0u);
    ASSERT_EQ(Registry().GetGroupCount(), 4u);

    // A leaves: the last group (Inner) takes index 0; A's renderer has no group at once.
    Group(a).SetEnabled(false);
    EXPECT_EQ(Rend(a).GetSortGroupIndex(), kNoRenderGroup);
    EXPECT_EQ(Group(inner).GetGroupIndex(), 0u);
    // Inner's index changed from 3 to 0 without its renderers being told. The update carries the
    // new index to the leaf.
    Registry().Update();
    EXPECT_EQ(Rend(leaf).GetSortGroupIndex(), 0u);
    EXPECT_EQ(Rend(b).GetSortGroupIndex(), Group(b).GetGroupIndex());

    // Inner leaves: Outer, the last, takes index 0, and Inner's renderer goes over to it.
    Group(inner).SetEnabled(false);
    Registry().Update();
    EXPECT_EQ(Rend(leaf).GetSortGroupIndex(), Group(outer).GetGroupIndex());
    EXPECT_EQ(Registry().GetGroupCount(), 2u);
    // The rule that moving the last group must keep: indices have no gaps, and the group at
    // position k reports k.
    for (size_t k = 0; k < Registry().GetGroupCount(); ++k)
        EXPECT_EQ(Registry().GetGroup(k)->GetGroupIndex(), k);

    // Outer destroyed with its hierarchy: the registry lets go of it.
    DestroyObject(&Group(outer));
    Registry().Update();
    EXPECT_EQ(Registry().GetGroupCount(), 1u);
    EXPECT_EQ(Rend(leaf).GetSortGroupIndex(), kNoRenderGroup);
}

TEST_F(SortGroupTest, HierarchyAndSortingChangesLookForTheGroupAgain)
{
    GameObject& group = Make("Group", nullptr, true, false);
    GameObject& mover = Make("Mover", nullptr, false, true);
    Registry().Update();
    EXPECT_EQ(Rend(mover).GetSortGroupIndex(), kNoRenderGroup);

    TransformOf(mover).SetParent(&TransformOf(group));
    // The new parent alone queues the group; the renderer gets its index in the update that
    // follows.
    EXPECT_EQ(Registry().GetQueued(0), &Group(group));
    Registry().Update();
    EXPECT_EQ(Rend(mover).GetSortGroupIndex(), Group(group).GetGroupIndex());

    // The group stays the same here, yet a sorting change still queues it.
    Rend(mover).SetSortingOrder(4);
    EXPECT_EQ(Registry().GetQueued(0), &Group(group));
    Registry().Update();

    TransformOf(mover).SetParent(nullptr);
    // Leaving for no group takes effect at once, with no update in between, unlike joining one.
    EXPECT_EQ(Rend(mover).GetSortGroupIndex(), kNoRenderGroup);

    // Moved while out of the scene: entering it again looks the group up.
    Rend(mover).SetEnabled(false);
    TransformOf(mover).SetParent(&TransformOf(group));
    // Empties the list, so the entry found after enabling can only come from the renderer entering
    // the scene.
    Registry().Update();
    EXPECT_EQ(Registry().GetQueuedCount(), 0u);
    Rend(mover).SetEnabled(true);
    EXPECT_EQ(Registry().GetQueued(0), &Group(group));
    Registry().Update();
    EXPECT_EQ(Rend(mover).GetSortGroupIndex(), Group(group).GetGroupIndex());
    // Mover is in the list of roots. Left under Group, it would be destroyed with that hierarchy
    // and then again through its stale pointer.
    TransformOf(mover).SetParent(nullptr);
}

// A plain test without the fixture, because SetUp would already have made the registry that the
// record's init is meant to make.
TEST(RenderGroupRegistryLife, TheStartUpRecordMakesTheRegistryAndInstallsTheHook)
{
    // Static, so the address handed to the registration stays valid after the test; nothing here
    // takes the record out of the global list again.
    static void (*s_Slot)() = nullptr;
    ASSERT_EQ(GetRenderGroupRegistry(), nullptr);
    InitCleanupList& global = GetInitCleanupList();
    const int32_t before = global.GetCount();
    RegisterRenderGroupRegistryInitCleanup(&s_Slot);
    ASSERT_EQ(global.GetCount(), before + 1);
    // The list's old count is the position of the record just added. Its init and cleanup are then
    // called by hand, and no other record runs.
    const InitCleanupRecord record = global.GetRecord(before);
    record.init(record.userData);
    EXPECT_NE(GetRenderGroupRegistry(), nullptr);
    EXPECT_EQ(s_Slot, &UpdateRenderGroups);
    // The hook must also work with no groups and no object model started.
    s_Slot();
    // The renderer scene reads the registry's records through the source the record sets.
    size_t count = 7;
    // The count starts at 7 to show that it is set to 0 when there are no records.
    EXPECT_EQ(GetRenderGroupRecords(count), nullptr);
    EXPECT_EQ(count, 0u);
    {
        StartRendererObjectModel({RendererTestClassEntry(90272, "RendererSortGroup", 8, &RendererSortGroup::MakeRegistration)});
        GameObject* go = CreateGameObjectWithComponents("G", {"Transform", "RendererSortGroup"});
        s_Slot();
        // The same pointer, not equal bytes: the source hands out the registry's own storage
        // without a copy.
        EXPECT_EQ(GetRenderGroupRecords(count), GetRenderGroupRegistry()->GetRecords().data());
        EXPECT_EQ(count, 1u);
        DestroyGameObjectHierarchy(*go);
        StopObjectModel();
    }
    // Cleanup undoes all three effects of init: the registry, the hook in the slot and the source
    // of the records.
    record.cleanup(record.userData);
    EXPECT_EQ(GetRenderGroupRegistry(), nullptr);
    EXPECT_EQ(s_Slot, nullptr);
    EXPECT_EQ(GetRenderGroupRecords(count), nullptr);
    // Without a registry the update has to return quietly; the test passes here simply by not
    // crashing.
    UpdateRenderGroups();
}
}  // namespace
