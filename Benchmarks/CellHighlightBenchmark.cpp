// The cell highlight's post-fill over its grid of 90 quads: the widget's callback run on a colour
// list of 360 entries (the grid's four a quad) for the 11 x 11 square around the centre, which
// covers every cell of the grid but the centre (89 quads, 356 colours; the 32 cells off the grid
// are skipped). The peer in the same run writes the same 356 colours in a plain loop over the same
// quad numbers, worked out beforehand; goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/UI/Units/CellHighlightWidget.h"

namespace
{
constexpr int32_t kSquarePattern = 11;

struct HighlightScene
{
    Game::CellHighlightWidget* widget = nullptr;
    cv::List<ColorRGBA32>* colours = nullptr;
    std::vector<int32_t> quads;
};
HighlightScene* s_Scene = nullptr;

void Prepare()
{
    s_Scene = new HighlightScene();
    HighlightScene& scene = *s_Scene;
    scene.widget = cv::New<Game::CellHighlightWidget>();
    cv::NewStrongHandle(scene.widget);
    scene.widget->SetGroup(kSquarePattern);
    scene.colours = cv::New<cv::List<ColorRGBA32>>();
    cv::NewStrongHandle(scene.colours);
    for (int32_t i = 0; i < 4 * Game::CellHighlightWidget::kQuadCount; ++i)
        scene.colours->Add(ColorRGBA32(255, 255, 255, 255));
    for (int32_t x = 0; x <= 10; ++x)
        for (int32_t y = 0; y <= 10; ++y)
        {
            const int32_t q = Game::CellHighlightWidget::QuadOf(Game::GridCell{x, y});
            if ((x != 5 || y != 5) && q >= 0 && q < Game::CellHighlightWidget::kQuadCount)
                scene.quads.push_back(q);
        }
}

int32_t RedEntries()
{
    int32_t red = 0;
    for (const ColorRGBA32& c : *s_Scene->colours)
        red += c.g == 0 ? 1 : 0;
    return red;
}

void BM_CellHighlightPostFill(benchmark::State& state)
{
    HighlightScene& scene = *s_Scene;
    for (auto _ : state)
    {
        scene.widget->OnPostFill(scene.widget, 0, nullptr, nullptr, scene.colours);
        benchmark::ClobberMemory();
    }
    if (RedEntries() != 356)
        state.SkipWithError("the square did not paint 89 quads");
}
BENCHMARK(BM_CellHighlightPostFill)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerWriteTheSameColours(benchmark::State& state)
{
    HighlightScene& scene = *s_Scene;
    const ColorRGBA32 colour(scene.widget->highlightColour);
    for (auto _ : state)
    {
        for (const int32_t q : scene.quads)
            for (int32_t k = 0; k < 4; ++k)
                scene.colours->set_Item(4 * q + k, colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PeerWriteTheSameColours)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunCellHighlight(int argc, char** argv)
{
    return RunInterleavedComparisons("CellHighlightBenchmark", argc, argv,
                                     {{"BM_CellHighlightPostFill", "BM_PeerWriteTheSameColours"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"CellHighlightBenchmark", nullptr, nullptr, &Prepare, &RunCellHighlight});
}
