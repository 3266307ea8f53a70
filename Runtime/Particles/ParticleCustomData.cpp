#include "Runtime/Particles/ParticleCustomData.h"

#include "Runtime/Particles/ParticleSystem.h"

// Named, so the area's batched units never meet two helpers of one name.
namespace customdata
{
constexpr uint32_t kVectorSalt = 0x73A7F7BBu;  // + 4 x stream + component
constexpr uint32_t kColorSalt = 0x73A7F7BAu;   // - stream

// One group of four particles: their normalized ages and seeds, and how many of the four lanes
// are particles of the range (the last group may be short; its free lanes repeat the first).
struct Group
{
    size_t first;
    size_t lanes;
    Float4 t;
    uint32_t seeds[4];
};

// Calls body(group) for the particles from..end four at a time. Only the range's lanes are
// written back (StoreLanes), so a range that ends before the count leaves the particles after it.
template <class Body>
void ForEachGroup(const ParticleStore& store, size_t from, size_t end, Body body)
{
    for (size_t i = from; i < end; i += 4)
    {
        Group g;
        g.first = i;
        g.lanes = std::min<size_t>(4, end - i);
        for (size_t l = 0; l < 4; ++l)
        {
            const size_t j = i + (l < g.lanes ? l : 0);
            g.t[static_cast<int>(l)] = store.agePercent[j] * 0.01f;
            g.seeds[l] = store.randomSeed[j];
        }
        body(g);
    }
}

void StoreLanes(const Float4& value, const Group& g, float* out)
{
    for (size_t l = 0; l < g.lanes; ++l)
        out[g.first + l] = value[static_cast<int>(l)];
}

// One vector component of the range, by the curve's mode (tested in this order: two constants, a
// constant, two pre-fitted curves, one pre-fitted curve, the keyed curves).
void WriteComponent(const MinMaxCurve& curve, uint32_t salt, const ParticleStore& store, size_t from, size_t end,
                    float* out)
{
    const MinMaxCurveState mode = curve.GetMode();
    if (mode == kMinMaxTwoConstants)
    {
        const Float4 lowest(curve.minScalar), span(curve.scalar - curve.minScalar);
        ForEachGroup(store, from, end,
                     [&](const Group& g) { StoreLanes(lowest + RandomFromSeeds(g.seeds, salt) * span, g, out); });
        return;
    }
    if (mode == kMinMaxConstant)
    {
        // The same value for every particle: no random number is drawn.
        std::fill(out + from, out + end, curve.scalar);
        return;
    }
    const CurveHolder* upper = curve.GetMaxHolder();
    const CurveHolder* lower = mode == kMinMaxTwoCurves ? curve.GetMinHolder() : nullptr;
    if (upper == nullptr || (mode == kMinMaxTwoCurves && lower == nullptr))
    {
        // A curve mode set without its curves: what MinMaxCurve::Evaluate answers for it.
        for (size_t i = from; i < end; ++i)
            out[i] = curve.Evaluate(store.agePercent[i] * 0.01f, RandomFromSeed(store.randomSeed[i], salt));
        return;
    }
    if (curve.IsOptimized())
    {
        if (lower != nullptr)
            ForEachGroup(store, from, end, [&](const Group& g) {
                const Float4 a = lower->optimized.Evaluate(g.t), b = upper->optimized.Evaluate(g.t);
                StoreLanes(a + RandomFromSeeds(g.seeds, salt) * (b - a), g, out);
            });
        else
            ForEachGroup(store, from, end, [&](const Group& g) { StoreLanes(upper->optimized.Evaluate(g.t), g, out); });
        return;
    }
    // The keyed curves with caches of this call's own (the curves' caches belong to no thread).
    AnimationCurve::Cache upperCache, lowerCache;
    const float scalar = curve.scalar;
    ForEachGroup(store, from, end, [&](const Group& g) {
        Float4 b, a;
        for (int l = 0; l < 4; ++l)
            b[l] = upper->curve.Evaluate(g.t[l], &upperCache) * scalar;
        if (lower == nullptr)
        {
            StoreLanes(b, g, out);
            return;
        }
        for (int l = 0; l < 4; ++l)
            a[l] = lower->curve.Evaluate(g.t[l], &lowerCache) * scalar;
        StoreLanes(a + RandomFromSeeds(g.seeds, salt) * (b - a), g, out);
    });
}

// A gradient at four times, blended or stepped: chosen once per stream from the gradient's mode.
using GradientFour = void (Gradient::*)(const float*, Gradient::Channels4&) const;
GradientFour PickGradientFour(const Gradient& g)
{
    return g.GetMode() != Gradient::kModeBlend ? &Gradient::EvaluateFixed4 : &Gradient::EvaluateBlend4;
}

void StoreChannels(const Gradient::Channels4& c, const Group& g, ParticleFloats* out)
{
    for (size_t l = 0; l < g.lanes; ++l)
    {
        out[0][g.first + l] = c.r[l];
        out[1][g.first + l] = c.g[l];
        out[2][g.first + l] = c.b[l];
        out[3][g.first + l] = c.a[l];
    }
}

void FillColor(const ColorRGBAf& c, size_t from, size_t end, ParticleFloats* out)
{
    std::fill(out[0].data() + from, out[0].data() + end, c.r);
    std::fill(out[1].data() + from, out[1].data() + end, c.g);
    std::fill(out[2].data() + from, out[2].data() + end, c.b);
    std::fill(out[3].data() + from, out[3].data() + end, c.a);
}

// min + r (max - min), channel by channel.
void Between(const Gradient::Channels4& lo, const Gradient::Channels4& hi, const Float4& r, Gradient::Channels4& out)
{
    for (int l = 0; l < 4; ++l)
    {
        out.r[l] = lo.r[l] + r[l] * (hi.r[l] - lo.r[l]);
        out.g[l] = lo.g[l] + r[l] * (hi.g[l] - lo.g[l]);
        out.b[l] = lo.b[l] + r[l] * (hi.b[l] - lo.b[l]);
        out.a[l] = lo.a[l] + r[l] * (hi.a[l] - lo.a[l]);
    }
}

void Splat(const ColorRGBAf& c, Gradient::Channels4& out)
{
    for (int l = 0; l < 4; ++l)
    {
        out.r[l] = c.r;
        out.g[l] = c.g;
        out.b[l] = c.b;
        out.a[l] = c.a;
    }
}

// The colour stream of the range, by the colour's mode; a gradient the mode needs but that does not
// exist (a mode stored directly) reads as white.
void WriteColor(const MinMaxGradient& color, uint32_t salt, const ParticleStore& store, size_t from, size_t end,
                ParticleFloats* out)
{
    const uint16_t mode = color.GetMode();
    const Gradient* upper = color.GetMaxGradient();
    const Gradient* lower = color.GetMinGradient();
    const ColorRGBAf white(1, 1, 1, 1);
    switch (mode)
    {
        case 0:
            FillColor(color.maxColor, from, end, out);
            return;
        case 1:
        {
            if (upper == nullptr)
                return FillColor(white, from, end, out);
            const GradientFour at = PickGradientFour(*upper);
            ForEachGroup(store, from, end, [&](const Group& g) {
                Gradient::Channels4 c;
                (upper->*at)(g.t.v, c);
                StoreChannels(c, g, out);
            });
            return;
        }
        case 2:
        {
            Gradient::Channels4 lo, hi;
            Splat(color.minColor, lo);
            Splat(color.maxColor, hi);
            ForEachGroup(store, from, end, [&](const Group& g) {
                Gradient::Channels4 c;
                Between(lo, hi, RandomFromSeeds(g.seeds, salt), c);
                StoreChannels(c, g, out);
            });
            return;
        }
        case 3:
        {
            // Which of the two gradients steps is decided here, once for the stream.
            Gradient::Channels4 whiteLanes;
            Splat(white, whiteLanes);
            const GradientFour lowAt = lower != nullptr ? PickGradientFour(*lower) : nullptr;
            const GradientFour highAt = upper != nullptr ? PickGradientFour(*upper) : nullptr;
            ForEachGroup(store, from, end, [&](const Group& g) {
                Gradient::Channels4 lo = whiteLanes, hi = whiteLanes, c;
                if (lower != nullptr)
                    (lower->*lowAt)(g.t.v, lo);
                if (upper != nullptr)
                    (upper->*highAt)(g.t.v, hi);
                Between(lo, hi, RandomFromSeeds(g.seeds, salt), c);
                StoreChannels(c, g, out);
            });
            return;
        }
        default:
        {
            // A random colour of the gradient: the gradient at the particle's random number.
            if (upper == nullptr)
                return FillColor(white, from, end, out);
            const GradientFour at = PickGradientFour(*upper);
            ForEachGroup(store, from, end, [&](const Group& g) {
                Gradient::Channels4 c;
                const Float4 r = RandomFromSeeds(g.seeds, salt);
                (upper->*at)(r.v, c);
                StoreChannels(c, g, out);
            });
            return;
        }
    }
}
}  // namespace customdata

void UpdateParticleCustomData(const CustomDataModule& module, ParticleStore& store, size_t from, size_t end)
{
    end = std::min(end, store.GetCount());
    if (from >= end)
        return;
    for (uint32_t n = 0; n < 2; ++n)
    {
        if (!store.hasCustomData[n])
            continue;
        ParticleFloats* out = store.customData[n];
        if (module.mode[n] == 1)
        {
            const int32_t components = std::clamp(module.vectorComponentCount[n], 1, 4);
            for (int32_t k = 0; k < components; ++k)
            {
                const uint32_t salt = customdata::kVectorSalt + 4 * n + static_cast<uint32_t>(k);
                customdata::WriteComponent(module.vectors[n][k], salt, store, from, end, out[k].data());
            }
        }
        else if (module.mode[n] == 2)
            customdata::WriteColor(module.color[n], customdata::kColorSalt - n, store, from, end, out);
    }
}
