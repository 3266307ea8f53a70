// The play field's costs, each against its peer in the same run:
// - GameSceneManager::FindPath across the open 60 x 60 field, (0, 30) to (59, 30), at most 100
//   expansions, against the same best-first search written plainly over a std::array of the same
//   cells (the same neighbour order, the same linear open and closed lists, the same score);
//   goal: at most 1.5x.
// - GameSceneManager::ScanField of a field of 3,600 ground tiles (box colliders on the ground
//   layer; two passes, 7,200 downward rays, the tiles already tagged by an earlier scan) against
//   the same 7,200 rays cast straight through VexraEngine::Physics::Raycast with their hit records
//   and hit transforms; goal: at most 1.2x.
// - ProceduralMeshBehaviour::BuildFromCells over 300 cells of that field (their tiles' tops, the
//   atlas picture, the managed vertex, texture-coordinate and index lists, the mesh upload with
//   its normals and the restarted fade) against the same 300 tile lookups and corners written
//   into std::vector arrays in a plain loop; goal: at most 3x (the difference being the upload).
// - The plans of 40 units (20 a side, reach 1, in a band across the field) rebuilt by
//   PlayController::BuildMoveTargets and refreshed (CellAction::Refresh), against the same
//   squares' codes written plainly into std::vector entries over an occupancy array; goal: the 40
//   rebuilds under 2 ms (the time is the figure; the ratio is the peer's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/CellAction.h"
#include "Game/Flow/Field/FieldMarkerMesh.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Units/EnemyUnitModel.h"
#include "Game/Scene/SceneObjects.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/TimeAndInput/Tests/ManagerSlots.h"
#include "Runtime/TimeAndInput/TimeManager.h"

namespace
{
using Game::GameSceneManager;
using Game::GridPoint;

constexpr int kSize = GameSceneManager::kFieldSize;

GameSceneManager*& Manager()
{
    static GameSceneManager* manager = nullptr;
    return manager;
}

// The marker layer's and the plans' fixture (below).
void PrepareMarkersAndPlans();

void PrepareField()
{
    GameSceneManager* manager = cv::New<GameSceneManager>();
    GameSceneManager::SetInstance(manager);
    Manager() = manager;
    for (int x = 0; x < kSize; ++x)
        for (int y = 0; y < kSize; ++y)
        {
            GameObject* tile = CreateGameObjectWithComponents("Tile", {"Transform"});
            static_cast<Transform*>(tile->GetTransform())->SetPosition(Vector3f(x - 30.0f, 0.0f, y - 30.0f));
            tile->SetLayer(GameSceneManager::kGroundLayer);
            AddComponentByName(*tile, "BoxCollider", nullptr);
        }
    if (GetPhysicsScene() != nullptr)
        GetPhysicsScene()->Simulate(0.02f);
    manager->ScanField(nullptr);
    PrepareMarkersAndPlans();
}

void BM_FieldFindPath(benchmark::State& state)
{
    GameSceneManager* manager = Manager();
    cv::Array<GridPoint>* path = cv::Array<GridPoint>::New(300);
    int32_t length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(length = manager->FindPath(path, {0, 30}, {59, 30}, false, false, nullptr, 100, true, 0));
    state.counters["length"] = length;
}
BENCHMARK(BM_FieldFindPath)->Repetitions(9)->ReportAggregatesOnly(true);

// The plain search: the same steps over a std::array of walkable flags.
struct Node
{
    GridPoint point, parent;
    float cost;
};
int Plain(const std::array<bool, kSize * kSize>& walkable, std::array<GridPoint, 300>& path, GridPoint start,
          GridPoint goal, int maxIterations, std::vector<Node>& closed, std::vector<Node>& open)
{
    auto distance = [](GridPoint a, GridPoint b) {
        const int dx = a.x > b.x ? a.x - b.x : b.x - a.x, dy = a.y > b.y ? a.y - b.y : b.y - a.y;
        return dx > dy ? dx : dy;
    };
    auto contains = [](const std::vector<Node>& nodes, GridPoint p) {
        for (const Node& n : nodes)
            if (n.point == p)
                return true;
        return false;
    };
    closed.clear();
    open.clear();
    closed.push_back({start, {-1, -1}, 0.0f});
    for (int i = 0; i < maxIterations; ++i)
    {
        const Node current = closed.back();
        if (distance(current.point, goal) == 0)
        {
            int k = 0;
            Node at = current;
            path[k++] = at.point;
            while (at.parent.x >= 0 && k < 299)
            {
                for (const Node& n : closed)
                    if (n.point == at.parent)
                    {
                        at = n;
                        break;
                    }
                path[k++] = at.point;
            }
            return k;
        }
        const int x = current.point.x, y = current.point.y;
        const GridPoint around[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
        for (const GridPoint n : around)
        {
            if (n.x < 0 || n.x >= kSize || n.y < 0 || n.y >= kSize || !walkable[n.x * kSize + n.y] || contains(open, n) ||
                contains(closed, n))
                continue;
            open.push_back({n, current.point, current.cost + 1.0f});
        }
        if (open.empty())
            break;
        float best = 3600.0f;
        size_t bestIndex = 0;
        for (size_t j = 0; j < open.size(); ++j)
        {
            const float score = open[j].cost + static_cast<float>(distance(open[j].point, goal));
            if (score < best)
            {
                best = score;
                bestIndex = j;
            }
        }
        closed.push_back(open[bestIndex]);
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(bestIndex));
    }
    return 0;
}

void BM_PeerArrayFindPath(benchmark::State& state)
{
    std::array<bool, kSize * kSize> walkable;
    walkable.fill(true);
    std::array<GridPoint, 300> path{};
    std::vector<Node> closed, open;
    int length = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(length = Plain(walkable, path, {0, 30}, {59, 30}, 100, closed, open));
    state.counters["length"] = length;
}
BENCHMARK(BM_PeerArrayFindPath)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_FieldScan(benchmark::State& state)
{
    GameSceneManager* manager = Manager();
    for (auto _ : state)
        manager->ScanField(nullptr);
    state.counters["free"] = manager->freeCells->get_Count();
}
BENCHMARK(BM_FieldScan)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerDirectRaycasts(benchmark::State& state)
{
    int hits = 0;
    for (auto _ : state)
    {
        hits = 0;
        for (int32_t mask : {GameSceneManager::kScanGroundMask, GameSceneManager::kScanObjectMask})
            for (int x = 0; x < kSize; ++x)
                for (int y = 0; y < kSize; ++y)
                {
                    VexraEngine::RaycastHit hit;
                    if (VexraEngine::Physics::Raycast(Vector3f(x - 30.0f, 40.0f, y - 30.0f), Vector3f(0, -1, 0), &hit, 80.0f,
                                                      mask))
                        hits += hit.get_transform() != nullptr ? 1 : 0;
                }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_PeerDirectRaycasts)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// --- The marker layer and the units' plans ---
constexpr int kMarkerCells = 300;
constexpr int kPlanUnits = 40;

// In static storage, where the collector sees the objects it holds.
struct MarkerFixture
{
    Game::ProceduralMeshBehaviour* markers = nullptr;
    cv::List<GridPoint>* cells = nullptr;
    Game::PlayController* controller = nullptr;
    cv::List<Game::BattleUnit*>* units = nullptr;
};
MarkerFixture g_MarkerFixture;

void PrepareMarkersAndPlans()
{
    // The fades read the frame time: a time manager on a still clock.
    static TestTimeAndInputManagers time;
    time.Make(10.0);
    time.time->ResetTime(true);
    MarkerFixture& f = g_MarkerFixture;
    auto* object = cv::New<VexraEngine::GameObject>();
    VexraEngine::GameObject::Internal_CreateGameObject(object, cv::Str("Markers"));
    object->AddComponent<VexraEngine::MeshFilter>();
    f.markers = object->AddComponent<Game::ProceduralMeshBehaviour>();
    f.markers->Start();
    // 20 x 15 cells in the middle of the field.
    f.cells = cv::New<cv::List<GridPoint>>();
    for (int i = 0; i < kMarkerCells; ++i)
        f.cells->Add(GridPoint{20 + i % 20, 22 + i / 20});

    f.controller = cv::New<Game::PlayController>();
    f.controller->battleMode = true;
    f.units = cv::New<cv::List<Game::BattleUnit*>>();
    Game::BattleUnitList* list = Game::BattleUnitList::get_Instance();
    // The party along row 26, the enemies along row 30, 3 cells apart: each unit's square holds
    // opponents within its attack range.
    for (int i = 0; i < kPlanUnits / 2; ++i)
    {
        Game::BattleUnit* member = list->Add(Game::CharacterUnitModel::Create(0, 100002, 0, 0, 5, 0), 0, GridPoint{i * 3, 26});
        member->MovePoints = 2;
        auto* enemy = cv::New<Game::BattleUnit>();
        enemy->SetController(cv::New<Game::EnemyUnitModel>(int64_t{100 + i}, 420513));
        enemy->IsEnemy = true;
        enemy->side = Game::BattleUnit::kOpposingSide;
        enemy->set_CellRaw(GridPoint{i * 3 + 1, 30});
        enemy->MovePoints = 2;
        list->EngageEnemy(enemy);
        for (Game::BattleUnit* u : {member, enemy})
        {
            u->stats.RefreshStats();
            f.units->Add(u);
        }
    }
}

void BM_MarkerMeshBuild(benchmark::State& state)
{
    MarkerFixture& f = g_MarkerFixture;
    for (auto _ : state)
    {
        f.markers->BuildFromCells(f.cells, 7);
        benchmark::DoNotOptimize(f.markers->Vertices->get_Count());
    }
    state.counters["squares"] = f.markers->Vertices->get_Count() / 4;
}
BENCHMARK(BM_MarkerMeshBuild)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerMarkerArrays(benchmark::State& state)
{
    MarkerFixture& f = g_MarkerFixture;
    GameSceneManager* manager = Manager();
    std::vector<Vector3f> vertices;
    std::vector<Vector2f> uvs;
    std::vector<int32_t> triangles;
    for (auto _ : state)
    {
        vertices.clear();
        uvs.clear();
        triangles.clear();
        const Vector2f p = Game::ProceduralMeshBehaviour::PictureOrigin(7);
        for (int32_t i = 0; i < f.cells->get_Count(); ++i)
        {
            const GridPoint cell = (*f.cells)[i];
            VexraEngine::Transform* tile = manager->GetObjectByIndex(cell);
            if (!Game::IsLiveObject(tile))
                continue;
            VexraEngine::Collider* collider = tile->GetComponent<VexraEngine::Collider>();
            if (!Game::IsLiveObject(collider))
                continue;
            const float h = VexraEngine::Bounds::get_max(collider->get_bounds()).y + 0.1f;
            const float x = float(cell.x) - 30.0f, z = float(cell.y) - 30.0f;
            const int32_t base = int32_t(vertices.size());
            vertices.insert(vertices.end(), {Vector3f(x - 0.5f, h, z + 0.5f), Vector3f(x + 0.5f, h, z + 0.5f),
                                             Vector3f(x - 0.5f, h, z - 0.5f), Vector3f(x + 0.5f, h, z - 0.5f)});
            uvs.insert(uvs.end(), {Vector2f(p.x, p.y + 0.25f), Vector2f(p.x + 0.125f, p.y + 0.25f), p,
                                   Vector2f(p.x + 0.125f, p.y)});
            for (int32_t index : {0, 1, 2, 2, 1, 3})
                triangles.push_back(base + index);
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::DoNotOptimize(triangles.data());
    }
    state.counters["squares"] = double(vertices.size() / 4);
}
BENCHMARK(BM_PeerMarkerArrays)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlanRebuild40(benchmark::State& state)
{
    MarkerFixture& f = g_MarkerFixture;
    int32_t entries = 0;
    for (auto _ : state)
    {
        entries = 0;
        for (Game::BattleUnit* unit : *f.units)
        {
            f.controller->actions.BuildMoveTargets(unit, true);
            for (Game::CellAction* entry : *unit->Actions)
                entry->Refresh();
            entries += unit->Actions->get_Count();
        }
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = entries;
}
BENCHMARK(BM_PlanRebuild40)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same squares written plainly: each unit's cells within the search range (no opponent's
// cell, a Manhattan distance below 2 near, else reachable), then every opponent within the attack
// range listed on the cells within one of it.
struct PlainEntry
{
    GridPoint cell;
    int32_t kind;
    int32_t opponents;
};
void BM_PeerPlainPlans(benchmark::State& state)
{
    MarkerFixture& f = g_MarkerFixture;
    constexpr int32_t range = Game::PlayActions::kSearchRange, attack = Game::PlayActions::kAttackRange;
    std::array<int8_t, kSize * kSize> side{};
    std::vector<PlainEntry> entries;
    int32_t total = 0;
    for (auto _ : state)
    {
        side.fill(-1);
        for (Game::BattleUnit* unit : *f.units)
            side[size_t(unit->GetCell().x * kSize + unit->GetCell().y)] = unit->IsEnemy ? 1 : 0;
        total = 0;
        for (Game::BattleUnit* unit : *f.units)
        {
            entries.clear();
            const GridPoint own = unit->GetCell();
            const int8_t mine = unit->IsEnemy ? 1 : 0;
            entries.push_back({own, Game::CellAction::kNear, 0});
            for (int32_t dx = range; dx >= -range; --dx)
                for (int32_t dy = range; dy >= -range; --dy)
                {
                    const GridPoint cell{own.x + dx, own.y + dy};
                    if ((dx == 0 && dy == 0) || cell.x < 0 || cell.x >= kSize || cell.y < 0 || cell.y >= kSize)
                        continue;
                    const int8_t at = side[size_t(cell.x * kSize + cell.y)];
                    if (at >= 0 && at != mine)
                        continue;
                    const int32_t manhattan = std::abs(dx) + std::abs(dy);
                    entries.push_back({cell, manhattan < 2 ? Game::CellAction::kNear : Game::CellAction::kReachable, 0});
                }
            for (Game::BattleUnit* other : *f.units)
            {
                if (other->IsEnemy == unit->IsEnemy)
                    continue;
                const GridPoint o = other->GetCell();
                if (std::max(std::abs(o.x - own.x), std::abs(o.y - own.y)) > attack)
                    continue;
                for (PlainEntry& entry : entries)
                    if (std::max(std::abs(entry.cell.x - o.x), std::abs(entry.cell.y - o.y)) <= 1)
                    {
                        entry.kind = Game::CellAction::kStrike;
                        ++entry.opponents;
                    }
            }
            total += int32_t(entries.size());
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["entries"] = total;
}
BENCHMARK(BM_PeerPlainPlans)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int Run(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldBenchmark", argc, argv,
                                     {{"BM_FieldFindPath", "BM_PeerArrayFindPath"},
                                      {"BM_FieldScan", "BM_PeerDirectRaycasts"},
                                      {"BM_MarkerMeshBuild", "BM_PeerMarkerArrays"},
                                      {"BM_PlanRebuild40", "BM_PeerPlainPlans"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"FieldBenchmark"};
    setup.prepare = &PrepareField;
    setup.run = &Run;
    return RunGameBenchmarks(argc, argv, setup);
}
