#pragma once
// A GLSL program of the OpenGL ES device: one text holding every stage of a shader variant
// ("#ifdef VERTEX" / "#ifdef FRAGMENT" ... blocks around a common part) split into its stages,
// patched for the running driver, compiled and linked into one GL program with the engine's
// vertex attributes bound to dense locations in a fixed table order.
//
//     GlslGpuProgramGLES program(api, source, "Hidden/Blit");
//     if (!program.IsSupported()) ...           // the reason went to the log; draws skip it
//     api.gl.glUseProgram(program.GetProgram());
//
// A program that fails to split (no vertex code), to compile or to link, or uses more attributes
// than the device has, reports why, holds no GL program and stays unsupported. Made and used on
// the thread that owns the GL context.
#include <cstdint>
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GpuProgram.h"

class GlApi;

// The stage texts of a combined source: vertex, fragment, geometry, domain, hull (empty when absent).
struct GlslStageSources
{
    core::string vertex, fragment, geometry, domain, hull;
    uint32_t clipDistanceMask = 0;
};
GlslStageSources SplitStageSources(const core::string& source, bool clipDistances);
// The source with the default precision put after its "#version"/"#extension" header where it
// declares none (OpenGL ES levels only).
core::string PrepareFragmentSource(const core::string& source, int32_t level, bool highPrecision);

class GlslGpuProgramGLES final : public GpuProgram
{
public:
    GlslGpuProgramGLES(GlApi& api, const core::string& source, const char* shaderName);
    ~GlslGpuProgramGLES() override;

    uint32_t GetProgram() const { return m_Program; }
    // Bit n: ShaderChannel n is an input of the vertex stage.
    uint32_t GetChannelMask() const { return m_ChannelMask; }

private:
    bool Build(const core::string& source);
    bool BindVertexAttributes(const core::string& vertexSource);

    GlApi& m_Api;
    uint32_t m_Shaders[6] = {};
    uint32_t m_Program = 0;
    uint32_t m_ChannelMask = 0;
    uint32_t m_ClipDistanceMask = 0;
};
