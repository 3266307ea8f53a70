#pragma once
// What the OpenGL ES device holds between binding a pass's program and drawing with it: the bound
// GLSL program, its parameter block and value buffer, and the six built-in matrix entries (world,
// inverse world, view, inverse view, device projection, view-projection), each pointing at the
// block's record of that matrix and, for a matrix in a constant buffer, the index of that buffer in
// the device's set. Part of GfxDeviceGLES; used on the context's thread.
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GlslGpuProgramGLES;

enum : int32_t { kGlesBuiltinMatrixCount = 6 };

struct GlesBuiltinMatrixEntry
{
    bool used = false;
    const BuiltinMatrixParameter* record = nullptr;
    int32_t constantBuffer = -1;   // -1: a plain uniform
};

struct GlesDrawState
{
    GlslGpuProgramGLES* program = nullptr;
    const GpuProgramParameters* parameters = nullptr;
    const uint8_t* values = nullptr;
    GlesBuiltinMatrixEntry matrices[kGlesBuiltinMatrixCount];
    // The values a sheet wrote for the bound program (SetShaderPropertiesCopied).
    GpuProgramParamValues sheetValues{MemLabel::GfxDevice};
    // The topology mismatch of a geometry stage is reported once.
    bool reportedTopologyMismatch = false;
};
