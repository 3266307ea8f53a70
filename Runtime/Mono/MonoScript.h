#pragma once
// MonoScript (class 115): a script asset, naming one managed class by assembly, namespace and
// class name. Loading it binds it to the class's script cache, which every behaviour of that
// class shares; a class that cannot be found gives a cache of the "script missing" type.
//
// Stored form (version 4): "m_Name", "m_ExecutionOrder", "m_PropertiesHash" (16 bytes),
// "m_ClassName", "m_Namespace", "m_AssemblyName" (strings, aligned after), "m_IsEditorScript".
#include <cstdint>

#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/TextAsset.h"

// The 128-bit properties hash: kept and written back unchanged.
struct ScriptPropertiesHash
{
    uint8_t bytes[16] = {};

    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 16;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static constexpr const char* kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                                   "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                                   "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                                   "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

class MonoScript : public TextAsset
{
    VEXRA_DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
public:
    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    ~MonoScript() override;

    // Unless the mode has bit value 2, binds the script to its class.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Loaded from disk: binds the script to its class.
    void PostLoad() override { Rebind(); }
    void MainThreadCleanup() override;

    const core::string& GetScriptClassName() const override { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const ScriptPropertiesHash& GetPropertiesHash() const { return m_PropertiesHash; }

    // Sets the text, the three names and the editor flag, clears the hash and enters the script
    // into the scripting manager's registry.
    void Init(const core::string& script, const core::string& className, const core::string& nameSpace,
              const core::string& assemblyName, bool isEditorScript);
    // The names of a class (empty text, not an editor script).
    void InitFromClass(ScriptingClassPtr klass);

    // Looks the class up again and takes its script cache.
    void Rebind();
    ScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptType() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : static_cast<int32_t>(kScriptTypeNotInitialized);
    }
    // "Namespace.ClassName", or the class name alone without a namespace.
    core::string GetScriptFullName() const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ReleaseScriptCache();

    int32_t m_ExecutionOrder = 0;
    ScriptPropertiesHash m_PropertiesHash;
    ScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName{MemLabel::String};
    core::string m_Namespace{MemLabel::String};
    core::string m_AssemblyName{MemLabel::String};
    bool m_IsEditorScript = false;
};

// A script asset for a class that no stored script names (a component added from code).
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
