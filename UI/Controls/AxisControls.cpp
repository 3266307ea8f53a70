// The scrollbar's and the slider's shared direction rules.
#include "UI/Controls/AxisControls.h"

namespace VexraEngine::UI
{
// The two flips are decided separately. Going from 0 to 2 changes only the axis, 2 to 3 only the
// reversal along axis 1, and 0 to 3 runs both. The axis flip comes first because the second flip
// works on the new axis.
void AxisControls::TurnLayout(Transform* own, int32_t before, int32_t after)
{
    RectTransform* rect = cv::As<RectTransform>(own);
    if (cv::Ref<RectTransform>(rect) == nullptr)
        return;
    if (AxisOf(before) != AxisOf(after))
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (IsReversed(before) != IsReversed(after))
        RectTransformUtility::FlipLayoutOnAxis(rect, AxisOf(after), true, true);
}

bool AxisControls::StepOrMove(Selectable* control, EventSystems::AxisData* data, int32_t growth, float step,
                              float& delta)
{
    Selectable::RequireData(data);
    if (!control->IsActive() || !control->CanInteract())
    {
        // The qualified name bypasses virtual dispatch, so a control whose own OnMove override
        // calls this helper is not entered again.
        control->Selectable::OnMove(data);
        return false;
    }
    const bool horizontal = AxisOf(growth) == 0;
    const bool reversed = IsReversed(growth);
    bool steps = false;
    switch (data->navDirection)
    {
    case EventSystems::NavDirection::Left:
        // With growth 1 (toward left) and a step of 0.1, Left gives +0.1 and Right gives -0.1. The
        // value is written even when steps ends up false, so delta has meaning only on a true
        // result.
        delta = reversed ? step : -step;
        steps = horizontal && control->NeighbourLeft() == nullptr;
        break;
    case EventSystems::NavDirection::Right:
        delta = reversed ? -step : step;
        steps = horizontal && control->NeighbourRight() == nullptr;
        break;
    case EventSystems::NavDirection::Up:
        delta = reversed ? -step : step;
        steps = !horizontal && control->NeighbourUp() == nullptr;
        break;
    case EventSystems::NavDirection::Down:
        delta = reversed ? step : -step;
        steps = !horizontal && control->NeighbourDown() == nullptr;
        break;
    case EventSystems::NavDirection::None:
        return false;
    }
    if (!steps)
        control->Selectable::OnMove(data);
    return steps;
}

Selectable* AxisControls::Neighbour(Selectable* control, int32_t growth, EventSystems::NavDirection direction)
{
    const bool horizontalMove =
        direction == EventSystems::NavDirection::Left || direction == EventSystems::NavDirection::Right;
    // Left and Right are horizontal moves, so a control growing along axis 0 gets null for them
    // but still finds its neighbours for Up and Down. Other navigation modes skip this test and
    // use the selectable's own answer.
    if (control->get_navigation().navigationMode == NavigationMode::AllDirections &&
        (AxisOf(growth) == 0) == horizontalMove)
        return nullptr;
    switch (direction)
    {
    case EventSystems::NavDirection::Left:
        return control->Selectable::NeighbourLeft();
    case EventSystems::NavDirection::Right:
        return control->Selectable::NeighbourRight();
    case EventSystems::NavDirection::Up:
        return control->Selectable::NeighbourUp();
    case EventSystems::NavDirection::Down:
        return control->Selectable::NeighbourDown();
    case EventSystems::NavDirection::None:
        break;
    }
    return nullptr;
}
}  // namespace VexraEngine::UI
