#include "Game/Flow/SmallBehaviours.h"

#include "Game/Flow/GameSceneManager.h"
#include "Game/Server/ServerSession.h"

namespace Game
{
void SceneOverlayCloser::Begin()
{
    cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->SetOverlay(cv::EmptyString(), 1.0f);
    StartCoroutine(WaitFrame());
}

cv::Coroutine SceneOverlayCloser::WaitFrame() { co_yield nullptr; }

void TouchSceneChange::Update()
{
    if (changed)
        return;
    for (int32_t i = 0; i < VexraEngine::Input::get_touchCount(); ++i)
        if (VexraEngine::Input::GetTouch(i).get_phase() == VexraEngine::TouchPhase::Began)
        {
            changed = true;
            cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->ChangeScene(scene, false, nullptr);
            return;
        }
}

void ScenarioSession::Awake()
{
    ServerSession* session = ServerSession::get_Instance();
    if (playerId != 0 && !session->IsReady())
        session->SetPlayerId(playerId);
}
}  // namespace Game
