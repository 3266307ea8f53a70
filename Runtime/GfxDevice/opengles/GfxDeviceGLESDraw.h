#pragma once
// What the OpenGL ES device holds between binding a pass's program and drawing with it: the bound
// GLSL program, its parameter block and value buffer, and the six built-in matrix entries (world,
// inverse world, view, inverse view, device projection, view-projection), each pointing at the
// block's record of that matrix and, for a matrix in a constant buffer, the index of that buffer in
// the device's set. Part of GfxDeviceGLES; used on the context's thread.
#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GlslGpuProgramGLES;
class VertexDeclaration;

enum : int32_t { kGlesBuiltinMatrixCount = 6, kGlesAttributeBindingStreams = 4 };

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
    GpuProgramParamValues sheetValues = GpuProgramParamValues(MemLabel::GfxDevice);
    // The topology mismatch of a geometry stage is reported once.
    bool reportedTopologyMismatch = false;
};

// The vertex attributes the last draw pointed GL at, by everything that decided them: the
// declaration, the channels the program reads, the base vertex, the attribute count GL offers and
// each stream's GL buffer name and stride. A draw bringing the same while the GL layer's attribute
// epoch is still the one read after setting them skips setting them again: every call it leaves out
// would have been answered from the GL layer's cache. Draws that read the device's default-value
// streams (whose buffer may grow between draws) or that warned about too many attributes are never
// reused. Declarations live until the device destroys them all, which clears this record.
struct GlesAttributeBinding
{
    const VertexDeclaration* declaration = nullptr;   // nullptr: nothing to reuse
    uint32_t channelMask = 0;
    int32_t baseVertex = 0;
    int32_t streamCount = 0;
    int32_t maxAttributes = 0;
    uint64_t epoch = 0;
    uint32_t names[kGlesAttributeBindingStreams] = {};
    uint32_t strides[kGlesAttributeBindingStreams] = {};
};
