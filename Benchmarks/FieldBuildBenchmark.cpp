// The battle field's standard build against its peer in the same run:
// - SceneBehaviour07::BuildStandardField of a stage with 40 enemies on a 30 x 30 ground of the
//   scene manager's grid (the map row, the atmosphere, the start area, 7 event markers with the
//   enemies grouped around them, the rest on random free cells, 4 props, the decorations, the exit
//   sign, the start area back and the hand-over), the prefabs loaded by path from the resource
//   manager; each build on a new field, map root and grid (made and destroyed outside the timing);
//   goal: under 50 ms a build (the median is reported).
// - the peer: the same prefabs instantiated at as many fixed cells under a map root, parented and
//   taken off a plain list of free cells (what any build has to do; its ratio is reported).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Flow/Field/FieldStageLinks.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Scene/Field/FieldBuildNames.h"
#include "Game/Scene/Field/FieldMapController.h"
#include "Game/Scene/Field/FieldNames.h"
#include "Runtime/Core/Math/Random.h"
#include "Runtime/Objects/ManagerContext.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/RenderLoop/RenderSettings.h"

namespace
{
using Game::FieldEnemyPlacement;
using Game::FieldObjectRef;
using Game::GameSceneManager;
using Game::GridCell;
using Game::SceneBehaviour07;

constexpr int kEnemies = 40, kMarkers = 7, kProps = 4;
const char* const kModels[] = {"mat_node_00", "mat_node_01", "mat_node_02", "mat_node_03", "mat_node_04"};

struct Stage
{
    std::vector<uint32_t> tiles;  // strong handles of the ground tiles
    std::vector<VexraEngine::GameObject*> prefabs;
    VexraEngine::GameObject* decoration = nullptr;
    VexraEngine::GameObject* prop = nullptr;
    cv::List<FieldEnemyPlacement*>* main = nullptr;
    cv::List<FieldEnemyPlacement*>* special = nullptr;
    cv::List<FieldObjectRef*>* events = nullptr;
    cv::List<GridCell>* props = nullptr;
    VexraEngine::Transform* exit = nullptr;
    int ready = 0, units = 0;
};
Stage& State()
{
    static Stage stage;
    return stage;
}

GameSceneManager* Grid() { return GameSceneManager::GetInstance(); }

VexraEngine::GameObject* MakeObject(const char* name, VexraEngine::Transform* parent = nullptr)
{
    auto* object = cv::New<VexraEngine::GameObject>();
    object->Construct(cv::Str(name));
    if (parent != nullptr)
        object->get_transform()->SetParent(parent, false);
    return object;
}
VexraEngine::GameObject* Kept(VexraEngine::GameObject* object)
{
    cv::NewStrongHandle(object);
    return object;
}
// A prefab: a root and its body, listed in the resource manager at the path (folded to lower case).
VexraEngine::GameObject* Prefab(ResourceManager* resources, std::string path, const char* name)
{
    VexraEngine::GameObject* root = Kept(MakeObject(name));
    MakeObject(Game::FieldNames::kModelPartName, root->get_transform());
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    resources->AddEntry(path.c_str(), static_cast<Object*>(Scripting::NativePointerOfWrapper(root))->GetInstanceID());
    return root;
}

// The grid: a new scene manager whose ground is the 30 x 30 tiles over cells 15..44.
void ResetGrid()
{
    Stage& s = State();
    GameSceneManager::SetInstance(cv::New<GameSceneManager>());
    for (uint32_t handle : s.tiles)
    {
        auto* tile = static_cast<VexraEngine::GameObject*>(cv::HandleTarget(handle));
        Grid()->PlaceObject(GameSceneManager::CellOfWorld(tile->get_transform()->get_position()), tile->get_transform());
    }
}

void MakeLinks()
{
    Game::FieldLink link;
    Game::FieldStageLinks::SetGridEntries(link);
    link.fieldReady = [](VexraEngine::MonoBehaviour*) { ++State().ready; };
    SceneBehaviour07::SetLink(link);

    Game::FieldBuildLink build;
    Game::FieldStageLinks::SetGridEntries(build);
    // The tiles' tops lie at y 0 (the layer above reads them off the colliders).
    build.standingPosition = [](GridCell c) { return GameSceneManager::WorldOfCell(c); };
    build.findMapRecord = [](bool, cv::Str, int32_t* time, int32_t* fog) {
        *time = 2;
        *fog = 34;
        return true;
    };
    build.mainList = [] { return State().main; };
    build.specialList = [] { return State().special; };
    build.eventList = [] { return State().events; };
    build.prepareProps = [] { return State().props; };
    build.createEnemyView = [](SceneBehaviour07*, FieldEnemyPlacement*, VexraEngine::Transform* t, GridCell) -> System::Object* {
        return t;
    };
    build.addUnit = [](System::Object*) { ++State().units; };
    build.unitCount = [] { return State().units; };
    build.exitObject = [] { return State().exit; };
    SceneBehaviour07::SetBuildLink(build);
}

void PrepareStage()
{
    Stage& s = State();
    ::RenderSettings* settings = Object::Produce<::RenderSettings>();
    SetGameManager(kRenderSettings, settings);
    ResourceManager* resources = Object::Produce<ResourceManager>();
    SetGameManager(kResourceManager, resources);
    for (const char* model : kModels)
        s.prefabs.push_back(Prefab(resources, std::string(Game::FieldBuildNames::kEnemyPrefix) + model, model));
    // g++ 12 takes the moved-from temporary of a chain of string + for a 32-byte object and warns
    // that the copy into the result overruns it (a false positive of its inlined char_traits::copy,
    // fixed in later releases): as -Warray-bounds, and with that one off as -Wstringop-overflow.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    for (int m = 0; m < kMarkers; ++m)
        s.prefabs.push_back(Prefab(resources, std::string(Game::FieldBuildNames::kMarkerPrefix) + "prefab_block" +
                                                  std::to_string(m % 3 + 1) + "_normal", "Marker"));
#pragma GCC diagnostic pop
    s.decoration = Prefab(resources, Game::FieldBuildNames::kDecorationPrefab, "Decoration");
    s.prop = Prefab(resources, Game::FieldBuildNames::kPropPrefabA, "PropA");
    VexraEngine::GameObject* tiles = Kept(MakeObject(Game::FieldBuildNames::kTileContainer));
    for (int x = 15; x <= 44; ++x)
        for (int y = 15; y <= 44; ++y)
        {
            VexraEngine::GameObject* tile = MakeObject(Game::FieldBuildNames::kGroundTileName, tiles->get_transform());
            tile->get_transform()->set_position(GameSceneManager::WorldOfCell(GridCell{x, y}));
            s.tiles.push_back(cv::NewStrongHandle(tile));
        }
    s.exit = Kept(MakeObject(Game::FieldBuildNames::kExitAnchor))->get_transform();
    s.exit->set_position(GameSceneManager::WorldOfCell(GridCell{40, 16}));
    MakeLinks();
}

// One stage's records, a new field and its map root (outside the timing).
struct Build
{
    SceneBehaviour07* field = nullptr;
    VexraEngine::GameObject* map = nullptr;
    uint32_t handles[6] = {};
};
Build StartBuild()
{
    Stage& s = State();
    Build b;
    ResetGrid();
    s.units = 0;
    s.main = cv::New<cv::List<FieldEnemyPlacement*>>();
    s.special = cv::New<cv::List<FieldEnemyPlacement*>>();
    s.events = cv::New<cv::List<FieldObjectRef*>>();
    s.props = cv::New<cv::List<GridCell>>();
    for (int e = 0; e < kEnemies; ++e)
    {
        auto* record = cv::New<FieldEnemyPlacement>();
        record->modelName = cv::Str(kModels[e % 5]);
        s.main->Add(record);
    }
    for (int m = 0; m < kMarkers; ++m)
        s.events->Add(FieldObjectRef::Make(5, 403001 + m, cv::Str(("prefab_block" + std::to_string(m % 3 + 1) + "_normal").c_str())));
    for (int p = 0; p < kProps; ++p)
        s.props->Add(GridCell::Invalid());
    b.map = MakeObject("map_field_74");
    VexraEngine::GameObject* variants = MakeObject(Game::FieldNames::kVariantContainer, b.map->get_transform());
    MakeObject("V0", variants->get_transform())->get_transform()->set_position(GameSceneManager::WorldOfCell(GridCell{30, 30}));
    VexraEngine::GameObject* holder = MakeObject("Field");
    b.field = holder->AddComponent<SceneBehaviour07>();
    b.field->playKind = 1;
    b.field->playController = b.field;
    b.field->decorationPrefab = s.decoration;
    b.field->propPrefabs->Add(s.prop);
    b.field->exitSign = MakeObject("ExitSign", holder->get_transform())->get_transform();
    b.handles[0] = cv::NewStrongHandle(b.map);
    b.handles[1] = cv::NewStrongHandle(holder);
    b.handles[2] = cv::NewStrongHandle(s.main);
    b.handles[3] = cv::NewStrongHandle(s.events);
    b.handles[4] = cv::NewStrongHandle(s.props);
    b.handles[5] = cv::NewStrongHandle(s.special);
    return b;
}
void EndBuild(Build& b)
{
    VexraEngine::Object::DestroyImmediate(b.map);
    VexraEngine::Object::DestroyImmediate(b.field->get_gameObject());
    for (uint32_t handle : b.handles)
        cv::FreeHandle(handle);
}

void BM_FieldStandardBuild(benchmark::State& state)
{
    GetGlobalRand().SetSeed(1);
    int placed = 0, ready = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Build b = StartBuild();
        state.ResumeTiming();
        b.field->BuildStandardField(b.map->get_transform());
        state.PauseTiming();
        placed = 0;
        for (int32_t i = 0; i < State().main->get_Count(); ++i)
            placed += State().main->get_Item(i)->placed ? 1 : 0;
        ready = b.field->fieldReady ? 1 : 0;
        EndBuild(b);
        state.ResumeTiming();
    }
    state.counters["enemies"] = placed;
    state.counters["ready"] = ready;
}
BENCHMARK(BM_FieldStandardBuild)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The peer: the same objects instantiated at fixed cells under a map root, taken off a free list.
void BM_PeerPlainInstantiation(benchmark::State& state)
{
    Stage& s = State();
    int made = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Build b = StartBuild();
        std::vector<GridCell> free;
        for (int x = 15; x <= 44; ++x)
            for (int y = 15; y <= 44; ++y)
                free.push_back(GridCell{x, y});
        state.ResumeTiming();
        made = 0;
        VexraEngine::Transform* root = b.map->get_transform();
        auto place = [&](VexraEngine::GameObject* prefab, size_t at) {
            const GridCell cell = free[at % free.size()];
            free.erase(free.begin() + static_cast<std::ptrdiff_t>(at % free.size()));
            auto* instance = cv::As<VexraEngine::GameObject>(
                VexraEngine::Object::Instantiate(prefab, GameSceneManager::WorldOfCell(cell), Quaternionf(0, 0, 0, 1)));
            instance->get_transform()->SetParent(root, true);
            ++made;
        };
        for (int e = 0; e < kEnemies; ++e)
            place(s.prefabs[static_cast<size_t>(e % 5)], static_cast<size_t>(e) * 17);
        for (int m = 0; m < kMarkers; ++m)
            place(s.prefabs[static_cast<size_t>(5 + m)], static_cast<size_t>(m) * 31);
        for (int p = 0; p < kProps; ++p)
            place(s.prop, static_cast<size_t>(p) * 43);
        for (int d = 0; d < kMarkers; ++d)
            place(s.decoration, static_cast<size_t>(d) * 53);
        state.PauseTiming();
        EndBuild(b);
        state.ResumeTiming();
    }
    state.counters["objects"] = made;
}
BENCHMARK(BM_PeerPlainInstantiation)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

int Run(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldBuildBenchmark", argc, argv,
                                     {{"BM_FieldStandardBuild", "BM_PeerPlainInstantiation"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"FieldBuildBenchmark"};
    setup.prepare = &PrepareStage;
    setup.run = &Run;
    return RunGameBenchmarks(argc, argv, setup);
}
