#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/ServerResultHandlers.h"

#include "Game/Device/DevicePluginBinding.h"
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

void GameSceneManager::StartGameFlow()
{
    if (GameSceneManager* manager = GetInstance())
        ++manager->flowStarts;
}

void GameSceneManager::ReturnToTitle(bool wipeAccount)
{
    if (GameSceneManager* manager = GetInstance())
    {
        ++manager->titleReturns;
        manager->lastTitleWipe = wipeAccount;
    }
}

void GameSceneManager::OnErrorBoxClosed()
{
    if (GameSceneManager* manager = GetInstance())
        ++manager->errorBoxesClosed;
}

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
// The check answer: mode 3 starts the game flow.
void ServerResultHandlers::OnResult1102(int32_t, RequestCallbacks* request)
{
    GuardedResult(1102, [&] {
        if (ResultReader::Int(ResultReader::Answer(request), CV_LIT(u"mainArg")) == ResultCodes::kStartFlowMode)
            GameSceneManager::StartGameFlow();
    });
}
}  // namespace Game
