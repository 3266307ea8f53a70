// The game's JSON library on a list of 5,000 records (about 1 MB of text), each against its peer
// measured in the same run: Deserialize against RapidJSON's own DOM parse of the same text, and
// Serialize against RapidJSON's writer producing the same text from the same values. Goal: at
// most 2x the peer for each. A second pair writes a roster of 300 wide records (25 integer and
// text members each, as a saved unit list has) against the same peer writer.
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/RapidJsonPeer.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
// The benchmarks share two JSON texts, each built on first use and kept for the whole run: the
// record list and the roster. Building the list text also starts the managed runtime, so code that
// creates managed objects has to go through ListText first. The library side works on managed
// objects, while the RapidJSON side only takes the finished text, so both sides of a pair work
// from equal values.
CV_NAMESPACE("Bench");

// The element type of the long list; it mixes 32-bit and 64-bit integers, a float and strings, so
// one record goes through several kinds of value conversion.
class Item final : public System::Object
{
public:
    int32_t id = 0;
    int32_t no = 0;
    int64_t unitKey = 0;
    float rate = 0;
    cv::Str name;
    cv::Str description;
    CV_CLASS(Item, System::Object, CV_SERIALIZED(id, no, unitKey, rate, name, description));
};

// A record of a saved roster: mostly integers, some texts.
class Unit final : public System::Object
{
public:
    int32_t id = 0;
    int32_t unitId = 0;
    int32_t level = 0;
    int64_t exp = 0;
    int32_t rank = 0;
    int32_t hp = 0;
    int32_t attack = 0;
    int32_t defense = 0;
    int32_t speed = 0;
    int32_t skillLevel1 = 0;
    int32_t skillLevel2 = 0;
    int32_t skillLevel3 = 0;
    int32_t equipId1 = 0;
    int32_t equipId2 = 0;
    int32_t equipId3 = 0;
    int32_t equipId4 = 0;
    int32_t limitBreak = 0;
    int32_t favorite = 0;
    int32_t locked = 0;
    int64_t createdAt = 0;
    int64_t updatedAt = 0;
    cv::Str name;
    cv::Str nickname;
    cv::Str costumeKey;
    cv::Str memo;
    CV_CLASS(Unit, System::Object,
             CV_SERIALIZED(id, unitId, level, exp, rank, hp, attack, defense, speed, skillLevel1, skillLevel2,
                           skillLevel3, equipId1, equipId2, equipId3, equipId4, limitBreak, favorite, locked,
                           createdAt, updatedAt, name, nickname, costumeKey, memo));
};

// Called through the module entry below; the JSON library's own classes go into the same image as
// the two record types.
void RegisterBenchClasses(cv::Image* image)
{
    Game::RegisterJsonClasses(image);
    cv::RegisterClass<Item>(image);
    cv::RegisterClass<Unit>(image);
}
constexpr cv::ModuleEntry kModules[] = {{"GameJsonBench.dll", "GameJsonBench", &RegisterBenchClasses}};

constexpr int kRecords = 5000;

// The list's text, made once by the library from records with varied values.
const std::string& ListText()
{
    // A function-local static runs its initializer once, so later calls return the same text and
    // never start the runtime again.
    static std::string text = [] {
        // The module table has to be set before the runtime starts, and the assembly is opened by
        // the same name the table gives it.
        cv::SetModules(kModules, 1);
        cv::Initialize("Game JSON Benchmark");
        cv::OpenAssembly("GameJsonBench.dll");
        auto* list = cv::New<cv::List<Item*>>();
        for (int i = 0; i < kRecords; ++i)
        {
            auto* item = cv::New<Item>();
            item->id = 600000 + i;
            item->no = i % 37;
            // Above 2^53, so a path through double would lose digits: record 1 has
            // 17000000000007919, an odd number that a double cannot hold.
            item->unitKey = 17000000000000000 + i * 7919;
            item->rate = 0.1f * static_cast<float>(i % 100);
            item->name = cv::Str(("name of the item number " + std::to_string(i)).c_str());
            // Lengths run from 120 to 159 and the letter cycles through the alphabet: record 45
            // gets 125 times 't'.
            item->description = cv::Str(std::string(120 + i % 40, static_cast<char>('a' + i % 26)).c_str());
            list->Add(item);
        }
        // The UTF-8 copy is a malloc block owned here; it is freed once std::string has its own
        // copy.
        char* bytes = cv::StringToUTF8Malloc(Game::JsonUtil::Serialize(list));
        std::string out(bytes);
        std::free(bytes);
        return out;
    }();
    return text;
}

constexpr int kRosterUnits = 300;

// A roster of wide records (held by the caller's stack, which the collector scans).
System::Object* MakeRoster()
{
    ListText();  // starts the runtime first
    auto* list = cv::New<cv::List<Unit*>>();
    for (int i = 0; i < kRosterUnits; ++i)
    {
        auto* unit = cv::New<Unit>();
        unit->id = 1000000 + i;
        unit->unitId = 100100 + i % 120;
        unit->level = 1 + i % 90;
        // The LL suffix makes the product 64-bit; the last unit's 12345678 * 300 = 3703703400
        // would overflow an int32_t.
        unit->exp = 12345678LL * (i + 1);
        unit->rank = i % 6;
        unit->hp = 4000 + i * 13;
        unit->attack = 900 + i * 7;
        unit->defense = 700 + i * 5;
        unit->speed = 100 + i % 40;
        unit->skillLevel1 = 1 + i % 10;
        unit->skillLevel2 = 1 + i % 7;
        unit->skillLevel3 = i % 5;
        unit->equipId1 = 5000 + i;
        // Zero for every third unit: unit 0 has 0, unit 1 has 6001.
        unit->equipId2 = i % 3 == 0 ? 0 : 6000 + i;
        unit->equipId3 = 0;
        unit->equipId4 = 7000 + i;
        unit->limitBreak = i % 5;
        unit->favorite = i % 2;
        unit->locked = i % 3 == 1;
        unit->createdAt = 1700000000000LL + i * 1000;
        unit->updatedAt = 1710000000000LL + i * 1000;
        unit->name = cv::Str(("unit " + std::to_string(i)).c_str());
        // Every fourth nickname is empty; the others hold quotes, which the writer must escape.
        unit->nickname = cv::Str(i % 4 == 0 ? "" : "the \"brave\" one");
        unit->costumeKey = cv::Str(("costume_" + std::to_string(i % 17)).c_str());
        // Between 0 and 29 characters, so units 0, 30, 60 and so on have an empty memo.
        unit->memo = cv::Str(std::string(i % 30, 'm').c_str());
        list->Add(unit);
    }
    return list;
}

const std::string& RosterText()
{
    static std::string text = [] {
        char* bytes = cv::StringToUTF8Malloc(Game::JsonUtil::Serialize(MakeRoster()));
        std::string out(bytes);
        std::free(bytes);
        return out;
    }();
    return text;
}

// Parses once before the loop, so only the walk over the DOM and the writing are timed. Each
// iteration starts with a new buffer, so its growth is part of the measured cost.
void RunRapidJsonWriter(benchmark::State& state, const std::string& text)
{
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
}

void BM_GameJsonDeserialize(benchmark::State& state)
{
    // The argument is evaluated before the string is constructed, so the runtime is up by the time
    // the managed string is made.
    cv::Str text(ListText().c_str());  // starts the runtime first
    const cv::Class* type = cv::List<Item*>::StaticClass();
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::DeserializeAs(text, type));
    // Iterations times text size lets the library report throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ListText().size()));
}
BENCHMARK(BM_GameJsonDeserialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse(benchmark::State& state) { RunRapidJsonDomParse(state, ListText()); }
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMillisecond);

void BM_GameJsonSerialize(benchmark::State& state)
{
    ListText();  // starts the runtime first
    const cv::Class* type = cv::List<Item*>::StaticClass();
    // Reads the records back from the shared text, outside the timed loop, so the values written
    // are those the peer parses.
    System::Object* list = Game::JsonUtil::DeserializeAs(cv::Str(ListText().c_str()), type);
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::Serialize(list).Get());
}
BENCHMARK(BM_GameJsonSerialize)->Unit(benchmark::kMillisecond);

void BM_RapidJsonWriter(benchmark::State& state) { RunRapidJsonWriter(state, ListText()); }
BENCHMARK(BM_RapidJsonWriter)->Unit(benchmark::kMillisecond);

void BM_GameJsonSerializeRoster(benchmark::State& state)
{
    System::Object* roster = MakeRoster();
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::JsonUtil::Serialize(roster).Get());
    // Uses the pointer after the loop, so the compiler must keep it until then and the collector
    // can still find the roster while iterations allocate.
    benchmark::DoNotOptimize(roster);
    // RosterText may be built here for the first time, from a second roster with the same values;
    // that happens after the loop and is not timed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(RosterText().size()));
}
BENCHMARK(BM_GameJsonSerializeRoster)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonWriterRoster(benchmark::State& state)
{
    // The text is made while the argument is evaluated, before the timed loop starts.
    RunRapidJsonWriter(state, RosterText());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(RosterText().size()));
}
BENCHMARK(BM_RapidJsonWriterRoster)->Unit(benchmark::kMicrosecond);
}  // namespace

// The standard main does no runtime setup, so a filtered run may begin with any benchmark; each
// one reaches ListText on its own, directly or through MakeRoster.
BENCHMARK_MAIN();
