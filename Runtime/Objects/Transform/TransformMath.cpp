#include "Runtime/Objects/Transform/TransformMath.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Rotations.h"
#include "Runtime/Core/Threads/Thread.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace TransformMath
{
namespace
{
// Columns of rotation(q) * scale(s), fourth floats 0; shared by both kernels so that their
// matrices round alike.
inline void LocalColumns(const TransformTRS& l, float (&c)[3][4])
{
    const float x = l.q.x, y = l.q.y, z = l.q.z, w = l.q.w;
    const float x2 = x + x, y2 = y + y, z2 = z + z;
    const float xx = x * x2, yy = y * y2, zz = z * z2;
    const float xy = x * y2, xz = x * z2, yz = y * z2;
    const float wx = w * x2, wy = w * y2, wz = w * z2;
    c[0][0] = (1.0f - (yy + zz)) * l.s[0];
    c[0][1] = (xy + wz) * l.s[0];
    c[0][2] = (xz - wy) * l.s[0];
    c[0][3] = 0.0f;
    c[1][0] = (xy - wz) * l.s[1];
    c[1][1] = (1.0f - (xx + zz)) * l.s[1];
    c[1][2] = (yz + wx) * l.s[1];
    c[1][3] = 0.0f;
    c[2][0] = (xz + wy) * l.s[2];
    c[2][1] = (yz - wx) * l.s[2];
    c[2][2] = (1.0f - (xx + yy)) * l.s[2];
    c[2][3] = 0.0f;
}

// The sign bits of a level's scale (bit 31 of x, y, z; the fourth 0).
inline void LocalSigns(const float* s, uint32_t (&m)[4])
{
    for (int k = 0; k < 3; ++k)
        m[k] = static_cast<uint32_t>(IsSignNegative(s[k])) << 31;
    m[3] = 0;
}

inline float FlipSign(float v, uint32_t bit)
{
    uint32_t b;
    std::memcpy(&b, &v, 4);
    b ^= bit;
    std::memcpy(&v, &b, 4);
    return v;
}

inline void ComposeRoot(const TransformTRS& l, const float (&c)[3][4], TransformWorld& o)
{
    std::memcpy(o.c0, c[0], sizeof(o.c0));
    std::memcpy(o.c1, c[1], sizeof(o.c1));
    std::memcpy(o.c2, c[2], sizeof(o.c2));
    std::memcpy(o.t, l.t, sizeof(o.t));
    o.q = l.q;
    LocalSigns(l.s, o.signs);
}

// Mirror(q, s) with the parent's signs: x flipped by sy ^ sz, y by sx ^ sz, z by sx ^ sy.
inline Quaternionf MirroredLocal(const TransformWorld& p, const Quaternionf& q)
{
    return Quaternionf(FlipSign(q.x, p.signs[1] ^ p.signs[2]), FlipSign(q.y, p.signs[0] ^ p.signs[2]),
                       FlipSign(q.z, p.signs[0] ^ p.signs[1]), q.w);
}

inline void ComposeSigns(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    uint32_t m[4];
    LocalSigns(l.s, m);
    for (int k = 0; k < 4; ++k)
        o.signs[k] = p.signs[k] ^ m[k];
}
}  // namespace

namespace Scalar
{
void ComposePosition(const TransformWorld& p, const TransformTRS& l, float* t)
{
    for (int k = 0; k < 4; ++k)
        t[k] = p.c0[k] * l.t[0] + p.c1[k] * l.t[1] + p.c2[k] * l.t[2] + p.t[k];
}

void ComposeWorld(const TransformWorld* parent, const TransformTRS& l, TransformWorld& o)
{
    if (parent == nullptr)
    {
        float c[3][4];
        LocalColumns(l, c);
        ComposeRoot(l, c, o);
        return;
    }
    ComposeWorldMatrix(*parent, l, o);
    ComposeWorldRotation(*parent, l, o);
}

void ComposeWorldMatrix(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    float c[3][4];
    LocalColumns(l, c);
    float* columns[3] = {o.c0, o.c1, o.c2};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k)
            columns[j][k] = p.c0[k] * c[j][0] + p.c1[k] * c[j][1] + p.c2[k] * c[j][2];
    ComposePosition(p, l, o.t);
    ComposeSigns(p, l, o);
}

void ComposeWorldRotation(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    o.q = Multiply(p.q, MirroredLocal(p, l.q));
}

Vector3f SafeInverseScale(const float* s)
{
    Vector3f r;
    for (int i = 0; i < 3; ++i)
        r[i] = 1.0f / (std::fabs(s[i]) < 1e-9f ? 1.0f : s[i]);
    return r;
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    const float sq = SqrMagnitude(q);
    if (!(sq > 1e-30f))
        return Quaternionf::identity;
    return q / std::sqrt(sq);
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return RotateVectorByQuat(q, v);
}

Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    return a * b;
}

Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const Vector3f scaled(level.s[0] * v.x, level.s[1] * v.y, level.s[2] * v.z);
    return level.GetPosition() + Rotate(level.q, scaled);
}

Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const Vector3f local = Rotate(Conjugate(level.q), v - level.GetPosition());
    const Vector3f inv = SafeInverseScale(level.s);
    return Vector3f(inv.x * local.x, inv.y * local.y, inv.z * local.z);
}
}  // namespace Scalar

#if defined(__SSE2__)
namespace
{
inline __m128 Load3(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline Vector3f Store3(__m128 v)
{
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return Vector3f(f[0], f[1], f[2]);
}
inline __m128 LoadQ(const Quaternionf& q)
{
    return _mm_loadu_ps(&q.x);
}
inline Quaternionf StoreQ(__m128 v)
{
    Quaternionf q;
    _mm_storeu_ps(&q.x, v);
    return q;
}
#define VEXRA_SHUFFLE(v, a, b, c, d) _mm_shuffle_ps((v), (v), _MM_SHUFFLE(d, c, b, a))

// (a.y*b.z - a.z*b.y, a.z*b.x - a.x*b.z, a.x*b.y - a.y*b.x, 0) for w = 0 inputs.
inline __m128 Cross3(__m128 a, __m128 b)
{
    const __m128 a1 = VEXRA_SHUFFLE(a, 1, 2, 0, 3);
    const __m128 b1 = VEXRA_SHUFFLE(b, 1, 2, 0, 3);
    const __m128 r = _mm_sub_ps(_mm_mul_ps(a, b1), _mm_mul_ps(a1, b));
    return VEXRA_SHUFFLE(r, 1, 2, 0, 3);
}

// v + w t + u x t with t = 2 (u x v), u the vector part of q.
inline __m128 RotateSSE(__m128 q, __m128 v)
{
    const __m128 u = _mm_and_ps(q, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    const __m128 w = VEXRA_SHUFFLE(q, 3, 3, 3, 3);
    const __m128 t = _mm_add_ps(Cross3(u, v), Cross3(u, v));
    return _mm_add_ps(_mm_add_ps(v, _mm_mul_ps(w, t)), Cross3(u, t));
}

// Reciprocal estimate refined by two Newton-Raphson steps.
inline __m128 Reciprocal(__m128 x)
{
    __m128 r = _mm_rcp_ps(x);
    const __m128 two = _mm_set1_ps(2.0f);
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    r = _mm_mul_ps(r, _mm_sub_ps(two, _mm_mul_ps(x, r)));
    return r;
}

inline __m128 SignBits(float x, float y, float z, float w)
{
    return _mm_setr_ps(x, y, z, w);
}

// LocalColumns in registers: the same products, sums and differences, so the columns equal the
// scalar form's bit for bit. A difference is the sum with the negated term, and the diagonal's
// 1 - sum is -sum + 1 (the other lanes add -0, which leaves every value as it is): each rounds
// as the scalar operation does.
inline void LocalColumnsSSE(const TransformTRS& l, __m128 (&c)[3])
{
    const __m128 q = LoadQ(l.q);          // x y z w
    const __m128 q2 = _mm_add_ps(q, q);   // x2 y2 z2 w2
    const __m128 keep3 = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // (1 - (yy + zz), xy + wz, xz - wy)
    {
        const __m128 a = _mm_mul_ps(VEXRA_SHUFFLE(q, 1, 0, 0, 3), VEXRA_SHUFFLE(q2, 1, 1, 2, 3));
        const __m128 b = _mm_mul_ps(VEXRA_SHUFFLE(q, 2, 3, 3, 3), VEXRA_SHUFFLE(q2, 2, 2, 1, 3));
        const __m128 sum = _mm_add_ps(a, _mm_xor_ps(b, SignBits(0.0f, 0.0f, -0.0f, 0.0f)));
        const __m128 r = _mm_add_ps(_mm_xor_ps(sum, SignBits(-0.0f, 0.0f, 0.0f, 0.0f)), SignBits(1.0f, -0.0f, -0.0f, -0.0f));
        c[0] = _mm_and_ps(_mm_mul_ps(r, _mm_set1_ps(l.s[0])), keep3);
    }
    // (xy - wz, 1 - (xx + zz), yz + wx)
    {
        const __m128 a = _mm_mul_ps(VEXRA_SHUFFLE(q, 0, 0, 1, 3), VEXRA_SHUFFLE(q2, 1, 0, 2, 3));
        const __m128 b = _mm_mul_ps(VEXRA_SHUFFLE(q, 3, 2, 3, 3), VEXRA_SHUFFLE(q2, 2, 2, 0, 3));
        const __m128 sum = _mm_add_ps(a, _mm_xor_ps(b, SignBits(-0.0f, 0.0f, 0.0f, 0.0f)));
        const __m128 r = _mm_add_ps(_mm_xor_ps(sum, SignBits(0.0f, -0.0f, 0.0f, 0.0f)), SignBits(-0.0f, 1.0f, -0.0f, -0.0f));
        c[1] = _mm_and_ps(_mm_mul_ps(r, _mm_set1_ps(l.s[1])), keep3);
    }
    // (xz + wy, yz - wx, 1 - (xx + yy))
    {
        const __m128 a = _mm_mul_ps(VEXRA_SHUFFLE(q, 0, 1, 0, 3), VEXRA_SHUFFLE(q2, 2, 2, 0, 3));
        const __m128 b = _mm_mul_ps(VEXRA_SHUFFLE(q, 3, 3, 1, 3), VEXRA_SHUFFLE(q2, 1, 0, 1, 3));
        const __m128 sum = _mm_add_ps(a, _mm_xor_ps(b, SignBits(0.0f, -0.0f, 0.0f, 0.0f)));
        const __m128 r = _mm_add_ps(_mm_xor_ps(sum, SignBits(0.0f, 0.0f, -0.0f, 0.0f)), SignBits(-0.0f, -0.0f, 1.0f, -0.0f));
        c[2] = _mm_and_ps(_mm_mul_ps(r, _mm_set1_ps(l.s[2])), keep3);
    }
}

// The scalar product p * q (Quaternion.h) in registers, term by term in the same order; a
// subtracted term is added negated, which rounds alike.
inline __m128 MultiplyAlikeSSE(__m128 p, __m128 q)
{
    const __m128 t1 = _mm_mul_ps(VEXRA_SHUFFLE(p, 3, 3, 3, 3), q);
    const __m128 t2 = _mm_xor_ps(_mm_mul_ps(VEXRA_SHUFFLE(p, 0, 1, 2, 0), VEXRA_SHUFFLE(q, 3, 3, 3, 0)),
                                 SignBits(0.0f, 0.0f, 0.0f, -0.0f));
    const __m128 t3 = _mm_xor_ps(_mm_mul_ps(VEXRA_SHUFFLE(p, 1, 2, 0, 1), VEXRA_SHUFFLE(q, 2, 0, 1, 1)),
                                 SignBits(0.0f, 0.0f, 0.0f, -0.0f));
    const __m128 t4 = _mm_xor_ps(_mm_mul_ps(VEXRA_SHUFFLE(p, 2, 0, 1, 2), VEXRA_SHUFFLE(q, 1, 2, 0, 2)),
                                 _mm_set1_ps(-0.0f));
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(t1, t2), t3), t4);
}

inline __m128 SafeInverseScaleSSE(const float* s)
{
    const __m128 v = _mm_setr_ps(s[0], s[1], s[2], 1.0f);
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), v);
    const __m128 small = _mm_cmplt_ps(magnitude, _mm_set1_ps(1e-9f));
    const __m128 safe = _mm_or_ps(_mm_and_ps(small, _mm_set1_ps(1.0f)), _mm_andnot_ps(small, v));
    return Reciprocal(safe);
}

// ComposeWorldMatrix (the hierarchy's resolver inlines it).
inline void ComposeMatrixSSE(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    __m128 c[3];
    LocalColumnsSSE(l, c);
    const __m128 p0 = _mm_load_ps(p.c0), p1 = _mm_load_ps(p.c1), p2 = _mm_load_ps(p.c2);
    // Column by column, written out so that everything stays in registers.
    const auto column = [p0, p1, p2](__m128 local) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, VEXRA_SHUFFLE(local, 0, 0, 0, 0)),
                                     _mm_mul_ps(p1, VEXRA_SHUFFLE(local, 1, 1, 1, 1))),
                          _mm_mul_ps(p2, VEXRA_SHUFFLE(local, 2, 2, 2, 2)));
    };
    _mm_store_ps(o.c0, column(c[0]));
    _mm_store_ps(o.c1, column(c[1]));
    _mm_store_ps(o.c2, column(c[2]));
    const __m128 translation =
        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, _mm_set1_ps(l.t[0])), _mm_mul_ps(p1, _mm_set1_ps(l.t[1]))),
                              _mm_mul_ps(p2, _mm_set1_ps(l.t[2]))),
                   _mm_load_ps(p.t));
    _mm_store_ps(o.t, translation);
    // LocalSigns in registers, the fourth kept 0.
    const __m128 signMask = _mm_castsi128_ps(_mm_setr_epi32(INT32_MIN, INT32_MIN, INT32_MIN, 0));
    const __m128 local = _mm_and_ps(_mm_load_ps(l.s), signMask);
    _mm_store_ps(reinterpret_cast<float*>(o.signs),
                 _mm_xor_ps(_mm_load_ps(reinterpret_cast<const float*>(p.signs)), local));
}

// ComposeWorldRotation: the scalar kernel's product term by term, so that the two kernels'
// rotations agree exactly; the pairs of the parent's signs flip the local rotation's signs
// (sy ^ sz, sx ^ sz, sx ^ sy, and s3 ^ s3 = 0 for w).
inline void ComposeRotationSSE(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    const __m128 parentSigns = _mm_load_ps(reinterpret_cast<const float*>(p.signs));
    const __m128 mirror = _mm_xor_ps(VEXRA_SHUFFLE(parentSigns, 1, 0, 0, 3), VEXRA_SHUFFLE(parentSigns, 2, 2, 1, 3));
    _mm_store_ps(&o.q.x, MultiplyAlikeSSE(_mm_load_ps(&p.q.x), _mm_xor_ps(LoadQ(l.q), mirror)));
}
}  // namespace

namespace SSE
{
Vector3f SafeInverseScale(const float* s)
{
    return Store3(SafeInverseScaleSSE(s));
}

Quaternionf NormalizeRotation(const Quaternionf& q)
{
    const __m128 v = LoadQ(q);
    __m128 sq = _mm_mul_ps(v, v);
    sq = _mm_add_ps(sq, VEXRA_SHUFFLE(sq, 1, 0, 3, 2));
    sq = _mm_add_ps(sq, VEXRA_SHUFFLE(sq, 2, 3, 0, 1));
    if (!(_mm_cvtss_f32(sq) > 1e-30f))
        return Quaternionf::identity;
    // A correctly rounded square root and division, as the scalar form: the reciprocal square
    // root estimate differs between processor makers, so its refined result did too (a
    // quaternion of length 2 normalised to w = 0.99999994 on some machines, 1 on others).
    return StoreQ(_mm_div_ps(v, _mm_sqrt_ps(sq)));
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    return Store3(RotateSSE(LoadQ(q), Load3(v)));
}

Quaternionf Multiply(const Quaternionf& a, const Quaternionf& b)
{
    // (aw b.xyz + bw a.xyz + a.xyz x b.xyz, aw bw - a.xyz . b.xyz)
    const __m128 va = LoadQ(a), vb = LoadQ(b);
    const __m128 aw = VEXRA_SHUFFLE(va, 3, 3, 3, 3), bw = VEXRA_SHUFFLE(vb, 3, 3, 3, 3);
    const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 ua = _mm_and_ps(va, mask), ub = _mm_and_ps(vb, mask);
    __m128 xyz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(aw, ub), _mm_mul_ps(bw, ua)), Cross3(ua, ub));
    __m128 dot = _mm_mul_ps(ua, ub);
    dot = _mm_add_ps(dot, VEXRA_SHUFFLE(dot, 1, 0, 3, 2));
    dot = _mm_add_ps(dot, VEXRA_SHUFFLE(dot, 2, 3, 0, 1));
    const float w = a.w * b.w - _mm_cvtss_f32(dot);
    Quaternionf r = StoreQ(xyz);
    r.w = w;
    return r;
}

Vector3f TransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const __m128 scaled = _mm_mul_ps(_mm_load_ps(level.s), Load3(v));
    return Store3(_mm_add_ps(_mm_load_ps(level.t), RotateSSE(LoadQ(level.q), scaled)));
}

void ComposePosition(const TransformWorld& p, const TransformTRS& l, float* t)
{
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(p.c0), _mm_set1_ps(l.t[0])),
                                                      _mm_mul_ps(_mm_load_ps(p.c1), _mm_set1_ps(l.t[1]))),
                                           _mm_mul_ps(_mm_load_ps(p.c2), _mm_set1_ps(l.t[2]))),
                                _mm_load_ps(p.t));
    _mm_storeu_ps(t, r);
}

void ComposeWorld(const TransformWorld* parent, const TransformTRS& l, TransformWorld& o)
{
    if (parent == nullptr)
    {
        alignas(16) float c[3][4];
        LocalColumns(l, c);
        ComposeRoot(l, c, o);
        return;
    }
    ComposeMatrixSSE(*parent, l, o);
    ComposeRotationSSE(*parent, l, o);
}

void ComposeWorldMatrix(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    ComposeMatrixSSE(p, l, o);
}

void ComposeWorldRotation(const TransformWorld& p, const TransformTRS& l, TransformWorld& o)
{
    ComposeRotationSSE(p, l, o);
}

Vector3f InverseTransformPointByLevel(const TransformTRS& level, const Vector3f& v)
{
    const __m128 conj = _mm_xor_ps(LoadQ(level.q), _mm_setr_ps(-0.0f, -0.0f, -0.0f, 0.0f));
    const __m128 local = RotateSSE(conj, _mm_sub_ps(Load3(v), _mm_load_ps(level.t)));
    return Store3(_mm_mul_ps(SafeInverseScaleSSE(level.s), local));
}
}  // namespace SSE
#undef VEXRA_SHUFFLE
#endif

namespace
{
constinit thread_local uint64_t tWorldWriter = 0;
constinit bool gGatherRunning = false;

// Whether this thread may read and store the hierarchy's world values: the gathering job that
// walks it, or the main thread outside a gathering. Anyone else (another thread, or a gathering
// job asking about a hierarchy another job walks) composes from the local values alone, which
// nobody writes then.
inline bool MayUseStoredWorld(const TransformHierarchy& h)
{
    if (tWorldWriter != 0)
        return h.worldWriter == tWorldWriter;
    return !gGatherRunning && CurrentThreadIsMainThread();
}

// The entries from an entry up to the nearest ancestor for which `current` holds (or up to the
// root), in the order they compose: root-most first. `top` is that ancestor, -1 when none.
class ComposePath
{
public:
    template <class IsCurrent>
    ComposePath(const TransformHierarchy& h, uint32_t entry, IsCurrent current) : m_Path(m_Stack), m_Length(0)
    {
        m_Top = static_cast<int32_t>(entry);
        for (; m_Top >= 0 && !current(static_cast<uint32_t>(m_Top)); m_Top = h.parentIndices[m_Top])
            ++m_Length;
        if (m_Length > kStackPath)
            m_Path = static_cast<int32_t*>(VEXRA_MALLOC(MemLabel::TempAlloc, sizeof(int32_t) * m_Length));
        int32_t a = static_cast<int32_t>(entry);
        for (uint32_t i = m_Length; i-- > 0; a = h.parentIndices[a])
            m_Path[i] = a;
    }
    ~ComposePath()
    {
        if (m_Path != m_Stack)
            VEXRA_FREE(MemLabel::TempAlloc, m_Path);
    }
    ComposePath(const ComposePath&) = delete;
    ComposePath& operator=(const ComposePath&) = delete;

    int32_t top() const { return m_Top; }
    uint32_t size() const { return m_Length; }
    uint32_t operator[](uint32_t i) const { return static_cast<uint32_t>(m_Path[i]); }

private:
    static constexpr uint32_t kStackPath = 128;
    int32_t m_Stack[kStackPath];
    int32_t* m_Path;
    uint32_t m_Length;
    int32_t m_Top;
};

// I(a) = diag(inv(s)) R(q)^T translation(-t), bottom row (0, 0, 0, 1).
void LevelInverse(const TransformTRS& l, Matrix4x4f& out)
{
    Matrix3x3f r = QuaternionToMatrix3x3(l.q);
    r.Transpose();
    const Vector3f inverseScale = Active::SafeInverseScale(l.s);
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            r.Get(row, c) *= inverseScale[row];
    out = Matrix4x4f(r);
    out.SetPosition(r.MultiplyVector3(-l.GetPosition()));
}

// X(e) = I(e) X(parent); the root's is I(e).
void ComposeWorldToLocal(const Matrix4x4f* parent, const TransformTRS& l, Matrix4x4f& out)
{
    if (parent == nullptr)
    {
        LevelInverse(l, out);
        return;
    }
    Matrix4x4f level;
    LevelInverse(l, level);
    MultiplyMatrices3x4(level, *parent, out);
}

// Composes and stores the world values and type of entry e from its parent's (-1: none): the
// whole record for a root, all but the rotation below a parent. Its world-to-local matrix and
// rotation were stale with them and stay so.
[[gnu::always_inline]] inline void StoreWorld(const TransformHierarchy& h, int32_t parent, uint32_t e)
{
    if (parent < 0)
    {
        Active::ComposeWorld(nullptr, h.localTransforms[e], h.worldValues[e]);
        h.worldStamps[e] =
            TransformHierarchy::WorldStamp(h.worldVersion, h.transformTypes[e]) | TransformHierarchy::kWorldRotationStored;
        return;
    }
#if defined(__SSE2__)
    ComposeMatrixSSE(h.worldValues[parent], h.localTransforms[e], h.worldValues[e]);
#else
    Scalar::ComposeWorldMatrix(h.worldValues[parent], h.localTransforms[e], h.worldValues[e]);
#endif
    const int32_t type = CombineWorldTypes(h.transformTypes[e], h.StoredWorldType(static_cast<uint32_t>(parent)));
    h.worldStamps[e] = TransformHierarchy::WorldStamp(h.worldVersion, type);
}

// The world rotation of entry e, whose world values are current, from its parent's.
inline void StoreWorldRotation(const TransformHierarchy& h, int32_t parent, uint32_t e)
{
    if (parent >= 0)
        Active::ComposeWorldRotation(h.worldValues[parent], h.localTransforms[e], h.worldValues[e]);
    else
        h.worldValues[e].q = h.localTransforms[e].q;
    h.worldStamps[e] |= TransformHierarchy::kWorldRotationStored;
}

// Stores the entries from the nearest ancestor for which `current` holds down to the entry,
// parent first: store(parent entry or -1, entry). Kept out of line, so that the common cases
// below need no frame for the path.
template <class IsCurrent, class Store>
[[gnu::noinline]] void StoreFromCurrentAncestor(const TransformHierarchy& h, uint32_t entry, IsCurrent current, Store store)
{
    const ComposePath path(h, entry, current);
    int32_t parent = path.top();
    for (uint32_t i = 0; i < path.size(); ++i)
    {
        store(parent, path[i]);
        parent = static_cast<int32_t>(path[i]);
    }
}

// Makes one stored part of the entry current: nothing to do when `current` holds for it, one
// level from the parent's when that is current (the gathering's case, and that of reads in
// parent-first order), else from the nearest current ancestor down.
template <class IsCurrent, class Store>
inline void ResolveStored(const TransformHierarchy& h, uint32_t entry, IsCurrent current, Store store)
{
    if (current(entry))
        return;
    const int32_t parent = h.parentIndices[entry];
    if (parent < 0 || current(static_cast<uint32_t>(parent)))
        store(parent, entry);
    else
        StoreFromCurrentAncestor(h, entry, current, store);
}

// The stored world values of the entry (its rotation may be stale), for a thread that may use
// them.
inline const TransformWorld& ResolveStoredWorld(const TransformHierarchy& h, uint32_t entry)
{
    ResolveStored(
        h, entry, [&h](uint32_t e) { return h.IsWorldCurrent(e); },
        [&h](int32_t parent, uint32_t e) { StoreWorld(h, parent, e); });
    return h.worldValues[entry];
}

// The stored world values of the entry with its rotation: the rotations are composed after the
// rest (which a matrix or position read does not need).
inline const TransformWorld& ResolveStoredRotation(const TransformHierarchy& h, uint32_t entry)
{
    if (!h.IsWorldRotationCurrent(entry))
    {
        ResolveStoredWorld(h, entry);
        ResolveStored(
            h, entry, [&h](uint32_t e) { return h.IsWorldRotationCurrent(e); },
            [&h](int32_t parent, uint32_t e) { StoreWorldRotation(h, parent, e); });
    }
    return h.worldValues[entry];
}

// Composes the records of the path from the root down to the entry without storing any: two
// records take turns as parent and result, the entry's goes into scratch.
template <class Record, class Compose>
const Record& ComposeUnstored(const TransformHierarchy& h, uint32_t entry, Record& scratch, Compose compose)
{
    const ComposePath path(h, entry, [](uint32_t) { return false; });
    Record turns[2];
    const Record* parent = nullptr;
    for (uint32_t i = 0; i < path.size(); ++i)
    {
        Record& out = i + 1 == path.size() ? scratch : turns[i & 1];
        compose(parent, h.localTransforms[path[i]], out);
        parent = &out;
    }
    return scratch;
}
}  // namespace

uint64_t SetWorldWriter(uint64_t token)
{
    const uint64_t previous = tWorldWriter;
    tWorldWriter = token;
    return previous;
}

void SetGatherRunning(bool running)
{
    gGatherRunning = running;
}

namespace
{
const TransformWorld& ComposeWorldUnstored(const TransformHierarchy& h, uint32_t entry, TransformWorld& scratch)
{
    return ComposeUnstored(h, entry, scratch, [](const TransformWorld* parent, const TransformTRS& l, TransformWorld& out) {
        Active::ComposeWorld(parent, l, out);
    });
}
}  // namespace

const TransformWorld& ResolveWorld(const TransformHierarchy& h, uint32_t entry, TransformWorld& scratch)
{
    if (MayUseStoredWorld(h))
        return ResolveStoredRotation(h, entry);
    return ComposeWorldUnstored(h, entry, scratch);
}

const TransformWorld& ResolveWorldMatrix(const TransformHierarchy& h, uint32_t entry, TransformWorld& scratch)
{
    if (MayUseStoredWorld(h))
        return ResolveStoredWorld(h, entry);
    return ComposeWorldUnstored(h, entry, scratch);
}

int32_t ResolveWorldType(const TransformHierarchy& h, uint32_t entry)
{
    if (MayUseStoredWorld(h))
    {
        ResolveStoredWorld(h, entry);
        return h.StoredWorldType(entry);
    }
    int32_t type = h.transformTypes[entry];
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        type = CombineWorldTypes(type, h.transformTypes[a]);
    return type;
}

const Matrix4x4f& ResolveWorldToLocal(const TransformHierarchy& h, uint32_t entry, Matrix4x4f& scratch)
{
    if (!MayUseStoredWorld(h))
        return ComposeUnstored(h, entry, scratch, &ComposeWorldToLocal);
    if (h.IsWorldToLocalCurrent(entry))
        return h.worldToLocal[entry];
    // The stamp says both: the world values of the entry and its ancestors are made current
    // first, so that each matrix composed below can be marked in its entry's stamp.
    ResolveStoredWorld(h, entry);
    ResolveStored(
        h, entry, [&h](uint32_t e) { return h.IsWorldToLocalCurrent(e); },
        [&h](int32_t parent, uint32_t e) {
            ComposeWorldToLocal(parent >= 0 ? &h.worldToLocal[parent] : nullptr, h.localTransforms[e], h.worldToLocal[e]);
            h.worldStamps[e] |= TransformHierarchy::kWorldToLocalStored;
        });
    return h.worldToLocal[entry];
}

void AncestorSigns(const TransformWorld& w, const TransformTRS& l, uint32_t (&signs)[3])
{
    for (int k = 0; k < 3; ++k)
        signs[k] = w.signs[k] ^ (static_cast<uint32_t>(IsSignNegative(l.s[k])) << 31);
}

Vector3f CalculateWorldPosition(const TransformHierarchy& h, uint32_t entry)
{
    // A root without children is where its local position says; composing its world values
    // would give the same position and store a record no child reads.
    if (h.parentIndices[entry] < 0 && h.deepChildCounts[entry] == 1)
        return h.localTransforms[entry].GetPosition();
    TransformWorld scratch;
    if (!MayUseStoredWorld(h))
    {
        const TransformWorld& w = ComposeWorldUnstored(h, entry, scratch);
        return Vector3f(w.t[0], w.t[1], w.t[2]);
    }
    // A leaf under a current parent: only its position is composed (as ComposeWorld would),
    // nothing is stored, since no child needs its matrix.
    const int32_t parent = h.parentIndices[entry];
    if (parent >= 0 && h.deepChildCounts[entry] == 1 && h.IsWorldCurrent(static_cast<uint32_t>(parent)) &&
        !h.IsWorldCurrent(entry))
    {
        float t[4];
        Active::ComposePosition(h.worldValues[parent], h.localTransforms[entry], t);
        return Vector3f(t[0], t[1], t[2]);
    }
    const TransformWorld& w = ResolveStoredWorld(h, entry);
    return Vector3f(w.t[0], w.t[1], w.t[2]);
}

Quaternionf CalculateWorldRotation(const TransformHierarchy& h, uint32_t entry)
{
    TransformWorld scratch;
    return ResolveWorld(h, entry, scratch).q;
}

void CalculateWorldPositionAndRotation(const TransformHierarchy& h, uint32_t entry, Vector3f& position,
                                       Quaternionf& rotation)
{
    TransformWorld scratch;
    const TransformWorld& w = ResolveWorld(h, entry, scratch);
    position = Vector3f(w.t[0], w.t[1], w.t[2]);
    rotation = w.q;
}

Vector3f ChainWorldPosition(const TransformHierarchy& h, uint32_t entry)
{
#if defined(__SSE2__)
    // The point stays in a register for the whole walk.
    __m128 p = _mm_load_ps(h.localTransforms[entry].t);
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
    {
        const TransformTRS& level = h.localTransforms[a];
        const __m128 scaled = _mm_mul_ps(_mm_load_ps(level.s), p);
        p = _mm_add_ps(_mm_load_ps(level.t), RotateSSE(_mm_load_ps(&level.q.x), scaled));
    }
    return Store3(p);
#else
    return ChainWorldPositionScalar(h, entry);
#endif
}

Vector3f ChainWorldPositionScalar(const TransformHierarchy& h, uint32_t entry)
{
    Vector3f p = h.localTransforms[entry].GetPosition();
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        p = Scalar::TransformPointByLevel(h.localTransforms[a], p);
    return p;
}

Quaternionf ChainWorldRotation(const TransformHierarchy& h, uint32_t entry)
{
    Quaternionf q = h.localTransforms[entry].q;
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        q = Active::Multiply(h.localTransforms[a].q, Mirror(q, h.localTransforms[a].s));
    return q;
}

Quaternionf ChainWorldRotationScalar(const TransformHierarchy& h, uint32_t entry)
{
    Quaternionf q = h.localTransforms[entry].q;
    for (int32_t a = h.parentIndices[entry]; a >= 0; a = h.parentIndices[a])
        q = Scalar::Multiply(h.localTransforms[a].q, Mirror(q, h.localTransforms[a].s));
    return q;
}
}  // namespace TransformMath
