#pragma once
// The transfers of blob fields in every kind, for the .cpp files that define blob records'
// transfer functions (it includes every transfer kind). A record names its fields through them:
//
//     TransferBlobArray(transfer, m_SampleArray, m_SampleArraySize, "m_SampleArray");  // "vector"
//     TransferStaticArray(transfer, m_DoFArray, "m_DoFArray");                         // "staticvector"
//     TransferOffsetPtr(transfer, m_Clip, "m_Clip");                                   // "OffsetPtr"/"data"
//
// New storage comes from the transfer's current allocator (its user data, set by the blob's
// owner): a read takes storage for a blob array's stored count, zeroed and given the element's
// defaults (earlier storage is not freed), and creates the target of a null offset pointer; a
// write creates default targets the same way, so written data holds every record. Stored counts
// are bounded by the bytes that remain (a refused count reports the stream as corrupted and reads
// as an empty array). A static vector's write emits its capacity; its read keeps at most the
// capacity and passes over the surplus. Without storage (no allocator, or the allocator failed)
// the stored elements are read into a scratch element and dropped.
#include <algorithm>
#include <new>
#include <type_traits>

#include "Runtime/AnimationEvaluation/BlobMemory.h"
#include "Runtime/AnimationEvaluation/OffsetPtr.h"
#include "Runtime/Serialize/TransferKinds.h"

namespace orvane::blob
{
template <class TransferFunction>
memory::Allocator* CurrentAllocator(TransferFunction& transfer)
{
    return static_cast<memory::Allocator*>(transfer.GetUserData());
}

template <class T>
T* NewBlobElements(memory::Allocator* allocator, uint64_t count)
{
    if (allocator == nullptr || count == 0)
        return nullptr;
    void* memory = allocator->Allocate(count * sizeof(T), alignof(T));
    if (memory == nullptr)
        return nullptr;
    T* elements = static_cast<T*>(memory);
    for (uint64_t i = 0; i < count; ++i)
        new (elements + i) T{};
    return elements;
}

// The minimum stored bytes of one element of the checked reader's current array.
inline uint64_t StoredElementSize(CheckedBinaryReader& reader)
{
    const TypeTreeIterator array = reader.GetCurrentStoredNode();
    const TypeTreeIterator size = array.IsNull() ? TypeTreeIterator() : array.FirstChild();
    const TypeTreeIterator element = size.IsNull() ? TypeTreeIterator() : size.NextSibling();
    if (element.IsNull())
        return 1;
    const int32_t bytes = element.GetNode().m_ByteSize;
    return bytes > 0 ? static_cast<uint64_t>(bytes) : 1;
}

// The checked reader's stored count of its current array, if it fits the bytes after it.
inline bool CheckedCountFits(CheckedBinaryReader& reader, int32_t count)
{
    if (count < 0)
        return false;
    const uint64_t start = reader.GetCurrentPosition() + 4;
    const uint64_t end = reader.GetCachedReader().GetRangeEnd();
    const uint64_t remaining = start < end ? end - start : 0;
    return static_cast<uint64_t>(count) * StoredElementSize(reader) <= remaining;
}

template <class T>
struct BlobArrayField
{
    OffsetPtr<T>& ptr;
    uint32_t& count;

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString() { return "vector"; }

    template <class TransferFunction>
    void Resize(TransferFunction& transfer, uint32_t newCount)
    {
        count = newCount;
        ptr.Set(NewBlobElements<T>(CurrentAllocator(transfer), newCount));
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        {
            int32_t size = 0;
            transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
            T element{};
            transfer.Transfer(ptr.IsNull() || count == 0 ? element : ptr[0], "data");
            transfer.EndArrayTransfer();
        }
        else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
        {
            int32_t size = ptr.IsNull() ? 0 : static_cast<int32_t>(count);
            transfer.TransferBasicData(size);
            for (int32_t i = 0; i < size; ++i)
                transfer.Transfer(ptr[i], "data");
        }
        else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead>)
        {
            const int32_t stored = transfer.ReadAndCheckCount(SerializeTraits<T>::kMinimumStreamedSize);
            Resize(transfer, stored > 0 ? static_cast<uint32_t>(stored) : 0);
            if (ptr.IsNull())
            {
                count = 0;
                T scratch{};
                for (int32_t i = 0; i < stored; ++i)
                    transfer.Transfer(scratch, "data");
                return;
            }
            for (uint32_t i = 0; i < count; ++i)
                transfer.Transfer(ptr[i], "data");
        }
        else if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
        {
            int32_t stored = 0;
            if (!transfer.BeginArrayTransfer("Array", "Array", stored))
                return;
            if (!CheckedCountFits(transfer, stored))
            {
                transfer.GetCachedReader().ReportCorrupted();
                stored = 0;
            }
            Resize(transfer, static_cast<uint32_t>(stored));
            if (ptr.IsNull())
            {
                count = 0;
                T scratch{};
                for (int32_t i = 0; i < stored; ++i)
                    transfer.Transfer(scratch, "data");
            }
            else
            {
                for (uint32_t i = 0; i < count; ++i)
                    transfer.Transfer(ptr[i], "data");
            }
            transfer.EndArrayTransfer();
        }
    }
};

template <class T, size_t N>
struct StaticArrayField
{
    T (&data)[N];

    static constexpr bool kMightContainPPtr = false;
    static constexpr uint32_t kMinimumStreamedSize = 4;
    static const char* GetTypeString() { return "staticvector"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
        {
            int32_t size = 0;
            transfer.BeginArrayTransfer("Array", "Array", &size, kNoTransferFlags);
            transfer.Transfer(data[0], "data");
            transfer.EndArrayTransfer();
        }
        else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
        {
            int32_t size = static_cast<int32_t>(N);
            transfer.TransferBasicData(size);
            for (T& element : data)
                transfer.Transfer(element, "data");
        }
        else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead>)
        {
            const int32_t stored = transfer.ReadAndCheckCount(SerializeTraits<T>::kMinimumStreamedSize);
            T scratch{};
            for (int32_t i = 0; i < stored; ++i)
                transfer.Transfer(static_cast<size_t>(i) < N ? data[i] : scratch, "data");
        }
        else if constexpr (std::is_same_v<TransferFunction, CheckedBinaryReader>)
        {
            int32_t stored = 0;
            if (!transfer.BeginArrayTransfer("Array", "Array", stored))
                return;
            if (!CheckedCountFits(transfer, stored))
            {
                transfer.GetCachedReader().ReportCorrupted();
                stored = 0;
            }
            // The surplus is passed over by the stored layout's positions.
            const int32_t kept = std::min<int32_t>(stored, static_cast<int32_t>(N));
            for (int32_t i = 0; i < kept; ++i)
                transfer.Transfer(data[i], "data");
            transfer.EndArrayTransfer();
        }
    }
};

template <class T>
struct OffsetPtrField
{
    OffsetPtr<T>& ptr;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "OffsetPtr"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        T scratch{};
        T* target = ptr.Get();
        if (target == nullptr)
        {
            if constexpr (!std::is_same_v<TransferFunction, TypeTreeBuilder>)
            {
                target = NewBlobElements<T>(CurrentAllocator(transfer), 1);
                ptr.Set(target);
            }
        }
        transfer.Transfer(target != nullptr ? *target : scratch, "data");
    }
};

template <class TransferFunction, class T>
void TransferBlobArray(TransferFunction& transfer, OffsetPtr<T>& ptr, uint32_t& count, const char* name)
{
    BlobArrayField<T> field{ptr, count};
    transfer.Transfer(field, name);
}

template <class TransferFunction, class T, size_t N>
void TransferStaticArray(TransferFunction& transfer, T (&data)[N], const char* name)
{
    StaticArrayField<T, N> field{data};
    transfer.Transfer(field, name);
}

template <class TransferFunction, class T>
void TransferOffsetPtr(TransferFunction& transfer, OffsetPtr<T>& ptr, const char* name)
{
    OffsetPtrField<T> field{ptr};
    transfer.Transfer(field, name);
}
}  // namespace orvane::blob
