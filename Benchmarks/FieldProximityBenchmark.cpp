// The battle field's proximity update against its peer in the same run:
// - SceneBehaviour07::SceneAnimLogic01 on a 60 x 60 field holding 200 event markers, 200 props and
//   200 decorations (scene objects at spread cells, no labels: the field has no message display),
//   one update a step while a unit walks a fixed loop of 116 cells, against a plain loop over the
//   same cells in std::vectors that computes the same Manhattan distances, the same shown flags
//   and the same nearest target; goal: at most 2x. No decoration stands within 3 cells of the
//   walk, so every update considers all of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Scene/Field/FieldMapController.h"

namespace
{
using Game::GridCell;
using Game::SceneBehaviour07;

constexpr int kEach = 200;

struct Field
{
    SceneBehaviour07* field = nullptr;
    std::vector<GridCell> markers, props, decorations, walk;
};
Field& State()
{
    static Field state;
    return state;
}

// Object cells spread over the field by a fixed stride; decorations kept off the walk's rows.
GridCell Spread(int i, int salt) { return GridCell{(i * 37 + salt * 11) % 60, (i * 23 + salt * 7) % 60}; }

VexraEngine::Transform* MakeObject(const char* name, GridCell cell)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str(name));
    cv::NewStrongHandle(object);
    object->get_transform()->set_position(Vector3f(cell.x - 30.0f, 0.0f, cell.y - 30.0f));
    return object->get_transform();
}

void PrepareField()
{
    Field& s = State();
    auto* holder = cv::New<VexraEngine::GameObject>();
    holder->Construct(cv::Str("Field"));
    cv::NewStrongHandle(holder);
    s.field = holder->AddComponent<SceneBehaviour07>();
    cv::NewStrongHandle(s.field);
    // The walk: around the rectangle of rows 28 and 47 and columns 10 and 49 (116 steps).
    for (int x = 10; x < 49; ++x)
        s.walk.push_back({x, 28});
    for (int y = 28; y < 47; ++y)
        s.walk.push_back({49, y});
    for (int x = 49; x > 10; --x)
        s.walk.push_back({x, 47});
    for (int y = 47; y > 28; --y)
        s.walk.push_back({10, y});
    auto nearWalk = [&](GridCell c) {
        for (GridCell w : s.walk)
            if (GridCell::ManhattanDistance(c, w) < 4)
                return true;
        return false;
    };
    for (int i = 0; i < kEach; ++i)
    {
        auto* marker = cv::New<Game::FieldMarkerRecord>();
        marker->id = i + 1;
        marker->cell = Spread(i, 1);
        marker->transform = MakeObject("Marker", marker->cell);
        s.field->eventMarkers->Add(marker);
        s.markers.push_back(marker->cell);
        auto* prop = cv::New<Game::FieldPropRecord>();
        prop->id = i + 1;
        prop->cell = Spread(i, 2);
        prop->transform = MakeObject("Prop", prop->cell);
        s.field->props->Add(prop);
        s.props.push_back(prop->cell);
        GridCell at = Spread(i, 3);
        for (int k = 0; nearWalk(at); ++k)
            at = GridCell{(at.x + 5 + k) % 60, (at.y + 3) % 60};
        auto* decoration = cv::New<Game::FieldDecorationRecord>();
        decoration->cell = at;
        decoration->transform = MakeObject("Decoration", at);
        s.field->decorations->Add(decoration);
        s.decorations.push_back(at);
    }
}

void BM_FieldProximityUpdate(benchmark::State& state)
{
    Field& s = State();
    size_t step = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(s.field->SceneAnimLogic01(s.walk[step]));
        step = (step + 1) % s.walk.size();
    }
    state.counters["target"] = s.field->nearestTarget->id;
}
BENCHMARK(BM_FieldProximityUpdate)->Repetitions(9)->ReportAggregatesOnly(true);

// The plain loop: the same distances, shown flags and nearest target over the same cells.
void BM_PeerPlainDistances(benchmark::State& state)
{
    Field& s = State();
    std::vector<char> markerShown(kEach), propShown(kEach), decorationShown(kEach);
    size_t step = 0;
    int targetId = 0;
    for (auto _ : state)
    {
        const GridCell at = s.walk[step];
        step = (step + 1) % s.walk.size();
        int best = 100;
        targetId = 0;
        for (int i = 0; i < kEach; ++i)
        {
            const int f = GridCell::ManhattanDistance(at, s.markers[i]);
            markerShown[i] = f < 15;
            if (f < 15 && f < best)
            {
                best = f;
                targetId = i + 1;
            }
        }
        for (int i = 0; i < kEach; ++i)
        {
            const int f = GridCell::ManhattanDistance(at, s.props[i]);
            propShown[i] = f < 15;
            if (f < 15 && f < best)
            {
                best = f;
                targetId = i + 1;
            }
        }
        for (int i = 0; i < kEach; ++i)
            decorationShown[i] = GridCell::ManhattanDistance(at, s.decorations[i]) < 8;
        benchmark::DoNotOptimize(markerShown.data());
        benchmark::DoNotOptimize(propShown.data());
        benchmark::DoNotOptimize(decorationShown.data());
        benchmark::DoNotOptimize(targetId);
    }
    state.counters["target"] = targetId;
}
BENCHMARK(BM_PeerPlainDistances)->Repetitions(9)->ReportAggregatesOnly(true);

int Run(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldProximityBenchmark", argc, argv,
                                     {{"BM_FieldProximityUpdate", "BM_PeerPlainDistances"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"FieldProximityBenchmark"};
    setup.prepare = &PrepareField;
    setup.run = &Run;
    return RunGameBenchmarks(argc, argv, setup);
}
