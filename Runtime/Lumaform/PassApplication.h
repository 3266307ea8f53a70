#pragma once
// Applying a pass on the device: every draw that uses a material ends in ApplyPass. A normal pass
// chooses one variant per stage for the enabled keywords, hands the programs and their parameter
// values (from the material sheet, then the global sheet) to the device and sets the pass's
// cached blend, depth, raster and stencil objects for the material's state key; a grab pass
// copies the screen into a texture (GrabPass.h).
//
//     PassApplyContext context = GetDefaultPassContext();   // a copy per render job
//     context.m_EnabledKeywords.Enable(ShaderKeywords::GetIndex("FOG_EXP"));
//     const int32_t channels = ApplyPass(*pass, stateKey, &materialSheet, context, shader, 0, nullptr, nullptr);
//
// Render code works on copies of the context, so the keyword set a job reads is never changed
// under it; the default context is changed only on the main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class ShaderPropertySheet;
class GfxDevice;
class GpuProgram;

struct PassApplyContext
{
    int32_t m_Reserved = 0;
    ShaderKeywordSet m_EnabledKeywords;
    ShaderPropertySheet* m_GlobalProperties = nullptr;
    bool m_ApplyStencilState = true;
    bool m_RenderingIsJobified = false;
};

// The engine's shared context. Its global sheet is the global shader properties of the moment
// (followed when they change) unless a sheet is set on the context itself. Main thread.
PassApplyContext& GetDefaultPassContext();

namespace Lumaform
{
class GrabPassRecords;

// Returns the vertex channel mask of the chosen vertex variant (-1 without one and for grab
// passes); out (optional) receives the chosen variant of each stage slot.
int32_t ApplyPass(Pass& pass, uint32_t stateKey, const ShaderPropertySheet* material, const PassApplyContext& context,
                  Shader* shader, int32_t passIndex, GrabPassRecords* recordedGrabs, SubProgram** out);
int32_t ApplyNormalPass(PassState& state, uint32_t stateKey, const ShaderPropertySheet* material,
                        const PassApplyContext& context, Shader* shader, SubProgram** out);
void ApplyDeviceStates(GfxDevice& device, const PassApplyContext& context, const ShaderPropertySheet* material,
                       const DeviceStateSet& record, int32_t stencilRef);
// A render-state value: its literal, or the property's float (material, global, built-in, else 0).
float ResolveShaderValue(const ShaderValue& value, const ShaderPropertySheet* material,
                         const ShaderPropertySheet* global);
// The state key of a material: xxHash32 of the float patterns of ids (0 for none).
uint32_t ComputePropertyValuesHash(const std::vector<int32_t>& ids, const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global);
// The identity of a pass, the keywords and the parameter values its variants would read.
uint32_t ComputePassHash(const Pass& pass, const ShaderKeywordSet& keywords, const ShaderPropertySheet* material,
                         const PassApplyContext& context);

// A pass's GPU programs by stage slot (slot 0 stays empty) with their parameter sets and where
// each one's values start in the shared parameter buffer.
struct ShaderStageParameters
{
    GpuProgram* programs[kStageCount];
    const GpuProgramParameters* parameters[kStageCount];
    const uint8_t* values[kStageCount];
};
// For each stage slot in order: its outputs cleared; with a sub-program whose GPU program exists,
// the program given, and when the program has a parameter set, that set given and its values
// (material sheet, then global sheet, the device's built-ins) appended to buffer. Each stage with
// values then points into buffer at the length it found: the pointers are taken after every
// write, since the buffer may move while it grows, and stay valid until buffer changes.
void PrepareShaderStageParameters(GpuProgramParamValues& buffer, ShaderStageParameters& out,
                                  SubProgram* const subPrograms[kStageCount], const ShaderPropertySheet* material,
                                  const ShaderPropertySheet* global, const BuiltinShaderParamValues* builtins);
}  // namespace Lumaform
