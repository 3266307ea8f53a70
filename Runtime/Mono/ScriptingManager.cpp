#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
constexpr const char* kEngineAssembly = "VexraEngine.dll";
constexpr const char* kEngineNamespaces[] = {
    "VexraEngine",          "VexraEngine.Audio", "VexraEngine.Experimental.Director", "VexraEngine.AI",
    "VexraEngine.Profiling", "VexraEngine.VR",   "VexraEngine.Rendering",            "VexraEngine.Video"};

void Report(const core::string& message, int32_t line)
{
    ReportMessage(message.c_str(), 0, "", line, kLogModeError, 0);
}

// A wanted name matches an image name when equal, or equal to its last path component without
// the extension.
bool AssemblyNameMatches(const char* wanted, const char* imageName)
{
    if (wanted == nullptr || imageName == nullptr)
        return false;
    if (std::strcmp(wanted, imageName) == 0)
        return true;
    const char* slash = std::strrchr(imageName, '/');
    const char* base = slash != nullptr ? slash + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    return std::strlen(wanted) == length && std::strncmp(wanted, base, length) == 0;
}
}  // namespace

void SetScriptingModules(const cv::ModuleEntry* modules, size_t count)
{
    cv::SetModules(modules, count);
}

bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc, const char* const* argv)
{
    InstallInternalCallTable();
    cv::SetUnhandledExceptionPolicy(0);
    cv::SetCommandLine(argc, argv);
    cv::SetConfigDirectory(configFolder);
    cv::SetAssembliesPath(dataFolder);
    if (!cv::IsInitialized() && !cv::Initialize("Corvic Root Domain", "v2.0.50727"))
        return false;
    Scripting::InstallObjectHandleOperations();
    return true;
}

void CleanupScriptingRuntime()
{
    SetStackTraceProvider(nullptr);
    cv::Shutdown();
}

ScriptingManager& GetScriptingManager()
{
    static ScriptingManager* manager = VEXRA_NEW(ScriptingManager, MemLabel::ScriptManager)();
    return *manager;
}

const CommonScriptingClasses& GetMonoScriptCache()
{
    return GetScriptingManager().GetCommonClasses();
}

void RegisterScriptingClassCache(void (*build)(), void (*release)())
{
    ScriptingManager& manager = GetScriptingManager();
    if (build != nullptr && !manager.RebuildList().IsRegistered(build))
        manager.RebuildList().Register(build);
    if (release != nullptr && !manager.ReleaseList().IsRegistered(release))
        manager.ReleaseList().Register(release);
}

// --- The manager ----------------------------------------------------------------------------------

void ScriptingManager::SetAssemblyNames(const char* const* names, size_t count)
{
    m_AssemblyNames.clear();
    for (size_t i = 0; i < count; ++i)
        m_AssemblyNames.emplace_back(names[i] != nullptr ? names[i] : "");
}

void ScriptingManager::Clear()
{
    m_AssemblyNames.clear();
    m_Images.clear_dealloc();
    m_ClassTable.clear_dealloc();
    m_ClassToType.clear_dealloc();
    m_Common = CommonScriptingClasses{};
}

void ScriptingManager::LoadAssembliesAndClasses()
{
    m_Images.resize_initialized(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_Images[i] = cv::OpenAssembly(m_AssemblyNames[i].c_str());
    if (ScriptingMethodPtr catcher =
            Scripting::FindMethodInAssembly(kEngineAssembly, "VexraEngine", "UnhandledExceptionHandler", "RegisterUECatcher"))
    {
        ScriptingInvocation invocation(catcher);
        invocation.Invoke();
    }
    InitCommonClasses();
    BuildEngineClassTable();
    SetStackTraceProvider(&Scripting::ExtractStackTraceForLog);
}

ScriptingClassPtr ScriptingManager::FindClassInAssemblies(const char* assembly, const char* nameSpace,
                                                          const char* name) const
{
    if (AssemblyNameMatches(assembly, "mscorlib.dll"))
        return cv::ClassFromName(cv::GetCorlibImage(), nameSpace, name);
    for (size_t i = 0; i < m_Images.size(); ++i)
    {
        ScriptingImagePtr image = m_Images[i];
        if (image != nullptr && AssemblyNameMatches(assembly, image->name))
            if (ScriptingClassPtr klass = cv::ClassFromName(image, nameSpace, name))
                return klass;
    }
    return nullptr;
}

int32_t ScriptingManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_Images.size(); ++i)
        if (m_Images[i] == image && image != nullptr)
            return static_cast<int32_t>(i);
    return -1;
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Images.size() ? m_Images[index] : nullptr;
}

void ScriptingManager::InitCommonClasses()
{
    m_Rebuild.Invoke();
    CommonScriptingClasses& c = m_Common;
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    c.engineImage = engineObject != nullptr ? engineObject->image : nullptr;
    using Scripting::FindCorlibClass;
    c.iEnumerator = FindCorlibClass("System.Collections", "IEnumerator");
    c.systemObject = FindCorlibClass("System", "Object");
    c.valueType = FindCorlibClass("System", "ValueType");
    c.attribute = FindCorlibClass("System", "Attribute");
    c.string = FindCorlibClass("System", "String");
    c.int32 = FindCorlibClass("System", "Int32");
    c.floatSingle = FindCorlibClass("System", "Single");
    c.floatDouble = FindCorlibClass("System", "Double");
    c.sByte = FindCorlibClass("System", "SByte");
    c.byte = FindCorlibClass("System", "Byte");
    c.charClass = FindCorlibClass("System", "Char");
    c.intPtr = FindCorlibClass("System", "IntPtr");
    c.uInt16 = FindCorlibClass("System", "UInt16");
    c.uInt32 = FindCorlibClass("System", "UInt32");
    c.uInt64 = FindCorlibClass("System", "UInt64");
    c.int16 = FindCorlibClass("System", "Int16");
    c.int64 = FindCorlibClass("System", "Int64");
    c.boolean = FindCorlibClass("System", "Boolean");
    c.multicastDelegate = FindCorlibClass("System", "MulticastDelegate");
    c.attributeUsageAttribute = FindCorlibClass("System", "AttributeUsageAttribute");
    c.hashtable = FindCorlibClass("System.Collections", "Hashtable");
    c.arrayList = FindCorlibClass("System.Collections", "ArrayList");
    c.iList = FindCorlibClass("System.Collections", "IList");
    c.iDictionary = FindCorlibClass("System.Collections", "IDictionary");
    c.dateTime = FindCorlibClass("System", "DateTime");
    c.iEnumeratorMoveNext = Scripting::FindCorlibMethod("System.Collections", "IEnumerator", "MoveNext");
    c.iEnumeratorGetCurrent = Scripting::FindCorlibMethod("System.Collections", "IEnumerator", "get_Current");
    c.iDisposableDispose = Scripting::FindCorlibMethod("System", "IDisposable", "Dispose");
    c.enumClass = FindCorlibClass("System", "Enum");
    c.floatSingleArray = c.floatSingle != nullptr ? cv::GetArrayClass(c.floatSingle) : nullptr;
}

void ScriptingManager::BuildEngineClassTable()
{
    m_ClassTable.resize_initialized(gRuntimeTypeTable.count, nullptr);
    for (ScriptingClassPtr& entry : m_ClassTable)
        entry = nullptr;
    m_ClassToType.clear();
    ScriptingClassPtr root = Scripting::FindClassInAssembly(kEngineAssembly, "VexraEngine", "Object");
    const ClassType* objectType = GetObjectClassType();
    for (uint32_t index = 0; index < gRuntimeTypeTable.count; ++index)
    {
        const ClassType* type = gRuntimeTypeTable.types[index];
        if (type == nullptr || !type->IsDerivedFrom(objectType))
            continue;
        ScriptingClassPtr found = nullptr;
        bool ownName = true;
        for (const ClassType* t = type; t != nullptr && t != objectType && found == nullptr; t = t->base)
        {
            ScriptingClassPtr candidate = Scripting::FindEngineAssemblyClass(t->className);
            if (candidate != nullptr && root != nullptr && cv::IsSubclassOf(candidate, root, false))
                found = candidate;
            else
                ownName = false;
        }
        if (static_cast<uint32_t>(type->runtimeTypeIndex) < m_ClassTable.size())
            m_ClassTable[type->runtimeTypeIndex] = found;
        if (found != nullptr && ownName)
            m_ClassToType.push_back(ClassTypePair{found, type});
    }
    const struct
    {
        ScriptingClassPtr klass;
        ClassID id;
    } extra[] = {
        {Scripting::FindEngineAssemblyClass("Collision"), 100004},
        {Scripting::FindEngineAssemblyClass("Collision2D"), 100007},
        {m_Common.boolean, 100001},
        {m_Common.int32, 100000},
        {m_Common.floatSingle, 100002},
    };
    for (const auto& pair : extra)
        if (pair.klass != nullptr)
            if (const ClassType* type = FindTypeByClassID(pair.id))
                m_ClassToType.push_back(ClassTypePair{pair.klass, type});
    std::stable_sort(m_ClassToType.begin(), m_ClassToType.end(),
                     [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass < b.klass; });
    auto last = std::unique(m_ClassToType.begin(), m_ClassToType.end(),
                            [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassToType.resize_uninitialized(static_cast<size_t>(last - m_ClassToType.begin()));
}

const ClassType* ScriptingManager::EngineTypeForClass(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassToType.begin(), m_ClassToType.end(), klass,
                                  [](const ClassTypePair& pair, ScriptingClassPtr k) { return pair.klass < k; });
    return found != m_ClassToType.end() && found->klass == klass ? found->type : nullptr;
}

// --- Lookups ------------------------------------------------------------------------------------

namespace Scripting
{
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    return GetScriptingManager().FindClassInAssemblies(assembly, nameSpace, name);
}

ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, nameSpace, path);
    core::string copy(path, std::strlen(path), MemLabel::TempAlloc);
    char* segment = copy.data();
    char* next = std::strchr(segment, '/');
    *next = '\0';
    ScriptingClassPtr klass = FindClassInAssembly(assembly, nameSpace, segment);
    while (klass != nullptr && next != nullptr)
    {
        segment = next + 1;
        next = std::strchr(segment, '/');
        if (next != nullptr)
            *next = '\0';
        klass = cv::NestedClass(klass, segment);
    }
    return klass;
}

ScriptingClassPtr FindClassOrReport(const char* assembly, const char* nameSpace, const char* path)
{
    ScriptingClassPtr klass = FindClass(assembly, nameSpace, path);
    if (klass == nullptr)
        Report(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, path), 126);
    return klass;
}

ScriptingMethodPtr FindMethod(const char* assembly, const char* nameSpace, const char* path, const char* method)
{
    ScriptingClassPtr klass = FindClass(assembly, nameSpace, path);
    return klass != nullptr ? ScriptingClass::FindMethod(klass, method) : nullptr;
}

ScriptingMethodPtr FindMethodOrReport(const char* assembly, const char* nameSpace, const char* path,
                                      const char* method)
{
    ScriptingMethodPtr found = FindMethod(assembly, nameSpace, path, method);
    if (found == nullptr)
        Report(Format("Unable to find method %s in [%s]%s.%s", method, assembly, nameSpace, path), 143);
    return found;
}

ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* name,
                                        const char* method)
{
    ScriptingClassPtr klass = FindClassInAssembly(assembly, nameSpace, name);
    return klass != nullptr ? ScriptingClass::FindMethod(klass, method) : nullptr;
}

ScriptingClassPtr FindCorlibClass(const char* nameSpace, const char* name)
{
    ScriptingClassPtr klass = cv::ClassFromName(cv::GetCorlibImage(), nameSpace, name);
    if (klass == nullptr)
        Report(Format("Unable to find corlib type %s.%s", nameSpace, name), 151);
    return klass;
}

ScriptingMethodPtr FindCorlibMethod(const char* nameSpace, const char* className, const char* method)
{
    ScriptingClassPtr klass = cv::ClassFromName(cv::GetCorlibImage(), nameSpace, className);
    ScriptingMethodPtr found = klass != nullptr ? ScriptingClass::FindMethod(klass, method) : nullptr;
    if (found == nullptr)
        Report(Format("Unable to find method %s in corlib %s.%s", method, nameSpace, className), 160);
    return found;
}

ScriptingClassPtr FindEngineAssemblyClass(const char* name)
{
    for (const char* nameSpace : kEngineNamespaces)
        if (ScriptingClassPtr klass = FindClassInAssembly(kEngineAssembly, nameSpace, name))
            return klass;
    return nullptr;
}

const ClassType* EngineTypeForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.object == nullptr)
        return nullptr;
    const ClassType* monoBehaviour = FindTypeByName("MonoBehaviour");
    const bool isScript = cv::IsSubclassOf(klass, core.monoBehaviour, false) ||
                          cv::IsSubclassOf(klass, core.scriptableObject, false);
    for (ScriptingClassPtr k = klass; k != nullptr && cv::IsSubclassOf(k, core.object, false); k = k->parent)
    {
        const char* name = k->name;
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(k->nameSpace, "VexraEngine") == 0)
            name = "MonoBehaviour";
        const ClassType* type = FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool inScriptFamily = monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour);
        if (isScript == inScriptFamily)
            return type;
    }
    return nullptr;
}

ScriptingClassPtr ScriptingClassForEngineType(const ClassType* type)
{
    return type != nullptr && type->runtimeTypeIndex >= 0
               ? GetScriptingManager().ClassForRuntimeTypeIndex(static_cast<uint32_t>(type->runtimeTypeIndex))
               : nullptr;
}
}  // namespace Scripting

// --- Method searches --------------------------------------------------------------------------------

namespace ScriptingClass
{
ScriptingMethodPtr FindMethodFiltered(ScriptingClassPtr klass, const char* name, int32_t parameterCount,
                                      uint32_t filter)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
    {
        for (uint32_t i = 0; i < k->methodCount; ++i)
        {
            cv::Method& method = k->methods[i];
            if (std::strcmp(method.name, name) != 0)
                continue;
            if (parameterCount != -1 && method.parameterCount != static_cast<uint32_t>(parameterCount))
                continue;
            if ((method.flags & cv::kMethodGenericDefinition) != 0)
                continue;
            const bool isStatic = (method.flags & cv::kMethodStatic) != 0;
            if ((filter & kMethodFilterRejectInstance) != 0 && !isStatic)
                continue;
            if ((filter & kMethodFilterRejectStatic) != 0 && isStatic)
                continue;
            if ((filter & kMethodFilterRejectParameters) != 0 && method.parameterCount != 0)
                continue;
            return &method;
        }
        if ((filter & kMethodFilterOwnClassOnly) != 0)
            return nullptr;
    }
    return nullptr;
}

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int32_t parameterCount)
{
    return FindMethodFiltered(klass, name, parameterCount, 0);
}

ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* name, uint32_t filter)
{
    return FindMethodFiltered(klass, name, -1, filter);
}

ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stop)
{
    for (ScriptingClassPtr k = klass; k != nullptr && k != stop; k = k->parent)
        if (ScriptingMethodPtr method = cv::ClassOwnMethod(k, name, -1))
            return method;
    return nullptr;
}

ScriptingClassPtr FirstNonGenericAncestor(ScriptingClassPtr klass, ScriptingClassPtr stop)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
        if (k == stop || (k->flags & (cv::kClassGenericDefinition | cv::kClassInflated)) == 0)
            return k;
    return nullptr;
}
}  // namespace ScriptingClass
