#pragma once
// The loading scene's behaviour: it loads the scene the game/scene manager asked for
// (currentSceneName) in the background, holds its activation back until the load's progress
// reaches 0.9, then lets it activate once and asks the manager for the enter fade, except for
// scene 3, whose own set-up asks for it. The activation is logged once
// ("SceneLoader: activating <name>."). Its start tells the manager the loading scene is up. A load
// that fails after its activation (a damaged or missing scene file: done short of full progress,
// the loading scene still up) ends the change through GameSceneManager::EndFailedSceneChange (a
// line and a box whose OK returns to the title, or ends the game when the title failed). Main
// thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/AssetClasses.h"

namespace Game
{
class SceneLoader final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr float kActivationProgress = 0.9f;
    VexraEngine::AsyncOperation* loadOperation = nullptr;
    bool activated = false;
    bool failed = false;

    // The background load of the manager's target, held back.
    void Start();
    // Activates once when the progress has reached kActivationProgress; nothing before Start.
    void Update();
    void Activate();
    void OnLoadFailed();

    CV_CLASS(SceneLoader, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(loadOperation, activated, failed),
             CV_METHODS(Start, Update));
};
}  // namespace Game
