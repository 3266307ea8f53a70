/*
 * Clamps an alpha; the negated comparison also turns NaN into 0.
 */
#include "Kits/NGUI/UIRect.h"

namespace NGUI
{
float ClampAlpha(float value)
{
    return !(value > 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}  // namespace NGUI
