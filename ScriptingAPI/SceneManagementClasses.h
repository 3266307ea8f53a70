#pragma once
// The engine assembly's managed classes of one area (SceneManagementClasses.h): scenes and the scene manager.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/AssetClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine::SceneManagement
{
CV_NAMESPACE("VexraEngine.SceneManagement");

// How a load treats the loaded scenes: a single load replaces them, an additive load adds to them.
enum class LoadSceneMode : int32_t
{
    Single = 0,
    Additive = 1,
};
CV_ENUM(LoadSceneMode)

// A scene as scripts see it: the handle of one of the engine's scenes (0 names none).
struct Scene
{
    int32_t m_Handle = 0;

#include "ScriptingAPI/Members/SceneMembers.h"
    int32_t get_handle() const { return m_Handle; }
    // The scene's name (null when the handle names no scene) and build index (-1 then).
    cv::Str get_name() const;
    int32_t get_buildIndex() const;
    int32_t GetHashCode() const { return m_Handle; }
    // True only for a boxed Scene (exactly that type) of the same handle.
    bool Equals(System::Object* other) const;
    CV_STRUCT(Scene, CV_FIELD(m_Handle, {cv::kFieldAttrPrivate}),
              CV_METHODS(get_handle, get_name, get_buildIndex, GetHashCode, Equals));
};

// The scenes of the player: loading, activating, unloading and merging them, and the events the
// engine raises when a scene has loaded, has unloaded or the active scene has changed.
class SceneManager final : public System::Object
{
public:
    using SceneLoadedHandler = cv::Delegate<void(Scene, LoadSceneMode)>;
    using SceneUnloadedHandler = cv::Delegate<void(Scene)>;
    using ActiveSceneChangedHandler = cv::Delegate<void(Scene, Scene)>;

    static void add_sceneLoaded(SceneLoadedHandler* handler);
    static void remove_sceneLoaded(SceneLoadedHandler* handler);
    static void add_sceneUnloaded(SceneUnloadedHandler* handler);
    static void remove_sceneUnloaded(SceneUnloadedHandler* handler);
    static void add_activeSceneChanged(ActiveSceneChangedHandler* handler);
    static void remove_activeSceneChanged(ActiveSceneChangedHandler* handler);

    // get_sceneCount: every scene of the list, loading or loaded. GetSceneAt: IndexOutOfRangeException
    // for an index outside the list. GetSceneByName: the first scene of the list with that name or
    // path, a scene of handle 0 when none has it. SetActiveScene: false for a scene that is not
    // loaded or already active. UnloadScene: false for a scene still loading and for the only loaded
    // scene (with a warning). MergeScenes moves the source's root game objects into the destination
    // and unloads the source.
#include "ScriptingAPI/Members/SceneManagerMembers.h"
    // By name or path, or by build index. LoadScene completes in the next frame; LoadSceneAsync
    // returns the running load (null after an error, which is logged).
    static void LoadScene(cv::Str sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(cv::Str sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation* LoadSceneAsync(int32_t sceneBuildIndex, LoadSceneMode mode = LoadSceneMode::Single);

    // Called by the engine.
    static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode);
    static void Internal_SceneUnloaded(Scene scene);
    static void Internal_ActiveSceneChanged(Scene previous, Scene next);

    static void CvRowMethods(::cv::ClassBuilder& cvb)
    {
#define VEXRA_ROWS_LIST "ScriptingAPI/Members/SceneManagerMembers.h"
#include "ScriptingAPI/MemberRowMethods.h"
    }
    CV_CLASS(SceneManager, System::Object,
             CV_METHODS(add_sceneLoaded, remove_sceneLoaded, add_sceneUnloaded, remove_sceneUnloaded,
                        add_activeSceneChanged, remove_activeSceneChanged, Internal_SceneLoaded,
                        Internal_SceneUnloaded, Internal_ActiveSceneChanged),
             CvRowMethods(cvb),
             cvb.Method<static_cast<void (*)(cv::Str, LoadSceneMode)>(&LoadScene)>("LoadScene"),
             cvb.Method<static_cast<void (*)(int32_t, LoadSceneMode)>(&LoadScene)>("LoadScene"),
             cvb.Method<static_cast<AsyncOperation* (*)(cv::Str, LoadSceneMode)>(&LoadSceneAsync)>("LoadSceneAsync"),
             cvb.Method<static_cast<AsyncOperation* (*)(int32_t, LoadSceneMode)>(&LoadSceneAsync)>("LoadSceneAsync"));
};

// Registers the scene-management classes (part of RegisterEngineScriptingClasses).
void RegisterSceneManagementClasses(cv::Image* image);
}  // namespace VexraEngine::SceneManagement

#undef VEXRA_ROW
