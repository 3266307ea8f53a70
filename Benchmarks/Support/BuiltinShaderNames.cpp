/*
 * Builds a script mapper from pairs of shader and name and installs it in a global manager slot,
 * then later removes and deletes it. The caller keeps the returned pointer for that removal.
 */
#include "Benchmarks/Support/BuiltinShaderNames.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Shaders/Lumaform/ScriptMapper.h"
#include "Runtime/Shaders/Lumaform/Shader.h"

namespace
{
// The script mapper's slot among the global managers.
constexpr int32_t kScriptMapperSlot = 4;
}  // namespace

Object* InstallScriptMapper(std::initializer_list<std::pair<Shader*, const char*>> shaders)
{
    ScriptMapper* mapper = Object::Produce<ScriptMapper>();
    for (const auto& [shader, name] : shaders)
        mapper->Insert(PPtr<Shader>(shader), core::string(name));
    SetGameManager(kScriptMapperSlot, mapper);
    return mapper;
}

void RemoveScriptMapper(Object* mapper)
{
    if (mapper == nullptr)
        return;
    // Taken out of the table first, so the slot never refers to a deleted object.
    RemoveGameManagerFromTable(mapper);
    Object::Delete(mapper);
}
