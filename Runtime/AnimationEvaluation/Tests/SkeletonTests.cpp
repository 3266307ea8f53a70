// Skeleton and pose buffers, the hierarchy, axes and limb chain kernels, each against a plain
// double-precision reference (Eigen quaternions and matrices).
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/AnimationEvaluation/BoneMath.h"
#include "Runtime/AnimationEvaluation/Skeleton.h"
#include "Runtime/AnimationEvaluation/XformKernels.h"
#include "Runtime/Core/Math/Float4Kernels.h"

using namespace orvane;
using namespace orvane::skeleton;
using orvane::memory::ChainedAllocator;

namespace
{
// Eigen's four-number constructor takes w first while float4 stores it last, so the arguments have
// to be reordered here. Passing them in storage order would still compile and give a wrong
// reference.
Eigen::Quaterniond ToEigen(const float4& q) { return Eigen::Quaterniond(q.w, q.x, q.y, q.z); }
Eigen::Vector3d ToEigen(const float3& v) { return Eigen::Vector3d(v.x, v.y, v.z); }
float4 FromEigen(const Eigen::Quaterniond& q)
{
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()), static_cast<float>(q.w())};
}

// Same rotation (q and −q alike) within a tolerance on the components.
void ExpectSameRotation(const float4& a, const Eigen::Quaterniond& b, double tolerance)
{
    // coeffs() runs x, y, z, w like float4. A negative dot product means the two quaternions lie
    // on opposite halves of the sphere, so b is negated before the components are compared. For a
    // = (0, 0, 0, 1) and b = (0, 0, 0, −1) the sign is −1 and the check passes.
    const double sign = ToEigen(a).coeffs().dot(b.coeffs()) < 0.0 ? -1.0 : 1.0;
    EXPECT_NEAR(a.x, sign * b.x(), tolerance);
    EXPECT_NEAR(a.y, sign * b.y(), tolerance);
    EXPECT_NEAR(a.z, sign * b.z(), tolerance);
    EXPECT_NEAR(a.w, sign * b.w(), tolerance);
}

// The w lane is left out of the comparison, so a test that cares about the padding has to check it
// itself.
void ExpectNearVector(const float3& a, const Eigen::Vector3d& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x(), tolerance);
    EXPECT_NEAR(a.y, b.y(), tolerance);
    EXPECT_NEAR(a.z, b.z(), tolerance);
}

float4 AxisAngle(double angle, const Eigen::Vector3d& axis)
{
    // AngleAxisd expects a unit axis. Normalizing here lets callers pass something like (1, 2, 3).
    return FromEigen(Eigen::Quaterniond(Eigen::AngleAxisd(angle, axis.normalized())));
}

float4 RandomRotation(std::mt19937& rng)
{
    // Four independent normal draws have no preferred direction, so after normalizing the
    // rotations are spread evenly. Uniform draws from a cube would crowd toward its corners.
    std::normal_distribution<double> n;
    Eigen::Quaterniond q(n(rng), n(rng), n(rng), n(rng));
    return FromEigen(q.normalized());
}

// A chain skeleton 0 ← 1 ← 2 ..., or the parents given.
struct TestRig
{
    // The rig has no destructor and frees nothing itself. The skeleton and both poses come from
    // this allocator, so their pointers must not be used after the rig is gone.
    ChainedAllocator allocator{MemLabel::Test};
    Skeleton* skeleton = nullptr;
    SkeletonPose* local = nullptr;
    SkeletonPose* global = nullptr;

    // The node count is the length of the parent list, and −1 marks a root. Asking for axes does
    // not attach them: a test must also set a node's m_AxesId.
    explicit TestRig(const std::vector<int32_t>& parents, uint32_t axesCount = 0)
    {
        skeleton = AllocSkeleton(static_cast<uint32_t>(parents.size()), axesCount, allocator);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            // Ids start at 100 so that each is distinct and differs from its node index. A lookup
            // that confuses the two would then show up.
            skeleton->m_ID[i] = static_cast<uint32_t>(100 + i);
        }
        local = AllocXformPose(*skeleton, allocator);
        global = AllocXformPose(*skeleton, allocator);
    }
    xform& L(int i) { return local->m_X[i]; }
    xform& G(int i) { return global->m_X[i]; }
};

// The reference global transform of a node: the product of T·R·S matrices along its path.
Eigen::Matrix4d ReferenceGlobal(TestRig& rig, int node)
{
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    // The walk goes from the node up to the root, multiplying each ancestor in from the left. For
    // node 2 of a chain the result is M0·M1·M2, and the loop ends when the parent is −1.
    for (int n = node; n >= 0; n = rig.skeleton->m_Node[n].m_ParentId)
    {
        const xform& x = rig.L(n);
        Eigen::Matrix4d t = Eigen::Matrix4d::Identity();
        // Multiplying the rotation by a diagonal matrix scales its columns, so scale acts before
        // rotation. The quaternion is normalized in double first because its float components are
        // only roughly unit length, and toRotationMatrix assumes unit length.
        t.block<3, 3>(0, 0) = ToEigen(x.q).normalized().toRotationMatrix() * ToEigen(x.s).asDiagonal();
        t.block<3, 1>(0, 3) = ToEigen(x.t);
        m = t * m;
    }
    return m;
}
}  // namespace

TEST(SkeletonBuffers, AFreshSkeletonHasTheDefaultNodesIdsAndAxes)
{
    ChainedAllocator allocator(MemLabel::Test);
    Skeleton* s = AllocSkeleton(3, 2, allocator);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->m_Count, 3u);
    EXPECT_EQ(s->m_AxesCount, 2u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(s->m_Node[i].m_ParentId, -1);
        EXPECT_EQ(s->m_Node[i].m_AxesId, -1);
        EXPECT_EQ(s->m_ID[i], 0u);
    }
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s->m_AxesArray.Get()) % 16, 0u);
    // The second of the two records is checked, so filling in defaults for the first alone would
    // not pass.
    const Axes& a = s->m_AxesArray[1];
    EXPECT_EQ(a.m_PreQ.w, 1.0f);
    EXPECT_EQ(a.m_PostQ.w, 1.0f);
    EXPECT_EQ(a.m_Sgn.z, 1.0f);
    // The default minimum lies above the maximum. The Euler round trip further down keeps these
    // limits and expects its angles back unscaled, so changing them would change what type 3
    // returns.
    EXPECT_EQ(a.m_Limit.m_Min.x, 1.0f);
    EXPECT_EQ(a.m_Limit.m_Max.x, -1.0f);
    EXPECT_EQ(a.m_Length, 1.0f);
    EXPECT_EQ(a.m_Type, 3u);
}

TEST(SkeletonBuffers, AnEmptySkeletonHasNullArraysAndCopiesAndFrees)
{
    // This test hands each object back through the Free functions, so it uses the heap allocator
    // instead of the chained one the other tests use.
    memory::OrvaneAllocator heap(MemLabel::Test);
    Skeleton* empty = AllocSkeleton(0, 0, heap);
    ASSERT_NE(empty, nullptr);
    // The arrays are held as offsets, and offset 0 stands for null. An empty skeleton must not
    // point at a zero-length block.
    EXPECT_EQ(empty->m_Node.GetOffset(), 0);
    EXPECT_EQ(empty->m_ID.GetOffset(), 0);
    EXPECT_EQ(empty->m_AxesArray.GetOffset(), 0);
    Skeleton* other = AllocSkeleton(0, 0, heap);
    CopySkeletonData(*empty, *other);
    EXPECT_EQ(other->m_Count, 0u);
    SkeletonPose* pose = AllocXformPose(*empty, heap);
    ASSERT_NE(pose, nullptr);
    EXPECT_TRUE(pose->m_X.IsNull());
    // The empty pose is both input and output, and its m_X is null, so the pass has to do nothing
    // for zero nodes rather than touch a first element.
    LocalToGlobalXformPose(*empty, *pose, *pose);
    FreeXformPose(pose, heap);
    // Freeing null has to be accepted, so callers can release poses they never allocated.
    FreeXformPose(nullptr, heap);
    FreeAffinePose(nullptr, heap);
    FreeSkeleton(other, heap);
    FreeSkeleton(empty, heap);
}

TEST(SkeletonBuffers, NodeIdsMapBetweenSkeletonsTakingTheLowestDuplicate)
{
    TestRig source({-1, 0, 0, 1});
    TestRig destination({-1, 0, 1, 2, 3});
    const uint32_t sourceIds[] = {7, 9, 11, 13};
    // Id 7 stands at both 1 and 2, 42 has no partner in the source, and the source's 11 is absent
    // here. One table thus covers a duplicate and a miss in each direction.
    const uint32_t destinationIds[] = {9, 7, 7, 42, 13};
    for (int i = 0; i < 4; ++i)
        source.skeleton->m_ID[i] = sourceIds[i];
    for (int i = 0; i < 5; ++i)
        destination.skeleton->m_ID[i] = destinationIds[i];

    EXPECT_EQ(FindSkeletonNodeIndex(*destination.skeleton, 7), 1);
    EXPECT_EQ(FindSkeletonNodeIndex(*destination.skeleton, 11), -1);
    int32_t map[4];
    MapSkeletonNodeIndices(map, *source.skeleton, *destination.skeleton);
    // Entry i is the destination index of source node i. Id 7 goes to 1, the lower of its two
    // places, 9 goes to 0, 11 is not found and gives −1, and 13 goes to 4.
    EXPECT_EQ(std::vector<int32_t>(map, map + 4), (std::vector<int32_t>{1, 0, -1, 4}));
    int32_t inverse[5];
    InvertNodeIndexMap(inverse, map, *source.skeleton, *destination.skeleton);
    // The inverse is built from the map, not from the ids. Destination 2 also carries id 7, but no
    // map entry points at it, so it stays −1 just like the unmatched node 3.
    EXPECT_EQ(std::vector<int32_t>(inverse, inverse + 5), (std::vector<int32_t>{1, 0, -1, -1, 3}));

    // The destination was allocated for five nodes and receives four, so its count shrinks to the
    // source's. The copy needs a destination with at least as much room as the source.
    CopySkeletonData(*source.skeleton, *destination.skeleton);
    EXPECT_EQ(destination.skeleton->m_Count, 4u);
    EXPECT_EQ(destination.skeleton->m_ID[2], 11u);
    EXPECT_EQ(destination.skeleton->m_Node[3].m_ParentId, 1);
}

TEST(SkeletonBuffers, PosesCopyScatterAndStartAsIdentities)
{
    TestRig big({-1, 0, 1, 2, 3});
    TestRig small({-1, 0, 1});
    for (int i = 0; i < 5; ++i)
        big.L(i).t = {float(i), 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        small.L(i).t = {0, float(10 + i), 0, 0};
    // The poses differ in length and only the three shared elements are copied. Elements 3 and 4
    // keep their own translations, x = 3 for the former.
    CopyXformPose(*small.local, *big.local);
    EXPECT_EQ(big.L(2).t.y, 12.0f);
    EXPECT_EQ(big.L(3).t.x, 3.0f);
    EXPECT_EQ(big.L(4).t.y, 0.0f);

    // index[i] is the destination of source element i, not the other way round. Elements 0, 1 and
    // 2 land at 4, 0 and 2, so y = 10 is found at 4 and y = 11 at 0.
    const int32_t index[] = {4, 0, 2};
    ScatterXformPose(*small.local, *big.global, 3, index);
    EXPECT_EQ(big.G(4).t.y, 10.0f);
    EXPECT_EQ(big.G(0).t.y, 11.0f);
    // Element 1 is not in the index list, so it still holds the identity it was given at
    // allocation.
    EXPECT_EQ(big.G(1).q.w, 1.0f);

    AffinePose* affine = AllocAffinePose(*big.skeleton, big.allocator);
    ASSERT_EQ(affine->m_Count, 5u);
    // A later element is used so that the alignment check also depends on the element size: with a
    // 16-byte aligned start, element 3 is aligned only if the size is a multiple of 16.
    const AffineTransform& a = affine->m_X[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&a) % 16, 0u);
    EXPECT_EQ(a.c0.x, 1.0f);
    EXPECT_EQ(a.c2.z, 1.0f);
    EXPECT_EQ(a.c3.x, 0.0f);
    // The translation column has w = 0, not the 1 of a homogeneous 4×4 matrix, so the fourth row
    // has to be taken as implied.
    EXPECT_EQ(a.c3.w, 0.0f);
}

TEST(PoseHierarchy, LocalToGlobalMatchesTheMatrixProductAndInvertsOnRandomPoses)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-2.0f, 2.0f);
    std::uniform_real_distribution<float> sc(0.5f, 2.0f);
    // Each parent comes before its children, so one forward pass finds a parent's global ready.
    // The tree branches at nodes 0 and 1 and has the leaves 2, 4 and 7.
    const std::vector<int32_t> parents{-1, 0, 1, 1, 3, 0, 5, 6};
    for (int trial = 0; trial < 20; ++trial)
    {
        TestRig rig(parents);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            // One scale serves all three axes. Uneven scales under rotated children would produce
            // shear, which a translation, rotation and scale triple cannot hold, and the matrix
            // comparison would then fail.
            const float s = sc(rng);
            rig.L(int(i)) = {{u(rng), u(rng), u(rng), 0}, RandomRotation(rng), {s, s, s, 0}};
        }
        LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            const Eigen::Matrix4d m = ReferenceGlobal(rig, int(i));
            ExpectNearVector(rig.G(int(i)).t, m.block<3, 1>(0, 3), 1e-4);
            // With uniform scale each column of the 3×3 block has the accumulated scale as its
            // length. Dividing by it leaves a pure rotation, which the quaternion conversion
            // requires.
            const double scale = m.block<3, 1>(0, 0).norm();
            ExpectSameRotation(rig.G(int(i)).q, Eigen::Quaterniond(Eigen::Matrix3d(m.block<3, 3>(0, 0) / scale)), 1e-5);
            EXPECT_NEAR(rig.G(int(i)).s.x, scale, 1e-5);
        }

        // The affine form of the same pose composes to the same matrices, also in place.
        AffinePose* affine = AllocAffinePose(*rig.skeleton, rig.allocator);
        XformPoseToAffinePose(*rig.local, *affine);
        // Source and destination are the same pose, so each node's local value must be read before
        // its global overwrites it.
        LocalToGlobalAffinePose(*rig.skeleton, *affine, *affine);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            const Eigen::Matrix4d m = ReferenceGlobal(rig, int(i));
            const AffineTransform& a = affine->m_X[i];
            const float4* columns[] = {&a.c0, &a.c1, &a.c2, &a.c3};
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 3; ++r)
                    EXPECT_NEAR((&columns[c]->x)[r], m(r, c), 1e-4) << "node " << i << " column " << c;
        }

        // Back to local through the chains, leaf to root.
        SkeletonPose* back = AllocXformPose(*rig.skeleton, rig.allocator);
        // The three paths 2-1-0, 4-3-1-0 and 7-6-5-0 together cover all eight nodes. Shared
        // ancestors are written more than once, with the same values each time, because the chain
        // reads the global pose and writes to a separate one.
        for (int leaf : {2, 4, 7})
            GlobalToLocalChain(*rig.skeleton, *rig.global, *back, leaf, 0);
        for (size_t i = 0; i < parents.size(); ++i)
        {
            ExpectNearVector(back->m_X[i].t, ToEigen(rig.L(int(i)).t), 1e-5 * 8);
            ExpectSameRotation(back->m_X[i].q, ToEigen(rig.L(int(i)).q), 1e-5);
            EXPECT_NEAR(back->m_X[i].s.y, rig.L(int(i)).s.y, 1e-5);
        }
    }
}

TEST(PoseHierarchy, ATinyParentScaleCountsAsOneWhenBroughtToLocal)
{
    // Zero, a value near zero and negative zero are all tried, because dividing by any of them
    // would give infinite or huge local values.
    for (float tiny : {0.0f, 1e-10f, -0.0f})
    {
        TestRig rig({-1, 0});
        rig.G(0) = {{1, 2, 3, 0}, {0, 0, 0, 1}, {2, tiny, 4, 0}};
        rig.G(1) = {{3, 5, 7, 0}, {0, 0, 0, 1}, {1, 1, 1, 0}};
        // The last argument is where the chain stops. With 1, node 1 alone is converted and node
        // 0's global is just read as its parent.
        GlobalToLocalChain(*rig.skeleton, *rig.global, *rig.local, 1, 1);
        // The child lies (2, 3, 4) from its parent, whose scale is (2, tiny, 4). Dividing gives 1
        // for x and 1 for z, while y is divided by 1 in place of the tiny value and stays 3.
        EXPECT_FLOAT_EQ(rig.L(1).t.x, 1.0f);
        EXPECT_FLOAT_EQ(rig.L(1).t.y, 3.0f);
        EXPECT_FLOAT_EQ(rig.L(1).t.z, 1.0f);
        EXPECT_FLOAT_EQ(rig.L(1).s.y, 1.0f);
        EXPECT_TRUE(std::isfinite(rig.L(1).s.x));
    }
}

TEST(PoseHierarchy, ChainsRecomputeOnlyTheirPath)
{
    TestRig rig({-1, 0, 1, 1});
    for (int i = 0; i < 4; ++i)
        rig.L(i) = {{1, 0, 0, 0}, AxisAngle(0.3 * (i + 1), Eigen::Vector3d(0, 0, 1)), {1, 1, 1, 0}};
    LocalToGlobalXformPose(*rig.skeleton, *rig.local, *rig.global);
    const xform before0 = rig.G(0);
    const xform before3 = rig.G(3);
    // The root's local is moved without updating the global pose. If the chain below went further
    // up than node 2, the 50 would show in the globals.
    rig.L(0).t = {50, 0, 0, 0};
    rig.L(2).t = {0, 2, 0, 0};
    // Stop at the node itself: only node 2 from its parent's stored global.
    LocalToGlobalChain(*rig.skeleton, *rig.local, *rig.global, 2, 2);
    EXPECT_EQ(rig.G(0).t.x, before0.t.x);
    // All scales are 1 here, so the parent's rotation and translation are enough to place the
    // node.
    const Eigen::Vector3d expected = ToEigen(rig.G(1).t) + ToEigen(rig.G(1).q) * Eigen::Vector3d(0, 2, 0);
    ExpectNearVector(rig.G(2).t, expected, 1e-5);
    // Node 3 is a sibling under the same parent and lies off the path, so its stored global must
    // not change.
    EXPECT_EQ(rig.G(3).t.x, before3.t.x);

    // Rotation chains: normalized products, the rest of the element untouched.
    rig.G(2).q = AxisAngle(1.0, Eigen::Vector3d(1, 0, 0));
    GlobalToLocalRotationChain(*rig.skeleton, *rig.global, *rig.local, 2, 2);
    ExpectSameRotation(rig.L(2).q, ToEigen(rig.G(1).q).conjugate() * ToEigen(rig.G(2).q), 1e-6);
    // Running from node 2 up to the root rebuilds each rotation from the locals. Only translations
    // were edited at nodes 0 and 1, so the result is again the one radian about x that was set
    // above.
    LocalToGlobalRotationChain(*rig.skeleton, *rig.local, *rig.global, 2, 0);
    ExpectSameRotation(rig.G(2).q, Eigen::Quaterniond(Eigen::AngleAxisd(1.0, Eigen::Vector3d(1, 0, 0))), 1e-5);
}

TEST(PoseHierarchy, MirroredAncestorsFlipTheAccumulatedRotation)
{
    struct Case
    {
        float3 scale;
        float sx, sy, sz;
    };
    // Mirroring one axis negates the other two quaternion components. Two mirrors multiply their
    // signs: x gives (1, −1, −1), y gives (−1, 1, −1), together (−1, −1, 1). All three cancel out
    // to (1, 1, 1). The −0.0 case shows that the sign bit decides, not a comparison with zero.
    const Case cases[] = {
        {{1, 1, 1, 0}, 1, 1, 1},
        {{-1, 1, 1, 0}, 1, -1, -1},
        {{1, -0.0f, 1, 0}, -1, 1, -1},
        {{-1, -1, 1, 0}, -1, -1, 1},
        {{-1, -1, -1, 0}, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        TestRig rig({-1, 0});
        rig.L(0) = {{0, 0, 0, 0}, AxisAngle(0.4, Eigen::Vector3d(0, 1, 0)), c.scale};
        const float4 child = AxisAngle(0.7, Eigen::Vector3d(1, 2, 3));
        rig.L(1) = {{0, 0, 0, 0}, child, {-5, -5, -5, 0}};  // the node's own scale is not read
        const float4 got = GlobalRotationWithMirror(*rig.skeleton, *rig.local, 1);
        const float4 flipped{child.x * c.sx, child.y * c.sy, child.z * c.sz, child.w};
        const Eigen::Quaterniond expected = ToEigen(rig.L(0).q) * ToEigen(flipped);
        // The components are compared directly, without matching q to −q, so the sign of the
        // returned quaternion is fixed as well.
        EXPECT_NEAR(got.x, expected.x(), 1e-6);
        EXPECT_NEAR(got.y, expected.y(), 1e-6);
        EXPECT_NEAR(got.z, expected.z(), 1e-6);
        EXPECT_NEAR(got.w, expected.w(), 1e-6);
    }
}

TEST(BoneAxes, ANodeWithoutAxesUsesTheHalfAngleTangent)
{
    TestRig rig({-1});
    EXPECT_EQ(RotationToAxes(*rig.skeleton, *rig.local, 0).x, 0.0f);
    // This is a half turn with w = 0, where x / w would divide by zero. The expected values use
    // 1e-6 as the divisor instead, so x becomes about 600000 and stays finite.
    rig.L(0).q = {0.6f, 0.0f, 0.8f, 0.0f};
    const float3 v = RotationToAxes(*rig.skeleton, *rig.local, 0);
    EXPECT_FLOAT_EQ(v.x, 0.6f / 1e-6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f / 1e-6f);
    rig.L(0).q = {0.3f, 0.1f, 0.2f, 0.5f};
    // The node starts from a rotation that is not the identity, so the check proves zero values
    // overwrite it rather than leave it or add to it.
    AxesToRotation(*rig.skeleton, *rig.local, float3{0, 0, 0, 0}, 0);
    EXPECT_FLOAT_EQ(rig.L(0).q.w, 1.0f);
    EXPECT_EQ(rig.L(0).q.x, 0.0f);
}

TEST(BoneAxes, RotationsAndAxisValuesInvertEachOtherInsideTheLimitsForEveryType)
{
    std::mt19937 rng(11);
    // The range stops short of ±1, which keeps the values off the ends of the limits where
    // clamping could hide an error.
    std::uniform_real_distribution<float> unit(-0.95f, 0.95f);
    for (uint32_t type : {0u, 1u, 2u, 3u})
    {
        for (int trial = 0; trial < 50; ++trial)
        {
            TestRig rig({-1}, 1);
            rig.skeleton->m_Node[0].m_AxesId = 0;
            Axes& axes = rig.skeleton->m_AxesArray[0];
            axes.m_Type = type;
            axes.m_PreQ = RandomRotation(rng);
            axes.m_PostQ = RandomRotation(rng);
            float3 values{unit(rng), unit(rng), unit(rng), 0};
            if (type != 3)
            {
                // The lower and upper limits differ on x and y, and the y sign is negative. Using
                // the wrong side of a limit, or applying the sign in one direction only, breaks
                // the round trip.
                axes.m_Limit = {{-1.2f, -0.6f, -1.0f, 0}, {0.8f, 1.4f, 1.0f, 0}};
                axes.m_Sgn = {1, -1, 1, 1};
            }
            else
            {
                // The largest |y| is 0.95 · 1.4 = 1.33 rad, below the lock at π/2 ≈ 1.571. Nearer
                // to it, x and z could no longer be told apart.
                values.y *= 1.4f;  // Euler: radians, pass-through limits, away from the lock
            }
            AxesToRotation(*rig.skeleton, *rig.local, values, 0);
            const float3 back = RotationToAxes(*rig.skeleton, *rig.local, 0);
            EXPECT_NEAR(back.x, values.x, 2e-4) << "type " << type;
            EXPECT_NEAR(back.y, values.y, 2e-4) << "type " << type;
            EXPECT_NEAR(back.z, values.z, 2e-4) << "type " << type;
            if (type == 3)
            {
                // R = Rz·Ry·Rx inside the bone's frame.
                const Eigen::Quaterniond e = Eigen::AngleAxisd(values.z, Eigen::Vector3d::UnitZ()) *
                                             Eigen::AngleAxisd(values.y, Eigen::Vector3d(0, 1, 0)) *
                                             Eigen::AngleAxisd(values.x, Eigen::Vector3d::UnitX());
                // The Euler rotation sits between the pre rotation and the inverse of the post
                // rotation. Both are random here, so swapping them or dropping the conjugate
                // fails.
                ExpectSameRotation(rig.L(0).q, ToEigen(axes.m_PreQ) * e * ToEigen(axes.m_PostQ).conjugate(), 1e-5);
            }
        }
    }
}

TEST(BoneAxes, LimitsSignsAndGimbalLockFollowTheirRules)
{
    TestRig rig({-1}, 1);
    rig.skeleton->m_Node[0].m_AxesId = 0;
    Axes& axes = rig.skeleton->m_AxesArray[0];

    // −0.5 rad about x with a −0.5 limit is the value −1, and back.
    axes.m_Type = 0;
    // Negative angles are measured against the minimum and positive ones against the maximum, so
    // −0.5 / 0.5 gives −1 on the low side.
    axes.m_Limit = {{-0.5f, -0.5f, -0.5f, 0}, {1, 1, 1, 0}};
    rig.L(0).q = AxisAngle(-0.5, Eigen::Vector3d::UnitX());
    EXPECT_NEAR(RotationToAxes(*rig.skeleton, *rig.local, 0).x, -1.0f, 1e-5);
    AxesToRotation(*rig.skeleton, *rig.local, float3{-1, 0, 0, 0}, 0);
    ExpectSameRotation(rig.L(0).q, Eigen::Quaterniond(Eigen::AngleAxisd(-0.5, Eigen::Vector3d::UnitX())), 1e-5);

    // A zero limit maps its side to 0 both ways; a negative sign reverses the value both ways.
    axes.m_Limit = {{0, -1, -1, 0}, {1, 1, 1, 0}};
    axes.m_Sgn = {1, 1, -1, 1};
    rig.L(0).q = AxisAngle(-0.3, Eigen::Vector3d::UnitX());
    EXPECT_EQ(RotationToAxes(*rig.skeleton, *rig.local, 0).x, 0.0f);
    // A value of −0.7 times a limit of 0 is no rotation at all, so the x component must vanish.
    // The zero limit must also not be used as a divisor when reading back.
    AxesToRotation(*rig.skeleton, *rig.local, float3{-0.7f, 0, 0, 0}, 0);
    EXPECT_NEAR(rig.L(0).q.x, 0.0f, 1e-7);
    rig.L(0).q = AxisAngle(0.4, Eigen::Vector3d::UnitZ());
    // The angle 0.4 against a maximum of 1 is 0.4, and the z sign of −1 makes it −0.4. Writing
    // −0.4 back applies the sign again and restores the original angle.
    EXPECT_NEAR(RotationToAxes(*rig.skeleton, *rig.local, 0).z, -0.4f, 1e-5);
    AxesToRotation(*rig.skeleton, *rig.local, float3{0, 0, -0.4f, 0}, 0);
    ExpectSameRotation(rig.L(0).q, Eigen::Quaterniond(Eigen::AngleAxisd(0.4, Eigen::Vector3d::UnitZ())), 1e-5);

    // Euler values are scaled by the limits one way only.
    axes = Axes();
    axes.m_Limit = {{-2, -2, -2, 0}, {2, 2, 2, 0}};
    rig.L(0).q = AxisAngle(0.6, Eigen::Vector3d::UnitX());
    // Reading divides 0.6 rad by the limit 2 and gives 0.3. Writing 0.3 gives 0.3 rad, not 0.6, so
    // with these limits the two calls are not inverses.
    EXPECT_NEAR(RotationToAxes(*rig.skeleton, *rig.local, 0).x, 0.3f, 1e-5);
    AxesToRotation(*rig.skeleton, *rig.local, float3{0.3f, 0, 0, 0}, 0);
    ExpectSameRotation(rig.L(0).q, Eigen::Quaterniond(Eigen::AngleAxisd(0.3, Eigen::Vector3d::UnitX())), 1e-5);

    // Gimbal lock at Y = ±π/2: Z is 0 and the values give the same rotation back.
    axes = Axes();
    // At the lock the x and z turns share one axis, so only their combination is fixed. With z
    // forced to 0, x takes it all: 0.2 − 0.5 = −0.3 at +π/2 and 0.2 + 0.5 = 0.7 at −π/2.
    for (double y : {M_PI / 2, -M_PI / 2})
    {
        const Eigen::Quaterniond e = Eigen::AngleAxisd(0.5, Eigen::Vector3d::UnitZ()) * Eigen::AngleAxisd(y, Eigen::Vector3d(0, 1, 0)) *
                                     Eigen::AngleAxisd(0.2, Eigen::Vector3d::UnitX());
        rig.L(0).q = FromEigen(e);
        const float3 v = RotationToAxes(*rig.skeleton, *rig.local, 0);
        EXPECT_EQ(v.z, 0.0f);
        // The tolerance is loose because the arcsine is very steep near ±1, where a tiny float
        // error in its input becomes a visible angle.
        EXPECT_NEAR(std::fabs(v.y), M_PI / 2, 2e-3);
        AxesToRotation(*rig.skeleton, *rig.local, v, 0);
        ExpectSameRotation(rig.L(0).q, e, 2e-3);
    }
}

TEST(BoneMath, FastFunctionsStayCloseToTheLibrary)
{
    // The range of ±20 rad spans more than three full turns each way, so sine and cosine are also
    // tested on angles that must first be brought back into one turn.
    for (double x = -20.0; x <= 20.0; x += 0.0137)
    {
        EXPECT_NEAR(bone::FastAtan(float(x)), std::atan(x), 2e-6) << x;
        EXPECT_NEAR(bone::FastSin(float(x)), std::sin(x), 2e-5) << x;
        EXPECT_NEAR(bone::FastCos(float(x)), std::cos(x), 2e-5) << x;
        // The fixed −1.5 keeps each point in the left half plane, where a plain arctangent of the
        // ratio is off by π and needs correcting by the sign of the first argument.
        EXPECT_NEAR(bone::FastAtan2(float(x), -1.5f), std::atan2(x, -1.5), 4e-6) << x;
    }
    for (double s = -1.0; s <= 1.0; s += 0.001)
    {
        EXPECT_NEAR(bone::FastAsin(float(s)), std::asin(s), 2e-3) << s;
        EXPECT_NEAR(bone::FastAcos(float(s)), std::acos(s), 2e-3) << s;
    }
    // Repeated addition of 0.001 may miss −1 and 0 by a rounding error, so these points are
    // checked on their own.
    EXPECT_FLOAT_EQ(bone::FastAcos(-1.0f), bone::kPi);
    EXPECT_FLOAT_EQ(bone::FastAcos(0.0f), bone::kHalfPi);
    for (double w = 0.0; w <= 1.0; w += 0.01)
        EXPECT_NEAR(bone::FastPow4OneMinus(float(w)), std::pow(1.0 - w, 4.0), 0.01 * std::pow(1.0 - w, 4.0) + 1e-7) << w;
    EXPECT_EQ(bone::FastPow4OneMinus(1.0f), 0.0f);
    EXPECT_EQ(bone::FastPow4OneMinus(0.0f), 1.0f);
}

TEST(Float4Kernels, PortableAndSSEPathsGiveTheSameBytesAndFullPrecision)
{
    // The list holds both zeros, two denormals (1e-38 and 1e-45) and a value close to the largest
    // float, all places where an estimate and its refinement tend to differ between code paths.
    std::vector<float> inputs{0.0f, -0.0f, 1.0f, -1.0f, 1e-38f, 1e-45f, 3e38f, 2.0f, 0.5f, 1e-9f, -7.25f};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> e(-30.0f, 30.0f);
    for (int i = 0; i < 4000; ++i)
        inputs.push_back(std::exp2(e(rng)) * (i % 2 ? -1.0f : 1.0f));
    for (size_t i = 0; i + 4 <= inputs.size(); i += 4)
    {
        const Float4 x = Float4::Load(&inputs[i]);
        const Float4 r = Reciprocal(x), rp = ReciprocalPortable(x);
        const Float4 q = RSqrt(x), qp = RSqrtPortable(x);
        // Comparing bytes is stricter than ==: it tells 0 from −0 and lets two identical NaN
        // patterns count as equal, which == would reject.
        EXPECT_EQ(std::memcmp(r.v, rp.v, 16), 0) << i;
        EXPECT_EQ(std::memcmp(q.v, qp.v, 16), 0) << i;
        for (int l = 0; l < 4; ++l)
        {
            const double v = inputs[i + l];
            if (v == 0.0)
            {
                // The reciprocal of a zero must be an infinity with the zero's own sign. The
                // relative checks below cannot apply to it, so the lane ends here.
                EXPECT_TRUE(std::isinf(r.v[l]) && std::signbit(r.v[l]) == std::signbit(v));
                continue;
            }
            if (std::fabs(v) < 1e-37 || std::fabs(v) > 1e37)
                continue;  // the refinement is not asked to reach into the denormals
            // Multiplying back by the input in double measures relative error, so one tolerance
            // serves both tiny and huge inputs.
            EXPECT_NEAR(r.v[l] * v, 1.0, 5e-7) << v;
            if (v > 0.0)
                EXPECT_NEAR(q.v[l] * std::sqrt(v), 1.0, 5e-7) << v;
            else
                EXPECT_TRUE(std::isnan(q.v[l]));
        }
    }
}

namespace
{
// A limb along x: top at the origin, middle at 1, end at 2, the middle bending about z (type 0
// axes with wide limits).
struct LimbRig : TestRig
{
    // Node 0 is an extra parent above the limb, so the top bone (node 1) is not the root. Node 2
    // is the one node with axes. Its bend of 0.8 rad gives the solver a plane to bend in.
    LimbRig() : TestRig({-1, 0, 1, 2}, 1)
    {
        skeleton->m_Node[2].m_AxesId = 0;
        Axes& axes = skeleton->m_AxesArray[0];
        axes.m_Type = 0;
        axes.m_Limit = {{-3, -3, -3, 0}, {3, 3, 3, 0}};
        L(1).t = {0, 0, 0, 0};
        L(2).t = {1, 0, 0, 0};
        L(3).t = {1, 0, 0, 0};
        L(2).q = AxisAngle(0.8, Eigen::Vector3d::UnitZ());
        Update();
    }
    // Has to run after each edit to the local pose. The chain functions are handed both poses, and
    // stale globals would put the joints in the wrong places.
    void Update() { LocalToGlobalXformPose(*skeleton, *local, *global); }
};
}  // namespace

TEST(BoneChains, StretchLengthensBothBonesNearTheEndOfReach)
{
    struct Case
    {
        float reach;  // goal distance as a share of the chain length
        float k;
        float factor;
    };
    // The limb is 2 long, so a reach of 0.9 puts the goal at 1.8. With k = 0.2 nothing happens at
    // 0.7, both bones grow by 1.25 % at 0.9, and at 1.5 the growth stops at 1 + k = 1.2. With k =
    // 0 the bones keep their length even past full reach.
    const Case cases[] = {{0.9f, 0.2f, 1.0125f}, {0.7f, 0.2f, 1.0f}, {1.5f, 0.2f, 1.2f}, {1.5f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        LimbRig rig;
        rig.L(2).q = {0, 0, 0, 1};
        rig.Update();
        StretchBoneChain(*rig.skeleton, 1, 2, 3, float3{2.0f * c.reach, 0, 0, 0}, c.k, *rig.local, *rig.global);
        EXPECT_NEAR(rig.L(2).t.x, c.factor, 1e-6) << c.reach << " " << c.k;
        EXPECT_NEAR(rig.L(3).t.x, c.factor, 1e-6) << c.reach << " " << c.k;
        EXPECT_EQ(rig.G(3).t.x, 2.0f);  // the global pose is left for the caller
    }
}

TEST(BoneChains, TwoBoneSolveReachesBlendsAndStraightens)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int trial = 0; trial < 20; ++trial)
    {
        // The distance grows with the trial from 0.435 to 1.765, so the goals run from a tightly
        // folded limb to a nearly straight one.
        const Eigen::Vector3d goal = Eigen::Vector3d(u(rng), u(rng), u(rng)).normalized() * (0.4 + 1.4 * (trial + 0.5) / 20.0);
        // 0 must leave the limb alone, 1 is a full solve, 1.7 must behave like 1, and 0.5 is
        // checked for finite results alone.
        for (float weight : {0.0f, 1.0f, 1.7f, 0.5f})
        {
            LimbRig rig;
            rig.L(1).q = RandomRotation(rng);
            rig.Update();
            // Copied before the call because the solver overwrites these rotations in the local
            // pose.
            const float4 qa0 = rig.L(1).q, qb0 = rig.L(2).q;
            SolveTwoBoneChain(*rig.skeleton, 1, 2, 3, float3{float(goal.x()), float(goal.y()), float(goal.z()), 0}, *rig.local,
                              *rig.global, weight);
            rig.Update();
            for (int i = 0; i < 4; ++i)
                ASSERT_TRUE(std::isfinite(rig.G(3).t.x) && std::isfinite(rig.L(1).q.w)) << trial;
            if (weight == 0.0f)
            {
                ExpectSameRotation(rig.L(1).q, ToEigen(qa0), 1e-5);
                ExpectSameRotation(rig.L(2).q, ToEigen(qb0), 1e-5);
            }
            else if (weight >= 1.0f)
            {
                // Reachable goals are met; farther ones straighten the limb toward them.
                const Eigen::Vector3d end = ToEigen(rig.G(3).t);
                if (goal.norm() < 1.95)
                    EXPECT_LT((end - goal).norm(), 2e-3) << trial;
                else
                    EXPECT_LT((end - goal.normalized() * 2.0).norm(), 1e-2) << trial;
            }
        }
    }
}

TEST(BoneChains, AStraightLimbOrAGoalAtTheTopGivesNoNumberlessPose)
{
    // The goals are one on the limb's own line, one exactly at the top joint and one beyond the
    // reach of 2. With a straight limb the bones define no bend plane, and a goal at the top has
    // no direction, so each invites normalizing a zero vector.
    for (const float3& goal : {float3{1.0f, 0, 0, 0}, float3{0, 0, 0, 0}, float3{5, 0, 0, 0}})
    {
        LimbRig rig;
        rig.L(2).q = {0, 0, 0, 1};
        rig.Update();
        SolveTwoBoneChain(*rig.skeleton, 1, 2, 3, goal, *rig.local, *rig.global, 1.0f);
        rig.Update();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(std::isfinite(rig.L(i).q.x) && std::isfinite(rig.L(i).q.w)) << i;
            EXPECT_TRUE(std::isfinite(rig.G(i).t.x) && std::isfinite(rig.G(i).t.y)) << i;
        }
    }
}

TEST(BoneChains, AHintTurnsTheTopAboutTheLimbLineOnlyPastTheThreshold)
{
    struct Case
    {
        float3 hint;
        float threshold;
        bool turns;
    };
    // The elbow is 1 · sin(0.4) ≈ 0.39 from the line between top and end. That passes a threshold
    // of 0.05 but not 0.5, so the first and third cases differ by the threshold alone.
    const Case cases[] = {
        {{1, 0, 1, 0}, 0.05f, true},   // the elbow swings toward +z
        {{0, 0, 0, 0}, 0.05f, false},  // hint on the line (at the top)
        {{1, 0, 1, 0}, 0.5f, false},   // elbow closer to the line than the threshold
    };
    for (const Case& c : cases)
    {
        LimbRig rig;
        const float4 before = rig.L(1).q;
        TurnBoneChainToHint(*rig.skeleton, 1, 2, 3, c.hint, *rig.local, *rig.global, 1.0f, c.threshold);
        rig.Update();
        if (!c.turns)
        {
            // Comparing bytes shows the rotation was left alone, not turned by a zero angle and
            // rounded.
            EXPECT_EQ(std::memcmp(&before, &rig.L(1).q, sizeof before), 0);
            continue;
        }
        // The end stays put, and the middle now lies in the plane of the line and the hint.
        const Eigen::Vector3d a = ToEigen(rig.G(1).t), b = ToEigen(rig.G(2).t), e = ToEigen(rig.G(3).t);
        const Eigen::Vector3d n = (e - a).normalized();
        // Removing the part along the limb line leaves the direction in which the elbow sticks
        // out. The hint gets the same treatment, and a dot product of 1 means both point to the
        // same side, not merely into the same plane.
        const Eigen::Vector3d offset = (b - a) - n * (b - a).dot(n);
        const Eigen::Vector3d hint = ToEigen(c.hint) - n * ToEigen(c.hint).dot(n);
        EXPECT_NEAR(offset.normalized().dot(hint.normalized()), 1.0, 1e-4);
        // With bones of length 1 and a bend of 0.8, the second bone adds (cos 0.8, sin 0.8) to the
        // first bone's (1, 0). A turn about the line through the end cannot move that point.
        const Eigen::Vector3d end0(1 + std::cos(0.8), std::sin(0.8), 0);
        EXPECT_LT((e - end0).norm(), 1e-5);
    }

    // Without axes, a bone keeps its rotation when aligned.
    LimbRig rig;
    float4 r = AxisAngle(0.5, Eigen::Vector3d(0, 1, 0));
    const float4 kept = r;
    AlignBoneAxis(*rig.skeleton, float4{0, 0, 0, 1}, r, 1);
    EXPECT_EQ(std::memcmp(&kept, &r, sizeof r), 0);
    // With axes, the bone axis (x after the post rotation) follows the reference, the twist kept.
    AlignBoneAxis(*rig.skeleton, AxisAngle(0.9, Eigen::Vector3d::UnitZ()), r, 2);
    // The post rotation is still the identity here, so the bone axis is simply the x axis turned
    // by r. The reference turns x by 0.9 rad about z, to (cos 0.9, sin 0.9, 0).
    const Eigen::Vector3d x = ToEigen(r) * Eigen::Vector3d::UnitX();
    EXPECT_NEAR(x.dot(Eigen::Vector3d(std::cos(0.9), std::sin(0.9), 0)), 1.0, 1e-5);
}

TEST(XformKernels, PortableAndSSECompositionsGiveTheSameBytesAndTheReference)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), scale(0.1f, 3.0f);
    auto randomXform = [&](bool zeroScale) {
        Eigen::Quaternionf q(value(rng), value(rng), value(rng), value(rng));
        q.normalize();
        xform x;
        x.t = {value(rng), value(rng), value(rng), 0};
        x.q = {q.x(), q.y(), q.z(), q.w()};
        // The z scale is negative, which mirrors each transform, and on request the x scale is
        // zero. Both are valid inputs that must give the same bytes in the two versions.
        x.s = {zeroScale ? 0.0f : scale(rng), scale(rng), -scale(rng), 0};
        return x;
    };
    for (int i = 0; i < 2000; ++i)
    {
        const xform p = randomXform(i % 97 == 0), l = randomXform(false);
        const xform g = xformkernels::ComposeXform(p, l), gp = xformkernels::ComposeXformPortable(p, l);
        // The comparison covers all lanes, including the unused w of translation and scale, so
        // both versions have to fill the padding alike.
        ASSERT_EQ(std::memcmp(&g, &gp, sizeof(xform)), 0) << i;
        const Eigen::Quaterniond pq(p.q.w, p.q.x, p.q.y, p.q.z), lq(l.q.w, l.q.x, l.q.y, l.q.z);
        const Eigen::Vector3d t = Eigen::Vector3d(p.t.x, p.t.y, p.t.z) +
                                  pq * Eigen::Vector3d(p.s.x * double(l.t.x), p.s.y * double(l.t.y), p.s.z * double(l.t.z));
        const Eigen::Quaterniond q = pq * lq;
        EXPECT_LT((Eigen::Vector3d(g.t.x, g.t.y, g.t.z) - t).norm(), 1e-5) << i;
        // The components are compared without matching signs or normalizing, so the composed
        // rotation must stay close to the plain quaternion product.
        EXPECT_LT((Eigen::Vector4d(g.q.x, g.q.y, g.q.z, g.q.w) - q.coeffs()).norm(), 1e-6) << i;
        EXPECT_EQ(g.t.w, 0.0f);
        // Scale is a single float product per axis, so exact equality is expected.
        EXPECT_EQ(g.s.y, p.s.y * l.s.y);
    }
}
