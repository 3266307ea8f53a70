// The engine assembly's VexraEngine.SceneManagement classes: thin wrappers over the scene internal
// calls, and the scene events, kept in the assembly's statics.
#include "Bindings/BindingsCalls.h"
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine::SceneManagement
{
namespace
{
struct SceneManagerStatics
{
    cv::Event<void(Scene, LoadSceneMode)> sceneLoaded;
    cv::Event<void(Scene)> sceneUnloaded;
    cv::Event<void(Scene, Scene)> activeSceneChanged;
};
SceneManagerStatics& Events()
{
    return cv::Statics<SceneManagerStatics>();
}

AsyncOperation* StartLoad(cv::Str name, int32_t buildIndex, LoadSceneMode mode, bool mustCompleteNextFrame)
{
    ScriptingObject* operation = ICall_SceneManager_LoadSceneAsyncNameIndexInternal(
        name.Get(), buildIndex, int32_t(mode == LoadSceneMode::Additive), int32_t(mustCompleteNextFrame));
    return static_cast<AsyncOperation*>(operation);
}

constexpr const char* kLoadSceneModeNames[] = {"Single", "Additive"};
constexpr int64_t kLoadSceneModeValues[] = {0, 1};
}  // namespace

cv::Str Scene::get_name() const
{
    return cv::Str(ICall_Scene_GetNameInternal(m_Handle));
}

int32_t Scene::get_buildIndex() const
{
    return ICall_Scene_GetBuildIndexInternal(m_Handle);
}

void SceneManager::add_sceneLoaded(SceneLoadedHandler* handler) { Events().sceneLoaded.Add(handler); }
void SceneManager::remove_sceneLoaded(SceneLoadedHandler* handler) { Events().sceneLoaded.Remove(handler); }
void SceneManager::add_sceneUnloaded(SceneUnloadedHandler* handler) { Events().sceneUnloaded.Add(handler); }
void SceneManager::remove_sceneUnloaded(SceneUnloadedHandler* handler) { Events().sceneUnloaded.Remove(handler); }
void SceneManager::add_activeSceneChanged(ActiveSceneChangedHandler* handler)
{
    Events().activeSceneChanged.Add(handler);
}
void SceneManager::remove_activeSceneChanged(ActiveSceneChangedHandler* handler)
{
    Events().activeSceneChanged.Remove(handler);
}

int32_t SceneManager::get_sceneCount()
{
    return ICall_SceneManager_get_sceneCount();
}

Scene SceneManager::GetActiveScene()
{
    Scene scene;
    ICall_SceneManager_INTERNAL_CALL_GetActiveScene(&scene.m_Handle);
    return scene;
}

Scene SceneManager::GetSceneAt(int32_t index)
{
    Scene scene;
    ICall_SceneManager_INTERNAL_CALL_GetSceneAt(index, &scene.m_Handle);
    return scene;
}

Scene SceneManager::GetSceneByName(cv::Str name)
{
    Scene scene;
    ICall_SceneManager_INTERNAL_CALL_GetSceneByName(name.Get(), &scene.m_Handle);
    return scene;
}

bool SceneManager::SetActiveScene(Scene scene)
{
    return ICall_SceneManager_INTERNAL_CALL_SetActiveScene(static_cast<const int32_t*>(&scene.m_Handle)) != 0;
}

bool SceneManager::UnloadScene(Scene scene)
{
    return ICall_SceneManager_INTERNAL_CALL_UnloadScene(static_cast<const int32_t*>(&scene.m_Handle)) != 0;
}

void SceneManager::MergeScenes(Scene source, Scene destination)
{
    ICall_SceneManager_INTERNAL_CALL_MergeScenes(static_cast<const int32_t*>(&source.m_Handle),
                                                 static_cast<const int32_t*>(&destination.m_Handle));
}

void SceneManager::MoveGameObjectToScene(GameObject* gameObject, Scene scene)
{
    ICall_SceneManager_INTERNAL_CALL_MoveGameObjectToScene(static_cast<ScriptingObject*>(gameObject),
                                                          static_cast<const int32_t*>(&scene.m_Handle));
}

void SceneManager::LoadScene(cv::Str sceneName, LoadSceneMode mode)
{
    StartLoad(sceneName, -1, mode, true);
}

void SceneManager::LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    StartLoad(cv::Str(), sceneBuildIndex, mode, true);
}

AsyncOperation* SceneManager::LoadSceneAsync(cv::Str sceneName, LoadSceneMode mode)
{
    return StartLoad(sceneName, -1, mode, false);
}

AsyncOperation* SceneManager::LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode)
{
    return StartLoad(cv::Str(), sceneBuildIndex, mode, false);
}

void SceneManager::Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
{
    if (SceneLoadedHandler* handler = Events().sceneLoaded.Get())
        handler->Invoke(scene, mode);
}

void SceneManager::Internal_SceneUnloaded(Scene scene)
{
    if (SceneUnloadedHandler* handler = Events().sceneUnloaded.Get())
        handler->Invoke(scene);
}

void SceneManager::Internal_ActiveSceneChanged(Scene previous, Scene next)
{
    if (ActiveSceneChangedHandler* handler = Events().activeSceneChanged.Get())
        handler->Invoke(previous, next);
}

void RegisterSceneManagementClasses(cv::Image* image)
{
    cv::RegisterEnum<LoadSceneMode>(image, "LoadSceneMode", kCvNamespace, kLoadSceneModeNames, kLoadSceneModeValues, 2);
    cv::RegisterClass<Scene>(image);
    cv::RegisterClass<SceneManager>(image);
}
}  // namespace VexraEngine::SceneManagement
