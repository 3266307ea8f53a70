#include "Runtime/Particles/ParticleCustomData.h"

#include "Runtime/Particles/ParticleSystem.h"

namespace
{
constexpr uint32_t kVectorSalt = 0x73A7F7BBu;  // + 4 x stream + component
constexpr uint32_t kColorSalt = 0x73A7F7BAu;   // - stream

ColorRGBAf GradientAt(const Gradient* gradient, float t)
{
    return gradient != nullptr ? gradient->Evaluate(t) : ColorRGBAf(1, 1, 1, 1);
}

ColorRGBAf EvaluateColor(const MinMaxGradient& color, float t, float r)
{
    switch (color.GetMode())
    {
        case 0:
            return color.maxColor;
        case 1:
            return GradientAt(color.GetMaxGradient(), t);
        case 2:
            return Lerp(color.minColor, color.maxColor, r);
        case 3:
            return Lerp(GradientAt(color.GetMinGradient(), t), GradientAt(color.GetMaxGradient(), t), r);
        default:
            return GradientAt(color.GetMaxGradient(), r);
    }
}
}  // namespace

void UpdateParticleCustomData(const CustomDataModule& module, ParticleStore& store, size_t from, size_t end)
{
    end = std::min(end, store.GetCount());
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
                const MinMaxCurve& curve = module.vectors[n][k];
                const uint32_t salt = kVectorSalt + 4 * n + static_cast<uint32_t>(k);
                for (size_t i = from; i < end; ++i)
                    out[k][i] = curve.Evaluate(store.agePercent[i] * 0.01f, RandomFromSeed(store.randomSeed[i], salt));
            }
        }
        else if (module.mode[n] == 2)
        {
            for (size_t i = from; i < end; ++i)
            {
                const ColorRGBAf c = EvaluateColor(module.color[n], store.agePercent[i] * 0.01f,
                                                   RandomFromSeed(store.randomSeed[i], kColorSalt - n));
                out[0][i] = c.r;
                out[1][i] = c.g;
                out[2][i] = c.b;
                out[3][i] = c.a;
            }
        }
    }
}
