#pragma once
// IndexPool hands out dense indices and keeps any number of per-index arrays the same length:
// bit arrays (with a set-bit counter) and arrays of fixed-size data, owned by their users and
// grown by the pool (label Default, alignment 16) when the pool's capacity doubles. Freed indices
// are reused last-freed first; the count and capacity never shrink. Owners attach their arrays
// before the first Allocate. No lock: each pool belongs to one owner.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"

class IndexPool
{
public:
    IndexPool();
    ~IndexPool();
    IndexPool(const IndexPool&) = delete;
    IndexPool& operator=(const IndexPool&) = delete;

    // words: the owner's pointer to its 32-bit words; counter: the owner's set-bit count;
    // initialBit: the bit a new index gets (0 or 1).
    void AddBitArray(uint32_t** words, int32_t* counter, uint8_t initialBit);
    // data: the owner's data pointer (set to null here); initialValue is copied into the slot of
    // each new index, resetValue into the slot of each freed index.
    void AddDataArray(int32_t elementSize, void** data, const void* initialValue, const void* resetValue);
    // Frees the array and nulls the owner's pointer; unknown addresses are ignored.
    void RemoveBitArray(uint32_t** words);
    void RemoveDataArray(void** data);

    uint32_t Allocate();
    void Free(uint32_t index);

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; }
    int32_t* GetFlagCounter() { return &m_FlagCounter; }
    size_t GetFreeCount() const { return m_FreeList.size(); }

    static bool GetBit(const uint32_t* words, uint32_t index) { return (words[index >> 5] >> (index & 31)) & 1u; }

private:
    struct BitArrayRecord
    {
        uint32_t** words;
        int32_t* counter;
        uint8_t initialBit;
    };
    struct DataArrayRecord
    {
        int32_t elementSize;
        void** data;
        const void* initialValue;
        const void* resetValue;
    };

    void Grow();

    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_FlagCounter;
    dynamic_array<uint32_t> m_FreeList;
    dynamic_array<BitArrayRecord> m_BitArrays;
    dynamic_array<DataArrayRecord> m_DataArrays;
};

// A per-index bit array of a pool with its own set-bit count; attached while it lives.
class IndexPoolBitArray
{
public:
    IndexPoolBitArray(IndexPool& pool, uint8_t initialBit);
    ~IndexPoolBitArray();
    IndexPoolBitArray(const IndexPoolBitArray&) = delete;
    IndexPoolBitArray& operator=(const IndexPoolBitArray&) = delete;

    bool Get(uint32_t index) const { return IndexPool::GetBit(m_Words, index); }
    int32_t GetSetCount() const { return m_SetCount; }
    const uint32_t* GetWords() const { return m_Words; }

private:
    IndexPool* m_Pool;
    uint32_t* m_Words;
    int32_t m_SetCount;
};

// A per-index flag array counted by the pool's own flag counter.
class IndexPoolFlagArray
{
public:
    IndexPoolFlagArray(IndexPool& pool, uint8_t initialBit);
    ~IndexPoolFlagArray();
    IndexPoolFlagArray(const IndexPoolFlagArray&) = delete;
    IndexPoolFlagArray& operator=(const IndexPoolFlagArray&) = delete;

    bool Get(uint32_t index) const { return IndexPool::GetBit(m_Words, index); }
    int32_t GetSetCount() const { return *m_Pool->GetFlagCounter(); }

private:
    IndexPool* m_Pool;
    uint32_t* m_Words;
};

// Sets n 32-bit words to all ones (lookup tables of indices start as -1).
void FillWithMinusOne(uint32_t* words, size_t n);
