/*
 * Turns the stored names of a managed class into a script cache and holds one counted reference to
 * it. Names arrive through Transfer or Init, which bind nothing themselves; Rebind, reached from
 * AwakeFromLoad or PostLoad, then looks the class up by those names, so they must be set first.
 * The reference is given back on rebinding, main-thread cleanup or destruction.
 */
#include "Runtime/Mono/MonoScript.h"

#include <cstring>

#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Serialize/TransferKinds.h"

VEXRA_IMPLEMENT_OBJECT_CLASS(MonoScript)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(MonoScript)

MonoScript::MonoScript(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

MonoScript::~MonoScript()
{
    ReleaseScriptCache();
}

void MonoScript::MainThreadCleanup()
{
    ReleaseScriptCache();
    Super::MainThreadCleanup();
}

void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache == nullptr)
        return;
    ScriptCache* cache = m_ScriptCache;
    // The field is cleared before the release, so the destructor running after MainThreadCleanup
    // finds null and does not release the same reference twice.
    m_ScriptCache = nullptr;
    ScriptCache::Release(cache);
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The mode is tested as a bit mask: 0, 1 or 4 binds here, while 2 or 3 does not.
    if ((static_cast<int32_t>(mode) & 2) == 0)
        Rebind();
}

void MonoScript::Rebind()
{
    ScriptingClassPtr klass = nullptr;
    if (!m_ClassName.empty())
        klass = Scripting::FindClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseScriptCache();
    // An empty class name or a failed lookup arrives here as a null class and still gets a cache.
    // The execution order is handed over at this point; SetExecutionOrder alone changes only the
    // field.
    ScriptCache* cache = ScriptCache::Acquire(klass, this, m_ExecutionOrder);
    m_ScriptCache = cache;
    // With a manager its map keeps the cache's first reference and the script adds its own;
    // without one the first reference is the script's.
    if (MonoManager* manager = GetMonoManagerIfExists())
    {
        ScriptCache::Retain(cache);
        manager->AddScriptCache(cache);
    }
}

void MonoScript::Init(const core::string& script, const core::string& className, const core::string& nameSpace,
                      const core::string& assemblyName, bool isEditorScript)
{
    SetScript(script);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = ScriptPropertiesHash{};
    if (MonoManager* manager = GetMonoManagerIfExists())
        manager->RegisterScript(GetInstanceID());
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return;
    // A class without an image, or an image without a name, gives an empty assembly name, since a
    // string must not be built from null.
    const char* imageName = klass->image != nullptr ? cv::GetImageName(klass->image) : "";
    Init(core::string(), core::string(klass->name), core::string(klass->nameSpace),
         core::string(imageName != nullptr ? imageName : ""), false);
}

core::string MonoScript::GetScriptFullName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    core::string name(m_Namespace);
    name += ".";
    name += m_ClassName;
    return name;
}

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's own fields are not part of a script's stored form.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        core::string identifier(MemLabel::String);
        transfer.Transfer(identifier, "m_AssemblyIdentifier");
        if (identifier == "Vexra Engine Special")
        {
            m_AssemblyName = "VexraEngine.dll";
            // Replaces the namespace read just above; the general case below keeps it.
            m_Namespace = "VexraEngine";
        }
        else if (identifier == "Vexra Editor Special")
        {
            m_AssemblyName = "VexraEditor.dll";
            m_Namespace = "VexraEditor";
        }
        else
        {
            // For example, the identifier "CSharp" becomes "Assembly - CSharp.dll".
            m_AssemblyName = "Assembly - ";
            m_AssemblyName += identifier;
            m_AssemblyName += ".dll";
        }
    }
    else
    {
        transfer.Transfer(m_AssemblyName, "m_AssemblyName");
    }
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = Object::Produce<MonoScript>(MemLabel::BaseObject);
    script->Reset();
    // Only the names of the class are kept, so they must be filled in before AwakeFromLoad, whose
    // binding searches by them.
    script->InitFromClass(klass);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
