#include "Game/Server/Transport/SceneLoading.h"

namespace Game
{
namespace
{
// Function pointers to static storage only: a plain pointer.
const SceneLoading* installedSceneLoading = nullptr;
}  // namespace

const SceneLoading* SceneLoading::Current() { return installedSceneLoading; }
void SceneLoading::SetCurrent(const SceneLoading* scenes) { installedSceneLoading = scenes; }
}  // namespace Game
