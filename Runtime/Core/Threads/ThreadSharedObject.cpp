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
    }
    m_Records[slot] = record;
    m_Counts[slot] = delta;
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
}
