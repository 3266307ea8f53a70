#pragma once
// A GLSL program of the OpenGL ES device: one text holding every stage of a shader variant
// ("#ifdef VERTEX" / "#ifdef FRAGMENT" ... blocks around a common part) split into its stages,
// patched for the running driver, compiled and linked into one GL program with the engine's
// vertex attributes bound to dense locations in a fixed table order, then reflected into its
// parameter set (value uniforms, uniform blocks, samplers, images, storage blocks and counters).
//
//     GlslGpuProgramGLES program(api, source, "Hidden/Blit", &device);
//     if (!program.IsSupported()) ...           // the reason went to the log; draws skip it
//     GpuProgramParamValues values;             // before each draw:
//     PrepareValues(program.GetParameters(), &local, &global, values, nullptr, nullptr);
//     program.ApplyGpuProgramParameters(device, values.data(), values.data() + values.size());
//
// ApplyGpuProgramParameters makes the program current, uploads the uniforms whose values changed
// since the program last sent them (each program keeps a cache of what GL holds, seeded with NaN
// so that the first value of every uniform goes out), writes constant-buffer values into the
// device's uniform buffer set and binds it (only changed bytes mark a buffer dirty), binds the
// textures through SetTextures and the compute buffers through the device's compute state.
//
// A program that fails to split (no vertex code), to compile or to link, uses more attributes
// than the device has or more textures than it has units, reports why, holds no GL program (or
// none that draws) and stays unsupported. Made and used on the thread that owns the GL context.
#include <cstdint>
#include <vector>
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

class GlApi;
class GfxDeviceGLES;

// The text types the parameters carry (ValueParameter::baseType).
enum : int32_t
{
    kGlslParamFloat = 0,
    kGlslParamInt = 1,
    kGlslParamBool = 2,
    kGlslParamUInt = 5,
};
// ValueParameter::flags of a matrix uploaded as an array of column vectors.
inline constexpr uint8_t kGlslMatrixAsVectors = 2;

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
// The source with "#define VEXRA_ADRENO_ES3 1" after its "#version"/"#extension" header.
core::string InsertAdrenoDefine(const core::string& source);

// The NVIDIA patch of vertex code on devices without vertex textures: the "#extension" line before
// the first "GL_OES_EGL_image_external" is taken out (up to its newline, or the end).
core::string WithoutExternalImageExtension(const core::string& source);

// Fills params from a linked program, which must be current (samplers get their units with
// glUniform1i). used collects the ids of the names read. Shared by graphics and compute programs.
void ReflectGLSLUniforms(GlApi& api, uint32_t program, GpuProgramParameters& params, std::vector<int32_t>* used);

class GlslGpuProgramGLES final : public GpuProgram
{
public:
    // device: where the program's constant buffers are announced and made current; may be null
    // (tests of the GL layer alone), then the program is made current through the GL layer.
    GlslGpuProgramGLES(GlApi& api, const core::string& source, const char* shaderName, GfxDeviceGLES* device = nullptr);
    ~GlslGpuProgramGLES() override;

    // Reads one value stream written for GetParameters() (PrepareValues) from values up to at most
    // end and applies it; answers the position after what it consumed. A stream that does not fit
    // stops the walk there (nothing past end is read). Without a GL program nothing happens and
    // values is answered.
    const uint8_t* ApplyGpuProgramParameters(GfxDeviceGLES& device, const uint8_t* values, const uint8_t* end);

    uint32_t GetProgram() const { return m_Program; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    const GpuProgramParameters* GetProgramParameters() const override { return &m_Parameters; }
    const std::vector<int32_t>* GetReadPropertyIds() const override { return &m_UsedNames; }
    // The ids of the property names the program reads.
    const std::vector<int32_t>& GetUsedNames() const { return m_UsedNames; }
    // Bit n: ShaderChannel n is an input of the vertex stage.
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    bool HasTessellation() const { return m_HasHull || m_HasDomain; }
    bool HasGeometryStage() const { return m_HasGeometry; }
    // GL_TESS_CONTROL_OUTPUT_VERTICES of a program with a hull stage.
    int32_t GetPatchVertices() const { return m_PatchVertices; }
    // The geometry stage's input as a device primitive: 0 triangles, 1 triangle strip, 3 lines,
    // 4 line strip, 5 points (-1 without a geometry stage).
    int32_t GetGeometryInputPrimitive() const { return m_GeometryInput; }
    // True when the value stream has entries of its own for uniforms that are also the device's
    // built-in matrices (a view-projection matrix looked up in the sheets): applying values then
    // overwrites what the device sent, so the device sends its matrices again before the draw.
    bool ValuesShareBuiltinMatrices() const { return m_ValuesShareBuiltinMatrices; }

private:
    bool Build(const core::string& source);
    bool BindVertexAttributes(const core::string& vertexSource);
    bool ReadStageQueries();
    bool FindValuesSharingBuiltinMatrices() const;
    void MakeCurrent(GfxDeviceGLES* device);
    // One list of the stream (the global values when buffer < 0, else constant buffer `buffer`,
    // whose device record is record); answers the position after its end marker, null when the
    // list does not fit before end.
    const uint8_t* ApplyValueList(GfxDeviceGLES& device, const uint8_t* at, const uint8_t* end, int32_t buffer,
                                  int32_t record, uint32_t cacheBase);
    void UploadUniform(const ValueParameter& p, uint32_t cacheSlot, const uint8_t* data, uint32_t count);
    void WriteConstants(GfxDeviceGLES& device, int32_t record, const ValueParameter& p, const uint8_t* data,
                        uint32_t count);

    GlApi& m_Api;
    uint32_t m_Shaders[6] = {};
    uint32_t m_Program = 0;
    uint32_t m_ChannelMask = 0;
    uint32_t m_ClipDistanceMask = 0;
    bool m_Linked = false;
    bool m_HasGeometry = false;
    bool m_HasHull = false;
    bool m_HasDomain = false;
    bool m_ValuesShareBuiltinMatrices = false;
    int32_t m_PatchVertices = 0;
    int32_t m_GeometryInput = -1;
    GpuProgramParameters m_Parameters;
    std::vector<int32_t> m_UsedNames;
    UniformValueCache m_Cache;
};
