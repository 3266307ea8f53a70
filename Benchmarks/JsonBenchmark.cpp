// FromJson of a 1 MiB document into script objects (a catalog of about 14,000 items, each with an
// id, a name, a weight and an array of tags) against RapidJSON's bare DOM parse of the same text
// into a warm buffer: the peer's pool and parse stack are reused across iterations, so it measures
// the parse and not the C heap returning and regrowing its top. The ratio of the two times is the
// cost of the lenient field walk over the parse itself.
#include <benchmark/benchmark.h>

#include <string>

#include <rapidjson/document.h>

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
BENCHMARK(BM_FromJson)->Unit(benchmark::kMicrosecond);

void BM_RapidJsonDomParse(benchmark::State& state)
{
    using PeerDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>, rapidjson::CrtAllocator>;
    const std::string& text = Document();
    std::string copy;
    // The tree of this text takes about three times its bytes; the buffer is touched once before
    // timing so that every iteration parses into memory already mapped.
    std::string buffer(text.size() * 4, '\0');
    rapidjson::CrtAllocator stackAllocator;
    for (auto _ : state)
    {
        copy = text;
        rapidjson::MemoryPoolAllocator<> pool(buffer.data(), buffer.size(), 64 * 1024, nullptr);
        PeerDocument document(&pool, 1024 * 1024, &stackAllocator);
        document.ParseInsitu(copy.data());
        benchmark::DoNotOptimize(document.IsObject());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonDomParse)->Unit(benchmark::kMicrosecond);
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
    // The walk must have filled the catalog, or the figures measure nothing.
    std::string copy = Document();
    core::string error;
    auto* catalog = static_cast<Bench::Catalog*>(DeserializeScriptObjectNew(copy.data(), Bench::Catalog::StaticClass(), error, 0));
    if (catalog == nullptr || catalog->items == nullptr || catalog->items->Length() < 10000 ||
        (*catalog->items)[7]->id != 7 || (*catalog->items)[7]->tags->Length() != 4)
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
