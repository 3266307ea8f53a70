// The scene support behaviours' link to the game/scene manager: its overlay, its chunk objects
// (the primary cells) and chunk overlays (the secondary cells) of the 4 x 4 grid. The resume
// after a level build and the roster's scene data are left unset until the manager and the
// roster offer them (the builders then simply go on).
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/Scene/Support/SupportLink.h"

namespace Game
{
void InstallSupportLink()
{
    SupportLink link;
    link.setOverlay = [](cv::Str name, float fraction) {
        cv::Ref<GameSceneManager>(GameSceneManager::GetInstance())->SetOverlay(name, fraction);
    };
    link.setPrimaryCell = [](int32_t row, int32_t column, VexraEngine::GameObject* object) {
        GameSceneManager::GetInstance()->SetChunkObject(row, column, object);
    };
    link.setSecondaryCell = [](int32_t row, int32_t column, VexraEngine::GameObject* object) {
        GameSceneManager::GetInstance()->SetChunkOverlay(row, column, object);
    };
    link.primaryCell = [](int32_t row, int32_t column) -> VexraEngine::GameObject* {
        GameSceneManager* manager = GameSceneManager::GetInstance();
        if (manager->chunkObjects == nullptr || row < 0 || row >= GameSceneManager::kChunkCount || column < 0 ||
            column >= GameSceneManager::kChunkCount)
            return nullptr;
        auto* object = cv::As<VexraEngine::GameObject>((*manager->chunkObjects)[row * GameSceneManager::kChunkCount + column]);
        return IsLiveObject(object) ? object : nullptr;
    };
    SetSupportLink(link);
}
}  // namespace Game
