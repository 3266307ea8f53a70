#pragma once
// StreamedBinaryWrite: writes an object's fields as a packed stream in native byte order, through
// a CachedWriter. No names or types go into the stream: basic values as their bytes, strings as
// an int32 length and the bytes, arrays as an int32 count and the elements, padding to 4 where
// the layout aligns, persistent pointers as m_FileID (int32) + m_PathID (int64). With kSwapEndianess
// in its options every value, count and length goes out in the other byte order (what a
// big-endian player wrote); raw byte blocks (typeless data, byte arrays) go out as they are.
//
//     dynamic_array<uint8_t> bytes(MemLabel::Serialization);
//     MemoryCacheWriter cacher(bytes);
//     StreamedBinaryWrite writer;
//     writer.Init(kNoTransferOptions);
//     writer.SetCacheWriter(cacher);
//     object.VirtualTransfer(writer);     // or writer.Transfer(value, "m_Value")
//     writer.CompleteWriting();           // bytes now holds exactly what was written
#include <cstdint>

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferBase.h"

class StreamedBinaryWrite : public TransferBase
{
public:
    static constexpr TransferKind kKind = kTransferKindBinaryWrite;

    StreamedBinaryWrite() = default;
    StreamedBinaryWrite(const StreamedBinaryWrite&) = delete;
    StreamedBinaryWrite& operator=(const StreamedBinaryWrite&) = delete;

    void Init(TransferOptions options, int buildTarget = kNoBuildTarget);
    // Starts writing at position 0 of the cacher.
    void SetCacheWriter(CacheWriterBase& cacher) { m_Cache.InitWrite(cacher); }
    // Returns the current block and fixes the cacher's final size to what was written.
    bool CompleteWriting() { return m_Cache.FinishWriting(); }
    uint64_t GetPosition() const { return m_Cache.GetPosition(); }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    int GetBuildTarget() const { return m_BuildTarget; }

    TransferKind GetTransferKind() const { return kKind; }
    bool IsWriting() const { return true; }
    bool IsWritingPPtr() const { return true; }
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
        Put(data);
    }
    template <class Container>
    void TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags = kNoTransferFlags);
    // The string's length (int32) and bytes; no padding (the string's traits align after it).
    void TransferStringData(core::string& data);
    // TypelessData: the int32 count, then the bytes and alignment.
    void TransferTypeless(uint32_t* byteCount, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t byteCount, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);
    // A persistent pointer given as an instance id (0 for null): file identifiers with
    // kReadWriteFromSerializedFile and an identifier converter, else the id as m_FileID and 0 as
    // m_PathID.
    void TransferPPtr(int32_t& instanceID);
    void Align() { m_Cache.Align(); }

private:
    template <class T>
    void Put(T value)
    {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
        if (m_Swap)
            SwapEndianBytes(value);
        m_Cache.Write(value);
    }

    CachedWriter m_Cache;
    int m_BuildTarget = kNoBuildTarget;
    bool m_Swap = false;
};

template <class T>
inline void StreamedBinaryWrite::Transfer(T& data, const char*, TransferMetaFlags metaFlags)
{
    SerializeTraits<T>::Transfer(data, *this);
    if (metaFlags & kAlignBytesFlag)
        Align();
}

template <class T>
inline void StreamedBinaryWrite::TransferWithTypeString(T& data, const char* name, const char*,
                                                        TransferMetaFlags metaFlags)
{
    Transfer(data, name, metaFlags);
}

template <class Container>
inline void StreamedBinaryWrite::TransferSTLStyleArray(Container& data, TransferMetaFlags metaFlags)
{
    using Element = typename Container::value_type;
    Put(static_cast<int32_t>(data.size()));
    const int32_t count = static_cast<int32_t>(data.size());
    bool writeAsBlock = false;
    if constexpr (SerializeTraits<Element>::kAllowTransferOptimization)
        writeAsBlock = !m_Swap || sizeof(Element) == 1;
    if (writeAsBlock)
    {
        if (count > 0)
            m_Cache.Write(data.data(), sizeof(Element) * static_cast<size_t>(count));
    }
    else
    {
        for (Element& element : data)
            Transfer(element, "data");
    }
    if (metaFlags & kAlignBytesFlag)
        Align();
}
