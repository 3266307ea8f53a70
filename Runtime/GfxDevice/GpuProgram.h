#pragma once
// One compiled shader program of a pass as the device sees it, its creation from the program type
// the shader system stores, and the cutting of one combined GLSL text into its stage texts.
//
// The program classes of the back ends (GLSL on OpenGL ES, Metal) derive from GpuProgram and are
// made through the factory functions their back end installs (SetGpuProgramFactories); until one
// is installed, programs of that kind are not created.
#include <cstddef>
#include <cstdint>

#include <vector>

#include "Runtime/Core/Containers/String.h"

class GpuProgramParameters;

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual bool IsSupported() const { return !m_NotSupported; }
    // What the program reads, as the back end reflected it (null when the back end keeps none),
    // and the ids of the property names among it.
    virtual const GpuProgramParameters* GetProgramParameters() const { return nullptr; }
    virtual const std::vector<int32_t>* GetReadPropertyIds() const { return nullptr; }

    int32_t m_ImplType = -1;
    bool m_NotSupported = false;
    bool m_Reserved = false;
    int32_t m_Flags = 1;
    int32_t m_Bindings[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// What program creation hands back besides the program: the binding groups of the Metal programs.
struct GpuProgramCreationOutput
{
    int32_t bindings[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The program types as the shader system stores them.
enum : int32_t
{
    kShaderGpuProgramUnknown = 0,
    kShaderGpuProgramNone = 1,
    kShaderGpuProgramGLSLFirst = 2,
    kShaderGpuProgramGLSLLast = 8,
    kShaderGpuProgramMetalVS = 23,
    kShaderGpuProgramMetalFS = 24,
    kShaderGpuProgramTypeCount = 26,
};

// A factory makes its programs with VEXRA_NEW(..., MemLabel::GfxDevice): DestroyGpuProgram frees
// them with that label.
using GpuProgramFactory = GpuProgram* (*)(int32_t programType, const core::string& source,
                                          GpuProgramCreationOutput& output);
struct GpuProgramFactories
{
    GpuProgramFactory glsl = nullptr;    // OpenGL ES renderers
    GpuProgramFactory metal = nullptr;   // the Metal renderer
};
// Installed by the back ends (or tests); null clears them.
void SetGpuProgramFactories(const GpuProgramFactories* factories);

// The program for a type on the given renderer, or null: an unknown type (0, or 26 and above)
// reports "GpuProgram creation error: shader program type is unrecognised. You might have a
// precompiled shader asset from an old Vexra version." once per call; every other unsupported
// combination is null without a message.
GpuProgram* CreateGpuProgramForRenderer(int32_t renderer, int32_t programType, const core::string& source,
                                        GpuProgramCreationOutput& output);

// Whether the type cannot run on the current device (the shader system then treats the pass as
// unsupported). Types the device cannot name at all are left to CreateGpuProgram's report.
bool IsGpuProgramTypeUnsupported(int32_t programType);

// The text of every "#ifdef <stage>" block of source (from right after the directive up to its
// closing "#endif", nested conditionals included), concatenated. When remainder is given it
// receives the source without those blocks. A block without a closing "#endif" is left in place.
core::string ExtractShaderStage(const char* stageName, const core::string& source, core::string* remainder);

// outEndsWithIndex: the name is at least 4 characters long and ends in "[0]". The result is that
// flag or arraySize > 1.
bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* outEndsWithIndex);
