#pragma once
// The canvas scaler: on a root canvas's object, works out the canvas's scale factor and reference
// pixels per unit every frame and pushes them to the canvas when they changed (setting the scale
// factor rebuilds the canvas's layout, so equal values are not pushed):
//
// - FixedPixels: scaleFactor as set.
// - ScreenRelative: the screen (or, for a canvas on display 1 or later that exists, that display's
//   rendering size) against designResolution: width and height ratios blended on a log scale by
//   widthHeightWeight, or the smaller (FitWhole) or larger (CoverWhole) ratio.
// - FixedPhysical: the screen's DPI (assumedScreenDpi when it reports none) over the unit's count
//   per inch; sprites at spriteDpi.
// A world-space canvas takes bitmapPixelsPerUnit. Disabling puts the canvas back to 1 and 100.
//
//     scaler->set_scalingMode(ScalingMode::ScreenRelative);   // pushed in the next Update
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/EventSystems/EventData.h"

namespace VexraEngine::UI
{
enum class ScalingMode : int32_t
{
    FixedPixels = 0,
    ScreenRelative = 1,
    FixedPhysical = 2,
};
CV_ENUM(ScalingMode)

enum class ScreenMatchMode : int32_t
{
    WeightedMatch = 0,
    FitWhole = 1,
    CoverWhole = 2,
};
CV_ENUM(ScreenMatchMode)

enum class PhysicalUnit : int32_t
{
    Centimetre = 0,
    Millimetre = 1,
    Inch = 2,
    Point = 3,
    Pica = 4,
};
CV_ENUM(PhysicalUnit)

class CanvasScaler : public EventSystems::UIComponentBase
{
public:
    ScalingMode scalingMode = ScalingMode::FixedPixels;
    float referencePixelsPerUnit = 100.0f;
    float scaleFactor = 1.0f;
    Vector2f designResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::WeightedMatch;
    float widthHeightWeight = 0.0f;
    PhysicalUnit physicalUnit = PhysicalUnit::Point;
    float assumedScreenDpi = 96.0f;
    float spriteDpi = 96.0f;
    float bitmapPixelsPerUnit = 1.0f;
    Canvas* m_Canvas = nullptr;
    float m_LastScaleFactor = 1.0f;
    float m_LastReferencePixelsPerUnit = 100.0f;

    ScalingMode get_scalingMode() const { return scalingMode; }
    void set_scalingMode(ScalingMode value) { scalingMode = value; }
    float get_referencePixelsPerUnit() const { return referencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { referencePixelsPerUnit = value; }
    float get_scaleFactor() const { return scaleFactor; }
    void set_scaleFactor(float value) { scaleFactor = value > 0.01f ? value : 0.01f; }
    Vector2f get_designResolution() const { return designResolution; }
    void set_designResolution(Vector2f value);
    ScreenMatchMode get_screenMatchMode() const { return screenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { screenMatchMode = value; }
    float get_widthHeightWeight() const { return widthHeightWeight; }
    void set_widthHeightWeight(float value) { widthHeightWeight = value; }
    PhysicalUnit get_physicalUnit() const { return physicalUnit; }
    void set_physicalUnit(PhysicalUnit value) { physicalUnit = value; }
    float get_assumedScreenDpi() const { return assumedScreenDpi; }
    void set_assumedScreenDpi(float value) { assumedScreenDpi = value; }
    float get_spriteDpi() const { return spriteDpi; }
    void set_spriteDpi(float value) { spriteDpi = value > 1.0f ? value : 1.0f; }
    float get_bitmapPixelsPerUnit() const { return bitmapPixelsPerUnit; }
    void set_bitmapPixelsPerUnit(float value) { bitmapPixelsPerUnit = value; }

    void OnEnable() override;
    // Puts the canvas back to 1 and 100; without a live canvas only the remembered values change.
    void OnDisable() override;
    virtual void Update() { Refresh(); }
    virtual void Refresh();
    virtual void ApplyWorldSpace();
    virtual void ApplyFixedPixels();
    virtual void ApplyScreenRelative();
    virtual void ApplyFixedPhysical();
    void SetCanvasScaleFactor(float value);
    void SetCanvasReferencePixelsPerUnit(float value);
    // The unit's count per inch (1 outside the known units).
    static float UnitsPerInch(PhysicalUnit unit);

    CV_CLASS(CanvasScaler, EventSystems::UIComponentBase,
             CV_SERIALIZED(scalingMode, referencePixelsPerUnit, scaleFactor, designResolution, screenMatchMode,
                           widthHeightWeight, physicalUnit, assumedScreenDpi, spriteDpi, bitmapPixelsPerUnit),
             CV_NONSERIALIZED(m_Canvas, m_LastScaleFactor, m_LastReferencePixelsPerUnit),
             VEXRA_COMPONENT_MENU("Layout/Canvas Scaler", 101));
};
}  // namespace VexraEngine::UI
