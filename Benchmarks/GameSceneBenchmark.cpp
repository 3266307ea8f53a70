// The scene layer's child search and text reader, each against its peer measured in the same run:
// - TransformPathHelper::FindChild of the last leaf of a 2,000-node hierarchy (a tree of fan-out 5,
//   the name found last in the depth-first order) against a plain recursive walk over the same
//   native transforms comparing names; goal: at most 1.5x. The same nodes visited through the
//   managed interface with no name compared are set against the plain walk too (FindChild's floor).
// - TextAssetByteReader::ReadDictionary of a 1 MB key/value file against std::getline over the
//   same bytes, splitting each line at its first "=", trimming both sides and storing the pair in
//   a std::unordered_map; goal: at most 3x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "Benchmarks/GameBenchmarkMain.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Game/Scene/Effects/TransformPathHelper.h"
#include "Game/Scene/TextAssetByteReader.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
constexpr int kNodes = 2000;
constexpr int kFanOut = 5;

Transform* gRoot = nullptr;
std::string gLastName;
std::string gText;
uint32_t gKeptBytes = 0;

// A breadth-first tree of kNodes nodes under a root, kFanOut children each; the last node made is
// the deepest, last leaf.
void PrepareTree()
{
    std::vector<Transform*> nodes;
    GameObject* root = CreateGameObject("Root");
    gRoot = static_cast<Transform*>(root->GetTransform());
    nodes.push_back(gRoot);
    for (int i = 1; i < kNodes; ++i)
    {
        const std::string name = "Node" + std::to_string(i);
        GameObject* node = CreateGameObject(name.c_str());
        static_cast<Transform*>(node->GetTransform())->SetParent(nodes[size_t((i - 1) / kFanOut)], kLocalPositionStays);
        nodes.push_back(static_cast<Transform*>(node->GetTransform()));
        gLastName = name;
    }
}

// About 1 MB of "key = value" lines.
void PrepareText()
{
    for (int i = 0; gText.size() < (1u << 20); ++i)
        gText += "text.key" + std::to_string(i) + " = The localised text number " + std::to_string(i) + " of the file\n";
}

void Prepare()
{
    PrepareTree();
    PrepareText();
    auto* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(gText.size()));
    std::memcpy(bytes->Elements(), gText.data(), gText.size());
    gKeptBytes = cv::NewStrongHandle(bytes);
}

void BM_FindChild(benchmark::State& state)
{
    auto* root = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gRoot));
    const cv::Str name(gLastName.c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::TransformPathHelper::FindChild(root, name));
}
BENCHMARK(BM_FindChild)->Repetitions(9)->ReportAggregatesOnly(true);

Transform* PlainFind(Transform& node, const char* name)
{
    for (size_t i = 0; i < node.GetChildrenCount(); ++i)
        if (std::strcmp(node.GetChild(i).GetGameObjectPtr()->GetName(), name) == 0)
            return &node.GetChild(i);
    for (size_t i = 0; i < node.GetChildrenCount(); ++i)
        if (Transform* found = PlainFind(node.GetChild(i), name))
            return found;
    return nullptr;
}

void BM_PlainRecursiveWalk(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainFind(*gRoot, gLastName.c_str()));
}
BENCHMARK(BM_PlainRecursiveWalk)->Repetitions(9)->ReportAggregatesOnly(true);

// The managed interface's share of FindChild: every node visited through the script-facing
// transform (its child count, each child's wrapper) as FindChild visits them, with no name
// compared. FindChild costs this plus its Find a parent (the names compared natively).
int32_t CountThroughWrappers(VexraEngine::Transform* node)
{
    const int32_t count = node->get_childCount();
    int32_t visited = 1;
    for (int32_t i = 0; i < count; ++i)
        visited += CountThroughWrappers(node->GetChild(i));
    return visited;
}

void BM_ManagedChildWalk(benchmark::State& state)
{
    auto* root = static_cast<VexraEngine::Transform*>(Scripting::WrapperForObject(gRoot));
    for (auto _ : state)
        benchmark::DoNotOptimize(CountThroughWrappers(root));
}
BENCHMARK(BM_ManagedChildWalk)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadDictionary(benchmark::State& state)
{
    auto* bytes = static_cast<cv::Array<uint8_t>*>(cv::HandleTarget(gKeptBytes));
    for (auto _ : state)
    {
        Game::TextAssetByteReader* reader = Game::TextAssetByteReader::FromBytes(bytes);
        benchmark::DoNotOptimize(reader->ReadDictionary());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gText.size()));
}
BENCHMARK(BM_ReadDictionary)->Repetitions(9)->ReportAggregatesOnly(true);

std::string TrimmedPart(const std::string& line, size_t from, size_t to)
{
    while (from < to && (line[from] == ' ' || line[from] == '\t'))
        ++from;
    while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t' || line[to - 1] == '\r'))
        --to;
    return line.substr(from, to - from);
}

void BM_GetlineSplit(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unordered_map<std::string, std::string> pairs;
        std::istringstream in(gText);
        std::string line;
        while (std::getline(in, line))
        {
            const size_t separator = line.find('=');
            if (separator == std::string::npos)
                continue;
            pairs[TrimmedPart(line, 0, separator)] = TrimmedPart(line, separator + 1, line.size());
        }
        benchmark::DoNotOptimize(pairs.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(gText.size()));
}
BENCHMARK(BM_GetlineSplit)->Repetitions(9)->ReportAggregatesOnly(true);
}  // namespace

int main(int argc, char** argv)
{
    return RunGameBenchmarks(argc, argv, {.program = "GameSceneBenchmark", .prepare = &Prepare, .run = [](int count, char** values) {
                                              return RunInterleavedComparisons(
                                                  "GameSceneBenchmark", count, values,
                                                  {{"BM_FindChild", "BM_PlainRecursiveWalk"},
                                                   {"BM_ManagedChildWalk", "BM_PlainRecursiveWalk"},
                                                   {"BM_ReadDictionary", "BM_GetlineSplit"}});
                                          }});
}
