// The server's keyed records, each against its peer in the same run:
// - filling 10,000 unit records through SetValue by key text (the values boxed as a reader passes
//   them) against filling them through their typed setters. Goal: keyed at most 3x typed.
// - the keyed upload of 1,000 unit records (every key, RecordFieldEntry pairs as JSON) against the
//   game JSON library's Serialize of the same records. Goal: upload at most 2x Serialize.
#include <benchmark/benchmark.h>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Records/KeyedUpload.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
constexpr int kFill = 10000;
constexpr int kUpload = 1000;

// What the loops reuse, kept where the collector looks.
struct Kept
{
    cv::List<Game::UserUnitData*>* units = nullptr;
    cv::List<cv::Str>* keys = nullptr;
    cv::List<System::Object*>* values = nullptr;  // one boxed value per key, as a reader passes them
};
Kept& K() { return cv::Statics<Kept>(); }

void Prepare()
{
    K().keys = Game::UserUnitData::Fields().Keys();
    K().values = cv::New<cv::List<System::Object*>>();
    const Game::RecordFieldTable& table = Game::UserUnitData::Fields();
    for (int32_t i = 0; i < table.Count(); ++i)
    {
        switch (table.Row(i).kind)
        {
        case Game::FieldKind::Long: K().values->Add(cv::BoxValue<int64_t>(17000000000000000 + i)); break;
        case Game::FieldKind::Date: K().values->Add(cv::BoxValue<int64_t>(1774745000000)); break;
        case Game::FieldKind::IntList: K().values->Add(cv::Str("[1,1,1,1]").Get()); break;
        case Game::FieldKind::Text: K().values->Add(cv::Str("text").Get()); break;
        default: K().values->Add(cv::BoxValue<int32_t>(i + 1)); break;
        }
    }
    K().units = cv::New<cv::List<Game::UserUnitData*>>();
    for (int i = 0; i < kUpload; ++i)
    {
        auto* unit = cv::New<Game::UserUnitData>();
        for (int32_t f = 0; f < table.Count(); ++f)
            unit->SetValue((*K().keys)[f], (*K().values)[f]);
        K().units->Add(unit);
    }
}

void BM_FillUnitsByKey(benchmark::State& state)
{
    cv::List<cv::Str>* keys = K().keys;
    cv::List<System::Object*>* values = K().values;
    const int32_t count = keys->get_Count();
    for (auto _ : state)
        for (int i = 0; i < kFill; ++i)
        {
            auto* unit = cv::New<Game::UserUnitData>();
            for (int32_t f = 0; f < count; ++f)
                unit->SetValue((*keys)[f], (*values)[f]);
            benchmark::DoNotOptimize(unit);
        }
}
BENCHMARK(BM_FillUnitsByKey)->Unit(benchmark::kMillisecond);

// The peer: the same values through the typed setters (the lists parsed as the keyed path does).
void BM_FillUnitsTyped(benchmark::State& state)
{
    cv::Str listText("[1,1,1,1]");
    cv::Str text("text");
    for (auto _ : state)
        for (int i = 0; i < kFill; ++i)
        {
            auto* unit = cv::New<Game::UserUnitData>();
            unit->set_UnitKey(17000000000000000);
            unit->set_Category(2);
            unit->set_CharacterId(3);
            unit->set_State(4);
            unit->set_Level(5);
            unit->set_StatA(6);
            unit->set_StatB(7);
            unit->set_Xp(8);
            unit->set_Band(9);
            unit->set_LevelCap(10);
            unit->allocated1 = 11;
            unit->allocated2 = 12;
            unit->allocated3 = 13;
            unit->set_GrowthPoints(14);
            unit->set_SkillPoints(15);
            unit->skillLevels = Game::JsonUtil::Deserialize<cv::List<int32_t>>(listText);
            unit->set_Condition(17);
            unit->set_Property18(18);
            unit->createdAt = Game::RecordConvert::FromUnixMillis(1774745000000);
            unit->customFlag = 20;
            unit->customText = text;
            unit->flagList = Game::JsonUtil::Deserialize<cv::List<int32_t>>(listText);
            unit->secondTime = Game::RecordConvert::FromUnixMillis(1774745000000);
            benchmark::DoNotOptimize(unit);
        }
}
BENCHMARK(BM_FillUnitsTyped)->Unit(benchmark::kMillisecond);

void BM_KeyedUpload1000(benchmark::State& state)
{
    const Game::RecordFieldTable& table = Game::UserUnitData::Fields();
    for (auto _ : state)
        for (Game::UserUnitData* unit : *K().units)
            benchmark::DoNotOptimize(Game::KeyedUpload::Json(unit, table, K().keys).Get());
}
BENCHMARK(BM_KeyedUpload1000)->Unit(benchmark::kMillisecond);

void BM_Serialize1000(benchmark::State& state)
{
    for (auto _ : state)
        for (Game::UserUnitData* unit : *K().units)
            benchmark::DoNotOptimize(Game::JsonUtil::Serialize(unit).Get());
}
BENCHMARK(BM_Serialize1000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    GameBenchmarkSetup setup{"ServerRecordBenchmark"};
    setup.prepare = &Prepare;
    return RunGameBenchmarks(argc, argv, setup);
}
