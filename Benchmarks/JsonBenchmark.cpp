// FromJson of a 1 MiB document into script objects (a catalog of about 14,000 items, each with an
// id, a name, a weight and an array of tags) against RapidJSON's bare DOM parse of the same text
// into a warm buffer: the peer's pool and parse stack are reused across iterations, so it measures
// the parse and not the C heap returning and regrowing its top. The ratio of the two times is the
// cost of the lenient field walk over the parse itself. Before timing, every field FromJson read
// is compared with the value in the peer's tree; the pair's median ratio is printed at the end
// (Benchmarks/InterleavedComparison.h). A second pair sets FromJson against the same work written
// by hand (the peer's parse with the reader's options, then the same script objects filled from
// the peer's tree), which tells the walk's own cost from the work both must do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "Benchmarks/InterleavedComparison.h"
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/ScriptSerialization/ScriptFieldSerialization.h"

namespace Bench
{
CV_NAMESPACE("Bench");

class Item final : public System::Object
{
public:
    int32_t id = 0;
    cv::Str name;
    float weight = 0;
    cv::Array<int32_t>* tags = nullptr;
    CV_CLASS(Item, System::Object, cvb.SetTypeAttributes(cv::kTypeAttrPublic | cv::kTypeAttrSerializable),
             CV_SERIALIZED(id, name, weight, tags));
};

class Catalog final : public System::Object
{
public:
    cv::Str title;
    cv::Array<Item*>* items = nullptr;
    CV_CLASS(Catalog, System::Object, CV_SERIALIZED(title, items));
};

void RegisterBenchAssembly(cv::Image* image)
{
    cv::RegisterClass<Item>(image);
    cv::RegisterClass<Catalog>(image);
}
}  // namespace Bench

namespace
{
constexpr cv::ModuleEntry kModules[] = {{"Bench.dll", "Bench", &Bench::RegisterBenchAssembly}};

constexpr size_t kDocumentBytes = 1024 * 1024;

const std::string& Document()
{
    static const std::string text = [] {
        std::string json = "{\"title\":\"catalog\",\"items\":[";
        for (int i = 0; json.size() < kDocumentBytes; ++i)
        {
            if (i > 0)
                json += ",";
            json += "{\"id\":" + std::to_string(i) + ",\"name\":\"item number " + std::to_string(i) +
                    "\",\"weight\":" + std::to_string(i * 0.25) + ",\"tags\":[1,2,3,4]}";
        }
        json += "]}";
        return json;
    }();
    return text;
}

// Whether the catalog FromJson made holds what the peer's tree of the same text holds.
bool SameAsPeerTree(const Bench::Catalog* catalog)
{
    std::string copy = Document();
    rapidjson::Document tree;
    tree.ParseInsitu(copy.data());
    if (tree.HasParseError() || catalog == nullptr || !(catalog->title == tree["title"].GetString()))
        return false;
    const rapidjson::Value& items = tree["items"];
    if (catalog->items == nullptr || catalog->items->Length() != static_cast<int32_t>(items.Size()))
        return false;
    for (rapidjson::SizeType i = 0; i < items.Size(); ++i)
    {
        const rapidjson::Value& peer = items[i];
        const Bench::Item* item = (*catalog->items)[static_cast<int32_t>(i)];
        const rapidjson::Value& tags = peer["tags"];
        if (item == nullptr || item->id != peer["id"].GetInt() || !(item->name == peer["name"].GetString()) ||
            item->weight != static_cast<float>(peer["weight"].GetDouble()) || item->tags == nullptr ||
            item->tags->Length() != static_cast<int32_t>(tags.Size()))
            return false;
        for (rapidjson::SizeType t = 0; t < tags.Size(); ++t)
            if ((*item->tags)[static_cast<int32_t>(t)] != tags[t].GetInt())
                return false;
    }
    return true;
}

void BM_FromJson(benchmark::State& state)
{
    const std::string& text = Document();
    std::string copy;
    for (auto _ : state)
    {
        copy = text;
        core::string error;
        ScriptingObject* object = DeserializeScriptObjectNew(copy.data(), Bench::Catalog::StaticClass(), error, 0);
        benchmark::DoNotOptimize(object);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FromJson)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

using PeerDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, rapidjson::CrtAllocator>;

// The peer's parse of a fresh copy of the text with the options, the tree then handed to use.
// The tree of this text takes about three times its bytes; the buffer is touched once before
// timing so that every iteration parses into memory already mapped.
template <unsigned Flags, class Use>
void PeerParses(benchmark::State& state, Use use)
{
    const std::string& text = Document();
    std::string copy;
    std::string buffer(text.size() * 4, '\0');
    rapidjson::CrtAllocator stackAllocator;
    for (auto _ : state)
    {
        copy = text;
        rapidjson::MemoryPoolAllocator<> pool(buffer.data(), buffer.size(), 64 * 1024, nullptr);
        PeerDocument document(&pool, 1024 * 1024, &stackAllocator);
        document.ParseInsitu<Flags>(copy.data());
        use(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_RapidJsonDomParse(benchmark::State& state)
{
    PeerParses<rapidjson::kParseDefaultFlags>(state, [](PeerDocument& document) { benchmark::DoNotOptimize(document.IsObject()); });
}
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The reader's own parse options (Runtime/Serialize/Json/JsonTransfer.cpp): iterative, so that a
// deep text cannot exhaust the stack; full precision, so that a double reads back as written; NaN
// and the infinities as bare tokens.
constexpr unsigned kReaderParseFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag | rapidjson::kParseNanAndInfFlag;

// The same work as FromJson written plainly: the peer's tree of the text parsed with the reader's
// options, then the catalog's script objects made and filled from it by hand (each item, its
// name and its tags), as FromJson returns them. What FromJson costs over this is its lenient
// field walk; what this costs over the bare parse is the options and the objects.
void BM_SameWorkByHand(benchmark::State& state)
{
    PeerParses<kReaderParseFlags>(state, [](PeerDocument& document) {
        auto* catalog = cv::New<Bench::Catalog>();
        catalog->title = cv::Str(document["title"].GetString());
        const rapidjson::Value& items = document["items"];
        catalog->items = cv::Array<Bench::Item*>::New(static_cast<int32_t>(items.Size()));
        for (rapidjson::SizeType i = 0; i < items.Size(); ++i)
        {
            const rapidjson::Value& peer = items[i];
            auto* item = cv::New<Bench::Item>();
            item->id = peer["id"].GetInt();
            item->name = cv::Str(peer["name"].GetString());
            item->weight = static_cast<float>(peer["weight"].GetDouble());
            const rapidjson::Value& tags = peer["tags"];
            item->tags = cv::Array<int32_t>::New(static_cast<int32_t>(tags.Size()));
            for (rapidjson::SizeType t = 0; t < tags.Size(); ++t)
                (*item->tags)[static_cast<int32_t>(t)] = tags[t].GetInt();
            (*catalog->items)[static_cast<int32_t>(i)] = item;
        }
        benchmark::DoNotOptimize(catalog);
    });
}
BENCHMARK(BM_SameWorkByHand)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    {
        LogCapture quiet;
        TypeRegistryStartup();
        RegisterPlayerClasses(*GetTypeRegistry());
        InitializeTypes(*GetTypeRegistry());
        Object::InitializeObjectModel();
        SetScriptingModules(kModules, 1);
        const char* args[] = {"JsonBenchmark"};
        if (!InitializeScriptingRuntime("Data/Managed", "Data/Managed", 1, args))
            return 1;
        MonoManager* manager = Object::Produce<MonoManager>();
        const char* names[] = {"Bench.dll"};
        manager->SetAssemblyNames(names, 1);
        InstallScriptFieldSerialization();
        manager->AwakeFromLoad(kDidLoadFromDisk);
    }
    // The walk must have filled the catalog as the peer reads it, or the figures measure nothing.
    std::string copy = Document();
    core::string error;
    auto* catalog = static_cast<Bench::Catalog*>(DeserializeScriptObjectNew(copy.data(), Bench::Catalog::StaticClass(), error, 0));
    if (catalog == nullptr || catalog->items == nullptr || catalog->items->Length() < 10000 || !SameAsPeerTree(catalog))
    {
        std::fprintf(stderr, "JsonBenchmark: FromJson's objects differ from the peer's tree\n");
        return 1;
    }
    return RunInterleavedComparisons("JsonBenchmark", argc, argv, {{"BM_FromJson", "BM_RapidJsonDomParse"}, {"BM_FromJson", "BM_SameWorkByHand"}});
}
