#pragma once
// What the scripting side's VexraEngine.Shader calls: isSupported, Find (the shader name map,
// ScriptMapper::FindShader), EnableKeyword and DisableKeyword on the global keyword set of the
// shared pass context, and PropertyToID. Main thread: render jobs copy the context before they
// start, so a keyword changed here is seen by the next frame's jobs, never half-way through one.
#include <cstdint>

class Shader;

namespace ShaderScripting
{
bool IsSupported(const Shader* shader);
void EnableKeyword(const char* keyword);
void DisableKeyword(const char* keyword);
bool IsKeywordEnabled(const char* keyword);
int32_t PropertyToID(const char* name);
// The last pass a script applied (Material.SetPass): its shader and the application's answer. The
// answer becomes -1 when that shader's runtime form goes (reparsed, cleaned up or fallen back).
void RememberScriptedPass(const Shader* shader, int32_t result);
int32_t GetLastScriptedPassResult();
// That pass's shader, found again by its instance id: null before any SetPass and once the shader
// is destroyed.
Shader* GetLastScriptedPassShader();
}  // namespace ShaderScripting
