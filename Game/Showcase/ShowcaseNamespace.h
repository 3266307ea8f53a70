#pragma once
// The managed namespace of the showcase assembly's classes (C++ namespace Showcase).
#include "Kits/Corvic/Object.h"

namespace Showcase
{
CV_NAMESPACE("Showcase");
}  // namespace Showcase
