#pragma once
// The script cache: one record per managed script class, shared by every script asset and
// behaviour that uses the class. It holds the class's script type, its execution order and the
// table of message methods the engine calls, each looked up once and checked for its signature.
//
// Reference counted: the scripting manager's map holds one reference; each user adds its own.
#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/ScriptingAPI.h"

class Object;

// Script types of a cache.
enum MonoScriptType : int32_t
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeNothingDerived = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeScriptMissing = -7,
};

// Fixed entries of the method table; registered engine messages follow from kFixedMethodCount.
enum ScriptCacheMethod : int32_t
{
    kUpdate = 0,
    kLateUpdate = 1,
    kFixedUpdate = 2,
    kAwake = 3,
    kInternalAwake = 4,
    kStart = 5,
    kMain = 6,
    kRenderObject = 7,
    kAddToManager = 8,  // "OnEnable"
    kRemoveFromManager = 9,  // "OnDisable"
    kRemoveFromManagerInternal = 10,  // "OnDisableINTERNAL"
    kCoroutineStart = 11,
    kCoroutineMain = 12,
    kRenderImageFilter = 13,
    kDrawGizmos = 14,
    kGUI = 15,
    kValidateProperties = 16,
    kSerializeNetView = 17,
    kNetworkInstantiate = 18,
    kOnDestroy = 19,
    kAudioFilterRead = 20,
    kOnDidApplyAnimationProperties = 21,
    kFirstModuleMethod = 22,
    kFixedMethodCount = 29,
};

// A checker of a fixed entry: the method to keep, or null.
using ScriptCacheMethodChecker = ScriptingMethodPtr (*)(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                        Object* requester);

class ScriptCache
{
public:
    std::atomic<int32_t> refCount{1};
    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr, alignof(ScriptingMethodPtr)> methods{MemLabel::ScriptManager};
    int32_t scriptType = kScriptTypeNotInitialized;
    uintptr_t key = 0;
    uint8_t isStateMachineBehaviour = 0;
    uint8_t isSharedBetweenAnimators = 0;
    int32_t executionOrder = 0;
    // The invokers the update walk calls straight for kUpdate, kLateUpdate and kFixedUpdate (the
    // first three entries): set on the main thread by the first general call that finds the entry
    // callable directly (a parameterless instance method with an invoker, its class statically
    // initialised, the class no state machine). Each of those conditions stays true once met, so a
    // set invoker stays valid for the cache's life; null until then.
    cv::Invoker directUpdateInvokers[3] = {nullptr, nullptr, nullptr};
    // The compiled script-field command lists of the class (serialization), published once by
    // compare-and-swap from null and freed with the cache through the destroyer the serializer sets.
    std::atomic<void*> commandCache{nullptr};
    static void SetCommandCacheDestroyer(void (*destroyer)(void* commandCache));

    ScriptingMethodPtr GetMethod(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < methods.size() ? methods[index] : nullptr;
    }

    static uintptr_t KeyOfClass(ScriptingClassPtr klass) { return ~reinterpret_cast<uintptr_t>(klass); }

    // The cache of the class from the scripting manager's map, else a new one (not yet in the map).
    // A non-zero execution order overwrites the one of a found cache.
    static ScriptCache* Acquire(ScriptingClassPtr klass, Object* requester, int32_t executionOrder);
    // Builds a new cache (count 1) for the class (null: a missing script).
    static ScriptCache* Build(ScriptingClassPtr klass, Object* requester, int32_t executionOrder);
    // Drops one reference; the last user's release also takes the map's entry away.
    static void Release(ScriptCache* cache);
    // Adds a reference (atomically).
    static void Retain(ScriptCache* cache);

    // Sets a fixed entry's name and checker (indexes 22..28 are for the modules).
    static void RegisterFixedMessage(int32_t index, ScriptCacheMethodChecker checker, const char* name);
    // The common checker: exactly count parameters, each accepting the expected class.
    static ScriptingMethodPtr CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                              const ScriptingClassPtr* expected, int32_t count, Object* requester);
};

// The warning a behaviour reports for a cache that cannot run: by script type, with the script's
// display name ("Unknown" when empty); empty for the types that run (0, 1, 2).
core::string ScriptTypeErrorText(int32_t scriptType, const char* displayName);
