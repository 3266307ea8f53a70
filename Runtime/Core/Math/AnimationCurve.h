#pragma once
// Animation curves: a time-to-value map through a sorted list of keys joined by cubic Hermite
// segments, over float, Vector3f and Quaternionf values (AnimationCurve, AnimationCurveVec3,
// AnimationCurveQuat).
//
// Each curve keeps two caches holding the cubic polynomial of the segment it last evaluated, so
// consecutive samples in one segment cost one polynomial evaluation. Evaluation writes the cache
// it uses: threads that sample one curve at the same time pass caches of their own.
//
// A sample in another segment takes that segment's cubic from the curve's segment table (every
// segment's cubic, as a cache holds it, and the key times in one array for the search). The first
// evaluation after the keys changed builds the table (threads evaluating at once may each build
// one; one is kept). Every change of the keys drops it: the editing calls, reading, copying and
// the non-const key accessors when they are called. A reference from those accessors edited after
// an evaluation needs InvalidateCache() afterwards, as the caches always have.
//
// A slope component equal to +infinity marks a step: the segment holds its left value.
// Wrap modes (before the first key, after the last): 0 ping-pong, 1 repeat, 2 clamp.
// Serialized as "m_Curve" (keys "time", "value", "inSlope", "outSlope"), "m_PreInfinity",
// "m_PostInfinity", "m_RotationOrder"; reading invalidates the caches.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

enum WrapMode : int32_t
{
    kWrapPingPong = 0,
    kWrapRepeat = 1,
    kWrapClamp = 2,
};

template <class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float t, const T& v) : time(t), value(v), inSlope(ZeroValue()), outSlope(ZeroValue()) {}
    KeyframeTpl(float t, const T& v, const T& in, const T& out) : time(t), value(v), inSlope(in), outSlope(out) {}

    static T ZeroValue()
    {
        T v;
        float* p = reinterpret_cast<float*>(&v);
        for (size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
            p[i] = 0.0f;
        return v;
    }

    static const char* GetTypeString() { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

using Keyframe = KeyframeTpl<float>;

template <class T>
struct CurveCache
{
    int32_t index;
    float time;     // start of the cached interval, inclusive
    float timeEnd;  // end, exclusive
    T a, b, c, d;   // value = d + x (c + x (b + x a)), x = t - time, per component

    CurveCache() { Invalidate(); }
    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
        timeEnd = 0.0f;
        a = b = c = d = KeyframeTpl<T>::ZeroValue();
    }
};

// A curve's cubics of every segment and its key times (built by the evaluation, see above).
template <class T>
struct CurveSegmentTable;

template <class T>
class AnimationCurveTpl
{
public:
    using Key = KeyframeTpl<T>;
    using Cache = CurveCache<T>;
    using KeyArray = dynamic_array<Key>;

    AnimationCurveTpl() : m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(4) {}
    explicit AnimationCurveTpl(MemoryLabel label)
        : m_Curve(label), m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(4)
    {
    }
    // A copy (or a move) has the keys, modes and caches of its source; its segment table is built
    // anew (a moved-from curve is left with invalidated caches).
    AnimationCurveTpl(const AnimationCurveTpl& other);
    AnimationCurveTpl(AnimationCurveTpl&& other) noexcept;
    AnimationCurveTpl& operator=(const AnimationCurveTpl& other);
    AnimationCurveTpl& operator=(AnimationCurveTpl&& other) noexcept;
    ~AnimationCurveTpl() { DropSegments(); }

    // Value at time t by the wrap modes; cache null: the curve's evaluation cache.
    T Evaluate(float t, Cache* cache = nullptr) const;
    // Value at time t, clamped to the first and last values outside the keys (wrap modes
    // ignored); cache null: the curve's clamped-evaluation cache. An empty curve gives zero.
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    // The Hermite value without writing any cache.
    T EvaluateWithoutCache(float t) const;
    // Time mapped into [first, last] by the wrap modes.
    float WrapTime(float t) const;

    // The segment [lhs, rhs] for time t, searching near cache.index first.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills cache with the polynomial of segment (lhs, rhs), its interval moved by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    // Invalidates both caches and drops the segment table.
    void InvalidateCache()
    {
        m_Cache.Invalidate();
        m_ClampCache.Invalidate();
        DropSegments();
    }

    // (time of the first key, time of the last key); (+inf, -inf) without keys.
    void GetRange(float& first, float& last) const;

    // Inserts the key in time order; -1 (nothing inserted) when a key has that time already.
    int AddKey(const Key& key);
    void RemoveKeys(size_t first, size_t end);
    // Removes keys whose time or value is infinite or not a number (slopes are not examined).
    void RemoveInvalidKeys();
    void ScaleTime(float factor);
    void SmoothTangents(int index, float weight);
    void SetLinearTangent(int index);
    void SetAllLinearTangents();

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    const Key& GetKey(int index) const { return m_Curve[index]; }
    // Direct access to the keys: the call drops the segment table, and the caller invalidates the
    // caches after editing them.
    Key& GetKey(int index)
    {
        DropSegments();
        return m_Curve[index];
    }
    const KeyArray& GetKeys() const { return m_Curve; }
    KeyArray& GetKeys()
    {
        DropSegments();
        return m_Curve;
    }
    // Copies the keys, drops those whose time or value is infinite or not a number, and sorts the
    // rest by time (keys of equal time keep their order); both caches are invalidated.
    void SetKeys(const Key* keys, size_t count);
    void Assign(const Key* first, const Key* last)
    {
        m_Curve.assign(first, last);
        InvalidateCache();
    }

    int32_t GetPreInfinity() const { return m_PreInfinity; }
    int32_t GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int32_t mode) { m_PreInfinity = mode; InvalidateCache(); }
    void SetPostInfinity(int32_t mode) { m_PostInfinity = mode; InvalidateCache(); }
    int32_t GetRotationOrder() const { return m_RotationOrder; }
    void SetRotationOrder(int32_t order) { m_RotationOrder = order; }

    const Cache& GetEvaluationCache() const { return m_Cache; }
    const Cache& GetClampCache() const { return m_ClampCache; }

    static const char* GetTypeString() { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        if (transfer.IsReading())
            InvalidateCache();
    }

private:
    using SegmentTable = CurveSegmentTable<T>;

    const SegmentTable& Segments() const
    {
        const SegmentTable* table = m_Segments.load(std::memory_order_acquire);
        return table != nullptr ? *table : BuildSegments();
    }
    const SegmentTable& BuildSegments() const;
    void DropSegments()
    {
        if (m_Segments.load(std::memory_order_relaxed) != nullptr)
            FreeSegments();
    }
    void FreeSegments();

    T EvaluateCached(float t, Cache& cache) const;
    // The rest of EvaluateCached for a curve of at least two keys: a time outside the cache and
    // not between the first and the last of strictly rising keys whose table is built.
    T EvaluateElsewhere(float t, Cache& cache) const;
    // A time outside the keys under the repeat mode (the curve has at least two keys).
    T EvaluateLooped(float t, Cache& cache) const;

    // (What a sample between the keys reads comes first, in one cache line of a line-aligned curve.)
    mutable Cache m_Cache;
    mutable std::atomic<SegmentTable*> m_Segments{nullptr};
    // The segment table's figures for samples between the first and the last key of strictly
    // rising keys, kept here so that such a sample reads nothing of the table but one entry (mode
    // 0: not such keys; 1: count the times; 2: about even spacing, try the segment at the time's
    // place between the ends first; count: the keys). Read only once m_Segments is set; written
    // before it is published, with the same values by any thread that builds a table.
    struct InnerSegments
    {
        std::atomic<int32_t> mode{0};
        std::atomic<float> first{0.0f}, last{0.0f}, spacing{0.0f};
        std::atomic<int32_t> count{0};
    };
    mutable InnerSegments m_Inner;
    mutable Cache m_ClampCache;
    KeyArray m_Curve;
    int32_t m_PreInfinity;
    int32_t m_PostInfinity;
    int32_t m_RotationOrder;
};

using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
