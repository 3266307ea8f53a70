/*
 * Holds a widget's colour, size, depth and pivot and tells its panel when the drawing is out of
 * date. The setters compare first and raise the change count only for a real difference, so
 * setting the same value again costs no rebuild. An alpha change also marks the widgets below,
 * because their drawn alpha includes this one. Enabling, disabling and reparenting keep the widget
 * registered with its nearest panel.
 */
#include "Kits/NGUI/UIWidget.h"

#include <cmath>

#include "Kits/NGUI/UIPanel.h"

namespace NGUI
{
namespace
{
// The widgets below one whose alpha changed draw with it: they refill.
void MarkWidgetsBelow(UIWidget* widget)
{
    if (widget->CvEqualsNull())
        return;
    auto* below = cv::New<cv::List<UIWidget*>>();
    // The `true` includes inactive objects, so a hidden widget is marked too.
    widget->get_gameObject()->GetComponentsInChildren<UIWidget>(true, below);
    for (UIWidget* child : *below)
        if (child != widget)
            child->MarkAsChanged();
}
}  // namespace

void UIWidget::set_alpha(float value)
{
    const float alpha = ClampAlpha(value);
    // Compared after clamping, so a value that clamps to the present alpha changes nothing.
    if (alpha == mColor.a)
        return;
    mColor.a = alpha;
    MarkAsChanged();
    MarkWidgetsBelow(this);
}

void UIWidget::set_color(const ColorRGBAf& value)
{
    const ColorRGBAf color(value.r, value.g, value.b, ClampAlpha(value.a));
    if (color.r == mColor.r && color.g == mColor.g && color.b == mColor.b && color.a == mColor.a)
        return;
    // Taken before mColor is overwritten; a change of red, green or blue alone does not concern
    // the widgets below.
    const bool alphaChanged = color.a != mColor.a;
    mColor = color;
    MarkAsChanged();
    if (alphaChanged)
        MarkWidgetsBelow(this);
}

float UIWidget::GetParentAlpha()
{
    if (CvEqualsNull())
        return 1.0f;
    float alpha = 1.0f;
    for (VexraEngine::Transform* at = get_transform()->get_parent(); IsAlive(at); at = at->get_parent())
    {
        // The walk ends at the panel's own object, before any widget on that object is counted.
        // Between here and there, parents at 0.5 and 0.5 give 0.25.
        if (IsAlive(at->GetComponent<UIPanel>()))
            break;
        if (UIWidget* group = at->GetComponent<UIWidget>(); IsAlive(group))
            alpha *= group->mColor.a;
    }
    return alpha;
}

void UIWidget::ChangeSetting(int32_t& setting, int32_t value)
{
    if (value == setting)
        return;
    setting = value;
    MarkAsChanged();
}

void UIWidget::set_depth(int32_t value) { ChangeSetting(mDepth, value); }

void UIWidget::set_pivot(int32_t value)
{
    if (value < kTopLeft || value > kBottomRight || value == mPivot)
        return;
    // The widget moves so that its rectangle stays where it was (a widget without its engine
    // object, in the kit's own tests, has no place to keep).
    const Vector2f before = get_pivotOffset();
    ChangeSetting(mPivot, value);
    if (CvEqualsNull())
        return;
    const Vector2f after = get_pivotOffset();
    VexraEngine::Transform* transform = get_transform();
    const Vector3f scale = transform->get_localScale();
    Vector3f position = transform->get_localPosition();
    // From left (0) to centre (0.5) at width 100 and scale 1, x grows by 50, which cancels the
    // rectangle's shift from 0..100 to -50..50.
    position.x += (after.x - before.x) * static_cast<float>(mWidth) * scale.x;
    position.y += (after.y - before.y) * static_cast<float>(mHeight) * scale.y;
    transform->set_localPosition(position);
}

void UIWidget::SetDimensions(int32_t width, int32_t height)
{
    width = width < kMinSize ? kMinSize : width;
    height = height < kMinSize ? kMinSize : height;
    if (width == mWidth && height == mHeight)
        return;
    mWidth = width;
    mHeight = height;
    MarkAsChanged();
}

Vector2f UIWidget::get_pivotOffset() const
{
    // Pivots count row by row from the top: 5 (right) is column 2, row 1, giving (1, 0.5).
    const int32_t column = mPivot % 3;
    const int32_t row = mPivot / 3;
    return Vector2f(column * 0.5f, 1.0f - row * 0.5f);
}

Vector4f UIWidget::get_drawingDimensions() const
{
    const Vector2f offset = get_pivotOffset();
    // A 100 by 40 widget with offset (1, 0.5) spans -100..0 across and -20..20 up.
    const float left = -offset.x * static_cast<float>(mWidth);
    const float bottom = -offset.y * static_cast<float>(mHeight);
    return Vector4f(left, bottom, left + static_cast<float>(mWidth), bottom + static_cast<float>(mHeight));
}

void UIWidget::MakePixelPerfect()
{
    // A widget made without its engine object (the kit's own tests) has no transform to place.
    if (CvEqualsNull())
        return;
    VexraEngine::Transform* transform = get_transform();
    const Vector3f position = transform->get_localPosition();
    transform->set_localPosition(Vector3f(std::round(position.x), std::round(position.y), std::round(position.z)));
    const Vector3f scale = transform->get_localScale();
    // A mirrored x or y stays mirrored at -1, and a scale of 0 becomes 1.
    transform->set_localScale(Vector3f(scale.x < 0.0f ? -1.0f : 1.0f, scale.y < 0.0f ? -1.0f : 1.0f, 1.0f));
}

void UIWidget::OnEnable()
{
    if (CvEqualsNull())
        return;
    UIPanel* found = get_gameObject()->GetComponentInParent<UIPanel>();
    if (IsAlive(found))
        found->AddWidget(this);
}

void UIWidget::OnDisable()
{
    if (UIPanel* panel = get_panel())
        panel->RemoveWidget(this);
}

void UIWidget::OnTransformParentChanged()
{
    // A disabled widget is left alone here, since OnEnable looks for the panel anyway.
    if (CvEqualsNull() || !get_isActiveAndEnabled())
        return;
    UIPanel* found = get_gameObject()->GetComponentInParent<UIPanel>();
    if (!IsAlive(found))
    {
        if (UIPanel* panel = get_panel())
            panel->RemoveWidget(this);
        return;
    }
    found->AddWidget(this);
}

// The cast down from the base needs UIPanel's full definition, which the header only declares
// ahead.
UIPanel* UIWidget::get_panel() const { return static_cast<UIPanel*>(mPanel); }
}  // namespace NGUI
