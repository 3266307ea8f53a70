// The hub HUD's generated map: one full redraw of the 60 x 60 map (GeneratedTextureView::Refresh:
// the scene manager's 3,600 cell kinds read, each coloured by its kind, the pixels written with one
// SetPixels and the texture applied with its mip levels). The peer writes the same 3,600 colours,
// ready in an array, into a 60 x 60 Texture2D of the same format with one SetPixels and one Apply
// in the same run; goal: at most 1.5x.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/UI/GeneratedTextureView.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GfxDevice/SpyGfxDevice.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
struct HubMapScene
{
    SpyGfxDevice device;
    Game::GeneratedTextureView* view = nullptr;
    VexraEngine::Texture2D* peer = nullptr;
    cv::Array<ColorRGBAf>* colours = nullptr;
    uint32_t peerHandle = 0, coloursHandle = 0;
};
HubMapScene* s_Map = nullptr;

void Prepare()
{
    s_Map = new HubMapScene();
    HubMapScene& map = *s_Map;
    if (GetJobQueue() == nullptr)
        CreateJobQueue(1);
    SetGfxDevice(&map.device);
    GameObject* managerObject = MakeChild("GameSceneManager", nullptr, Vector3f(0, 0, 0));
    Game::GameSceneManager* flow = AddKitScript<Game::GameSceneManager>(managerObject);
    Game::GameSceneManager::SetInstance(flow);
    // A field of every kind the map draws: ground, features, blocked cells, the base, holes.
    cv::Array<int32_t>* kinds = flow->GetCellKinds();
    for (int32_t x = 0; x < Game::GameSceneManager::kFieldSize; ++x)
        for (int32_t y = 0; y < Game::GameSceneManager::kFieldSize; ++y)
            (*kinds)[Game::GameSceneManager::CellIndex(x, y)] = (x * 7 + y * 3) % 11 - 1;
    map.view = AddKitScript<Game::GeneratedTextureView>(MakeChild("MapView", nullptr, Vector3f(0, 0, 0)));
    map.view->Init();
    map.peer = cv::New<VexraEngine::Texture2D>();
    map.peer->Construct(60, 60, 4, true, false);
    map.peerHandle = cv::NewStrongHandle(map.peer);
    map.colours = cv::Array<ColorRGBAf>::New(60 * 60);
    map.coloursHandle = cv::NewStrongHandle(map.colours);
    for (int32_t i = 0; i < 60 * 60; ++i)
        (*map.colours)[i] = map.view->ColourOf((*kinds)[i]);
}

void BM_HubMapFullRedraw(benchmark::State& state)
{
    float shade = 0.0f;
    for (auto _ : state)
    {
        shade = shade >= 1.0f ? 0.0f : shade + 0.01f;
        s_Map->view->Refresh(0.2f, shade, 1.0f, 1.0f);
    }
}
BENCHMARK(BM_HubMapFullRedraw)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PeerSetPixelsApply(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Map->peer->SetPixels(s_Map->colours, 0);
        s_Map->peer->Apply(true, false);
    }
}
BENCHMARK(BM_PeerSetPixelsApply)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int RunHubHud(int argc, char** argv)
{
    return RunInterleavedComparisons("HubHudBenchmark", argc, argv, {{"BM_HubMapFullRedraw", "BM_PeerSetPixelsApply"}});
}
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {"HubHudBenchmark", nullptr, nullptr, &Prepare, &RunHubHud});
}
