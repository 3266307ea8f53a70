#pragma once
// ScriptMapper (class 94, manager slot 4): the project-wide map that finds shaders by name. It
// holds a persistent map from shader to name and, rebuilt after every read, an index from name to
// shaders; a name that finds nothing is tried once more under its current name from the table of
// old shader names. The map only changes by being read (or by a writer's Insert).
//
// Stored form: "m_Shaders" ("m_ObjectToName": map of PPtr<Shader> to string), present unless the
// transfer carries kGatherReferencedAssets with m_PreloadShaders false (so the unused-asset pass
// does not see the mapped shaders unless they are to stay loaded), then "m_PreloadShaders" (bool,
// not aligned).
#include <map>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Lumaform/SerializedShader.h"
#include "Runtime/Lumaform/Shader.h"

// Persistent pointers in instance-id order (signed).
struct ShaderPPtrLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const { return a.GetInstanceID() < b.GetInstanceID(); }
};

struct NameToObjectMap
{
    std::map<PPtr<Shader>, core::string, ShaderPPtrLess> m_ObjectToName;
    std::multimap<core::string, PPtr<Shader>, SerializedNameLess> m_NameToObject;

    // Empties the name index and fills it from m_ObjectToName in its order.
    void RebuildNameIndex();

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class ScriptMapper : public GlobalGameManager
{
    VEXRA_DECLARE_OBJECT_CLASS(ScriptMapper, GlobalGameManager)
public:
    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;

    // The shader registered under the name (the last live one, hidden ones only when nothing else
    // is live), else under the name's current name when it is an old one; null otherwise.
    Shader* FindShader(const core::string& name) const;
    // Maps a shader to a name (a shader already mapped keeps its first name), for writers.
    void Insert(PPtr<Shader> shader, const core::string& name);

    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    Shader* FindByExactName(const core::string& name) const;

    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

// The manager of slot 4, or null.
ScriptMapper* GetScriptMapper();
