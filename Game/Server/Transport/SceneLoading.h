#pragma once
// The game flow's scene manager as the request layer sees it: the loading indicator it shows while
// a request waits and whether the build's first scene is active. The scene manager sits above the
// request layer (Game/Flow/Scene/GameSceneManager.h): GameSceneManager::SetInstance installs its answers
// here while it has an instance and removes them when it clears the instance. With none installed
// the request layer keeps its own count of loading holds and shows nothing. Main thread only.
//
//     if (const Game::SceneLoading* scenes = Game::SceneLoading::Current())
//         scenes->setLoadingVisible(true);
namespace Game
{
struct SceneLoading
{
    bool (*isLoadingVisible)();
    void (*setLoadingVisible)(bool visible);
    // True when the active scene is the build's first; false when the engine does not answer.
    bool (*isFirstSceneActive)();

    // The installed answers; null when no scene manager is.
    static const SceneLoading* Current();
    static void SetCurrent(const SceneLoading* scenes);
};
}  // namespace Game
