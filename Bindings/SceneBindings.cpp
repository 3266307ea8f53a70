// The native side of VexraEngine.SceneManagement.SceneManager: scene loads started by scripts.
#include "Bindings/BindingsCalls.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Player/LoadSceneOperation.h"
#include "Runtime/Player/RuntimeSceneManager.h"
#include "ScriptingAPI/EngineClasses.h"

ScriptingObject* SceneManager_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr sceneName, int32_t buildIndex,
                                                              int32_t additive, int32_t mustCompleteNextFrame)
{
    const core::string name = ScriptingStringToCoreString(&sceneName);
    LoadSceneOperation* operation =
        GetRuntimeSceneManager().LoadSceneAsyncByNameOrIndex(name, buildIndex, additive != 0, mustCompleteNextFrame != 0);
    if (operation == nullptr)
        return nullptr;
    // No managed constructor runs: nothing may throw between the load starting and the handle
    // taking over the operation's reference.
    ScriptingObject* wrapper = Scripting::NewObjectNoException(GetCoreScriptingClasses().asyncOperation);
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    static_cast<VexraEngine::AsyncOperation*>(wrapper)->m_Ptr = static_cast<AsyncOperation*>(operation);
    return wrapper;
}
