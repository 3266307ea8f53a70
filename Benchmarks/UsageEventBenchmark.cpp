// Usage-event line batches from 10,000 stored events, against RapidJSON's writer producing the
// same records into one buffer in the same run. Goal: at most 1.5x the peer.
//
// BM_LineBatchesFromStoredFile is the uploader's whole path from disk bytes: the "e" file's text
// read line by line (every record checked as JSON) and cut into line batches of 300 events, each
// with its "common" line, built from the stored events in place as the uploader does. BM_LineBatchesFromLoadedGroup builds the same batches from the events
// already loaded. BM_RapidJsonWriter writes the 10,000 records (and the 34 "common" lines) from
// their values with one writer into one buffer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/CloudWebService/EventRecords.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

using namespace VexraEngine::CloudWebService;

namespace
{
// Builds one shared fixture on first use, then times three ways of turning its events into lines
// of JSON. The fixture holds the events twice: as the text of a stored file and as separate JSON
// records. The file benchmark parses the text into StoredEvent values, the group benchmark takes
// the records as they are, and both go through BuildBatches, which calls BuildLineBatch once per
// batch. The writer benchmark takes only the session header from the fixture and computes its
// record values from the loop index. main pairs both batch benchmarks with that writer by name.
constexpr int kEvents = 10000;
// 10,000 events at 300 a batch make 34 batches: 33 full ones and a last one of 100.
constexpr size_t kBatchEvents = 300;
const char* const kZones[] = {"forest", "desert", "harbour", "castle"};

// An event whose content follows from its index alone, so the peer can write the same values
// without the object. Index 95 gives timestamp 1700000000095, level 5 (95 % 90) and zone castle
// (95 % 4 = 3).
class LevelUpEvent : public CloudServiceEvent
{
public:
    explicit LevelUpEvent(int i) : CloudServiceEvent("custom", 0), m_Index(i) { SetTimestamp(1700000000000ull + static_cast<uint64_t>(i)); }
    void Write(JsonTextWriter& writer) const override
    {
        // The base class writes its part first, so the keys below follow it. Only custom_params is
        // opened and closed here; closing the record's own object is left to the caller.
        CloudServiceEvent::Write(writer);
        writer.Key("name");
        writer.String("level_up");
        writer.Key("custom_params");
        writer.StartObject();
        writer.Key("level");
        writer.Int(m_Index % 90);
        writer.Key("zone");
        writer.String(kZones[m_Index % 4]);
        writer.EndObject();
    }

private:
    int m_Index;
};

struct Fixture
{
    core::string header;
    std::string file;
    std::vector<core::string> records;
    size_t bytes = 0;

    Fixture()
    {
        EventSessionHeader values;
        values.appid = "0b7c2c62-bench";
        values.userid = "5d1e9f00aa";
        values.sessionid = 8123456789012345678ull;
        values.platform = "iPhonePlayer";
        values.platformid = 8;
        values.sdk_ver = "v1.0.0";
        values.ToJson(header);
        core::string lines;
        for (int i = 0; i < kEvents; ++i)
        {
            LevelUpEvent event(i);
            core::string record;
            event.ToJson(record, 1, "analytics");
            // Indices 0, 7, 14 and so on carry the persist flag, 1,429 events in total. The flag
            // goes into the stored line only; the record kept below is the bare JSON.
            AppendStoredEventLine(lines, i % 7 == 0 ? uint32_t(kEventFlagPersist) : 0u, record);
            records.push_back(record);
        }
        file.assign(lines.data(), lines.size());
    }
};

const Fixture& GetFixture()
{
    // Built during the first call, which the benchmarks make before their timed loops, so its cost
    // stays out of the timings.
    static const Fixture fixture;
    return fixture;
}

// Either the loaded texts or (as the uploader does) the stored events read in place.
size_t BuildBatches(const core::string& header, const core::string* events, const StoredEvent* stored, size_t count)
{
    // Callers pass exactly one of events and stored; count is the length of that array.
    size_t bytes = 0;
    EventBatch batch;
    for (size_t at = 0; at < count; at += kBatchEvents)
    {
        // The count handed over is what remains from this offset (10,000 at first, 100 at offset
        // 9,900), so the batch limit is passed separately below. An absent array stays null
        // instead of having an offset added to it.
        const EventBatchSource source{header, events != nullptr ? events + at : nullptr, count - at,
                                      stored != nullptr ? stored + at : nullptr};
        BuildLineBatch(source, kBatchEvents, "common", batch);
        bytes += batch.body.size();
    }
    return bytes;
}

void BM_LineBatchesFromStoredFile(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        std::vector<StoredEvent> events;
        events.reserve(kEvents);
        StoredEventLineReader reader(events);
        // Pieces of 2,048 bytes do not line up with the records, so a line can be split between
        // two Feed calls.
        for (size_t at = 0; at < fixture.file.size(); at += 2048)
            reader.Feed(fixture.file.data() + at, std::min<size_t>(2048, fixture.file.size() - at));
        benchmark::DoNotOptimize(BuildBatches(fixture.header, nullptr, events.data(), events.size()));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}

void BM_LineBatchesFromLoadedGroup(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildBatches(fixture.header, fixture.records.data(), nullptr, fixture.records.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}

void BM_RapidJsonWriter(benchmark::State& state)
{
    const Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        for (int i = 0; i < kEvents; ++i)
        {
            if (i % kBatchEvents == 0)
            {
                buffer.Put('{');
                buffer.Put('"');
                for (const char* c = "common"; *c; ++c)
                    buffer.Put(*c);
                buffer.Put('"');
                buffer.Put(':');
                // The header is already JSON text, so it is copied raw; writer.String would quote
                // and escape it.
                for (size_t c = 0; c < fixture.header.size(); ++c)
                    buffer.Put(fixture.header.data()[c]);
                buffer.Put('}');
                buffer.Put('\n');
            }
            // A RapidJSON writer accepts one root value. Reset clears that state for the next
            // record, while the text already in the buffer stays.
            writer.Reset(buffer);
            writer.StartObject();
            writer.Key("type");
            writer.String("analytics.custom.v1");
            writer.Key("msg");
            writer.StartObject();
            writer.Key("ts");
            writer.Uint64(1700000000000ull + static_cast<uint64_t>(i));
            writer.Key("name");
            writer.String("level_up");
            writer.Key("custom_params");
            writer.StartObject();
            writer.Key("level");
            writer.Int(i % 90);
            writer.Key("zone");
            writer.String(kZones[i % 4]);
            writer.EndObject();
            writer.EndObject();
            writer.EndObject();
            buffer.Put('\n');
        }
        benchmark::DoNotOptimize(buffer.GetSize());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEvents);
}
}  // namespace

BENCHMARK(BM_LineBatchesFromStoredFile)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LineBatchesFromLoadedGroup)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RapidJsonWriter)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunInterleavedComparisons("UsageEventBenchmark", argc, argv,
                                     {{"BM_LineBatchesFromStoredFile", "BM_RapidJsonWriter"},
                                      {"BM_LineBatchesFromLoadedGroup", "BM_RapidJsonWriter"}});
}
