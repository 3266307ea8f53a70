/*
 * Starts and stops the managed runtime, and translates between managed classes and methods and the
 * engine's own types. InitializeScriptingRuntime installs reporters, tables and services and
 * brings the runtime up. When the MonoManager awakes it opens the listed assemblies, rebuilds the
 * registered class caches, fills the common classes and builds the class tables, and only then
 * connects the log and announces that scripts are ready. The lookups in Scripting go through the
 * registered manager to its images, while ScriptingClass searches methods along a class's parents.
 * CleanupScriptingRuntime disconnects the log before it shuts the runtime down.
 */
#include "Runtime/Mono/AwakeQueue.h"
#include "Runtime/Mono/ScriptingComponents.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Mono/ScriptingManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Kits/Corvic/Assert.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Assert.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace
{
// AssemblyNameMatches accepts a name with its extension only when it equals the whole image name,
// so lookups with this constant need an image named exactly so, without a folder.
constexpr const char* kEngineAssembly = "VexraEngine.dll";
// FindEngineAssemblyClass tries these in order and takes the first hit, so a class name present in
// two of the namespaces resolves to the earlier one.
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
    // The whole-name test comes first because the second form strips the extension. For the image
    // "Managed/Game.Core.dll" the base is "Game.Core.dll" and the compared length is 9, so
    // "Game.Core" matches but "Game.Core.dll" does not.
    if (std::strcmp(wanted, imageName) == 0)
        return true;
    const char* slash = std::strrchr(imageName, '/');
    const char* base = slash != nullptr ? slash + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? static_cast<size_t>(dot - base) : std::strlen(base);
    // The lengths must agree before the characters are compared; otherwise "Game.CoreExtra" would
    // match "Game.Core" on its first 9 characters.
    return std::strlen(wanted) == length && std::strncmp(wanted, base, length) == 0;
}
}  // namespace

void SetScriptingModules(const cv::ModuleEntry* modules, size_t count)
{
    cv::SetModules(modules, count);
}

namespace
{
// Corvic's registration reports (a class whose fields leave bytes uncovered, an overloaded
// message method) are errors of the engine log.
void ReportClassRegistration(const char* text)
{
    ReportMessage(text, 0, __FILE__, __LINE__, kLogModeError, 0);
}
}  // namespace

// Returns false only when the runtime itself fails to start; what was installed before that point
// stays installed.
bool InitializeScriptingRuntime(const char* configFolder, const char* dataFolder, int argc, const char* const* argv)
{
    // Both reporters go in before cv::Initialize, so that whatever the runtime reports while
    // starting already reaches the engine's log and assertion channel.
    cv::SetRegistrationReporter(&ReportClassRegistration);
    // The runtime's contract checks report through the engine's assertion channel.
    cv::SetAssertionReporter(&::ReportAssertionFailure);
    InstallInternalCallTable();
    ScriptExecutionOrderTable::Create();
    InstallScriptComponentServices();
    cv::SetUnhandledExceptionPolicy(0);
    cv::SetCommandLine(argc, argv);
    cv::SetConfigDirectory(configFolder);
    cv::SetAssembliesPath(dataFolder);
    // A runtime that is already up is kept and counts as success, so a second call only repeats
    // the installation steps around it.
    if (!cv::IsInitialized() && !cv::Initialize("Corvic Root Domain", "v2.0.50727"))
        return false;
    Scripting::InstallObjectHandleOperations();
    return true;
}

void CleanupScriptingRuntime()
{
    // The order matters: the hand-over to scripts stops first, and this call returns only once no
    // thread is still inside one. Then the trace hooks go, so no log message can call into managed
    // code while the runtime shuts down.
    Scripting::SetLogMessageReceiver(nullptr);
    SetStackTraceProvider(nullptr);
    SetDeferredStackTraceFormatter(nullptr);
    Scripting::SetDeferredStackTracesFormattable(false);
    cv::Shutdown();
    // The registration reporter and the component services are withdrawn only after the shutdown,
    // so they remain available while it runs.
    cv::SetRegistrationReporter(nullptr);
    SetScriptComponentServices(nullptr);
    ScriptExecutionOrderTable::Destroy();
}

void ShutDownScriptingRuntimeAtExit()
{
    // The flag keeps the exit handler to one registration however often this is called. The
    // handler asks again at exit whether the runtime is initialised, because a regular cleanup may
    // have run by then.
    static std::once_flag registered;
    std::call_once(registered, [] {
        std::atexit([] {
            if (cv::IsInitialized())
                cv::Shutdown();
        });
    });
}

namespace
{
// Constant initialisation makes both lists usable before any dynamic initialiser runs, so a static
// object in another source file can register a cache whatever the initialisation order.
constinit CallbackArray<void()> gClassCacheRebuild;
constinit CallbackArray<void()> gClassCacheRelease;
}  // namespace

CallbackArray<void()>& ScriptingClassCacheRebuildList()
{
    return gClassCacheRebuild;
}

CallbackArray<void()>& ScriptingClassCacheReleaseList()
{
    return gClassCacheRelease;
}

// Either function may be null when a cache needs only the other. Registering the same function
// again has no effect, so a builder is not run twice per rebuild. Builders run at the start of
// InitCommonClasses; one registered later waits for the next rebuild.
void RegisterScriptingClassCache(void (*build)(), void (*release)())
{
    if (build != nullptr && !gClassCacheRebuild.IsRegistered(build))
        gClassCacheRebuild.Register(build);
    if (release != nullptr && !gClassCacheRelease.IsRegistered(release))
        gClassCacheRelease.Register(release);
}

// Checks the type as well as the pointer, so a different object in the manager slot also gives
// null.
MonoManager* GetMonoManagerIfExists()
{
    Object* manager = GetGameManagerIfExists(kMonoManager);
    return manager != nullptr && manager->Is<MonoManager>() ? static_cast<MonoManager*>(manager) : nullptr;
}

// The result is dereferenced without a test, so the manager must exist; code that can run before
// it is created or after it is destroyed uses GetMonoManagerIfExists.
MonoManager& GetMonoManager()
{
    return *static_cast<MonoManager*>(GetGameManager(kMonoManager));
}

// Without a manager this returns a shared empty record, so callers must test the single class
// pointers, not the reference. Otherwise the reference points into the manager and must not be
// kept beyond its life.
const CommonScriptingClasses& GetMonoScriptCache()
{
    static const CommonScriptingClasses kEmpty{};
    const MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->GetCommonClasses() : kEmpty;
}

// --- The managers --------------------------------------------------------------------------------

ScriptingManager::ScriptingManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Registering in the constructor lets the lookups in Scripting reach this manager while it is
    // still loading its assemblies.
    SetGameManager(kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    RemoveGameManagerFromTable(this);
    m_ClassToType.clear_dealloc();
    // The map lets go of its reference: caches still used live on with their users.
    dynamic_array<ScriptCache*, alignof(ScriptCache*)> caches(MemLabel::TempAlloc);
    for (const auto& entry : m_ScriptCaches)
        caches.push_back(entry.second);
    // The pointers were copied aside so that the map is empty before the first release; at no time
    // does it hold a cache that may already be gone.
    m_ScriptCaches.clear();
    for (ScriptCache* cache : caches)
        ScriptCache::Release(cache);
    m_ClassTable.clear_dealloc();
    m_Scripts.clear_dealloc();
    m_LoadedScripts.clear_dealloc();
}

// A binary search, which relies on BuildEngineClassTable having left the pairs sorted by class
// address with one pair per class. A class that has no engine type of its own gives null.
const ClassType* ScriptingManager::EngineTypeForClass(ScriptingClassPtr klass) const
{
    auto found = std::lower_bound(m_ClassToType.begin(), m_ClassToType.end(), klass,
                                  [](const ClassTypePair& pair, ScriptingClassPtr k) { return pair.klass < k; });
    return found != m_ClassToType.end() && found->klass == klass ? found->type : nullptr;
}

ScriptCache* ScriptingManager::FindScriptCache(uintptr_t key) const
{
    const auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

// The map takes over one reference of the caller without raising the count. If the key already has
// a cache, that one stays and the new one is not stored, so its reference remains with the caller.
void ScriptingManager::AddScriptCache(ScriptCache* cache)
{
    if (cache == nullptr)
        return;
    ScriptCache*& slot = m_ScriptCaches[cache->key];
    if (slot == nullptr)
        slot = cache;
}

void ScriptingManager::ReleaseScriptCache(uintptr_t key)
{
    const auto found = m_ScriptCaches.find(key);
    if (found == m_ScriptCaches.end())
        return;
    ScriptCache* cache = found->second;
    // One reference belongs to the map, so a count above 1 means the cache is in use elsewhere and
    // the entry stays. With a count of exactly 1 the entry is erased first and then the last
    // reference is released.
    if (cache != nullptr && cache->refCount.load() > 1)
        return;
    m_ScriptCaches.erase(found);
    if (cache != nullptr)
        ScriptCache::Release(cache);
}

// Keeps the IDs sorted and unique. With 3 and 7 stored, registering 5 finds the position of 7 and
// inserts before it, giving 3, 5, 7; registering 7 again changes nothing.
void ScriptingManager::RegisterScript(int32_t instanceID)
{
    auto position = std::lower_bound(m_LoadedScripts.begin(), m_LoadedScripts.end(), instanceID);
    if (position == m_LoadedScripts.end() || *position != instanceID)
        m_LoadedScripts.insert(position, instanceID);
}

MonoScript* ScriptingManager::FindScriptByClassName(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    // The last point separates the namespace: "Game.UI.Menu" becomes namespace "Game.UI" and class
    // "Menu". A name without a point matches the class in any namespace, and the script with the
    // lowest instance ID wins.
    const char* point = std::strrchr(name, '.');
    const core::string nameSpace(name, point != nullptr ? static_cast<size_t>(point - name) : 0, MemLabel::TempAlloc);
    const char* className = point != nullptr ? point + 1 : name;
    for (int32_t instanceID : m_LoadedScripts)
    {
        Object* object = Object::IDToPointer(instanceID);
        // The list holds IDs, not pointers, so an ID may no longer lead to a loaded object; such
        // entries are passed over.
        if (object == nullptr || !object->Is<MonoScript>())
            continue;
        MonoScript* script = static_cast<MonoScript*>(object);
        if (script->GetScriptClassName() != className)
            continue;
        if (point == nullptr || script->GetNameSpace() == nameSpace)
            return script;
    }
    return nullptr;
}

MonoScript* ScriptingManager::FindScriptByClass(ScriptingClassPtr klass) const
{
    for (int32_t instanceID : m_LoadedScripts)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && object->Is<MonoScript>() && static_cast<MonoScript*>(object)->GetScriptClass() == klass)
            return static_cast<MonoScript*>(object);
    }
    return nullptr;
}

VEXRA_IMPLEMENT_OBJECT_CLASS_BELOW(MonoManager, GlobalGameManager::GetClassTypeStatic())
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(MonoManager)

MonoManager::MonoManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

MonoManager::~MonoManager()
{
    // The scripts keep hearing the log (their assemblies stay loaded) until the runtime shuts down.
    SetStackTraceProvider(nullptr);
    SetDeferredStackTraceFormatter(nullptr);
    Scripting::SetDeferredStackTracesFormattable(false);
    m_Images.clear_dealloc();
    m_AssemblyNames.clear_dealloc();
}

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Scripts, "m_Scripts");
    // The names are plain strings without object references, so a transfer that only remaps
    // references has nothing to do here.
    if (!transfer.IsRemapPPtrTransfer())
        transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// A null name is stored as an empty string instead of being dropped, so that later names keep
// their positions: LoadAssemblies puts the image of name i at index i, and GetAssemblyIndex hands
// that index out.
void MonoManager::SetAssemblyNames(const char* const* names, size_t count)
{
    m_AssemblyNames.clear();
    for (size_t i = 0; i < count; ++i)
        m_AssemblyNames.push_back(core::string(names[i] != nullptr ? names[i] : ""));
}

void MonoManager::SetScripts(const int32_t* instanceIDs, size_t count)
{
    m_Scripts.clear();
    for (size_t i = 0; i < count; ++i)
        m_Scripts.push_back(PPtr<MonoScript>::FromInstanceID(instanceIDs[i]));
}

// The steps build on each other. The images must be open before a class can be found,
// InitCommonClasses must run before BuildEngineClassTable reads m_Common, and the ready callback
// comes last because its listeners may use all of it.
void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    LoadAssemblies();
    GetGlobalCallbackArrays().scriptAssembliesLoaded.Invoke();
    InitCommonClasses();
    BuildEngineClassTable();
    // Once per start of the scripts, on the main thread: trace files are already relative to the
    // source root, so no folder is removed from them (a script may set one later).
    if (ScriptingMethodPtr setFolder = GetCoreScriptingClasses().stackTraceUtility_SetProjectFolder)
    {
        ScriptingInvocation invocation(setFolder);
        invocation.AddString("");
        // No exception out is passed, so an exception thrown here is logged and dropped, and the
        // start goes on.
        invocation.Invoke();
    }
    SetStackTraceProvider(&Scripting::ExtractStackTraceForLog);
    SetDeferredStackTraceFormatter(&Scripting::FormatStackTraceForLog);
    Scripting::SetDeferredStackTracesFormattable(true);
    // Connected only after the class lookups and the trace hooks are in place. If the callback
    // method was not found, the null passed here leaves the hand-over switched off.
    Scripting::SetLogMessageReceiver(GetCoreScriptingClasses().application_CallLogCallback);
    // The script-field handler tables name the classes just found.
    if (const ScriptFieldTransferFunctions* scriptFields = GetScriptFieldTransferFunctions())
        scriptFields->createHandlerTables();
    // The assemblies are loaded: whoever waits for them may look their classes up now.
    GetGlobalCallbackArrays().scriptingManagerReady.Invoke();
}

void MonoManager::LoadAssemblies()
{
    // Growing fills the new slots with null, which a slot with an empty name then keeps. The other
    // branch keeps or reduces the size, so it has no new slot to initialise.
    if (m_Images.size() < m_AssemblyNames.size())
        m_Images.resize_initialized(m_AssemblyNames.size(), nullptr);
    else
        m_Images.resize_uninitialized(m_AssemblyNames.size());
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        if (!m_AssemblyNames[i].empty())
            m_Images[i] = cv::OpenAssembly(m_AssemblyNames[i].c_str());
    // This lookup goes through the registered manager, which is this object, and therefore finds
    // classes in the images opened just above. An engine assembly without the handler is accepted
    // silently.
    if (ScriptingMethodPtr catcher =
            Scripting::FindMethodInAssembly(kEngineAssembly, "VexraEngine", "UnhandledExceptionHandler", "RegisterUECatcher"))
    {
        ScriptingInvocation invocation(catcher);
        invocation.Invoke();
    }
}

ScriptingClassPtr MonoManager::FindClassInAssemblies(const char* assembly, const char* nameSpace,
                                                     const char* name) const
{
    // The core library is not among the listed images, so it is answered here, also with null; the
    // loop below is not tried for it.
    if (AssemblyNameMatches(assembly, "mscorlib.dll"))
        return cv::ClassFromName(cv::GetCorlibImage(), nameSpace, name);
    for (size_t i = 0; i < m_Images.size(); ++i)
    {
        ScriptingImagePtr image = m_Images[i];
        // A matching image without the class does not end the search, so a later image that
        // matches the same name can still supply it.
        if (image != nullptr && AssemblyNameMatches(assembly, image->name))
            if (ScriptingClassPtr klass = cv::ClassFromName(image, nameSpace, name))
                return klass;
    }
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    // Slots of empty names hold null, so the test on image keeps a null argument from matching one
    // of them; it gives -1.
    for (size_t i = 0; i < m_Images.size(); ++i)
        if (m_Images[i] == image && image != nullptr)
            return static_cast<int32_t>(i);
    return -1;
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Images.size() ? m_Images[index] : nullptr;
}

void MonoManager::InitCommonClasses()
{
    // The registered builders run before anything else here, so the core classes read just below
    // are those of the assemblies now loaded.
    gClassCacheRebuild.Invoke();
    CommonScriptingClasses& c = m_Common;
    ScriptingClassPtr engineObject = GetCoreScriptingClasses().object;
    c.engineImage = engineObject != nullptr ? engineObject->image : nullptr;
    using Scripting::FindCorlibClass;
    // A class missing from the core library is reported as an error by FindCorlibClass and leaves
    // its field null; the start is not stopped, so users of these fields must allow for null.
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

// Fills both directions. m_ClassTable gives each engine type its nearest managed class, possibly
// one of a base type, while m_ClassToType leads back from a managed class only to the type that
// carries its name.
void MonoManager::BuildEngineClassTable()
{
    m_ClassTable.resize_initialized(gRuntimeTypeTable.count, nullptr);
    // Entries that were already there are cleared as well, since types skipped in the loop below
    // would otherwise keep a class from an earlier build.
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
        // Walks up the base types until one has a managed class. If type A has none but its base B
        // does, A's table entry is B's class and ownName turns false, so the way back from that
        // class leads to B, not A. The walk stops before the root type, whose own entry therefore
        // stays null.
        for (const ClassType* t = type; t != nullptr && t != objectType && found == nullptr; t = t->base)
        {
            ScriptingClassPtr candidate = Scripting::FindEngineAssemblyClass(t->className);
            // The candidate must also derive from the managed Object class, so an unrelated
            // managed class that merely shares the type's name is not taken.
            if (candidate != nullptr && root != nullptr && cv::IsSubclassOf(candidate, root, false))
                found = candidate;
            else
                ownName = false;
        }
        // The cast turns a negative index into a very large number, so this one comparison rejects
        // both negative and too large indices.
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
    // These pairs are added without the derivation test of the loop, which core classes such as
    // Int32 could not pass. A pair is left out when its class or its type does not exist.
    for (const auto& pair : extra)
        if (pair.klass != nullptr)
            if (const ClassType* type = FindTypeByClassID(pair.id))
                m_ClassToType.push_back(ClassTypePair{pair.klass, type});
    // The sort serves the binary search in EngineTypeForClass. It must be stable because the
    // removal of duplicates below keeps the first pair of each class: the one added earliest, so
    // pairs from the type table win over the extra ones.
    std::stable_sort(m_ClassToType.begin(), m_ClassToType.end(),
                     [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass < b.klass; });
    auto last = std::unique(m_ClassToType.begin(), m_ClassToType.end(),
                            [](const ClassTypePair& a, const ClassTypePair& b) { return a.klass == b.klass; });
    m_ClassToType.resize_uninitialized(static_cast<size_t>(last - m_ClassToType.begin()));
}

// --- Lookups ------------------------------------------------------------------------------------

namespace
{
// Without a manager only the core library is searched.
ScriptingClassPtr FindClassInAssembliesOfManager(const char* assembly, const char* nameSpace, const char* name)
{
    if (const MonoManager* manager = GetMonoManagerIfExists())
        return manager->FindClassInAssemblies(assembly, nameSpace, name);
    return AssemblyNameMatches(assembly, "mscorlib.dll") ? cv::ClassFromName(cv::GetCorlibImage(), nameSpace, name)
                                                         : nullptr;
}
}  // namespace

namespace Scripting
{
ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    return FindClassInAssembliesOfManager(assembly, nameSpace, name);
}

// Resolves nested classes written with slashes. For "Outer/Inner/Leaf" the copy is cut at each
// slash: "Outer" is looked up in the assembly, then "Inner" inside it, then "Leaf" inside that.
// The first segment not found ends the walk with null.
ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* slash = std::strchr(path, '/');
    if (slash == nullptr)
        return FindClassInAssembly(assembly, nameSpace, path);
    // The segments are ended by writing zeros over the slashes, which needs a private copy since
    // the caller's text is constant.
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

// Unlike FindMethod this takes a plain class name; a slash in it is not treated as nesting.
ScriptingMethodPtr FindMethodInAssembly(const char* assembly, const char* nameSpace, const char* name,
                                        const char* method)
{
    ScriptingClassPtr klass = FindClassInAssembly(assembly, nameSpace, name);
    return klass != nullptr ? ScriptingClass::FindMethod(klass, method) : nullptr;
}

// Asks the core library's image directly and not the manager, so it also works while no
// MonoManager exists.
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

namespace
{
[[gnu::noinline]] const ClassType* FindEngineTypeForScriptingClass(ScriptingClassPtr klass,
                                                                   const CoreScriptingClasses& core);

// The answers for recent classes, per thread (direct-mapped by the class record's address): a
// class's engine type depends only on its name and bases and on the type registry, which are fixed
// once the runtime runs, and the component searches ask it on every call.
struct EngineTypeCacheEntry
{
    ScriptingClassPtr klass;
    const ClassType* type;
};
// Must stay a power of two, because the slot is taken with a mask of this size minus one.
constexpr size_t kEngineTypeCacheSize = 64;
thread_local EngineTypeCacheEntry tEngineTypeCache[kEngineTypeCacheSize];
}  // namespace

const ClassType* EngineTypeForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    // Returning before the cache is touched keeps a null answer from being stored while the core
    // classes are not yet known. It also keeps a null class from matching an unused entry, whose
    // class is null.
    if (core.object == nullptr || klass == nullptr)
        return nullptr;
    // The low four address bits are dropped before masking: 0x1000 gives slot 0, 0x1010 slot 1,
    // and 0x1400 slot 0 again. Classes sharing a slot replace each other, which costs a new search
    // but never gives a wrong answer, as the full pointer is compared.
    EngineTypeCacheEntry& entry =
        tEngineTypeCache[(reinterpret_cast<uintptr_t>(klass) >> 4) & (kEngineTypeCacheSize - 1)];
    // A null result is stored too, so a class without an engine type is not searched again on each
    // call.
    if (entry.klass != klass)
        entry = {klass, FindEngineTypeForScriptingClass(klass, core)};
    return entry.type;
}

namespace
{
[[gnu::noinline]] const ClassType* FindEngineTypeForScriptingClass(ScriptingClassPtr klass,
                                                                   const CoreScriptingClasses& core)
{
    const ClassType* monoBehaviour = FindTypeByName("MonoBehaviour");
    // Decides which family the answer must come from. A script class named like a built-in engine
    // type must not resolve to that type, so the walk passes over the name and goes on to the
    // parents.
    const bool isScript = cv::IsSubclassOf(klass, core.monoBehaviour, false) ||
                          cv::IsSubclassOf(klass, core.scriptableObject, false);
    for (ScriptingClassPtr k = klass; k != nullptr && cv::IsSubclassOf(k, core.object, false); k = k->parent)
    {
        const char* name = k->name;
        // Scriptable objects are represented by the engine type MonoBehaviour, so this base class
        // is looked up under that name.
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(k->nameSpace, "VexraEngine") == 0)
            name = "MonoBehaviour";
        const ClassType* type = FindTypeByName(name);
        if (type == nullptr)
            continue;
        const bool inScriptFamily = monoBehaviour != nullptr && type->IsDerivedFrom(monoBehaviour);
        // Both sides must agree: scripts accept only MonoBehaviour or types derived from it, and
        // other classes accept only types outside that family. On a mismatch the search continues
        // with the parent class.
        if (isScript == inScriptFamily)
            return type;
    }
    return nullptr;
}
}  // namespace

// The counterpart of EngineTypeForScriptingClass, read from the table built at load. For a type
// without a managed class of its own the result may be the class of a base type.
ScriptingClassPtr ScriptingClassForEngineType(const ClassType* type)
{
    if (type == nullptr || type->runtimeTypeIndex < 0)
        return nullptr;
    const MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? manager->ClassForRuntimeTypeIndex(static_cast<uint32_t>(type->runtimeTypeIndex))
                              : nullptr;
}
}  // namespace Scripting

// --- Method searches --------------------------------------------------------------------------------

namespace ScriptingClass
{
// Searches from the class upwards and returns the first method that passes all tests. A rejected
// method does not hide one further up: with Start(int) in a class and Start() in its parent, a
// parameter count of 0 finds the parent's. A count of -1 accepts any number, and then the first
// declared overload wins.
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
            // Generic definitions are skipped because they have no concrete type arguments and
            // cannot be called as they stand.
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
        // Tested after the first class has been searched in full, so the flag limits the search to
        // klass itself.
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

// The stop class is excluded, so a method declared there or above counts as not found. If stop is
// null or not among the parents, the whole chain is searched.
ScriptingMethodPtr FindMethodBelow(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stop)
{
    for (ScriptingClassPtr k = klass; k != nullptr && k != stop; k = k->parent)
        if (ScriptingMethodPtr method = cv::ClassOwnMethod(k, name, -1))
            return method;
    return nullptr;
}

// Climbs past generic definitions and their instantiations: starting at Base<int>, whose parent is
// the plain class Root, it returns Root. The stop class ends the climb and is returned even if it
// is generic itself.
ScriptingClassPtr FirstNonGenericAncestor(ScriptingClassPtr klass, ScriptingClassPtr stop)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
        if (k == stop || (k->flags & (cv::kClassGenericDefinition | cv::kClassInflated)) == 0)
            return k;
    return nullptr;
}
}  // namespace ScriptingClass
