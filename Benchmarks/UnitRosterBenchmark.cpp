// The roster's save of 300 units (the units' JSON list, its encryption and the preference write,
// in memory, and the party units' extra states beside it) against RapidJSON's writer over the
// same records plus the plain preference store's set of that text, in the same run. Goal: at most
// 2x the peer. The save after one change (a unit's level) writes the whole list again; it is the
// same cost, measured once more as the case the game meets. The units' JSON alone is measured
// beside them, for the share of the save that is the game's JSON writer.
#include <benchmark/benchmark.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <utility>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Bindings/BindingsCalls.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/DataClasses.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/UIKit/UserDefaults.h"
#include "ScriptingAPI/EngineClasses.h"

namespace
{
constexpr int kUnits = 300;


// A roster of 300 units of the table's characters, keys as the game makes them, four in the party.
Game::UnitRosterManager* FilledRoster()
{
    static Game::UnitRosterManager* roster = [] {
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->levelInfo->CapacityA = kUnits;
        Game::UnitRosterManager* made = Game::UnitRosterManager::get_Instance();
        made->Reset();
        Game::CharacterTable* characters = data->get_CharacterTable();
        for (int i = 0; i < kUnits; ++i)
        {
            const int32_t id = characters->GetAt(2 + i % (characters->Count() - 2))->id;
            Game::CharacterUnitModel* unit =
                Game::CharacterUnitModel::Create(int64_t{17000000000000000} + 1000 * i, id, 0, 0, 1 + i % 5, 40);
            unit->get_UnitData()->set_Level(1 + i % 60);
            unit->get_UnitData()->set_Xp(1000 * i);
            made->AddUnit(unit, true);
        }
        made->parties->ResetAndFill();
        made->ActivateParty(1, 0, false, false);
        for (Game::CharacterUnitModel* unit : *made->GetPartyUnitList())
            unit->get_ExtraState()->set_UnitKey(unit->get_UnitData()->get_UnitKey());
        return made;
    }();
    return roster;
}

void BM_RosterSave300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    if (roster->GetMainCount() != kUnits)
        state.SkipWithError("the roster was not filled");
    for (auto _ : state)
        roster->SaveUnits();
}
BENCHMARK(BM_RosterSave300)->Unit(benchmark::kMicrosecond);

// One change, then the save the change asks for.
void BM_RosterChangeAndSave300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    Game::UserUnitData* data = roster->GetUnitAt(0, kUnits / 2)->get_UnitData();
    for (auto _ : state)
    {
        data->set_Xp(data->get_Xp() + 1);
        roster->SaveUnits();
    }
}
BENCHMARK(BM_RosterChangeAndSave300)->Unit(benchmark::kMicrosecond);

// The share of the save that is the units' JSON alone (the rest is the encryption and the write).
void BM_RosterUnitsJsonOnly300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    auto* records = cv::New<cv::List<Game::UserUnitData*>>();
    roster->unitsByKey->ForEach([&](int64_t, Game::CharacterUnitModel* unit) { records->Add(unit->get_UnitData()); });
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::Serialize(records).Length());
}
BENCHMARK(BM_RosterUnitsJsonOnly300)->Unit(benchmark::kMicrosecond);

void WriteText(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, cv::Str text)
{
    writer.Key(name);
    if (text.IsNull())
        writer.Null();
    else
    {
        // The texts here are ASCII (decimal keys, area names, the units' own texts).
        std::string ascii(static_cast<size_t>(text.Length()), '\0');
        for (int32_t i = 0; i < text.Length(); ++i)
            ascii[static_cast<size_t>(i)] = static_cast<char>(text.Chars()[i]);
        writer.String(ascii.c_str(), static_cast<rapidjson::SizeType>(ascii.size()));
    }
}

void WriteList(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, cv::List<int32_t>* list)
{
    writer.Key(name);
    if (list == nullptr)
    {
        writer.Null();
        return;
    }
    writer.StartArray();
    for (int32_t value : *list)
        writer.Int(value);
    writer.EndArray();
}

char* TwoDigits(char* p, int64_t value)
{
    *p++ = static_cast<char>('0' + value / 10);
    *p++ = static_cast<char>('0' + value % 10);
    return p;
}

// A date as the stored records give it: ISO 8601, the fraction of a second without trailing zeros,
// then "Z" for UTC or the zone's offset for local time.
void WriteDate(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* name, const System::DateTime& date)
{
    char text[48];
    char* p = text;
    const int32_t year = date.get_Year();
    p = TwoDigits(p, year / 100);
    p = TwoDigits(p, year % 100);
    *p++ = '-';
    p = TwoDigits(p, date.get_Month());
    *p++ = '-';
    p = TwoDigits(p, date.get_Day());
    *p++ = 'T';
    p = TwoDigits(p, date.get_Hour());
    *p++ = ':';
    p = TwoDigits(p, date.get_Minute());
    *p++ = ':';
    p = TwoDigits(p, date.get_Second());
    if (int64_t fraction = date.get_Ticks() % System::TimeSpan::TicksPerSecond; fraction != 0)
    {
        *p++ = '.';
        for (int64_t unit = System::TimeSpan::TicksPerSecond / 10; unit != 0; unit /= 10)
        {
            *p++ = static_cast<char>('0' + fraction / unit);
            fraction %= unit;
        }
        while (p[-1] == '0')
            --p;
    }
    if (date.get_Kind() == System::DateTimeKind::Utc)
        *p++ = 'Z';
    else if (date.get_Kind() == System::DateTimeKind::Local)
    {
        const int64_t minutes = (date - date.ToUniversalTime()).get_Ticks() / System::TimeSpan::TicksPerMinute;
        const int64_t magnitude = minutes < 0 ? -minutes : minutes;
        *p++ = minutes < 0 ? '-' : '+';
        p = TwoDigits(p, magnitude / 60);
        *p++ = ':';
        p = TwoDigits(p, magnitude % 60);
    }
    writer.Key(name);
    writer.String(text, static_cast<rapidjson::SizeType>(p - text));
}

// The peer's units text: every member of the record, in its order and in the stored form.
void PeerUnitsText(Game::UnitRosterManager* roster, rapidjson::StringBuffer& buffer)
{
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    roster->unitsByKey->ForEach([&](int64_t, Game::CharacterUnitModel* unit) {
        Game::UserUnitData* d = unit->get_UnitData();
        writer.StartObject();
        writer.Key("unitKey");
        writer.Int64(d->unitKey);
        const std::pair<const char*, int32_t> head[] = {
            {"category", d->category},     {"characterId", d->characterId}, {"state", d->state},
            {"level", d->level},           {"statA", d->statA},             {"statB", d->statB},
            {"xp", d->xp},                 {"band", d->band},               {"levelCap", d->levelCap},
            {"allocated1", d->allocated1}, {"allocated2", d->allocated2},   {"allocated3", d->allocated3},
            {"growthPoints", d->growthPoints}, {"skillPoints", d->skillPoints}};
        for (const auto& [name, value] : head)
        {
            writer.Key(name);
            writer.Int(value);
        }
        WriteList(writer, "skillLevels", d->skillLevels);
        writer.Key("condition");
        writer.Int(d->condition);
        writer.Key("property18");
        writer.Int(d->property18);
        WriteDate(writer, "createdAt", d->createdAt);
        writer.Key("customFlag");
        writer.Int(d->customFlag);
        WriteText(writer, "customText", d->customText);
        WriteList(writer, "flagList", d->flagList);
        WriteDate(writer, "secondTime", d->secondTime);
        WriteDate(writer, "dispatchStart", d->dispatchStart);
        writer.EndObject();
    });
    writer.EndArray();
}

void PeerExtrasText(Game::UnitRosterManager* roster, rapidjson::StringBuffer& buffer)
{
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (Game::CharacterUnitModel* unit : *roster->GetPartyUnitList())
    {
        Game::UnitExtraState* e = unit->get_ExtraState();
        writer.StartObject();
        writer.Key("unitKey");
        writer.Int64(e->unitKey);
        writer.Key("cellX");
        writer.Int(e->cellX);
        writer.Key("cellY");
        writer.Int(e->cellY);
        writer.Key("order");
        writer.Int(e->order);
        WriteText(writer, "areaName", e->areaName);
        writer.EndObject();
    }
    writer.EndArray();
}

// One save of the peer (kept out of line, so that a profile shows it as one call).
[[gnu::noinline]] void PeerSave(Game::UnitRosterManager* roster, cv::Str unitsKey, cv::Str extrasKey)
{
    rapidjson::StringBuffer units;
    PeerUnitsText(roster, units);
    VexraEngine::PlayerPrefs::SetString(unitsKey, cv::Str(units.GetString()));
    rapidjson::StringBuffer extras;
    PeerExtrasText(roster, extras);
    VexraEngine::PlayerPrefs::SetString(extrasKey, cv::Str(extras.GetString()));
}

// The peer: RapidJSON's writer over the same records (every member the game's writer gives, in the
// same order and form: the run stops unless the two texts are the same bytes), also the party
// units' extra states, and the plain store's set of the two texts.
void BM_RapidJsonWriterAndPlainSet300(benchmark::State& state)
{
    Game::UnitRosterManager* roster = FilledRoster();
    const cv::Str unitsKey = CV_LIT(u"bench.roster.units"), extrasKey = CV_LIT(u"bench.roster.extras");
    {
        auto* records = cv::New<cv::List<Game::UserUnitData*>>();
        roster->unitsByKey->ForEach([&](int64_t, Game::CharacterUnitModel* unit) { records->Add(unit->get_UnitData()); });
        auto* extras = cv::New<cv::List<Game::UnitExtraState*>>();
        for (Game::CharacterUnitModel* unit : *roster->GetPartyUnitList())
            extras->Add(unit->get_ExtraState());
        rapidjson::StringBuffer units, extrasText;
        PeerUnitsText(roster, units);
        PeerExtrasText(roster, extrasText);
        if (cv::Str(units.GetString()) != Game::JsonUtil::Serialize(records) ||
            cv::Str(extrasText.GetString()) != Game::JsonUtil::Serialize(extras))
        {
            state.SkipWithError("the peer's text is not the game's");
            return;
        }
    }
    for (auto _ : state)
        PeerSave(roster, unitsKey, extrasKey);
}
BENCHMARK(BM_RapidJsonWriterAndPlainSet300)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) { return RunGameBenchmarks(argc, argv, {"UnitRosterBenchmark"}); }
