#pragma once
// Blob records through every transfer kind, for the tests of the animation constants: write,
// plain and byte-swapped read (the swapped bytes made from the record's own type tree), the
// checked read against a (possibly edited) type tree, all with a chained allocator as the
// transfer's current allocator.
#include <cstring>
#include <vector>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/ClipMuscle.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/TransferKinds.h"
#include "Runtime/SerializedFileWriter/SerializedFileWriter.h"

using BlobBytes = dynamic_array<uint8_t>;

// The read kinds a stored form goes through: plain and byte-swapped, checked against the stored
// type tree in both byte orders, and the object-cloning read.
struct ReadKind
{
    const char* name;
    bool checked;
    bool swapped;
    TransferOptions options;
};
inline constexpr ReadKind kReadKinds[] = {
    {"binary", false, false, kNoTransferOptions},
    {"swapped", false, true, kSwapEndianess},
    {"checked", true, false, kNoTransferOptions},
    {"checked swapped", true, true, kSwapEndianess},
    {"clone", false, false, kCloneObjectRead | kSkipObjectLinks | kDontRunSerializationCallbacks},
};

template <class T>
BlobBytes WriteBlob(T& value, orvane::memory::Allocator* allocator)
{
    BlobBytes bytes(MemLabel::Test);
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite writer;
    writer.Init(kNoTransferOptions);
    writer.SetUserData(allocator);
    writer.SetCacheWriter(cacher);
    writer.Transfer(value, "Base");
    writer.CompleteWriting();
    return bytes;
}

template <class T>
bool ReadBlob(T& value, const BlobBytes& bytes, orvane::memory::Allocator* allocator,
              TransferOptions options = kNoTransferOptions)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead reader;
    reader.Init(options, MemLabel::Test);
    reader.SetUserData(allocator);
    reader.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    reader.EndReading();
    return !reader.HasFailed();
}

template <class T>
void BlobTypeTree(T& value, TypeTree& tree)
{
    GenerateTypeTreeOfValue(value, "Base", tree);
}

template <class T>
bool ReadBlobChecked(T& value, const BlobBytes& bytes, const TypeTree& tree, orvane::memory::Allocator* allocator,
                     TransferOptions options = kNoTransferOptions)
{
    MemoryCacheReader cacher(bytes);
    CheckedBinaryReader reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, bytes.size(), options, MemLabel::Test);
    reader.SetUserData(allocator);
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(value, "Base");
    reader.EndReading();
    return !reader.HasFailed();
}

// The bytes in the other byte order, by the layout of the tree.
inline BlobBytes Swapped(const BlobBytes& bytes, const TypeTree& tree)
{
    BlobBytes swapped(bytes, MemLabel::Test);
    SwapObjectDataByTypeTree(swapped.data(), swapped.size(), tree);
    return swapped;
}

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Sample data laid out in an allocator: streamed words, dense frames and constants.
struct ClipData
{
    std::vector<uint32_t> streamed;
    uint32_t streamedCurves = 0;
    int32_t denseFrames = 0;
    uint32_t denseCurves = 0;
    float denseRate = 0.0f;
    float denseBegin = 0.0f;
    std::vector<float> dense;
    std::vector<float> constants;
};

template <class T>
inline void FillBlobArray(orvane::memory::Allocator& allocator, OffsetPtr<T>& ptr, uint32_t& count,
                          const std::vector<T>& values)
{
    count = static_cast<uint32_t>(values.size());
    if (values.empty())
        return;
    T* storage = static_cast<T*>(allocator.Allocate(values.size() * sizeof(T), alignof(T)));
    std::memcpy(storage, values.data(), values.size() * sizeof(T));
    ptr.Set(storage);
}

inline orvane::animation::ClipMuscleConstant* BuildMuscleClip(orvane::memory::Allocator& allocator, const ClipData& data)
{
    using namespace orvane::animation;
    ClipMuscleConstant* constant = CreateClipMuscleConstant(allocator);
    Clip& clip = *constant->m_Clip;
    FillBlobArray(allocator, clip.m_StreamedClip.data, clip.m_StreamedClip.dataSize, data.streamed);
    clip.m_StreamedClip.curveCount = data.streamedCurves;
    clip.m_DenseClip.m_FrameCount = data.denseFrames;
    clip.m_DenseClip.m_CurveCount = data.denseCurves;
    clip.m_DenseClip.m_SampleRate = data.denseRate;
    clip.m_DenseClip.m_BeginTime = data.denseBegin;
    FillBlobArray(allocator, clip.m_DenseClip.m_SampleArray, clip.m_DenseClip.m_SampleArraySize, data.dense);
    FillBlobArray(allocator, clip.m_ConstantClip.data, clip.m_ConstantClip.dataSize, data.constants);
    return constant;
}

// One streamed frame: time, key count, then {curve, c0, c1, c2, c3} per key.
struct StreamedKey
{
    uint32_t curve;
    float c0, c1, c2, c3;
};
inline void AppendFrame(std::vector<uint32_t>& words, float time, std::initializer_list<StreamedKey> keys)
{
    words.push_back(FloatBits(time));
    words.push_back(static_cast<uint32_t>(keys.size()));
    for (const StreamedKey& key : keys)
    {
        words.push_back(key.curve);
        for (float c : {key.c0, key.c1, key.c2, key.c3})
            words.push_back(FloatBits(c));
    }
}
