// The play field's costs, each against its peer in the same run:
// - GameSceneManager::FindPath across the open 60 x 60 field, (0, 30) to (59, 30), at most 100
//   expansions, against the same best-first search written plainly over a std::array of the same
//   cells (the same neighbour order, the same linear open and closed lists, the same score);
//   goal: at most 1.5x.
// - GameSceneManager::ScanField of a field of 3,600 ground tiles (box colliders on the ground
//   layer; two passes, 7,200 downward rays, the tiles already tagged by an earlier scan) against
//   the same 7,200 rays cast straight through VexraEngine::Physics::Raycast with their hit records
//   and hit transforms; goal: at most 1.2x.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Flow/GameSceneManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"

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

int Run(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldBenchmark", argc, argv,
                                     {{"BM_FieldFindPath", "BM_PeerArrayFindPath"}, {"BM_FieldScan", "BM_PeerDirectRaycasts"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"FieldBenchmark"};
    setup.prepare = &PrepareField;
    setup.run = &Run;
    return RunGameBenchmarks(argc, argv, setup);
}
