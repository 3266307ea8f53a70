#include "Runtime/Core/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Core/Allocator/MemoryManager.h"

namespace
{
// Values are handled as arrays of their float components.
template <class T>
constexpr int kComponents = static_cast<int>(sizeof(T) / sizeof(float));

template <class T>
inline float* Comp(T& v) { return reinterpret_cast<float*>(&v); }
template <class T>
inline const float* Comp(const T& v) { return reinterpret_cast<const float*>(&v); }

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Which components of a segment step (hold the left value): a +infinity slope on either side.
// Vectors step per component; a quaternion steps as a whole.
template <class T>
inline void StepMask(const T& outSlope, const T& inSlope, bool (&mask)[kComponents<T>])
{
    const float* o = Comp(outSlope);
    const float* i = Comp(inSlope);
    bool any = false;
    for (int k = 0; k < kComponents<T>; ++k)
    {
        mask[k] = o[k] == kInfinity || i[k] == kInfinity;
        any = any || mask[k];
    }
    if constexpr (std::is_same_v<T, Quaternionf>)
        for (int k = 0; k < kComponents<T>; ++k)
            mask[k] = any;
}

// Whether t lies in the cache's interval. The two comparisons are combined as bits: a time at random
// passes the first one by chance, but rarely both.
template <class T>
[[gnu::always_inline]] inline bool InCache(const CurveCache<T>& cache, float t)
{
    int after = cache.time <= t;
    // (The empty statement keeps the compiler from splitting the test into two branches again.)
    __asm__("" : "+r"(after));
    return (after & static_cast<int>(t < cache.timeEnd)) != 0;
}

template <class T>
inline void SetConstantCache(CurveCache<T>& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.a = cache.b = cache.c = KeyframeTpl<T>::ZeroValue();
    cache.d = value;
}

// Repeat wrapping of t into [first, last]; a curve of zero length maps everything to first. In
// double precision: the wrapped time keeps the precision of a time near the keys even when t is
// far from them.
inline double RepeatTime(double t, double first, double last)
{
    const double len = last - first;
    if (!(len > 0.0))
        return first;
    const double w = t - len * std::floor((t - first) / len);
    return std::clamp(w, first, last);
}

inline double PingPongTime(double t, double first, double last)
{
    const double len = last - first;
    if (!(len > 0.0))
        return first;
    const double u = (t - first) - 2.0 * len * std::floor((t - first) / (2.0 * len)) - len;
    return std::clamp(first + len - std::fabs(u), first, last);
}

// The value of the cached polynomial at a time given in double precision.
template <class T>
inline T PolynomialAt(const CurveCache<T>& cache, double t)
{
    const float x = static_cast<float>(t - static_cast<double>(cache.time));
    T out;
    float* r = Comp(out);
    const float* a = Comp(cache.a);
    const float* b = Comp(cache.b);
    const float* c = Comp(cache.c);
    const float* d = Comp(cache.d);
    for (int k = 0; k < kComponents<T>; ++k)
        r[k] = d[k] + x * (c[k] + x * (b[k] + x * a[k]));
    return out;
}

// The same at a float time (the difference of two floats is exact in double precision).
template <class T>
inline T Polynomial(const CurveCache<T>& cache, float t)
{
    return PolynomialAt(cache, static_cast<double>(t));
}

// The index of the first of n items later than t (n when none is), timeOf(i) giving item i's time:
// the halving of the standard upper bound.
template <class TimeOf>
[[gnu::always_inline]] inline int FirstLaterThan(int n, float t, TimeOf timeOf)
{
    unsigned lo = 0, count = static_cast<unsigned>(n);
    while (count > 0)
    {
        const unsigned step = count >> 1;
        if (!(t < timeOf(lo + step)))
        {
            lo += step + 1;
            count -= step + 1;
        }
        else
            count = step;
    }
    return static_cast<int>(lo);
}

template <class T>
[[gnu::always_inline]] inline int FirstKeyAfter(const KeyframeTpl<T>* keys, int n, float t)
{
    return FirstLaterThan(n, t, [keys](unsigned i) { return keys[i].time; });
}

// The segment [lhs, rhs] of time t among n keys in time order, given the segment sampled last
// (the hint h; one outside the keys, another curve's, is ignored): the segment after the hint's
// when t has moved on to it, as sampling forwards does; else the one the search finds, except that
// a time equal to the hint's key keeps the hint's segment (which differs only among keys of equal
// time). The answer is the one of a scan of the three segments on either side of the hint before
// the search, without that scan's branches, which samples at random times mispredict. Inlined
// into each evaluation: a sample at a random time is mostly this search.
template <class T>
[[gnu::always_inline]] inline void FindSegment(const KeyframeTpl<T>* keys, int n, int h, float t, int& lhs, int& rhs)
{
    const bool hinted = h >= 0 && h < n;
    // (The three comparisons combined as bits: a random time passes each one by chance.)
    if (hinted && h + 2 < n &&
        (static_cast<int>(t > keys[h].time) & static_cast<int>(!(t < keys[h + 1].time)) &
         static_cast<int>(t < keys[h + 2].time)) != 0)
    {
        lhs = h + 1;
        rhs = h + 2;
        return;
    }
    const int lo = FirstKeyAfter(keys, n, t);
    lhs = std::max(lo - 1, 0);
    rhs = std::min(lo, n - 1);
    if (hinted && t == keys[h].time)
    {
        lhs = h;
        rhs = std::min(h + 1, n - 1);
    }
}

// Curves of at most this many keys find a segment by counting the key times not later than the
// time; longer ones by halving.
constexpr int kCountedKeys = 64;
// The key times are padded with +infinity to a multiple of this.
constexpr int kTimeBlock = 8;
// Curves of at most this many keys ask for all of their cubics' lines ahead of a sample.
constexpr int kPrefetchedCubics = 32;

// The index of the first of n key times in order later than t (n when none is, or t is not a
// number): the count of the times t is not below. The padding counts only for a t that is +infinity
// or not a number, where the answer is n.
[[gnu::always_inline]] inline int CountTimesNotAfter(const float* times, int n, float t)
{
#if defined(__SSE2__)
    const __m128 time = _mm_set1_ps(t);
    __m128i count0 = _mm_setzero_si128(), count1 = _mm_setzero_si128();
    for (int i = 0; i < n; i += kTimeBlock)
    {
        count0 = _mm_sub_epi32(count0, _mm_castps_si128(_mm_cmpnlt_ps(time, _mm_load_ps(times + i))));
        count1 = _mm_sub_epi32(count1, _mm_castps_si128(_mm_cmpnlt_ps(time, _mm_load_ps(times + i + 4))));
    }
    __m128i count = _mm_add_epi32(count0, count1);
    count = _mm_add_epi32(count, _mm_shuffle_epi32(count, _MM_SHUFFLE(1, 0, 3, 2)));
    count = _mm_add_epi32(count, _mm_shuffle_epi32(count, _MM_SHUFFLE(2, 3, 0, 1)));
    return std::min(_mm_cvtsi128_si32(count), n);
#else
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += static_cast<int>(!(t < times[i]));
    return count;
#endif
}


// The cubic of the segment (L, R) in the cache, its interval moved by timeOffset. A component
// steps (holds L's value) where either slope is +infinity; a quaternion steps as a whole.
template <class T>
[[gnu::always_inline]] inline void FillCache(CurveCache<T>& cache, const KeyframeTpl<T>& L, const KeyframeTpl<T>& R,
                                             int lhs, float timeOffset)
{
    cache.time = L.time + timeOffset;
    cache.timeEnd = R.time + timeOffset;
    cache.index = lhs;

    const float dx = std::max(R.time - L.time, 0.0001f);
    const float dx2 = dx * dx;
    const float dx3 = dx2 * dx;
    bool step[kComponents<T>];
    StepMask(L.outSlope, R.inSlope, step);

    const float* lv = Comp(L.value);
    const float* rv = Comp(R.value);
    const float* m0s = Comp(L.outSlope);
    const float* m1s = Comp(R.inSlope);
    float* a = Comp(cache.a);
    float* b = Comp(cache.b);
    float* c = Comp(cache.c);
    float* d = Comp(cache.d);
    for (int k = 0; k < kComponents<T>; ++k)
    {
        if (step[k])
        {
            a[k] = b[k] = c[k] = 0.0f;
            d[k] = lv[k];
            continue;
        }
        const float m0 = m0s[k];
        const float m1 = m1s[k];
        const float dy = rv[k] - lv[k];
        a[k] = (m0 * dx + m1 * dx - 2.0f * dy) / dx3;
        b[k] = (3.0f * dy - 2.0f * m0 * dx - m1 * dx) / dx2;
        c[k] = m0;
        d[k] = lv[k];
    }
}
}

// Every segment's cubic as FillCache makes it, entry i for the segment (i, min(i + 1, n - 1)), after
// the key times padded to whole blocks, in one block of the keys' label: the header, the times, the
// cubics. Built only for keys whose times are in order and are numbers; for others the block is the
// header alone, and samples take the search and the fill of the keys themselves.
template <class T>
struct CurveSegmentTable
{
    // A segment's cubic with its interval (the segment's key times plus zero), so that a sample that
    // finds its segment by its place between the ends checks it on the line it copies from.
    struct Cubic
    {
        T a, b, c, d;
        float time, timeEnd;
    };
    // The keys' order: out of it (or a time that is not a number; no times or cubics then), in it,
    // or in it with no two times equal, two keys at least and both ends finite.
    enum Order : int32_t
    {
        kOutOfOrder,
        kInOrder,
        kStrictlyInOrder,
    };
    MemoryLabel label;
    Order order;
    float first, last;  // the times of the first and the last key
    const Cubic* cubics;
    // The key times plus zero (a cache's interval holds them so; -0 is +0 in every comparison).
    alignas(16) float times[1];

    static size_t TimesOf(int n)
    {
        return (static_cast<size_t>(n) + kTimeBlock - 1) / kTimeBlock * kTimeBlock;
    }
    static size_t SizeOf(int n, bool inOrder)
    {
        return offsetof(CurveSegmentTable, times) + (inOrder ? sizeof(float) * TimesOf(n) + sizeof(Cubic) * n : 0);
    }
};

// The segment of first <= t < last in the cache, for keys of strictly rising times (mode 1 or 2, see
// the curve's InnerSegments): the segment before the first key later than t (with no two times
// equal, a time equal to the cached segment's first key finds that segment as it is).
template <class T>
[[gnu::always_inline]] inline void FillInnerSegment(const CurveSegmentTable<T>& table, int32_t mode, float first,
                                                    float spacing, int n, float t, CurveCache<T>& cache)
{
    const float* times = table.times;
    const typename CurveSegmentTable<T>::Cubic* cubics =
        reinterpret_cast<const typename CurveSegmentTable<T>::Cubic*>(times + CurveSegmentTable<T>::TimesOf(n));
    // Keys of about even spacing: the segment the time's place between the ends gives, when it holds
    // the time (its cubic is read meanwhile); else the count of the times not above it.
    int lhs = std::min(static_cast<int>((t - first) * spacing), n - 2);
    if (!(mode == 2 && cubics[lhs].time <= t && t < cubics[lhs].timeEnd))
    {
        if (n <= kPrefetchedCubics)
        {
            // The cubics' lines are asked for while the times are counted (the segment's cubic
            // would otherwise wait for the count).
            const char* line = reinterpret_cast<const char*>(cubics);
            const char* end = reinterpret_cast<const char*>(cubics + n);
            for (; line < end; line += 64)
                __builtin_prefetch(line);
        }
        lhs = (n <= kCountedKeys ? CountTimesNotAfter(times, n, t)
                                 : FirstLaterThan(n, t, [times](unsigned i) { return times[i]; })) -
              1;
    }
    const typename CurveSegmentTable<T>::Cubic& cubic = cubics[lhs];
    cache.index = lhs;
    cache.time = cubic.time;
    cache.timeEnd = cubic.timeEnd;
    cache.a = cubic.a;
    cache.b = cubic.b;
    cache.c = cubic.c;
    cache.d = cubic.d;
}

// The segment of t (first <= t <= last, or t not a number) among the n keys in the cache, the
// segment sampled last (the cache's index) as the hint.
template <class T>
[[gnu::always_inline]] inline void FillSegment(const CurveSegmentTable<T>& table, const KeyframeTpl<T>* keys, int n,
                                               float t, CurveCache<T>& cache)
{
    if (table.order == CurveSegmentTable<T>::kOutOfOrder)
    {
        int lhs, rhs;
        FindSegment(keys, n, cache.index, t, lhs, rhs);
        FillCache(cache, keys[lhs], keys[rhs], lhs, 0.0f);
        return;
    }
    // With the keys in order, FindSegment's check of the segment after the hint's gives what the
    // search gives, so only its rule for a time equal to the hint's key is kept.
    const float* times = table.times;
    const int lo = n <= kCountedKeys ? CountTimesNotAfter(times, n, t) : FirstLaterThan(n, t, [times](unsigned i) { return times[i]; });
    const int h = cache.index;
    int lhs;
    if (static_cast<unsigned>(h) < static_cast<unsigned>(n) && t == times[h])
        lhs = h;
    else if (lo > 0)
        lhs = lo - 1;
    else
    {
        FillCache(cache, keys[0], keys[0], 0, 0.0f);
        return;
    }
    // The interval as FillCache writes it (its time offset is zero).
    const typename CurveSegmentTable<T>::Cubic& cubic = table.cubics[lhs];
    cache.time = times[lhs];
    cache.timeEnd = times[std::min(lhs + 1, n - 1)];
    cache.index = lhs;
    cache.a = cubic.a;
    cache.b = cubic.b;
    cache.c = cubic.c;
    cache.d = cubic.d;
}


template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl(const AnimationCurveTpl& other)
    : m_Cache(other.m_Cache), m_ClampCache(other.m_ClampCache), m_Curve(other.m_Curve),
      m_PreInfinity(other.m_PreInfinity), m_PostInfinity(other.m_PostInfinity), m_RotationOrder(other.m_RotationOrder)
{
}

template <class T>
AnimationCurveTpl<T>::AnimationCurveTpl(AnimationCurveTpl&& other) noexcept
    : m_Cache(other.m_Cache), m_ClampCache(other.m_ClampCache), m_Curve(std::move(other.m_Curve)),
      m_PreInfinity(other.m_PreInfinity), m_PostInfinity(other.m_PostInfinity), m_RotationOrder(other.m_RotationOrder)
{
    other.InvalidateCache();
}

template <class T>
AnimationCurveTpl<T>& AnimationCurveTpl<T>::operator=(const AnimationCurveTpl& other)
{
    if (this != &other)
    {
        DropSegments();
        m_Cache = other.m_Cache;
        m_ClampCache = other.m_ClampCache;
        m_Curve = other.m_Curve;
        m_PreInfinity = other.m_PreInfinity;
        m_PostInfinity = other.m_PostInfinity;
        m_RotationOrder = other.m_RotationOrder;
    }
    return *this;
}

template <class T>
AnimationCurveTpl<T>& AnimationCurveTpl<T>::operator=(AnimationCurveTpl&& other) noexcept
{
    if (this != &other)
    {
        DropSegments();
        m_Cache = other.m_Cache;
        m_ClampCache = other.m_ClampCache;
        m_Curve = std::move(other.m_Curve);
        m_PreInfinity = other.m_PreInfinity;
        m_PostInfinity = other.m_PostInfinity;
        m_RotationOrder = other.m_RotationOrder;
        other.InvalidateCache();
    }
    return *this;
}

template <class T>
void AnimationCurveTpl<T>::FreeSegments()
{
    if (SegmentTable* table = m_Segments.exchange(nullptr, std::memory_order_acquire))
        VEXRA_FREE(table->label, table);
}

template <class T>
[[gnu::noinline]] const CurveSegmentTable<T>& AnimationCurveTpl<T>::BuildSegments() const
{
    const int n = static_cast<int>(m_Curve.size());
    const Key* keys = m_Curve.data();
    bool inOrder = true, strictly = true;
    for (int i = 0; i < n && inOrder; ++i)
    {
        inOrder = keys[i].time == keys[i].time && (i == 0 || keys[i - 1].time <= keys[i].time);
        strictly = strictly && (i == 0 || keys[i - 1].time < keys[i].time);
    }
    const MemoryLabel label = m_Curve.get_label();
    void* block = VEXRA_MALLOC(label, SegmentTable::SizeOf(n, inOrder));
    SegmentTable* table = static_cast<SegmentTable*>(block);
    table->label = label;
    table->first = n > 0 ? keys[0].time : kInfinity;
    table->last = n > 0 ? keys[n - 1].time : -kInfinity;
    table->order = !inOrder ? SegmentTable::kOutOfOrder
                   : strictly && n >= 2 && std::isfinite(table->first) && std::isfinite(table->last)
                       ? SegmentTable::kStrictlyInOrder
                       : SegmentTable::kInOrder;
    table->cubics = nullptr;
    if (inOrder)
    {
        const int padded = static_cast<int>(SegmentTable::TimesOf(n));
        typename SegmentTable::Cubic* cubics =
            reinterpret_cast<typename SegmentTable::Cubic*>(table->times + padded);
        table->cubics = cubics;
        for (int i = 0; i < n; ++i)
        {
            Cache segment;
            FillCache(segment, keys[i], keys[std::min(i + 1, n - 1)], i, 0.0f);
            table->times[i] = keys[i].time + 0.0f;
            new (cubics + i) typename SegmentTable::Cubic{segment.a, segment.b, segment.c, segment.d,
                                                          segment.time, segment.timeEnd};
        }
        for (int i = n; i < padded; ++i)
            table->times[i] = kInfinity;
    }
    int32_t mode = 0;
    float spacing = 0.0f;
    if (table->order == SegmentTable::kStrictlyInOrder)
    {
        // Mode 2 when the time's place between the ends finds the segment of at least three in four
        // of the keys and of the midpoints between them.
        const float first = table->first;
        spacing = static_cast<float>(n - 1) / (table->last - first);
        if (!std::isfinite(spacing))
            spacing = 0.0f;
        int found = 0;
        for (int i = 0; i + 1 < n; ++i)
            for (float t : {table->times[i], 0.5f * (table->times[i] + table->times[i + 1])})
                found += std::min(static_cast<int>((t - first) * spacing), n - 2) == i ? 1 : 0;
        mode = found * 4 >= 3 * 2 * (n - 1) ? 2 : 1;
    }
    m_Inner.mode.store(mode, std::memory_order_relaxed);
    m_Inner.first.store(table->first, std::memory_order_relaxed);
    m_Inner.last.store(table->last, std::memory_order_relaxed);
    m_Inner.spacing.store(spacing, std::memory_order_relaxed);
    m_Inner.count.store(n, std::memory_order_relaxed);
    // Another thread sampling the curve may have built one meanwhile: the first one stays.
    SegmentTable* expected = nullptr;
    if (m_Segments.compare_exchange_strong(expected, table, std::memory_order_acq_rel, std::memory_order_acquire))
        return *table;
    VEXRA_FREE(label, block);
    return *expected;
}


template <class T>
void AnimationCurveTpl<T>::GetRange(float& first, float& last) const
{
    if (m_Curve.empty())
    {
        first = kInfinity;
        last = -kInfinity;
        return;
    }
    first = m_Curve[0].time;
    last = m_Curve.back().time;
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    if (m_Curve.empty())
        return t;
    const float first = m_Curve[0].time;
    const float last = m_Curve.back().time;
    int32_t mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t <= last)
        return t;
    else
        mode = m_PostInfinity;

    if (mode == kWrapClamp)
        return t < first ? first : last;
    if (mode == kWrapPingPong)
        return static_cast<float>(PingPongTime(t, first, last));
    return static_cast<float>(RepeatTime(t, first, last));
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    FindSegment(m_Curve.data(), static_cast<int>(m_Curve.size()), cache.index, t, lhs, rhs);
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    FillCache(cache, m_Curve[lhs], m_Curve[rhs], lhs, timeOffset);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateCached(float t, Cache& cache) const
{
    // A built table of strictly rising keys (two or more): the cache, then the inner segments,
    // from the curve's first line alone.
    const SegmentTable* inner = m_Segments.load(std::memory_order_acquire);
    const int32_t mode = m_Inner.mode.load(std::memory_order_relaxed);
    if (inner != nullptr && mode != 0)
    {
        if (InCache(cache, t))
            return Polynomial(cache, t);
        const float innerFirst = m_Inner.first.load(std::memory_order_relaxed);
        if (innerFirst <= t && t < m_Inner.last.load(std::memory_order_relaxed))
        {
            FillInnerSegment(*inner, mode, innerFirst, m_Inner.spacing.load(std::memory_order_relaxed),
                             m_Inner.count.load(std::memory_order_relaxed), t, cache);
            return Polynomial(cache, t);
        }
        return EvaluateElsewhere(t, cache);
    }
    const int n = static_cast<int>(m_Curve.size());
    if (n == 1)
        return m_Curve[0].value;
    if (InCache(cache, t))
        return Polynomial(cache, t);
    if (n == 0)
        return Key::ZeroValue();
    return EvaluateElsewhere(t, cache);
}

template <class T>
[[gnu::noinline]] T AnimationCurveTpl<T>::EvaluateElsewhere(float t, Cache& cache) const
{
    const int n = static_cast<int>(m_Curve.size());
    const SegmentTable& table = Segments();
    const float first = table.first;
    const float last = table.last;
    if (!std::isfinite(first) || !std::isfinite(last))
        return Key::ZeroValue();
    const Key* keys = m_Curve.data();

    if (t >= last)
    {
        if (m_PostInfinity == kWrapRepeat)
            return EvaluateLooped(t, cache);
        else if (m_PostInfinity == kWrapClamp)
            SetConstantCache(cache, last, kInfinity, keys[n - 1].value);
        else
            return EvaluateWithoutCache(t);
    }
    else if (t < first)
    {
        if (m_PreInfinity == kWrapRepeat)
            return EvaluateLooped(t, cache);
        else if (m_PreInfinity == kWrapClamp)
            SetConstantCache(cache, t - 1000.0f, first, keys[0].value);
        else
            return EvaluateWithoutCache(t);
    }
    else
        FillSegment(table, keys, n, t, cache);
    return Polynomial(cache, t);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateLooped(float t, Cache& cache) const
{
    // The segment of the wrapped time, cached in key time.
    const Key* keys = m_Curve.data();
    const int n = static_cast<int>(m_Curve.size());
    const double w = RepeatTime(t, keys[0].time, keys[n - 1].time);
    const float key = static_cast<float>(w);
    if (!InCache(cache, key))
        FillSegment(Segments(), keys, n, key, cache);
    return PolynomialAt(cache, w);
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    return EvaluateCached(t, cache != nullptr ? *cache : m_Cache);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* cachePtr) const
{
    Cache& cache = cachePtr != nullptr ? *cachePtr : m_ClampCache;
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return Key::ZeroValue();
    if (n == 1)
        return m_Curve[0].value;
    if (InCache(cache, t))
        return Polynomial(cache, t);
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    if (t > last)
        SetConstantCache(cache, last, kInfinity, m_Curve[n - 1].value);
    else if (t < first)
        SetConstantCache(cache, t - 1000.0f, first, m_Curve[0].value);
    else
        FillSegment(Segments(), m_Curve.data(), n, t, cache);
    return Polynomial(cache, t);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const int n = static_cast<int>(m_Curve.size());
    if (n == 0)
        return Key::ZeroValue();
    if (n == 1)
        return m_Curve[0].value;

    // The wrapped time and the Hermite basis in double precision.
    const double first = m_Curve[0].time;
    const double last = m_Curve[n - 1].time;
    double w = t;
    if (t < first || t > last)
    {
        const int32_t mode = t < first ? m_PreInfinity : m_PostInfinity;
        if (mode == kWrapClamp)
            w = t < first ? first : last;
        else if (mode == kWrapPingPong)
            w = PingPongTime(t, first, last);
        else
            w = RepeatTime(t, first, last);
    }
    int lhs, rhs;
    FindIndexForSampling(m_Cache, static_cast<float>(w), lhs, rhs);
    const Key& L = m_Curve[lhs];
    const Key& R = m_Curve[rhs];
    const double dx = static_cast<double>(R.time) - L.time;
    double s = 0.0;
    double scale = 0.0;
    if (dx != 0.0)
    {
        s = (w - L.time) / dx;
        scale = dx;
    }
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double h10 = s3 - 2.0 * s2 + s;
    const double h11 = s3 - s2;
    const double h01 = 3.0 * s2 - 2.0 * s3;

    bool step[kComponents<T>];
    StepMask(L.outSlope, R.inSlope, step);
    T out;
    float* r = Comp(out);
    const float* lv = Comp(L.value);
    const float* rv = Comp(R.value);
    const float* os = Comp(L.outSlope);
    const float* is = Comp(R.inSlope);
    for (int k = 0; k < kComponents<T>; ++k)
    {
        if (step[k])
        {
            r[k] = lv[k];
            continue;
        }
        r[k] = static_cast<float>(lv[k] * h00 + scale * os[k] * h10 + scale * is[k] * h11 + rv[k] * h01);
    }
    return out;
}

template <class T>
int AnimationCurveTpl<T>::AddKey(const Key& key)
{
    InvalidateCache();
    const Key* pos = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                      [](const Key& k, float time) { return k.time < time; });
    if (pos != m_Curve.end() && pos->time == key.time)
        return -1;
    const size_t index = static_cast<size_t>(pos - m_Curve.begin());
    if (m_Curve.size() + 1 > m_Curve.capacity())
        m_Curve.reserve(std::max(m_Curve.capacity() * 2, m_Curve.size() + 1));
    m_Curve.insert(m_Curve.begin() + index, key);
    return static_cast<int>(index);
}

template <class T>
void AnimationCurveTpl<T>::RemoveKeys(size_t first, size_t end)
{
    end = std::min(end, m_Curve.size());
    if (first < end)
        m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + end);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::RemoveInvalidKeys()
{
    size_t out = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const Key& k = m_Curve[i];
        bool valid = std::isfinite(k.time);
        const float* v = Comp(k.value);
        for (int c = 0; c < kComponents<T> && valid; ++c)
            valid = std::isfinite(v[c]);
        if (valid)
            m_Curve[out++] = k;
    }
    m_Curve.resize_uninitialized(out);
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetKeys(const Key* keys, size_t count)
{
    m_Curve.assign(keys, keys + count);
    RemoveInvalidKeys();
    InvalidateCache();
    std::stable_sort(m_Curve.begin(), m_Curve.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Key& k : m_Curve)
    {
        k.time *= factor;
        float* in = Comp(k.inSlope);
        float* out = Comp(k.outSlope);
        for (int c = 0; c < kComponents<T>; ++c)
        {
            in[c] /= factor;
            out[c] /= factor;
        }
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SmoothTangents(int i, float weight)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n < 2 || i < 0 || i >= n)
        return;
    T slope;
    float* s = Comp(slope);
    auto segmentSlope = [&](int a, int b, float* out, bool guard) {
        const float dt = m_Curve[b].time - m_Curve[a].time;
        const float* va = Comp(m_Curve[a].value);
        const float* vb = Comp(m_Curve[b].value);
        for (int c = 0; c < kComponents<T>; ++c)
            out[c] = (guard && !(std::fabs(dt) > 1e-5f)) ? 0.0f : (vb[c] - va[c]) / dt;
    };
    if (i == 0)
        segmentSlope(0, 1, s, false);
    else if (i == n - 1)
        segmentSlope(i - 1, i, s, false);
    else
    {
        float sl[kComponents<T>], sr[kComponents<T>];
        segmentSlope(i - 1, i, sl, true);
        segmentSlope(i, i + 1, sr, true);
        for (int c = 0; c < kComponents<T>; ++c)
            s[c] = (1.0f + weight) * 0.5f * sl[c] + (1.0f - weight) * 0.5f * sr[c];
    }
    m_Curve[i].inSlope = slope;
    m_Curve[i].outSlope = slope;
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetLinearTangent(int i)
{
    const int n = static_cast<int>(m_Curve.size());
    if (n < 2 || i < 0 || i + 1 >= n)
        return;
    Key& L = m_Curve[i];
    Key& R = m_Curve[i + 1];
    const float dt = L.time - R.time;
    const float* lv = Comp(L.value);
    const float* rv = Comp(R.value);
    float* lo = Comp(L.outSlope);
    float* ri = Comp(R.inSlope);
    for (int c = 0; c < kComponents<T>; ++c)
    {
        const float s = (lv[c] - rv[c]) / dt;
        lo[c] = s;
        ri[c] = s;
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::SetAllLinearTangents()
{
    for (int i = 0; i + 1 < GetKeyCount(); ++i)
        SetLinearTangent(i);
}

template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
