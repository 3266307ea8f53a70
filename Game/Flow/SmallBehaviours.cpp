#include "Game/Flow/SmallBehaviours.h"

#include "Game/Flow/GameSceneManager.h"

namespace Game
{
void SceneOverlayCloser::Begin()
{
    cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->SetOverlay(cv::EmptyString(), 1.0f);
    StartCoroutine(WaitFrame());
}

cv::Coroutine SceneOverlayCloser::WaitFrame() { co_yield nullptr; }
}  // namespace Game
