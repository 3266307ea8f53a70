#include "Game/UI/Manager/SceneLoader.h"

#include "Game/Flow/FlowNames.h"
#include "Game/Flow/Scene/GameSceneManager.h"

namespace Game
{
void SceneLoader::Start()
{
    GameSceneManager::GetInstance()->loadingSceneStarted = true;
    cv::Str target = GameSceneManager::GetInstance()->currentSceneName;
    loadOperation = VexraEngine::SceneManagement::SceneManager::LoadSceneAsync(target);
    // A name the build does not list gives no operation (the engine logged it): the loading
    // scene stays, and nothing activates.
    if (loadOperation != nullptr)
        loadOperation->set_allowSceneActivation(false);
}

void SceneLoader::Update()
{
    if (loadOperation == nullptr || failed)
        return;
    if (activated)
    {
        // A load that failed (a damaged or missing scene file) is done short of full progress,
        // with this loading scene still up; a load that succeeded has replaced it by then.
        if (loadOperation->get_isDone() && loadOperation->get_progress() < 1.0f)
            OnLoadFailed();
        return;
    }
    if (loadOperation->get_progress() >= kActivationProgress)
    {
        Activate();
        activated = true;
    }
}

void SceneLoader::OnLoadFailed()
{
    failed = true;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    manager->EndFailedSceneChange(manager->currentSceneName);
}

void SceneLoader::Activate()
{
    activated = false;
    GameSceneManager* manager = GameSceneManager::GetInstance();
    VexraEngine::Debug::Log(cv::Str("SceneLoader: activating ") + manager->currentSceneName + cv::Str("."));
    if (loadOperation != nullptr)
        loadOperation->set_allowSceneActivation(true);
    if (manager->currentSceneName != cv::Str(CV_LIT(FlowNames::kScene3)))
        manager->StartSceneEnterFade();
}
}  // namespace Game
