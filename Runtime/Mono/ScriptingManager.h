#pragma once
// The scripting manager: starts and stops the runtime, opens the game's assemblies by name, finds
// classes and methods by assembly, namespace and name, keeps the common core-library classes and
// the table from engine classes to the managed classes that represent them.
#include <cstdint>
#include <map>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

// The common core-library classes, in this order.
struct CommonScriptingClasses
{
    ScriptingImagePtr engineImage;
    ScriptingClassPtr enumClass, iEnumerator, systemObject, valueType, attribute, intPtr, uInt16, uInt32, uInt64,
        int16, int32, int64, boolean, multicastDelegate, attributeUsageAttribute, hashtable, arrayList, dateTime,
        iDictionary, iList, sByte, byte, charClass, string, floatSingle, floatSingleArray, floatDouble;
    ScriptingMethodPtr iEnumeratorMoveNext, iEnumeratorGetCurrent, iDisposableDispose;
};

// The modules the player knows (the core library is always present): set before start-up.
void SetScriptingModules(const cv::ModuleEntry* modules, size_t count);

// Installs the internal-call table, then starts the runtime on the given folders with the root
// domain "Corvic Root Domain". False when the runtime cannot start.
bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc, const char* const* argv);
void CleanupScriptingRuntime();
// For a program that starts the runtime and never stops it (the test and fuzz programs): the
// runtime shuts down as the process exits, as the player's quit shuts it down, which runs every
// finalizer and so frees each native record a managed object owns (coroutines, styles, events,
// curves). The leak checker then reports only what nothing would ever free. Registered once.
void ShutDownScriptingRuntimeAtExit();

class MonoScript;
class ScriptCache;

// Process-wide lists of the class caches built from the engine assembly (the core class table,
// the per-module tables): rebuilt after each domain load, released before an unload. Up to 64
// entries each; emptied at program start.
CallbackArray<void()>& ScriptingClassCacheRebuildList();
CallbackArray<void()>& ScriptingClassCacheReleaseList();
// Adds a class cache's build and release functions, each once.
void RegisterScriptingClassCache(void (*build)(), void (*release)());

// The base of the scripting manager: the loaded scripts, the common classes, the class table from
// engine types to managed classes and back, and the map of script caches. Constructing one puts it
// into manager slot 5.
class ScriptingManager : public GlobalGameManager
{
public:
    using Super = GlobalGameManager;
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    const CommonScriptingClasses& GetCommonClasses() const { return m_Common; }
    ScriptingClassPtr ClassForRuntimeTypeIndex(uint32_t index) const
    {
        return index < m_ClassTable.size() ? m_ClassTable[index] : nullptr;
    }
    const ClassType* EngineTypeForClass(ScriptingClassPtr klass) const;

    // Script caches by key (the complement of the class pointer). The map holds one reference.
    ScriptCache* FindScriptCache(uintptr_t key) const;
    void AddScriptCache(ScriptCache* cache);
    void ReleaseScriptCache(uintptr_t key);
    size_t GetScriptCacheCount() const { return m_ScriptCaches.size(); }

    // The registry of loaded scripts (instance ids, sorted, each once).
    void RegisterScript(int32_t instanceID);
    MonoScript* FindScriptByClassName(const char* name) const;
    MonoScript* FindScriptByClass(ScriptingClassPtr klass) const;

    // The serialized list of script assets (instance ids).
    const dynamic_array<PPtr<MonoScript> >& GetScripts() const { return m_Scripts; }

protected:
    virtual int32_t ScriptingManagerReserved() const { return 0; }
    struct ClassTypePair
    {
        ScriptingClassPtr klass;
        const ClassType* type;
    };
    dynamic_array<PPtr<MonoScript> > m_Scripts{MemLabel::ScriptManager};
    CommonScriptingClasses m_Common{};
    dynamic_array<ScriptingClassPtr, alignof(ScriptingClassPtr)> m_ClassTable{MemLabel::ScriptManager};
    std::map<uintptr_t, ScriptCache*, std::less<uintptr_t>, stl_allocator<std::pair<const uintptr_t, ScriptCache*> > >
        m_ScriptCaches{stl_allocator<std::pair<const uintptr_t, ScriptCache*> >(MemLabel::ScriptManager)};
    dynamic_array<ClassTypePair, alignof(ClassTypePair)> m_ClassToType{MemLabel::ScriptManager};
    dynamic_array<int32_t, alignof(int32_t)> m_LoadedScripts = dynamic_array<int32_t, alignof(int32_t)>(MemLabel::ScriptManager);
};

// The persistent scripting manager (class 116, manager slot 5), loaded with the global managers:
// its assembly list is stored data, and AwakeFromLoad opens the assemblies and fills the tables.
//
// Stored form (version 2): "m_Scripts" (set of PPtr<MonoScript>), "m_AssemblyNames" (strings).
class MonoManager : public ScriptingManager
{
    VEXRA_DECLARE_OBJECT_CLASS(MonoManager, ScriptingManager)
public:
    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    ~MonoManager() override;

    bool HasPersistentData() const override { return true; }
    // Opens the assemblies, runs "RegisterUECatcher", fills the common classes (after the class
    // caches are rebuilt) and the engine class table, installs the log's stack-trace hook.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The assembly file names in load order; empty names leave a null image at their index.
    void SetAssemblyNames(const char* const* names, size_t count);
    void SetScripts(const int32_t* instanceIDs, size_t count);
    void LoadAssemblies();
    void InitCommonClasses();
    void BuildEngineClassTable();

    ScriptingClassPtr FindClassInAssemblies(const char* assembly, const char* nameSpace, const char* name) const;
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const;
    size_t GetAssemblyCount() const { return m_Images.size(); }
    const core::string& GetAssemblyName(size_t index) const { return m_AssemblyNames[index]; }
    // The stored names' count (the images' count once the assemblies are loaded).
    size_t GetAssemblyNameCount() const { return m_AssemblyNames.size(); }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    dynamic_array<core::string> m_AssemblyNames{MemLabel::ScriptManager};
    dynamic_array<ScriptingImagePtr, alignof(ScriptingImagePtr)> m_Images{MemLabel::ScriptManager};
};

// The manager of slot 5 (expected to exist) and the same or null.
MonoManager& GetMonoManager();
MonoManager* GetMonoManagerIfExists();
// The manager's common classes (an empty record while there is no manager).
const CommonScriptingClasses& GetMonoScriptCache();

namespace Scripting
{
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name);
// A '/' in the path names nested classes ("ParticleSystem/Particle").
ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* path);
ScriptingClassPtr FindClassOrReport(const char* assembly, const char* nameSpace, const char* path);
ScriptingMethodPtr FindMethod(const char* assembly, const char* nameSpace, const char* path, const char* method);
ScriptingMethodPtr FindMethodOrReport(const char* assembly, const char* nameSpace, const char* path,
                                      const char* method);
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* name,
                                        const char* method);
ScriptingClassPtr FindCorlibClass(const char* nameSpace, const char* name);
ScriptingMethodPtr FindCorlibMethod(const char* nameSpace, const char* className, const char* method);
ScriptingClassPtr FindEngineAssemblyClass(const char* name);
const ClassType* EngineTypeForScriptingClass(ScriptingClassPtr klass);
ScriptingClassPtr ScriptingClassForEngineType(const ClassType* type);
}  // namespace Scripting

// Filter bits of FindMethodFiltered.
enum : uint32_t
{
    kMethodFilterRejectStatic = 1u << 0,
    kMethodFilterRejectInstance = 1u << 1,
    kMethodFilterRejectParameters = 1u << 2,
    kMethodFilterOwnClassOnly = 1u << 3,
};

namespace ScriptingClass
{
ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount = -1);
ScriptingMethodPtr FindMethodFiltered(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                      uint32_t filter);
ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, uint32_t filter);
ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stop);
ScriptingClassPtr FirstNonGenericAncestor(ScriptingClassPtr klass, ScriptingClassPtr stop);
}  // namespace ScriptingClass
