#pragma once
// The managed namespace of the UI kit's classes: none (the kit's classes are global).
#include "Kits/Corvic/Object.h"

namespace NGUI
{
CV_NAMESPACE("");
}  // namespace NGUI
