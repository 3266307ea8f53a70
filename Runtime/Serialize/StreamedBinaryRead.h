#pragma once
// StreamedBinaryRead: reads the packed stream that StreamedBinaryWrite writes, through a
// CachedReader. With kSwapEndianess in its options it reads data of the other byte order
// (big-endian on this machine): every value of 2, 4 or 8 bytes, every count and every string
// length is byte-swapped after reading; single bytes are read as they are.
//
//     MemoryCacheReader cacher(bytes);
//     StreamedBinaryRead reader;
//     reader.Init(kNoTransferOptions, MemLabel::BaseObject);   // | kSwapEndianess for big-endian
//     reader.InitRead(cacher, 0, bytes.size());
//     object.VirtualTransfer(reader);
//     const uint64_t end = reader.EndReading();                // bytes read
//     if (reader.HasFailed()) ...                              // the data was bad
//
// Stored lengths and counts are bounded by the bytes that remain in the range before they drive
// an allocation or a loop: a string length or array count that is negative or larger than what
// the remaining bytes can hold is refused. The refusal reports the stream as corrupted through
// the log, marks the reader failed (every later read gives zeros) and leaves the destination
// empty. A count whose string or array cannot grow to it (the allocator refuses the storage) is
// refused the same way, after the memory manager's report. A read past the range end gives zero
// bytes and is reported the same way.
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

class StreamedBinaryRead : public TransferBase
{
public:
    StreamedBinaryRead() = default;
    StreamedBinaryRead(const StreamedBinaryRead&) = delete;
    StreamedBinaryRead& operator=(const StreamedBinaryRead&) = delete;

    // Options (kSwapEndianess selects the swapped form) and the label of the containers it fills.
    void Init(TransferOptions options, MemoryLabel label = MemLabel::Serialization);
    // Reads [start, start + size) of the cacher.
    void InitRead(CacheReaderBase& cacher, uint64_t start, uint64_t size) { m_Cache.InitRead(cacher, start, size); }
    // Checks the end position and returns it.
    uint64_t EndReading() { return m_Cache.End(); }
    // The data was bad: a read passed the range, or a stored length or count was refused.
    bool HasFailed() const { return m_Cache.IsOutOfBounds(); }
    CachedReader& GetCachedReader() { return m_Cache; }

    TransferKind GetTransferKind() const
    {
        return m_Swap ? kTransferKindSwappedBinaryRead : kTransferKindBinaryRead;
    }
    bool IsReading() const { return true; }
    bool IsReadingPPtr() const { return true; }
    bool ConvertEndianess() const { return m_Swap; }

    // The protocol.
    template <class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName,
                                TransferMetaFlags metaFlags = kNoTransferFlags);
    template <class T>
    void TransferArray(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }
    template <class T>
    void TransferBasicData(T& data)
    {
        m_Cache.Read(data);
        if (m_Swap)
            SwapEndianBytes(data);
    }
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags);
    // The string's length and bytes (no padding); a refused length leaves the string empty.
    void TransferStringData(core::string& data);
    // TypelessData: the count (refused counts give 0), then the bytes (skipped without a buffer)
    // and alignment; a count of 0 reads nothing and does not align.
    void TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);
    // A persistent pointer: reads m_FileID and m_PathID and stores the instance id (through the
    // identifier converter with kReadWriteFromSerializedFile, else m_FileID itself). Resolving
    // the object belongs to the pointer type.
    void TransferPPtr(int32_t& instanceID);
    void Align() { m_Cache.Align(); }

    // Reads a stored element count and checks it: at least 0, and count * minimumElementSize
    // bytes must remain. Returns the count, or -1 after reporting a refused one.
    int32_t ReadAndCheckCount(uint32_t minimumElementSize);

private:
    CachedReader m_Cache;
    bool m_Swap = false;
};

// Sizes an array about to be read to count elements. New elements start value-initialised, so
// that fields the element's transfer does not read (or reads as zeros after a failure) are
// defined; for a block read, which writes every byte itself (zeros past the end of the stream),
// they are not cleared first. False when the array did not get count elements (the allocator
// refused the storage; the memory manager has reported it): the reader must then stop, as the
// elements have nowhere to go. Shared by the binary readers.
template <class Container>
[[nodiscard]] bool ResizeArrayForRead(Container& data, size_t count, bool readAsBlock)
{
    using Element = typename Container::value_type;
    if constexpr (requires { data.resize_initialized(size_t(0), Element()); data.resize_uninitialized(size_t(0)); })
    {
        if (readAsBlock)
            data.resize_uninitialized(count);
        else
            data.resize_initialized(count, Element());
    }
    else if constexpr (requires { data.resize_initialized(size_t(0), Element()); })
        data.resize_initialized(count, Element());
    else
        data.resize(count);
    return data.size() == count;
}

template <class T>
inline void StreamedBinaryRead::Transfer(T& data, const char*, TransferMetaFlags metaFlags)
{
    SerializeTraits<T>::Transfer(data, *this);
    if (metaFlags & kAlignBytesFlag)
        Align();
}

template <class T>
inline void StreamedBinaryRead::TransferWithTypeString(T& data, const char* name, const char*,
                                                       TransferMetaFlags metaFlags)
{
    Transfer(data, name, metaFlags);
}

template <class Container>
inline void StreamedBinaryRead::TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags)
{
    using Element = typename Container::value_type;
    const int32_t count = ReadAndCheckCount(SerializeTraits<Element>::kMinimumStreamedSize);
    if (count < 0)
    {
        data.clear();
        return;
    }
    // An array without storage yet takes the reader's label.
    if constexpr (requires { data.get_memory_label(); Container(MemoryLabel{}); })
    {
        if (data.data() == nullptr && count > 0 && data.get_memory_label() != m_MemoryLabel)
            data = Container(m_MemoryLabel);
    }
    bool readAsBlock = false;
    if constexpr (SerializeTraits<Element>::kAllowTransferOptimization)
        readAsBlock = !m_Swap;
    if (!ResizeArrayForRead(data, static_cast<size_t>(count), readAsBlock))
    {
        data.clear();
        m_Cache.ReportCorrupted();
        return;
    }
    if (readAsBlock)
    {
        if (count > 0)
            m_Cache.Read(static_cast<void*>(data.data()), sizeof(Element) * static_cast<size_t>(count));
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
    }
    if (metaFlags & kAlignBytesFlag)
        Align();
}
