#pragma once
// Bit-packed arrays, stored under the type name "PackedBitVector": integers of a common bit width
// (PackedIntVector), unit quaternions in 32 bits each (PackedQuatVector) and floats quantised over
// their common range (PackedFloatVector). Compressed animation clips store their rotation curves
// in them; compressed meshes store their channels the same way.
//
// Bit stream: values follow one another without gaps, each least significant bit first from the
// current bit position; bits fill each byte from bit 0 to bit 7. "m_Data" holds
// ceil(total bits / 8) bytes, the unused high bits of the last one 0.
//
//     PackedIntVector times;
//     times.PackInts(deltas, count);              // m_BitSize: the bit length of the largest
//     if (times.IsConsistent()) times.UnpackInts(out);
//
// Stored records come from files: IsConsistent says whether "m_Data" holds the bits that
// "m_NumItems" and "m_BitSize" promise. The unpack calls never read past "m_Data" (missing bits
// read as 0) and never write more than the item count they are given.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Quaternion.h"

class PackedIntVector
{
public:
    PackedIntVector() : m_Data(MemLabel::Animation) {}

    // m_NumItems = count; m_BitSize = the bit length of the largest value (0 when every value is 0).
    void PackInts(const uint32_t* values, size_t count);
    // Writes m_NumItems values (all 0 with bit size 0).
    void UnpackInts(uint32_t* out) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    uint8_t GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    // Bit size at most 32 and the data holds every item's bits.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};

class PackedQuatVector
{
public:
    PackedQuatVector() : m_Data(MemLabel::Animation) {}

    // 32 bits each: a 3-bit header (index of the largest component, + 4 when it is negative),
    // then the other three in index order, the one after the largest in 9 bits, the others in 10.
    void PackQuats(const Quaternionf* values, size_t count);
    void UnpackQuats(Quaternionf* out) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;
};

class PackedFloatVector
{
public:
    PackedFloatVector() : m_Data(MemLabel::Animation) {}

    // Quantises the values to bitSize bits over [min, max] (adjust: more bits for a wider range;
    // at most 24; 0 when every value is equal).
    void PackFloats(const float* values, size_t count, int bitSize, bool adjustBitSize);
    // Writes itemsPerChunk values per chunk, moving out on by chunkStride bytes per chunk, from
    // item firstItem on; chunkCount -1: m_NumItems / itemsPerChunk chunks.
    void UnpackFloats(float* out, int itemsPerChunk, int chunkStride, int firstItem = 0, int chunkCount = -1) const;

    uint32_t GetNumItems() const { return m_NumItems; }
    float GetRange() const { return m_Range; }
    float GetStart() const { return m_Start; }
    uint8_t GetBitSize() const { return m_BitSize; }
    const dynamic_array<uint8_t>& GetData() const { return m_Data; }
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

private:
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    dynamic_array<uint8_t> m_Data;
    uint8_t m_BitSize = 0;
};
