/*
 * Stores, sorts and samples gradients along two separate paths. The key setters quantise times,
 * sort each kind on its own and end in a Validate call, which leaves at least two keys for the
 * samplers. Evaluate compares times as fractions of 1 and follows the stored mode; the
 * EvaluateBlend and EvaluateFixed family works in units of 0 to 65535 and is told which method to
 * use. BuildOptimizedGradient merges both sets of key times and takes its colours from
 * EvaluateFour, so the table follows Evaluate's rules.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr float kInverse65535 = 1.5259022e-5f;  // the float nearest 1 / 65535

uint16_t ToKeyTime(float t)
{
    // NaN clamps to 0 as well.
    const float c = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    // Adding 0.5 rounds to the nearest step instead of truncating: 0.5 becomes 32767.5 and is
    // stored as 32768.
    return static_cast<uint16_t>(c * 65535.0f + 0.5f);
}

// Gnome sort: stable, and the swap moves whatever Swap moves for one entry.
template <class Less, class Swap>
void GnomeSort(int n, Less less, Swap swap)
{
    int j = 0;
    while (j < n - 1)
    {
        // less must be strict; if it were true for equal entries, they would be swapped back and
        // forth without end.
        if (less(j + 1, j))
        {
            swap(j, j + 1);
            // The entry just moved down may also belong before its new neighbour, so step back and
            // compare again. 3, 1, 2 becomes 1, 3, 2, then 1, 2, 3.
            if (j > 0)
                --j;
        }
        else
            ++j;
    }
}

// Blend: linear between the keys around t, the end keys' values beyond them. Fixed: the value of
// the first key at or after t (the last key's beyond the end).
template <class Value, class GetValue>
Value SampleKeys(const uint16_t* times, int count, int32_t mode, float t, GetValue get)
{
    if (count <= 0)
        return get(0);
    if (mode == Gradient::kModeFixed)
    {
        // A NaN t fails each comparison and ends at the last key, whereas the blend path below
        // returns the first key for it.
        for (int i = 0; i < count; ++i)
            if (t <= times[i] * kInverse65535)
                return get(i);
        return get(count - 1);
    }
    const float first = times[0] * kInverse65535;
    if (!(t > first))
        return get(0);
    for (int i = 1; i < count; ++i)
    {
        const float time = times[i] * kInverse65535;
        // The strict comparison makes two keys at one time a hard edge: just below that time the
        // earlier key is approached, and at the time itself the search moves on and starts from
        // the later one.
        if (t < time)
        {
            const float prev = times[i - 1] * kInverse65535;
            const float span = time - prev;
            // With keys at 0.2 and 0.6, t = 0.3 gives f = 0.25, so three quarters of the earlier
            // key.
            const float f = span > 0.0f ? (t - prev) / span : 1.0f;
            return get(i - 1) * (1.0f - f) + get(i) * f;
        }
    }
    return get(count - 1);
}
}

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        // The unused slots are filled as well, because operator== compares all eight whatever the
        // counts say.
        m_Keys[i] = i < 2 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kModeBlend;
}

// A negative count is treated as 0, and then keys is not read: slot 0 keeps its old colour, which
// ValidateColorKeys spreads over the whole range. Slots past the new count keep their old
// contents.
void Gradient::SetColorKeys(const ColorKey* keys, int count)
{
    const int n = std::clamp(count, 0, static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    if (n >= 2)
    {
        GnomeSort(
            n, [this](int a, int b) { return m_ColorTimes[a] < m_ColorTimes[b]; },
            [this](int a, int b) {
                // Swapping whole slots would drag along the a values, which belong to the alpha
                // keys and have their own order.
                std::swap(m_Keys[a].r, m_Keys[b].r);
                std::swap(m_Keys[a].g, m_Keys[b].g);
                std::swap(m_Keys[a].b, m_Keys[b].b);
                std::swap(m_ColorTimes[a], m_ColorTimes[b]);
            });
    }
    ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const AlphaKey* keys, int count)
{
    const int n = std::clamp(count, 0, static_cast<int>(kMaxKeys));
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = ToKeyTime(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    if (n >= 2)
    {
        GnomeSort(
            n, [this](int a, int b) { return m_AlphaTimes[a] < m_AlphaTimes[b]; },
            [this](int a, int b) {
                std::swap(m_Keys[a].a, m_Keys[b].a);
                std::swap(m_AlphaTimes[a], m_AlphaTimes[b]);
            });
    }
    ValidateAlphaKeys();
}

// Moves a lone key to time 0 as well as copying it to time 1, so its colour holds everywhere; a
// key given at 0.7 loses that time. Counts of two or more return untouched, with no check of the
// order.
void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

ColorRGBAf Gradient::Evaluate(float t) const
{
    // Lets SampleKeys blend three channels in one search while leaving out a, whose keys have
    // other times.
    struct Rgb
    {
        float r, g, b;
        Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
        Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    };
    // SetNumColorKeys stores what it is given, up to 255, so the count is capped here before it
    // indexes the slots.
    const int colorCount = std::min<int>(m_NumColorKeys, kMaxKeys);
    const int alphaCount = std::min<int>(m_NumAlphaKeys, kMaxKeys);
    const Rgb rgb = SampleKeys<Rgb>(m_ColorTimes, colorCount, m_Mode, t, [this](int i) {
        return Rgb{m_Keys[i].r, m_Keys[i].g, m_Keys[i].b};
    });
    const float a = SampleKeys<float>(m_AlphaTimes, alphaCount, m_Mode, t, [this](int i) { return m_Keys[i].a; });
    return ColorRGBAf(rgb.r, rgb.g, rgb.b, a);
}

void Gradient::EvaluateFour(const float t[4], ColorRGBAf out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = Evaluate(t[i]);
}

namespace
{
// One part (colour or alpha) of the named evaluations at one time.
template <int Channels, class GetValue>
void EvaluatePart(const uint16_t* times, int count, bool fixed, float t, float* out, GetValue get)
{
    if (count < 2)
    {
        for (int c = 0; c < Channels; ++c)
            out[c] = 1.0f;
        return;
    }
    const float first = times[0];
    const float last = times[count - 1];
    float u = t * 65535.0f;
    u = u > first ? (u < last ? u : last) : first;  // NaN takes the first key
    // Blending needs key j - 1, so its search starts at 1. It stops at the first key at or after
    // u, or at the last key.
    int j = fixed ? 0 : 1;
    while (j < count - 1 && static_cast<float>(times[j]) < u)
        ++j;
    float a[Channels];
    float b[Channels];
    get(j, b);
    if (fixed)
    {
        for (int c = 0; c < Channels; ++c)
            out[c] = b[c];
        return;
    }
    get(j - 1, a);
    // The floor avoids 0 / 0 when two keys share a time. For times 13107 and 39321 and u =
    // 19660.5, f is 6553.5 / 26214 = 0.25.
    const float d = std::max(static_cast<float>(times[j]) - static_cast<float>(times[j - 1]), 0.00001f);
    const float f = std::min((u - times[j - 1]) / d, 1.0f);
    for (int c = 0; c < Channels; ++c)
        out[c] = a[c] + f * (b[c] - a[c]);
}

// The key times of a gradient, copied once for the evaluations of several times.
struct NamedKeyTimes
{
    explicit NamedKeyTimes(const Gradient& g)
        : colorCount(std::min<int>(g.GetNumColorKeys(), Gradient::kMaxKeys)),
          alphaCount(std::min<int>(g.GetNumAlphaKeys(), Gradient::kMaxKeys))
    {
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            color[i] = g.GetColorTime(i);
            alpha[i] = g.GetAlphaTime(i);
        }
    }
    int colorCount, alphaCount;
    uint16_t color[Gradient::kMaxKeys];
    uint16_t alpha[Gradient::kMaxKeys];
};

ColorRGBAf EvaluateNamed(const Gradient& g, const NamedKeyTimes& times, bool fixed, float t)
{
    float rgb[3];
    float a;
    EvaluatePart<3>(times.color, times.colorCount, fixed, t, rgb, [&g](int i, float* v) {
        v[0] = g.GetKey(i).r;
        v[1] = g.GetKey(i).g;
        v[2] = g.GetKey(i).b;
    });
    EvaluatePart<1>(times.alpha, times.alphaCount, fixed, t, &a, [&g](int i, float* v) { v[0] = g.GetKey(i).a; });
    return ColorRGBAf(rgb[0], rgb[1], rgb[2], a);
}

ColorRGBAf EvaluateNamed(const Gradient& g, bool fixed, float t) { return EvaluateNamed(g, NamedKeyTimes(g), fixed, t); }

void EvaluateNamed4(const Gradient& g, bool fixed, const float t[4], Gradient::Channels4& out)
{
    // The key times once for the four evaluations.
    const NamedKeyTimes times(g);
    for (int i = 0; i < 4; ++i)
    {
        // Turns four colours into one array per channel, the layout of Channels4.
        const ColorRGBAf c = EvaluateNamed(g, times, fixed, t[i]);
        out.r[i] = c.r;
        out.g[i] = c.g;
        out.b[i] = c.b;
        out.a[i] = c.a;
    }
}
}

ColorRGBA32 Gradient::EvaluateBlend(float t) const
{
    return ColorRGBA32(EvaluateNamed(*this, false, t));
}

ColorRGBA32 Gradient::EvaluateFixed(float t) const
{
    return ColorRGBA32(EvaluateNamed(*this, true, t));
}

void Gradient::EvaluateBlend4(const float t[4], Channels4& out) const
{
    EvaluateNamed4(*this, false, t, out);
}

void Gradient::EvaluateFixed4(const float t[4], Channels4& out) const
{
    EvaluateNamed4(*this, true, t, out);
}

ColorRGBA32 EvaluateGradientColor32(const Gradient& gradient, float t)
{
    return gradient.GetMode() != Gradient::kModeBlend ? gradient.EvaluateFixed(t) : gradient.EvaluateBlend(t);
}

bool Gradient::operator==(const Gradient& o) const
{
    for (int i = 0; i < kMaxKeys; ++i)
        if (m_Keys[i] != o.m_Keys[i] || m_ColorTimes[i] != o.m_ColorTimes[i] || m_AlphaTimes[i] != o.m_AlphaTimes[i])
            return false;
    return m_NumColorKeys == o.m_NumColorKeys && m_NumAlphaKeys == o.m_NumAlphaKeys && m_Mode == o.m_Mode;
}

// Works in a fixed order: gather the key times, drop duplicates, shift them for fixed mode, sort,
// close with 1.0, then sample. The shift has to come before the closing 1.0, which stays exact.
void BuildOptimizedGradient(const Gradient& g, OptimizedGradient& table)
{
    float times[17];
    int n = 0;
    const int colorCount = std::min(g.GetNumColorKeys(), static_cast<int>(Gradient::kMaxKeys));
    const int alphaCount = std::min(g.GetNumAlphaKeys(), static_cast<int>(Gradient::kMaxKeys));
    for (int i = 0; i < colorCount; ++i)
        times[n++] = g.GetColorTime(i) * kInverse65535;
    for (int i = 0; i < alphaCount; ++i)
        times[n++] = g.GetAlphaTime(i) / 65535.0f;

    // Exact duplicates are replaced by the last entry.
    for (int i = 0; i < n; ++i)
    {
        // j stays put after a removal, because the entry moved in from the end has not been
        // compared yet. The order this disturbs is restored by the sort below.
        int j = i + 1;
        while (j < n)
        {
            if (times[j] == times[i])
            {
                times[j] = times[n - 1];
                --n;
            }
            else
                ++j;
        }
    }

    if (g.GetMode() == Gradient::kModeFixed)
        for (int i = 0; i < n; ++i)
            times[i] -= kInverse65535;

    if (n < 2)
        times[n++] = 1.0f;
    else
    {
        GnomeSort(n, [&](int a, int b) { return times[a] < times[b]; },
                  [&](int a, int b) { std::swap(times[a], times[b]); });
        // Sixteen times fill the table, so the largest gives way to the closing 1.0; with fewer
        // there is room to append it. Five distinct times give n = 6, and both 15 and 16 give 16.
        if (n > 15)
            times[n - 1] = 1.0f;
        else
            times[n++] = 1.0f;
    }

    // Rounds up to whole groups of four, so n = 6 gives 8.
    const int padded = (n + 3) & ~3;
    // The padding must be in place before the sampling loop, which reads complete groups and so
    // goes past n.
    for (int i = 0; i < 16; ++i)
        table.times[i] = i < n ? times[i] : 1.0f;
    for (int group = 0; group < padded; group += 4)
    {
        ColorRGBAf colors[4];
        g.EvaluateFour(&table.times[group], colors);
        for (int k = 0; k < 4; ++k)
            table.colors[group + k].Set(colors[k]);
    }
    // Entry padded - 1 was sampled at time 1.0, so the rest of the table repeats the gradient's
    // end colour.
    for (int i = padded; i < 16; ++i)
        table.colors[i] = table.colors[padded > 0 ? padded - 1 : 0];
    table.count = n;
    // Times 0.25 and 0.75 give 2, which lets a reader find its position in the segment without
    // dividing.
    for (int k = 1; k < n && k < 16; ++k)
        table.inverseDeltas[k] = 1.0f / (table.times[k] - table.times[k - 1]);
    for (int k = n; k < 16; ++k)
        table.inverseDeltas[k] = 0.0f;
    table.inverseDeltas[0] = 0.0f;
}
