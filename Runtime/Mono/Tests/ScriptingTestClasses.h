#pragma once
// The engine assembly of the scripting tests ("VexraEngine.dll") is the scripting interface's
// (ScriptingAPI/EngineClasses.h) with the few classes below that it does not declare yet; shared
// by the test files of this program.
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{

void RegisterEngineAssembly(cv::Image* image);

// The engine-assembly classes the tests need that the scripting interface does not declare yet,
// registered after it (RegisterEngineScriptingClasses) into the engine assembly.
class Script final : public System::Object
{
public:
    void Throw() { cv::ThrowByName("System", "InvalidOperationException", "broken"); }
    bool Yes() { return true; }
    int32_t Seven() { return 7; }
    void RaiseLong(cv::Str text) { Scripting::RaiseArgumentException("%s", Scripting::StringToCoreString(text).c_str()); }
    CV_CLASS(Script, System::Object, CV_METHODS(Throw, Yes, Seven, RaiseLong));
};

}  // namespace VexraEngine

namespace Game
{
// The managed namespace of the test files' game scripts.
CV_NAMESPACE("Game");

// The behaviour scripts of the behaviour tests (registered into the game's assembly).
void RegisterBehaviourTestScripts(cv::Image* image);
}  // namespace Game

// The native behaviour behind a script. The scripting core's tests drive it directly: the
// internal calls behind the interface's members are the bindings', not installed here.
inline ::MonoBehaviour& NativeOf(const VexraEngine::MonoBehaviour& script)
{
    return *static_cast<::MonoBehaviour*>(script.m_CachedPtr);
}
inline VexraEngine::Coroutine* StartCoroutine(VexraEngine::MonoBehaviour& script, cv::Coroutine routine)
{
    return static_cast<VexraEngine::Coroutine*>(
        NativeOf(script).StartCoroutineManaged(cv::ObjectOf(routine.AsEnumerator())));
}
inline VexraEngine::Coroutine* StartCoroutine(VexraEngine::MonoBehaviour& script, const char* name,
                                             System::Object* argument = nullptr)
{
    return static_cast<VexraEngine::Coroutine*>(NativeOf(script).StartCoroutineByName(name, argument));
}
inline void StopCoroutine(VexraEngine::MonoBehaviour& script, const char* name)
{
    NativeOf(script).StopCoroutineByName(name);
}
inline void StopCoroutine(VexraEngine::MonoBehaviour& script, VexraEngine::Coroutine* routine)
{
    NativeOf(script).StopCoroutineByHandle(::Coroutine::FromManaged(routine));
}
inline void StopAllCoroutines(VexraEngine::MonoBehaviour& script)
{
    NativeOf(script).StopAllCoroutines();
}
inline void Invoke(VexraEngine::MonoBehaviour& script, const char* name, float delay)
{
    NativeOf(script).InvokeDelayed(name, delay, 0.0f);
}
inline void InvokeRepeating(VexraEngine::MonoBehaviour& script, const char* name, float delay, float rate)
{
    NativeOf(script).InvokeDelayed(name, delay, rate);
}
inline void CancelInvoke(VexraEngine::MonoBehaviour& script, const char* name)
{
    NativeOf(script).CancelInvoke(name);
}
inline bool IsInvoking(VexraEngine::MonoBehaviour& script, const char* name)
{
    return NativeOf(script).IsInvoking(name);
}

// Starts the type registry, the object model, the messages and the runtime with the test
// assemblies, once per program.
void SetUpScriptingTestRuntime();
// What the registration of the test assemblies reported (the registration reports of the log).
std::vector<std::string>& RegistrationReports();
