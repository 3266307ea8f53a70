#include "Kits/Substance/Substance.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <vector>

#include "Kits/Substance/SubstanceGraph.h"
#include "Kits/Substance/SubstancePackage.h"

using namespace substance;

namespace
{
std::atomic<uint64_t> g_ComputeCount{0};

constexpr uint32_t kMaxSideLog2 = 12;  // 4096 texels a side
// The most scratch memory one graph's evaluation may take: a graph whose node images at its
// output size need more is refused before anything is allocated.
constexpr uint64_t kScratchLimit = 1ull << 30;
}  // namespace

struct SubstanceLinkerContext
{
    SubstanceUIDCollisionCallback collision = nullptr;
};

struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context = nullptr;
    Package merged;
    std::vector<uint32_t> selection;
    std::vector<uint8_t> linked;
};

struct SubstanceContext
{
    SubstanceCallbacks callbacks{};
};

struct SubstanceHandle
{
    SubstanceContext* context = nullptr;
    Package block;
    // Per graph, each input's current value.
    std::vector<InputValues> values;
    // Per graph, each image input's pixels (copied when set).
    std::vector<InputImages> images;
    // The flat descriptor list: (graph, input) of each input that is not a constant.
    std::vector<std::pair<uint32_t, uint32_t>> descriptors;
    std::vector<uint32_t> pending;
    uint64_t budget = 0;
    uint32_t cores = 1;
    // The node images of the last evaluation, kept for the next one while they fit the memory
    // budget (0: none set), so that each computation does not ask the system for them anew.
    std::vector<Image> scratch;
};

namespace
{
uint64_t ScratchBytes(const std::vector<Image>& images)
{
    uint64_t bytes = 0;
    for (const Image& image : images)
        bytes += image.texels.capacity() * sizeof(float);
    return bytes;
}
}  // namespace

uint32_t substanceLinkerContextInit(SubstanceLinkerContext** context, uint32_t version, uint32_t)
{
    if (context == nullptr || version != kSubstanceLinkerVersion)
        return kSubstanceInvalidArgument;
    *context = new SubstanceLinkerContext();
    return kSubstanceOk;
}

uint32_t substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t slot, void* callback)
{
    if (context == nullptr || slot != kSubstanceLinkerCallbackUIDCollision)
        return kSubstanceInvalidArgument;
    context->collision = reinterpret_cast<SubstanceUIDCollisionCallback>(callback);
    return kSubstanceOk;
}

uint32_t substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
    delete context;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
    if (handle == nullptr || context == nullptr)
        return kSubstanceInvalidArgument;
    *handle = new SubstanceLinkerHandle();
    (*handle)->context = context;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    delete handle;
    return kSubstanceOk;
}

namespace
{
uint32_t NextFreeUid(const std::set<uint32_t>& used)
{
    return used.empty() ? 1 : *used.rbegin() + 1;
}

void CollectUids(const Package& package, std::set<uint32_t>& inputs, std::set<uint32_t>& outputs)
{
    for (const Graph& graph : package.graphs)
    {
        for (const Input& input : graph.inputs)
            inputs.insert(input.uid);
        for (const Output& output : graph.outputs)
            outputs.insert(output.uid);
    }
}

Output* FindOutput(Package& package, uint32_t uid, Graph** graphOut = nullptr)
{
    for (Graph& graph : package.graphs)
        for (Output& output : graph.outputs)
            if (output.uid == uid)
            {
                if (graphOut != nullptr)
                    *graphOut = &graph;
                return &output;
            }
    return nullptr;
}
}  // namespace

uint32_t substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    Package package;
    std::string error;
    if (!ParsePackage(data, size, package, error) || package.linked)
        return kSubstanceInvalidData;
    if (handle->merged.graphs.size() + package.graphs.size() > kMaxGraphs)
        return kSubstanceInvalidData;
    std::set<uint32_t> inputs, outputs;
    CollectUids(handle->merged, inputs, outputs);
    // Colliding uids get the next free value; shuffles inside the graph follow their outputs.
    for (Graph& graph : package.graphs)
    {
        for (Input& input : graph.inputs)
            if (inputs.count(input.uid) != 0)
            {
                const uint32_t fresh = NextFreeUid(inputs);
                if (handle->context->collision != nullptr)
                    handle->context->collision(1, input.uid, fresh);
                input.uid = fresh;
                inputs.insert(fresh);
            }
            else
                inputs.insert(input.uid);
        for (Output& output : graph.outputs)
            if (outputs.count(output.uid) != 0)
            {
                const uint32_t fresh = NextFreeUid(outputs);
                if (handle->context->collision != nullptr)
                    handle->context->collision(0, output.uid, fresh);
                for (Output& other : graph.outputs)
                    for (ShuffleSlot& slot : other.shuffle)
                        if ((other.shuffleFlags & 1) != 0 && slot.sourceUid == output.uid)
                            slot.sourceUid = fresh;
                output.uid = fresh;
                outputs.insert(fresh);
            }
            else
                outputs.insert(output.uid);
        handle->merged.graphs.push_back(std::move(graph));
    }
    handle->linked.clear();
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleSetOutputFormat(SubstanceLinkerHandle* handle, uint32_t* newUid, uint32_t format,
                                              uint32_t sourceUid, uint32_t mipmaps, uint32_t,
                                              const void* shuffle)
{
    if (handle == nullptr || newUid == nullptr || !IsKnownFormat(format) || mipmaps > 16)
        return kSubstanceInvalidArgument;
    Graph* graph = nullptr;
    const Output* source = FindOutput(handle->merged, sourceUid, &graph);
    if (source == nullptr)
        return kSubstanceUnknownUid;
    if (graph->outputs.size() >= kMaxOutputs)
        return kSubstanceInvalidData;
    Output derived = *source;
    derived.format = format;
    derived.mipmaps = mipmaps;
    derived.selected = 0;
    if (shuffle != nullptr)
    {
        uint32_t words[17];
        std::memcpy(words, shuffle, sizeof(words));
        if (words[0] != 0)
        {
            derived.shuffleFlags = 1 | (words[16] != 0 ? 2 : 0);
            for (int c = 0; c < 4; ++c)
            {
                derived.shuffle[c] = {words[c * 4], words[c * 4 + 1], FloatFromBits(words[c * 4 + 2]),
                                      FloatFromBits(words[c * 4 + 3])};
                if (derived.shuffle[c].channel > 3 || FindOutput(handle->merged, derived.shuffle[c].sourceUid) == nullptr)
                    return kSubstanceInvalidArgument;
            }
        }
    }
    std::set<uint32_t> inputs, outputs;
    CollectUids(handle->merged, inputs, outputs);
    derived.uid = NextFreeUid(outputs);
    graph->outputs.push_back(derived);
    *newUid = derived.uid;
    handle->linked.clear();
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    if (mode == kSubstanceSelectUnselectAll)
        handle->selection.clear();
    else if (mode == kSubstanceSelectSelect)
    {
        if (FindOutput(handle->merged, uid) == nullptr)
            return kSubstanceUnknownUid;
        handle->selection.push_back(uid);
    }
    else
        return kSubstanceInvalidArgument;
    return kSubstanceOk;
}

uint32_t substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t uid, const int32_t values[4])
{
    if (handle == nullptr || values == nullptr)
        return kSubstanceInvalidArgument;
    for (Graph& graph : handle->merged.graphs)
        for (Input& input : graph.inputs)
            if (input.uid == uid)
            {
                for (int i = 0; i < 4; ++i)
                    input.defaults[i] = static_cast<uint32_t>(values[i]);
                input.flags |= 1;
                return kSubstanceOk;
            }
    return kSubstanceUnknownUid;
}

uint32_t substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const void** data, size_t* size)
{
    if (handle == nullptr || data == nullptr || size == nullptr)
        return kSubstanceInvalidArgument;
    Package block = handle->merged;
    block.linked = true;
    for (Graph& graph : block.graphs)
        for (Output& output : graph.outputs)
            output.selected =
                std::find(handle->selection.begin(), handle->selection.end(), output.uid) != handle->selection.end();
    handle->linked = WritePackage(block);
    *data = handle->linked.data();
    *size = handle->linked.size();
    return kSubstanceOk;
}

uint32_t substanceContextInit(SubstanceContext** context, const SubstanceCallbacks& callbacks)
{
    if (context == nullptr || callbacks.allocate == nullptr || callbacks.release == nullptr)
        return kSubstanceInvalidArgument;
    *context = new SubstanceContext();
    (*context)->callbacks = callbacks;
    return kSubstanceOk;
}

uint32_t substanceContextRelease(SubstanceContext* context)
{
    delete context;
    return kSubstanceOk;
}

uint32_t substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size,
                             const void*)
{
    if (handle == nullptr || context == nullptr || data == nullptr || (reinterpret_cast<uintptr_t>(data) & 7) != 0)
        return kSubstanceInvalidArgument;
    Package block;
    std::string error;
    if (!ParsePackage(data, size, block, error) || !block.linked)
        return kSubstanceInvalidData;
    auto* created = new SubstanceHandle();
    created->context = context;
    created->block = std::move(block);
    for (uint32_t g = 0; g < created->block.graphs.size(); ++g)
    {
        const Graph& graph = created->block.graphs[g];
        InputValues values(graph.inputs.size());
        for (uint32_t i = 0; i < graph.inputs.size(); ++i)
        {
            std::copy_n(graph.inputs[i].defaults, 4, values[i].begin());
            if ((graph.inputs[i].flags & 1) == 0)
                created->descriptors.emplace_back(g, i);
        }
        created->values.push_back(std::move(values));
        created->images.emplace_back(graph.inputs.size());
    }
    *handle = created;
    return kSubstanceOk;
}

uint32_t substanceHandleRelease(SubstanceHandle* handle)
{
    delete handle;
    return kSubstanceOk;
}

uint32_t substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->descriptors.size())
        return kSubstanceIndexOutOfRange;
    const auto [g, i] = handle->descriptors[index];
    const Input& input = handle->block.graphs[g].inputs[i];
    *desc = {input.uid, input.type, handle->values[g][i].data(), input.identifier.c_str()};
    return kSubstanceOk;
}

uint32_t substanceHandleSetInput(SubstanceHandle* handle, uint32_t flags, uint32_t index, uint32_t type,
                                 const void* value)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->descriptors.size())
        return kSubstanceIndexOutOfRange;
    const auto [g, i] = handle->descriptors[index];
    const Input& input = handle->block.graphs[g].inputs[i];
    if (input.type != type)
        return kSubstanceTypeMismatch;
    if ((flags & kSubstanceInputHint) != 0)
        return kSubstanceOk;
    if (value == nullptr)
        return kSubstanceInvalidArgument;
    if (type == kInputImage)
    {
        // The pixels are copied: the caller may let go of them once this returns.
        const auto& given = *static_cast<const SubstanceImageInput*>(value);
        InputImage& image = handle->images[g][i];
        if (given.width == 0 || given.height == 0)
        {
            image = InputImage();
            return kSubstanceOk;
        }
        if (given.width > kSubstanceMaxImageSide || given.height > kSubstanceMaxImageSide || given.rgba == nullptr)
            return kSubstanceInvalidArgument;
        image.width = given.width;
        image.height = given.height;
        image.rgba.assign(given.rgba, given.rgba + static_cast<size_t>(given.width) * given.height * 4);
        return kSubstanceOk;
    }
    const uint32_t count = InputComponentCount(type);
    std::memcpy(handle->values[g][i].data(), value, count * 4);
    return kSubstanceOk;
}

uint32_t substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count,
                                    const void*)
{
    if (handle == nullptr || (count != 0 && uids == nullptr))
        return kSubstanceInvalidArgument;
    if ((flags & 0xFF) != kSubstanceOutputsByUid)
        return kSubstanceInvalidArgument;
    for (uint32_t k = 0; k < count; ++k)
        if (FindOutput(handle->block, uids[k]) == nullptr)
            return kSubstanceUnknownUid;
    if ((flags & 0x800) != 0)
        return kSubstanceOk;
    handle->pending.insert(handle->pending.end(), uids, uids + count);
    return kSubstanceOk;
}

namespace
{
// The graph's output size ("$outputsize": two log2 sides; 256 x 256 without it) and seed.
uint32_t GraphSettings(const Graph& graph, const InputValues& values, uint32_t& width, uint32_t& height, int32_t& seed)
{
    uint32_t logW = 8, logH = 8;
    seed = 0;
    for (size_t i = 0; i < graph.inputs.size(); ++i)
    {
        if (graph.inputs[i].identifier == "$outputsize" && graph.inputs[i].type == kInputInteger2)
        {
            logW = values[i][0];
            logH = values[i][1];
        }
        else if (graph.inputs[i].identifier == "$randomseed" && graph.inputs[i].type == kInputInteger)
            seed = static_cast<int32_t>(values[i][0]);
    }
    if (logW > kMaxSideLog2 || logH > kMaxSideLog2)
        return kSubstanceBadSize;
    width = 1u << logW;
    height = 1u << logH;
    return kSubstanceOk;
}
}  // namespace

uint32_t substanceHandleStart(SubstanceHandle* handle, uint32_t mode)
{
    if (handle == nullptr || mode != 0)
        return kSubstanceInvalidArgument;
    std::vector<uint32_t> work;
    work.swap(handle->pending);
    const SubstanceCallbacks& callbacks = handle->context->callbacks;
    // Graphs in block order, each evaluated once for all its pushed outputs.
    for (uint32_t g = 0; g < handle->block.graphs.size(); ++g)
    {
        const Graph& graph = handle->block.graphs[g];
        std::vector<const Output*> outputs;
        for (const Output& output : graph.outputs)
            if (std::find(work.begin(), work.end(), output.uid) != work.end())
                outputs.push_back(&output);
        if (outputs.empty())
            continue;
        uint32_t width = 0, height = 0;
        int32_t seed = 0;
        if (const uint32_t code = GraphSettings(graph, handle->values[g], width, height, seed))
            return code;
        if (EvaluationBytes(graph, width, height) > kScratchLimit)
            return kSubstanceOutOfMemory;
        std::vector<Image>& nodes = handle->scratch;
        EvaluateGraph(graph, handle->values[g], handle->images[g], width, height, seed, nodes);
        for (const Output* output : outputs)
        {
            std::vector<uint8_t> levels;
            const uint32_t count =
                EncodeOutputLevels(OutputTexels(graph, *output, nodes), width, height, output->format, output->mipmaps, levels);
            void* buffer = callbacks.allocate(levels.size(), 16, callbacks.user);
            if (buffer == nullptr)
                return kSubstanceOutOfMemory;
            std::memcpy(buffer, levels.data(), levels.size());
            g_ComputeCount.fetch_add(1, std::memory_order_relaxed);
            const SubstanceTexture texture{buffer, levels.size(), width, height, count, output->format};
            if (callbacks.outputCompleted != nullptr)
                callbacks.outputCompleted(handle, output->uid, texture, callbacks.user);
            else
                callbacks.release(buffer, callbacks.user);
        }
    }
    if (handle->budget != 0 && ScratchBytes(handle->scratch) > handle->budget)
        std::vector<Image>().swap(handle->scratch);
    return kSubstanceOk;
}

uint32_t substanceHandleFlush(SubstanceHandle* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    handle->pending.clear();
    return kSubstanceOk;
}

uint32_t substanceHandleSwitchHard(SubstanceHandle* handle, uint32_t, const void* record, const void*, uint32_t)
{
    if (handle == nullptr || record == nullptr)
        return kSubstanceInvalidArgument;
    const auto* bytes = static_cast<const uint8_t*>(record);
    uint32_t cores = 0;
    for (size_t i = 4; i < 36; ++i)
    {
        if (bytes[i] != 9 && bytes[i] != 1 && bytes[i] != 0)
            return kSubstanceInvalidArgument;
        cores += bytes[i] == 9;
    }
    uint64_t budget = 0;
    for (int i = 7; i >= 0; --i)
        budget = (budget << 8) | bytes[kSubstanceHardwareBudgetOffset + i];
    handle->cores = std::max(cores, 1u);
    handle->budget = budget;
    return kSubstanceOk;
}

uint64_t substanceComputeCount()
{
    return g_ComputeCount.load(std::memory_order_relaxed);
}
