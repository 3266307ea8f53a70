#include "Game/Flow/GameSceneManager.h"

#include "Game/Device/DevicePluginBinding.h"
#include "Game/Player/LanguageTextStore.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"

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

bool GameSceneManager::IsFirstSceneActive() const
{
    try
    {
        return VexraEngine::SceneManagement::SceneManager::GetActiveScene().get_buildIndex() == 0;
    }
    catch (System::Exception*)
    {
        return false;
    }
}

cv::Str GameSceneManager::GetCountryCode()
{
    cv::Str country;
    try
    {
        country = DevicePluginBinding::GetCountryCode();
    }
    catch (System::Exception* e)
    {
        VexraEngine::Debug::LogError(cv::Str("GameSceneManager: the country code is not available: ") + e->message);
    }
    return cv::Str::IsNullOrEmpty(country) ? cv::Str(CV_LIT(kDefaultCountry)) : country;
}

cv::Str GameSceneManager::LoadTextResource(cv::Str name)
{
    auto* asset = cv::As<VexraEngine::TextAsset>(
        VexraEngine::Resources::Load(name, cv::TypeObjectForClass(VexraEngine::TextAsset::StaticClass())));
    if (asset == nullptr)
        return cv::EmptyString();
    const cv::Str text = asset->get_text();
    return text.IsNull() ? cv::Str(cv::EmptyString()) : text;
}
VexraEngine::GameObject* GameSceneManager::Find(cv::Str path)
{
    return cv::Str::IsNullOrEmpty(path) ? nullptr : VexraEngine::GameObject::Find(path);
}
namespace
{
struct SpatialHooks
{
    GameSceneManager::DownRaycaster caster = nullptr;
    GameSceneManager::PathFinder finder = nullptr;
    GameSceneManager::GuideFinder guides = nullptr;
};
// Function pointers only: plain static storage.
SpatialHooks& Hooks()
{
    static SpatialHooks hooks;
    return hooks;
}
}  // namespace

void GameSceneManager::SetDownRaycaster(DownRaycaster caster) { Hooks().caster = caster; }
void GameSceneManager::SetPathFinder(PathFinder finder) { Hooks().finder = finder; }
void GameSceneManager::SetGuideFinder(GuideFinder finder) { Hooks().guides = finder; }

System::Object* GameSceneManager::RaycastDown(int32_t mask, Vector3f point)
{
    if (Hooks().caster == nullptr)
        return nullptr;
    return Hooks().caster(mask, Vector3f(point.x, point.y + kRaycastHeight, point.z), kRaycastLength);
}

int32_t GameSceneManager::FindPath(cv::List<GridCell>* buffer, GridCell from, GridCell to, int32_t limit)
{
    return Hooks().finder != nullptr ? Hooks().finder(buffer, from, to, limit) : 0;
}

IGuideMarker* GameSceneManager::FindGuideMarker(cv::Str name)
{
    return Hooks().guides != nullptr ? Hooks().guides(name) : nullptr;
}

void GameSceneManager::RefreshLanguageName()
{
    languageName = LanguageTextStore::get_Instance()->get_Language() + cv::Str(cv::NewString(kLanguageNameSuffix, 5));
}
}  // namespace Game
