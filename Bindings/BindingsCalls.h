#pragma once
// The native side of the managed interface: the declarations of the native bodies of every
// engine-interface member row (ScriptingAPI/Members; written in Bindings/<Area>Bindings.cpp), the
// one unwrap of engine-object wrappers, and the internal-call table's registration.
#include <string>

#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/EngineInternalCalls.h"

// Each row's native body, of the row's native function type.
#define VEXRA_ROW(Static, Class, Ret, Member, Native, FullName, Params) ICallFn_##Native Native;
#include "ScriptingAPI/Members/AllMembers.h"
#undef VEXRA_ROW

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

// The native object of a wrapper that may be null (null for a null wrapper or a destroyed object).
template <class T>
T* NativeOrNull(ScriptingObject* wrapper)
{
    return wrapper != nullptr ? static_cast<T*>(Scripting::NativePointerOfWrapper(wrapper)) : nullptr;
}

// A new managed string of an engine string's UTF-8 bytes (NULs included).
inline ScriptingStringPtr NewStringOf(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), text.size());
}

// Registers every member row of the engine assembly's classes, list by list; the installer the
// player hands the scripting core (SetInternalCallInstallers).
void InstallBindingsInternalCalls();
// The player preferences' byte form for native callers (ScriptingAPI/PlayerPrefsBytes.h); part of
// InstallBindingsInternalCalls.
void InstallPlayerPrefsByteStore();
// Points the font's texture-rebuilt notification at the managed Font (from the installer above).
void InstallTextRenderingScriptingHooks();
// Points the canvases' will-render-canvases step at the managed "SendWillRenderCanvases" (from the
// installer above).
void InstallUIScriptingHooks();
// Lets animation states release their managed objects and gives animation events their managed
// form (from the installer above).
void InstallAnimationScriptingHooks();
// The social gaming service's script calls reach the managed GameCenterPlatform and GcLeaderboard.
void InstallGameCenterScriptInvoker();
