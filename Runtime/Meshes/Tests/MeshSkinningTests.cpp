// Deforming meshes: blend-shape frames and weights, the derived bone weights and per-bone boxes,
// bone skinning against a plain reference loop, the vectorised and portable routines against each
// other, and skinned streams and skins that cannot be skinned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Meshes/MeshSkinning.h"
#include "Runtime/Meshes/Tests/MeshFixture.h"

namespace
{
// Two channels: "a" with frames at full weights 50 and 100 moving vertex 0 by (1, 0, 0) and
// (0, 1, 0); "b" with one frame at 100 moving vertex 0 by (0, 0, 1) and vertex 1 by (2, 0, 0).
BlendShapeData MakeShapes()
{
    // The deltas of all frames lie in one list and carry the number of the vertex they move as the
    // last member. Frames then claim runs of that list, and channels claim runs of frames.
    BlendShapeData shapes(MemLabel::Test);
    const Vector3f zero(0, 0, 0);
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(1, 0, 0), Vector3f(0, 1, 0), zero, 0});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 1, 0), zero, zero, 0});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(0, 0, 1), zero, zero, 0});
    shapes.vertices.push_back(BlendShapeVertex{Vector3f(2, 0, 0), zero, zero, 1});
    // Each frame gives the start and length of its run of deltas: {2, 2} takes entries 2 and 3,
    // the two deltas of "b". Only the first frame's delta has a normal, and only that frame sets
    // the third member.
    shapes.shapes.push_back(MeshBlendShape{0, 1, true, false});
    shapes.shapes.push_back(MeshBlendShape{1, 1, false, false});
    shapes.shapes.push_back(MeshBlendShape{2, 2, false, false});
    MeshBlendShapeChannel a, b;
    a.name = "a";
    // Channel "a" owns frames 0 and 1, and "b" starts where it ends, at frame 2. Changing the
    // number of frames of "a" means moving the start of "b" too.
    a.frameIndex = 0;
    a.frameCount = 2;
    b.name = "b";
    b.frameIndex = 2;
    b.frameCount = 1;
    shapes.channels.push_back(a);
    shapes.channels.push_back(b);
    // The full weights run parallel to the frames, not the channels: 50 and 100 for the two frames
    // of "a", then 100 for the one of "b".
    shapes.fullWeights.push_back(50.0f);
    shapes.fullWeights.push_back(100.0f);
    shapes.fullWeights.push_back(100.0f);
    return shapes;
}

// Runs every pair of channel weights through the routine for a whole stream and the one for four
// picked vertices, which must agree. The source vertices are all 0, so what comes out is the
// weighted sum of the deltas itself.
TEST(MeshSkinning, BlendShapeWeightsPickTheirFrames)
{
    const BlendShapeData shapes = MakeShapes();
    struct Case
    {
        const char* name;
        float a, b;
        Vector3f vertex0, normal0, vertex1;
    };
    const Vector3f zero(0, 0, 0);
    // A weight of 75 lies halfway between the frames at 50 and 100, so each gives half: (0.5, 0.5,
    // 0) for the position and (0, 0.5, 0) for the normal, which only the first frame moves. A
    // weight of 25 is half of the first frame's 50. Both NaN weights must add nothing instead of
    // spreading NaN through the vertices.
    const Case cases[] = {
        {"half of a one-frame channel", 0, 50, Vector3f(0, 0, 0.5f), zero, Vector3f(1, 0, 0)},
        {"between two frames", 75, 0, Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0.5f, 0), zero},
        {"below the first frame", 25, 0, Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0), zero},
        {"at most 1e-4 changes nothing", 1e-4f, 1e-4f, zero, zero, zero},
        // Past the last frame of "a" there is no frame to blend towards: the last one applies
        // fully and the frame after it (channel "b"'s) stays out.
        {"past the last frame", 150, 0, Vector3f(0, 1, 0), zero, zero},
        {"a weight that is not a number", NAN, NAN, zero, zero, zero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two vertices of position and normal (24 bytes).
        float source[12] = {};
        // Left uninitialised, so the comparisons hold only if the routine also writes the vertices
        // that no delta touches.
        float out[12];
        const float weights[2] = {c.a, c.b};
        BlendShapeInput input;
        input.source = reinterpret_cast<const uint8_t*>(source);
        input.stride = 24;
        input.vertexCount = 2;
        // A byte offset: the normal follows the three position floats, so vertex 0 has its normal
        // at out[3] and vertex 1 starts at out[6].
        input.normalOffset = 12;
        input.hasNormals = true;
        input.weights = weights;
        input.weightCount = 2;
        input.shapes = &shapes;
        ApplyBlendShapes(input, reinterpret_cast<uint8_t*>(out));
        EXPECT_EQ(c.vertex0, Vector3f(out[0], out[1], out[2]));
        EXPECT_EQ(c.normal0, Vector3f(out[3], out[4], out[5]));
        EXPECT_EQ(c.vertex1, Vector3f(out[6], out[7], out[8]));

        // The picked vertices may come in any order and repeat: vertex 0 fills lanes 1 and 3.
        // Vertex 5 is named by no delta.
        const uint32_t four[4] = {1, 0, 5, 0};
        float positions[12] = {}, normals[12] = {};
        ApplyBlendShapesToFourVertices(input, four, positions, normals);
        // The four results are stored by component: the x of all lanes first, then the y, then the
        // z. Lane k is therefore read at k, 4 + k and 8 + k.
        EXPECT_EQ(c.vertex1, Vector3f(positions[0], positions[4], positions[8]));
        EXPECT_EQ(c.vertex0, Vector3f(positions[1], positions[5], positions[9]));
        EXPECT_EQ(c.vertex0, Vector3f(positions[3], positions[7], positions[11]));
        EXPECT_EQ(zero, Vector3f(positions[2], positions[6], positions[10]));
        EXPECT_EQ(c.normal0, Vector3f(normals[1], normals[5], normals[9]));
    }
}

// Curves name a channel by the text after "blendShape.", and the search compares the CRC32 of that
// name with the hash kept in each channel.
TEST(MeshSkinning, CurveAttributesAndStoredPathsNameBlendShapeChannels)
{
    BlendShapeData shapes = MakeShapes();
    // MakeShapes leaves the name hashes unset; without this loop the search for "b" below would
    // have nothing right to compare with.
    for (MeshBlendShapeChannel& channel : shapes.channels)
        channel.nameHash = CRC32::Compute(channel.name.c_str(), channel.name.size());
    uint32_t hash = 0;
    ASSERT_TRUE(ParseBlendShapeAttribute("blendShape.b", hash));
    EXPECT_EQ(1, FindBlendShapeChannel(shapes, hash));
    // Parsing looks at the prefix and not at the mesh: an unknown name still parses to a hash, and
    // it is the search that answers -1.
    ASSERT_TRUE(ParseBlendShapeAttribute("blendShape.smile", hash));
    EXPECT_EQ(-1, FindBlendShapeChannel(shapes, hash));
    EXPECT_FALSE(ParseBlendShapeAttribute("m_LocalPosition.x", hash));

    struct Case
    {
        const char* path;
        const char* attribute;
    };
    // Index 1 is the channel "b", while 2 is one past the two channels and gives an empty string.
    // The long number does not fit in 32 bits and must end as empty too. An index of -1 gives the
    // bare prefix, unlike the indices past the end.
    const Case cases[] = {
        {"m_BlendShapeWeights.Array.data[1]", "blendShape.b"},
        {"m_BlendShapeWeights.Array.data[2]", ""},
        {"m_BlendShapeWeights.Array.data[-1]", "blendShape."},
        {"m_BlendShapeWeights.Array.data[99999999999999]", ""},
        {"m_BlendShapeWeights.Array.data[]", ""},
        {"m_Materials.Array.data[0]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::string(c.attribute), GetBlendShapeAttributeForPath(shapes, c.path)) << c.path;
    // The way back takes no shapes and so cannot check the index: 3 is written out although these
    // shapes have two channels.
    EXPECT_EQ(core::string("m_BlendShapeWeights.Array.data[3]"), GetBlendShapePathForIndex(3));
}

// The result is a length: one more than the place of the last weight above the threshold, limited
// to the channel count passed last.
TEST(MeshSkinning, ActiveBlendShapesEndAtTheLastWeightAbove1e4)
{
    const float weights[3] = {0.5f, 0.00005f, 0};
    EXPECT_EQ(1, CountActiveBlendShapes(weights, 3, 3));
    // The comparison is strict: a weight of exactly 0.0001 counts as off, so nothing is active
    // here.
    const float exact[3] = {0, 0, 0.0001f};
    EXPECT_EQ(0, CountActiveBlendShapes(exact, 3, 3));
    // The leading 0 still counts, as it lies before the last active weight. The weights alone
    // would give 3.
    const float many[3] = {0, 1, 1};
    EXPECT_EQ(2, CountActiveBlendShapes(many, 3, 2));   // the mesh has two channels
}

// Adds a cylinder skinned to two bones and one bent pose. The tests lean on its form: 72 vertices,
// a 24-byte stream of position and normal, and the top ring in the last 8 vertices.
class MeshSkinningTest : public MeshFixture
{
protected:
    Mesh* MakeCylinder(const char* name = "Cylinder")
    {
        Mesh* mesh = Make(name);
        FillTwoBoneCylinder(*mesh);
        return mesh;
    }
    // The upper bone turned 90 degrees about z at its joint: the bones' world matrices, and the
    // skin matrices (bone world x bind pose).
    static void TurnedPose(Matrix4x4f out[2], Matrix4x4f world[2])
    {
        // The lower bone rests at the origin without a turn, so its world matrix and its skin
        // matrix are both the identity.
        world[0] = out[0] = Matrix4x4f::identity;
        // The columns are the images of the x, y and z axes, then the origin: x turns to y, y
        // turns to -x, and the joint sits at (0, 1, 0).
        world[1] = MatrixFromColumns(Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0));
        // The bind pose takes the joint to the origin, so the turn happens about the joint. A
        // point at x 0.5, y 2 goes to (0.5, 1), turns to (-1, 0.5) and comes back up to (-1, 1.5).
        const Matrix4x4f bind = MatrixFromColumns(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0));
        MultiplyMatrix(world[1], bind, out[1]);
    }
};

// The skin with four influences per vertex is the source; the forms for two bones and one bone,
// the index check and the weight buffers are derived from it and must follow each SetSkin.
TEST_F(MeshSkinningTest, TheDerivedWeightsAndBoneChecksFollowTheSkin)
{
    Mesh* mesh = MakeCylinder();
    BoneInfluence skin[72] = {};
    // Cut to two bones, the weights 0.6 and 0.2 are scaled to sum to 1 again: 0.6 / 0.8 = 0.75 and
    // 0.2 / 0.8 = 0.25. The bone indices keep their places.
    skin[0] = BoneInfluence{{0.6f, 0.2f, 0.2f, 0}, {1, 0, 0, 0}};
    // The whole weight sits in the third influence, so the two that the shorter form keeps sum to
    // 0.
    skin[1] = BoneInfluence{{0, 0, 1, 0}, {0, 1, 1, 0}};
    mesh->SetSkin(skin, 72);
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh->GetBoneWeights(2));
    ASSERT_NE(nullptr, two);
    EXPECT_FLOAT_EQ(0.75f, two[0].weight[0]);
    EXPECT_FLOAT_EQ(0.25f, two[0].weight[1]);
    EXPECT_EQ(1, two[0].index[0]);
    // Two weights that sum to 0 leave the vertex on its first bone (no division by 0).
    EXPECT_EQ(1.0f, two[1].weight[0]);
    EXPECT_EQ(0.0f, two[1].weight[1]);
    const BoneInfluence1* one = static_cast<const BoneInfluence1*>(mesh->GetBoneWeights(1));
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(1, one[0].index);
    // The form for four bones is the skin's own memory and not a copy, so a pointer to it should
    // not be kept across a change of the skin. There is no form for three bones.
    EXPECT_EQ(static_cast<const void*>(mesh->GetSkin().data()), mesh->GetBoneWeights(4));
    EXPECT_EQ(nullptr, mesh->GetBoneWeights(3));
    // The argument is a number of bones: the highest index in the skin is 1, so two bones are
    // enough and one is not.
    EXPECT_TRUE(mesh->VerifyBoneIndices(2));
    EXPECT_FALSE(mesh->VerifyBoneIndices(1));

    // The weight buffers: 16 bytes a vertex for two bones, made once.
    GfxBuffer* buffer = mesh->GetSkinningWeightsBuffer(2);
    ASSERT_NE(nullptr, buffer);
    // Two float weights and two 32-bit indices make the 16 bytes; four of each make the 32 checked
    // below.
    EXPECT_EQ(16u * 72u, buffer->desc.size);
    EXPECT_EQ(buffer, mesh->GetSkinningWeightsBuffer(2));
    EXPECT_EQ(32u * 72u, mesh->GetSkinningWeightsBuffer(4)->desc.size);

    // A negative index fails every check; the per-bone boxes report it and stay empty.
    skin[5].boneIndex[3] = -1;
    mesh->SetSkin(skin, 72);
    // A limit of 100 is above every index here, so it is the negative one that fails. Its
    // influence has weight 0, which shows that indices are checked whatever their weight.
    EXPECT_FALSE(mesh->VerifyBoneIndices(100));
    LogCapture log;
    EXPECT_TRUE(mesh->ComputeCachedBonesBounds().empty());
    EXPECT_EQ(1u, log.CountOf("Bone influences index is not within the number of bones."));
    // The message carries the mesh's instance ID, which ties the log line to the object.
    EXPECT_EQ(mesh->GetInstanceID(), log.Messages()[0].instanceID);
}

// Compares each skinned vertex with a sum worked out in double precision straight from the
// matrices, then checks that the bounds built from the per-bone boxes enclose the result.
TEST_F(MeshSkinningTest, ATurnedBoneMatchesAPlainReferenceAndStaysInsideTheBounds)
{
    Mesh* mesh = MakeCylinder();
    Matrix4x4f pose[2], world[2];
    TurnedPose(pose, world);
    const uint32_t n = mesh->GetVertexCount();
    // Both routines: the vectorised one takes the 24-byte stream, the portable one is called alone.
    for (const bool vectorised : {true, false})
    {
        SCOPED_TRACE(vectorised ? "vectorised" : "portable");
        // The reference always sums four influences. The two-bone run can match it because the
        // cylinder's vertices put their whole weight on the first two.
        for (const int32_t bones : {4, 2})
        {
            SkinDeformInfo* info = CreateSkinDeformInfo(2, 0);
            std::vector<float> out(n * 6, -1.0f);
            // Filling sets the source, the weights and the strides from the mesh. The skin
            // matrices are not part of it: they have to be copied in afterwards and before the
            // deform call.
            ASSERT_TRUE(FillSkinDeformInfo(*mesh, *info, bones, reinterpret_cast<uint8_t*>(out.data())));
            EXPECT_EQ(24u, info->sourceStride);
            std::memcpy(info->skinMatrices, pose, sizeof(pose));
            if (vectorised)
                DeformSkinnedMesh(*info);
            else
                ASSERT_TRUE(SkinVerticesPortable(*info, info->source, info->destination));
            const float* source = reinterpret_cast<const float*>(info->source);
            for (uint32_t v = 0; v < n; ++v)
            {
                const BoneInfluence& s = mesh->GetSkin()[v];
                double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
                for (int k = 0; k < 4; ++k)
                    for (int r = 0; r < 3; ++r)
                    {
                        const Matrix4x4f& m = pose[s.boneIndex[k]];
                        // Positions take the translation column, while the normals below leave it
                        // out. The reference does not normalise the blended normals, so the
                        // routines are held to storing them as the sum gives them.
                        p[r] += s.weight[k] * (double(m.Get(r, 0)) * source[6 * v] + double(m.Get(r, 1)) * source[6 * v + 1] +
                                               double(m.Get(r, 2)) * source[6 * v + 2] + m.Get(r, 3));
                        q[r] += s.weight[k] * (double(m.Get(r, 0)) * source[6 * v + 3] +
                                               double(m.Get(r, 1)) * source[6 * v + 4] + double(m.Get(r, 2)) * source[6 * v + 5]);
                    }
                for (int r = 0; r < 3; ++r)
                {
                    ASSERT_NEAR(p[r], out[6 * v + r], 1e-5) << "vertex " << v;
                    ASSERT_NEAR(q[r], out[6 * v + 3 + r], 1e-5) << "vertex " << v;
                }
            }
            // The top ring lies along -x (its first vertex at (-1, 1.5)), the bottom one is where it was.
            EXPECT_NEAR(-1.0f, out[6 * (n - 8)], 1e-5f);
            EXPECT_NEAR(1.5f, out[6 * (n - 8) + 1], 1e-5f);
            EXPECT_NEAR(0.5f, out[0], 1e-6f);

            // The boxes go with the bones' world matrices and not with the skin matrices, since
            // they are kept in each bone's own space with the bind pose already applied. Passing
            // pose here would apply it twice.
            const dynamic_array<MinMaxAABB>& boxes = mesh->ComputeCachedBonesBounds();
            ASSERT_EQ(2u, boxes.size());
            const MinMaxAABB bounds = CalculateSkinnedBounds(boxes.data(), world, 2);
            for (uint32_t v = 0; v < n; ++v)
                for (int r = 0; r < 3; ++r)
                {
                    EXPECT_LE(bounds.m_Min[r] - 1e-5f, out[6 * v + r]);
                    EXPECT_GE(bounds.m_Max[r] + 1e-5f, out[6 * v + r]);
                }
            ReleaseSkinDeformInfo(info);
        }
    }
}

// A crowd of cylinders, each bent its own way with a blend shape at 50 %, skinned by jobs on a
// queue of the given workers; the skinned vertices of all of them, one after the other.
std::vector<uint8_t> SkinCrowd(const std::vector<Mesh*>& meshes, int32_t workers)
{
    CreateJobQueue(workers);
    // Each mesh must have the vertex count of the first one, as its place in the output is its
    // number times this size. The jobs then write to separate ranges and need no lock.
    const size_t bytesEach = 24u * meshes[0]->GetVertexCount();
    std::vector<uint8_t> out(bytesEach * meshes.size(), 0);
    std::vector<SkinDeformInfo*> infos;
    const float half = 50.0f;
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        SkinDeformInfo* info = CreateSkinDeformInfo(2, 1);
        // The info keeps pointers to the output range and to the weight, so neither may move or go
        // away before the fence has been waited for.
        EXPECT_TRUE(FillSkinDeformInfo(*meshes[i], *info, 4, out.data() + i * bytesEach, &half, 1));
        const float angle = 0.015f * static_cast<float>(i);
        info->skinMatrices[0] = Matrix4x4f::identity;
        // A turn about the joint J = (0, 1, 0) written as one matrix: the last column is J minus
        // the turned J, which is (sin, 1 - cos, 0). No bind pose is multiplied in.
        info->skinMatrices[1] = MatrixFromColumns(Vector3f(std::cos(angle), std::sin(angle), 0), Vector3f(-std::sin(angle), std::cos(angle), 0),
                                        Vector3f(0, 0, 1), Vector3f(std::sin(angle), 1 - std::cos(angle), 0));
        // The job frees the info when it is done, so it is not released here and the pointers in
        // infos are dead after the wait.
        info->releaseAfterJob = true;
        infos.push_back(info);
    }
    JobFence fence;
    ScheduleJobForEach(fence, [](void* data, uint32_t i) { DeformSkinnedMeshJob(static_cast<SkinDeformInfo**>(data)[i]); },
                       infos.data(), static_cast<int32_t>(infos.size()));
    // Waiting comes before the queue is destroyed and before the arrays the jobs read go out of
    // scope.
    WaitForJobFence(fence);
    DestroyJobQueue();
    return out;
}

TEST_F(MeshSkinningTest, ACrowdSkinnedOnOneOrFourWorkersGivesTheSameVertices)
{
    std::vector<Mesh*> crowd;
    for (int i = 0; i < 100; ++i)
    {
        Mesh* mesh = MakeCylinder("Character");
        BlendShapeData& shapes = mesh->GetWritableBlendShapes();
        // Every third vertex gets a delta, vertex 0 among them; its x part grows with the
        // character's number, so neighbouring outputs differ and a mixed-up range would show.
        for (uint32_t v = 0; v < mesh->GetVertexCount(); v += 3)
            shapes.vertices.push_back(BlendShapeVertex{Vector3f(0.01f * static_cast<float>(i), 0, 0.1f), Vector3f(0, 0, 0),
                                                       Vector3f(0, 0, 0), v});
        shapes.shapes.push_back(MeshBlendShape{0, static_cast<uint32_t>(shapes.vertices.size()), false, false});
        MeshBlendShapeChannel channel;
        channel.name = "bulge";
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
        shapes.fullWeights.push_back(100.0f);
        crowd.push_back(mesh);
    }
    const std::vector<uint8_t> one = SkinCrowd(crowd, 1);
    const std::vector<uint8_t> four = SkinCrowd(crowd, 4);
    EXPECT_TRUE(one == four);
    // The blend shape moved the first vertex of the last character by half its delta.
    float first[3];
    std::memcpy(first, one.data() + 24u * crowd[0]->GetVertexCount() * 99, 12);
    // Character 99 has the delta (0.99, 0, 0.1) and its weight of 50 out of 100 applies half of
    // it. Vertex 0 hangs on the lower bone, whose matrix is the identity, so the bend does not
    // enter.
    EXPECT_NEAR(0.5f + 0.5f * 0.99f, first[0], 1e-6f);
    EXPECT_NEAR(0.05f, first[2], 1e-6f);
}

TEST(MeshSkinning, TheVectorisedAndPortableRoutinesGiveTheSameBytes)
{
    // The seed is fixed, so a failing round comes again on the next run and its number in the
    // message is enough to find it.
    std::mt19937 random(97);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f), unit(0.0f, 1.0f);
    // Position alone is 12 bytes, with a normal 24, and with a tangent of four floats 40.
    const uint32_t strides[3] = {12, 24, 40};
    for (int round = 0; round < 1000; ++round)
    {
        const int layout = static_cast<int>(random() % 3);
        const int32_t bonesPerVertex = (1 << (random() % 3));
        const int32_t boneCount = 1 + static_cast<int32_t>(random() % 8);
        // Counts from 1 to 40 include those that do not fill whole vector registers, where a
        // vectorised loop needs its tail handled.
        const int32_t vertexCount = 1 + static_cast<int32_t>(random() % 40);
        const uint32_t stride = strides[layout];
        std::vector<Matrix4x4f> bones(static_cast<size_t>(boneCount));
        // The matrices are stored by columns, so every fourth element belongs to the bottom row.
        // It is kept at 0, 0, 0, 1, as for a transform without perspective.
        for (Matrix4x4f& m : bones)
            for (int e = 0; e < 16; ++e)
                m.m_Data[e] = e % 4 == 3 ? (e == 15 ? 1.0f : 0.0f) : value(random);
        std::vector<float> source(static_cast<size_t>(vertexCount) * stride / 4);
        for (float& f : source)
            f = value(random);
        std::vector<BoneInfluence4> four(static_cast<size_t>(vertexCount));
        std::vector<BoneInfluence2> two(four.size());
        std::vector<BoneInfluence1> one(four.size());
        for (size_t v = 0; v < four.size(); ++v)
            for (int k = 0; k < 4; ++k)
            {
                // The weights are not scaled to sum to 1: the two routines must agree on the plain
                // weighted sum whatever the weights are.
                four[v].weight[k] = unit(random);
                four[v].index[k] = static_cast<int32_t>(random() % static_cast<uint32_t>(boneCount));
                // The shorter forms repeat the first influences of the long one without scaling
                // them, so one set of random numbers serves all three bone counts.
                if (k < 2)
                {
                    two[v].weight[k] = four[v].weight[k];
                    two[v].index[k] = four[v].index[k];
                }
                one[v].index = four[v].index[0];
            }
        SkinDeformInfo info{};
        info.bonesPerVertex = bonesPerVertex;
        info.boneWeights = bonesPerVertex == 4 ? static_cast<const void*>(four.data())
                           : bonesPerVertex == 2 ? static_cast<const void*>(two.data())
                                                 : static_cast<const void*>(one.data());
        info.boneCount = boneCount;
        info.skinMatrices = bones.data();
        info.sourceStride = info.destinationStride = stride;
        info.skinNormals = layout >= 1;
        info.skinTangents = layout == 2;
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.vertexCount = vertexCount;
        // The two outputs start with different bytes, so a byte that both routines leave unwritten
        // also fails the comparison.
        std::vector<uint8_t> vectorised(source.size() * 4, 0xAB), portable(source.size() * 4, 0xCD);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source.data());
        ASSERT_TRUE(SkinVerticesVectorized(info, bytes, vectorised.data()));
        ASSERT_TRUE(SkinVerticesPortable(info, bytes, portable.data()));
        // Whole bytes are compared, with no tolerance. Reordering the float operations in one
        // routine can change the rounding, so the other has to be changed with it.
        ASSERT_EQ(vectorised, portable) << "round " << round << ", " << bonesPerVertex << " bones, stride " << stride;
    }
}

TEST_F(MeshSkinningTest, StreamsAndSkinsThatCannotBeSkinnedAreRefused)
{
    struct Case
    {
        const char* name;
        void (*spoil)(Mesh& mesh);
        const char* error;
    };
    const Case cases[] = {
        {"a 64-byte skinned stream",
         [](Mesh& mesh) {
             // Position, normal, three texture coordinate pairs and the tangent, all in stream 0.
             const uint32_t streams[kMaxVertexStreams] = {0xBB, 0, 0, 0};
             ChannelFormat formats[kVertexChannelCount];
             std::memcpy(formats, GetDefaultChannelFormats(), sizeof(formats));
             // The mask 0xBB puts six channels into stream 0: 12 bytes of position, 12 of normal,
             // three times 8 of texture coordinates and 16 of tangent make 64.
             mesh.ResizeVertices(mesh.GetVertexCount(), 0xBB, 0, formats, streams);
         },
         "Mesh 'Hostile': its skinned vertex stream holds 64 bytes a vertex, more than the 48 skinning takes; it is "
         "drawn without skinning"},
        {"a bone index past the bones",
         [](Mesh& mesh) {
             std::vector<BoneInfluence> skin(mesh.GetSkin().begin(), mesh.GetSkin().end());
             // The bones are 0 and 1, so 2 is the first index past them.
             skin[7].boneIndex[1] = 2;
             mesh.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
         },
         "Mesh 'Hostile': its bone influences name bones past its 2 bones; it is drawn without skinning"},
        {"a skin longer than the vertices",
         [](Mesh& mesh) {
             std::vector<BoneInfluence> skin(mesh.GetSkin().begin(), mesh.GetSkin().end());
             skin.resize(skin.size() + 3, BoneInfluence{});
             mesh.SetSkin(skin.data(), static_cast<uint32_t>(skin.size()));
         },
         "Mesh 'Hostile': its skin holds 75 influences for 72 vertices; it is drawn without skinning"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeCylinder("Hostile");
        c.spoil(*mesh);
        SkinDeformInfo* info = CreateSkinDeformInfo(2, 0);
        // 80 vertices of 64 bytes are more than the 72 of the cylinder need, so even a fill that
        // wrongly went ahead would stay inside the array.
        std::vector<uint8_t> out(64 * 80, 0);
        LogCapture log;
        // The refusal happens while filling, before any deform job exists, and is reported once
        // with the mesh's ID.
        EXPECT_FALSE(FillSkinDeformInfo(*mesh, *info, 4, out.data()));
        EXPECT_EQ(1u, log.CountOf(c.error)) << (log.Count() ? log.Messages()[0].message : "");
        EXPECT_EQ(mesh->GetInstanceID(), log.Count() ? log.Messages()[0].instanceID : 0);
        ReleaseSkinDeformInfo(info);
    }

    // The portable routine refuses a stride its 48-byte locals cannot hold, and writes nothing.
    SkinDeformInfo info{};
    const Matrix4x4f bone = Matrix4x4f::identity;
    const BoneInfluence1 skin[1] = {{0}};
    uint8_t source[64] = {}, destination[64] = {};
    // A marker pattern over the destination: it still stands at the end if the refusal comes
    // before the first write.
    std::memset(destination, 0x5A, sizeof(destination));
    info.bonesPerVertex = 1;
    info.boneWeights = skin;
    info.boneCount = 1;
    info.skinMatrices = const_cast<Matrix4x4f*>(&bone);
    info.sourceStride = info.destinationStride = 64;
    info.vertexCount = 1;
    EXPECT_FALSE(SkinVerticesPortable(info, source, destination));
    EXPECT_FALSE(SkinVerticesVectorized(info, source, destination));
    EXPECT_EQ(0x5A, destination[0]);
}
}  // namespace
