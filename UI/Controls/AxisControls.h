#pragma once
// What the scrollbar and the slider share: the four growth directions (their axis and reversal),
// turning a rect transform's layout with a changed direction, and keys along the control's axis.
//
// - Directions: 0 toward right, 1 toward left, 2 toward top, 3 toward bottom; 0 and 1 are
//   horizontal (axis 0), 1 and 3 reversed.
// - A move along the control's axis steps its value when no explicit neighbour lies that way
//   (KeyStepDelta answers the signed step, or false to leave the move to the selectable); with the
//   navigation mode AllDirections the automatic neighbours along the axis are none, so the arrow
//   keys along the control move its value.
#include <cstdint>

#include "ScriptingAPI/EngineObjectClasses.h"
#include "UI/Controls/Selectable.h"

namespace VexraEngine::UI
{
struct AxisControls
{
    static int32_t AxisOf(int32_t direction) { return direction == 0 || direction == 1 ? 0 : 1; }
    static bool IsReversed(int32_t direction) { return direction == 1 || direction == 3; }
    // With layouts included: flips the rect's layout axes when the axis changed, then its layout
    // on the new axis when the reversal changed (positions kept, children too). Nothing for a
    // transform that is not a rect transform.
    static void TurnLayout(Transform* own, int32_t before, int32_t after);
    // A move: true with the signed step (+step toward growth) when the active, interactive control
    // is to step its value; otherwise the selectable's move has run (None does nothing).
    static bool StepOrMove(Selectable* control, EventSystems::AxisData* data, int32_t growth, float step,
                           float& delta);
    // The selectable's neighbour in the direction, none along the control's axis under
    // AllDirections.
    static Selectable* Neighbour(Selectable* control, int32_t growth, EventSystems::NavDirection direction);
};
}  // namespace VexraEngine::UI
