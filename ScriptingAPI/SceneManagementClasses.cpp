// The engine assembly's VexraEngine.SceneManagement classes: the managed members over the scene
// internal calls (which come from the rows: EngineMembers.cpp), and the scene events, kept in the
// assembly's statics.
#include "ScriptingAPI/EngineClasses.h"

namespace VexraEngine::SceneManagement
{
namespace
{
// Add and remove calls from scripts and the three Internal_ raisers all work on this one set of
// events, so a handler added through SceneManager is the one a later raise finds.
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

// The scene is given by name or by build index: callers with a name pass -1 as the index, callers
// with an index pass a default-constructed name. The mode shrinks to one flag, so any value other
// than Additive loads as Single.
AsyncOperation* StartLoad(cv::Str name, int32_t buildIndex, LoadSceneMode mode, bool mustCompleteNextFrame)
{
    return SceneManager::LoadSceneAsyncNameIndexInternal(name, buildIndex, mode == LoadSceneMode::Additive,
                                                         mustCompleteNextFrame);
}

// Names and values pair up by position (Additive is entry 1 in both), and RegisterEnum gets their
// length as a literal 2. A new mode must extend both arrays and that count.
constexpr const char* kLoadSceneModeNames[] = {"Single", "Additive"};
constexpr int64_t kLoadSceneModeValues[] = {0, 1};
}  // namespace

cv::Str Scene::get_name() const
{
    return GetNameInternal(m_Handle);
}

int32_t Scene::get_buildIndex() const
{
    return GetBuildIndexInternal(m_Handle);
}

bool Scene::Equals(System::Object* other) const
{
    // The order matters: the null test guards GetClass, and the exact class test guards the cast
    // of the unboxed data to Scene.
    return other != nullptr && other->GetClass() == cv::TypeOf<Scene>() &&
           static_cast<const Scene*>(cv::Unbox(other))->m_Handle == m_Handle;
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

void SceneManager::LoadScene(cv::Str sceneName, LoadSceneMode mode)
{
    // The returned operation is dropped, so a caller of LoadScene gets no sign of a failed load;
    // LoadSceneAsync hands it back.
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
    // With no handler subscribed Get gives null and the raise does nothing.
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
    // Handlers receive the scene being left first, then the newly active one.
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
