/*
 * Exercises transforms and the shared block of arrays, the hierarchy, in which a tree keeps its
 * entries chained in depth-first order. Most cases build small trees through the fixture, change
 * them, and compare the block with the parent and child links by means of
 * ExpectConsistentHierarchy. Others follow the results outwards: world poses, messages to probes,
 * change queues read by registered systems, scene root lists, and the repair or merging of loaded
 * data. Cases that need a scene install hooks that lead to a FakeScene on their own stack, so its
 * roots must be unlinked before the case ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
using Strings = std::vector<std::string>;

// The tolerance is absolute and per axis, which suits the small coordinates used here; floats near
// 1000 already lie about 6e-5 apart.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Every invariant of a hierarchy in use, from the transforms' side.
void ExpectConsistentHierarchy(Transform& root)
{
    // A failing ASSERT leaves only this helper, not the calling test, which goes on to its next
    // line.
    TransformHierarchy* h = root.GetHierarchy();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(root.GetIndex(), 0);
    EXPECT_EQ(h->parentIndices[0], -1);
    // The chain from entry 0 is the pre-order of the children arrays.
    std::vector<Transform*> preorder;
    // An explicit stack keeps the walk independent of tree depth.
    std::vector<Transform*> stack{&root};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        preorder.push_back(t);
        // Children are pushed last to first so that the first is popped next: for children B and
        // C, C goes on before B, and B with its subtree is visited before C.
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            stack.push_back(&t->GetChild(i));
    }
    // A deep child count includes the transform itself, so a lone root has 1 and a root with two
    // leaves has 3.
    ASSERT_EQ(h->deepChildCounts[0], preorder.size());
    int32_t e = 0;
    for (size_t i = 0; i < preorder.size(); ++i)
    {
        // A chain that ends too early leaves e at -1; stopping here keeps it from indexing the
        // arrays below.
        ASSERT_GE(e, 0);
        EXPECT_EQ(h->mainTransforms[e], preorder[i]);
        EXPECT_EQ(preorder[i]->GetHierarchy(), h);
        EXPECT_EQ(preorder[i]->GetIndex(), e);
        Transform* father = preorder[i]->GetParent();
        EXPECT_EQ(h->parentIndices[e], father != nullptr ? father->GetIndex() : -1);
        EXPECT_EQ(h->deepChildCounts[e], CountTransformsInSubtree(*preorder[i]));
        // Entries need to equal their depth-first position only while the block claims so. After a
        // move inside a block the chain may jump between indices and still be right.
        if (h->entriesInIndexOrder)
        {
            EXPECT_EQ(e, static_cast<int32_t>(i));
        }
        const int32_t next = h->nextIndices[e];
        if (next >= 0)
        {
            EXPECT_EQ(h->previousIndices[next], e);
        }
        e = next;
    }
    // The last transform must also end the chain; otherwise surplus entries hang behind the tree.
    EXPECT_EQ(e, -1);
    // The free chain holds the other entries.
    uint32_t freeCount = 0;
    // Free entries are chained through nextIndices too. The bound ends a looping chain: with
    // capacity 5 the count stops at 6, and the sum below then fails instead of the loop hanging.
    for (int32_t f = h->firstFree; f >= 0 && freeCount <= h->capacity; f = h->nextIndices[f])
        ++freeCount;
    EXPECT_EQ(freeCount + preorder.size(), h->capacity);
}

class TransformTest : public TransformFixture
{
};

// A stand-in for one of the player's scenes: a root list, reached through the scene-root hooks
// while a SceneRootHooksForTest is alive. Objects see it only as an opaque scene pointer.
struct FakeScene
{
    SceneRootNode* first = nullptr;
    // The handle is this object's own address under another type; AddRootTransform casts it back,
    // so only handles made here may reach it.
    VexraScene* Handle() { return reinterpret_cast<VexraScene*>(this); }
    Transform* GetFirstRootTransform() const { return first != nullptr ? first->owner : nullptr; }
    size_t GetRootCount() const
    {
        size_t count = 0;
        for (const SceneRootNode* node = first; node != nullptr; node = node->next)
            ++count;
        return count;
    }
};

// Installs the hooks; new root transforms join newRoots (none when null), as the scene manager's
// newest scene takes them.
class SceneRootHooksForTest
{
public:
    // The hooks are plain functions without a user argument, so the target scene sits in a static.
    // Only one instance may be alive at a time, because the destructor clears the hooks rather
    // than restoring earlier ones.
    explicit SceneRootHooksForTest(FakeScene* newRoots)
    {
        s_NewRoots = newRoots;
        SetSceneRootHooks(&kHooks);
    }
    ~SceneRootHooksForTest()
    {
        SetSceneRootHooks(nullptr);
        s_NewRoots = nullptr;
    }

private:
    static VexraScene* SceneForNewRoot() { return s_NewRoots != nullptr ? s_NewRoots->Handle() : nullptr; }
    static void AddRootTransform(VexraScene* scene, Transform& transform)
    {
        LinkSceneRoot(reinterpret_cast<FakeScene*>(scene)->first, scene, transform);
    }
    static inline FakeScene* s_NewRoots = nullptr;
    static constexpr SceneRootHooks kHooks = {&SceneForNewRoot, &AddRootTransform};
};
}  // namespace

TEST_F(TransformTest, NewTransformGetsAHierarchyOfItsOwn)
{
    // A null name selects the default name. The new block has exactly one entry, used by the
    // transform itself, so the free chain is empty at -1.
    GameObject* g = CreateGameObject(nullptr);
    EXPECT_STREQ(g->GetName(), "New Game Object");
    EXPECT_TRUE(g->IsActive());
    ASSERT_EQ(g->GetComponentCount(), 1u);
    Transform& t = TransformOf(g);
    EXPECT_EQ(&g->GetComponentAtIndex(0), &t);
    ASSERT_NE(t.GetHierarchy(), nullptr);
    EXPECT_EQ(t.GetHierarchy()->capacity, 1u);
    EXPECT_EQ(t.GetHierarchy()->firstFree, -1);
    EXPECT_EQ(t.GetIndex(), 0);
    EXPECT_TRUE(t.GetHasChanged());
}

TEST_F(TransformTest, TreesStayDepthFirstThroughReparentingResizingAndSiblingMoves)
{
    // The first tree is A with children B and C, and D under B. Depth-first that reads A, B, D, C,
    // although D was added last, so its entry cannot simply go at the end of the chain.
    GameObject* a = MakeGameObject("A");
    GameObject* b = MakeGameObject("B", &TransformOf(a));
    GameObject* c = MakeGameObject("C", &TransformOf(a));
    GameObject* d = MakeGameObject("D", &TransformOf(b));
    ExpectConsistentHierarchy(TransformOf(a));

    // A root of three joins a tree of five in a block of five: it grows to 2 x 8.
    GameObject* e = MakeGameObject("E", &TransformOf(c));
    ExpectConsistentHierarchy(TransformOf(a));
    GameObject* r = MakeGameObject("R");
    MakeGameObject("R1", &TransformOf(r));
    MakeGameObject("R2", &TransformOf(r));
    // Shrinking to exactly five entries leaves no free one, so the next join has to reallocate.
    TransformOf(a).ResizeHierarchy(5);
    ASSERT_EQ(TransformOf(a).GetHierarchy()->capacity, 5u);
    // The chain becomes A, B, D, R, R1, R2, C, E: the joining subtree is spliced in right behind
    // its new father.
    ASSERT_TRUE(TransformOf(r).SetParent(&TransformOf(d)));
    EXPECT_EQ(TransformOf(a).GetHierarchy()->capacity, 16u);
    ExpectConsistentHierarchy(TransformOf(a));

    // Within one block, and out to a root of its own.
    ASSERT_TRUE(TransformOf(r).SetParent(&TransformOf(e)));
    ExpectConsistentHierarchy(TransformOf(a));
    // R already hangs below E, which is under C, so moving C to the front carries a subtree of
    // five entries past B and D.
    TransformOf(c).SetSiblingIndex(0);
    EXPECT_EQ(TransformOf(c).GetSiblingIndex(), 0);
    ExpectConsistentHierarchy(TransformOf(a));
    // An index of -1 means the last place, which is 1 for two children.
    TransformOf(c).SetSiblingIndex(-1);
    EXPECT_EQ(TransformOf(c).GetSiblingIndex(), 1);
    ExpectConsistentHierarchy(TransformOf(a));
    // C leaves with E, R, R1 and R2, so its new block is sized for exactly five. A keeps B and D,
    // and the entries given up must return to the free chain of the old block.
    ASSERT_TRUE(TransformOf(c).SetParent(nullptr));
    EXPECT_EQ(TransformOf(c).GetHierarchy()->capacity, 5u);
    ExpectConsistentHierarchy(TransformOf(c));
    ExpectConsistentHierarchy(TransformOf(a));

    // After a resize the entries are 0 .. n-1 in depth-first order.
    TransformOf(a).ResizeHierarchy(40);
    ExpectConsistentHierarchy(TransformOf(a));
    // Only A, B and D are left, so D is third in depth-first order.
    EXPECT_EQ(TransformOf(d).GetIndex(), 2);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPose)
{
    GameObject* parent = MakeGameObject("P");
    Transform& p = TransformOf(parent);
    p.SetLocalTRS(Vector3f(10, 0, 0), AxisAngleToQuaternion(Vector3f::yAxis, Deg2Rad(90)), Vector3f(2, 2, 2));
    GameObject* child = MakeGameObject("T");
    Transform& t = TransformOf(child);
    t.SetPosition(Vector3f(1, 2, 3));

    // Worked backwards: (1, 2, 3) minus the parent's position is (-9, 2, 3); turning by -90
    // degrees about y gives (-3, 2, -9); halving for the scale of 2 gives (-1.5, 1, -4.5).
    // Rotation and scale are the inverses of the parent's, since the child had neither.
    ASSERT_TRUE(t.SetParent(&p, kWorldPositionStays));
    ExpectNear(Vector3f(-1.5f, 1.0f, -4.5f), t.GetLocalPosition());
    EXPECT_TRUE(CompareRotationApproximately(AxisAngleToQuaternion(Vector3f::yAxis, Deg2Rad(-90)), t.GetLocalRotation(),
                                             1e-5f));
    ExpectNear(Vector3f(0.5f, 0.5f, 0.5f), t.GetLocalScale());
    ExpectNear(Vector3f(1, 2, 3), t.GetPosition());

    // Keeping the local values instead moves it with the parent.
    GameObject* other = MakeGameObject("O");
    TransformOf(other).SetLocalPosition(Vector3f(1, 0, 0));
    ASSERT_TRUE(TransformOf(other).SetParent(&p, kLocalPositionStays));
    ExpectNear(Vector3f(1, 0, 0), TransformOf(other).GetLocalPosition());
    // Forwards this time: (1, 0, 0) doubles to (2, 0, 0), turns to (0, 0, -2), and the parent's
    // position adds 10 on x.
    ExpectNear(Vector3f(10, 0, -2), TransformOf(other).GetPosition());
}

TEST_F(TransformTest, ReparentingRefusalsAndMessages)
{
    GameObject* a = MakeGameObject("A", nullptr, true);
    GameObject* b = MakeGameObject("B", &TransformOf(a), true);
    GameObject* c = MakeGameObject("C", nullptr, true);
    Log().clear();
    // Naming the present father again counts as success but does nothing, while a cycle is refused
    // with false. Neither may send a message.
    EXPECT_TRUE(TransformOf(b).SetParent(&TransformOf(a)));   // already its father
    EXPECT_FALSE(TransformOf(a).SetParent(&TransformOf(b)));  // its own child
    EXPECT_TRUE(Log().empty());

    ASSERT_TRUE(TransformOf(b).SetParent(&TransformOf(c)));
    // The order is part of the contract: the moved object hears before and after the change, then
    // the old father, then the new one.
    EXPECT_EQ(Log(), (Strings{"B:BeforeParentChanged", "B:Changed:8b", "B:ParentChanged", "A:ChildrenChanged",
                              "C:ChildrenChanged"}));
}

TEST_F(TransformTest, AnnouncementsPropagateToTheSubtree)
{
    GameObject* a = MakeGameObject("A", nullptr, true);
    GameObject* b = MakeGameObject("B", &TransformOf(a), true);
    MakeGameObject("C", &TransformOf(a), true);
    Log().clear();

    // The moved transform gets 1. Its children get hex 11, the same bit with 10 added, since they
    // moved only through their parent.
    TransformOf(a).SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Log(), (Strings{"A:Changed:1", "B:Changed:11", "C:Changed:11"}));
    Log().clear();
    // Comparison is by value, not by bits, so -0 equals the stored 0 and no message goes out.
    TransformOf(a).SetLocalPosition(Vector3f(-0.0f + 1.0f, 0, -0.0f));   // the same value: nothing
    EXPECT_TRUE(Log().empty());

    // The silent rotation is not lost. It waits on B and joins its next announcement, so B then
    // reports 3 while C, with nothing pending, reports 11 as before.
    TransformOf(b).SetLocalRotationWithoutNotification(AxisAngleToQuaternion(Vector3f::xAxis, 1.0f));
    EXPECT_TRUE(Log().empty());
    TransformOf(a).SetLocalPosition(Vector3f(2, 0, 0));
    EXPECT_EQ(Log(), (Strings{"A:Changed:1", "B:Changed:3", "C:Changed:11"}));
    Log().clear();

    // The flags go through as given, and the announcement travels only downwards: neither the
    // parent A nor the sibling C hears of it.
    TransformOf(b).SendTransformChanged(kScaleChanged | kAnimatedChange);
    EXPECT_EQ(Log(), (Strings{"B:Changed:48"}));
}

TEST_F(TransformTest, SettersNormaliseAndCompareExactly)
{
    Transform& t = TransformOf(MakeGameObject("T"));
    // A zero quaternion has no direction to normalise, so it becomes the identity instead of
    // dividing by zero. The next one, of length 2, divides down to w = 1.
    t.SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf::identity);
    t.SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf::identity);
    t.SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(t.GetLocalPosition(), Vector3f(4, 5, 6));
    const Quaternionf before = t.GetLocalRotation();
    // A zero axis or a zero angle must leave the rotation exactly equal, not merely close, hence
    // EXPECT_EQ on the value saved before.
    t.RotateAround(Vector3f::zero, 1.0f);
    t.RotateAround(Vector3f::yAxis, 0.0f);
    EXPECT_EQ(t.GetLocalRotation(), before);
}

TEST_F(TransformTest, WorldQueriesMirrorAndSkipZeroScales)
{
    GameObject* parent = MakeGameObject("P");
    TransformOf(parent).SetLocalScale(Vector3f(-1, 1, 1));
    GameObject* child = MakeGameObject("C", &TransformOf(parent));
    const float s = 0.7071068f;
    // The child turns by 90 degrees about y. Seen through a parent mirrored on x, that turn runs
    // the other way, so the y component changes sign and w stays.
    TransformOf(child).SetLocalRotation(Quaternionf(0, s, 0, s));
    const Quaternionf world = TransformOf(child).GetRotation();
    EXPECT_NEAR(world.x, 0.0f, 1e-5f);
    EXPECT_NEAR(world.y, -s, 1e-5f);
    EXPECT_NEAR(world.w, s, 1e-5f);

    Transform& flat = TransformOf(MakeGameObject("Flat"));
    // The x of 4 is divided by 2. On y the scale is 0 and cannot be divided out, so 3 comes back
    // unchanged rather than as infinity.
    flat.SetLocalScale(Vector3f(2, 0, 1));
    ExpectNear(Vector3f(2, 3, 4), flat.InverseTransformPoint(Vector3f(4, 3, 4)));

    Transform& mirror = TransformOf(MakeGameObject("M"));
    mirror.SetLocalScale(Vector3f(-3, 1, 1));
    Transform& scaled = TransformOf(MakeGameObject("S", &mirror));
    scaled.SetLocalScale(Vector3f(5, 5, 5));
    // Directions take over the signs of the scales above them but not their sizes: -3 and 5
    // together only flip x, and the length stays 1.
    ExpectNear(Vector3f(-1, 0, 0), scaled.TransformDirection(Vector3f(1, 0, 0)));

    Transform& tall = TransformOf(MakeGameObject("Tall"));
    tall.SetLocalScale(Vector3f(1, 3, 1));
    Transform& turned = TransformOf(MakeGameObject("Turned", &tall));
    turned.SetLocalTRS(Vector3f::zero, AxisAngleToQuaternion(Vector3f::zAxis, Deg2Rad(90)), Vector3f(2, 1, 1));
    // The turned x axis has length 2 and points along the parent's y, where the scale of 3 makes
    // it 6. Its y axis lies along the parent's x, whose scale is 1, and so stays 1.
    ExpectNear(Vector3f(6, 1, 1), turned.GetLossyScale());

    // The matrices agree with the point transforms.
    const Vector3f v(0.3f, -2.0f, 5.0f);
    // The second check is a round trip: v goes out through the point transform and must come back
    // through the inverse matrix.
    const Matrix4x4f toWorld = turned.GetLocalToWorldMatrix();
    ExpectNear(turned.TransformPoint(v), toWorld.MultiplyPoint3(v));
    ExpectNear(v, turned.GetWorldToLocalMatrix().MultiplyPoint3(turned.TransformPoint(v)));
}

TEST_F(TransformTest, TransformTypes)
{
    struct Case
    {
        Vector3f scale;
        int32_t type;
    };
    // A scale within a small tolerance of one gives 0, a uniform one 1 and a non-uniform one 2.
    // One mirrored axis gives 6, but two cancel out and give 2 again. The sign bit decides, so
    // even -0 counts as mirrored.
    const Case cases[] = {{Vector3f(1, 1, 1.00005f), 0}, {Vector3f(2, 2, 2), 1}, {Vector3f(2, 2, 3), 2},
                          {Vector3f(-1, 1, 1), 6},       {Vector3f(-1, -1, 1), 2}, {Vector3f(1, 1, -0.0f), 6}};
    for (const Case& c : cases)
        EXPECT_EQ(TransformHierarchy::ComputeTransformType(c.scale), c.type) << c.scale.x << " " << c.scale.z;
    Transform& a = TransformOf(MakeGameObject("A"));
    a.SetLocalScale(Vector3f(2, 2, 3));
    Transform& b = TransformOf(MakeGameObject("B", &a));
    b.SetLocalScale(Vector3f(2, 2, 2));
    // B alone would be type 1; the uneven scale of its father makes the combined type 2. Below,
    // two mirrored levels cancel in the same way, although each scale alone gives 6.
    EXPECT_EQ(b.GetTransformType(), 2);
    a.SetLocalScale(Vector3f(-1, 1, 1));
    b.SetLocalScale(Vector3f(-1, 1, 1));
    EXPECT_EQ(b.GetTransformType(), 2);
}

TEST_F(TransformTest, GatherHandsChangesOutInBatchesOf32OnJobs)
{
    CreateJobQueue(2);
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const int32_t system = dispatch.RegisterSystem(kTransformChangePosition);
    // System numbers start at 1 because bit 0 of the change masks belongs to the has-changed flag.
    ASSERT_GE(system, 1);
    GameObject* root = MakeGameObject("Root");
    for (int i = 0; i < 39; ++i)
        MakeGameObject("Child", &TransformOf(root));
    TransformHierarchy& h = *TransformOf(root).GetHierarchy();
    // Interest is kept per entry, so the chain is walked to mark all 40 transforms; a change to an
    // entry without interest is not queued for the system.
    for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
        dispatch.SetSystemInterested(h, e, system, true);
    TransformOf(root).SetLocalPosition(Vector3f(1, 2, 3));
    // The hierarchy is queued once as a whole, however many of its entries changed.
    ASSERT_EQ(h.dispatchQueueIndex, 0);

    // Batches may run on worker threads, so the totals are atomic. The counts are sized
    // beforehand, so no callback makes the vector grow, and calls past the fourth are not stored.
    struct Seen
    {
        std::atomic<int32_t> calls{0};
        std::atomic<uint32_t> records{0};
        std::vector<uint32_t> counts;
        bool finished = false;
    } seen;
    seen.counts.resize(4);
    dispatch.GetAndClearChangedAsBatchedJobs(
        system,
        [](void* user, int32_t, const TransformAccess* records, uint32_t count) {
            Seen& s = *static_cast<Seen*>(user);
            const int32_t call = s.calls.fetch_add(1);
            if (call < 4)
                s.counts[call] = count;
            // The mask 2 is 1 << 1, the bit of system 1. It must already be cleared when the
            // callback sees the record.
            for (uint32_t i = 0; i < count; ++i)
                EXPECT_EQ(records[i].hierarchy->systemChanged[records[i].index] & 2u, 0u);
            s.records += count;
        },
        &seen, [](void* user) { static_cast<Seen*>(user)->finished = true; });
    // The 40 changed transforms split into 32 and 8. Reading the results right here relies on the
    // call returning only after the batches and the final callback are done.
    EXPECT_EQ(seen.calls.load(), 2);
    EXPECT_EQ(seen.counts[0], 32u);
    EXPECT_EQ(seen.counts[1], 8u);
    EXPECT_TRUE(seen.finished);
    // Only the has-changed bits are left: the hierarchy left the queue.
    EXPECT_EQ(h.dispatchQueueIndex, -1);
    EXPECT_TRUE(TransformOf(root).GetHasChanged());
    DestroyJobQueue();
}

TEST_F(TransformTest, RegistrationLimits)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    // Of the 32 bits one is taken by has-changed, so numbers 1 to 31 can be given out, and the
    // next request gets -1 and a logged error.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(dispatch.RegisterSystem(kTransformChangeScale), i + 1);
    LogCapture capture;
    EXPECT_EQ(dispatch.RegisterSystem(kTransformChangeScale), -1);
    EXPECT_TRUE(capture.Contains("Only up to 32 systems are supported in TransformChangeDispatch"));

    TransformHierarchyChangeDispatch& hierarchy = *TransformHierarchyChangeDispatch::Get();
    // This dispatch has no reserved number: it counts from 0 to 30, and it too refuses the 32nd
    // request.
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(hierarchy.RegisterSystem(kHierarchyWillDestroy, [](const TransformAccess*, uint32_t) {}), i);
    EXPECT_EQ(hierarchy.RegisterSystem(kHierarchyWillDestroy, [](const TransformAccess*, uint32_t) {}), -1);
    EXPECT_TRUE(capture.Contains("TransformHierarchyChangeDispatch only supports up to 31 systems"));
}

TEST_F(TransformTest, QueueRemovalSwapsTheLastHierarchyIn)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const int32_t system = dispatch.RegisterSystem(kTransformChangePosition);
    GameObject* g[3];
    for (GameObject*& go : g)
    {
        go = MakeGameObject("G");
        Transform& t = TransformOf(go);
        // A lone transform is entry 0 of its own block, so each move queues one more hierarchy, at
        // places 0, 1 and 2.
        dispatch.SetSystemInterested(*t.GetHierarchy(), 0, system, true);
        t.SetLocalPosition(Vector3f(1, 0, 0));
    }
    TransformHierarchy* last = TransformOf(g[2]).GetHierarchy();
    ASSERT_EQ(dispatch.GetQueueLength(), 3u);
    // Removal fills the gap at 0 with the last hierarchy instead of shifting the others. The moved
    // hierarchy must then store its new place, or its own later removal would hit the wrong slot.
    DestroyObject(g[0]);
    EXPECT_EQ(dispatch.GetQueueLength(), 2u);
    EXPECT_EQ(last->dispatchQueueIndex, 0);
    EXPECT_EQ(dispatch.GetQueued(0), last);
    // The has-changed flag alone never queues.
    Transform& lone = TransformOf(MakeGameObject("L"));
    lone.SetHasChanged(true);
    EXPECT_EQ(lone.GetHierarchy()->dispatchQueueIndex, -1);
}

TEST_F(TransformTest, BrokenLoadedLinksAreRepaired)
{
    Transform& t = TransformOf(MakeGameObject("T"));
    Transform& a = TransformOf(MakeGameObject("A", &t));
    Transform& b = TransformOf(MakeGameObject("B", &t));
    // Writing straight into the children array goes round SetParent and leaves the kind of state a
    // damaged file could load.
    t.GetChildrenInternal().push_back(&a);
    {
        LogCapture capture;
        t.CheckConsistency();
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message,
                  "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent");
        EXPECT_EQ(capture.Messages()[0].instanceID, a.GetInstanceID());
    }
    // From A, B, A the first A is kept and the later one dropped, so B stays at index 1. The
    // message carries the id of the child, not of the parent.
    ASSERT_EQ(t.GetChildrenCount(), 2u);
    EXPECT_EQ(&t.GetChild(1), &b);

    // Null children and children of another father leave the array.
    Transform& other = TransformOf(MakeGameObject("Other"));
    t.GetChildrenInternal().push_back(nullptr);
    // Other has no father, so its own link does not confirm this entry. The two faulty entries
    // have different causes and must each be logged once.
    t.GetChildrenInternal().push_back(&other);
    {
        LogCapture capture;
        t.CheckConsistency();
        EXPECT_EQ(capture.CountOf("CheckConsistency: Transform child can't be loaded"), 1u);
        EXPECT_EQ(capture.CountOf("CheckConsistency: Transform child has another parent"), 1u);
    }
    EXPECT_EQ(t.GetChildrenCount(), 2u);

    // Values that are not finite become 0; an empty rotation the identity.
    Transform& bad = TransformOf(MakeGameObject("Bad"));
    // Only the bad components are replaced: the 1 beside NAN and INFINITY survives. A bad scale
    // component becomes 0 as well, not 1.
    bad.SetSerializedValues(Vector3f(NAN, 1, INFINITY), Quaternionf(0, 0, 0, 0), Vector3f(1, NAN, 1));
    bad.CheckConsistency();
    EXPECT_EQ(bad.GetSerializedLocalPosition(), Vector3f(0, 1, 0));
    EXPECT_EQ(bad.GetSerializedLocalScale(), Vector3f(1, 0, 1));
    EXPECT_EQ(bad.GetSerializedLocalRotation(), Quaternionf::identity);
}

TEST_F(TransformTest, ParentCyclesAndRepeatedChildrenNeverHang)
{
    // Two loaded transforms that are each other's father and child.
    Transform* x = Object::Produce<Transform>();
    Transform* y = Object::Produce<Transform>();
    x->Reset();
    y->Reset();
    x->SetParentInternal(y);
    y->SetParentInternal(x);
    x->GetChildrenInternal().push_back(y);
    y->GetChildrenInternal().push_back(x);
    {
        LogCapture capture;
        x->CheckConsistency();
        EXPECT_EQ(capture.CountOf("CheckConsistency: Transform has a cycle in its parents; detached it from its parent"),
                  1u);
    }
    x->AwakeFromLoad(kDidLoadFromDisk);
    ASSERT_NE(x->GetHierarchy(), nullptr);
    // Either of the two may end up as the root, so the check goes through GetRoot and only asks
    // that both are in one tree.
    EXPECT_EQ(x->GetRoot().GetHierarchy()->deepChildCounts[0], 2u);
    ExpectConsistentHierarchy(x->GetRoot());

    // A repeated child that is never repaired still gives a tree with each transform once.
    Transform* r = Object::Produce<Transform>();
    Transform* c = Object::Produce<Transform>();
    r->Reset();
    c->Reset();
    c->SetParentInternal(r);
    r->GetChildrenInternal().push_back(c);
    r->GetChildrenInternal().push_back(c);
    r->AwakeFromLoad(kDidLoadFromDisk);
    // The repeated entry must not add a second copy: the count is 2, not 3, and the child sits at
    // entry 1.
    EXPECT_EQ(r->GetHierarchy()->deepChildCounts[0], 2u);
    EXPECT_EQ(c->GetIndex(), 1);
    // The consistency check walks the children arrays and would meet the child twice, so the
    // repeat is removed first.
    r->GetChildrenInternal().pop_back();
    ExpectConsistentHierarchy(*r);
    for (Object* o : {static_cast<Object*>(x), static_cast<Object*>(y), static_cast<Object*>(r), static_cast<Object*>(c)})
        o->SetHideFlags(0);
    // Roots last: the root's clean-up frees the block.
    Object::Delete(c);
    Object::Delete(r);
    // The root is looked up while both links still exist; afterwards the other transform is
    // deleted first, whichever it is.
    Transform& root = x->GetRoot();
    Object::Delete(&root == x ? y : x);
    Object::Delete(&root);
}

TEST_F(TransformTest, HundredThousandDeepChainBuildsAndGoesIteratively)
{
    // At this depth one stack frame per level could exhaust the stack, so building, moving and
    // path queries all have to work with loops.
    constexpr int kDepth = 100000;
    std::vector<Transform*> chain(kDepth);
    for (int i = 0; i < kDepth; ++i)
    {
        chain[i] = Object::Produce<Transform>();
        chain[i]->Reset();
        if (i > 0)
        {
            // Both directions are linked by hand, as loading would leave them, so no hierarchy
            // exists until the first setter needs one.
            chain[i]->SetParentInternal(chain[i - 1]);
            chain[i - 1]->GetChildrenInternal().push_back(chain[i]);
        }
    }
    chain[kDepth - 1]->SetLocalPosition(Vector3f(0, 0, 0));   // builds the hierarchy from the leaf
    TransformHierarchy& h = *chain[0]->GetHierarchy();
    EXPECT_EQ(h.deepChildCounts[0], static_cast<uint32_t>(kDepth));
    EXPECT_EQ(chain[kDepth - 1]->GetDepth(), kDepth - 1);
    chain[0]->SetLocalPosition(Vector3f(1, 0, 0));
    // The leaf has no offset of its own, so its world position shows whether the root's move
    // passed through the whole chain.
    ExpectNear(Vector3f(1, 0, 0), chain[kDepth - 1]->GetPosition());
    // The path leaves out the base transform, so three levels below it give three names. Without a
    // game object the name is "Transform".
    EXPECT_EQ(CalculateTransformPath(*chain[3], chain[0]).size(), std::string("Transform/Transform/Transform").size());
    // Deleted from the leaf up, so the root, whose clean-up frees the shared block, comes last.
    for (int i = kDepth; i-- > 0;)
        Object::Delete(chain[i]);
}

TEST_F(TransformTest, FindByPathMatchesWholeNames)
{
    GameObject* root = MakeGameObject("Root");
    GameObject* a1 = MakeGameObject("a", &TransformOf(root));
    GameObject* a2 = MakeGameObject("a", &TransformOf(root));
    GameObject* b = MakeGameObject("b", &TransformOf(a2));
    MakeGameObject("x", &TransformOf(root));
    MakeGameObject("ab", &TransformOf(a1));
    Transform& r = TransformOf(root);
    // Two siblings are called "a" and only the second has a child "b". The search must go back and
    // try the second after the first fails, and "ab" must not pass for "b".
    EXPECT_EQ(r.FindRelativeTransformWithPath("a/b"), &TransformOf(b));
    EXPECT_EQ(TransformOf(a1).FindRelativeTransformWithPath("../x"), r.FindRelativeTransformWithPath("x"));
    EXPECT_EQ(TransformOf(a1).FindRelativeTransformWithPath(".."), &r);
    // There is nothing above a root, so ".." gives null, whereas an empty path gives the transform
    // itself.
    EXPECT_EQ(r.FindRelativeTransformWithPath(".."), nullptr);
    EXPECT_EQ(r.FindRelativeTransformWithPath(""), &r);
    EXPECT_EQ(r.FindRelativeTransformWithPath("a/a"), nullptr);

    GameObject* player = MakeGameObject("Player");
    GameObject* hand = MakeGameObject("Hand", &TransformOf(player));
    MakeGameObject("Ab");
    EXPECT_EQ(FindActiveTransformWithPath("/Player"), &TransformOf(player));
    EXPECT_EQ(FindActiveTransformWithPath("Player/Hand"), &TransformOf(hand));
    // A leading slash ties the first name to a root. Hand exists, but below Player, so it is not
    // found this way.
    EXPECT_EQ(FindActiveTransformWithPath("/Hand"), nullptr);
    EXPECT_EQ(FindActiveTransformWithPath("Abc/x"), nullptr);   // "Ab" is not "Abc"
    EXPECT_EQ(FindActiveTransformWithPath("Root/a/b"), &TransformOf(b));

    // The relative path stops below the given base, while the hierarchy path includes the root's
    // own name.
    EXPECT_EQ(std::string(CalculateTransformPath(TransformOf(b), &r).c_str()), "a/b");
    EXPECT_EQ(std::string(GetHierarchyPath(b->QueryComponent<Transform>()).c_str()), "Root/a/b");
}

// Siblings whose names share a head: a segment finds the sibling of exactly its name, whichever of
// the longer or shorter ones comes first.
TEST_F(TransformTest, FindTellsApartSiblingsWhoseNamesShareAHead)
{
    GameObject* root = MakeGameObject("Root");
    // Hand_R is created first, so a search for "Hand" meets the longer name before the right one.
    // "Ha" is a prefix of all three siblings and must match none.
    GameObject* handR = MakeGameObject("Hand_R", &TransformOf(root));
    GameObject* hand = MakeGameObject("Hand", &TransformOf(root));
    GameObject* han = MakeGameObject("Han", &TransformOf(root));
    GameObject* finger = MakeGameObject("Finger", &TransformOf(hand));
    const struct
    {
        const char* path;
        GameObject* found;
    } cases[] = {
        {"Hand", hand},           {"Hand_R", handR},  {"Han", han},   {"Ha", nullptr},
        {"Hand_", nullptr},       {"Hand_RR", nullptr}, {"Hand/Finger", finger},
        {"Hand_R/Finger", nullptr}, {"Han/Finger", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformOf(root).FindRelativeTransformWithPath(c.path), c.found != nullptr ? &TransformOf(c.found) : nullptr)
            << c.path;
}

TEST_F(TransformTest, SerializedFormAndLinksExcluded)
{
    GameObject* g = MakeGameObject("G");
    Transform& t = TransformOf(g);
    t.SetLocalPosition(Vector3f(7, 8, 9));   // the entry moves; the serialized copy is stale
    auto write = [](Transform& transform, TransferOptions options) {
        dynamic_array<uint8_t> bytes(MemLabel::Serialization);
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite writer;
        writer.Init(options);
        writer.SetCacheWriter(cacher);
        transform.VirtualTransfer(writer);
        writer.CompleteWriting();
        return bytes;
    };
    const dynamic_array<uint8_t> full = write(t, kNoTransferOptions);
    // The 40 bytes are the rotation (16), position (12) and scale (12). The 4 are the child count,
    // here zero with no links after it, and the last 12 are the father link.
    EXPECT_EQ(full.size(), 12u + 56u);   // the game object link, then 40 + 4 + 12
    float position[3];
    // Skips the game object link of 12 bytes and the rotation of 16 to reach the position, whose
    // third float is z. Finding 9 there shows that writing took the live entry, not the stale
    // copy.
    std::memcpy(position, full.data() + 12 + 16, 12);
    EXPECT_EQ(position[2], 9.0f);
    EXPECT_EQ(write(t, kSkipObjectLinks).size(), 40u);

    // Reading into a detached transform brings the values and links back.
    Transform* copy = Object::Produce<Transform>();
    MemoryCacheReader reader(full);
    StreamedBinaryRead read;
    read.Init(kNoTransferOptions);
    read.InitRead(reader, 0, full.size());
    copy->VirtualTransfer(read);
    // EndReading returns the number of bytes consumed; matching all 68 shows that reading and
    // writing agree on the layout.
    EXPECT_EQ(read.EndReading(), full.size());
    EXPECT_EQ(copy->GetSerializedLocalPosition(), Vector3f(7, 8, 9));
    EXPECT_EQ(copy->GetGameObjectPtr(), g);
    EXPECT_EQ(copy->GetParent(), nullptr);
    // Reading gave the copy a link to g, but g does not list it as a component, so the link is cut
    // before the delete.
    copy->SetGameObjectInternal(nullptr);
    Object::Delete(copy);
}

TEST(TransformMathKernels, SSEAndScalarAgree)
{
    // The fixed seed repeats the same inputs on each run of a build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> d(-3.0f, 3.0f);
    for (int i = 0; i < 1000; ++i)
    {
        TransformTRS level;
        level.SetPosition(Vector3f(d(random), d(random), d(random)));
        level.q = TransformMath::Scalar::NormalizeRotation(Quaternionf(d(random), d(random), d(random), d(random)));
        // Each tenth level gets a z scale of exactly 0, which random values would hardly hit, so
        // that both kernels go through their zero-scale handling.
        level.SetScale(Vector3f(d(random), d(random), i % 10 == 0 ? 0.0f : d(random)));
        const Vector3f v(d(random), d(random), d(random));
        auto close = [](const Vector3f& a, const Vector3f& b) {
            // The allowed error grows with the result: absolute near zero, relative for large
            // vectors. A length of 9 allows ten times the base tolerance.
            const float scale = 1.0f + Magnitude(a);
            return Magnitude(a - b) <= TransformMath::kKernelTolerance * scale;
        };
        EXPECT_TRUE(close(TransformMath::Scalar::TransformPointByLevel(level, v),
                          TransformMath::SSE::TransformPointByLevel(level, v)));
        EXPECT_TRUE(close(TransformMath::Scalar::InverseTransformPointByLevel(level, v),
                          TransformMath::SSE::InverseTransformPointByLevel(level, v)));
        EXPECT_TRUE(close(TransformMath::Scalar::SafeInverseScale(level.s), TransformMath::SSE::SafeInverseScale(level.s)));
        const Quaternionf q(d(random), d(random), d(random), d(random));
        EXPECT_TRUE(CompareApproximately(TransformMath::Scalar::NormalizeRotation(q),
                                         TransformMath::SSE::NormalizeRotation(q), TransformMath::kKernelTolerance));
        // Here q is not normalised and can be up to about 6 long, so the product and its rounding
        // error are larger too, hence the wider tolerance.
        EXPECT_TRUE(CompareApproximately(TransformMath::Scalar::Multiply(level.q, q), TransformMath::SSE::Multiply(level.q, q),
                                         TransformMath::kKernelTolerance * 10.0f));
    }
}

TEST_F(TransformTest, SceneRootLists)
{
    FakeScene scene;
    SceneRootHooksForTest hooks(&scene);
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeGameObject("Child", &TransformOf(root));
    EXPECT_EQ(TransformOf(root).GetScene(), scene.Handle());
    // Child was made as a root and joined the list, then left it on being parented. It still
    // answers the same scene below, although it is no longer listed.
    EXPECT_EQ(scene.GetRootCount(), 1u);   // the child left the list when it got a parent
    EXPECT_EQ(TransformOf(child).GetScene(), scene.Handle());
    ASSERT_TRUE(TransformOf(child).SetParent(nullptr));
    EXPECT_EQ(scene.GetRootCount(), 2u);
    // A transform that becomes a root is linked at the front, so Child now comes before Root.
    EXPECT_EQ(scene.GetFirstRootTransform(), &TransformOf(child));

    // A transform stored in a file is never a scene root.
    Transform* stored = Object::Produce<Transform>();
    stored->SetIsPersistent(true);
    stored->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(scene.GetRootCount(), 2u);
    Object::Delete(stored);

    // The scene lives on this function's stack and TearDown runs after it is gone, so the roots
    // must leave the list here.
    DestroyObject(root);
    DestroyObject(child);
    EXPECT_EQ(scene.GetRootCount(), 0u);
}

TEST_F(TransformTest, GatherKeepsHierarchiesOtherSystemsStillNeed)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const int32_t first = dispatch.RegisterSystem(kTransformChangePosition);
    const int32_t second = dispatch.RegisterSystem(kTransformChangePosition);
    GameObject* g[3];
    for (GameObject*& go : g)
    {
        go = MakeGameObject("G");
        TransformHierarchy& h = *TransformOf(go).GetHierarchy();
        dispatch.SetSystemInterested(h, 0, first, true);
        // The second system watches the first and third hierarchy only, so after the first
        // system's gather nothing holds the middle one in the queue.
        dispatch.SetSystemInterested(h, 0, second, go != g[1]);
        TransformOf(go).SetLocalPosition(Vector3f(1, 0, 0));
    }
    static uint32_t s_Records;
    // A static keeps its value when the test is repeated in one process, so it is reset before
    // use.
    s_Records = 0;
    dispatch.GetAndClearChangedAsBatchedJobs(
        first, [](void*, int32_t, const TransformAccess*, uint32_t count) { s_Records += count; }, nullptr, nullptr);
    EXPECT_EQ(s_Records, 3u);
    ASSERT_EQ(dispatch.GetQueueLength(), 2u);
    EXPECT_EQ(TransformOf(g[1]).GetHierarchy()->dispatchQueueIndex, -1);
    // Taking the middle hierarchy out may have moved another into its place, so the stored index
    // of each one left is compared with its actual position.
    for (size_t i = 0; i < dispatch.GetQueueLength(); ++i)
        EXPECT_EQ(dispatch.GetQueued(i)->dispatchQueueIndex, static_cast<int32_t>(i));
}

TEST_F(TransformTest, StructuralChangesReachHierarchySystems)
{
    // Static because callbacks without captures cannot reach locals. The 5 and 8 are tags that the
    // two callbacks below push themselves.
    static std::vector<std::pair<int32_t, uint32_t>> s_Calls;   // (kind slot, record count)
    s_Calls.clear();
    TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::Get();
    const int32_t moved = dispatch.RegisterSystem(kHierarchyMovedToOtherHierarchy,
                                                  [](const TransformAccess*, uint32_t n) { s_Calls.push_back({5, n}); });
    const int32_t destroyed = dispatch.RegisterSystem(kHierarchyWillDestroy,
                                                      [](const TransformAccess*, uint32_t n) { s_Calls.push_back({8, n}); });
    GameObject* parent = MakeGameObject("P");
    GameObject* child = MakeGameObject("C");
    MakeGameObject("Grandchild", &TransformOf(child));
    TransformHierarchy& h = *TransformOf(child).GetHierarchy();
    // Interest is set on both entries before the move. The second callback therefore also proves
    // that it travels with the subtree into the parent's block.
    for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
    {
        dispatch.SetSystemInterested(h, e, moved, true);
        dispatch.SetSystemInterested(h, e, destroyed, true);
    }
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent)));
    DestroyObject(child);
    // Child and grandchild arrive together as one call with two records, once for the move and
    // once for the destruction.
    EXPECT_EQ(s_Calls, (std::vector<std::pair<int32_t, uint32_t>>{{5, 2}, {8, 2}}));
}

namespace
{
// A transform of the class as loading leaves it: detached, with serialized values only.
template <class T>
T* LoadedTransform(GameObject& g, const Vector3f& position)
{
    T* t = Object::Produce<T>();
    // Only the serialized copy is filled, and attaching without awake builds no hierarchy, so
    // consistency checks meet the object in its half-loaded state.
    t->SetSerializedValues(position, Quaternionf::identity, Vector3f(1, 1, 1));
    g.AttachComponentWithoutAwake(t);
    return t;
}
}  // namespace

TEST_F(TransformTest, ALoadedPlainTransformMergesIntoTheRectTransform)
{
    FakeScene scene;
    SceneRootHooksForTest hooks(nullptr);
    GameObject* g = Object::Produce<GameObject>();
    g->Reset();
    Transform* plain = LoadedTransform<Transform>(*g, Vector3f(3, 4, 5));
    RectTransform* rect = LoadedTransform<RectTransform>(*g, Vector3f(9, 9, 9));
    // Hooks with a null scene keep new roots out of any list, so the plain transform is linked by
    // hand and is the only root when the merge starts.
    LinkSceneRoot(scene.first, scene.Handle(), *plain);
    // The plain transform's loaded child names it as father.
    Transform* child = Object::Produce<Transform>();
    GameObject* c = Object::Produce<GameObject>();
    c->Reset();
    c->AttachComponentWithoutAwake(child);
    child->SetParentInternal(plain);
    plain->GetChildrenInternal().push_back(child);
    // The merge deletes the plain transform, so its id is kept to ask afterwards whether it still
    // exists.
    const int32_t plainID = plain->GetInstanceID();
    {
        LogCapture capture;
        g->CheckConsistency();
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message, "GameObject has multiple Transform components! Merged into single one.");
        EXPECT_EQ(capture.Messages()[0].instanceID, g->GetInstanceID());
    }
    EXPECT_EQ(Object::IDToPointer(plainID), nullptr);
    ASSERT_EQ(g->GetComponentCount(), 1u);
    EXPECT_EQ(&g->GetComponentAtIndex(0), rect);
    // The RectTransform survives, but with the plain transform's values: (3, 4, 5) replaces its
    // own (9, 9, 9), and x and y give the anchored position. It also takes over the place in the
    // scene list and the child.
    EXPECT_EQ(rect->GetSerializedLocalPosition(), Vector3f(3, 4, 5));
    EXPECT_EQ(rect->GetAnchoredPosition(), Vector2f(3, 4));
    EXPECT_EQ(scene.GetFirstRootTransform(), rect);
    EXPECT_EQ(scene.GetRootCount(), 1u);
    ASSERT_EQ(rect->GetChildrenCount(), 1u);
    EXPECT_EQ(&rect->GetChild(0), child);
    EXPECT_EQ(child->GetParent(), rect);
    EXPECT_EQ(rect->GetHierarchy(), nullptr);   // loading builds it when it wakes the transforms

    // Awake as after a load: one tree, the values in place.
    g->AwakeFromLoad(kDidLoadFromDisk);
    rect->AwakeFromLoad(kDefaultAwakeFromLoad);
    child->AwakeFromLoad(kDefaultAwakeFromLoad);
    ExpectConsistentHierarchy(*rect);
    EXPECT_EQ(rect->GetLocalPosition(), Vector3f(3, 4, 5));
    // The scene is a local variable, so the surviving root is unlinked before TearDown destroys
    // it.
    UnlinkSceneRoot(*rect);
}

TEST_F(TransformTest, TwoLiveTransformsMergeIntoTheFirstWithoutItsValues)
{
    GameObject* parent = MakeGameObject("P");
    GameObject* g = MakeGameObject("G", &TransformOf(parent));
    GameObject* sibling = MakeGameObject("S", &TransformOf(parent));
    Transform& kept = TransformOf(g);
    kept.SetLocalPosition(Vector3f(1, 2, 3));
    GameObject* firstChild = MakeGameObject("C1", &kept);

    // A second transform on the same game object, with a child tree of its own.
    Transform* extra = Object::Produce<Transform>();
    extra->Reset();
    g->AttachComponentWithoutAwake(extra);
    extra->SetLocalPosition(Vector3f(7, 8, 9));
    GameObject* secondChild = MakeGameObject("C2");
    // Keeping local values makes the later result easy to follow: C2 sits at (0, 1, 0) relative to
    // whichever transform is its father.
    TransformOf(secondChild).SetParent(extra, kLocalPositionStays);
    TransformOf(secondChild).SetLocalPosition(Vector3f(0, 1, 0));
    ASSERT_TRUE(g->IsActiveInHierarchy());
    const int32_t extraID = extra->GetInstanceID();

    {
        LogCapture capture;
        // False reports that the transform was not unique on entry, even though the call has
        // merged the two. The same call at the end finds one and returns true.
        EXPECT_FALSE(g->EnsureUniqueTransform(false));
        EXPECT_EQ(capture.Count(), 0u);
    }
    EXPECT_EQ(Object::IDToPointer(extraID), nullptr);
    ASSERT_EQ(g->GetComponentCount(), 1u);
    EXPECT_EQ(&g->GetComponentAtIndex(0), &kept);
    EXPECT_EQ(kept.GetLocalPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(kept.GetChildrenCount(), 2u);
    EXPECT_EQ(&kept.GetChild(0), &TransformOf(firstChild));
    // Children of the removed transform are appended after those already there, so C1 stays first.
    EXPECT_EQ(&kept.GetChild(1), &TransformOf(secondChild));
    EXPECT_EQ(TransformOf(secondChild).GetParent(), &kept);
    Transform& p = TransformOf(parent);
    ASSERT_EQ(p.GetChildrenCount(), 2u);
    // The merge takes G out of the active hierarchy for a while, yet it must not lose its place
    // before its sibling.
    EXPECT_EQ(&p.GetChild(0), &kept);
    EXPECT_EQ(&p.GetChild(1), &TransformOf(sibling));
    ExpectConsistentHierarchy(p);
    // C2 keeps its local (0, 1, 0) and now adds the kept (1, 2, 3). Under the removed transform it
    // stood at (7, 9, 9).
    ExpectNear(Vector3f(1, 3, 3), TransformOf(secondChild).GetPosition());
    // Deactivated around the merge and active again.
    EXPECT_TRUE(g->IsActiveInHierarchy());
    EXPECT_TRUE(secondChild->IsActiveInHierarchy());
    EXPECT_TRUE(g->EnsureUniqueTransform(false));
}

TEST_F(TransformTest, AStoredGameObjectKeepsItsTwoTransforms)
{
    GameObject* g = Object::Produce<GameObject>();
    g->Reset();
    // Being persistent is what makes the check refuse: it logs a message and leaves both
    // transforms and their values alone.
    g->SetIsPersistent(true);
    Transform* first = LoadedTransform<Transform>(*g, Vector3f(1, 0, 0));
    Transform* second = LoadedTransform<RectTransform>(*g, Vector3f(2, 0, 0));
    {
        LogCapture capture;
        g->CheckConsistency();
        ASSERT_EQ(capture.Count(), 1u);
        EXPECT_EQ(capture.Messages()[0].message,
                  "Prefab has multiple Transform components! Removing them automatically would not be safe.");
    }
    ASSERT_EQ(g->GetComponentCount(), 2u);
    EXPECT_EQ(&g->GetComponentAtIndex(0), first);
    EXPECT_EQ(&g->GetComponentAtIndex(1), second);
    EXPECT_EQ(first->GetSerializedLocalPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(second->GetSerializedLocalPosition(), Vector3f(2, 0, 0));
    // Without permission the call returns false and changes nothing, so a caller cannot tell from
    // the result alone whether a merge took place.
    EXPECT_FALSE(g->EnsureUniqueTransform(false));
    EXPECT_EQ(g->GetComponentCount(), 2u);

    // Allowed explicitly: merged like any other.
    EXPECT_FALSE(g->EnsureUniqueTransform(true));
    ASSERT_EQ(g->GetComponentCount(), 1u);
    // The RectTransform is kept although it came second, and it takes over the first one's
    // position of (1, 0, 0).
    EXPECT_EQ(&g->GetComponentAtIndex(0), second);
    EXPECT_EQ(second->GetSerializedLocalPosition(), Vector3f(1, 0, 0));
}

// A chain of parents deeper than the walk checks without the loaded-object count: deactivating the
// root takes the deepest game object out of the hierarchy, activating it again brings it back, and
// a game object halfway down follows its own flag.
TEST_F(TransformTest, ADeepChainFollowsTheActivationOfItsRoot)
{
    GameObject* root = MakeGameObject("Root");
    std::vector<GameObject*> chain{root};
    for (int i = 0; i < 100; ++i)
        chain.push_back(MakeGameObject("Link", &TransformOf(chain.back())));
    GameObject* deepest = chain.back();
    ASSERT_TRUE(deepest->IsActiveInHierarchy());
    root->Deactivate();
    EXPECT_FALSE(deepest->IsActiveInHierarchy());
    root->Activate();
    EXPECT_TRUE(deepest->IsActiveInHierarchy());
    // With the root at 0 the deepest is chain[100], so it is below this one and goes inactive,
    // while chain[49], the father, keeps its state.
    chain[50]->Deactivate();
    EXPECT_FALSE(deepest->IsActiveInHierarchy());
    EXPECT_TRUE(chain[49]->IsActiveInHierarchy());
}
