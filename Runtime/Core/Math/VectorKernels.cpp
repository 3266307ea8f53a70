/*
 * Transforms vertex streams, builds sprite vertices, skins meshes and multiplies matrices with SSE
 * registers. The public functions and the kernel table select templates whose layout is fixed at
 * compile time, so the per-vertex loops carry no layout tests. Each loop loads or blends matrix
 * columns into MatrixRegs, then reads, transforms and writes one vertex at a time. The batching
 * kernels use overlapping 16-byte accesses for all vertices but the last, which needs exact sizes
 * to stay inside the buffers. Fields must be written in ascending order there, since later writes
 * cover the overhang of earlier ones.
 */
#include "Runtime/Core/Math/VectorKernels.h"

#include <cstring>
#include <xmmintrin.h>

namespace
{
// The matrix columns held in registers for a whole loop.
struct MatrixRegs
{
    // c0 to c2 carry the axes and c3 the translation; the fourth lane of each is computed along
    // but not stored for points and directions.
    __m128 c0, c1, c2, c3;

    // Unaligned loads, so the matrix need not sit on a 16-byte boundary. Column k starts at float
    // 4 * k.
    explicit MatrixRegs(const Matrix4x4f& m)
        : c0(_mm_loadu_ps(m.m_Data)), c1(_mm_loadu_ps(m.m_Data + 4)), c2(_mm_loadu_ps(m.m_Data + 8)),
          c3(_mm_loadu_ps(m.m_Data + 12))
    {
    }
    // Takes finished columns, as BlendN produces them.
    MatrixRegs(__m128 a, __m128 b, __m128 c, __m128 d) : c0(a), c1(b), c2(c), c3(d) {}

    // The translation is added right after the x term. Float addition is not associative, so
    // another order could change the last bits and break byte equality with TransformPointScalar.
    __m128 Point(const float* p) const
    {
        __m128 r = _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p[0])), c3);
        r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(p[1])));
        return _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(p[2])));
    }
    __m128 Direction(const float* d) const
    {
        __m128 r = _mm_mul_ps(c0, _mm_set1_ps(d[0]));
        r = _mm_add_ps(r, _mm_mul_ps(c1, _mm_set1_ps(d[1])));
        return _mm_add_ps(r, _mm_mul_ps(c2, _mm_set1_ps(d[2])));
    }
};

// Goes through a temporary so that exactly 12 bytes reach dst; the bytes after them may belong to
// another field or lie past the buffer.
inline void Store3(uint8_t* dst, __m128 v)
{
    float f[4];
    _mm_storeu_ps(f, v);
    std::memcpy(dst, f, 12);
}

// n counts floats, not bytes. memcpy allows a source at any alignment.
inline void LoadFloats(const uint8_t* p, float* out, int n) { std::memcpy(out, p, static_cast<size_t>(n) * 4); }

// One vertex with whole 16-byte loads and stores. Loads may read into the next source vertex and
// stores overhang into the next output field: only for vertices that are not the last one.
template <int ExtraBytes, int Group>
inline void TransformVertexWide(const MatrixRegs& m, const uint8_t* src, const uint8_t* extra, uint8_t*& dst,
                                const uint8_t* tangents)
{
    // The fourth lane picks up whatever follows the position. It does no harm, as the shuffles
    // below spread lanes 0 (0x00), 1 (0x55) and 2 (0xAA) only.
    const __m128 p = _mm_loadu_ps(reinterpret_cast<const float*>(src));
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_shuffle_ps(p, p, 0x00)), m.c3);
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_shuffle_ps(p, p, 0x55)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_shuffle_ps(p, p, 0xAA)));
    // Writes 16 bytes but advances 12. The 4 surplus bytes are overwritten by the next field, or
    // by the next vertex's position.
    _mm_storeu_ps(reinterpret_cast<float*>(dst), r);
    dst += 12;
    // The group values ascend, so this test also takes in the layout with tangents.
    if constexpr (Group >= kVertexPositionNormal)
    {
        const __m128 n = _mm_loadu_ps(reinterpret_cast<const float*>(src + 12));
        __m128 d = _mm_mul_ps(m.c0, _mm_shuffle_ps(n, n, 0x00));
        d = _mm_add_ps(d, _mm_mul_ps(m.c1, _mm_shuffle_ps(n, n, 0x55)));
        d = _mm_add_ps(d, _mm_mul_ps(m.c2, _mm_shuffle_ps(n, n, 0xAA)));
        _mm_storeu_ps(reinterpret_cast<float*>(dst), d);
        dst += 12;
    }
    if constexpr (ExtraBytes > 0)
    {
        std::memcpy(dst, extra, ExtraBytes);
        dst += ExtraBytes;
    }
    if constexpr (Group == kVertexPositionNormalTangent)
    {
        const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangents));
        __m128 d = _mm_mul_ps(m.c0, _mm_shuffle_ps(t, t, 0x00));
        d = _mm_add_ps(d, _mm_mul_ps(m.c1, _mm_shuffle_ps(t, t, 0x55)));
        d = _mm_add_ps(d, _mm_mul_ps(m.c2, _mm_shuffle_ps(t, t, 0xAA)));
        _mm_storeu_ps(reinterpret_cast<float*>(dst), d);
        // Must follow the store above, which puts a transformed fourth lane at this place; the
        // source's own fourth component replaces it.
        std::memcpy(dst + 12, tangents + 12, 4);
        dst += 16;
    }
}

// The last vertex: every field loaded and stored with its exact size.
template <int ExtraBytes, int Group>
inline void TransformVertexExact(const MatrixRegs& m, const uint8_t* src, const uint8_t* extra, uint8_t* dst,
                                 const uint8_t* tangents)
{
    float position[3];
    LoadFloats(src, position, 3);
    Store3(dst, m.Point(position));
    dst += 12;
    if constexpr (Group >= kVertexPositionNormal)
    {
        float normal[3];
        LoadFloats(src + 12, normal, 3);
        Store3(dst, m.Direction(normal));
        dst += 12;
    }
    if constexpr (ExtraBytes > 0)
    {
        std::memcpy(dst, extra, ExtraBytes);
        dst += ExtraBytes;
    }
    if constexpr (Group == kVertexPositionNormalTangent)
    {
        float tangent[4];
        LoadFloats(tangents, tangent, 4);
        Store3(dst, m.Direction(tangent));
        std::memcpy(dst + 12, &tangent[3], 4);
    }
}

// Runs the wide version on all vertices but the last, then the exact one. Three vertices of stride
// 24 span 72 bytes: last is at 48, so offsets 0 and 24 go wide and 48 goes exact. A single vertex
// skips the loop. An empty range, or one that is no multiple of stride, would never meet last.
template <int ExtraBytes, int Group>
void TransformVertices(const uint8_t* src, const uint8_t* end, const uint8_t* extra, const Matrix4x4f& matrix,
                       uint8_t* dst, size_t stride, const uint8_t* tangents)
{
    const MatrixRegs m(matrix);
    const uint8_t* last = end - stride;
    while (src != last)
    {
        TransformVertexWide<ExtraBytes, Group>(m, src, extra, dst, tangents);
        src += stride;
        // The extra bytes and the tangents are read only when the layout has them (null else).
        if constexpr (ExtraBytes > 0)
            extra += stride;
        // Tangents advance by the same stride as the positions, so their source must be
        // interleaved with equal spacing.
        if constexpr (Group == kVertexPositionNormalTangent)
            tangents += stride;
    }
    TransformVertexExact<ExtraBytes, Group>(m, src, extra, dst, tangents);
}

// Ordered so that a >= comparison means at least these channels.
enum SpriteChannels
{
    kSpritePlain,
    kSpriteNormal,
    kSpriteNormalTangent,
};

// Writes 24, 36 or 52 bytes per 20-byte source vertex. The test comes after the body, so one
// vertex is written even for an empty range.
template <int Channels>
void TransformSprite(const uint8_t* src, const uint8_t* end, const Matrix4x4f& matrix, uint8_t* dst, uint32_t color)
{
    const MatrixRegs m(matrix);
    // Normal and tangent depend on the matrix alone, so they are worked out once and copied to
    // each vertex. They keep any scale the matrix has.
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    do
    {
        float position[3];
        LoadFloats(src, position, 3);
        Store3(dst, m.Point(position));
        dst += 12;
        if constexpr (Channels >= kSpriteNormal)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        std::memcpy(dst, &color, 4);
        // The texture coordinate sits behind the 12-byte position in the source, and behind the
        // 4-byte colour here.
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if constexpr (Channels == kSpriteNormalTangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
        src += 20;
    } while (src < end);
}

// The vertex's bone matrix blended by its weights.
inline MatrixRegs Blend(const Matrix4x4f* bones, const BoneInfluence1& s) { return MatrixRegs(bones[s.index]); }

template <int N, class Influence>
inline MatrixRegs BlendN(const Matrix4x4f* bones, const Influence& s)
{
    const MatrixRegs first(bones[s.index[0]]);
    const __m128 w0 = _mm_set1_ps(s.weight[0]);
    __m128 c0 = _mm_mul_ps(first.c0, w0), c1 = _mm_mul_ps(first.c1, w0);
    __m128 c2 = _mm_mul_ps(first.c2, w0), c3 = _mm_mul_ps(first.c3, w0);
    for (int k = 1; k < N; ++k)
    {
        const MatrixRegs b(bones[s.index[k]]);
        const __m128 w = _mm_set1_ps(s.weight[k]);
        c0 = _mm_add_ps(c0, _mm_mul_ps(b.c0, w));
        c1 = _mm_add_ps(c1, _mm_mul_ps(b.c1, w));
        c2 = _mm_add_ps(c2, _mm_mul_ps(b.c2, w));
        c3 = _mm_add_ps(c3, _mm_mul_ps(b.c3, w));
    }
    return MatrixRegs(c0, c1, c2, c3);
}
// Overloads on the record type let Skin call Blend without knowing the bone count.
inline MatrixRegs Blend(const Matrix4x4f* bones, const BoneInfluence2& s) { return BlendN<2>(bones, s); }
inline MatrixRegs Blend(const Matrix4x4f* bones, const BoneInfluence4& s) { return BlendN<4>(bones, s); }

// Source and destination share one stride. Each vertex is read whole into v before anything is
// written, so dst may equal src. The loop ends on equality, which needs at least one vertex and a
// whole number of strides.
template <int Layout, class Influence>
void Skin(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end, const Influence* skin, uint8_t* dst)
{
    constexpr size_t stride = Layout == kSkinPosition ? 12 : (Layout == kSkinPositionNormal ? 24 : 40);
    do
    {
        const MatrixRegs m = Blend(bones, *skin);
        // Room for the largest layout: 40 bytes are 3 position, 3 normal and 4 tangent floats,
        // which puts the normal at v + 3 and the tangent at v + 6.
        float v[10];
        LoadFloats(src, v, static_cast<int>(stride / 4));
        Store3(dst, m.Point(v));
        if constexpr (Layout >= kSkinPositionNormal)
            Store3(dst + 12, m.Direction(v + 3));
        if constexpr (Layout == kSkinPositionNormalTangent)
        {
            Store3(dst + 24, m.Direction(v + 6));
            std::memcpy(dst + 36, &v[9], 4);
        }
        src += stride;
        dst += stride;
        ++skin;
    } while (src != end);
}

// Turns the runtime layout into a template argument once per call, outside the loop. A value
// outside the enum matches no case and leaves dst untouched.
template <class Influence>
void SkinLayoutSwitch(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* src, const uint8_t* end,
                      const Influence* skin, uint8_t* dst)
{
    switch (layout)
    {
    case kSkinPosition: Skin<kSkinPosition>(bones, src, end, skin, dst); break;
    case kSkinPositionNormal: Skin<kSkinPositionNormal>(bones, src, end, skin, dst); break;
    case kSkinPositionNormalTangent: Skin<kSkinPositionNormalTangent>(bones, src, end, skin, dst); break;
    }
}
}

// All four columns are loaded before the first store, so overlapping source and destination still
// copy correctly.
void SimdMatrixCopy(const Matrix4x4f& source, Matrix4x4f& destination)
{
    const __m128 c0 = _mm_loadu_ps(source.m_Data), c1 = _mm_loadu_ps(source.m_Data + 4);
    const __m128 c2 = _mm_loadu_ps(source.m_Data + 8), c3 = _mm_loadu_ps(source.m_Data + 12);
    _mm_storeu_ps(destination.m_Data, c0);
    _mm_storeu_ps(destination.m_Data + 4, c1);
    _mm_storeu_ps(destination.m_Data + 8, c2);
    _mm_storeu_ps(destination.m_Data + 12, c3);
}

void TransposeMatrix(const Matrix4x4f& source, Matrix4x4f& destination)
{
    __m128 c0 = _mm_loadu_ps(source.m_Data), c1 = _mm_loadu_ps(source.m_Data + 4);
    __m128 c2 = _mm_loadu_ps(source.m_Data + 8), c3 = _mm_loadu_ps(source.m_Data + 12);
    // The macro rewrites its four arguments in place; with the loads finished, transposing a
    // matrix onto itself works.
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    _mm_storeu_ps(destination.m_Data, c0);
    _mm_storeu_ps(destination.m_Data + 4, c1);
    _mm_storeu_ps(destination.m_Data + 8, c2);
    _mm_storeu_ps(destination.m_Data + 12, c3);
}

void MultiplyMatrix(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) { MultiplyMatrices4x4(a, b, out); }

void MultiplyMatrixPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4(a[i], b[i], out[i]);
}

// The product a[i] * b[i] is applied to a vertex before base. It goes into a local first, so
// out[i] is not used as scratch space. base is read again on each pass, so it must not be an
// element of out.
void MultiplyMatrixPairsWithBase(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                 size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Matrix4x4f ab;
        MultiplyMatrices4x4(a[i], b[i], ab);
        MultiplyMatrices4x4(base, ab, out[i]);
    }
}

// One row of six kernels, for 0 to 20 extra bytes in steps of 4; the order is part of the table's
// index formula.
#define VEXRA_VERTEX_KERNELS(group)                                                                            \
    &TransformVertices<0, group>, &TransformVertices<4, group>, &TransformVertices<8, group>,                   \
        &TransformVertices<12, group>, &TransformVertices<16, group>, &TransformVertices<20, group>

// The rows must follow the VertexChannelGroup values. Normals with 8 extra bytes give 8 / 4 + 6 *
// 1 = 8, the third entry of the second row.
const VertexTransformKernel kVertexTransformKernels[18] = {
    VEXRA_VERTEX_KERNELS(kVertexPosition),
    VEXRA_VERTEX_KERNELS(kVertexPositionNormal),
    VEXRA_VERTEX_KERNELS(kVertexPositionNormalTangent),
};
#undef VEXRA_VERTEX_KERNELS

void TransformSpriteVertices(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const Matrix4x4f& matrix,
                             uint8_t* destination, uint32_t color)
{
    TransformSprite<kSpritePlain>(sourceBegin, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesWithNormal(const uint8_t* sourceBegin, const uint8_t* sourceEnd, const Matrix4x4f& matrix,
                                       uint8_t* destination, uint32_t color)
{
    TransformSprite<kSpriteNormal>(sourceBegin, sourceEnd, matrix, destination, color);
}

void TransformSpriteVerticesWithNormalTangent(const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                                              const Matrix4x4f& matrix, uint8_t* destination, uint32_t color)
{
    TransformSprite<kSpriteNormalTangent>(sourceBegin, sourceEnd, matrix, destination, color);
}

// No weights here: the vertex uses its bone's matrix directly.
void SkinVertices1Bone(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin, const uint8_t* sourceEnd,
                       const BoneInfluence1* skin, uint8_t* destination)
{
    SkinLayoutSwitch(layout, bones, sourceBegin, sourceEnd, skin, destination);
}

void SkinVertices2Bones(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin,
                        const uint8_t* sourceEnd, const BoneInfluence2* skin, uint8_t* destination)
{
    SkinLayoutSwitch(layout, bones, sourceBegin, sourceEnd, skin, destination);
}

// All four matrices are read for each vertex, so an influence of weight 0 still needs a valid bone
// index.
void SkinVertices4Bones(SkinLayout layout, const Matrix4x4f* bones, const uint8_t* sourceBegin,
                        const uint8_t* sourceEnd, const BoneInfluence4* skin, uint8_t* destination)
{
    SkinLayoutSwitch(layout, bones, sourceBegin, sourceEnd, skin, destination);
}
