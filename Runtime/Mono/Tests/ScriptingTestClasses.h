#pragma once
// The engine-assembly classes of the scripting tests ("VexraEngine.dll"), shared by the test files
// of this program: the script base classes, the classes the message checks name, and the
// managed side of the behaviour methods. The coroutine handle, the yield instructions and
// SetupCoroutine are the engine assembly's own (ScriptingAPI/YieldInstructions.h).
#include <cstring>

#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/YieldInstructions.h"

namespace VexraEngine
{

void RegisterEngineAssembly(cv::Image* image);

class Object : public System::Object
{
public:
    void* m_CachedPtr = nullptr;
    CV_CLASS(Object, System::Object);
};
CV_ASSERT_OFFSET(Object, m_CachedPtr, 16)

class ParticleSystem : public Object
{
public:
    class Particle : public System::Object
    {
    public:
        CV_CLASS(Particle, System::Object);
    };
    CV_CLASS(ParticleSystem, Object);
};

class StackTraceUtility final : public System::Object
{
public:
    static void ExtractStringFromExceptionInternal(System::Exception* exception, cv::Str& message, cv::Str& trace)
    {
        message = exception->GetClass()->name + cv::Str(": ") + exception->message;
        trace = cv::Str("at Script.Method ()");
    }
    CV_CLASS(StackTraceUtility, System::Object, CV_METHODS(ExtractStringFromExceptionInternal));
};

class Script final : public System::Object
{
public:
    void Throw() { cv::ThrowByName("System", "InvalidOperationException", "broken"); }
    bool Yes() { return true; }
    int32_t Seven() { return 7; }
    void RaiseLong(cv::Str text) { Scripting::RaiseArgumentException("%s", Scripting::StringToCoreString(text).c_str()); }
    CV_CLASS(Script, System::Object, CV_METHODS(Throw, Yes, Seven, RaiseLong));
};

// The engine's script base classes and the few classes the message checks name.
class Texture : public Object
{
public:
    CV_CLASS(Texture, Object);
};
class RenderTexture final : public Texture
{
public:
    CV_CLASS(RenderTexture, Texture);
};
class Component : public Object
{
public:
    CV_CLASS(Component, Object);
};
class Behaviour : public Component
{
public:
    CV_CLASS(Behaviour, Component);
};
class MonoBehaviour : public Behaviour
{
public:
    void Update() {}
    // The managed interface over the native behaviour (its wrapper's native pointer); the
    // scripting core's tests call the behaviour directly (the internal calls are the bindings').
    ::MonoBehaviour& Native() const { return *static_cast<::MonoBehaviour*>(m_CachedPtr); }
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine)
    {
        return static_cast<Coroutine*>(Native().StartCoroutineManaged(cv::ObjectOf(routine)));
    }
    Coroutine* StartCoroutine(cv::Coroutine routine) { return StartCoroutine(routine.AsEnumerator()); }
    Coroutine* StartCoroutineNamed(const char* name, System::Object* argument = nullptr)
    {
        return static_cast<Coroutine*>(Native().StartCoroutineByName(name, argument));
    }
    void StopCoroutine(const char* name) { Native().StopCoroutineByName(name); }
    void StopCoroutine(Coroutine* routine) { Native().StopCoroutineByHandle(::Coroutine::FromManaged(routine)); }
    void StopAllCoroutines() { Native().StopAllCoroutines(); }
    void Invoke(const char* name, float delay) { Native().InvokeDelayed(name, delay, 0.0f); }
    void InvokeRepeating(const char* name, float delay, float rate) { Native().InvokeDelayed(name, delay, rate); }
    void CancelInvoke(const char* name) { Native().CancelInvoke(name); }
    bool IsInvoking(const char* name) { return Native().IsInvoking(name); }

    CV_CLASS(MonoBehaviour, Behaviour, CV_METHODS(Update));
};
class ScriptableObject : public Object
{
public:
    CV_CLASS(ScriptableObject, Object);
};

// Execution orders come from the class: 0 for all but "Ordered"; "Throwing" raises.
class AttributeHelperEngine final : public System::Object
{
public:
    static int32_t GetDefaultExecutionOrderFor(System::Type* type)
    {
        const cv::Class* klass = cv::ClassFromTypeObject(type);
        if (std::strcmp(klass->name, "Throwing") == 0)
            cv::ThrowByName("System", "InvalidOperationException", "no order");
        return std::strcmp(klass->name, "Ordered") == 0 ? 42 : 0;
    }
    CV_CLASS(AttributeHelperEngine, System::Object, CV_METHODS(GetDefaultExecutionOrderFor));
};

}  // namespace VexraEngine

namespace Game
{
// The behaviour scripts of the behaviour tests (registered into the game's assembly).
void RegisterBehaviourTestScripts(cv::Image* image);
}  // namespace Game

// Starts the type registry, the object model, the messages and the runtime with the test
// assemblies, once per program.
void SetUpScriptingTestRuntime();
