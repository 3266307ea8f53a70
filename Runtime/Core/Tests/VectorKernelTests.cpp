/*
 * Checks the matrix, vertex transform, sprite and skinning kernels against the scalar math of
 * Matrix4x4f. Each test builds matrices with SampleMatrix, runs a kernel over a small packed float
 * array, then compares the output bytes at hand-computed offsets with MultiplyPoint3,
 * MultiplyVector3 or matrix elements. The transform and sprite tests prefill the output with 0xCD
 * and look past the expected end, so a wrong output stride or an overrun shows up as a changed
 * byte. The tests share no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Math/VectorKernels.h"

namespace
{
// The seed drives translation, rotation and scale together, so different seeds give clearly
// different matrices. Seed 1 gives translation (1, -2, 0.5) and scale (1, 2, 1.5); the uneven
// scale exposes swapped rows or columns.
Matrix4x4f SampleMatrix(float seed)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(seed, -2.0f * seed, 0.5f), EulerToQuaternion(Vector3f(0.3f * seed, 0.7f, -0.2f)),
             Vector3f(1.0f, 2.0f, 0.5f + seed));
    return m;
}

// Copies n floats out of the byte buffer first, so the source needs no float alignment. n must not
// exceed 16, the size of the local array.
void ExpectFloatsNear(const uint8_t* a, const float* expected, int n)
{
    float values[16];
    std::memcpy(values, a, static_cast<size_t>(n) * 4);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-4f) << i;
}
}

TEST(VectorKernels, MatrixKernels)
{
    const Matrix4x4f a = SampleMatrix(1.0f), b = SampleMatrix(2.0f), c = SampleMatrix(3.0f);
    Matrix4x4f t, tt, copy, product;
    TransposeMatrix(a, t);
    TransposeMatrix(t, tt);
    // Transposing only moves elements, so the round trip must match bit for bit and needs no
    // tolerance.
    EXPECT_EQ(std::memcmp(&tt, &a, sizeof(a)), 0);
    EXPECT_EQ(t.Get(1, 0), a.Get(0, 1));
    SimdMatrixCopy(a, copy);
    EXPECT_EQ(std::memcmp(&copy, &a, sizeof(a)), 0);
    MultiplyMatrix(a, Matrix4x4f::identity, product);
    EXPECT_TRUE(CompareApproximately(product, a));

    const Matrix4x4f as[2] = {a, b}, bs[2] = {b, c};
    Matrix4x4f out[2], withBase[2];
    MultiplyMatrixPairs(as, bs, out, 2);
    EXPECT_TRUE(CompareApproximately(out[1], b * c, 1e-4f));
    // The base multiplies from the left of each pair. Two chained products gather more rounding
    // error, hence the wider tolerance.
    MultiplyMatrixPairsWithBase(c, as, bs, withBase, 2);
    EXPECT_TRUE(CompareApproximately(withBase[0], c * (a * b), 1e-3f));
}

TEST(VectorKernels, VertexTransformsWriteExactlyTheirOutput)
{
    const Matrix4x4f m = SampleMatrix(1.5f);
    // One position-only vertex of stride 12 writes 12 bytes.
    const float position[3] = {1, 2, 3};
    uint8_t out[128];
    std::memset(out, 0xCD, sizeof(out));
    // The layout has no extra bytes and no tangent, so both of those source pointers are null.
    GetVertexTransformKernel(kVertexPosition, 0)(reinterpret_cast<const uint8_t*>(position),
                                                 reinterpret_cast<const uint8_t*>(position) + 12, nullptr, m, out, 12,
                                                 nullptr);
    const Vector3f p = m.MultiplyPoint3(Vector3f(1, 2, 3));
    ExpectFloatsNear(out, &p.x, 3);
    EXPECT_EQ(out[12], 0xCD);

    // Position, normal, 20 extra bytes and a tangent: 60 bytes per vertex, nothing after.
    struct Source
    {
        float position[3], normal[3];
        uint8_t extra[20];
        float tangent[4];
    };
    Source src[3];
    for (int v = 0; v < 3; ++v)
    {
        for (int k = 0; k < 3; ++k)
        {
            src[v].position[k] = static_cast<float>(v + k);
            // Vertex v gets the unit vector of axis v, so the three normals together exercise all
            // three axes of the matrix.
            src[v].normal[k] = k == v ? 1.0f : 0.0f;
        }
        for (int k = 0; k < 20; ++k)
            src[v].extra[k] = static_cast<uint8_t>(v * 20 + k);
        src[v].tangent[0] = 1;
        src[v].tangent[1] = src[v].tangent[2] = 0;
        src[v].tangent[3] = -1;
    }
    std::vector<uint8_t> dst(3 * 60 + 16, 0xCD);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(src);
    // Extra bytes start at 24, after two 12-byte vectors. The tangent follows them at 24 + 20 =
    // 44, and its 16 bytes end the vertex at 60.
    GetVertexTransformKernel(kVertexPositionNormalTangent, 20)(base, base + 3 * sizeof(Source), base + 24, m,
                                                               dst.data(), sizeof(Source),
                                                               base + offsetof(Source, tangent));
    for (int v = 0; v < 3; ++v)
    {
        const uint8_t* vertex = dst.data() + 60 * v;
        const Vector3f pp = m.MultiplyPoint3(Vector3f(src[v].position));
        // The expected normal is the plain matrix product: neither renormalised nor corrected for
        // the uneven scale.
        const Vector3f nn = m.MultiplyVector3(Vector3f(src[v].normal));
        const Vector3f tn = m.MultiplyVector3(Vector3f(1, 0, 0));
        ExpectFloatsNear(vertex, &pp.x, 3);
        ExpectFloatsNear(vertex + 12, &nn.x, 3);
        EXPECT_EQ(std::memcmp(vertex + 24, src[v].extra, 20), 0);
        ExpectFloatsNear(vertex + 44, &tn.x, 3);
        const float w = -1.0f;
        ExpectFloatsNear(vertex + 56, &w, 1);
    }
    for (size_t i = 180; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], 0xCD);
}

TEST(VectorKernels, SpriteVertices)
{
    // Two vertices of 20 bytes: three position floats, then two floats that are copied through.
    const float src[10] = {1, 2, 3, 0.25f, 0.75f, -1, 0, 0, 1, 0};
    Matrix4x4f m = SampleMatrix(0.5f);
    // Each output vertex takes 52 bytes: position 12, normal 12, colour 4, copied pair 8, tangent
    // 16. Two end at byte 104, where the guard begins.
    std::vector<uint8_t> dst(2 * 52 + 8, 0xCD);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src);
    TransformSpriteVerticesWithNormalTangent(begin, begin + 40, m, dst.data(), 0x11223344u);
    const Vector3f p = m.MultiplyPoint3(Vector3f(1, 2, 3));
    ExpectFloatsNear(dst.data(), &p.x, 3);
    // Source vertices hold no normal or tangent; both are expected straight from the matrix, the
    // normal as negated elements 8 to 10.
    const float normal[3] = {-m[8], -m[9], -m[10]};
    ExpectFloatsNear(dst.data() + 12, normal, 3);
    uint32_t color;
    std::memcpy(&color, dst.data() + 24, 4);
    EXPECT_EQ(color, 0x11223344u);
    ExpectFloatsNear(dst.data() + 28, &src[3], 2);
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    ExpectFloatsNear(dst.data() + 36, tangent, 4);
    EXPECT_EQ(dst[104], 0xCD);

    // Without normal and tangent a vertex is 12 + 4 + 8 = 24 bytes, which puts the copied pair at
    // offset 16.
    std::vector<uint8_t> plain(2 * 24 + 4, 0xCD);
    TransformSpriteVertices(begin, begin + 40, m, plain.data(), 7);
    EXPECT_EQ(plain[48], 0xCD);
    ExpectFloatsNear(plain.data() + 16, &src[3], 2);
}

TEST(VectorKernels, SkinningBlendsBoneMatrices)
{
    const Matrix4x4f bones[3] = {SampleMatrix(1.0f), SampleMatrix(2.0f), SampleMatrix(3.0f)};
    const float src[20] = {1, 2, 3, 0, 1, 0, 1, 0, 0, 1, -1, 0.5f, 2, 0, 0, 1, 0, 1, 0, -1};
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(src);
    float one[20], two[20], four[20];
    const BoneInfluence1 s1[2] = {{2}, {1}};
    // The second influence has weight 0, so this must reproduce s1 exactly: bone 2 for the first
    // vertex and bone 1 for the second.
    const BoneInfluence2 s2[2] = {{{1.0f, 0.0f}, {2, 0}}, {{1.0f, 0.0f}, {1, 2}}};
    const BoneInfluence4 s4[2] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 2, 2}}, {{0.25f, 0.25f, 0.25f, 0.25f}, {1, 1, 1, 1}}};
    SkinVertices1Bone(kSkinPositionNormalTangent, bones, begin, begin + 80, s1, reinterpret_cast<uint8_t*>(one));
    SkinVertices2Bones(kSkinPositionNormalTangent, bones, begin, begin + 80, s2, reinterpret_cast<uint8_t*>(two));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(one[i], two[i]) << i;
    EXPECT_EQ(one[9], 1.0f);  // the tangent's fourth component is copied
    const Vector3f p = bones[2].MultiplyPoint3(Vector3f(1, 2, 3));
    EXPECT_NEAR(one[0], p.x, 1e-5f);

    SkinVertices4Bones(kSkinPositionNormalTangent, bones, begin, begin + 80, s4, reinterpret_cast<uint8_t*>(four));
    const Vector3f blended = (bones[0].MultiplyPoint3(Vector3f(1, 2, 3)) + bones[1].MultiplyPoint3(Vector3f(1, 2, 3))) * 0.5f;
    // Vertex 0 weighs bones 0 and 1 by half each, so blending matrices equals averaging the two
    // transformed points.
    EXPECT_NEAR(four[0], blended.x, 1e-4f);
    EXPECT_NEAR(four[11], one[11], 1e-4f);  // four equal weights of one bone: that bone

    float positions[6];
    // The position-only layout has a 12-byte stride, so the same floats are now read as two packed
    // positions; just the first still matches the earlier vertex.
    SkinVertices1Bone(kSkinPosition, bones, begin, begin + 24, s1, reinterpret_cast<uint8_t*>(positions));
    EXPECT_NEAR(positions[0], p.x, 1e-5f);
}
