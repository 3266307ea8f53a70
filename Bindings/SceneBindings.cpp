// The native side of VexraEngine.SceneManagement.Scene and SceneManager: scene names and build
// indices by handle, the active scene and the scene list, scene loads started by scripts,
// activation, unloading, merging and moving root game objects between scenes. Scenes travel as
// their handles (0 for none).
#include "Bindings/AsyncOperationBindings.h"
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
// Handle 0 is answered with null here, without asking the manager, so callers have to be ready for
// a null scene.
VexraScene* SceneOfHandle(int32_t handle)
{
    return handle != 0 ? GetRuntimeSceneManager().GetSceneByHandle(handle) : nullptr;
}

// A scene argument that must name a loaded scene; the role names it in the exception.
VexraScene& LoadedSceneArgument(const int32_t* handle, const char* role)
{
    VexraScene* scene = SceneOfHandle(*Scripting::NullCheck(handle));
    // Existence is tested before the loaded state because IsLoaded is called through the pointer;
    // the code relies on the raise leaving the function.
    if (scene == nullptr)
        Scripting::RaiseArgumentException("%s scene is not valid", role);
    if (!scene->IsLoaded())
        Scripting::RaiseArgumentException("%s scene is not loaded", role);
    return *scene;
}
}  // namespace

ScriptingStringPtr Scene_GetNameInternal(int32_t handle)
{
    const VexraScene* scene = SceneOfHandle(handle);
    // A handle that resolves to no scene gives a null string, which a script can tell from an
    // empty name.
    if (scene == nullptr)
        return nullptr;
    return Scripting::NewStringWithLength(scene->GetName().c_str(), scene->GetName().size());
}

int32_t Scene_GetBuildIndexInternal(int32_t handle)
{
    const VexraScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

void SceneManager_INTERNAL_CALL_GetActiveScene(int32_t* scene)
{
    // With no active scene the script receives handle 0, the value SceneOfHandle turns back into
    // null.
    const VexraScene* active = GetRuntimeSceneManager().GetActiveScene();
    *Scripting::NullCheck(scene) = active != nullptr ? active->GetHandle() : 0;
}

void SceneManager_INTERNAL_CALL_GetSceneAt(int32_t index, int32_t* scene)
{
    const dynamic_array<VexraScene*>& scenes = GetRuntimeSceneManager().GetScenes();
    // Valid indices run from 0 to size - 1: with two scenes, 0 and 1 pass, while -1 and 2 raise
    // before the output is written.
    if (index < 0 || static_cast<size_t>(index) >= scenes.size())
        Scripting::RaiseIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
    *Scripting::NullCheck(scene) = scenes[static_cast<size_t>(index)]->GetHandle();
}

// The first scene of the list whose name or path is the text; 0 when none is.
void SceneManager_INTERNAL_CALL_GetSceneByName(ScriptingStringPtr name, int32_t* scene)
{
    const core::string text = ScriptingStringToCoreString(&name);
    // Stays 0 when the loop finds no match, so the output is written either way.
    int32_t handle = 0;
    for (const VexraScene* candidate : GetRuntimeSceneManager().GetScenes())
    {
        if (candidate->GetName() == text || candidate->GetPath() == text)
        {
            handle = candidate->GetHandle();
            // Stopping here makes the earliest scene in the list win when two match.
            break;
        }
    }
    *Scripting::NullCheck(scene) = handle;
}

int32_t SceneManager_get_sceneCount()
{
    return static_cast<int32_t>(GetRuntimeSceneManager().GetSceneCount());
}

ScriptingObject* SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t buildIndex,
                                                              int32_t additive, int32_t mustCompleteNextFrame)
{
    const core::string name = ScriptingStringToCoreString(&sceneName);
    // Name and index are both handed on, and the choice between them is left to the manager; a
    // nonzero flag is read as true.
    LoadSceneOperation* operation =
        GetRuntimeSceneManager().LoadSceneAsyncByNameOrIndex(name, buildIndex, additive != 0, mustCompleteNextFrame != 0);
    // No operation means no handle: the script gets null instead of an object with nothing behind
    // it.
    if (operation == nullptr)
        return nullptr;
    return NewAsyncOperationHandle(GetCoreScriptingClasses().asyncOperation, operation);
}

int32_t SceneManager_INTERNAL_CALL_SetActiveScene(const int32_t* scene)
{
    // A handle that does not resolve is passed on as null and the manager's answer becomes 1 or 0;
    // unlike merging, nothing is raised here for a scene that is not loaded.
    return GetRuntimeSceneManager().SetActiveScene(SceneOfHandle(*Scripting::NullCheck(scene))) ? 1 : 0;
}

int32_t SceneManager_INTERNAL_CALL_UnloadScene(const int32_t* scene)
{
    return GetRuntimeSceneManager().UnloadScene(SceneOfHandle(*Scripting::NullCheck(scene))) ? 1 : 0;
}

void SceneManager_INTERNAL_CALL_MergeScenes(const int32_t* source, const int32_t* destination)
{
    // The source is checked first, so when both handles are bad the exception names the source.
    VexraScene& from = LoadedSceneArgument(source, "Source");
    VexraScene& into = LoadedSceneArgument(destination, "Destination");
    // Merging a scene into itself would unload the objects it just kept.
    if (&from == &into)
        Scripting::RaiseArgumentException("Source and destination scenes are the same");
    GetRuntimeSceneManager().MergeScenes(&from, &into);
}

void SceneManager_INTERNAL_CALL_MoveGameObjectToScene(ScriptingObject* gameObject, const int32_t* scene)
{
    VexraScene& destination = LoadedSceneArgument(scene, "Destination");
    GameObject& native = *ScriptingObjectToNative<GameObject>(&gameObject);
    Transform* transform = static_cast<Transform*>(native.GetTransform());
    // The call below takes a root, so a transform with a parent is refused; an object without a
    // transform gets the same exception.
    if (transform == nullptr || transform->GetParent() != nullptr)
        Scripting::RaiseArgumentException("Gameobject is not a root in a scene");
    RuntimeSceneManager::MoveRootTransformToScene(*transform, destination);
}
