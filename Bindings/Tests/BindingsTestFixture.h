#pragma once
// The bindings' test fixture: the player's classes, the object model, the runtime with the engine
// assembly of ScriptingAPI/ and the binding areas' internal calls, and a scripting manager whose
// class table maps engine classes to their managed classes. Objects a test makes are destroyed
// at its end. The fixture sits in memory the collector scans (cv::Scanned), so the managed objects
// its members and those of the fixtures built on it reference stay alive while it lives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "Bindings/BindingsCalls.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/BuiltinMessages.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Samples/Scripts/SampleScripts.h"
#include "ScriptingAPI/EngineClasses.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/Corvic/Tests/StressFailureReport.h"

// The test game's assembly "Game.dll": each program that uses this fixture defines it with its own
// script classes (the bindings' in RuntimeInitializeOnLoadTests.cpp, the game's engine tests' in
// Game/EngineTests/Tests/GameEngineTestScripts.cpp, the shell's in ScriptMessageDeliveryTests.cpp).
void RegisterBindingsTestScripts(cv::Image* image);
// The classes of the bindings' own tests in that assembly:
// Its script classes of the component-query tests (ComponentQueryBindingsTests.cpp).
void RegisterComponentQueryTestScripts(cv::Image* image);
// Its script classes of the coroutine tests (CoroutineBindingsTests.cpp), which register those of
// the yield-instruction tests (YieldInstructionTests.cpp) too.
void RegisterCoroutineTestScripts(cv::Image* image);
void RegisterYieldTestScripts(cv::Image* image);
// Its classes of the internal-call table tests (InternalCallTableTests.cpp).
void RegisterInternalCallTestScripts(cv::Image* image);
// Its script of the web-request tests (WebRequestBindingsTests.cpp).
void RegisterWebRequestTestScripts(cv::Image* image);
// Its script filters (AudioScriptFilterTests.cpp).
void RegisterAudioFilterTestScripts(cv::Image* image);
// Its receivers of animation events (AnimationEventBindingsTests.cpp).
void RegisterAnimationEventTestScripts(cv::Image* image);
// Its state machine behaviours (StateMachineBehaviourBindingsTests.cpp).
void RegisterStateMachineBehaviourTestScripts(cv::Image* image);
// The state watcher of the animator script tests (AnimatorBindingsTests.cpp).
void RegisterAnimatorTestScripts(cv::Image* image);
// Its receivers of the culling callbacks (CameraCullingBindingsTests.cpp).
void RegisterCameraCullingTestScripts(cv::Image* image);
// Its render pipeline asset and OnRenderObject receivers (RenderManagerBindingsTests.cpp).
void RegisterRenderManagerTestScripts(cv::Image* image);
// Its scripts with required components and single-instance rules (ScriptComponentRulesTests.cpp).
void RegisterComponentRuleTestScripts(cv::Image* image);
// Its scripts with OnGUI (IMGUIBindingsTests.cpp).
void RegisterIMGUITestScripts(cv::Image* image);
// Its scripts of the engine-object interface tests (EngineObjectInterfaceTests.cpp).
void RegisterEngineObjectTestScripts(cv::Image* image);
// Its script of the legacy multiplayer tests (LegacyNetworkBindingsTests.cpp).
void RegisterLegacyNetworkTestScripts(cv::Image* image);

// The runtime with the engine assembly, the test game's and the sample's, the bindings' internal
// calls and a scripting manager whose class table maps engine classes to their managed classes;
// after the classes, the messages and the object model have started. False when the runtime does
// not start.
inline bool StartBindingsScripting()
{
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &RegisterEngineScriptingClasses},
                                                   {"Game.dll", "Game", &RegisterBindingsTestScripts},
                                                   {"Sample.dll", "Sample", &Sample::RegisterSampleScripts}};
    // A later start in the same process (a frame fixture's) keeps the running runtime and its
    // opened assemblies: setting the modules again would open fresh images and register every
    // class a second time, cutting the engine assembly's class list.
    if (!cv::IsInitialized())
        SetScriptingModules(kModules, 3);
    static constexpr InternalCallInstaller kInstallers[] = {&InstallBindingsInternalCalls};
    SetInternalCallInstallers(kInstallers, 1);
    InstallScriptFieldSerialization();
    const char* argv[] = {"BindingsTests"};
    if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, argv))
        return false;
    ShutDownScriptingRuntimeAtExit();
    MonoManager* manager = Object::Produce<MonoManager>();
    const char* names[] = {"VexraEngine.dll", "Game.dll", "Sample.dll"};
    manager->SetAssemblyNames(names, 3);
    manager->AwakeFromLoad(kDidLoadFromDisk);
    return true;
}

// The player's classes, and over them the concrete older particle emitter with its two companions
// (the player's list has only their abstract base), so that the game's bursts can be fired.
inline void RegisterBindingsTestClasses(TypeRegistry& registry)
{
    static std::vector<ClassListEntry> entries;
    static std::vector<ClassType> records;
    static ClassList list;
    entries.clear();
    AppendLegacyParticleClassEntries(entries, 90301, 90302, 90303);
    records.assign(entries.size(), ClassType());
    list = ClassList{entries.data(), static_cast<int32_t>(entries.size()), records.data(), nullptr, 0, nullptr,
                     &GetPlayerClassList()};
    RegisterClassList(registry, list);
}

class BindingsTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        // Once per process, and again after a frame fixture of the same process (which starts and
        // stops the classes itself) has let the class registry go.
        static TypeRegistry* started = nullptr;
        if (started == nullptr || GetTypeRegistry() != started)
        {
            LogCapture quiet;
            // The player's start-up makes the common-string table first: without it every name of
            // every type tree a bundle load reads is found by a walk of the whole common-string block
            // (a third of a game bundle's opening).
            CreateCommonStringTable();
            TypeRegistryStartup();
            SetAssetBundleClassRegistration(&AssetBundle::MakeRegistration);
            RegisterBindingsTestClasses(*GetTypeRegistry());
            InitializeTypes(*GetTypeRegistry());
            // The player's order: messages numbered, the classes register their handlers, then
            // the handler tables are built (so that engine messages reach components and scripts).
            RegisterBuiltinMessages();
            MessageHandler::Get().InitializeMessages(GetTypeRegistry(), GetObjectClassType());
            CallInitializeClassCallbacks(*GetTypeRegistry());
            MessageHandler::Get().InitializeClasses();
            Object::InitializeObjectModel();
            ASSERT_TRUE(StartBindingsScripting());
            started = GetTypeRegistry();
            CorvicTests::ReportStressFailures();
        }
    }
    void TearDown() override
    {
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObject(object);
        m_Made.clear();
        for (uint32_t handle : m_Kept)
            cv::FreeHandle(handle);
        m_Kept.clear();
    }

    // Keeps a managed object alive until the test ends, also when the test holds it nowhere (an
    // engine object's wrapper it lets go of, an object a helper made).
    template <class T>
    T* Keep(T* object)
    {
        m_Kept.push_back(cv::NewStrongHandle(object));
        return object;
    }

    GameObject* MakeGameObject(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObject(name);
        m_Made.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            TransformOf(gameObject).SetParent(parent, kLocalPositionStays);
        return gameObject;
    }
    // A script behaviour of the class on host; its managed instance.
    template <class Script>
    static Script* AddScript(GameObject& host)
    {
        MonoBehaviour* behaviour = Object::Produce<MonoBehaviour>();
        behaviour->Reset();
        host.AddComponentInternal(behaviour);
        behaviour->SetScriptClass(Script::StaticClass());
        return static_cast<Script*>(behaviour->GetInstance());
    }
    static Transform& TransformOf(GameObject* gameObject)
    {
        return *static_cast<Transform*>(gameObject->GetTransform());
    }
    // A material without a shader under name, made through its managed constructor.
    VexraEngine::Material* NewMaterial(const char* name)
    {
        auto* material = static_cast<VexraEngine::Material*>(
            Scripting::WrapperForObject(::Material::CreateMaterial(nullptr, 0)));
        Object* native = Native(material);
        native->SetName(name);
        m_Made.push_back(native->GetInstanceID());
        return material;
    }
    // A shader without a runtime form, under name in a new shader name map that becomes the script
    // mapper (the test sets kScriptMapper back to null when it is done).
    Shader* MapShader(const char* name)
    {
        Shader* shader = Object::Produce<Shader>(MemLabel::Shader);
        ScriptMapper* mapper = Object::Produce<ScriptMapper>(MemLabel::BaseObject);
        m_Made.push_back(shader->GetInstanceID());
        m_Made.push_back(mapper->GetInstanceID());
        mapper->Insert(PPtr<Shader>(shader), core::string(name));
        SetGameManager(kScriptMapper, mapper);
        return shader;
    }
    static ScriptingObject* Wrap(Object* object) { return Scripting::WrapperForObject(object); }
    static Object* Native(ScriptingObject* wrapper) { return static_cast<Object*>(Scripting::NativePointerOfWrapper(wrapper)); }

    std::vector<int32_t> m_Made;
    std::vector<uint32_t> m_Kept;
};

// The same over a recording device with the texture lookup map (textures, fonts, downloads, canvases).
class BindingsDeviceTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        SetGfxDevice(&m_Device);
        CreateTextureLookupMap();
    }
    void TearDown() override
    {
        BindingsTest::TearDown();
        DestroyTextureLookupMap();
        SetGfxDevice(nullptr);
    }
    SpyGfxDevice m_Device;
};

// A managed text as UTF-8 ("(null)" for null).
inline std::string Utf8Of(const cv::Str& text)
{
    if (text.IsNull())
        return "(null)";
    char* bytes = cv::StringToUTF8Malloc(text.Get());
    std::string result = bytes;
    std::free(bytes);
    return result;
}

inline bool Near(const Vector3f& a, const Vector3f& b)
{
    return Magnitude(a - b) < 1e-4f;
}

// Expects a managed exception of class E with the message text.
#define EXPECT_MANAGED_THROW(statement, E, text)                                                    \
    do                                                                                              \
    {                                                                                               \
        try                                                                                         \
        {                                                                                           \
            statement;                                                                              \
            ADD_FAILURE() << "no exception";                                                        \
        }                                                                                           \
        catch (E * e)                                                                               \
        {                                                                                           \
            EXPECT_TRUE(e->message == cv::Str(text)) << #statement;                                 \
        }                                                                                           \
    } while (false)
