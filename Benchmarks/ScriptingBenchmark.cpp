// The scripting core's costs: 10,000 behaviour method calls through the method invoker (and
// through an invocation record, as the engine calls script messages) against plain virtual calls;
// an internal call through its resolved cache slot against a direct call; one small managed
// allocation; a full collection over 20,000 live small objects.
#include <benchmark/benchmark.h>

#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "ScriptingAPI/InternalCallMarshal.h"

namespace Bench
{
CV_NAMESPACE("Bench");

class Behaviour final : public System::Object
{
public:
    int32_t frames = 0;
    // The counter gives the call a lasting effect, so the loops time a method that does a small,
    // real piece of work.
    virtual void Update() { frames = frames + 1; }
    CV_CLASS(Behaviour, System::Object, CV_METHODS(Update));
};

// The reference to its own type lets the collection benchmark chain its objects, so that one
// handle on the head keeps the whole list alive.
class Small final : public System::Object
{
public:
    int32_t value = 0;
    Small* next = nullptr;
    CV_CLASS(Small, System::Object, CV_SERIALIZED(value, next));
};

void RegisterBenchAssembly(cv::Image* image)
{
    cv::RegisterClass<Behaviour>(image);
    cv::RegisterClass<Small>(image);
}
}  // namespace Bench

namespace
{
constexpr int32_t kBehaviours = 10000;
constexpr int32_t kLiveObjects = 20000;

// The behaviours stay reachable through a managed array behind a strong handle.
cv::Array<Bench::Behaviour*>* Behaviours()
{
    // The initializer runs once, on the first call, so the three update benchmarks share the same
    // 10,000 objects and their counters run on from one to the next. The handle is not freed after
    // a benchmark.
    static const uint32_t handle = [] {
        auto* array = cv::Array<Bench::Behaviour*>::New(kBehaviours);
        for (int32_t i = 0; i < kBehaviours; ++i)
            (*array)[i] = cv::New<Bench::Behaviour>();
        return cv::NewStrongHandle(array);
    }();
    return static_cast<cv::Array<Bench::Behaviour*>*>(cv::HandleTarget(handle));
}

void BM_BehaviourUpdateVirtualCall(benchmark::State& state)
{
    auto* behaviours = Behaviours();
    for (auto _ : state)
        for (Bench::Behaviour* behaviour : *behaviours)
        {
            benchmark::DoNotOptimize(behaviour);
            behaviour->Update();
        }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BehaviourUpdateVirtualCall);

void BM_BehaviourUpdateThroughInvoker(benchmark::State& state)
{
    auto* behaviours = Behaviours();
    // Looked up once before the loop, so the search by name stays out of the measured time.
    const cv::Method* update = cv::FindMethod(Bench::Behaviour::StaticClass(), "Update");
    for (auto _ : state)
        for (Bench::Behaviour* behaviour : *behaviours)
        {
            // Update takes no arguments, hence the null argument list; the exception slot starts
            // out null for each call.
            System::Exception* exception = nullptr;
            benchmark::DoNotOptimize(update->invoker(behaviour, nullptr, &exception));
        }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BehaviourUpdateThroughInvoker);

void BM_BehaviourUpdateThroughInvocation(benchmark::State& state)
{
    auto* behaviours = Behaviours();
    ScriptingMethodPtr update = cv::FindMethod(Bench::Behaviour::StaticClass(), "Update");
    for (auto _ : state)
        for (Bench::Behaviour* behaviour : *behaviours)
        {
            // A new record is built for each call, so its construction and the setting of its
            // target count in the time.
            ScriptingInvocation invocation(update);
            invocation.target = behaviour;
            benchmark::DoNotOptimize(invocation.Invoke());
        }
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BehaviourUpdateThroughInvocation);

// Kept out of line so that the direct benchmark pays for a real call instead of an addition folded
// into its loop.
[[gnu::noinline]] int32_t NativeAdd(int32_t a, int32_t b)
{
    return a + b;
}
// Starts without a resolved function; the slot's name carries the parameter list, while the
// registration below gives the name alone.
constinit cv::InternalCallSlot gAddSlot = {"Bench.Native::Add(int,int)", 0, nullptr};

void BM_InternalCallResolved(benchmark::State& state)
{
    // The registration has to come before the first call through the slot. The library may enter
    // this function several times while it settles the iteration count, so both steps can repeat.
    cv::AddInternalCall("Bench.Native::Add", reinterpret_cast<cv::InternalFunction>(&NativeAdd));
    int32_t a = 1;
    CallInternal<int32_t>(gAddSlot, a, a);  // resolves the slot
    for (auto _ : state)
    {
        // Makes the compiler treat the operand as changed, so 1 + 2 is computed again in each
        // iteration.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(CallInternal<int32_t>(gAddSlot, a, 2));
    }
}
BENCHMARK(BM_InternalCallResolved);

void BM_DirectCall(benchmark::State& state)
{
    int32_t a = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(NativeAdd(a, 2));
    }
}
BENCHMARK(BM_DirectCall);

void BM_SmallManagedAllocation(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::New<Bench::Small>());
}
BENCHMARK(BM_SmallManagedAllocation);

void BM_FullCollectionOver20000Objects(benchmark::State& state)
{
    Bench::Small* head = nullptr;
    for (int32_t i = 0; i < kLiveObjects; ++i)
    {
        Bench::Small* small = cv::New<Bench::Small>();
        // Each new object goes in front: after three, the list runs third, second, first, null.
        small->next = head;
        head = small;
    }
    const uint32_t handle = cv::NewStrongHandle(head);
    head = nullptr;
    // An untimed collection first clears what earlier benchmarks left behind, so the timed ones
    // start from a settled heap.
    cv::CollectGarbage();
    for (auto _ : state)
        cv::CollectGarbage();
    // Without this, each further entry into the function would leave another 20,000 objects alive.
    cv::FreeHandle(handle);
}
BENCHMARK(BM_FullCollectionOver20000Objects)->Unit(benchmark::kMicrosecond);

constexpr cv::ModuleEntry kModules[] = {{"Bench.dll", "Bench", &Bench::RegisterBenchAssembly}};
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    // The module table is set before the runtime starts, and its file name matches the assembly
    // opened below.
    cv::SetModules(kModules, 1);
    if (!cv::Initialize("Corvic Root Domain"))
        return 1;
    cv::OpenAssembly("Bench.dll");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    cv::Shutdown();
    GetMemoryManager().DetachThread();
    return 0;
}
