#pragma once
// The capability records a device without a GPU stands for, one per back end, so that tests run
// the same engine code under the values each back end fills in: OpenGL ES (an ES 3.2 context:
// texture origin at the bottom, clip depth -1..1, render textures resolved through a separate
// texture, 2 and 4 samples) and Metal (origin at the top, reversed depth, projection flipped for
// render textures, 2, 4 and 8 samples everywhere).
//
//     SpyGfxDevice device(kGfxRendererMetal);
//     ApplySpyCapsProfile(GetGraphicsCaps(), kGfxRendererMetal);
//
// Only the fields the back ends' detection writes are set; the texts and the GLES member are left
// as they are.
#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"

// renderer: kGfxRendererMetal for the Metal values, any other kind for the OpenGL ES ones.
void ApplySpyCapsProfile(GraphicsCaps& caps, int32_t renderer);
