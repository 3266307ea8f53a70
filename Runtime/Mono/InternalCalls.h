#pragma once
// The internal-call table: registration at start-up from the declarative list, resolution at the
// first call (full name, then the name cut at "("), and the unwrap of engine-object wrappers.
#include <cstddef>
#include <cstdint>

#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"

// Adds or replaces the entry of a name.
void RegisterInternalCall(const char* name, const void* function);
// Registers every internal call of the list, in list order. Runs before the runtime starts.
void InstallInternalCallTable();

// The signature tag of an entry: a hash of its return and parameter types, checked against the
// caller's at resolution in debug builds.
constexpr uint32_t InternalCallSignatureTag(const char* text)
{
    uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text)
        hash = (hash ^ static_cast<uint8_t>(*text)) * 16777619u;
    return hash | 1u;
}

// The managed side's call of an internal call through its cache slot.
template <class R, class... A>
R CallInternal(cv::InternalCallSlot& slot, A... args)
{
    return reinterpret_cast<R (*)(A...)>(cv::ResolveSlot(slot))(args...);
}

// The expansions of a declarative list: the declaration, cache slot and managed-side caller of an
// entry, and its registration row. The binding areas expand their own lists with the same macros.
#define VEXRA_ICALL_PARAMS(...) __VA_ARGS__
#define VEXRA_ICALL_DECLARE(fullName, function, Return, Params)                                     \
    Return function(VEXRA_ICALL_PARAMS Params);                                                     \
    inline constinit cv::InternalCallSlot kICallSlot_##function = {                                 \
        fullName, InternalCallSignatureTag(#Return #Params), nullptr};                              \
    template <class... A>                                                                           \
    Return ICall_##function(A... args)                                                              \
    {                                                                                               \
        return CallInternal<Return, A...>(kICallSlot_##function, args...);                          \
    }
#define VEXRA_ICALL_ROW(fullName, function, Return, Params) \
    {fullName, reinterpret_cast<cv::InternalFunction>(&function), InternalCallSignatureTag(#Return #Params)},

struct InternalCallRow
{
    const char* fullName;
    cv::InternalFunction function;
    uint32_t signatureTag;
};
// Registers each row under its name cut at "(".
void RegisterInternalCallRows(const InternalCallRow* rows, size_t count);

// The registration lists of the binding areas, run by InstallInternalCallTable after the core
// list, in the given order. Set by the player (and the tests) before the runtime starts.
using InternalCallInstaller = void (*)();
void SetInternalCallInstallers(const InternalCallInstaller* installers, size_t count);

#define VEXRA_ICALL VEXRA_ICALL_DECLARE
#include "Runtime/Mono/InternalCallList.h"
#undef VEXRA_ICALL

// The native object of an engine-object wrapper held in a local; System.NullReferenceException with
// an empty message for a null wrapper or a destroyed object. Re-reads the variable on every call.
template <class T>
T* ScriptingObjectToNative(ScriptingObject* const* wrapper)
{
    void* native = Scripting::NativePointerOfWrapper(*wrapper);
    if (native == nullptr)
        Scripting::RaiseNullReferenceExceptionForObject(*wrapper);
    return static_cast<T*>(native);
}

// Reports a signature mismatch found at resolution (debug builds) through the engine log.
void ReportInternalCallSignatureMismatch(const char* fullName, uint32_t expected, uint32_t registered);
