/*
 * Keeps the process-wide reference to one scene manager and answers the small queries that need no
 * routine. Lookups go through Live, which drops a manager the engine has destroyed; GetInstance
 * then searches the loaded scenes and, failing that, builds a new object with its fade quad. Store
 * is the one writer of the reference and also installs or removes the request layer's hooks, so
 * both change together. The flow counters use GetExisting and therefore never create a manager.
 */
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Server/Transport/SceneLoading.h"

#include <cmath>

#include "Game/Device/DevicePluginBinding.h"
#include "Game/Player/Stores/LanguageTextStore.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/DebugClasses.h"
#include "ScriptingAPI/ManagedAssert.h"
#include "ScriptingAPI/SceneManagementClasses.h"

namespace Game
{
namespace
{
struct State
{
    GameSceneManager* instance = nullptr;
    // Stored through SetInstance: kept by reference (a test's manager has no scene object).
    bool stored = false;
};

// The request layer's view of the instance (SceneLoading), installed while there is one.
const SceneLoading kSceneLoading = {
    [] { return GameSceneManager::GetExisting()->IsLoadingVisible(); },
    [](bool visible) { GameSceneManager::GetExisting()->SetLoadingVisible(visible); },
    [] { return GameSceneManager::GetExisting()->IsFirstSceneActive(); },
};

void Store(GameSceneManager* manager, bool stored)
{
    cv::Statics<State>().instance = manager;
    cv::Statics<State>().stored = stored;
    SceneLoading::SetCurrent(manager != nullptr ? &kSceneLoading : nullptr);
}

GameSceneManager* Live()
{
    State& state = cv::Statics<State>();
    if (state.instance == nullptr)
        return nullptr;
    // A destroyed engine object can leave a non-null pointer behind, so a found or made manager
    // must also pass the engine's null test; one given to SetInstance skips it.
    if (state.stored || !cv::Ref<GameSceneManager>(state.instance).IsNull())
        return state.instance;
    // Forgetting the dead manager also removes the request layer's hooks, and lets the next
    // GetInstance search again.
    Store(nullptr, false);
    return nullptr;
}
}  // namespace

GameSceneManager* GameSceneManager::GetExisting() { return Live(); }

void GameSceneManager::SetInstance(GameSceneManager* manager) { Store(manager, manager != nullptr); }

GameSceneManager* GameSceneManager::GetInstance()
{
    VEXRA_ASSERT_MAIN_THREAD();  // finds or makes the scene's object
    if (GameSceneManager* manager = Live())
        return manager;
    if (auto* found = VexraEngine::Object::FindObjectOfType<GameSceneManager>())
    {
        Store(found, false);
        return found;
    }
    auto* gameObject = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(gameObject, CV_LIT(FlowNames::kManagerObject));
    auto* manager = gameObject->AddComponent<GameSceneManager>();
    // Stored before the prefab is loaded, so the early return below still leaves this manager
    // registered and later calls do not make a second one.
    Store(manager, false);
    // The fade quad: the manager's first child, inactive until a fade shows it.
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(CV_LIT(FlowNames::kFadeQuadPrefab));
    if (prefab == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str("GameSceneManager: no fade quad prefab at the resource path \"") +
                                     CV_LIT(FlowNames::kFadeQuadPrefab) + cv::Str("\"; scene changes show no fade."));
        return manager;
    }
    auto* quad = VexraEngine::Object::Instantiate<VexraEngine::Transform>(prefab->get_transform());
    quad->get_gameObject()->SetActive(false);
    quad->set_parent(gameObject->get_transform());
    return manager;
}

void GameSceneManager::StartGameFlow()
{
    if (GameSceneManager* manager = GetExisting())
        ++manager->flowStarts;
}

void GameSceneManager::OnErrorBoxClosed()
{
    if (GameSceneManager* manager = GetExisting())
        ++manager->errorBoxesClosed;
}

void GameSceneManager::SetLoadingVisible(bool visible)
{
    // Counts only the change from hidden to shown: from hidden, the calls true, true, false, true
    // add 2.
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

VexraEngine::GameObject* GameSceneManager::Find(cv::Str path)
{
    // A null or empty path answers null without asking the engine.
    return cv::Str::IsNullOrEmpty(path) ? nullptr : VexraEngine::GameObject::Find(path);
}
namespace
{
// Function pointers only: plain static storage.
GameSceneManager::GuideFinder guideFinder = nullptr;
}  // namespace

// Passing null uninstalls the finder, after which FindGuideMarker answers null.
void GameSceneManager::SetGuideFinder(GuideFinder finder) { guideFinder = finder; }

IGuideMarker* GameSceneManager::FindGuideMarker(cv::Str name)
{
    return guideFinder != nullptr ? guideFinder(name) : nullptr;
}

void GameSceneManager::RefreshLanguageName()
{
    // The 5 is the suffix's length without its terminator and must change with
    // kLanguageNameSuffix; a language "xx" gives "xx_text".
    languageName = LanguageTextStore::get_Instance()->get_Language() + cv::Str(cv::NewString(kLanguageNameSuffix, 5));
}

}  // namespace Game
