#pragma once
// CheckedBinaryReader: reads an object stored with another layout than the running one, field by
// field against the stored type tree. Each field the transfer function asks for is looked up by
// name (or by an old name registered with RegisterFieldNameConversion) among the stored children,
// its position is computed from the stored layout, and its bytes are read there. A field the data
// lacks keeps its value; a stored field nobody asks for is skipped; a primitive stored with
// another type goes through the converter registered for the pair of type names.
//
//     CheckedBinaryReader reader;
//     CachedReader& cache = reader.Init(storedTree.Root(), start, size, options, label);
//     cache.InitRead(cacher, start, size);
//     ReadObjectChecked(object, reader);   // Runtime/Objects/ObjectTransfer.h
//     reader.EndReading();
//
// Stored element counts and string lengths are bounded by the bytes left in the object's range;
// a refused count reports the stream as corrupted and leaves the container empty, and so does a
// count whose container the allocator cannot grow to (after the memory manager's report).
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/FieldNameConversion.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferBase.h"
#include "Runtime/Serialize/TypeTree.h"

class CheckedBinaryReader;

// Reads the stored value at the reader's current field and stores it, converted, at data.
using ConversionFunction = bool (*)(void* data, CheckedBinaryReader& reader);

// Results of CheckedBinaryReader::BeginTransfer.
enum : int
{
    kFieldAbsent = 0,
    kFieldOtherType = -1,
    kFieldMatches = 1,
    kFieldMatchesFastPath = 2,
};

class CheckedBinaryReader : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindCheckedBinaryRead;

    CheckedBinaryReader();
    ~CheckedBinaryReader();
    CheckedBinaryReader(const CheckedBinaryReader&) = delete;
    CheckedBinaryReader& operator=(const CheckedBinaryReader&) = delete;

    // The stored root, the object's byte range, the options (kSwapEndianess: big-endian data)
    // and the label of containers it fills. Returns the cached reader to attach.
    CachedReader& Init(TypeTreeIterator storedRoot, uint64_t start, uint64_t byteCount, TransferOptions options, MemoryLabel label);
    uint64_t EndReading() { return m_Cache.End(); }
    CachedReader& GetCachedReader() { return m_Cache; }
    bool HasFailed() const { return m_Cache.IsOutOfBounds(); }

    TransferKind GetTransferKind() const { return kKind; }
    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool ConvertEndianess() const { return m_Swap; }
    // Whether the last field ended (present in the stored data).
    bool DidReadLastField() const { return m_DidRead; }

    // The protocol.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags = kNoTransferFlags)
    {
        constexpr bool kBasic = std::is_arithmetic_v<T>;
        ConversionFunction converter = nullptr;
        const int result = BeginTransfer(name, typeName, kBasic ? &converter : nullptr, !kBasic);
        if (result == kFieldAbsent)
            return;
        if (result == kFieldOtherType)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    // One value at the current field's stored position.
    template <class T>
    void TransferBasicData(T& data)
    {
        ReadCurrentValue(&data, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(data);
    }
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferStringData(core::string& data);
    void TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);
    void Align() {}
    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsStoredVersion(int version) const;
    bool IsStoredVersionAtMost(int version) const;
    void SetCurrentTypeName(const char* typeName);

    // The node operations.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter, bool acceptAnyType);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();

    // The current field: its stored node and the absolute position of its bytes.
    TypeTreeIterator GetCurrentStoredNode() const;
    uint64_t GetCurrentPosition() const;
    const char* GetCurrentRequestedType() const;
    // Reads size bytes at the current field's position (no byte swapping).
    void ReadCurrentValue(void* data, size_t size);

private:
    struct PositionFrame
    {
        TypeTreeIterator node;
        const char* requestedType;
        uint64_t position;
        int expectedVersion;
        TypeTreeIterator searchNode;
        uint64_t searchPosition;
    };
    struct ArrayFrame
    {
        int32_t counter;
        int32_t cachedIndex;
        uint64_t cachedPosition;
    };

    // The position after a stored node's data at position.
    uint64_t SkipStoredField(TypeTreeIterator node, uint64_t position);
    // Reads a stored int32 at an absolute position (swapped for big-endian data).
    int32_t ReadInt32At(uint64_t position);
    // Whether count elements of the stored element node can lie in the bytes left after position.
    bool CheckStoredCount(int32_t count, TypeTreeIterator element, uint64_t position);
    bool MatchesName(TypeTreeIterator child, const char* name, const char* const* oldNames, size_t oldNameCount) const;

    CachedReader m_Cache;
    TypeTreeIterator m_OldBaseType;
    uint64_t m_Start = 0;
    uint64_t m_ByteCount = 0;
    dynamic_array<PositionFrame> m_Positions;
    dynamic_array<ArrayFrame> m_Arrays;
    uint64_t m_TypelessDataPosition = 0;
    bool m_DidRead = false;
    bool m_Swap = false;
};

template <class Container>
inline void CheckedBinaryReader::TransferSTLStyleArray(Container& data, TransferMetaFlags)
{
    using Element = typename Container::value_type;
    int32_t count = static_cast<int32_t>(data.size());
    if (!BeginArrayTransfer("Array", "Array", count))
        return;
    // Copies: the frame array grows while the elements are read.
    const TypeTreeIterator sizeNode = m_Positions.back().node.FirstChild();
    const uint64_t elementsStart = m_Positions.back().position + 4;
    const TypeTreeIterator element = sizeNode.IsNull() ? TypeTreeIterator() : sizeNode.NextSibling();
    if (element.IsNull() || !CheckStoredCount(count, element, elementsStart))
    {
        if (count != 0 && !element.IsNull())
            m_Cache.ReportCorrupted();
        data.clear();
        EndArrayTransfer();
        return;
    }
    if constexpr (requires { data.get_memory_label(); Container(MemoryLabel{}); })
    {
        if (data.data() == nullptr && count > 0 && data.get_memory_label() != m_MemoryLabel)
            data = Container(m_MemoryLabel);
    }
    bool readAsBlock = false;
    if constexpr (SerializeTraits<Element>::kAllowTransferOptimization)
    {
        Element probe{};
        const TypeTreeNode& n = element.GetNode();
        readAsBlock = !m_Swap && n.m_ByteSize == static_cast<int32_t>(sizeof(Element)) &&
                      (n.m_MetaFlag & (kAlignBytesFlag | kAnyChildUsesAlignBytesFlag)) == 0 &&
                      std::strcmp(element.Type(), SerializeTraits<Element>::GetTypeString(&probe)) == 0;
    }
    if (!ResizeArrayForRead(data, static_cast<size_t>(count), readAsBlock))
    {
        data.clear();
        m_Cache.ReportCorrupted();
        EndArrayTransfer();
        return;
    }
    if (readAsBlock)
    {
        if (count > 0)
        {
            m_Cache.Seek(elementsStart);
            m_Cache.Read(static_cast<void*>(data.data()), sizeof(Element) * static_cast<size_t>(count));
        }
    }
    else
    {
        for (Element& item : data)
            Transfer(item, "data");
    }
    EndArrayTransfer();
}

// The current field's stored value when it is stored as an integer kind (sign- or zero-extended
// to 64 bits) and the mask of its stored width; false, nothing read, for any other stored type.
// For converters of stored integers.
bool ReadCurrentStoredInteger(CheckedBinaryReader& reader, uint64_t& value, uint64_t& storedBits);

// The process-wide converter table (filled by the persistent manager's creation).
void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter);
ConversionFunction FindConverter(const char* storedType, const char* requestedType);
// The float and integer conversions; the object model adds the class-id one
// (RegisterClassTypeConverters, Runtime/Objects/ObjectTransfer.h).
void RegisterDefaultConverters();
void ClearConverters();

// Renamed fields: see FieldNameConversion.h.
