#pragma once
// Building the runtime form of a shader from its parsed form: the runtime shader with its default
// property sheet, each subshader with its passes (normal, grab and "use" passes of other shaders),
// each pass's render state and programs, each program's variants from the program data of the
// running platform; then the fallback's subshaders are appended, the dependencies looked up and
// what the device cannot run removed.
//
//     Lumaform::RuntimeShader* rs = Lumaform::BuildRuntimeShader(parsed, dependencies, baked ? 1 : 0, shader);
//     if (rs->GetSubShaderCount() == 0) ...     // nothing of it runs here
//
// Everything found wrong costs a variant, a pass or a subshader, never the build: refused program
// types are silent, missing or undecodable program data, too many textures and wrongly sized
// stereo buffers are warnings, missing fallbacks and dependencies console lines. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/PPtr.h"

class Shader;
struct SerializedShader;
struct SerializedSubShader;
struct SerializedPass;
struct SerializedProgram;
struct SerializedSubProgram;
struct SerializedShaderState;

namespace Lumaform
{
class RuntimeShader;
class SubShader;
class Pass;
class PassState;
class Program;
class SubProgram;
class PropertyIdSet;

using ShaderDependencyList = std::vector<PPtr<Shader>>;
// Bit 0 of the builder's flag word: the shader is baked (used shaders only from its dependencies).
enum : uint32_t { kBuildShaderBaked = 1 };

RuntimeShader* BuildRuntimeShader(const SerializedShader& parsed, ShaderDependencyList& dependencies, uint32_t flags,
                                  Shader* shader);
// Null when a used pass resolves to nothing (the whole subshader is dropped).
SubShader* BuildSubShader(const SerializedSubShader& parsed, ShaderDependencyList& dependencies, uint32_t flags,
                          Shader* shader);
// Null for a pass the device's deferred filter drops.
Pass* BuildPass(const SerializedPass& parsed, Shader* shader);
Pass* BuildGrabPass(const SerializedPass& parsed);
void ConvertPassState(const SerializedShaderState& parsed, PassState& state, std::vector<int32_t>& referenced);
Shader* FindUsedShader(const core::string& name, ShaderDependencyList& dependencies, uint32_t flags);

Program* BuildProgram(const SerializedProgram& parsed, int32_t stage, int32_t gpuProgramID, PropertyIdSet* readProperties,
                      Shader* shader);
// BuildProgram makes the device program of a stage's first variant at once, so that a variant the
// device cannot run is dropped at load and the shader's other subshader or fallback chosen then.
// While a scope of this kind lives on a thread, the programs of the shaders that thread builds
// with no such alternative (one subshader, no fallback) make none: every variant's device program
// is made when a pass first selects it. A variant that then fails draws the error shader's pass
// and the shader goes to the error shader, as it would have at load. For shaders loaded before
// anything draws with them, such as the player's always-included shaders; scopes nest.
class DeviceProgramsOnFirstUse
{
public:
    DeviceProgramsOnFirstUse();
    ~DeviceProgramsOnFirstUse();
    DeviceProgramsOnFirstUse(const DeviceProgramsOnFirstUse&) = delete;
    DeviceProgramsOnFirstUse& operator=(const DeviceProgramsOnFirstUse&) = delete;
    // True while a scope lives on the calling thread.
    static bool IsActive();
};
SubProgram* BuildSubProgram(const SerializedSubProgram& parsed, int32_t stage, PropertyIdSet* readProperties,
                            Shader* shader);
bool CheckGpuProgramType(int32_t type);

// The fallback's subshaders (cloned) appended after the shader's own.
void SetFallback(RuntimeShader& runtime, const SerializedShader& parsed, ShaderDependencyList& dependencies,
                 uint32_t flags);
// Dependencies looked up, unsupported subshaders removed, the render state's properties collected.
void ResolveDependencies(RuntimeShader& runtime, const SerializedShader& parsed, ShaderDependencyList& dependencies,
                         uint32_t flags);
}  // namespace Lumaform
