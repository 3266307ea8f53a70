// Component queries on a game object with ten components of ten classes: by class (derivation,
// one range comparison per entry), by exact class and by class id, for a class near the front, one
// at the end and one the object lacks.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Objects/TypeRegistry.h"

namespace
{
// Each N makes a distinct class with its own s_Type, deriving straight from Component. Ten values
// of N therefore give ten sibling types, and a query for one of them cannot match another through
// derivation.
template <int N>
class BenchComponent : public Component
{
public:
    using Super = Component;
    BenchComponent(MemoryLabel label, ObjectCreationMode mode) : Component(label, mode) {}
    const ClassType* GetType() const override { return &s_Type; }
    static ClassType s_Type;
};
template <int N>
ClassType BenchComponent<N>::s_Type;

// The record that describes BenchComponent<N> to the registry. Component's own type is the base,
// so the player classes have to be registered before the result is used.
template <int N>
ClassRegistration Registration()
{
    ClassRegistration r;
    r.base = Component::GetClassTypeStatic();
    r.factory = &ProduceObjectOfClass<BenchComponent<N> >;
    r.className = "BenchComponent";
    // The class name is the same for every N, so the ids tell the classes apart: N = 0 to 9 give
    // 91000 to 91009.
    r.classID = 91000 + N;
    r.size = static_cast<int32_t>(sizeof(BenchComponent<N>));
    r.destination = &BenchComponent<N>::s_Type;
    return r;
}

template <int... N>
void RegisterBenchComponents(TypeRegistry& registry, std::integer_sequence<int, N...>)
{
    (RegisterClass(registry, Registration<N>()), ...);
}

// The fold runs left to right, so components are added in the order of N. With N = 0 to 9,
// BenchComponent<1> is the second one added and BenchComponent<9> the last, which is what
// TypeOfArgument relies on.
template <int... N>
void AddBenchComponents(GameObject& go, std::vector<Object*>& made, std::integer_sequence<int, N...>)
{
    auto add = [&](const ClassType* type) {
        Object* component = Object::Produce(type, 0, MemLabel::BaseObject, kCreateObjectDefault);
        go.AddComponentInternal(static_cast<Component*>(component));
        made.push_back(component);
    };
    (add(&BenchComponent<N>::s_Type), ...);
}

struct Scene
{
    GameObject* go = nullptr;
    std::vector<Object*> objects;
};

// Built on the first call, which must come after main has initialized the types and the object
// model. If no benchmark ran, main's clean-up loop makes that first call and builds the scene just
// to delete it.
Scene& GetScene()
{
    static Scene scene = [] {
        Scene s;
        s.go = Object::Produce<GameObject>();
        s.objects.push_back(s.go);
        AddBenchComponents(*s.go, s.objects, std::make_integer_sequence<int, 10>());
        return s;
    }();
    return scene;
}

const ClassType* TypeOfArgument(int64_t which)
{
    switch (which)
    {
    case 0: return &BenchComponent<1>::s_Type;   // second entry
    case 1: return &BenchComponent<9>::s_Type;   // last entry
    default: return FindTypeByClassID(90999);     // a class no component has
    }
}

void BM_QueryComponentByType(benchmark::State& state)
{
    // Fetched before the timed loop, so building the scene on first use is not measured.
    GameObject& go = *GetScene().go;
    const ClassType* type = TypeOfArgument(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(go.QueryComponentByType(type));
}
BENCHMARK(BM_QueryComponentByType)->ArgName("front_last_missing")->Arg(0)->Arg(1)->Arg(2);

void BM_QueryComponentExactType(benchmark::State& state)
{
    GameObject& go = *GetScene().go;
    const ClassType* type = TypeOfArgument(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(go.QueryComponentExactType(type));
}
BENCHMARK(BM_QueryComponentExactType)->ArgName("front_last_missing")->Arg(0)->Arg(1)->Arg(2);

void BM_QueryComponentByClassID(benchmark::State& state)
{
    GameObject& go = *GetScene().go;
    const ClassType* type = TypeOfArgument(state.range(0));
    // The id is read ahead of the loop, leaving only the lookup by id to be timed.
    const ClassID classID = type->classID;
    for (auto _ : state)
        benchmark::DoNotOptimize(go.QueryComponentByClassID(classID));
}
BENCHMARK(BM_QueryComponentByClassID)->ArgName("front_last_missing")->Arg(0)->Arg(1)->Arg(2);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    TypeRegistryStartup();
    TypeRegistry& registry = *GetTypeRegistry();
    RegisterPlayerClasses(registry);
    RegisterBenchComponents(registry, std::make_integer_sequence<int, 10>());
    // Registration<10> would carry id 91010; it is changed to 90999, the id TypeOfArgument looks
    // up. The missing case thus queries with a real registered type that was never added to the
    // object.
    ClassRegistration missing = Registration<10>();
    missing.classID = 90999;
    RegisterClass(registry, missing);
    InitializeTypes(registry);
    Object::InitializeObjectModel();
    GameObject::InitializeClass();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The objects go while the types and the object model still exist; the shutdown calls below
    // then undo the startup in reverse.
    for (Object* object : GetScene().objects)
        Object::Delete(object);
    GameObject::CleanupClass();
    Object::CleanupObjectModel();
    TypeRegistryCleanup();
    GetMemoryManager().DetachThread();
    return 0;
}
