#include "Runtime/Player/PlayerInitialization.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Startup/ProcessExit.h"
#include "Runtime/Networking/Connect/AdvertisingIdCache.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Containers/StringUtility.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Core/Utilities/ReportOnce.h"
#include "Runtime/Core/Utilities/VersionNumber.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/RuntimeShaderBuilder.h"
#include "Runtime/Lumaform/ScriptMapper.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/Materials/ShaderVariantCollection.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Core/Utilities/CommandLine.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/RenderGroupRegistry.h"
#include "Runtime/Graphics/SkinnedRendererRegistry.h"
#include "Runtime/Player/LightmapSceneEvents.h"
#include "Runtime/Player/NativePluginCallbacks.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/LODGroupManager.h"
#include "Runtime/Textures/LowerResBlitTexture.h"
#include "Runtime/Textures/QualitySettings.h"
#include "Runtime/Textures/ScreenManager.h"
#include "Runtime/Textures/TextureObjectMap.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/TimeAndInput/JoystickNames.h"
#include "Runtime/TimeAndInput/TimeManager.h"
#include "Runtime/Mono/ManagedAttributeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingMethodCache.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/ObjectDefines.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Objects/BatchDelete.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/VRModule.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "Runtime/Player/Screenshot.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/RenderLoopsStartup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/RenderLoops/Skybox.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/GI/Enlighten/GISceneStage.h"

namespace
{
constinit bool s_RuntimeInitialized = false;
constinit bool s_RuntimeCleanedUp = false;
constinit bool s_EngineNoGraphicsInitialized = false;
constinit bool s_EngineGraphicsInitialized = false;
constinit bool s_StartupRecordsRegistered = false;
// The data folder given to PlayerInitEngineNoGraphics: the global managers file is named by the
// same path in both initialisations, so that the persistent manager opens it once.
// Plain static storage: nothing to free after the memory manager is gone.
constinit char s_DataFolder[4096] = {};
core::string DataFolder() { return core::string(s_DataFolder); }

// The render-group registry, its per-frame update in the platform layer's stage slot.
void RegisterRenderGroupStartupRecord()
{
    RegisterRenderGroupRegistryInitCleanup(&PlayerLoopSlots[kRenderGroupStageSlot]);
}

// The skinned-renderer registry, its skinning stage after the late-update scripts, before rendering.
void RegisterSkinningStageStartupRecord()
{
    RegisterSkinningStageInitCleanup(&PlayerLoopSlots[kSkinningStageSlot]);
    // The stage does nothing while the player is paused.
    SetSkinningPauseQuery([] { return GetPlayerPauseState() != 0; });
}

// Realtime GI: the module and its frame stage.
void RegisterRealtimeGIStartupRecord() { RegisterEnlightenInitCleanup(&PlayerLoopSlots[kGIStageSlot]); }

// The areas' start-up records, in the order they enter the start-up and clean-up list.
constexpr StartupRegistrationFunction kEngineStartupRegistrations[] = {
    &RegisterCoreStartupRecords,
    &RegisterTypeRegistryInitCleanup,
    &RegisterObjectModelInitCleanup,
    &RegisterCommonStringTableInitCleanup,
    &RegisterShaderStartupRecords,
    &RegisterGfxDeviceStartupRecords,
    &RegisterScriptingMethodCacheInitCleanup,
    &RegisterPlayerStartupRecords,
    &RegisterBuiltinResourceManagerInitCleanup,
    &RegisterGUIEventManagerInitCleanup,
    &RegisterJoystickNameListInitCleanup,
    &RegisterAsyncUploadInitCleanup,
    &RegisterLODGroupManagerInitCleanup,
    &RegisterRendererSceneInitCleanup,
    &RegisterLightmapSceneEventsInitCleanup,
    &RegisterCullingGroupInitCleanup,
    &RegisterSubstanceSystemInitCleanup,
    &RegisterRenderLoopsStatic,
    &RegisterRenderGroupStartupRecord,
    &RegisterSkinningStageStartupRecord,
    &VexraEngine::Connect::RegisterAdvertisingIdCacheStatic,
    &RegisterRealtimeGIStartupRecord,
};

constexpr int32_t kDontSaveInEditorHideFlag = 4;

// The player's services the graphics device calls: the settings' graphics-jobs switches, the
// plug-in render events and the texture lookup map.
void InstallGfxDeviceHooks()
{
    GfxDeviceHooks hooks;
    hooks.setGraphicsJobs = [](bool enabled, int32_t mode) {
        PlayerSettings* settings = GetPlayerSettingsIfExists();
        if (settings == nullptr)
            return;
        settings->graphicsJobs = enabled;
        if (mode >= 0)
            settings->graphicsJobMode = mode;
    };
    hooks.graphicsJobsEnabled = [] {
        const PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr && settings->graphicsJobs;
    };
    hooks.pluginEvent = &InvokePluginRenderEvent;
    hooks.deviceEvent = &InvokeGfxDeviceEventCallbacks;
    hooks.createTextureLookupMap = &CreateTextureLookupMap;
    hooks.destroyTextureLookupMap = &DestroyTextureLookupMap;
    SetAsyncUploadDeviceHooks(hooks);
    SetGfxDeviceHooks(&hooks);
}

// The global shader property sheet: made by the graphics start-up (unless one is installed
// already), released by its clean-up.
constinit ShaderPropertySheet* s_GlobalShaderProperties = nullptr;

void CreateGlobalShaderProperties()
{
    if (GetGlobalShaderProperties() != nullptr)
        return;
    s_GlobalShaderProperties = VEXRA_NEW(ShaderPropertySheet, MemLabel::Material)(MemLabel::Material);
    SetGlobalShaderProperties(s_GlobalShaderProperties);
}

void DestroyGlobalShaderProperties()
{
    if (s_GlobalShaderProperties == nullptr)
        return;
    if (GetGlobalShaderProperties() == s_GlobalShaderProperties)
        SetGlobalShaderProperties(nullptr);
    // The default pass context caches the sheet: a later start-up's sheet replaces it.
    if (GetDefaultPassContext().m_GlobalProperties == s_GlobalShaderProperties)
        GetDefaultPassContext().m_GlobalProperties = nullptr;
    s_GlobalShaderProperties->Release();
    s_GlobalShaderProperties = nullptr;
}

// The graphics start-up's own objects, before the object sweep: the built-in textures and the
// display-surface texture are cleaned up by their owners (device ids, the texture-object map),
// which a plain deletion would skip.
void CleanupEngineGraphicsObjects()
{
    // Materials let go of their runtime sheets (textures and shaders go next).
    Material::ClearAllProperties();
    // The GUI's materials go before the built-in shaders they use.
    ReleaseGUIMaterials();
    CleanupBuiltinTextures();
    GetScreenManager().ReleaseLowerResBlitTexture();
    // The sky's vertex buffers belong to this device: a later start makes them on its own.
    ReleaseSkyboxBuffers();
}

bool IsRootGameObject(GameObject& gameObject)
{
    Component* transform = gameObject.GetTransform();
    return transform == nullptr || static_cast<Transform*>(transform)->GetParent() == nullptr;
}

}  // namespace

void SleepTenMilliseconds() { Thread::Sleep(0.01); }

core::string GetPlayerDataFolder() { return DataFolder(); }

void SetPlayerDataFolder(const char* folder)
{
    std::strncpy(s_DataFolder, folder, sizeof(s_DataFolder) - 1);
    s_DataFolder[sizeof(s_DataFolder) - 1] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Runtime

void RuntimeInitialize()
{
    if (s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = true;
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    // Behaviours carry their script fields from the first load on.
    InstallScriptFieldSerialization();
    InstallGfxDeviceHooks();
    if (!s_StartupRecordsRegistered)
    {
        s_StartupRecordsRegistered = true;
        RunStartupRegistrations(kEngineStartupRegistrations);
    }
    RunInitCallbacks();
}

bool IsRuntimeInitialized() { return s_RuntimeInitialized && !s_RuntimeCleanedUp; }

void RuntimeCleanup()
{
    if (!s_RuntimeInitialized || s_RuntimeCleanedUp)
        return;
    s_RuntimeCleanedUp = true;
    RunCleanupCallbacks();
    DestroyFileSystem();
    SetCurrentDirectory(core::string());
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
}

// ---------------------------------------------------------------------------------------------
// Without graphics

bool MountPlayerDataArchive(const core::string& dataFolder, const core::string& archivePath)
{
    FileSystem* fileSystem = GetFileSystem();
    if (fileSystem == nullptr)
        return false;
    const bool mounted = fileSystem->InstallPlayerDataArchive(dataFolder, archivePath);
    // The file system's two lines carry no line end of their own.
    if (!mounted)
        PrintConsole("\n");
    return mounted;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    const core::string data(dataFolder);
    SetPlayerDataFolder(dataFolder);
    SetCurrentDirectory(data);
    CreatePersistentManager();
    PathNamePersistentManager& manager = *GetPathNamePersistentManager();
    manager.Lock();
    manager.SetPathRemap(core::string("library/vexra default resources"),
                         AppendPathName(core::string(applicationFolder), core::string("Data/vexra default resources")));
    manager.SetPathRemap(ToLower(core::string("Resources/vexra_builtin_extra")),
                         core::string("Resources/vexra_builtin_extra"));
    manager.Unlock();

    if (!InitializeEngineNoGraphics())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // The player data archive, when the data folder holds one, serves the data folder's files
    // in front of the disk; without it the plain file system does. Its result does not matter.
    MountPlayerDataArchive(data, AppendPathName(data, core::string("data.vexra3d")));

    const core::string managers = AppendPathName(data, core::string("globalgamemanagers"));
    if (!IsFileCreated(managers))
    {
        PrintConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder);
        return false;
    }
    // The managers the player cannot run without are there, once each, before anything of the
    // file loads and before any script runs. What they reference (the graphics settings' shaders)
    // waits for the graphics start-up: built now, without a device, it would have to be built again.
    core::string error = CheckGlobalGameManagers(managers.c_str());
    if (error.empty())
    {
        manager.HoldReferences(true);
        error = LoadFirstGameManagers(managers.c_str());
        manager.HoldReferences(false);
    }
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbackArrays().engineInitialized.Invoke();
    return true;
}

void StartModulesThenClasses(TypeRegistry& registry)
{
    InitializeModules();
    CallInitializeClassCallbacks(registry);
}

bool InitializeEngineNoGraphics()
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    CreateBatchDeleteThread();
    TypeRegistry& registry = *GetTypeRegistry();
    if (!s_EngineNoGraphicsInitialized)
    {
        RegisterPlayerClasses(registry);
        InitializeTypes(registry);
    }
    CreateManagedAttributeManager();
    // The asynchronous read manager comes with the file-system area.
    if (!MessageHandler::Get().AreMessagesInitialized())
        InitializeMessageSystem(&registry);
    ResolveGameManagerTypes();
    StartModulesThenClasses(registry);
    PlayerLoopStages::InstallPlayerStages();
    SetDelayedCallClockSource(&PlayerLoopFrameClock);
    s_EngineNoGraphicsInitialized = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// With graphics

namespace
{
// Data that stores no shader map still finds shaders by name (the built-in blit, clear and copy
// shaders the engine asks for): the map is made from the graphics settings' always-included
// shaders, each under its own name.
void MapAlwaysIncludedShaders()
{
    const GraphicsSettings* settings = GetGraphicsSettingsIfExists();
    if (GetScriptMapper() != nullptr || settings == nullptr || settings->GetAlwaysIncludedShaders().empty())
        return;
    ScriptMapper* mapper = Object::Produce<ScriptMapper>();
    for (const PPtr<Shader>& reference : settings->GetAlwaysIncludedShaders())
        if (Shader* shader = reference)
            mapper->Insert(reference, core::string(shader->GetName()));
    SetGameManager(kScriptMapper, mapper);
}
}  // namespace

namespace
{
// A light volume of the deferred paths by its built-in name; null (the light is not drawn) when the
// built-in resources have no such mesh.
Mesh* FindBuiltinLightMesh(const char* name)
{
    BuiltinResourceManager* builtins = GetBuiltinResourceManagerIfExists();
    Object* mesh = builtins != nullptr ? builtins->GetResource(Mesh::GetClassTypeStatic(), name) : nullptr;
    return mesh != nullptr && mesh->Is<Mesh>() ? static_cast<Mesh*>(mesh) : nullptr;
}
}  // namespace

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const int32_t renderer = IsGfxDevice() ? GetGfxDevice().GetRendererType() : static_cast<int32_t>(kGfxRendererNull);
    const core::string unsupported = GetGraphicsCaps().CheckGPUSupported(renderer, GetActiveColorSpace());
    if (!unsupported.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    const core::string managers = AppendPathName(DataFolder(), core::string("globalgamemanagers"));
    const core::string assets = AppendPathName(DataFolder(), core::string("globalgamemanagers.assets"));
    const core::string error = LoadRemainingGameManagers(managers.c_str(), assets.c_str(), 0xffffffffu);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    MapAlwaysIncludedShaders();
    if (const GraphicsSettings* settings = GetGraphicsSettingsIfExists())
        settings->WarmUpPreloadedShaders();
    GetGlobalCallbackArrays().playerGraphicsInitialized.Invoke();
    return true;
}

namespace
{
// The job workers "-job-workers N" asks for (1 to 128), or 0 for the queue's own count (one fewer
// than the processors the process may use). Lets a run use as many workers as another machine
// would, whatever this one has; a value that is not such a count is logged and the default used.
int32_t JobWorkersFromCommandLine()
{
    const char* value = GetFirstValueForARGV("job-workers");
    if (value == nullptr)
        return 0;
    char* end = nullptr;
    const long count = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || count < 1 || count > 128)
    {
        PrintConsole("-job-workers: \"%s\" is not a count from 1 to 128; the processors decide the workers.\n", value);
        return 0;
    }
    return static_cast<int32_t>(count);
}
}  // namespace

bool InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return true;
    PrintConsole("Initialize engine version: %s\n", GetEngineVersionString());
    CreateJobQueue(JobWorkersFromCommandLine());
    CreateGlobalShaderProperties();
    CallPostInitializeClassCallbacks(*GetTypeRegistry());
    if (!MessageHandler::Get().AreClassesInitialized())
        MessageHandler::Get().InitializeClasses();
    // The display surface's texture exists before the platform binds any surface to it.
    GetScreenManager().GetLowerResBlitTexture();
    // The built-in textures need the device (its capabilities decide which kinds are made).
    if (IsGfxDevice())
        InitializeBuiltinTextures();
    // The built-in resources (shaders, the default font and its material, meshes) are registered
    // by name; each loads from the built-in resource file when first asked for.
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerIfExists())
        builtins->InitializeResources();
    // What the first managers reference (the graphics settings' always-included shaders), held back
    // while they loaded without a device, loads now, once, and is built for the device; before
    // anything asks for a shader (the missing-material's error shader among the callbacks). Nothing
    // draws with them yet: their device programs are made when a pass first draws with one (or a
    // preloaded collection's warm-up does), not here.
    if (PathNamePersistentManager* manager = GetPathNamePersistentManager())
    {
        const Lumaform::DeviceProgramsOnFirstUse onFirstUse;
        manager->LoadHeldReferences();
    }
    // The deferred paths' light volumes are built-in meshes.
    SetDeferredLightMeshLookup(&FindBuiltinLightMesh);
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbackArrays().engineGraphicsInitialized.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized() { return s_EngineGraphicsInitialized; }

// ---------------------------------------------------------------------------------------------
// The first scene

AsyncOperation* LoadFirstScene(bool async)
{
    GetGlobalCallbackArrays().beforeFirstSceneLoad.Invoke();
    return StartFirstSceneLoad(async);
}

AsyncOperation* StartFirstSceneLoad(bool async)
{
    TimeManagerServices::ResetTime();

    PathNamePersistentManager* manager = GetPathNamePersistentManager();
    BuildSettings* settings = GetBuildSettingsIfExists();
    if (manager == nullptr || settings == nullptr || settings->GetSceneCount() == 0)
        return nullptr;

    // The first scene of the build settings, with its shared assets.
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    if (scenes.GetActiveScene() == nullptr)
        scenes.SetActiveScene(scenes.CreateScene());
    LoadSceneOperation* operation =
        scenes.LoadSceneAsync(settings->GetScenePath(0), core::string("level0"), core::string("sharedassets0.assets"),
                              0, kSceneLoadFirstScene, false);
    if (async)
        return operation;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return nullptr;
}

namespace
{
bool FailFirstSceneLoad()
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    PrintConsole("The first scene '%s' could not be loaded, quitting player!\n",
                 settings != nullptr && settings->GetSceneCount() > 0 ? settings->GetScenePath(0).c_str() : "");
    ExitProcessWithCode(1);
    return false;
}
}  // namespace

bool PlayerLoadFirstScene()
{
    GetGlobalCallbackArrays().beforeFirstSceneLoad.Invoke();
    // A VR device's splash loads the first scene itself, behind the splash.
    if (VRSplashTakesOverFirstSceneLoad())
        return true;
    // Scripts the managers list of which none reads (the managers' assets file stores them as a
    // class this player does not make): every behaviour of the scene would report its missing
    // script while it loads, thousands of lines before the check below fails the start. One line
    // and the same failure, before the scene is read.
    if (MonoManager* mono = GetMonoManagerIfExists())
    {
        const dynamic_array<PPtr<MonoScript> >& scripts = mono->GetScripts();
        const bool anyRead = std::any_of(scripts.begin(), scripts.end(),
                                         [](const PPtr<MonoScript>& script) { return script.Get() != nullptr; });
        if (!scripts.empty() && !anyRead)
        {
            ErrorString(Format("None of the %zu scripts the managers list reads as a script: the bundle's scripts did "
                               "not load.",
                               scripts.size())
                            .c_str());
            return FailFirstSceneLoad();
        }
    }
    AsyncOperation* operation = StartFirstSceneLoad(true);
    if (operation == nullptr)
        return true;
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    bool failed = static_cast<LoadSceneOperation*>(operation)->HasFailed();
    operation->Release();
    // Behaviours that all lost their scripts (the scripts of a damaged managers' assets file did
    // not read) would run the world without its game: the start fails as an unreadable scene.
    if (!failed)
    {
        dynamic_array<Object*, alignof(Object*)> behaviours(MemLabel::TempAlloc);
        Object::FindAllObjectsOfType(MonoBehaviour::GetClassTypeStatic(), behaviours);
        const size_t scripted = static_cast<size_t>(std::count_if(behaviours.begin(), behaviours.end(), [](Object* object) {
            return static_cast<MonoBehaviour*>(object)->GetScriptClass() != nullptr;
        }));
        if (!behaviours.empty() && scripted == 0)
        {
            ErrorString(Format("None of the %zu behaviours loaded with the first scene has its script: the bundle's "
                               "scripts did not load.",
                               behaviours.size())
                            .c_str());
            failed = true;
        }
    }
    if (!failed)
        return true;
    return FailFirstSceneLoad();
}

// ---------------------------------------------------------------------------------------------
// Shutdown

bool PlayerCleanup(bool forced)
{
    SetPlayerPauseState(2);
    if (!RequestPlayerQuit(forced))
    {
        SetPlayerPauseState(0);
        return false;
    }
    GetGlobalCallbackArrays().playerQuit.Invoke();
    // A screenshot still being written is finished before the process ends; one asked for and
    // never captured is dropped.
    WaitForScreenshotWriter();
    RequestScreenshot(nullptr, 0);
    StopPreloadManager();
    GetRuntimeSceneManager().UnloadLoadingScenes();
    ReleasePreloadManager();
    CleanupEngine();
    CleanupScriptingRuntime();
    DestroyJobQueue();
    DestroyPersistentManager();
    return true;
}

void CleanupEngine()
{
    if (IsGfxDevice())
        CurrentGraphicsDevice().FinishRendering();
    if (s_EngineGraphicsInitialized)
        CleanupEngineGraphicsObjects();
    SetDeferredLightMeshLookup(nullptr);
    if (BuiltinResourceManager* builtins = GetBuiltinResourceManagerIfExists())
        builtins->DestroyAllResources();
    DestroyAllObjects();
    // The objects destroyed so far are freed before their classes clean up: a destructor on the
    // deletion thread may still use what a class clean-up frees (the camera list).
    WaitForBatchDeleteIdle();
    DestroyManagedAttributeManager();
    MessageHandler::Get().Cleanup();
    CallCleanupClassCallbacks(*GetTypeRegistry());
    CleanupModules();
    if (s_EngineGraphicsInitialized)
        DestroyGlobalShaderProperties();
    s_EngineGraphicsInitialized = false;
    StopBatchDeleteThread();
}

void DestroyAllObjects()
{
    GetGlobalCallbackArrays().beforeShutdown.Invoke();
    const ClassType* gameObjectType = GameObject::GetClassTypeStatic();
    for (int pass = 0; pass < 2; ++pass)
    {
        dynamic_array<int32_t, alignof(int32_t)> ids(MemLabel::TempAlloc);
        Object::FindAllObjectIDsOfType(gameObjectType, ids, false);
        for (int32_t id : ids)
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr || !object->Is<GameObject>() || object->IsPersistent())
                continue;
            if (pass == 0 && (object->GetHideFlags() & kDontSaveInEditorHideFlag) != 0)
                continue;
            if (IsRootGameObject(*static_cast<GameObject*>(object)))
                DestroyObject(object);
        }
    }
    // The scripts' disable and destroy callbacks come with the behaviour scripts.

    // The managers leave their files before the object-creation lock is taken: the persistent
    // manager's lock is always taken first.
    PersistentManager* persistent = GetPersistentManager();
    if (persistent != nullptr)
        for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
            if (Object* manager = GetGameManagerIfExists(slot))
                persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);

    ObjectCreationAutoLock lock;
    const ClassType* managerType = FindTypeByName("GameManager");
    // By id: deleting a game object takes its components with it.
    auto deleteRemaining = [managerType](bool keepDontSave) {
        dynamic_array<int32_t, alignof(int32_t)> ids(MemLabel::TempAlloc);
        Object::FindAllObjectIDsOfType(GetObjectClassType(), ids, false);
        for (int32_t id : ids)
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr)
                continue;
            if (managerType != nullptr && object->IsDerivedFrom(managerType))
                continue;
            if (keepDontSave && (object->GetHideFlags() & kDontSaveInEditorHideFlag) != 0)
                continue;
            Object::DeleteWithoutLock(object);
        }
    };
    deleteRemaining(true);
    GetGlobalCallbackArrays().afterShutdown.Invoke();
    deleteRemaining(false);

    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetGameManagerIfExists(slot);
        if (manager == nullptr)
            continue;
        Object::DeleteWithoutLock(manager);
        SetGameManager(slot, nullptr);
    }
    dynamic_array<int32_t, alignof(int32_t)> rest(MemLabel::TempAlloc);
    Object::FindAllObjectIDsOfType(GetObjectClassType(), rest, false);
    for (int32_t id : rest)
        if (Object* object = Object::IDToPointer(id))
        {
            RemoveGameManagerFromTable(object);
            Object::DeleteWithoutLock(object);
        }
}

void CollectGameObjectsToUnload(dynamic_array<int32_t, alignof(int32_t)>& instanceIDs)
{
    dynamic_array<int32_t, alignof(int32_t)> ids(MemLabel::TempAlloc);
    Object::FindAllObjectIDsOfType(GameObject::GetClassTypeStatic(), ids, false);
    for (int32_t id : ids)
    {
        Object* object = Object::IDToPointer(id);
        if (object != nullptr && !object->IsPersistent() && (object->GetHideFlags() & kDontSaveInEditorHideFlag) == 0)
            instanceIDs.push_back(id);
    }
}

void OnSingleSceneLoaded()
{
    GetGlobalCallbackArrays().levelLoaded.Invoke();
    ClearReportMessageOnce();
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(kAfterLoadingCompleted);
    if (QualitySettings* quality = GetQualitySettingsIfExists())
        quality->ApplySettings();
}
