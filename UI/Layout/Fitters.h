#pragma once
// The components that size their own rect:
//
// - AspectRatioFitter keeps the rect at a width-to-height ratio, deriving one side from the other
//   or fitting the rect inside (or around) its parent. It applies the fit at once on a change of a
//   setting or of the rect's size; its layout operations do nothing.
// - ContentSizeFitter sets the rect's width and/or height to the minimum or preferred layout size
//   of its object's size sources, in the layout pass (as a self driver, before the groups).
//
//     fitter->set_widthFit(SizeFitMode::Preferred);   // the width follows the content next pass
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/EventSystems/EventData.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
enum class AspectFitMode : int32_t
{
    NoFit = 0,
    HeightFromWidth = 1,
    WidthFromHeight = 2,
    InsideParent = 3,
    CoverParent = 4,
};
CV_ENUM(AspectFitMode)

class AspectRatioFitter final : public EventSystems::UIComponentBase, public ILayoutSelfDriver
{
public:
    AspectFitMode fitMode = AspectFitMode::NoFit;
    // Width divided by height; not checked (0 or below gives what the division gives).
    float ratio = 1.0f;
    RectTransform* m_OwnRect = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    AspectFitMode get_fitMode() const { return fitMode; }
    void set_fitMode(AspectFitMode value);
    float get_ratio() const { return ratio; }
    void set_ratio(float value);
    void MarkDirty() { ApplyFit(); }
    void ApplyLayoutHorizontal() override {}
    void ApplyLayoutVertical() override {}
    void OnEnable() override { MarkDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { ApplyFit(); }
    // The parent's rect size, (0, 0) when the parent is no live rect.
    Vector2f ParentSize();
    float SizeDeltaFor(float size, int32_t axis);

    CV_CLASS(AspectRatioFitter, EventSystems::UIComponentBase, CV_SERIALIZED(fitMode, ratio),
             CV_NONSERIALIZED(m_OwnRect), CV_INTERFACES(ILayoutSelfDriver),
             VEXRA_COMPONENT_MENU("Layout/Aspect Ratio Fitter", 142));

private:
    RectTransform* OwnRect();
    void ApplyFit();
};

enum class SizeFitMode : int32_t
{
    None = 0,
    Minimum = 1,
    Preferred = 2,
};
CV_ENUM(SizeFitMode)

class ContentSizeFitter final : public EventSystems::UIComponentBase, public ILayoutSelfDriver
{
public:
    SizeFitMode m_WidthFit = SizeFitMode::None;
    SizeFitMode m_HeightFit = SizeFitMode::None;
    RectTransform* m_OwnRect = nullptr;

    System::Object* CvObject() noexcept override { return this; }
    SizeFitMode get_widthFit() const { return m_WidthFit; }
    void set_widthFit(SizeFitMode value);
    SizeFitMode get_heightFit() const { return m_HeightFit; }
    void set_heightFit(SizeFitMode value);
    // Marks the layout for rebuild while active.
    void MarkDirty();
    void ApplyLayoutHorizontal() override { FitAxis(0); }
    void ApplyLayoutVertical() override { FitAxis(1); }
    void OnEnable() override { MarkDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { MarkDirty(); }

    CV_CLASS(ContentSizeFitter, EventSystems::UIComponentBase, CV_SERIALIZED(m_WidthFit, m_HeightFit),
             CV_NONSERIALIZED(m_OwnRect), CV_INTERFACES(ILayoutSelfDriver),
             VEXRA_COMPONENT_MENU("Layout/Content Size Fitter", 141));

private:
    RectTransform* OwnRect();
    void FitAxis(int32_t axis);
};
}  // namespace VexraEngine::UI
