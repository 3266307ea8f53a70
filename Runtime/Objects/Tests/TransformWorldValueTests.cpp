// Stored world values against the chain walk: random trees with a spine of the given depth,
// random local values (mirrored axes included) and random moves between queries, the
// queries made on the main thread and from the change gathering's worker jobs; the world
// matrices against a plain parent-first loop bit for bit, and every other world read against
// the level walk of its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Objects/Tests/TransformTestFixture.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Objects/Transform/TransformMath.h"

namespace
{
class TransformWorldValueTest : public TransformFixture
{
};

struct RandomTree
{
    std::vector<Transform*> transforms;   // transforms[0] is the root

    ~RandomTree()
    {
        for (size_t i = transforms.size(); i-- > 0;)
            Object::Delete(transforms[i]);
    }
};

struct Randoms
{
    std::mt19937 engine;
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    size_t Index(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(engine); }
    // Each value's draws in sequence, last component first (the order the trees were tuned with).
    Vector3f Position()
    {
        const float z = Uniform(-3, 3), y = Uniform(-3, 3), x = Uniform(-3, 3);
        return Vector3f(x, y, z);
    }
    Quaternionf Rotation()
    {
        const float w = Uniform(-1, 1), z = Uniform(-1, 1), y = Uniform(-1, 1), x = Uniform(-1, 1);
        return TransformMath::Scalar::NormalizeRotation(Quaternionf(x, y, z, w));
    }
    // Near one, with mirrored axes (a zero axis makes the world-to-local moves unbounded).
    Vector3f Scale()
    {
        auto axis = [&] {
            const float magnitude = Uniform(0.9f, 1.1f);
            return Uniform(0, 1) > 0.8f ? -magnitude : magnitude;
        };
        const float z = axis(), y = axis(), x = axis();
        return Vector3f(x, y, z);
    }
};

// A spine of `depth` transforms below the root and as many again hung on random transforms.
void MakeRandomTree(RandomTree& tree, Randoms& random, int depth)
{
    const int count = 1 + 2 * depth;
    for (int i = 0; i < count; ++i)
    {
        Transform* t = Object::Produce<Transform>();
        t->Reset();
        const Vector3f scale = random.Scale();
        const Quaternionf rotation = random.Rotation();
        t->SetSerializedValues(random.Position(), rotation, scale);
        if (i > 0)
        {
            Transform* parent = tree.transforms[i <= depth ? i - 1 : random.Index(tree.transforms.size())];
            t->SetParentInternal(parent);
            parent->GetChildrenInternal().push_back(t);
        }
        tree.transforms.push_back(t);
    }
    tree.transforms[0]->RebuildHierarchy();
}

// Bound of the magnitudes the chain walk adds up: |t(e)|, then |t(a)| + max |s(a)| * bound.
float MagnitudeBound(const TransformHierarchy& h, uint32_t entry)
{
    float bound = Magnitude(h.localTransforms[entry].GetPosition());
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
    {
        const float* s = h.localTransforms[a].s;
        const float scale = std::max({std::fabs(s[0]), std::fabs(s[1]), std::fabs(s[2])});
        bound = Magnitude(h.localTransforms[a].GetPosition()) + scale * bound;
    }
    return bound;
}

int32_t DepthOf(const TransformHierarchy& h, uint32_t entry)
{
    int32_t depth = 0;
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        ++depth;
    return depth;
}

// Rounding grows with the depth; a stale value is off by about the size of a move.
::testing::AssertionResult AgreesWithChainWalk(const TransformHierarchy& h, uint32_t entry, const Vector3f& position,
                                               const Quaternionf& rotation)
{
    const float levels = 1.0f + static_cast<float>(DepthOf(h, entry));
    const Vector3f expectedPosition = TransformMath::ChainWorldPosition(h, entry);
    const Quaternionf expectedRotation = TransformMath::ChainWorldRotation(h, entry);
    const float positionTolerance = 1e-6f * levels * (1.0f + MagnitudeBound(h, entry));
    const float rotationTolerance = 1e-6f * levels;
    const float positionError = Magnitude(position - expectedPosition);
    const float rotationError = std::max({std::fabs(rotation.x - expectedRotation.x), std::fabs(rotation.y - expectedRotation.y),
                                          std::fabs(rotation.z - expectedRotation.z), std::fabs(rotation.w - expectedRotation.w)});
    if (positionError <= positionTolerance && rotationError <= rotationTolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "entry " << entry << " at depth " << DepthOf(h, entry) << ": position off by "
                                         << positionError << " (tolerance " << positionTolerance << "), rotation off by "
                                         << rotationError;
}

// One random change: local values with and without announcing, world values, re-parenting
// within the tree (the root stays the root) and out of it and back.
void MoveRandomly(RandomTree& tree, Randoms& random)
{
    Transform& t = *tree.transforms[1 + random.Index(tree.transforms.size() - 1)];
    switch (random.Index(8))
    {
    case 0: t.SetLocalPosition(random.Position()); break;
    case 1: t.SetLocalPositionWithoutNotification(random.Position()); break;
    case 2: t.SetLocalRotation(random.Rotation()); break;
    case 3: t.SetLocalScaleWithoutNotification(random.Scale()); break;
    case 4:
    {
        const Vector3f scale = random.Scale();
        const Quaternionf rotation = random.Rotation();
        t.SetLocalTRS(random.Position(), rotation, scale);
        break;
    }
    case 5:
    {
        const Quaternionf rotation = random.Rotation();
        t.SetPositionAndRotation(random.Position(), rotation);
        break;
    }
    case 6:
    {
        // A new father outside t's own subtree.
        Transform& father = *tree.transforms[random.Index(tree.transforms.size())];
        bool insideSubtree = false;
        for (Transform* a = &father; a != nullptr; a = a->GetParent())
            insideSubtree = insideSubtree || a == &t;
        if (!insideSubtree)
            t.SetParent(&father, random.Index(2) == 0 ? kWorldPositionStays : kLocalPositionStays);
        break;
    }
    default:
    {
        Transform* father = t.GetParent();
        t.SetParent(nullptr);
        t.SetLocalRotationWithoutNotification(random.Rotation());
        t.SetParent(father, kLocalPositionStays);
        break;
    }
    }
}

struct GatheredValues
{
    std::vector<Vector3f> positions;
    std::vector<Quaternionf> rotations;
    std::vector<int> seen;
};

void GatherWorldValues(void* user, int32_t, const TransformAccess* records, uint32_t count)
{
    GatheredValues& out = *static_cast<GatheredValues*>(user);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t e = records[i].index;
        // Every other record asks for the position first, the others for the rotation.
        if (e % 2 == 0)
        {
            out.positions[e] = TransformMath::CalculateWorldPosition(*records[i].hierarchy, e);
            out.rotations[e] = TransformMath::CalculateWorldRotation(*records[i].hierarchy, e);
        }
        else
            TransformMath::CalculateWorldPositionAndRotation(*records[i].hierarchy, e, out.positions[e], out.rotations[e]);
        out.seen[e] = 1;
    }
}

TEST_F(TransformWorldValueTest, StoredWorldValuesAgreeWithTheChainWalkThroughRandomMoves)
{
    const int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition | kTransformChangeRotation);
    ASSERT_GE(system, 0);
    for (const int depth : {1, 2, 7, 64, 129, 200})
    {
        SCOPED_TRACE(depth);
        Randoms random{std::mt19937(static_cast<uint32_t>(depth))};
        RandomTree tree;
        MakeRandomTree(tree, random, depth);
        for (int round = 0; round < 6; ++round)
        {
            SCOPED_TRACE(round);
            for (int m = 0; m < 1 + depth / 4; ++m)
                MoveRandomly(tree, random);
            TransformHierarchy& h = *tree.transforms[0]->GetHierarchy();
            for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
                TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
            // Odd rounds ask on the main thread first, so the gathering finds stored values.
            if (round % 2 == 1)
            {
                for (Transform* t : tree.transforms)
                    ASSERT_TRUE(AgreesWithChainWalk(h, t->GetIndex(), t->GetPosition(), t->GetRotation()));
            }

            // Every entry is marked, so the gathering hands each to the callback on a worker job.
            for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
                h.systemChanged[e] |= 1u << system;
            h.combinedSystemChanged |= 1u << system;
            TransformChangeDispatch::Get()->QueueTransformHierarchy(h);
            GatheredValues gathered;
            gathered.positions.resize(h.capacity);
            gathered.rotations.resize(h.capacity);
            gathered.seen.assign(h.capacity, 0);
            TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(system, &GatherWorldValues, &gathered, nullptr);
            for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
            {
                ASSERT_EQ(gathered.seen[e], 1);
                ASSERT_TRUE(AgreesWithChainWalk(h, e, gathered.positions[e], gathered.rotations[e]));
            }
            for (Transform* t : tree.transforms)
            {
                Vector3f position;
                Quaternionf rotation;
                t->GetPositionAndRotation(position, rotation);
                ASSERT_TRUE(AgreesWithChainWalk(h, t->GetIndex(), position, rotation));
                // The same values whether stored by the gathering or composed now.
                const Vector3f& stored = gathered.positions[t->GetIndex()];
                EXPECT_TRUE(position.x == stored.x && position.y == stored.y && position.z == stored.z);
            }
        }
    }
}

// Makes every entry of the hierarchy interested in the system and changed for it, and queues the
// hierarchy, so that the next gathering hands every entry to the callback.
void MarkEveryEntryAndQueue(TransformHierarchy& h, int32_t system)
{
    for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
    {
        TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
        h.systemChanged[e] |= 1u << system;
    }
    h.combinedSystemChanged |= 1u << system;
    TransformChangeDispatch::Get()->QueueTransformHierarchy(h);
}

// A gathering job that asks about a transform of a hierarchy another job may be walking gets the
// same world values as the chain walk, and reads nothing that job stores (the thread sanitizer's
// build checks the second half).
struct CrossQuery
{
    Transform* other[2] = {};
    TransformHierarchy* hierarchies[2] = {};
    std::mutex mutex;
    std::vector<std::pair<int, std::pair<Vector3f, Quaternionf>>> answers;
};

void QueryTheOtherHierarchy(void* user, int32_t, const TransformAccess* records, uint32_t count)
{
    CrossQuery& query = *static_cast<CrossQuery*>(user);
    for (uint32_t i = 0; i < count; ++i)
    {
        const int asked = records[i].hierarchy == query.hierarchies[0] ? 1 : 0;
        Transform& other = *query.other[asked];
        Vector3f position;
        Quaternionf rotation;
        TransformMath::CalculateWorldPositionAndRotation(*other.GetHierarchy(), other.GetIndex(), position, rotation);
        std::lock_guard<std::mutex> lock(query.mutex);
        query.answers.push_back({asked, {position, rotation}});
    }
}

TEST_F(TransformWorldValueTest, GatheringJobsAskingAboutAnotherHierarchyGetTheChainWalk)
{
    const int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition);
    ASSERT_GE(system, 0);
    Randoms random{std::mt19937(7u)};
    RandomTree trees[2];
    CrossQuery query;
    for (int i = 0; i < 2; ++i)
    {
        MakeRandomTree(trees[i], random, 40);
        TransformHierarchy& h = *trees[i].transforms[0]->GetHierarchy();
        query.hierarchies[i] = &h;
        query.other[i] = trees[i].transforms.back();
        MarkEveryEntryAndQueue(h, system);
    }
    TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(system, &QueryTheOtherHierarchy, &query, nullptr);
    ASSERT_FALSE(query.answers.empty());
    for (const auto& [asked, values] : query.answers)
    {
        const Transform& other = *query.other[asked];
        EXPECT_TRUE(AgreesWithChainWalk(*other.GetHierarchy(), other.GetIndex(), values.first, values.second));
    }
}

// Marking skips the subtree of an entry that already has the bits, as long as nothing since set
// or cleared single entries' bits or changed the tree; each case breaks that in its own way and
// then moves the root, which must still mark the leaf.
TEST_F(TransformWorldValueTest, MarkingAfterSingleEntryChangesReachesTheWholeSubtree)
{
    const int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition);
    ASSERT_GE(system, 0);
    struct Case
    {
        const char* name;
        void (*breakMarks)(Transform& root, Transform& middle, Transform& leaf, int32_t system);
    };
    const Case cases[] = {
        {"the leaf's has-changed flag cleared", [](Transform&, Transform&, Transform& leaf, int32_t) { leaf.SetHasChanged(false); }},
        {"the middle's has-changed flag set", [](Transform&, Transform& middle, Transform& leaf, int32_t) {
             leaf.SetHasChanged(false);
             middle.SetHasChanged(false);
             middle.GetParent()->SetHasChanged(false);
             middle.SetHasChanged(true);
         }},
        {"the leaf's interest dropped and taken up again", [](Transform&, Transform&, Transform& leaf, int32_t s) {
             TransformChangeDispatch::Get()->SetSystemInterested(*leaf.GetHierarchy(), leaf.GetIndex(), s, false);
             TransformChangeDispatch::Get()->SetSystemInterested(*leaf.GetHierarchy(), leaf.GetIndex(), s, true);
         }},
        {"the leaf re-parented out and back", [](Transform&, Transform& middle, Transform& leaf, int32_t) {
             leaf.SetParent(nullptr);
             leaf.SetHasChanged(false);
             leaf.SetParent(&middle, kLocalPositionStays);
             leaf.SetHasChanged(false);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform* root = Object::Produce<Transform>();
        Transform* middle = Object::Produce<Transform>();
        Transform* leaf = Object::Produce<Transform>();
        for (Transform* t : {root, middle, leaf})
            t->Reset();
        middle->SetParentInternal(root);
        root->GetChildrenInternal().push_back(middle);
        leaf->SetParentInternal(middle);
        middle->GetChildrenInternal().push_back(leaf);
        root->RebuildHierarchy();
        {
            TransformHierarchy& h = *root->GetHierarchy();
            for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
                TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
        }
        // Marked once from the root, then a move of the middle finds its bits and skips.
        root->SetLocalPosition(Vector3f(1, 0, 0));
        middle->SetLocalPosition(Vector3f(0, 1, 0));
        TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(
            system, [](void*, int32_t, const TransformAccess*, uint32_t) {}, nullptr, nullptr);
        root->SetLocalPosition(Vector3f(2, 0, 0));
        c.breakMarks(*root, *middle, *leaf, system);
        root->SetLocalPosition(Vector3f(3, 0, 0));
        EXPECT_TRUE(leaf->GetHasChanged());
        EXPECT_TRUE(middle->GetHasChanged());
        TransformHierarchy& h = *root->GetHierarchy();
        EXPECT_NE(h.systemChanged[leaf->GetIndex()] & (1u << system), 0u);
        EXPECT_NE(h.systemChanged[middle->GetIndex()] & (1u << system), 0u);
        Object::Delete(leaf);
        Object::Delete(middle);
        Object::Delete(root);
    }
}

TEST(TransformWorldKernels, SSEAndScalarComposeAlike)
{
    Randoms random{std::mt19937(11)};
    for (int chain = 0; chain < 50; ++chain)
    {
        TransformWorld sse, scalar;
        for (int level = 0; level < 40; ++level)
        {
            TransformTRS local;
            local.SetPosition(random.Position());
            local.q = random.Rotation();
            local.SetScale(random.Scale());
            TransformWorld nextSSE, nextScalar;
            TransformMath::SSE::ComposeWorld(level == 0 ? nullptr : &sse, local, nextSSE);
            TransformMath::Scalar::ComposeWorld(level == 0 ? nullptr : &scalar, local, nextScalar);
            // Both kernels round alike: matrix, position, rotation and mirror signs.
            ASSERT_EQ(0, std::memcmp(&nextSSE, &nextScalar, sizeof(TransformWorld))) << "level " << level;
            float position[4];
            TransformMath::SSE::ComposePosition(level == 0 ? nextSSE : sse, local, position);
            if (level > 0)
            {
                ASSERT_EQ(0, std::memcmp(position, nextSSE.t, sizeof(position)));
            }
            sse = nextSSE;
            scalar = nextScalar;
        }
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// World matrices and the other world reads against plain composition of the local values

namespace
{
// The plain loop the world matrices are held to, bit for bit: each entry's Matrix4x4f::SetTRS of
// its local values, times its parent's world matrix with MultiplyMatrices3x4, parents first (the
// hierarchy's depth-first chain). The engine composes the same products in the same order.
std::vector<Matrix4x4f> PlainWorldMatrices(const TransformHierarchy& h)
{
    std::vector<Matrix4x4f> world(h.capacity);
    for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
    {
        const TransformTRS& l = h.localTransforms[e];
        Matrix4x4f local;
        local.SetTRS(l.GetPosition(), l.q, l.GetScale());
        const int32_t parent = h.parentIndices[e];
        if (parent < 0)
            world[e] = local;
        else
            MultiplyMatrices3x4(world[parent], local, world[e]);
    }
    return world;
}

::testing::AssertionResult SameBits(const Matrix4x4f& actual, const Matrix4x4f& expected)
{
    if (std::memcmp(&actual, &expected, sizeof(Matrix4x4f)) == 0)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (int i = 0; i < 16; ++i)
        if (std::memcmp(&actual.m_Data[i], &expected.m_Data[i], sizeof(float)) != 0)
            failure << "element " << i << ": " << actual.m_Data[i] << " against " << expected.m_Data[i] << "; ";
    return failure;
}

struct MatrixReads
{
    struct Read
    {
        TransformHierarchy* hierarchy;
        uint32_t entry;
        Matrix4x4f matrix;
    };
    Transform* otherTree[2] = {};
    TransformHierarchy* hierarchies[2] = {};
    std::mutex mutex;
    std::vector<Read> reads;
};

// What a renderer's transform handler does: the world matrix of each handed entry, and here also
// that of a transform of the other tree (which another job may be walking).
void ReadWorldMatrices(void* user, int32_t, const TransformAccess* records, uint32_t count)
{
    MatrixReads& out = *static_cast<MatrixReads*>(user);
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform& t = *records[i].hierarchy->mainTransforms[records[i].index];
        Transform& other = *out.otherTree[records[i].hierarchy == out.hierarchies[0] ? 1 : 0];
        const Matrix4x4f mine = t.GetLocalToWorldMatrix();
        const Matrix4x4f theirs = other.GetLocalToWorldMatrix();
        std::lock_guard<std::mutex> lock(out.mutex);
        out.reads.push_back({records[i].hierarchy, records[i].index, mine});
        out.reads.push_back({other.GetHierarchy(), static_cast<uint32_t>(other.GetIndex()), theirs});
    }
}

// Moves and reads interleaved at depth 64: each read, on the main thread with the stored values
// partly stale, or from the gathering jobs (the stored path for the job's own hierarchy, the
// composition from the root for the other tree), is the plain loop's matrix bit for bit.
TEST_F(TransformWorldValueTest, WorldMatricesAreThePlainLoopsBitForBitThroughInterleavedMovesAndReads)
{
    const int32_t system = TransformChangeDispatch::Get()->RegisterSystem(kTransformChangePosition);
    ASSERT_GE(system, 0);
    constexpr int kDepth = 64;
    Randoms random{std::mt19937(64u)};
    RandomTree trees[2];
    for (RandomTree& tree : trees)
        MakeRandomTree(tree, random, kDepth);
    for (int step = 0; step < 400; ++step)
    {
        SCOPED_TRACE(step);
        RandomTree& tree = trees[step % 7 == 0 ? 1 : 0];
        MoveRandomly(tree, random);
        // A few reads of random transforms, deep ones first or shallow ones first.
        const TransformHierarchy& h = *tree.transforms[0]->GetHierarchy();
        const std::vector<Matrix4x4f> plain = PlainWorldMatrices(h);
        for (size_t r = random.Index(4); r-- > 0;)
        {
            const Transform& t = *tree.transforms[random.Index(tree.transforms.size())];
            ASSERT_TRUE(SameBits(t.GetLocalToWorldMatrix(), plain[t.GetIndex()])) << "entry " << t.GetIndex();
        }
        if (step % 50 != 49)
            continue;
        MatrixReads reads;
        for (int i = 0; i < 2; ++i)
        {
            TransformHierarchy& th = *trees[i].transforms[0]->GetHierarchy();
            reads.hierarchies[i] = &th;
            reads.otherTree[i] = trees[i].transforms[kDepth];   // the end of the spine
            MarkEveryEntryAndQueue(th, system);
        }
        TransformChangeDispatch::Get()->GetAndClearChangedAsBatchedJobs(system, &ReadWorldMatrices, &reads, nullptr);
        const std::vector<Matrix4x4f> plains[2] = {PlainWorldMatrices(*reads.hierarchies[0]),
                                                   PlainWorldMatrices(*reads.hierarchies[1])};
        ASSERT_EQ(reads.reads.size(), 4 * trees[0].transforms.size());
        for (const MatrixReads::Read& read : reads.reads)
            ASSERT_TRUE(SameBits(read.matrix, plains[read.hierarchy == reads.hierarchies[0] ? 0 : 1][read.entry]))
                << "entry " << read.entry << " read from a gathering job";
    }
}

// A tree built in one piece keeps its subtrees as runs of entry indices, which lets a move clear
// its subtree's stamps as one run. Each case joins a second tree to it in its own way; a move
// above the joined entries must still make them stale, wherever their entries landed.
TEST_F(TransformWorldValueTest, MovesAboveJoinedSubtreesMakeThemStale)
{
    struct Case
    {
        const char* name;
        void (*join)(RandomTree& tree, RandomTree& other);
    };
    const Case cases[] = {
        {"re-parented with its world pose", [](RandomTree& tree, RandomTree& other) {
             other.transforms[0]->SetParent(tree.transforms[10], kWorldPositionStays);
         }},
        {"re-parented with its local pose", [](RandomTree& tree, RandomTree& other) {
             other.transforms[0]->SetParent(tree.transforms[10], kLocalPositionStays);
         }},
        {"after the tree's block grew", [](RandomTree& tree, RandomTree& other) {
             tree.transforms[0]->ResizeHierarchy(tree.transforms[0]->GetHierarchy()->capacity * 4);
             other.transforms[0]->SetParent(tree.transforms[10], kLocalPositionStays);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Randoms random{std::mt19937(5u)};
        RandomTree tree, other;
        MakeRandomTree(tree, random, 20);
        MakeRandomTree(other, random, 3);
        for (Transform* t : tree.transforms)
            t->GetLocalToWorldMatrix();
        c.join(tree, other);
        const TransformHierarchy& h = *tree.transforms[0]->GetHierarchy();
        ASSERT_EQ(other.transforms[0]->GetHierarchy(), &h);
        for (Transform* t : other.transforms)
            t->GetLocalToWorldMatrix();
        // Each ancestor of the joined tree moves in turn; every joined transform follows.
        for (int32_t a = tree.transforms[10]->GetIndex(); a >= 0; a = h.parentIndices[a])
        {
            h.mainTransforms[a]->SetLocalPosition(random.Position());
            const std::vector<Matrix4x4f> plain = PlainWorldMatrices(h);
            for (Transform* t : other.transforms)
                ASSERT_TRUE(SameBits(t->GetLocalToWorldMatrix(), plain[t->GetIndex()])) << "entry " << t->GetIndex();
        }
    }
}

// The world reads level by level from the local values, as written in the definitions: the
// references the stored world values are held to (within rounding).
struct LevelWalk
{
    const TransformHierarchy& h;
    int32_t entry;

    // The ancestors of the entry from its parent up (without the entry).
    std::vector<int32_t> Ancestors() const
    {
        std::vector<int32_t> a;
        for (int32_t p = h.parentIndices[entry]; p >= 0; p = h.parentIndices[p])
            a.push_back(p);
        return a;
    }
    const TransformTRS& L(int32_t e) const { return h.localTransforms[e]; }

    Matrix4x4f LocalToWorld() const
    {
        Matrix4x4f m;
        m.SetTRS(L(entry).GetPosition(), L(entry).q, L(entry).GetScale());
        for (int32_t a : Ancestors())
        {
            Matrix4x4f level, out;
            level.SetTRS(L(a).GetPosition(), L(a).q, L(a).GetScale());
            MultiplyMatrices3x4(level, m, out);
            m = out;
        }
        return m;
    }
    Matrix4x4f WorldToLocal() const
    {
        auto inverse = [this](int32_t a) {
            Matrix3x3f r = QuaternionToMatrix3x3(Conjugate(L(a).q));
            const Vector3f s = TransformMath::Scalar::SafeInverseScale(L(a).s);
            for (int c = 0; c < 3; ++c)
                for (int row = 0; row < 3; ++row)
                    r.Get(row, c) *= s[row];
            Matrix4x4f m(r);
            m.SetPosition(r.MultiplyVector3(-L(a).GetPosition()));
            return m;
        };
        Matrix4x4f x = inverse(entry);
        for (int32_t a : Ancestors())
        {
            Matrix4x4f out;
            MultiplyMatrices3x4(x, inverse(a), out);
            x = out;
        }
        return x;
    }
    Vector3f Point(Vector3f v) const
    {
        v = TransformMath::Scalar::TransformPointByLevel(L(entry), v);
        for (int32_t a : Ancestors())
            v = TransformMath::Scalar::TransformPointByLevel(L(a), v);
        return v;
    }
    Vector3f Vector(Vector3f v) const
    {
        auto level = [this](int32_t a, const Vector3f& x) {
            return RotateVectorByQuat(L(a).q, Vector3f(L(a).s[0] * x.x, L(a).s[1] * x.y, L(a).s[2] * x.z));
        };
        v = level(entry, v);
        for (int32_t a : Ancestors())
            v = level(a, v);
        return v;
    }
    // Components of the ancestors' scales below 0 negate the direction; the entry's scale is
    // not applied.
    Vector3f Direction(Vector3f d) const
    {
        d = RotateVectorByQuat(L(entry).q, d);
        for (int32_t a : Ancestors())
        {
            for (int k = 0; k < 3; ++k)
                if (L(a).s[k] < 0.0f)
                    d[k] = -d[k];
            d = RotateVectorByQuat(L(a).q, d);
        }
        return d;
    }
    // The root first, down to the entry.
    std::vector<int32_t> PathFromRoot() const
    {
        std::vector<int32_t> path = Ancestors();
        std::reverse(path.begin(), path.end());
        path.push_back(entry);
        return path;
    }
    Vector3f InversePoint(Vector3f p) const
    {
        for (int32_t a : PathFromRoot())
            p = TransformMath::Scalar::InverseTransformPointByLevel(L(a), p);
        return p;
    }
    Vector3f InverseDirection(Vector3f d) const
    {
        for (int32_t a : PathFromRoot())
        {
            d = RotateVectorByQuat(Conjugate(L(a).q), d);
            if (a != entry)
                for (int k = 0; k < 3; ++k)
                    if (L(a).s[k] < 0.0f)
                        d[k] = -d[k];
        }
        return d;
    }
    Vector3f LossyScale() const
    {
        const Matrix4x4f m = LocalToWorld();
        Matrix3x3f w = QuaternionToMatrix3x3(TransformMath::ChainWorldRotationScalar(h, entry));
        w.Transpose();
        const Matrix3x3f ws = w * Matrix3x3f(m);
        return Vector3f(ws.Get(0, 0), ws.Get(1, 1), ws.Get(2, 2));
    }
    int32_t Type() const
    {
        int32_t type = TransformHierarchy::ComputeTransformType(L(entry).GetScale());
        for (int32_t a : Ancestors())
            type = CombineTransformTypes(type, TransformHierarchy::ComputeTransformType(L(a).GetScale()));
        return (type & kNonUniformScaleTransform) != 0 ? type & ~kUniformScaleTransform : type;
    }
};

// Bound of the magnitudes the inverse walk goes through: for a = root down to the entry,
// bound = (bound + |t(a)|) * max |inv(s(a))|.
float InverseMagnitudeBound(const TransformHierarchy& h, uint32_t entry, float start)
{
    std::vector<int32_t> path;
    for (int32_t a = static_cast<int32_t>(entry); a >= 0; a = h.parentIndices[a])
        path.push_back(a);
    float bound = start;
    for (size_t i = path.size(); i-- > 0;)
    {
        const Vector3f inv = TransformMath::Scalar::SafeInverseScale(h.localTransforms[path[i]].s);
        bound = (bound + Magnitude(h.localTransforms[path[i]].GetPosition())) *
                std::max({std::fabs(inv.x), std::fabs(inv.y), std::fabs(inv.z)});
    }
    return bound;
}

::testing::AssertionResult Near(const char* what, const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    const float error = Magnitude(actual - expected);
    if (error <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " off by " << error << " (tolerance " << tolerance << ")";
}

::testing::AssertionResult NearMatrix(const char* what, const Matrix4x4f& actual, const Matrix4x4f& expected,
                                      float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(actual.m_Data[i] - expected.m_Data[i]) <= tolerance))
            return ::testing::AssertionFailure() << what << " element " << i << ": " << actual.m_Data[i] << " against "
                                                 << expected.m_Data[i] << " (tolerance " << tolerance << ")";
    return ::testing::AssertionSuccess();
}

// Scales with a zero component, or one that is -0 (the direction transforms count it as not
// negative, the mirror rule as negative), or a plain random one.
void ScaleEdgeCase(RandomTree& tree, Randoms& random)
{
    Transform& t = *tree.transforms[1 + random.Index(tree.transforms.size() - 1)];
    const Vector3f cases[] = {Vector3f(0.0f, 1.0f, 1.0f), Vector3f(-0.0f, 1.0f, -1.0f), Vector3f(1.0f, -0.0f, -0.0f),
                              random.Scale()};
    t.SetLocalScale(cases[random.Index(4)]);
}

// Every world read agrees with the level walk through random moves, scale edge cases and
// re-parenting, read in random order, so that reads find their own, their parent's or only a far
// ancestor's stored values current (a value that missed a change is off by about a move).
TEST_F(TransformWorldValueTest, EveryWorldReadAgreesWithTheLevelWalkThroughRandomMoves)
{
    for (const int depth : {1, 7, 64})
    {
        SCOPED_TRACE(depth);
        Randoms random{std::mt19937(static_cast<uint32_t>(100 + depth))};
        RandomTree tree;
        MakeRandomTree(tree, random, depth);
        for (int step = 0; step < 120; ++step)
        {
            SCOPED_TRACE(step);
            if (step % 5 == 4)
                ScaleEdgeCase(tree, random);
            else
                MoveRandomly(tree, random);
            for (size_t r = random.Index(6); r-- > 0;)
            {
                const Transform& t = *tree.transforms[random.Index(tree.transforms.size())];
                const TransformHierarchy& h = *t.GetHierarchy();
                const LevelWalk walk{h, t.GetIndex()};
                const Vector3f v = random.Position();
                const float levels = 1.0f + static_cast<float>(DepthOf(h, t.GetIndex()));
                const float forward = 2e-6f * levels * (1.0f + MagnitudeBound(h, t.GetIndex()) + Magnitude(v));
                const float inverse = 2e-6f * levels * (1.0f + InverseMagnitudeBound(h, t.GetIndex(), Magnitude(v)));
                ASSERT_TRUE(AgreesWithChainWalk(h, t.GetIndex(), t.GetPosition(), t.GetRotation()));
                ASSERT_TRUE(NearMatrix("local-to-world", t.GetLocalToWorldMatrix(), walk.LocalToWorld(), forward));
                ASSERT_TRUE(NearMatrix("world-to-local", t.GetWorldToLocalMatrix(), walk.WorldToLocal(),
                                       2e-6f * levels * (1.0f + InverseMagnitudeBound(h, t.GetIndex(), 0.0f))));
                ASSERT_TRUE(Near("TransformPoint", t.TransformPoint(v), walk.Point(v), forward));
                ASSERT_TRUE(Near("TransformVector", t.TransformVector(v), walk.Vector(v), forward));
                ASSERT_TRUE(Near("TransformDirection", t.TransformDirection(v), walk.Direction(v), 2e-6f * levels * Magnitude(v)));
                ASSERT_TRUE(Near("InverseTransformPoint", t.InverseTransformPoint(v), walk.InversePoint(v), inverse));
                ASSERT_TRUE(Near("InverseTransformDirection", t.InverseTransformDirection(v), walk.InverseDirection(v),
                                 2e-6f * levels * Magnitude(v)));
                ASSERT_TRUE(Near("lossy scale", t.GetLossyScale(), walk.LossyScale(), forward));
                ASSERT_EQ(t.GetTransformType(), walk.Type());
            }
        }
    }
}
}  // namespace
