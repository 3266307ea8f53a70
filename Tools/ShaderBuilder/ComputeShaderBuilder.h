#pragma once
// Compute shader assets: a description names the compute shader and its kernels, each a GLSL ES
// 3.1 compute file (without a #version line) that Mesa compiles and links at build time. The
// asset holds one platform variant, the OpenGL ES device (renderer 11) at level 3 (ES 3.1), with
// every kernel's stored text; the device reflects a kernel's resources when it first runs it.
//
//     computeshader "Hidden/Fill"                # the compute shader's name
//     kernel Fill Fill.comp                      # a kernel's name and file (relative to the description)
//
// One statement per line; '#' starts a comment; words with spaces are quoted.
#include <cstdint>
#include <string>
#include <vector>

class GlslCompiler;

struct ComputeKernelDescription
{
    std::string name;
    std::string file;
    int line = 0;
};

struct ComputeShaderDescription
{
    std::string name;
    std::vector<ComputeKernelDescription> kernels;
};

// False with "<line>: <reason>" for a malformed statement, a kernel named twice, or a description
// without a name or kernels.
bool ParseComputeShaderDescription(const std::string& text, ComputeShaderDescription& description, std::string& error);

// The ComputeShader object's stored bytes (native order); false with the file's messages when a
// kernel does not read or build.
bool BuildComputeShaderObject(const ComputeShaderDescription& description, const std::string& folder,
                              GlslCompiler& compiler, std::vector<uint8_t>& bytes, std::string& error);
