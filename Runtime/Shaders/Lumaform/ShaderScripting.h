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
}  // namespace ShaderScripting
