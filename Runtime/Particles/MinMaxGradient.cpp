/*
 * Evaluates a particle colour setting, either plain colours or gradients, for four particles at a
 * time and returns 8-bit colours. The mode decides which gradients must exist: SetMode and a
 * reading Transfer create them, and the evaluation then dereferences them mostly without a check.
 * PickEvaluateFour turns the mode and the gradients' own modes into one template instance, which a
 * caller can keep for a whole loop. That choice goes stale as soon as the mode or a gradient's
 * mode changes.
 */
#include "Runtime/Particles/MinMaxGradient.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Serialize/TransferKinds.h"

// Existing gradients are overwritten in place and not freed, so pointers obtained from the getters
// stay valid.
void MinMaxGradient::Initialize(uint16_t mode)
{
    minColor = maxColor = ColorRGBAf(1, 1, 1, 1);
    if (m_MinGradient != nullptr)
        *m_MinGradient = Gradient();
    if (m_MaxGradient != nullptr)
        *m_MaxGradient = Gradient();
    SetMode(mode);
}

void MinMaxGradient::SetMode(uint16_t mode)
{
    // Stored first because UsesMax and UsesMin read it. The value is not range-checked here: a
    // mode of 5 creates no gradient and ends in the default case of EvaluateFour.
    minMaxState = mode;
    if (UsesMax())
        GetOrCreateMaxGradient();
    if (UsesMin())
        GetOrCreateMinGradient();
}

Gradient& MinMaxGradient::GetOrCreateMaxGradient()
{
    // The memory label has to match the one ReleaseGradients passes when deleting.
    if (m_MaxGradient == nullptr)
        m_MaxGradient = VEXRA_NEW(Gradient, MemLabel::Particles)();
    return *m_MaxGradient;
}

Gradient& MinMaxGradient::GetOrCreateMinGradient()
{
    if (m_MinGradient == nullptr)
        m_MinGradient = VEXRA_NEW(Gradient, MemLabel::Particles)();
    return *m_MinGradient;
}

// Clearing the pointers makes a second call harmless, including the one from the destructor. The
// mode is left as it is, so in a gradient mode SetMode or the GetOrCreate methods must run again
// before the next evaluation.
void MinMaxGradient::ReleaseGradients()
{
    if (m_MinGradient != nullptr)
        VEXRA_DELETE(m_MinGradient, MemLabel::Particles);
    m_MinGradient = nullptr;
    if (m_MaxGradient != nullptr)
        VEXRA_DELETE(m_MaxGradient, MemLabel::Particles);
    m_MaxGradient = nullptr;
}

void MinMaxGradient::BuildOptimizedGradients(OptimizedGradient& first, OptimizedGradient& second) const
{
    if (UsesMax())
        BuildOptimizedGradient(*m_MaxGradient, first);
    if (UsesMin())
        BuildOptimizedGradient(*m_MinGradient, second);
}

namespace
{
uint8_t ChannelToByte(float c)
{
    // Clamp (not a number to 0), scale, round by truncation after adding one half.
    const float clamped = c > 0.0f ? (c < 1.0f ? c : 1.0f) : 0.0f;
    // For example, 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.5, which truncates to 255.
    return static_cast<uint8_t>(static_cast<uint32_t>(clamped * 255.0f + 0.5f) & 0xFFu);
}

void ChannelsToColor32(const Gradient::Channels4& c, ColorRGBA32 out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = ColorRGBA32(ChannelToByte(c.r[i]), ChannelToByte(c.g[i]), ChannelToByte(c.b[i]),
                             ChannelToByte(c.a[i]));
}

// Fixed is resolved at compile time, and the gradient's own mode is not looked at here. Passing
// the matching flag is up to whoever picks the instance.
template <bool Fixed>
void GradientFour(const Gradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    if constexpr (Fixed)
        EvaluateGradientFourColor32Fixed(gradient, t, out);
    else
        EvaluateGradientFourColor32Blend(gradient, t, out);
}

int32_t RandomWeight(float r)
{
    // Truncation toward zero of r x 255; a value outside [0, 1] (not a number included) is held
    // at its nearest end so the conversion stays defined.
    const float scaled = r * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled < 255.0f ? static_cast<int32_t>(scaled) : 255;
}
}  // namespace

void EvaluateGradientFourColor32Blend(const Gradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    Gradient::Channels4 channels;
    gradient.EvaluateBlend4(t, channels);
    ChannelsToColor32(channels, out);
}

void EvaluateGradientFourColor32Fixed(const Gradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    Gradient::Channels4 channels;
    gradient.EvaluateFixed4(t, channels);
    ChannelsToColor32(channels, out);
}

void EvaluateGradientFourColor32(const Gradient& gradient, const float t[4], ColorRGBA32 out[4])
{
    if (gradient.GetMode() != Gradient::kModeBlend)
        EvaluateGradientFourColor32Fixed(gradient, t, out);
    else
        EvaluateGradientFourColor32Blend(gradient, t, out);
}

// A weight of 0 returns a exactly. From 0 to 255 with w = 255 the sum is 65025 + 128, which shifts
// down to 254; from 255 to 0 it is -65025 + 128, which shifts to -254 and leaves 1.
ColorRGBA32 LerpColor32(ColorRGBA32 a, ColorRGBA32 b, int32_t w)
{
    const auto lerp = [w](uint8_t x, uint8_t y) {
        // Widened to a signed type because the difference is negative whenever y is below x.
        const int32_t d = static_cast<int32_t>(y) - static_cast<int32_t>(x);
        // Arithmetic shift of a signed value: rounds toward minus infinity.
        return static_cast<uint8_t>((x + ((d * w + 128) >> 8)) & 0xFF);
    };
    return ColorRGBA32(lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b), lerp(a.a, b.a));
}

// Mode 0 ignores both inputs, mode 1 reads only t, mode 2 only r, and mode 3 both. The flags have
// no effect in the modes that do not go through GradientFour.
template <bool MinFixed, bool MaxFixed>
void MinMaxGradient::EvaluateFour(const float t[4], const float r[4], ColorRGBA32 out[4]) const
{
    switch (minMaxState)
    {
        case 0:
        {
            const ColorRGBA32 c(maxColor);
            out[0] = out[1] = out[2] = out[3] = c;
            return;
        }
        case 1:
            GradientFour<MaxFixed>(*m_MaxGradient, t, out);
            return;
        case 2:
        {
            const ColorRGBA32 a(minColor), b(maxColor);
            for (int i = 0; i < 4; ++i)
                out[i] = LerpColor32(a, b, RandomWeight(r[i]));
            return;
        }
        // Both gradients are sampled at the same time, and one weight per slot serves all four
        // channels, so the result lies between the two sampled colours.
        case 3:
        {
            ColorRGBA32 a[4], b[4];
            GradientFour<MinFixed>(*m_MinGradient, t, a);
            GradientFour<MaxFixed>(*m_MaxGradient, t, b);
            for (int i = 0; i < 4; ++i)
                out[i] = LerpColor32(a[i], b[i], RandomWeight(r[i]));
            return;
        }
        // The random value takes the place of the time here, so t has no influence on the colour.
        // The gradient's own mode is read on each call because PickEvaluateFour does not encode it
        // for this case.
        default:
            // A mode past 4 set directly created no gradient: the default (white) one stands in.
            if (m_MaxGradient == nullptr)
                out[0] = out[1] = out[2] = out[3] = ColorRGBA32(255, 255, 255, 255);
            else
                EvaluateGradientFourColor32(*m_MaxGradient, r, out);
            return;
    }
}

// The template body lives in this source file, so these instances are what other source files link
// against.
template void MinMaxGradient::EvaluateFour<false, false>(const float*, const float*, ColorRGBA32*) const;
template void MinMaxGradient::EvaluateFour<false, true>(const float*, const float*, ColorRGBA32*) const;
template void MinMaxGradient::EvaluateFour<true, false>(const float*, const float*, ColorRGBA32*) const;
template void MinMaxGradient::EvaluateFour<true, true>(const float*, const float*, ColorRGBA32*) const;

MinMaxGradient::EvaluateFourFunction MinMaxGradient::PickEvaluateFour() const
{
    // The mode is tested before the pointer is followed, because the min gradient may be null
    // outside mode 3. The next line guards the max gradient in the same way.
    const bool minFixed = minMaxState == 3 && m_MinGradient->GetMode() != Gradient::kModeBlend;
    const bool maxFixed = (minMaxState == 1 || minMaxState == 3) && m_MaxGradient->GetMode() != Gradient::kModeBlend;
    if (minFixed)
        return maxFixed ? &MinMaxGradient::EvaluateFour<true, true> : &MinMaxGradient::EvaluateFour<true, false>;
    return maxFixed ? &MinMaxGradient::EvaluateFour<false, true> : &MinMaxGradient::EvaluateFour<false, false>;
}

template <class TransferFunction>
void MinMaxGradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(minMaxState, "minMaxState");
    transfer.Align();
    // Must happen before UsesMax and UsesMin are asked below, since they decide which gradients
    // are read into the object.
    if (transfer.IsReading() && minMaxState > 4)
        minMaxState = 0;
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        // White is the starting value, so a colour that the reader leaves untouched stays white.
        ColorRGBA32 minBytes(255, 255, 255, 255), maxBytes(255, 255, 255, 255);
        transfer.Transfer(minBytes, "minColor");
        transfer.Transfer(maxBytes, "maxColor");
        minColor = minBytes.ToColorRGBAf();
        maxColor = maxBytes.ToColorRGBAf();
    }
    else
    {
        transfer.Transfer(minColor, "minColor");
        transfer.Transfer(maxColor, "maxColor");
    }
    // The mode was read straight into the field without SetMode, so the gradient may not exist yet
    // and is created here on demand.
    if (UsesMax())
        transfer.Transfer(GetOrCreateMaxGradient(), "maxGradient");
    else
    {
        // The field is transferred even when unused, which keeps the field sequence the same for
        // every mode. A gradient kept from an earlier mode is not written out.
        Gradient unused;
        transfer.Transfer(unused, "maxGradient");
    }
    if (UsesMin())
        transfer.Transfer(GetOrCreateMinGradient(), "minGradient");
    else
    {
        Gradient unused;
        transfer.Transfer(unused, "minGradient");
    }
}

template void MinMaxGradient::Transfer(StreamedBinaryWrite&);
template void MinMaxGradient::Transfer(StreamedBinaryRead&);
template void MinMaxGradient::Transfer(RemapPPtrTransfer&);
template void MinMaxGradient::Transfer(TypeTreeBuilder&);
template void MinMaxGradient::Transfer(CheckedBinaryReader&);
