#pragma once
// The capability record as the Metal device fills it for a kit device: almost every value is
// fixed; the GPU family, the system version, the sample counts the device takes and the texture
// descriptor's usage property decide the rest (the record's `metal` member among them).
//
//     InitMetalGraphicsCaps(GetGraphicsCaps(), device);   // before the device object is made
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace mtl
{
class MTLDevice;
}

// Prints "Initializing Metal device caps: <name>" and fills the record; fields it does not name keep
// their values.
void InitMetalGraphicsCaps(GraphicsCaps& caps, const mtl::MTLDevice& device);
