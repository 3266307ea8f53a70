#include "Runtime/RenderLoops/ForwardPassSort.h"

#include <cstring>
#include <utility>

#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/RenderLoops/RenderLoopSort.h"
#include "Runtime/RenderLoop/RenderNode.h"
#include "Runtime/Lumaform/Shader.h"

namespace
{
constexpr uint32_t kNoGroup = 0xFFFFFu;

uint32_t DistanceBucket(float sortDistance)
{
    uint32_t bits;
    std::memcpy(&bits, &sortDistance, sizeof(bits));
    return bits >> 24;
}

uint32_t LightmapWord(const RenderNode& node)
{
    return static_cast<uint32_t>(node.lightmapIndex) | (static_cast<uint32_t>(node.dynamicLightmapIndex) << 16);
}

int32_t ShaderID(const Shader* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

// -1, 0 or 1 for a before, tied or after b.
template <class T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// What the orders read of a pass, its entry and its node, gathered once per pass so that a sort
// compares small records instead of chasing the entries and the (large, scattered) nodes.
struct PassSortKey
{
    ForwardPassEntry pass;
    uint32_t sortingValue;   // the entry's, compared unsigned
    int32_t renderQueue;
    uint32_t batchingKey;
    int32_t typeWord;
    uint32_t distanceBucket;
    uint32_t lightmapWord;
    int32_t shaderID;
    uint32_t staticBatchWord;
    float sortDistance;
    uint32_t groupWord;
    uint32_t nodeIndex;
    uint16_t materialIndex;
    uint16_t staticBatchFirstSubMesh;
    uint16_t canvasOrder;
    bool staticallyBatched;
};

PassSortKey MakeKey(const ForwardPassSortInput& input, const ForwardPassEntry& pass)
{
    const RenderObjectEntry& e = input.entries[pass.entryIndex];
    const RenderNode& n = input.nodes[e.nodeIndex];
    PassSortKey k;
    k.pass = pass;
    k.sortingValue = static_cast<uint32_t>(e.sortingValue);
    k.renderQueue = e.renderQueue;
    k.batchingKey = e.batchingKey;
    k.typeWord = static_cast<int32_t>(n.typeWord);
    k.distanceBucket = DistanceBucket(e.sortDistance);
    k.lightmapWord = LightmapWord(n);
    k.shaderID = ShaderID(e.shader);
    k.staticBatchWord = e.staticBatchWord;
    k.sortDistance = e.sortDistance;
    k.groupWord = e.groupWord;
    k.nodeIndex = e.nodeIndex;
    k.materialIndex = e.materialIndex;
    k.staticBatchFirstSubMesh = n.staticBatchFirstSubMesh;
    k.canvasOrder = n.canvasOrder;
    k.staticallyBatched = n.IsStaticallyBatched();
    return k;
}

// Sorting value (unsigned), then render queue: the head of both orders.
int CompareSortingValueAndQueue(const PassSortKey& a, const PassSortKey& b)
{
    if (const int c = Compare(a.sortingValue, b.sortingValue))
        return c;
    return Compare(a.renderQueue, b.renderQueue);
}

// The state rules both orders end with: first passes first; static-batch ranges before other
// nodes, among themselves by batching key, type word and first sub-mesh; then the distance bucket
// (with distance sorting), lightmaps, shader, batching key and pass index.
int CompareBatchesAndState(bool distanceSort, const PassSortKey& a, const PassSortKey& b)
{
    const bool fa = (a.pass.flags & kForwardPassFirst) != 0, fb = (b.pass.flags & kForwardPassFirst) != 0;
    if (fa != fb)
        return fa ? -1 : 1;
    if (a.staticallyBatched != b.staticallyBatched)
        return a.staticallyBatched ? -1 : 1;
    if (a.staticallyBatched)
    {
        if (a.batchingKey != b.batchingKey)
            return Compare(a.batchingKey, b.batchingKey);
        if (const int c = Compare(a.typeWord, b.typeWord))
            return c;
        return Compare(a.staticBatchFirstSubMesh, b.staticBatchFirstSubMesh);
    }
    if (distanceSort)
        if (const int c = Compare(a.distanceBucket, b.distanceBucket))
            return c;
    if (const int c = Compare(a.lightmapWord, b.lightmapWord))
        return c;
    if (const int c = Compare(a.shaderID, b.shaderID))
        return c;
    if (const int c = Compare(a.batchingKey, b.batchingKey))
        return c;
    return Compare(a.pass.flags & kForwardPassIndexMask, b.pass.flags & kForwardPassIndexMask);
}

// The opaque order as one 320-bit key compared word by word: sorting value, queue, first passes
// first, static-batch ranges first; then for ranges their batching key, type word and first
// sub-mesh, for other nodes the distance bucket (with distance sorting), lightmaps, shader, batching
// key and pass index; then for both the static-batch word (descending), the sort distance (nearer
// first), the canvas order (descending) and the entry index. Two static-batch ranges that tie on
// every rule keep no defined order; the last rules serve the other nodes.
struct OpaqueSortKey
{
    uint64_t words[5];
    ForwardPassEntry pass;
};

// Appends fields of up to 32 bits to the key, most significant first.
class KeyWriter
{
public:
    explicit KeyWriter(uint64_t* words) : m_Words(words) {}
    void Put(uint32_t value, int32_t bits)
    {
        const uint64_t v = static_cast<uint64_t>(value) & ((uint64_t{1} << bits) - 1);
        const int32_t word = m_Position / 64, room = 64 - m_Position % 64;
        if (bits <= room)
            m_Words[word] |= v << (room - bits);
        else
        {
            m_Words[word] |= v >> (bits - room);
            m_Words[word + 1] |= v << (64 - (bits - room));
        }
        m_Position += bits;
    }

private:
    uint64_t* m_Words;
    int32_t m_Position = 0;
};

// Floats as unsigned words in the same order (both zeros equal).
uint32_t OrderedBits(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : (bits | 0x80000000u);
}

// Written in place: a key returned by value is copied out of the words just written piecewise,
// a copy that waits for each of those writes.
void MakeOpaqueKey(const ForwardPassSortInput& input, const ForwardPassEntry& pass, OpaqueSortKey& key)
{
    const PassSortKey k = MakeKey(input, pass);
    key = OpaqueSortKey{{0, 0, 0, 0, 0}, pass};
    KeyWriter w(key.words);
    w.Put(k.sortingValue, 32);
    w.Put(static_cast<uint32_t>(k.renderQueue) ^ 0x8000u, 16);
    w.Put((pass.flags & kForwardPassFirst) != 0 ? 0 : 1, 1);
    w.Put(k.staticallyBatched ? 0 : 1, 1);
    w.Put(0, 14);
    if (k.staticallyBatched)
    {
        w.Put(k.batchingKey, 32);
        w.Put(static_cast<uint32_t>(k.typeWord) ^ 0x80000000u, 32);
        w.Put(k.staticBatchFirstSubMesh, 16);
        w.Put(0, 32);
    }
    else
    {
        w.Put(input.distanceSort ? k.distanceBucket : 0, 8);
        w.Put(k.lightmapWord, 32);
        w.Put(static_cast<uint32_t>(k.shaderID) ^ 0x80000000u, 32);
        w.Put(k.batchingKey, 32);
        w.Put(pass.flags & kForwardPassIndexMask, 8);
    }
    w.Put(~k.staticBatchWord, 32);
    w.Put(~OrderedBits(k.sortDistance), 32);
    w.Put(~static_cast<uint32_t>(k.canvasOrder), 16);
    w.Put(pass.entryIndex, 32);   // the last word holds the entry index alone
}

// The keys as 320-bit unsigned numbers: -1, 0 or 1.
int32_t CompareOpaqueKeys(const OpaqueSortKey& a, const OpaqueSortKey& b)
{
    for (int32_t i = 0; i < 5; ++i)
        if (a.words[i] != b.words[i])
            return a.words[i] < b.words[i] ? -1 : 1;
    return 0;
}

bool OpaqueKeyLess(const OpaqueSortKey& a, const OpaqueSortKey& b) { return CompareOpaqueKeys(a, b) < 0; }

constexpr size_t kRadixSortMinimum = 64;

// Orders the opaque keys as 320-bit unsigned numbers, leaving the order in `order` (indices into
// keys): a stable least-significant-first radix sort over the bytes, skipping every byte all keys
// share. A frame's keys differ in a few bytes only (the distance, a few batching keys and buckets,
// the entry index), so this moves 32-bit indices through about ten passes where a comparison sort
// compares 56-byte keys some n log n times. When the keys come in the order of their entry index
// (the last word alone, see MakeOpaqueKey) its bytes need no passes, the sort being stable. Short
// lists take the comparison sort.
void SortOpaqueKeys(const OpaqueSortKey* keys, size_t count, bool inEntryOrder, dynamic_array<uint32_t>& order)
{
    constexpr int32_t kWords = 5, kDigits = kWords * 8;
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = static_cast<uint32_t>(i);
    if (count < kRadixSortMinimum)
    {
        SortRenderLoopList(order.data(), order.data() + count,
                           [keys](uint32_t a, uint32_t b) { return OpaqueKeyLess(keys[a], keys[b]); });
        return;
    }
    uint64_t differs[kWords] = {};
    for (size_t i = 1; i < count; ++i)
        for (int32_t w = 0; w < kWords; ++w)
            differs[w] |= keys[i].words[w] ^ keys[0].words[w];
    if (inEntryOrder)
        differs[kWords - 1] = 0;
    // The varying bytes, least significant first, as bit positions into their word.
    int32_t digitWord[kDigits], digitShift[kDigits], digitCount = 0;
    for (int32_t w = kWords - 1; w >= 0; --w)
        for (int32_t shift = 0; shift < 64; shift += 8)
            if (((differs[w] >> shift) & 0xFFu) != 0)
            {
                digitWord[digitCount] = w;
                digitShift[digitCount++] = shift;
            }
    dynamic_array<uint32_t> counts(MemLabel::TempJobAlloc);
    counts.resize_initialized(static_cast<size_t>(digitCount) * 256, 0);
    for (size_t i = 0; i < count; ++i)
        for (int32_t d = 0; d < digitCount; ++d)
            ++counts[d * 256 + ((keys[i].words[digitWord[d]] >> digitShift[d]) & 0xFFu)];
    dynamic_array<uint32_t> other(MemLabel::TempJobAlloc);
    other.resize_uninitialized(count);
    uint32_t* from = order.data();
    uint32_t* to = other.data();
    for (int32_t d = 0; d < digitCount; ++d)
    {
        uint32_t* offsets = &counts[d * 256];
        uint32_t sum = 0;
        for (int32_t b = 0; b < 256; ++b)
        {
            const uint32_t n = offsets[b];
            offsets[b] = sum;
            sum += n;
        }
        const int32_t word = digitWord[d], shift = digitShift[d];
        for (size_t i = 0; i < count; ++i)
        {
            const uint32_t k = from[i];
            to[offsets[(keys[k].words[word] >> shift) & 0xFFu]++] = k;
        }
        std::swap(from, to);
    }
    if (from != order.data())
        std::memcpy(order.data(), from, count * sizeof(uint32_t));
}

// Whether order (an earlier sort's) is the sorted order of these keys: every index in range and each
// key below the next, or equal to it with the lower index (the sort is stable). A chain that rises
// strictly that way visits each index once, so it is the one order the radix sort gives.
bool IsSortedOrder(const OpaqueSortKey* keys, size_t count, const dynamic_array<uint32_t>& order)
{
    if (order.size() != count || count == 0 || order[0] >= count)
        return false;
    uint32_t previous = order[0];
    for (size_t i = 1; i < count; ++i)
    {
        const uint32_t next = order[i];
        if (next >= count)
            return false;
        const int32_t c = CompareOpaqueKeys(keys[previous], keys[next]);
        if (c > 0 || (c == 0 && previous >= next))
            return false;
        previous = next;
    }
    return true;
}

bool TransparentLess(bool distanceSort, const PassSortKey& a, const PassSortKey& b)
{
    if (const int c = CompareSortingValueAndQueue(a, b))
        return c < 0;
    if (const int c = Compare(a.sortDistance, b.sortDistance))   // farther first
        return c < 0;
    if (a.groupWord != b.groupWord && !((a.groupWord >> 12) == kNoGroup && (b.groupWord >> 12) == kNoGroup))
        return a.groupWord < b.groupWord;
    if (const int c = Compare(a.canvasOrder, b.canvasOrder))
        return c < 0;
    if (a.nodeIndex == b.nodeIndex && a.batchingKey != b.batchingKey)
        if (const int c = Compare(a.materialIndex, b.materialIndex))
            return c < 0;
    if (const int c = CompareBatchesAndState(distanceSort, a, b))
        return c < 0;
    return a.pass.entryIndex < b.pass.entryIndex;
}

// Sorts the passes by their keys (the opaque keys end in the entry index; so does the
// transparent order, so any correct sort gives the same list).
template <class Key, class MakeKeyFunction, class Less>
void SortPasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count, MakeKeyFunction make, Less less)
{
    dynamic_array<Key> keys(MemLabel::TempJobAlloc);
    keys.reserve(count);
    for (size_t i = 0; i < count; ++i)
        keys.push_back(make(input, passes[i]));
    SortRenderLoopList(keys.data(), keys.data() + count, less);
    for (size_t i = 0; i < count; ++i)
        passes[i] = keys[i].pass;
}

struct SortJob
{
    ForwardPassSortInput input;
    ForwardPassEntry* passes;
    size_t count;
    bool opaque;
};

void RunSortJob(void* userData)
{
    SortJob* job = static_cast<SortJob*>(userData);
    if (job->opaque)
        SortForwardOpaquePasses(job->input, job->passes, job->count);
    else
        SortForwardTransparentPasses(job->input, job->passes, job->count);
    VEXRA_DELETE(job, MemLabel::TempJobAlloc);
}

void ScheduleSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes, size_t count,
                  bool opaque)
{
    SortJob* job = VEXRA_NEW(SortJob, MemLabel::TempJobAlloc)(SortJob{input, passes, count, opaque});
    ScheduleJob(fenceOut, &RunSortJob, job);
}

// The opaque sort, trying lastOrder first when given (SortForwardOpaquePassesFromLastOrder).
void SortOpaquePasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count,
                      dynamic_array<uint32_t>* lastOrder)
{
    dynamic_array<OpaqueSortKey> keys(MemLabel::TempJobAlloc);
    keys.resize_uninitialized(count);
    bool inEntryOrder = true;
    for (size_t i = 0; i < count; ++i)
    {
        MakeOpaqueKey(input, passes[i], keys[i]);
        inEntryOrder = inEntryOrder && (i == 0 || passes[i - 1].entryIndex <= passes[i].entryIndex);
    }
    if (count < kRadixSortMinimum)
        lastOrder = nullptr;
    dynamic_array<uint32_t> ownOrder(MemLabel::TempJobAlloc);
    dynamic_array<uint32_t>& order = lastOrder != nullptr ? *lastOrder : ownOrder;
    if (lastOrder == nullptr || !IsSortedOrder(keys.data(), count, order))
        SortOpaqueKeys(keys.data(), count, inEntryOrder, order);
    for (size_t i = 0; i < count; ++i)
        passes[i] = keys[order[i]].pass;
}
}  // namespace

bool ComputeDistanceSorting(int32_t opaqueSortMode, bool frontToBackUnneeded)
{
    if (opaqueSortMode == 1)
        return true;
    return opaqueSortMode == 0 && !frontToBackUnneeded;
}

bool ForwardOpaquePassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    OpaqueSortKey keyA, keyB;
    MakeOpaqueKey(input, a, keyA);
    MakeOpaqueKey(input, b, keyB);
    return OpaqueKeyLess(keyA, keyB);
}

bool ForwardTransparentPassLess(const ForwardPassSortInput& input, const ForwardPassEntry& a, const ForwardPassEntry& b)
{
    return TransparentLess(input.distanceSort, MakeKey(input, a), MakeKey(input, b));
}

void SortForwardOpaquePasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count)
{
    SortOpaquePasses(input, passes, count, nullptr);
}

void SortForwardOpaquePassesFromLastOrder(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count,
                                          dynamic_array<uint32_t>& lastOrder)
{
    SortOpaquePasses(input, passes, count, &lastOrder);
}

void SortForwardTransparentPasses(const ForwardPassSortInput& input, ForwardPassEntry* passes, size_t count)
{
    const bool distanceSort = input.distanceSort;
    SortPasses<PassSortKey>(input, passes, count, &MakeKey, [distanceSort](const PassSortKey& a, const PassSortKey& b) {
        return TransparentLess(distanceSort, a, b);
    });
}

void ScheduleForwardOpaqueSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                               size_t count)
{
    ScheduleSort(input, fenceOut, passes, count, true);
}

void ScheduleForwardTransparentSort(const ForwardPassSortInput& input, JobFence& fenceOut, ForwardPassEntry* passes,
                                    size_t count)
{
    ScheduleSort(input, fenceOut, passes, count, false);
}
