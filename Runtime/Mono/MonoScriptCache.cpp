/*
 * Builds and counts the references of the per-class records that tell the engine which script
 * method to call for which message. Build sorts the class by script type, gathers its instance
 * methods by name, then fills the fixed slots from gFixedTable and the slots after them from the
 * registered engine messages. Signatures are checked on the way, and a method that fails is logged
 * and its slot stays null. Acquire asks the scripting manager's map before it builds, and Release
 * frees a record once its count reaches zero. Modules have to register their fixed entries before
 * a class is built, since Build reads the table once and a finished cache is not revisited.
 */
#include "Runtime/Mono/MonoScriptCache.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "ScriptingAPI/EngineMessages.h"

namespace
{
constexpr const char* kScriptCacheLogFile = "Runtime/Mono/MonoScriptCache";

void LogError(const core::string& message, Object* requester)
{
    // A null requester is reported as instance ID 0, so the message is tied to no object.
    ReportMessage(message.c_str(), 0, kScriptCacheLogFile, 0, kLogModeError,
                  requester != nullptr ? requester->GetInstanceID() : 0);
}

// Both parameters must accept a RenderTexture. The returned pointer goes straight into the method
// table, so a null from here leaves the slot empty.
ScriptingMethodPtr CheckRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester)
{
    ScriptingClassPtr renderTexture = Scripting::FindEngineAssemblyClass("RenderTexture");
    const ScriptingClassPtr expected[] = {renderTexture, renderTexture};
    return ScriptCache::CheckParameters(method, klass, expected, 2, requester);
}

ScriptingMethodPtr CheckSerializeNetworkView(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester)
{
    const ScriptingClassPtr expected[] = {Scripting::FindEngineAssemblyClass("BitStream"),
                                          Scripting::FindEngineAssemblyClass("NetworkMessageInfo")};
    // The second parameter is optional: a method with one parameter is checked against BitStream
    // alone. All other counts are checked against two, so a method with none or three gets the
    // error that asks for exactly 2.
    return ScriptCache::CheckParameters(method, klass, expected, method->parameterCount == 1 ? 1 : 2, requester);
}

ScriptingMethodPtr CheckNetworkInstantiate(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester)
{
    const ScriptingClassPtr expected[] = {Scripting::FindEngineAssemblyClass("NetworkMessageInfo")};
    return ScriptCache::CheckParameters(method, klass, expected, 1, requester);
}

ScriptingMethodPtr CheckAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* requester)
{
    const CommonScriptingClasses& common = GetMonoScriptCache();
    // The shared class table is preferred. Where it has no entry yet, the class comes from the
    // core library, so the check does not depend on that table being filled.
    ScriptingClassPtr singles = common.floatSingleArray != nullptr ? common.floatSingleArray
                                                                   : cv::GetArrayClass(cv::corlib::Single());
    const ScriptingClassPtr expected[] = {singles, common.int32 != nullptr ? common.int32 : cv::corlib::Int32()};
    return ScriptCache::CheckParameters(method, klass, expected, 2, requester);
}

// One row of the fixed table. A null name marks a slot that Build skips; a null checker selects
// Build's own rule of no parameters and a restricted coroutine return.
struct FixedEntry
{
    const char* name;
    ScriptCacheMethodChecker checker;
};
// The names of the fixed entries come from the one list of message names (ScriptingAPI); indexes
// 22..28 are filled by the modules at start-up.
#define VEXRA_FIXED_ENTRY_NAME(name) #name,
// Passes on an argument that is already a string literal, where the macro above turns an
// identifier into one.
#define VEXRA_FIXED_ENTRY_INTERNAL(text) text,
constexpr const char* kFixedEntryNames[] = {
    VEXRA_SCRIPT_CACHE_FIXED_MESSAGES(VEXRA_FIXED_ENTRY_NAME, VEXRA_FIXED_ENTRY_INTERNAL)};
#undef VEXRA_FIXED_ENTRY_NAME
#undef VEXRA_FIXED_ENTRY_INTERNAL
// The names are matched to ScriptCacheMethod by position. This catches a missing or extra name but
// not two swapped ones, so the list must keep the order of the enum.
static_assert(sizeof(kFixedEntryNames) / sizeof(kFixedEntryNames[0]) == kFirstModuleMethod,
              "one name for each fixed entry before the modules' entries");

// Wraps the array in a struct because a function can't return a plain array by value.
struct FixedEntries
{
    FixedEntry entries[kFixedMethodCount];
};
constexpr FixedEntries MakeFixedEntries()
{
    // Value initialisation leaves the module slots 22 to 28 with null names, so they stay inactive
    // until RegisterFixedMessage fills them.
    FixedEntries table{};
    for (int32_t i = 0; i < kFirstModuleMethod; ++i)
        table.entries[i] = FixedEntry{kFixedEntryNames[i], nullptr};
    table.entries[kRenderImageFilter].checker = &CheckRenderImage;
    table.entries[kSerializeNetView].checker = &CheckSerializeNetworkView;
    table.entries[kNetworkInstantiate].checker = &CheckNetworkInstantiate;
    table.entries[kAudioFilterRead].checker = &CheckAudioFilterRead;
    return table;
}
// Initialised at compile time, so no dynamic initialiser can run later and wipe out what a module
// has registered. The table is writable and has no lock.
constinit FixedEntries gFixedTable = MakeFixedEntries();


struct NamedMethod
{
    const char* name;
    ScriptingMethodPtr method;
};
using MethodMap = dynamic_array<NamedMethod, alignof(NamedMethod)>;

// A linear search that compares text, not pointers. CollectMethods keeps one entry per name, so
// the first match is the only one.
ScriptingMethodPtr FindInMap(const MethodMap& map, const char* name)
{
    for (const NamedMethod& entry : map)
        if (std::strcmp(entry.name, name) == 0)
            return entry.method;
    return nullptr;
}

// The instance methods of the class and its bases up to the engine's Object class; a derived
// class's method replaces a base method of the same name.
void CollectMethods(ScriptingClassPtr klass, ScriptingClassPtr engineObject, MethodMap& map)
{
    dynamic_array<ScriptingClassPtr, alignof(ScriptingClassPtr)> chain(MemLabel::TempAlloc);
    // Walks from the derived class upwards. If engineObject is null or not among the bases, the
    // walk ends at the root class instead.
    for (ScriptingClassPtr k = klass; k != nullptr; k = k->parent)
    {
        chain.push_back(k);
        // The test comes after the push, so the methods of engineObject itself are collected too.
        if (k == engineObject)
            break;
    }
    // Goes backwards, from base to derived, so that a later class overwrites an earlier one. The
    // decrement inside the condition suits an unsigned index: with three classes it visits 2, 1, 0
    // and stops.
    for (size_t i = chain.size(); i-- > 0;)
    {
        ScriptingClassPtr k = chain[i];
        for (uint32_t m = 0; m < k->methodCount; ++m)
        {
            cv::Method& method = k->methods[m];
            // Skipped methods don't take part in replacing either: a static method in a derived
            // class leaves a base instance method of the same name in the map.
            if ((method.flags & cv::kMethodStatic) != 0 || (method.flags & cv::kMethodGenericDefinition) != 0)
                continue;
            bool replaced = false;
            for (NamedMethod& entry : map)
                if (std::strcmp(entry.name, method.name) == 0)
                {
                    // Only names are compared, not signatures, so among overloads in one class the
                    // last in its method table is kept.
                    entry.method = &method;
                    replaced = true;
                    break;
                }
            if (!replaced)
                map.push_back(NamedMethod{method.name, &method});
        }
    }
}

// Tells whether a script method's single parameter can receive what the message carries. The tests
// run from the named class through plain object to the engine type, and the first that fits
// accepts.
bool AcceptsMessageParameter(const MessageIdentifier& message, ScriptingClassPtr parameter)
{
    // This has to be the very class named by the message; a base class of it does not pass here.
    if (message.parameterClassName != nullptr &&
        Scripting::FindClassInAssembly("VexraEngine.dll", "VexraEngine", message.parameterClassName) == parameter)
        return true;
    if (parameter == cv::corlib::Object())
        return true;
    const ClassType* type = message.parameterType;
    if (type == nullptr)
        return false;
    // Types without a positive size are looked up through the manager and must match exactly; the
    // others may match through inheritance.
    if (type->size <= 0)
    {
        if (const MonoManager* manager = GetMonoManagerIfExists())
            if (manager->EngineTypeForClass(parameter) == type)
                return true;
    }
    else if (const ClassType* mapped = Scripting::EngineTypeForScriptingClass(parameter))
    {
        if (mapped->IsDerivedFrom(type))
            return true;
    }
    // Reached when no test above accepted. A message declared with the type MonoObject takes a
    // parameter of whatever class the script chose.
    return type->className != nullptr && std::strcmp(type->className, "MonoObject") == 0;
}

// Fills the slots behind the fixed ones. The slot follows from the registration index k, not from
// how many methods were found, so message 3 belongs to slot 29 + 3 = 32 even if 0 to 2 have no
// method.
void FillMessageEntries(ScriptCache& cache, const MethodMap& map, Object* requester)
{
    const int32_t count = MessageIdentifier::GetRegisteredMessageCount();
    for (int32_t k = 0; k < count; ++k)
    {
        const MessageIdentifier* message = MessageIdentifier::GetRegisteredMessage(k);
        if (message == nullptr || !message->HasOption(MessageIdentifier::kSendToScripts))
            continue;
        ScriptingMethodPtr method = FindInMap(map, message->name);
        if (method == nullptr)
            continue;
        // This is only a warning: the method goes on through the checks below and is still stored.
        if (std::strcmp(message->name, "OnLevelWasLoaded") == 0)
        {
            const core::string text = Format(
                "%s was found on %s\n%s", method->name, cache.klass->name,
                "This message has been deprecated and will be removed in a later version of Vexra.\nAdd a delegate to "
                "SceneManager.sceneLoaded instead to get notifications after scene loading has completed");
            ReportMessage(text.c_str(), 0, kScriptCacheLogFile, 0, kLogModeWarning,
                          requester != nullptr ? requester->GetInstanceID() : 0);
        }
        // A method without parameters passes even if the message carries one, so scripts may leave
        // the argument out.
        if (method->parameterCount >= 2)
        {
            LogError(Format("Script error: %s\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
                            message->name),
                     requester);
            continue;
        }
        if (method->parameterCount == 1)
        {
            // This test must come before the next one, whose error text reads
            // parameterType->className.
            if (message->parameterType == nullptr)
            {
                LogError(Format("Script error: %s\nThe message may not have any parameters.\nThe message will be "
                                "ignored.",
                                message->name),
                         requester);
                continue;
            }
            if (!AcceptsMessageParameter(*message, method->parameters[0]))
            {
                LogError(Format("Script error: %s\nThis message parameter has to be of type: %s\nThe message will be "
                                "ignored.",
                                message->name, message->parameterType->className),
                         requester);
                continue;
            }
        }
        cache.methods[kFixedMethodCount + k] = method;
    }
}
}  // namespace


void ScriptCache::RegisterFixedMessage(int32_t index, ScriptCacheMethodChecker checker, const char* name)
{
    if (index < kFirstModuleMethod || index >= kFixedMethodCount)
        return;
    // Replaces the whole row and keeps the name pointer without copying the text, so the string
    // must live as long as the table; a literal does.
    gFixedTable.entries[index] = FixedEntry{name, checker};
}

// Returns the method itself when it fits, or logs the reason and returns null, so a checker can
// return the result directly. The expected array must hold count entries.
ScriptingMethodPtr ScriptCache::CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                const ScriptingClassPtr* expected, int32_t count, Object* requester)
{
    const char* className = klass != nullptr ? klass->name : "";
    if (method->parameterCount != static_cast<uint32_t>(count))
    {
        const core::string head = Format("Script error (%s): %s.\n", className, method->name);
        LogError(Format("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count,
                        "The function will be ignored."),
                 requester);
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = method->parameters[i];
        // The test runs from the expected class to the parameter: a parameter declared as a base
        // class of what the engine passes is fine, a more derived one is not. If the expected
        // class was not found (null), only a plain object parameter passes.
        const bool passes = parameter == cv::corlib::Object() ||
                            (expected[i] != nullptr && (expected[i] == parameter || cv::IsSubclassOf(expected[i], parameter)));
        if (passes)
            continue;
        core::string text = Format("Script error(%s): %s.\n", className, method->name);
        text += "The function parameters have to be of type: ";
        // Lists the whole expected signature, not just the parameter that failed, for example
        // "BitStream and NetworkMessageInfo".
        for (int32_t j = 0; j < count; ++j)
        {
            if (j > 0)
                text += " and ";
            text += expected[j] != nullptr ? expected[j]->name : "(missing)";
        }
        text += ".\nThe function will be ignored.";
        LogError(text, requester);
        return nullptr;
    }
    return method;
}

// The caller owns the one reference of the result. The early returns below leave the method table
// empty, so GetMethod answers null for each index, and they skip the scriptCacheBuilt callbacks.
ScriptCache* ScriptCache::Build(ScriptingClassPtr klass, Object* requester, int32_t executionOrder)
{
    ScriptCache* cache = VEXRA_NEW(ScriptCache, MemLabel::ScriptManager)();
    cache->klass = klass;
    // A null class gives the key with all bits set, so missing scripts share one key.
    cache->key = KeyOfClass(klass);
    cache->executionOrder = executionOrder;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeScriptMissing;
        return cache;
    }
    // Comes before the base class tests, so an abstract MonoBehaviour is reported as abstract. An
    // interface gets the same script type.
    if ((klass->typeAttributes & (cv::kTypeAttrAbstract | cv::kTypeAttrInterface)) != 0)
    {
        cache->scriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    // Rejects both the open definition and a closed instance of a generic class.
    if ((klass->flags & (cv::kClassGenericDefinition | cv::kClassInflated)) != 0)
    {
        cache->scriptType = kScriptTypeClassIsGeneric;
        return cache;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.monoBehaviour != nullptr && cv::IsSubclassOf(klass, core.monoBehaviour, false))
        cache->scriptType = kScriptTypeMonoBehaviourDerived;
    else if (core.scriptableObject != nullptr && cv::IsSubclassOf(klass, core.scriptableObject, false))
        cache->scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptType = kScriptTypeNothingDerived;
        return cache;
    }

    const int32_t messageCount = MessageIdentifier::GetRegisteredMessageCount();
    // One slot per fixed entry and registered message: with 10 messages, 39 slots.
    // FillMessageEntries reads the count again, so no message may be registered between here and
    // that call.
    cache->methods.resize_initialized(static_cast<size_t>(kFixedMethodCount + messageCount), nullptr);
    MethodMap map(MemLabel::TempAlloc);
    CollectMethods(klass, core.object, map);

    ScriptingClassPtr enumerator = GetMonoScriptCache().iEnumerator;
    if (enumerator == nullptr)
        enumerator = cv::ClassFromName(cv::GetCorlibImage(), "System.Collections", "IEnumerator");
    for (int32_t index = 0; index < kFixedMethodCount; ++index)
    {
        const FixedEntry& entry = gFixedTable.entries[index];
        if (entry.name == nullptr)
            continue;
        ScriptingMethodPtr method = FindInMap(map, entry.name);
        if (method == nullptr)
            continue;
        if (entry.checker != nullptr)
        {
            // The checker alone decides: its null leaves the slot empty, and the parameter and
            // coroutine rules below are not applied.
            cache->methods[index] = entry.checker(method, klass, requester);
            continue;
        }
        if (method->parameterCount != 0)
        {
            LogError(Format("Script error (%s): %s() can not take parameters.", klass->name, method->name), requester);
            continue;
        }
        // Compares the declared return type exactly, so a method that returns a generic
        // IEnumerator counts as an ordinary one.
        if (method->returnType != nullptr && method->returnType == enumerator)
        {
            // No error here, because Start and Main may be coroutines; such a method belongs in
            // kCoroutineStart or kCoroutineMain, which the next test lets through.
            if (index == kStart || index == kMain)
                continue;
            if (index != kCoroutineStart && index != kCoroutineMain)
            {
                LogError(Format("Script error (%s): %s() can not be a coroutine.", klass->name, method->name), requester);
                continue;
            }
        }
        cache->methods[index] = method;
    }
    FillMessageEntries(*cache, map, requester);

    // Zero stands for "no order given", so an order passed by the caller wins over the class's
    // default.
    if (cache->executionOrder == 0)
        cache->executionOrder = ManagedAttributeManager::GetDefaultExecutionOrderFor(klass);
    // Runs last, so the callbacks see the finished method table and the final execution order.
    GetGlobalCallbackArrays().scriptCacheBuilt.Invoke(*cache);
    return cache;
}

// Adds no reference to a found cache, whereas a new one starts with a count of 1 that belongs to
// the caller.
ScriptCache* ScriptCache::Acquire(ScriptingClassPtr klass, Object* requester, int32_t executionOrder)
{
    if (MonoManager* manager = GetMonoManagerIfExists())
        if (ScriptCache* found = manager->FindScriptCache(KeyOfClass(klass)))
        {
            if (executionOrder != 0)
                found->executionOrder = executionOrder;
            return found;
        }
    return Build(klass, requester, executionOrder);
}

void ScriptCache::Retain(ScriptCache* cache)
{
    // The caller must know the cache is still alive, for instance through a reference of its own;
    // a count that has reached zero can't be revived.
    if (cache != nullptr)
        cache->refCount.fetch_add(1);
}

namespace
{
// Release knows the command lists only as a void pointer, so it hands them to this function to be
// freed.
void (*gCommandCacheDestroyer)(void*) = nullptr;
}

void ScriptCache::SetCommandCacheDestroyer(void (*destroyer)(void* commandCache))
{
    gCommandCacheDestroyer = destroyer;
}

void ScriptCache::Release(ScriptCache* cache)
{
    if (cache == nullptr)
        return;
    // fetch_sub returns the old value. With one user and the map the count is 2, so the user's
    // release leaves 1, and the code below asks the manager to drop the map's reference. A cache
    // that is not the one in the map keeps its remaining reference.
    const int32_t remaining = cache->refCount.fetch_sub(1) - 1;
    if (remaining == 0)
    {
        // The exchange takes the pointer out of the cache, so the lists are handed over once.
        if (void* commands = cache->commandCache.exchange(nullptr))
            if (gCommandCacheDestroyer != nullptr)
                gCommandCacheDestroyer(commands);
        cache->methods.clear_dealloc();
        VEXRA_DELETE(cache, MemLabel::ScriptManager);
        return;
    }
    // Only the map's reference is left: the map lets go of it, which frees it.
    if (remaining < 2)
        if (MonoManager* manager = GetMonoManagerIfExists())
            if (manager->FindScriptCache(cache->key) == cache)
                manager->ReleaseScriptCache(cache->key);
}

core::string ScriptTypeErrorText(int32_t scriptType, const char* displayName)
{
    const char* name = displayName != nullptr && displayName[0] != '\0' ? displayName : "Unknown";
    switch (scriptType)
    {
    case kScriptTypeScriptMissing:
        return core::string("The referenced script on this Behaviour is missing!");
    case kScriptTypeClassIsGeneric:
        return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
    case kScriptTypeClassIsInterface:
        return Format("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptTypeClassIsAbstract:
        return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeClassNotFound:
        return Format("The class named '%s' does not exist!", name);
    case kScriptTypeNothingDerived:
        return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
    case kScriptTypeNotInitialized:
        return Format("The class named '%s' is not yet initialized!", name);
    default:
        // A script type without a case also ends up here with an empty text, so a new error type
        // needs its own case to be reported.
        return core::string();
    }
}
