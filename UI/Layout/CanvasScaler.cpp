// The canvas scaler's modes and the pushed values.
#include "UI/Layout/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace VexraEngine::UI
{
namespace
{
// Keeps the divisors in ApplyScreenRelative off zero while preserving the sign: 0 and negative
// zero give 0.00001, and -0.000005 gives -0.00001.
float AwayFromZero(float value)
{
    constexpr float kSmallest = 0.00001f;
    if (value > -kSmallest && value < kSmallest)
        return std::signbit(value) && value != 0.0f ? -kSmallest : kSmallest;
    return value;
}
}  // namespace

void CanvasScaler::set_designResolution(Vector2f value)
{
    designResolution = Vector2f(AwayFromZero(value.x), AwayFromZero(value.y));
}

float CanvasScaler::UnitsPerInch(PhysicalUnit unit)
{
    switch (unit)
    {
    case PhysicalUnit::Centimetre:
        return 2.54f;
    case PhysicalUnit::Millimetre:
        return 25.4f;
    case PhysicalUnit::Inch:
        return 1.0f;
    case PhysicalUnit::Point:
        return 72.0f;
    case PhysicalUnit::Pica:
        return 6.0f;
    default:
        return 1.0f;
    }
}

void CanvasScaler::OnEnable()
{
    // Looked up before Refresh, which does nothing without a canvas. Refresh uses this stored
    // pointer and does not search again.
    m_Canvas = GetComponent<Canvas>();
    Refresh();
}

void CanvasScaler::OnDisable()
{
    // Goes through the same change check as the modes, so a canvas last given 1 and 100 is not
    // touched.
    SetCanvasScaleFactor(1.0f);
    SetCanvasReferencePixelsPerUnit(100.0f);
}

void CanvasScaler::Refresh()
{
    // A nested canvas is left alone; only a root canvas is scaled from here.
    if (cv::Ref<Canvas>(m_Canvas) == nullptr || !m_Canvas->get_isRootCanvas())
        return;
    // Mode 2 is world space, where the canvas is not sized by the screen, so scalingMode is not
    // consulted.
    if (m_Canvas->get_renderMode() == 2)
    {
        ApplyWorldSpace();
        return;
    }
    switch (scalingMode)
    {
    case ScalingMode::FixedPixels:
        ApplyFixedPixels();
        break;
    case ScalingMode::ScreenRelative:
        ApplyScreenRelative();
        break;
    case ScalingMode::FixedPhysical:
        ApplyFixedPhysical();
        break;
    default:
        break;
    }
}

void CanvasScaler::ApplyWorldSpace()
{
    SetCanvasScaleFactor(bitmapPixelsPerUnit);
    SetCanvasReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPixels()
{
    SetCanvasScaleFactor(scaleFactor);
    SetCanvasReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::ApplyScreenRelative()
{
    Vector2f screen(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    const int32_t display = m_Canvas->get_targetDisplay();
    // Display 0 keeps the main screen's size, and so does an index beyond the connected displays.
    if (cv::Array<Display*>* displays = Display::get_displays();
        display >= 1 && displays != nullptr && display < displays->Length())
        screen = Vector2f(static_cast<float>((*displays)[display]->get_renderingWidth()),
                          static_cast<float>((*displays)[display]->get_renderingHeight()));
    // For a 1920 by 1080 screen and an 800 by 600 design, rx is 2.4 and ry is 1.8, so FitWhole
    // gives 1.8 and CoverWhole 2.4.
    const float rx = screen.x / designResolution.x;
    const float ry = screen.y / designResolution.y;
    float scale = 0.0f;
    switch (screenMatchMode)
    {
    case ScreenMatchMode::WeightedMatch:
    {
        // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 become 1 and
        // -1, and weight 0.5 gives 0, a scale of 1, where a plain average would give 1.25.
        const float a = std::log(rx) / std::log(2.0f);
        const float b = std::log(ry) / std::log(2.0f);
        // The setter stores the weight unclamped, so it is limited here; 0 follows the width and 1
        // the height.
        const float w = std::clamp(widthHeightWeight, 0.0f, 1.0f);
        scale = std::pow(2.0f, a + (b - a) * w);
        break;
    }
    case ScreenMatchMode::FitWhole:
        scale = std::min(rx, ry);
        break;
    case ScreenMatchMode::CoverWhole:
        scale = std::max(rx, ry);
        break;
    default:
        break;
    }
    SetCanvasScaleFactor(scale);
    SetCanvasReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::ApplyFixedPhysical()
{
    float dpi = Screen::get_dpi();
    if (dpi == 0.0f)
        dpi = assumedScreenDpi;
    const float unit = UnitsPerInch(physicalUnit);
    // At 96 DPI in points the scale is 96 / 72, about 1.33; with 100 reference pixels and
    // spriteDpi 96, the next line pushes 100 * 72 / 96 = 75.
    SetCanvasScaleFactor(dpi / unit);
    SetCanvasReferencePixelsPerUnit(referencePixelsPerUnit * unit / spriteDpi);
}

void CanvasScaler::SetCanvasScaleFactor(float value)
{
    if (value == m_LastScaleFactor)
        return;
    // A scaler whose canvas was never found (or is gone) has nothing to push to.
    if (cv::Ref<Canvas>(m_Canvas) == nullptr)
        return;
    m_Canvas->set_scaleFactor(value);
    // Remembered only after a push, so a value skipped for want of a canvas is tried again on the
    // next call.
    m_LastScaleFactor = value;
}

void CanvasScaler::SetCanvasReferencePixelsPerUnit(float value)
{
    // Compared with the last value pushed from here, not with the canvas's own, so a change made
    // to the canvas elsewhere is not noticed.
    if (value == m_LastReferencePixelsPerUnit)
        return;
    if (cv::Ref<Canvas>(m_Canvas) == nullptr)
        return;
    m_Canvas->set_referencePixelsPerUnit(value);
    m_LastReferencePixelsPerUnit = value;
}
}  // namespace VexraEngine::UI
