// The route map and field grid costs, each against a plain peer in the same run:
// - the field grid sprite's post-fill over a 61 x 61 tiling (3721 quads, 14,884 colours written by
//   the panel) with every one of the 3600 field cells of a coloured kind (ground, feature, base in
//   turn), against a plain loop writing the same 14,644 colours (3661 quads) into a plain array;
//   goal: at most 1.5x;
// - the route layout of 200 nodes (the walk with its free-cell set, then the placement, scale and
//   centring; the store in the preferences left out), against the same random walk over a plain
//   array (an occupancy grid and a linear bounds pass); goal: at most 3x.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Screens/Misc/FieldGridSprite.h"
#include "Game/UI/Screens/Misc/RouteLayout.h"

namespace
{
constexpr int32_t kGridQuads = 3661;
constexpr int32_t kNodes = 200;

Game::FieldGridSprite* s_Sprite = nullptr;
cv::Array<int32_t>* s_Kinds = nullptr;
cv::List<ColorRGBA32>* s_Colours = nullptr;

void Prepare()
{
    s_Sprite = AddKitScript<Game::FieldGridSprite>(MakeChild("Grid", nullptr, Vector3f(0, 0, 0)));
    cv::NewStrongHandle(s_Sprite);
    s_Sprite->colourA = ColorRGBAf(0.7f, 0.7f, 0.7f, 1.0f);
    s_Sprite->colourB = ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f);
    s_Sprite->colourC = ColorRGBAf(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    s_Kinds = cv::Array<int32_t>::New(Game::GameSceneManager::kFieldCells);
    cv::NewStrongHandle(s_Kinds);
    const int32_t kinds[3] = {Game::GameSceneManager::kCellGround, Game::GameSceneManager::kCellFeature,
                              Game::GameSceneManager::kCellBase};
    for (int32_t i = 0; i < s_Kinds->Length(); ++i)
        s_Kinds->Elements()[i] = kinds[i % 3];
    s_Colours = cv::New<cv::List<ColorRGBA32>>();
    cv::NewStrongHandle(s_Colours);
    for (int32_t i = 0; i < 4 * 61 * 61; ++i)
        s_Colours->Add(ColorRGBA32(255, 255, 255, 255));
}

void BM_FieldGridPostFill(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Sprite->Recolour(s_Kinds, 0, s_Colours);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FieldGridPostFill)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerPlainColourLoop(benchmark::State& state)
{
    std::vector<ColorRGBA32> colours(4 * kGridQuads);
    const ColorRGBA32 palette[3] = {ColorRGBA32(178, 178, 178, 255), ColorRGBA32(0, 255, 255, 255),
                                    ColorRGBA32(255, 235, 4, 255)};
    for (auto _ : state)
    {
        for (int32_t q = 0; q < kGridQuads; ++q)
        {
            const ColorRGBA32 colour = palette[q % 3];
            colours[4 * q] = colours[4 * q + 1] = colours[4 * q + 2] = colours[4 * q + 3] = colour;
        }
        benchmark::DoNotOptimize(colours.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerPlainColourLoop)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_RouteLayout200(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<Game::RoutePosition> placed = Game::RouteLayout::Place(Game::RouteLayout::Walk(kNodes));
        benchmark::DoNotOptimize(placed.data());
    }
}
BENCHMARK(BM_RouteLayout200)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same walk (distance 1, widened as needed, one Random.Range pick a step) over an occupancy
// grid wide enough for any walk of 200 cells, then the same placement.
void BM_PeerPlainArrayWalk200(benchmark::State& state)
{
    constexpr int32_t kReach = 2 * kNodes + 1;  // a walk never leaves [-kReach, kReach] on either axis
    constexpr int32_t kWidth = 2 * kReach + 1;
    std::vector<uint8_t> taken(static_cast<size_t>(kWidth) * kWidth);
    std::vector<Game::RouteGridPoint> path(kNodes);
    std::vector<Game::RoutePosition> placed(kNodes);
    auto cell = [&](int32_t x, int32_t y) -> uint8_t& { return taken[static_cast<size_t>(x + kReach) * kWidth + (y + kReach)]; };
    for (auto _ : state)
    {
        int32_t x = 0, y = 0;
        path[0] = {0, 0};
        cell(0, 0) = 1;
        for (int32_t step = 1; step < kNodes; ++step)
        {
            Game::RouteGridPoint candidates[4];
            int32_t found = 0;
            for (int32_t d = 1; found == 0 && d <= step + 1; ++d)
            {
                const Game::RouteGridPoint around[4] = {{x, y + d}, {x, y - d}, {x + d, y}, {x - d, y}};
                for (const Game::RouteGridPoint& p : around)
                    if (cell(p.x, p.y) == 0)
                        candidates[found++] = p;
            }
            const Game::RouteGridPoint pick = candidates[VexraEngine::Random::Range(0, found)];
            x = pick.x;
            y = pick.y;
            cell(x, y) = 1;
            path[step] = pick;
        }
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        for (const Game::RouteGridPoint& p : path)
        {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const float scale = static_cast<float>(600 / (std::max(maxX - minX - 1, maxY - minY) + 2));
        for (int32_t i = 0; i < kNodes; ++i)
        {
            placed[i].x = (path[i].x + (path[i].y % 2 != 0 ? 0.3f : 0.0f)) * scale - (minX + maxX) * 0.5f * scale;
            placed[i].y = (path[i].y + (path[i].x % 2 != 0 ? 0.3f : 0.0f)) * scale - (minY + maxY) * 0.5f * scale;
        }
        for (const Game::RouteGridPoint& p : path)
            cell(p.x, p.y) = 0;
        benchmark::DoNotOptimize(placed.data());
    }
}
BENCHMARK(BM_PeerPlainArrayWalk200)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunRouteGrid(int argc, char** argv)
{
    return RunInterleavedComparisons("RouteGridBenchmark", argc, argv,
                                     {{"BM_FieldGridPostFill", "BM_PeerPlainColourLoop"},
                                      {"BM_RouteLayout200", "BM_PeerPlainArrayWalk200"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"RouteGridBenchmark", nullptr, nullptr, &Prepare, &RunRouteGrid});
}
