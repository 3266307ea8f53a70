#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
GraphicsCaps s_GraphicsCaps;
}

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}
