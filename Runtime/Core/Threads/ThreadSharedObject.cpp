#include "Runtime/Core/Threads/ThreadSharedObject.h"

#include "Runtime/Core/Allocator/MemoryManager.h"

void ThreadSharedObject::ReleaseMany(int32_t count, MemoryLabel label)
{
    // Release ordering publishes this holder's writes; the last holder's acquire makes all of
    // them visible to the destructor.
    if (__atomic_sub_fetch(&m_RefCount, count, __ATOMIC_ACQ_REL) != 0)
        return;
    // The block starts at the most-derived object, which differs from this base when the
    // class has several bases.
    void* block = dynamic_cast<void*>(this);
    this->~ThreadSharedObject();
    MemoryFree(block, label);
}

void ThreadSharedReferenceTally::TakeSlot(ThreadSharedObject* record, int32_t delta)
{
    int32_t slot = -1;
    for (int32_t i = 0; i < m_SlotCount && slot < 0; ++i)
        if (m_Records[i] == nullptr)
            slot = i;
    if (slot < 0)
    {
        slot = m_NextEviction;
        m_NextEviction = (m_NextEviction + 1) % m_SlotCount;
        ApplyCount(m_Records[slot], m_Counts[slot]);
        Unindex(slot);
    }
    m_Records[slot] = record;
    m_Counts[slot] = delta;
    uint32_t bucket = Bucket(record);
    while (m_Index[bucket] != 0)
        bucket = (bucket + 1) & (kIndexSize - 1);
    m_Index[bucket] = static_cast<uint8_t>(slot + 1);
}

// Takes the slot's record out of the index, moving later entries of its probe run back so that
// every entry stays reachable from its own bucket without gaps.
void ThreadSharedReferenceTally::Unindex(int32_t slot)
{
    uint32_t hole = Bucket(m_Records[slot]);
    while (m_Index[hole] != static_cast<uint32_t>(slot + 1))
        hole = (hole + 1) & (kIndexSize - 1);
    for (uint32_t next = (hole + 1) & (kIndexSize - 1); m_Index[next] != 0; next = (next + 1) & (kIndexSize - 1))
    {
        // The entry at next may fill the hole unless its own bucket lies after the hole
        // (cyclically) up to next.
        const uint32_t home = Bucket(m_Records[m_Index[next] - 1]);
        const uint32_t fromHome = (next - home) & (kIndexSize - 1);
        const uint32_t fromHole = (next - hole) & (kIndexSize - 1);
        if (fromHome >= fromHole)
        {
            m_Index[hole] = m_Index[next];
            hole = next;
        }
    }
    m_Index[hole] = 0;
}

void ThreadSharedReferenceTally::ApplyCount(ThreadSharedObject* record, int32_t count)
{
    if (count > 0)
        record->RetainMany(count);
    else if (count < 0)
        record->ReleaseMany(-count);
}

void ThreadSharedReferenceTally::Apply()
{
    for (int32_t i = 0; i < m_SlotCount; ++i)
    {
        if (m_Records[i] != nullptr)
            ApplyCount(m_Records[i], m_Counts[i]);
        m_Records[i] = nullptr;
        m_Counts[i] = 0;
    }
    std::memset(m_Index, 0, sizeof(m_Index));
}
