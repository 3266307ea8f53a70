// One drag frame's drop-target search on the placement board: the board's rule over its 66 tiles
// (11 rows of 6, 80 apart, the white rows usable, one tile held by another unit) from an icon
// position that moves a little every iteration. The peer in the same run is a plain loop over
// arrays of the same 66 positions, codes and occupants with the same test. Goal: at most 3x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/UI/Field/PlacementBoard.h"

namespace
{
namespace PB = Game::PlacementBoard;

std::vector<PB::DragTile> BoardTiles()
{
    std::vector<PB::DragTile> tiles;
    for (int32_t index = 0; index < PB::kTileCount; ++index)
    {
        int32_t row = 0;
        int32_t column = 0;
        PB::TileAt(index, row, column);
        PB::DragTile tile;
        tile.x = static_cast<float>(index % 6) * -80.0f;
        tile.y = static_cast<float>(index / 6) * 80.0f;
        tile.code = row * 1000 + column * 10;
        tile.occupant = index == 8 ? 77 : 0;
        tiles.push_back(tile);
    }
    return tiles;
}

void BM_DragFrameSearch(benchmark::State& state)
{
    const std::vector<PB::DragTile> tiles = BoardTiles();
    float x = -200.0f;
    int32_t target = -1;
    for (auto _ : state)
    {
        x = x > 0.0f ? -400.0f : x + 1.5f;
        target = PB::NearestDropTile(tiles, x, 150.0f, 11, target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_DragFrameSearch);

void BM_PlainArraySearch(benchmark::State& state)
{
    const std::vector<PB::DragTile> source = BoardTiles();
    float xs[PB::kTileCount];
    float ys[PB::kTileCount];
    int32_t codes[PB::kTileCount];
    int64_t occupants[PB::kTileCount];
    for (int32_t i = 0; i < PB::kTileCount; ++i)
    {
        xs[i] = source[static_cast<size_t>(i)].x;
        ys[i] = source[static_cast<size_t>(i)].y;
        codes[i] = source[static_cast<size_t>(i)].code;
        occupants[i] = source[static_cast<size_t>(i)].occupant;
    }
    benchmark::DoNotOptimize(xs);
    float x = -200.0f;
    int32_t target = -1;
    for (auto _ : state)
    {
        x = x > 0.0f ? -400.0f : x + 1.5f;
        float best = 200.0f;
        for (int32_t i = 0; i < PB::kTileCount; ++i)
        {
            if ((occupants[i] != 0 && occupants[i] != 11) || codes[i] < 28000)
                continue;
            float d = std::fabs(xs[i] - x) + std::fabs(ys[i] - 150.0f);
            if (d < best)
            {
                best = d;
                target = i;
            }
        }
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_PlainArraySearch);
}  // namespace

BENCHMARK_MAIN();
