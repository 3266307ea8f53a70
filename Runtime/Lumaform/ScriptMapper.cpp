/*
 * Keeps a table of shaders and their names and finds shaders by name. The map from shader to name
 * is the one that is stored; the map from name to shader is an index rebuilt from it after
 * reading. A lookup tries the exact name and then its legacy counterpart, and FindInNameMap picks
 * among shaders that share a name.
 */
#include "Runtime/Lumaform/ScriptMapper.h"

#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(ScriptMapper)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(ScriptMapper)

namespace
{
constexpr int32_t kScriptMapperSlot = 4;

using StoredShaderName = StoredPair<PPtr<Shader>, core::string>;
}  // namespace

void NameToObjectMap::RebuildNameIndex()
{
    m_NameToObject.clear();
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameToObject.emplace(name, shader);
}

template <class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // The map travels as a flat list of pairs, filled here only when not reading.
    std::vector<StoredShaderName> stored;
    if (!transfer.IsReading())
        for (const auto& [shader, name] : m_ObjectToName)
            stored.push_back(StoredShaderName{shader, name});
    transfer.TransferWithTypeString(stored, "m_ObjectToName", "map");
    // Readers replace the map (a shader stored twice keeps its first name); a remapping pass that
    // wrote new ids back re-keys it. Either way the name index follows.
    if (transfer.IsReading() || transfer.IsReadingPPtr())
    {
        m_ObjectToName.clear();
        for (const StoredShaderName& entry : stored)
            m_ObjectToName.emplace(entry.first, entry.second);
        RebuildNameIndex();
    }
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

ScriptMapper::~ScriptMapper()
{
    m_Shaders.m_NameToObject.clear();
    m_Shaders.m_ObjectToName.clear();
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // While referenced assets are gathered, the table is passed on only if m_PreloadShaders is
    // set.
    if (!transfer.HasOption(kGatherReferencedAssets) || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

Shader* ScriptMapper::FindByExactName(const core::string& name) const
{
    auto [first, last] = m_Shaders.m_NameToObject.equal_range(name);
    std::vector<PPtr<Shader>> candidates;
    for (auto it = first; it != last; ++it)
        candidates.push_back(it->second);
    return Lumaform::FindInNameMap(candidates);
}

Shader* ScriptMapper::FindShader(const core::string& name) const
{
    if (Shader* shader = FindByExactName(name))
        return shader;
    const char* currentName = Lumaform::GetLegacyShaderName(name.c_str());
    // The second name is tried once, without looking for a further legacy name.
    return currentName != nullptr ? FindByExactName(core::string(currentName)) : nullptr;
}

void ScriptMapper::Insert(PPtr<Shader> shader, const core::string& name)
{
    // A shader already in the table keeps its first name. The index is touched only when the first
    // insert succeeds, so both maps stay in step.
    if (m_Shaders.m_ObjectToName.emplace(shader, name).second)
        m_Shaders.m_NameToObject.emplace(name, shader);
}

ScriptMapper* GetScriptMapper()
{
    Object* manager = GetManagerFromContext(kScriptMapperSlot);
    // Gives null when the slot is empty or holds an object of another type.
    return manager != nullptr && manager->Is<ScriptMapper>() ? static_cast<ScriptMapper*>(manager) : nullptr;
}
