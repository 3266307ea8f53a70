// The owned-units answer (request 1204) of 100 units: reading the answer into its bag (the request
// layer's decoding of the reply) against the result handler run over the decoded bag (the units
// read from their records, the roster loaded with them and stored, the owned presets replaced), in
// the same run. Goal: the handler at most 2x the read. The handler's own reads (the units' records
// turned into unit data, no store written) are measured beside them, for the share of the handler
// that is its reading.
#include <benchmark/benchmark.h>

#include <string>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
constexpr int kUnits = 100;
using GameTests::ReplyWriter;

// What the loops reuse, kept where the collector looks.
struct Kept
{
    cv::Array<uint8_t>* reply = nullptr;
    Game::RequestCallbacks* message = nullptr;
};
Kept& K() { return cv::Statics<Kept>(); }

// The reply of a 100-unit answer: the owner 0, no merge stamp, the units of the table's characters
// and one owned preset.
cv::Array<uint8_t>* Reply()
{
    if (K().reply == nullptr)
    {
        Game::CharacterTable* characters = Game::MasterDataRegistry::get_Instance()->get_CharacterTable();
        ReplyWriter payload;
        payload.Int64(0).Int64(0).Int32(kUnits);
        for (int i = 0; i < kUnits; ++i)
        {
            const int32_t id = characters->GetAt(2 + i % (characters->Count() - 2))->id;
            payload.BeginPart()
                .Int64(int64_t{17000000000000000} + 1000 * i).Int32(0).Int32(id).Int32(0).Int32(1 + i % 60).Int32(100)
                .Int32(80).Int32(1000 * i).Int32(1 + i % 5).Int32(40).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0)
                .Text("[1,1,1,1]").Int32(0).Int32(0).Int64(1774745000).Int32(0).Text("").Text("[]").Int64(0)
                .EndPart();
        }
        payload.Int32(1).BeginPart().Int64(5).Int32(140005).Int32(0).Int32(1).EndPart();
        K().reply = GameTests::ToArray(ReplyWriter::Reply(0, 5, "", 1204, "", payload.Get()));
    }
    return K().reply;
}

Game::RequestCallbacks* ReadAnswer()
{
    Game::RequestCallbacks* message = Game::MessageFactory::Create(1204);
    auto* reader = cv::New<Game::ResponseReader>();
    if (!reader->Decode(Reply(), 0) || !message->TryReadResponse(reader))
        return nullptr;
    return message;
}

void Prepare()
{
    Game::UserProfile* profile = Game::UserProfile::get_Instance();
    profile->Reset();
    profile->loaded = true;
    profile->levelInfo->record->ProgressStep = 1;
    profile->levelInfo->CapacityA = 2 * kUnits;
    Game::UnitRosterManager::get_Instance()->InitNewPlayer();
}

void BM_ReadUnitsAnswer100(benchmark::State& state)
{
    for (auto _ : state)
    {
        Game::RequestCallbacks* message = ReadAnswer();
        if (message == nullptr)
        {
            state.SkipWithError("the answer was not read");
            return;
        }
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_ReadUnitsAnswer100)->Unit(benchmark::kMicrosecond);

void BM_HandleUnitsAnswer100(benchmark::State& state)
{
    Game::RequestCallbacks* message = ReadAnswer();
    if (message == nullptr)
    {
        state.SkipWithError("the answer was not read");
        return;
    }
    K().message = message;
    Game::ServerResultHandlers::OnResult1204(1, message);
    if (Game::UnitRosterManager::get_Instance()->GetMainCount() != kUnits)
        state.SkipWithError("the roster did not take the units");
    for (auto _ : state)
        Game::ServerResultHandlers::OnResult1204(1, message);
}
BENCHMARK(BM_HandleUnitsAnswer100)->Unit(benchmark::kMicrosecond);

// The handler's reading step alone: every record into a unit data record.
void BM_UnitRecordsToData100(benchmark::State& state)
{
    Game::RequestCallbacks* message = ReadAnswer();
    if (message == nullptr)
    {
        state.SkipWithError("the answer was not read");
        return;
    }
    K().message = message;
    auto* list = cv::Cast<Game::ResponseBag>(message->Result())->GetObject<cv::List<System::Object*>>(CV_LIT(u"f1204s"));
    for (auto _ : state)
        for (System::Object* element : *list)
            benchmark::DoNotOptimize(Game::UserUnitData::From(element));
}
BENCHMARK(BM_UnitRecordsToData100)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"ResultHandlerBenchmark"};
    setup.prepare = &Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
