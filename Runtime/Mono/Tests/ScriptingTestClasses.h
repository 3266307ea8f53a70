#pragma once
// The engine assembly of the scripting tests ("VexraEngine.dll") is the scripting interface's
// (ScriptingAPI/EngineClasses.h) with the few classes below that it does not declare yet; shared
// by the test files of this program.
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Corvic/Coroutine.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/InternalCalls.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine
{

void RegisterEngineAssembly(cv::Image* image);

// The engine-assembly classes the tests need that the scripting interface does not declare yet,
// registered after it (RegisterEngineScriptingClasses) into the engine assembly.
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

class Script final : public System::Object
{
public:
    void Throw() { cv::ThrowByName("System", "InvalidOperationException", "broken"); }
    bool Yes() { return true; }
    int32_t Seven() { return 7; }
    void RaiseLong(cv::Str text) { Scripting::RaiseArgumentException("%s", Scripting::StringToCoreString(text).c_str()); }
    CV_CLASS(Script, System::Object, CV_METHODS(Throw, Yes, Seven, RaiseLong));
};

// The classes the message checks name.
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

}  // namespace VexraEngine

namespace Game
{
// The behaviour scripts of the behaviour tests (registered into the game's assembly).
void RegisterBehaviourTestScripts(cv::Image* image);
}  // namespace Game

// The native behaviour behind a script.
inline ::MonoBehaviour& NativeOf(const VexraEngine::MonoBehaviour& script)
{
    return *static_cast<::MonoBehaviour*>(script.m_CachedPtr);
}

// Starts the type registry, the object model, the messages and the runtime with the test
// assemblies, once per program.
void SetUpScriptingTestRuntime();
// What the registration of the test assemblies reported (the registration reports of the log).
std::vector<std::string>& RegistrationReports();
