// Material copy on write beside its peer in the same run: a render job holds a 20-property
// material's shared record while the main thread writes one float, so the material copies the
// record (its property sheet with names, descriptors and values) and the job's release frees the
// old one; the peer copies the same sheet's three arrays into fresh blocks with memcpy and moves
// the reference counts the same way. Goal: the copy on write within 2x of the plain copy.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/TypeRegistry.h"
#include "Runtime/Player/PlayerClasses.h"
#include "Runtime/Materials/Material.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"

namespace
{
constexpr int kFloats = 10;
constexpr int kVectors = 10;

// A material whose runtime sheet holds 10 floats and 10 colours.
Material* MakeMaterial(int32_t& writtenID)
{
    Material* material = Object::Produce<Material>(MemLabel::Material);
    for (int i = 0; i < kFloats; ++i)
        material->SetFloat(ShaderPropertyName::Find(("_Float" + std::to_string(i)).c_str()), static_cast<float>(i));
    for (int i = 0; i < kVectors; ++i)
        material->SetColor(ShaderPropertyName::Find(("_Color" + std::to_string(i)).c_str()), ColorRGBAf(1, 0.5f, 0.25f, 1));
    writtenID = ShaderPropertyName::Find("_Float3");
    return material;
}

void BM_MaterialCopyOnWrite(benchmark::State& state)
{
    int32_t id = 0;
    Material* material = MakeMaterial(id);
    float value = 0.0f;
    for (auto _ : state)
    {
        SharedMaterialData* held = material->GetSharedMaterialData();   // the render job's reference
        material->SetFloat(id, value);                                  // copies the held record
        value += 1.0f;
        held->Release(MemLabel::Material);                              // the job is done: the old record goes
        benchmark::DoNotOptimize(material->PeekSharedMaterialData());
    }
    if (material->PeekSharedMaterialData()->m_Properties.GetPropertyCount() != kFloats + kVectors)
        state.SkipWithError("the sheet does not hold the 20 properties");
    Object::Delete(material);
}
BENCHMARK(BM_MaterialCopyOnWrite);

// The same sheet's bytes copied by hand: three fresh blocks, memcpy, a count up and a count down;
// the blocks from the C library's allocator, or (useEngineAllocator) from the engine's, whose
// labelled allocations the material's copy makes.
template <bool useEngineAllocator>
void PlainSheetCopy(benchmark::State& state)
{
    const auto allocate = [](size_t size) {
        return useEngineAllocator ? VEXRA_MALLOC_ALIGNED(MemLabel::Material, size, 16) : std::malloc(size);
    };
    const auto release = [](void* block) {
        if (useEngineAllocator)
            VEXRA_FREE(MemLabel::Material, block);
        else
            std::free(block);
    };
    int32_t id = 0;
    Material* material = MakeMaterial(id);
    const ShaderPropertySheet& sheet = material->PeekSharedMaterialData()->m_Properties;
    const size_t count = static_cast<size_t>(sheet.GetPropertyCount());
    std::vector<int32_t> names(count);
    std::vector<uint32_t> descriptors(count);
    for (size_t i = 0; i < count; ++i)
    {
        names[i] = sheet.GetPropertyID(static_cast<int32_t>(i));
        descriptors[i] = sheet.GetDescriptor(static_cast<int32_t>(i));
    }
    const std::vector<uint8_t> values(sheet.GetValueData(0), sheet.GetValueData(0) + sheet.GetBufferSize());
    std::atomic<int32_t> references{1};
    float value = 0.0f;
    for (auto _ : state)
    {
        references.fetch_add(1, std::memory_order_relaxed);
        void* copiedNames = allocate(names.size() * sizeof(int32_t));
        void* copiedDescriptors = allocate(descriptors.size() * sizeof(uint32_t));
        uint8_t* copiedValues = static_cast<uint8_t*>(allocate(values.size()));
        std::memcpy(copiedNames, names.data(), names.size() * sizeof(int32_t));
        std::memcpy(copiedDescriptors, descriptors.data(), descriptors.size() * sizeof(uint32_t));
        std::memcpy(copiedValues, values.data(), values.size());
        std::memcpy(copiedValues + 12, &value, sizeof(value));
        value += 1.0f;
        benchmark::DoNotOptimize(copiedValues);
        references.fetch_sub(1, std::memory_order_acq_rel);
        release(copiedNames);
        release(copiedDescriptors);
        release(copiedValues);
    }
    Object::Delete(material);
}
void BM_PlainSheetCopy(benchmark::State& state) { PlainSheetCopy<false>(state); }
BENCHMARK(BM_PlainSheetCopy);
void BM_PlainSheetCopyEngineAllocator(benchmark::State& state) { PlainSheetCopy<true>(state); }
BENCHMARK(BM_PlainSheetCopyEngineAllocator);
}  // namespace

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::CurrentThreadID());
    GetMemoryManager().AttachMainThread();
    InitializeFastPropertyNames();
    TypeRegistryStartup();
    RegisterPlayerClasses(*GetTypeRegistry());
    InitializeTypes(*GetTypeRegistry());
    Object::InitializeObjectModel();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    Object::CleanupObjectModel();
    TypeRegistryCleanup();
    CleanupFastPropertyNames();
    GetMemoryManager().RunFrameMaintenance(true);
    GetMemoryManager().DetachThread();
    return 0;
}
