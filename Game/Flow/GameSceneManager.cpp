/*
 * Finds or creates the one scene manager and answers its simpler queries. The instance sits in
 * static state, and every change to it goes through Store, which also installs or removes the
 * request layer's view. Ray casts, path search and guide lookup are passed to functions set from
 * outside, with an empty answer while none is set. The walk grid maps a packed cell number to an
 * object, and the cell, object and ground queries all rest on it.
 */
#include "Game/Flow/GameSceneManager.h"
#include "Game/Flow/FlowNames.h"
#include "Game/Server/SceneLoading.h"

#include <cmath>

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
    // Stored through SetInstance: kept by reference (a test's manager has no scene object).
    bool stored = false;
};

// The request layer's view of the instance (SceneLoading), installed while there is one.
const SceneLoading kSceneLoading = {
    [] { return GameSceneManager::GetExisting()->IsLoadingVisible(); },
    [](bool visible) { GameSceneManager::GetExisting()->SetLoadingVisible(visible); },
    [] { return GameSceneManager::GetExisting()->IsFirstSceneActive(); },
};

// The instance and the SceneLoading view change together, so the view's functions are installed
// only alongside a manager.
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
    // A manager given through SetInstance is returned without the engine's null test. Any other is
    // tested, and once its object is destroyed the state is cleared, view included.
    if (state.stored || !cv::Ref<GameSceneManager>(state.instance).IsNull())
        return state.instance;
    Store(nullptr, false);
    return nullptr;
}
}  // namespace

GameSceneManager* GameSceneManager::GetExisting() { return Live(); }

void GameSceneManager::SetInstance(GameSceneManager* manager) { Store(manager, manager != nullptr); }

// Tries the live instance, then one already in the scene, then makes a new object. Only the new
// one gets a fade quad here.
GameSceneManager* GameSceneManager::GetInstance()
{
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
    // Stored before the prefab is loaded, so a missing prefab costs the fade but still leaves a
    // working instance.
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
    // Counts only changes from hidden to visible: true, true, false, true adds 2.
    if (visible && !loadingVisible)
        ++loadingShows;
    loadingVisible = visible;
}

bool GameSceneManager::IsFirstSceneActive() const
{
    // A failed scene query is answered as not being the first scene, and the exception goes no
    // further.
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
    // The ray starts kRaycastHeight above the point, so that it can also meet things at or just
    // above the point's own height.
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

namespace
{
// The grid coordinate of a world coordinate: the nearest whole unit, -1 off the grid (NaN too).
int32_t GridCoordinate(float value)
{
    // Halves round up, so 2.5 gives 3 and -0.5 gives 0. The range test is written negated because
    // NaN fails both comparisons and so ends up off the grid.
    const float rounded = std::floor(value + 0.5f);
    if (!(rounded >= 0.0f && rounded < static_cast<float>(GameSceneManager::kGridSize)))
        return -1;
    return static_cast<int32_t>(rounded);
}
// A cell number holds two coordinates in base 100: 305 splits into 3 and 5, and both must be below
// the grid size. The sign is tested first, since -5 would otherwise pass with 0 and -5.
bool ValidCell(int32_t cell)
{
    return cell >= 0 && cell / 100 < GameSceneManager::kGridSize && cell % 100 < GameSceneManager::kGridSize;
}
}  // namespace

// The row comes from z and the column from x. The mask matters only in being zero or not. A cell
// counts when its key is in the grid, even if the object stored there is null.
int32_t GameSceneManager::GetWalkCellAt(int32_t layerMask, Vector3f point) const
{
    const int32_t row = GridCoordinate(point.z), column = GridCoordinate(point.x);
    if (layerMask == 0 || row < 0 || column < 0)
        return kNoCell;
    const int32_t cell = PackCell(row, column);
    return walkGrid != nullptr && walkGrid->ContainsKey(cell) ? cell : kNoCell;
}

// Null means either a cell missing from the grid or one that is there but holds no object.
VexraEngine::GameObject* GameSceneManager::GetObjectByIndex(int32_t cell) const
{
    VexraEngine::GameObject* object = nullptr;
    if (walkGrid != nullptr && ValidCell(cell))
        walkGrid->TryGetValue(cell, object);
    return object;
}

VexraEngine::GameObject* GameSceneManager::GetObjectAt(int32_t layerMask, Vector3f point) const
{
    return GetObjectByIndex(GetWalkCellAt(layerMask, point));
}

VexraEngine::GameObject* GameSceneManager::RemoveObjectAt(int32_t cell)
{
    VexraEngine::GameObject* previous = GetObjectByIndex(cell);
    // Stores null instead of removing the key, so GetWalkCellAt still finds the cell after its
    // object is gone. A cell not in the grid is not added.
    if (walkGrid != nullptr && walkGrid->ContainsKey(cell))
        walkGrid->set_Item(cell, nullptr);
    return previous;
}

// Setting a null object still adds the cell to the grid, which is made on first use. An invalid
// cell number is ignored.
void GameSceneManager::SetObjectAt(int32_t cell, VexraEngine::GameObject* object)
{
    if (!ValidCell(cell))
        return;
    if (walkGrid == nullptr)
        walkGrid = cv::New<cv::Dictionary<int32_t, VexraEngine::GameObject*>>();
    walkGrid->set_Item(cell, object);
}

// Treats the ray as going straight down: from height 2 it reaches the ground with distance 5 but
// not with 1. A start below the ground or a NaN height never hits.
bool GameSceneManager::RaycastGround(Vector3f origin, float distance) const
{
    // The ground of the grid lies at height 0.
    if (!(origin.y >= 0.0f && origin.y <= distance))
        return false;
    // Any mask other than zero would do here, as GetWalkCellAt rejects only zero.
    return GetWalkCellAt(1, origin) != kNoCell;
}
}  // namespace Game
