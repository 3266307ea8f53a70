#pragma once
// The scripting manager: starts and stops the runtime, opens the game's assemblies by name, finds
// classes and methods by assembly, namespace and name, keeps the common core-library classes and
// the table from engine classes to the managed classes that represent them.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Mono/ScriptingAPI.h"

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

class ScriptingManager
{
public:
    // The assembly file names in load order; empty names leave a null image at their index.
    void SetAssemblyNames(const char* const* names, size_t count);
    // Opens the assemblies, runs "RegisterUECatcher", fills the common classes (after the class
    // caches are rebuilt) and the engine class table, installs the log's stack-trace hook.
    void LoadAssembliesAndClasses();
    void Clear();

    ScriptingClassPtr FindClassInAssemblies(const char* assembly, const char* nameSpace, const char* name) const;
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;
    ScriptingImagePtr GetAssemblyImage(int32_t index) const;
    size_t GetAssemblyCount() const { return m_Images.size(); }
    const CommonScriptingClasses& GetCommonClasses() const { return m_Common; }

    ScriptingClassPtr ClassForRuntimeTypeIndex(uint32_t index) const
    {
        return index < m_ClassTable.size() ? m_ClassTable[index] : nullptr;
    }
    const ClassType* EngineTypeForClass(ScriptingClassPtr klass) const;
    void BuildEngineClassTable();
    void InitCommonClasses();

    // Class caches rebuilt after each domain load (and released before an unload).
    CallbackArray<void()>& RebuildList() { return m_Rebuild; }
    CallbackArray<void()>& ReleaseList() { return m_Release; }

private:
    std::vector<core::string> m_AssemblyNames;
    dynamic_array<ScriptingImagePtr, alignof(ScriptingImagePtr)> m_Images{MemLabel::ScriptManager};
    dynamic_array<ScriptingClassPtr, alignof(ScriptingClassPtr)> m_ClassTable{MemLabel::ScriptManager};
    struct ClassTypePair
    {
        ScriptingClassPtr klass;
        const ClassType* type;
    };
    dynamic_array<ClassTypePair, alignof(ClassTypePair)> m_ClassToType{MemLabel::ScriptManager};
    CommonScriptingClasses m_Common{};
    CallbackArray<void()> m_Rebuild;
    CallbackArray<void()> m_Release;
};

ScriptingManager& GetScriptingManager();
const CommonScriptingClasses& GetMonoScriptCache();
// Adds a class cache's build and release functions, each once.
void RegisterScriptingClassCache(void (*build)(), void (*release)());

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
