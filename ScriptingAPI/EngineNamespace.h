#pragma once
// The managed namespace of the engine assembly's classes, declared once for every header that
// adds classes to it.
#include "Kits/Corvic/Object.h"

namespace VexraEngine
{
CV_NAMESPACE("VexraEngine");
}  // namespace VexraEngine
