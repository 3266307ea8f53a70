#pragma once
// MinMaxGradient: the colour-or-gradient value of the particle colour settings. Modes
// ("minMaxState"): 0 one colour (maxColor), 1 a gradient (max), 2 a random pick between two
// colours, 3 a random pick between two gradients (max and min), 4 a random colour from a gradient
// (max). The gradients the mode uses always exist; one it no longer uses survives a change of mode
// until the value is destroyed. Gradients are heap objects under the particle label.
//
// Stored as "MinMaxGradient" version 2: "minMaxState" (UInt16, then aligned), "minColor",
// "maxColor", "maxGradient", "minGradient" (both gradients always present: a gradient the mode does
// not use goes to or from a discarded default one). Version 1 stored the colours as 8-bit
// "ColorRGBA32" values. A stored mode above 4 reads as one colour.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Gradient.h"

class MinMaxGradient
{
public:
    MinMaxGradient() = default;
    ~MinMaxGradient() { ReleaseGradients(); }
    MinMaxGradient(const MinMaxGradient&) = delete;
    MinMaxGradient& operator=(const MinMaxGradient&) = delete;

    static const char* GetTypeString() { return "MinMaxGradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Both colours white, existing gradients back to the default gradient, then SetMode.
    void Initialize(uint16_t mode);
    // Stores the mode and creates the gradients it uses.
    void SetMode(uint16_t mode);
    Gradient& GetOrCreateMaxGradient();
    Gradient& GetOrCreateMinGradient();
    void ReleaseGradients();
    // Pre-samples the gradients the mode uses: modes 1 and 4 fill first (from max), mode 3 first
    // and second (from min); modes 0 and 2 write nothing.
    void BuildOptimizedGradients(OptimizedGradient& first, OptimizedGradient& second) const;

    // The colours of four particle slots at the times t and the random values r (in [0, 1]), as
    // 8-bit colours, slot i in out[i]. The instance fixes the gradients' evaluation kind (the caller
    // picks it once before its loop, see PickEvaluateFour): minFixed for the min gradient of mode 3,
    // maxFixed for the max gradient of modes 1 and 3. Mode 4 reads the max gradient's own mode at
    // the random values; a mode above 4 is mode 4. Two colours blend as
    // a + (((b - a) x trunc(r x 255) + 128) >> 8), so r = 1 stops one step short of b.
    template <bool MinFixed, bool MaxFixed>
    void EvaluateFour(const float t[4], const float r[4], ColorRGBA32 out[4]) const;
    // The instance for this value's mode and gradient modes.
    using EvaluateFourFunction = void (MinMaxGradient::*)(const float*, const float*, ColorRGBA32*) const;
    EvaluateFourFunction PickEvaluateFour() const;

    uint16_t GetMode() const { return minMaxState; }
    const Gradient* GetMaxGradient() const { return m_MaxGradient; }
    const Gradient* GetMinGradient() const { return m_MinGradient; }

    ColorRGBAf minColor = ColorRGBAf(1, 1, 1, 1);
    ColorRGBAf maxColor = ColorRGBAf(1, 1, 1, 1);

private:
    bool UsesMax() const { return minMaxState == 1 || minMaxState == 3 || minMaxState == 4; }
    bool UsesMin() const { return minMaxState == 3; }

    Gradient* m_MinGradient = nullptr;
    Gradient* m_MaxGradient = nullptr;
    uint16_t minMaxState = 0;
};

// A gradient at four times in 8 bits (channels clamped to [0, 1], times 255, plus 0.5, truncated):
// blended, stepped, or by the gradient's own mode.
void EvaluateGradientFourColor32Blend(const Gradient& gradient, const float t[4], ColorRGBA32 out[4]);
void EvaluateGradientFourColor32Fixed(const Gradient& gradient, const float t[4], ColorRGBA32 out[4]);
void EvaluateGradientFourColor32(const Gradient& gradient, const float t[4], ColorRGBA32 out[4]);
// The 8-bit blend of a and b by weight w in 0..255: a + (((b - a) x w + 128) >> 8) per channel.
ColorRGBA32 LerpColor32(ColorRGBA32 a, ColorRGBA32 b, int32_t w);
