// Property sheets and names on their hot paths, each beside its peer in the same run: hashing a
// 20-property sheet against raw XXH32 over the same bytes (goal: within 1.1x), and resolving known
// property names against a std::unordered_map<std::string, int> lookup of the same names (goal: at
// least as fast).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>
#include <xxhash.h>

#include "Runtime/ShaderProperties/ShaderPropertySheet.h"

namespace
{
std::vector<std::string> PropertyNames()
{
    std::vector<std::string> names;
    const char* const base[] = {"_Color", "_MainTex", "_BumpMap", "_Glossiness", "_Metallic", "_EmissionColor",
                                "_Cutoff", "_Parallax", "_OcclusionStrength", "_DetailAlbedoMap"};
    for (int round = 0; round < 10; ++round)
        for (const char* name : base)
            names.push_back(std::string(name) + (round == 0 ? "" : std::to_string(round)));
    return names;
}

void FillSheet(ShaderPropertySheet& sheet)
{
    for (int i = 0; i < 10; ++i)
        sheet.SetFloat(ShaderPropertyName::Find(("_Float" + std::to_string(i)).c_str()), static_cast<float>(i));
    for (int i = 0; i < 8; ++i)
        sheet.SetVector(ShaderPropertyName::Find(("_Vector" + std::to_string(i)).c_str()), Vector4f(1, 2, 3, 4));
    for (int i = 0; i < 2; ++i)
        sheet.SetMatrix(ShaderPropertyName::Find(("_Matrix" + std::to_string(i)).c_str()), Matrix4x4f::identity);
}

void BM_SheetComputeHash(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet);
    for (auto _ : state)
    {
        sheet.ComputeHash();
        benchmark::DoNotOptimize(sheet.GetHash());
    }
}
BENCHMARK(BM_SheetComputeHash);

void BM_RawXXH32SameBytes(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet);
    std::vector<int32_t> names;
    std::vector<uint32_t> descriptors;
    for (int32_t i = 0; i < sheet.GetPropertyCount(); ++i)
    {
        names.push_back(sheet.GetPropertyID(i));
        descriptors.push_back(sheet.GetDescriptor(i));
    }
    std::vector<uint8_t> values(sheet.GetValueData(0), sheet.GetValueData(0) + sheet.GetBufferSize());
    for (auto _ : state)
    {
        const uint32_t h = XXH32(names.data(), names.size() * 4, 0x8F37154Bu);
        const uint32_t layout = XXH32(descriptors.data(), descriptors.size() * 4, h);
        benchmark::DoNotOptimize(XXH32(values.data(), values.size(), layout));
    }
}
BENCHMARK(BM_RawXXH32SameBytes);

void BM_PropertyNameFind(benchmark::State& state)
{
    const std::vector<std::string> names = PropertyNames();
    for (const std::string& name : names)
        ShaderPropertyName::Find(name.c_str());
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ShaderPropertyName::Find(names[i].c_str()));
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_PropertyNameFind);

void BM_UnorderedMapFind(benchmark::State& state)
{
    const std::vector<std::string> names = PropertyNames();
    std::unordered_map<std::string, int> map;
    for (size_t n = 0; n < names.size(); ++n)
        map.emplace(names[n], static_cast<int>(n));
    size_t i = 0;
    for (auto _ : state)
    {
        // The same question from a name text: the key is made from it, as a caller with a text must.
        benchmark::DoNotOptimize(map.find(names[i].c_str())->second);
        i = i + 1 == names.size() ? 0 : i + 1;
    }
}
BENCHMARK(BM_UnorderedMapFind);
}  // namespace

BENCHMARK_MAIN();
