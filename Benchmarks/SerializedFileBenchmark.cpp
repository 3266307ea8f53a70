// Loading serialized files through the persistent manager: a file of 100,000 small objects and a
// file of one large array, each against reading the same bytes from the page cache.
#include <benchmark/benchmark.h>

#include <thread>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileUtilities.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Serialize/CommonString.h"
#include "Runtime/Persistence/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Times loading serialized files against plainly reading the same bytes. Each load benchmark
// writes its file once with raw builders, then repeatedly creates a persistent manager, loads the
// file into BenchObject instances, integrates them, and tears everything down with the clock
// stopped. The main function must register the class before a benchmark runs, and it deletes the
// files afterwards. Transfer and the raw builders name the same three fields in the same order, so
// a change to one side needs the same change in the other.
class BenchObject : public Object
{
    VEXRA_DECLARE_OBJECT_CLASS(BenchObject, Object)
public:
    BenchObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Values(label) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Int, "m_Int");
        transfer.Transfer(m_Float, "m_Float");
        transfer.Transfer(m_Values, "m_Values");
    }
    int32_t m_Int = 0;
    float m_Float = 0;
    dynamic_array<int32_t> m_Values;
};
}  // namespace
VEXRA_IMPLEMENT_OBJECT_CLASS(BenchObject)
VEXRA_IMPLEMENT_OBJECT_VIRTUAL_TRANSFER(BenchObject)

namespace
{
// Written into the files with each object and also given to the type registry in main; the two
// uses must agree for a stored object to be matched with BenchObject.
constexpr int32_t kBenchClassID = 30101;

std::string TempPath(const char* name)
{
    // The process ID keeps runs going on at the same time from overwriting each other's files, and
    // lets main rebuild the same path for removal.
    return "/tmp/vexra-bench-" + std::to_string(getpid()) + "-" + name;
}

core::string WriteSmallObjects(int count)
{
    const std::string path = TempPath("small.assets");
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    // Object IDs start at 1 and equal the stored integer: object 3 holds m_Int 3 and m_Values {3,
    // -3}.
    for (int i = 1; i <= count; ++i)
    {
        RawObjectBuilder raw("BenchObject");
        const int32_t values[2] = {i, -i};
        raw.Int("m_Int", i).Float("m_Float", 1.5f).IntArray("m_Values", values, 2);
        writer.AddRawObject(i, kBenchClassID, raw);
    }
    writer.WriteToFile(core::string(path.c_str()));
    return core::string(path.c_str());
}

// Puts all the data in a single object, so bulk array reading outweighs per-object work. With the
// 4 << 20 passed below, that is 4,194,304 integers, or 16 MiB of array data.
core::string WriteLargeArray(int count)
{
    const std::string path = TempPath("large.assets");
    SerializedFileWriter writer(SerializedFileWriterOptions{});
    dynamic_array<int32_t> values(MemLabel::Serialization);
    for (int i = 0; i < count; ++i)
        values.push_back(i);
    RawObjectBuilder raw("BenchObject");
    raw.Int("m_Int", 1).Float("m_Float", 1.5f).IntArray("m_Values", values.data(), values.size());
    writer.AddRawObject(1, kBenchClassID, raw);
    writer.WriteToFile(core::string(path.c_str()));
    return core::string(path.c_str());
}

void DeleteBenchObjects()
{
    dynamic_array<Object*, alignof(Object*)> objects(MemLabel::TempAlloc);
    // The matches are gathered into a separate list first, so deleting objects does not disturb
    // the search that finds them.
    Object::FindAllObjectsOfType(BenchObject::GetClassTypeStatic(), objects);
    for (Object* object : objects)
        Object::Delete(object);
}

void LoadWholeFile(benchmark::State& state, const core::string& path)
{
    for (auto _ : state)
    {
        // A fresh manager for each iteration keeps one load from reusing what an earlier one left
        // in it. Its creation is inside the timed part.
        CreatePersistentManager();
        PathNamePersistentManager& manager = *GetPathNamePersistentManager();
        LoadProgress progress;
        manager.LoadFile(path, nullptr, nullptr, -1, true, progress);
        manager.IntegrateAllPending();
        // Cleanup is left out of the measurement, but must still happen each time, or objects
        // would pile up from one iteration to the next. The objects go before the manager does.
        state.PauseTiming();
        DeleteBenchObjects();
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GetFileLength(path)));
}

// The loading thread's share of a load: the objects are read and produced on a thread of their
// own, as the preload thread does; the main thread then integrates them.
void LoadWholeFileOnLoadingThread(benchmark::State& state, const core::string& path)
{
    for (auto _ : state)
    {
        CreatePersistentManager();
        PathNamePersistentManager& manager = *GetPathNamePersistentManager();
        // The lambda holds references to path and manager, so the thread must be joined before
        // either goes away. The join also ensures loading has finished before integration starts;
        // starting and joining the thread are both timed.
        std::thread loader([&] {
            LoadProgress progress;
            manager.LoadFile(path, nullptr, nullptr, -1, true, progress);
        });
        loader.join();
        manager.IntegrateAllPending();
        state.PauseTiming();
        DeleteBenchObjects();
        DestroyPersistentManager();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(GetFileLength(path)));
    // The 100000.0 repeats the object count its caller writes, so change them together. kIsRate
    // divides by elapsed time: 10 iterations in 2 seconds report 500,000 objects per second.
    state.counters["objects_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 100000.0, benchmark::Counter::kIsRate);
}

void ReadPageCache(benchmark::State& state, const core::string& path)
{
    const uint64_t length = GetFileLength(path);
    dynamic_array<uint8_t> buffer(MemLabel::Serialization);
    // The buffer is allocated once, outside the loop, and not cleared, so iterations time only
    // opening, reading and closing the file.
    buffer.resize_uninitialized(length);
    for (auto _ : state)
    {
        FILE* file = std::fopen(path.c_str(), "rb");
        const size_t read = std::fread(buffer.data(), 1, length, file);
        std::fclose(file);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}

void BM_LoadSmallObjects(benchmark::State& state)
{
    // The library may call this function several times while choosing an iteration count; the
    // static makes the file only on the first call, before timing starts.
    static const core::string path = WriteSmallObjects(100000);
    LoadWholeFile(state, path);
}
BENCHMARK(BM_LoadSmallObjects)->Unit(benchmark::kMillisecond);

void BM_LoadSmallObjectsOnLoadingThread(benchmark::State& state)
{
    static const core::string path = WriteSmallObjects(100000);
    LoadWholeFileOnLoadingThread(state, path);
}
// Real time is needed because the default clock counts the main thread's CPU time, which would
// miss the work done on the loader thread.
BENCHMARK(BM_LoadSmallObjectsOnLoadingThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageCacheSmallObjects(benchmark::State& state)
{
    static const core::string path = WriteSmallObjects(100000);
    ReadPageCache(state, path);
}
BENCHMARK(BM_PageCacheSmallObjects)->Unit(benchmark::kMillisecond);

void BM_LoadLargeArray(benchmark::State& state)
{
    static const core::string path = WriteLargeArray(4 << 20);
    LoadWholeFile(state, path);
}
BENCHMARK(BM_LoadLargeArray)->Unit(benchmark::kMillisecond);

void BM_PageCacheLargeArray(benchmark::State& state)
{
    static const core::string path = WriteLargeArray(4 << 20);
    ReadPageCache(state, path);
}
BENCHMARK(BM_PageCacheLargeArray)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    CreateFileSystem();
    TypeRegistryStartup();
    // The base class is registered only if class ID 0 is still free, and ahead of BenchObject,
    // which derives from it. Both registrations precede InitializeTypes.
    if (FindTypeByClassID(0) == nullptr)
    {
        ClassRegistration object;
        object.className = "Object";
        object.classID = 0;
        object.size = 0;
        object.isAbstract = true;
        object.destination = GetObjectClassType();
        RegisterClass(*GetTypeRegistry(), object);
    }
    RegisterClass(*GetTypeRegistry(), BenchObject::MakeRegistration(kBenchClassID));
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();
    CreateCommonStringTable();
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv, so anything left is a mistyped or
    // unsupported option; the program then stops before any benchmark file is written.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A filtered run may never have created one of these files; remove then just returns an error,
    // which is harmless here.
    for (const char* name : {"small.assets", "large.assets"})
        std::remove(TempPath(name).c_str());
    GetMemoryManager().DetachThread();
    return 0;
}
