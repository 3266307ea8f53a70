// A field event resolved end to end on the loopback game server: the play controller's event of a
// plain kind (a stage object row of the first currency: no storage check, no offer) entered, its
// action request (1400 of kind 2) built and sent through the reward manager and the call gate,
// the answer read by the request's result handler (its reward record) and the event closed by
// the reply handler, 100 a repetition. The peer is the same action request (the same parameters)
// sent straight through ServerCallGate with an empty handler and a counting callback, on the same
// server and connection in the same run; goal: at most 1.2x.
//
// The cell traps: 100 traps laid on 100 cells and cleared again, their markers drawn from the pool
// under the trap parent (warmed up by one pass before the timing). The goal: no marker made after
// the warm-up (the counter "madeAfterWarmUp"); the peer, for the ratio, is the same 100 marker
// objects activated, placed and deactivated by hand.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Benchmarks/KitBenchmarkParts.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Transport/SocketConnection.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Objects/GameObject.h"

namespace
{
constexpr int kRoundTrips = 100;
// The action's answer: result 0 and its reward record with no grants (the grants' display needs
// the interface's scene, which the benchmark has not; the record is read all the same).
constexpr char kAnswer[] =
    "int 0\n"
    "text {\"code\":2,\"entries\":[],\"text1\":\"\",\"text2\":\"\",\"text3\":\"\",\"text4\":\"\",\"number\":0}\n";

int32_t Reachable() { return 1; }

struct FieldEventSession
{
    GameTests::LoopbackGameServer* server = nullptr;
    Game::ServerClient* client = nullptr;
    Game::PlayController* controller = nullptr;
    VexraEngine::Transform* anchor = nullptr;
    Game::RequestListener* completed = nullptr;
    Game::ResultHandler* emptyHandler = nullptr;
    int32_t eventId = 0;
    bool ready = false;
};
// In static storage, where the collector sees the objects it holds.
FieldEventSession g_Session;

constexpr int32_t kTraps = 100;
struct TrapScene
{
    Game::PlayController* controller = nullptr;
    std::vector<VexraEngine::GameObject*> handMarkers;
};
TrapScene g_Traps;
int g_Completed = 0;

// A stage object row whose reward kind is neither an item, a piece of equipment nor the second
// currency: its event is sent plainly.
int32_t PlainRow()
{
    Game::StageObjectRecord* row = Game::MasterDataRegistry::get_Instance()->get_StageObjectTable()->Find(
        [](Game::StageObjectRecord* r) { return Game::UiNameCode::FromName(r->key3) == 1; });
    return row != nullptr ? row->id : 0;
}

void Prepare()
{
    FieldEventSession& s = g_Session;
    Game::SocketConnection::SetReachabilityProbe(&Reachable);
    s.server = new GameTests::LoopbackGameServer();
    const GameTests::FixtureResult answer = GameTests::ParseAnswerFixture(kAnswer, "field-event-1400");
    if (!answer.ok)
        return;
    s.server->SetPayload(Game::RewardManager::kUserActionRequest, answer.payload);
    const std::string address = s.server->Address();
    Game::ServerUrlConfig::ConfigureSocket(cv::Str(address.c_str()));
    Game::ServerRequestManager* manager = Game::ServerRequestManager::GetInstance();
    manager->SocketEndpoint()->defaultAddress = cv::Str(address.c_str());
    manager->playerStateReady = true;
    s.client = cv::New<Game::ServerClient>();
    cv::NewStrongHandle(cv::ObjectOf(s.client));
    s.client->Init();
    Game::ServerClient::SetInstance(s.client);
    s.client->EnsureConnection();
    s.client->connection->Connect();

    s.controller = cv::New<Game::PlayController>();
    cv::NewStrongHandle(cv::ObjectOf(s.controller));
    s.anchor = static_cast<VexraEngine::Transform*>(
        Scripting::WrapperForObject(MakeChild("Event", nullptr, Vector3f(0, 0, 0))->GetTransform()));
    cv::NewStrongHandle(cv::ObjectOf(s.anchor));
    s.completed = Game::RequestListener::FromLambda([](Game::ServerRequest*) { ++g_Completed; });
    cv::NewStrongHandle(cv::ObjectOf(s.completed));
    s.emptyHandler = Game::ResultHandler::FromLambda([](int32_t, Game::RequestCallbacks*) {});
    cv::NewStrongHandle(cv::ObjectOf(s.emptyHandler));
    Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(0));
    s.eventId = PlainRow();
    s.ready = s.eventId != 0;

    // The trap parent and the inactive marker template beside it, and the hand peer's markers.
    TrapScene& t = g_Traps;
    t.controller = cv::New<Game::PlayController>();
    cv::NewStrongHandle(cv::ObjectOf(t.controller));
    t.controller->cellTrapParent = static_cast<VexraEngine::Transform*>(
        Scripting::WrapperForObject(MakeChild("Traps", nullptr, Vector3f(0, 0, 0))->GetTransform()));
    cv::NewStrongHandle(cv::ObjectOf(t.controller->cellTrapParent));
    GameObject* marker = MakeChild("TrapMarker", nullptr, Vector3f(0, 0, 0));
    marker->SetActive(false);
    t.controller->cellTrapPrefab = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(marker));
    cv::NewStrongHandle(cv::ObjectOf(t.controller->cellTrapPrefab));
    GameObject* handParent = MakeChild("HandMarkers", nullptr, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < kTraps; ++i)
    {
        GameObject* made = MakeChild("Marker", handParent, Vector3f(0, 0, 0));
        made->SetActive(false);
        auto* wrapper = static_cast<VexraEngine::GameObject*>(Scripting::WrapperForObject(made));
        cv::NewStrongHandle(cv::ObjectOf(wrapper));
        t.handMarkers.push_back(wrapper);
    }
}

Game::GridCell TrapCell(int32_t i) { return Game::GridCell{i % 10 + 20, i / 10 + 20}; }

void LayAndClear(Game::PlayController* controller)
{
    for (int32_t i = 0; i < kTraps; ++i)
        controller->fieldEvents.PlaceCellTrap(TrapCell(i), nullptr, 1.0f);
    for (int32_t i = 0; i < kTraps; ++i)
        controller->fieldEvents.RemoveCellTrap(TrapCell(i));
}

void BM_CellTrapsFromThePool(benchmark::State& state)
{
    Game::PlayController* controller = g_Traps.controller;
    LayAndClear(controller);
    const int32_t warm = controller->markersMade;
    for (auto _ : state)
        LayAndClear(controller);
    state.counters["madeInWarmUp"] = warm;
    state.counters["madeAfterWarmUp"] = controller->markersMade - warm;
    if (warm != kTraps || controller->cellTraps->get_Count() != 0)
        state.SkipWithError("the warm-up did not make one marker a trap, or a trap stayed");
    state.SetItemsProcessed(state.iterations() * kTraps);
}

void BM_CellTrapMarkersByHand(benchmark::State& state)
{
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kTraps; ++i)
        {
            VexraEngine::GameObject* marker = g_Traps.handMarkers[i];
            marker->SetActive(true);
            const Game::GridCell cell = TrapCell(i);
            marker->get_transform()->set_position(Vector3f(float(cell.x), 0.0f, float(cell.y)));
        }
        for (int32_t i = 0; i < kTraps; ++i)
            g_Traps.handMarkers[i]->SetActive(false);
    }
    state.SetItemsProcessed(state.iterations() * kTraps);
}
BENCHMARK(BM_CellTrapsFromThePool)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_CellTrapMarkersByHand)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Waits for the reply as a main thread that has nothing else to do.
template <class Done>
bool Await(Done done)
{
    for (int spins = 0; !done(); ++spins)
    {
        g_Session.client->Update();
        if (done())
            break;
        if (spins > 100000)
            return false;
        g_Session.client->connection->WaitForDelivery(100);
    }
    return true;
}

void BM_FieldEventOnLoopback(benchmark::State& state)
{
    FieldEventSession& s = g_Session;
    if (!s.ready)
    {
        state.SkipWithError("no loopback session or no plain stage object row");
        return;
    }
    const size_t seen = s.server->SeenCount();
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i)
        {
            const int32_t closed = s.controller->fieldEventsClosed;
            s.controller->SetFieldEvent(Game::PlayAttacks::kInstantEventKind, s.eventId, 7, {3, 4}, s.anchor);
            s.controller->fieldEvents.EnterFieldEvent();
            if (!Await([&] { return s.controller->fieldEventsClosed != closed; }))
            {
                state.SkipWithError("the field event did not close");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    // The frames the server read per event: 1 when the event sends its one request and no more.
    state.counters["framesPerEvent"] =
        double(s.server->SeenCount() - seen) / double(state.iterations() * kRoundTrips);
}

// The same request's parameters as the event's (kind 2, the value and the auto-play flag).
Game::ParamBag* ActionParams()
{
    auto* record = cv::New<Game::UserValueRecord>(Game::PlayFieldEvents::kFieldEventRequestKind);
    record->SetB(CV_LIT(u"7"));
    record->SetC(CV_LIT(u"0"));
    auto* params = cv::New<Game::ParamBag>();
    params->Set(Game::RewardManager::ActionModeKey(), cv::BoxValue<int32_t>(record->code));
    params->Set(Game::RewardManager::ActionDataKey(), Game::JsonUtil::Serialize(record).Get());
    return params;
}

void BM_ActionRequestThroughTheGate(benchmark::State& state)
{
    FieldEventSession& s = g_Session;
    if (!s.ready)
    {
        state.SkipWithError("no loopback session");
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kRoundTrips; ++i)
        {
            const int before = g_Completed;
            if (!Game::ServerCallGate::Send(Game::RewardManager::kUserActionRequest, ActionParams(), true,
                                            s.emptyHandler, s.completed, nullptr, nullptr) ||
                !Await([&] { return g_Completed != before; }))
            {
                state.SkipWithError("the action request did not complete");
                return;
            }
        }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
// 25 repetitions a side: a round trip on the loopback follows the machine's load.
constexpr int kRepetitions = 25;
BENCHMARK(BM_FieldEventOnLoopback)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ActionRequestThroughTheGate)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

int Run(int argc, char** argv)
{
    return RunInterleavedComparisons("FieldEventBenchmark", argc, argv,
                                     {{"BM_FieldEventOnLoopback", "BM_ActionRequestThroughTheGate"},
                                      {"BM_CellTrapsFromThePool", "BM_CellTrapMarkersByHand"}});
}
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"FieldEventBenchmark"};
    setup.prepare = &Prepare;
    setup.run = &Run;
    return RunGameBenchmarks(argc, argv, setup);
}
