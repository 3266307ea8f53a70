// Stored world values against the chain walk: random trees with a spine of the given depth,
// random local values (mirrored axes included) and random moves between queries, the
// queries made on the main thread and from the change gathering's worker jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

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
    Vector3f Position() { return Vector3f(Uniform(-3, 3), Uniform(-3, 3), Uniform(-3, 3)); }
    Quaternionf Rotation()
    {
        return TransformMath::Scalar::NormalizeRotation(
            Quaternionf(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)));
    }
    // Near one, with mirrored axes (a zero axis makes the world-to-local moves unbounded).
    Vector3f Scale()
    {
        auto axis = [&] {
            const float magnitude = Uniform(0.9f, 1.1f);
            return Uniform(0, 1) > 0.8f ? -magnitude : magnitude;
        };
        return Vector3f(axis(), axis(), axis());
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
        t->SetSerializedValues(random.Position(), random.Rotation(), random.Scale());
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
    case 4: t.SetLocalTRS(random.Position(), random.Rotation(), random.Scale()); break;
    case 5: t.SetPositionAndRotation(random.Position(), random.Rotation()); break;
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
        for (int32_t e = 0; e >= 0; e = h.nextIndices[e])
        {
            TransformChangeDispatch::Get()->SetSystemInterested(h, e, system, true);
            h.systemChanged[e] |= 1u << system;
        }
        h.combinedSystemChanged |= 1u << system;
        TransformChangeDispatch::Get()->QueueTransformHierarchy(h);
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
