#pragma once
// The OpenGL ES capability detection: fills the GLES part of the capability record from the live
// context (version, limits, extensions) once the entry points are loaded, and lowers the device
// level to what the context supports. A feature is marked usable only when the context reports it
// and every entry point it calls was resolved, so callers test the flag and never a slot.
#include <cstdint>
#include "Runtime/GfxDevice/GraphicsCaps.h"

struct GlEntryPoints;
class GlTranslation;

void InitGraphicsCapsGLES(const GlEntryPoints& gl, GraphicsCaps& caps, int32_t* level);

// The render-texture formats, by test renders where the level and extensions allow them (needs the
// format tables of the final level). Leaves the bindings it touches as they were.
void InitRenderTextureFormatsGLES(const GlEntryPoints& gl, const GlTranslation& translation, GraphicsCaps& caps);
