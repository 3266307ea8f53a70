/*
 * Creates, copies, edits and converts the settings record of a line strip. Widths are kept as
 * curve values relative to one multiplier, so the width functions at the end multiply on reading
 * and divide on writing. Those functions and the clamp write straight into the record they are
 * given, which means a caller must already hold it alone, by way of Unshare.
 */
#include "Runtime/Graphics/LineParameters.h"

#include <algorithm>

LineParameters::LineParameters(MemoryLabel label) : ThreadSharedObject(label), widthCurve(label)
{
    Reset();
}

LineParameters::LineParameters(const LineParameters& other, MemoryLabel label)
    : ThreadSharedObject(label),
      widthMultiplier(other.widthMultiplier),
      widthCurve(label),
      colorGradient(other.colorGradient),
      numCornerVertices(other.numCornerVertices),
      numCapVertices(other.numCapVertices),
      alignment(other.alignment),
      textureMode(other.textureMode)
{
    // The curve is first built with the new label and then assigned, so the copy has its own keys
    // and stays tied to its own label.
    widthCurve = other.widthCurve;
}

void LineParameters::Reset()
{
    widthMultiplier = 1.0f;
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(AnimationCurve::Key(0.0f, 1.0f));
    colorGradient = Gradient();
    const Gradient::ColorKey colors[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
    numCornerVertices = 0;
    numCapVertices = 0;
    alignment = 0;
    textureMode = 0;
}

LineParameters* LineParameters::Unshare(LineParameters* parameters)
{
    if (parameters->GetRefCount() == 1)
        return parameters;
    // The label is read and the copy finished before Release, because another holder may let go
    // meanwhile and the old record may then be gone.
    const MemoryLabel label = parameters->GetMemoryLabel();
    LineParameters* copy = VEXRA_NEW(LineParameters, label)(*parameters, label);
    parameters->Release(label);
    return copy;
}

void LineParameters::ConvertVersion1(float startWidth, float endWidth, ColorRGBA32 startColor, ColorRGBA32 endColor)
{
    const float larger = endWidth > startWidth ? endWidth : startWidth;
    // A multiplier of at least 1 keeps the divisions below defined and the keys at 1 or less.
    // Widths 2 and 4 give multiplier 4 with keys 0.5 and 1; widths 0.2 and 0.5 keep multiplier 1
    // and are stored as they are.
    widthMultiplier = larger > 1.0f ? larger : 1.0f;
    widthCurve.RemoveKeys(0, widthCurve.GetKeyCount());
    widthCurve.AddKey(AnimationCurve::Key(0.0f, startWidth / widthMultiplier));
    widthCurve.AddKey(AnimationCurve::Key(1.0f, endWidth / widthMultiplier));
    const ColorRGBAf start = startColor.ToColorRGBAf();
    const ColorRGBAf end = endColor.ToColorRGBAf();
    const Gradient::ColorKey colors[2] = {{start, 0.0f}, {end, 1.0f}};
    const Gradient::AlphaKey alphas[2] = {{start.a, 0.0f}, {end.a, 1.0f}};
    colorGradient.SetColorKeys(colors, 2);
    colorGradient.SetAlphaKeys(alphas, 2);
}

void ClampLineParameters(LineParameters& parameters)
{
    parameters.widthMultiplier = parameters.widthMultiplier > 0.0f ? parameters.widthMultiplier : 0.0f;
    parameters.numCornerVertices = std::clamp(parameters.numCornerVertices, 0, 90);
    parameters.numCapVertices = std::clamp(parameters.numCapVertices, 0, 90);
}

namespace
{
// Turns a real width into a curve value: width 3 with multiplier 2 is stored as 1.5.
float StoredWidth(const LineParameters& parameters, float width)
{
    return parameters.widthMultiplier != 0.0f ? width / parameters.widthMultiplier : 0.0f;
}
}  // namespace

float GetLineStartWidth(const LineParameters& parameters)
{
    const AnimationCurve& curve = parameters.widthCurve;
    return (curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 1.0f) * parameters.widthMultiplier;
}

float GetLineEndWidth(const LineParameters& parameters)
{
    const AnimationCurve& curve = parameters.widthCurve;
    return (curve.GetKeyCount() > 0 ? curve.GetKey(curve.GetKeyCount() - 1).value : 1.0f) * parameters.widthMultiplier;
}

void SetLineStartWidth(LineParameters& parameters, float width)
{
    AnimationCurve& curve = parameters.widthCurve;
    const float value = StoredWidth(parameters, width);
    if (curve.GetKeyCount() == 0)
        curve.AddKey(AnimationCurve::Key(0.0f, value));
    else
        curve.GetKey(0).value = value;
    // The key was changed in place through a reference, so what the curve has cached from the old
    // value must be dropped.
    curve.InvalidateCache();
}

void SetLineEndWidth(LineParameters& parameters, float width)
{
    AnimationCurve& curve = parameters.widthCurve;
    const float value = StoredWidth(parameters, width);
    if (curve.GetKeyCount() == 0)
        curve.AddKey(AnimationCurve::Key(0.0f, 1.0f));
    // With a single key the end gets a key of its own, so the start width is left alone. An empty
    // curve set to 3 with multiplier 2 ends with keys (0, 1) and (1, 1.5).
    if (curve.GetKeyCount() > 1)
        curve.GetKey(curve.GetKeyCount() - 1).value = value;
    else
        curve.AddKey(AnimationCurve::Key(1.0f, value));
    curve.InvalidateCache();
}
