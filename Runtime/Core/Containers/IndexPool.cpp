/*
 * Hands out indices and keeps the attached arrays in step with them. Attaching only records the
 * addresses of the owner's pointer and counter; storage first appears when Allocate runs out of
 * capacity and calls Grow, which writes the new addresses through those records. Allocate and Free
 * then set the index's slot in every attached array and move the set-bit counters. Because growth
 * can move the storage, owners must read their arrays through their own pointer each time and not
 * keep a copy of it across Allocate.
 */
#include "Runtime/Core/Containers/IndexPool.h"

#include <cstring>

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Startup/Assert.h"

namespace
{
// Rounds up to whole 32-bit words: 0 gives 0, 1 to 32 give 1, 33 gives 2.
size_t WordCount(int32_t capacity) { return (static_cast<size_t>(capacity) + 31) / 32; }
}

IndexPool::IndexPool()
    : m_Capacity(0), m_Count(0), m_FlagCounter(0), m_FreeList(MemLabel::DynamicArray),
      m_BitArrays(MemLabel::DynamicArray), m_DataArrays(MemLabel::DynamicArray)
{
}

IndexPool::~IndexPool()
{
    // Each removal drops one record, so the loop ends, and it writes null through the owner's
    // pointer, which must therefore still exist here.
    while (!m_BitArrays.empty())
        RemoveBitArray(m_BitArrays.back().words);
    while (!m_DataArrays.empty())
        RemoveDataArray(m_DataArrays.back().data);
}

void IndexPool::AddBitArray(uint32_t** words, int32_t* counter, uint8_t initialBit)
{
    // Only Grow gives an array its storage, so one attached later would still be null when
    // Allocate writes to it.
    VEXRA_ASSERT_MSG(m_Capacity == 0, "arrays are attached before the first Allocate");
    *words = nullptr;
    m_BitArrays.push_back(BitArrayRecord{words, counter, initialBit});
}

void IndexPool::AddDataArray(int32_t elementSize, void** data, const void* initialValue, const void* resetValue)
{
    VEXRA_ASSERT_MSG(m_Capacity == 0, "arrays are attached before the first Allocate");
    *data = nullptr;
    // The two value pointers are kept, not the bytes behind them, so both must stay valid as long
    // as indices are allocated and freed.
    m_DataArrays.push_back(DataArrayRecord{elementSize, data, initialValue, resetValue});
}

void IndexPool::RemoveBitArray(uint32_t** words)
{
    for (size_t i = 0; i < m_BitArrays.size(); ++i)
    {
        if (m_BitArrays[i].words != words)
            continue;
        if (*words != nullptr)
            VEXRA_FREE(MemLabel::Default, *words);
        *words = nullptr;
        // The last record fills the gap; record order carries no meaning, because each one is
        // processed independently.
        m_BitArrays[i] = m_BitArrays.back();
        m_BitArrays.pop_back();
        return;
    }
}

void IndexPool::RemoveDataArray(void** data)
{
    for (size_t i = 0; i < m_DataArrays.size(); ++i)
    {
        if (m_DataArrays[i].data != data)
            continue;
        if (*data != nullptr)
            VEXRA_FREE(MemLabel::Default, *data);
        *data = nullptr;
        m_DataArrays[i] = m_DataArrays.back();
        m_DataArrays.pop_back();
        return;
    }
}

void IndexPool::Grow()
{
    const int32_t newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    const size_t oldWords = WordCount(m_Capacity);
    const size_t newWords = WordCount(newCapacity);
    for (BitArrayRecord& record : m_BitArrays)
    {
        // Capacities 1 to 32 share one word, so doubling from 1 up to 32 leaves the bit arrays in
        // place; the step from 32 to 64 is the next one to reallocate them.
        if (newWords != oldWords || *record.words == nullptr)
        {
            uint32_t* grown = static_cast<uint32_t*>(
                VEXRA_REALLOC(MemLabel::Default, *record.words, newWords * sizeof(uint32_t), 16));
            // Words past the old end start clear so that counts stay exact.
            std::memset(grown + (*record.words == nullptr ? 0 : oldWords), 0,
                        (newWords - (*record.words == nullptr ? 0 : oldWords)) * sizeof(uint32_t));
            *record.words = grown;
        }
    }
    for (DataArrayRecord& record : m_DataArrays)
        *record.data = VEXRA_REALLOC(MemLabel::Default, *record.data,
                                     static_cast<size_t>(newCapacity) * static_cast<size_t>(record.elementSize), 16);
    m_Capacity = newCapacity;
}

uint32_t IndexPool::Allocate()
{
    uint32_t index;
    if (!m_FreeList.empty())
    {
        index = m_FreeList.back();
        m_FreeList.pop_back();
    }
    else
    {
        // Reached only when no freed index is left. m_Count is the number of indices ever handed
        // out, so the live ones are m_Count minus the free list's size.
        if (m_Count >= m_Capacity)
            Grow();
        index = static_cast<uint32_t>(m_Count);
        ++m_Count;
    }

    for (BitArrayRecord& record : m_BitArrays)
    {
        uint32_t& word = (*record.words)[index >> 5];
        const uint32_t bit = 1u << (index & 31);
        if (record.initialBit)
        {
            // Counting without testing the old bit is right because it is clear here: Grow zeroes
            // new words and Free clears the bit. Index 37 is bit 5 of word 1.
            word |= bit;
            ++*record.counter;
        }
        else
            word &= ~bit;
    }
    for (DataArrayRecord& record : m_DataArrays)
        std::memcpy(static_cast<uint8_t*>(*record.data) + static_cast<size_t>(index) * record.elementSize,
                    record.initialValue, static_cast<size_t>(record.elementSize));
    return index;
}

// Free each allocated index once: the push at the end is unconditional, and a second entry would
// make Allocate hand the same index to two users.
void IndexPool::Free(uint32_t index)
{
    VEXRA_ASSERT_MSG(index < static_cast<uint32_t>(m_Count), "the index was never handed out by this pool");
    for (BitArrayRecord& record : m_BitArrays)
    {
        uint32_t& word = (*record.words)[index >> 5];
        const uint32_t bit = 1u << (index & 31);
        // The bit may already be clear, as it is after a start value of 0, so only a set one
        // lowers the counter.
        if (word & bit)
            --*record.counter;
        word &= ~bit;
    }
    for (DataArrayRecord& record : m_DataArrays)
        std::memcpy(static_cast<uint8_t*>(*record.data) + static_cast<size_t>(index) * record.elementSize,
                    record.resetValue, static_cast<size_t>(record.elementSize));
    m_FreeList.push_back(index);
}

IndexPoolBitArray::IndexPoolBitArray(IndexPool& pool, uint8_t initialBit) : m_Pool(&pool), m_Words(nullptr), m_SetCount(0)
{
    pool.AddBitArray(&m_Words, &m_SetCount, initialBit);
}

// Detaching goes through the pool, so the pool must outlive this array.
IndexPoolBitArray::~IndexPoolBitArray() { m_Pool->RemoveBitArray(&m_Words); }

IndexPoolFlagArray::IndexPoolFlagArray(IndexPool& pool, uint8_t initialBit) : m_Pool(&pool), m_Words(nullptr)
{
    // All flag arrays of a pool add to one counter: with two arrays starting at 1, three live
    // indices count as 6.
    pool.AddBitArray(&m_Words, pool.GetFlagCounter(), initialBit);
}

IndexPoolFlagArray::~IndexPoolFlagArray() { m_Pool->RemoveBitArray(&m_Words); }

void FillWithMinusOne(uint32_t* words, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        words[i] = 0xFFFFFFFFu;
}
