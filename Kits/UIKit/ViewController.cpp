#include "Kits/UIKit/ViewController.h"

#include <cmath>
#include <numbers>

namespace uikit
{
namespace
{
// The device angle of an interface orientation (1 portrait, 2 upside down, 3 and 4 landscape).
double AngleOf(int32_t orientation)
{
    switch (orientation)
    {
        case 2: return std::numbers::pi;
        case 3: return std::numbers::pi / 2;
        case 4: return -std::numbers::pi / 2;
        default: return 0;
    }
}
}  // namespace

bool ViewController::TransitionToOrientation(int32_t orientation)
{
    if (orientation < 1 || orientation > 4 || orientation == m_Orientation)
        return false;
    // The transform from the current interface to the new one; the callback reads the current
    // orientation before it changes.
    WillTransition(MakeRotation(AngleOf(orientation) - AngleOf(m_Orientation)));
    if ((SupportedInterfaceOrientations() & (1u << orientation)) == 0)
        return false;
    m_Orientation = orientation;
    return true;
}
}  // namespace uikit
