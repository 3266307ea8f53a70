#include "Game/Flow/GameSceneManager.h"

#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
struct State
{
    GameSceneManager* instance = nullptr;
};
}  // namespace

GameSceneManager* GameSceneManager::GetInstance() { return cv::Statics<State>().instance; }
void GameSceneManager::SetInstance(GameSceneManager* manager) { cv::Statics<State>().instance = manager; }

void GameSceneManager::SetLoadingVisible(bool visible)
{
    if (visible && !loadingVisible)
        ++loadingShows;
    loadingVisible = visible;
}
}  // namespace Game
