/*
 * Manages handle slots in one array in which free entries form a linked list through their low 24
 * bits, while an entry in use holds its own index there. Allocation takes the list head and raises
 * its generation; freeing puts the slot back at the head, keeping the generation.
 */
#include "Runtime/Core/Containers/VersionedHandleTable.h"

#include "Runtime/Core/Startup/Assert.h"

VersionedHandleTable::VersionedHandleTable(MemoryLabel label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

VersionedHandleTable::~VersionedHandleTable()
{
    m_Entries.clear_dealloc();
    m_FreeHead = 0xFFFFFFFFu;
}

uint32_t VersionedHandleTable::Allocate()
{
    if (m_FreeHead == m_Entries.size())
        m_Entries.push_back(static_cast<uint32_t>(m_Entries.size() + 1));  // a free entry pointing past itself
    const uint32_t index = m_FreeHead;
    uint32_t& entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    const uint32_t generation = ((entry >> kGenerationShift) + 1u) & 0xFFu;
    // The first handle is 0x01000001; after freeing, slot 1 is handed out again as 0x02000001.
    entry = index | (generation << kGenerationShift);
    return entry;
}

void VersionedHandleTable::FreeIndex(uint32_t index)
{
    if (index == 0 || index >= m_Entries.size())
        return;
    uint32_t& entry = m_Entries[index];
    VEXRA_ASSERT_MSG((entry & kIndexMask) == index, "the entry is already free");
    entry = (entry & ~kIndexMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

void VersionedHandleTable::FreeAll()
{
    for (uint32_t i = 1; i < m_Entries.size(); ++i)
        if ((m_Entries[i] & kIndexMask) == i)
            FreeIndex(i);
}

bool VersionedHandleTable::IsValid(uint32_t handle) const
{
    const uint32_t index = handle & kIndexMask;
    // A free entry's low bits name another slot, so a freed handle fails this comparison even
    // before reuse.
    return index != 0 && index < m_Entries.size() && m_Entries[index] == handle;
}
