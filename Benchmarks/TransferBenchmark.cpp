// The stream transfers over memory cachers: writing and reading arrays of plain values (one block
// copy in native order, element by element when byte-swapped) and of strings.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"

namespace
{
// Serializes one value into a new byte array. The cacher writes into that array, so
// CompleteWriting has to come before the return for the bytes to be complete.
template <class T>
dynamic_array<uint8_t> Write(T& value)
{
    dynamic_array<uint8_t> bytes(MemLabel::Serialization);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "Base");
    writer.CompleteWriting();
    return bytes;
}

// The mirror of Write: it reads the whole array, from 0 to its size, into value. The options must
// match the byte order of the bytes, because the stream is read as they say.
template <class T>
void Read(const dynamic_array<uint8_t>& bytes, T& value, TransferOptions options)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    reader.EndReading();
}

dynamic_array<Vector3f> MakeVectors(size_t count)
{
    dynamic_array<Vector3f> values(MemLabel::Serialization);
    for (size_t i = 0; i < count; ++i)
        values.push_back(Vector3f(static_cast<float>(i), 1.0f, -2.0f));
    return values;
}

void BM_WriteVector3Array(benchmark::State& state)
{
    dynamic_array<Vector3f> values = MakeVectors(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        dynamic_array<uint8_t> bytes = Write(values);
        benchmark::DoNotOptimize(bytes.data());
    }
    // A vector is three 4-byte floats, so 10,000 of them count as 120,000 bytes. The stream's
    // element count is left out.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 12);
}
BENCHMARK(BM_WriteVector3Array)->Arg(10000);

void BM_ReadVector3Array(benchmark::State& state)
{
    dynamic_array<Vector3f> values = MakeVectors(static_cast<size_t>(state.range(0)));
    dynamic_array<uint8_t> bytes = Write(values);
    // The second argument picks the case: 0 reads the bytes as Write made them, 1 reads a
    // byte-swapped copy prepared before the timing starts.
    const TransferOptions options = state.range(1) != 0 ? kSwapEndianess : kNoTransferOptions;
    if (options & kSwapEndianess)
    {
        // The count and every float are 4-byte words: reversing each gives the big-endian stream.
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        {
            // Copying through a local word avoids reading the byte array through a uint32_t
            // pointer. For 10,000 vectors the loop turns 1 + 30,000 words.
            uint32_t word;
            std::memcpy(&word, bytes.data() + at, 4);
            SwapEndianBytes(word);
            std::memcpy(bytes.data() + at, &word, 4);
        }
    }
    for (auto _ : state)
    {
        // A new array for each pass makes the time include its allocation, as a first load would.
        dynamic_array<Vector3f> copy(MemLabel::Serialization);
        Read(bytes, copy, options);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 12);
}
BENCHMARK(BM_ReadVector3Array)->Args({10000, 0})->Args({10000, 1});

void BM_ReadStringArray(benchmark::State& state)
{
    // Names alternate between 25 characters (even, "Boss") and 22 (odd, "A"), so the reader meets
    // changing lengths. The result is therefore given in strings per second, not bytes.
    dynamic_array<core::string> values(MemLabel::Serialization);
    for (int64_t i = 0; i < state.range(0); ++i)
        values.push_back(core::string("Assets/Prefabs/Enemy_") + core::string(i % 2 ? "A" : "Boss"));
    const dynamic_array<uint8_t> bytes = Write(values);
    for (auto _ : state)
    {
        dynamic_array<core::string> copy(MemLabel::Serialization);
        Read(bytes, copy, kNoTransferOptions);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadStringArray)->Arg(1000);
}  // namespace

BENCHMARK_MAIN();
